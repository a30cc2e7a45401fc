/*
 * Keeps one RGBA frame in main memory and lets a composition callback redraw the invalidated part
 * of it. Resize or LendFrame must supply a frame first, since Render answers Unavailable until the
 * request's canvas size matches it. Render then rejects requests older than the last accepted one,
 * clips the invalidated region and calls the callback only when pixels remain. Reset leaves the
 * renderer ready for another Resize, while Dispose is final.
 */
#include "composite/CpuPreviewRenderer.h"

#include <algorithm>

#include "core/Errors.h"

namespace zamo {

bool CpuPreviewRenderer::IsAvailable() const { return !disposed_ && !frame_.empty(); }

PreviewRendererCapabilities CpuPreviewRenderer::Capabilities() const {
    return {.Backend = PreviewBackendKind::Cpu,
            .SupportsBoundedUpdates = true,
            .RetainsFrame = true,
            .SupportsContextRecovery = false,
            .IsCpuFallback = true};
}

bool CpuPreviewRenderer::Fits(uint32_t width, uint32_t height) {
    return width != 0 && height != 0 && static_cast<uint64_t>(width) * height * 4 <= MaxFrameBytes;
}

bool CpuPreviewRenderer::Resize(uint32_t width, uint32_t height) {
    if (disposed_ || !Fits(width, height)) return false;
    const uint64_t bytes = static_cast<uint64_t>(width) * height * 4;
    // The same size keeps the pixels and the generations, also when the frame is a lent buffer.
    if (width == width_ && height == height_ && frame_.size() == bytes) return true;
    // Release the old frame before allocating the new one.
    frame_ = {};
    own_ = {};
    own_.assign(static_cast<size_t>(bytes), 0);
    frame_ = own_;
    width_ = width;
    height_ = height;
    hasFrame_ = false;
    lastDocument_ = 0;
    lastFrame_ = 0;
    return true;
}

bool CpuPreviewRenderer::LendFrame(std::span<uint8_t> storage, uint32_t width, uint32_t height) {
    if (disposed_ || !Fits(width, height) || storage.size() != static_cast<uint64_t>(width) * height * 4) return false;
    // A buffer of the same size keeps hasFrame_ and the generations, so its owner must see that it
    // already holds the last frame's pixels if the next update is bounded.
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        hasFrame_ = false;
        lastDocument_ = 0;
        lastFrame_ = 0;
    }
    // frame_ is repointed before own_ is freed, so it never views released memory.
    frame_ = storage;
    own_ = {};
    return true;
}

PreviewFrameResult CpuPreviewRenderer::Answer(PreviewFrameStatus status, std::span<const uint8_t> rgba,
                                              PreviewDirtyRegion region) const {
    // The generations are those of the last accepted request, so Render stores the new ones before
    // it answers Rendered or Clean.
    return {status, {lastDocument_}, {lastFrame_}, rgba, region};
}

PreviewDirtyRegion CpuPreviewRenderer::RegionOf(const PreviewInvalidation& invalidation) const {
    switch (invalidation.Kind) {
        case PreviewInvalidationKind::Clean: return {};
        case PreviewInvalidationKind::Bounded: {
            const PreviewDirtyRegion& r = invalidation.Region;
            // A region beyond the canvas collapses: on a 256-wide canvas, X from 300 to 400
            // becomes 256 to 256, which leaves nothing to draw.
            return {std::min(r.X0, width_), std::min(r.Y0, height_), std::min(r.X1, width_), std::min(r.Y1, height_)};
        }
        case PreviewInvalidationKind::Full: return {0, 0, width_, height_};
    }
    throw ArgumentOutOfRangeError("request", "The invalidation kind is undefined.");
}

PreviewFrameResult CpuPreviewRenderer::Render(const PreviewFrameRequest& request,
                                              const PreviewCompositionCallback& compose) {
    if (!compose) throw ArgumentNullError("compose");
    if (disposed_ || !request.Viewport.IsValid() || request.CanvasWidth != width_ || request.CanvasHeight != height_ ||
        !IsAvailable()) {
        return Answer(PreviewFrameStatus::Unavailable, {}, {});
    }
    // The document generation may repeat but the frame generation must grow. After document 3,
    // frame 7, the request (3, 8) is accepted, while (3, 7), (2, 9) and (4, 7) are stale.
    if (hasFrame_ &&
        (request.DocumentGeneration.Value < lastDocument_ || request.FrameGeneration.Value <= lastFrame_)) {
        return Answer(PreviewFrameStatus::Stale, {}, {});
    }
    const PreviewDirtyRegion region = RegionOf(request.Invalidation);
    const bool draw = request.Invalidation.Kind != PreviewInvalidationKind::Clean && region.PixelCount() > 0;
    // The generations are stored only after the callback returns, so if it throws, the same
    // request is not stale when repeated.
    if (draw) compose(frame_, width_, height_, region);
    lastDocument_ = request.DocumentGeneration.Value;
    lastFrame_ = request.FrameGeneration.Value;
    hasFrame_ = true;
    if (draw) return Answer(PreviewFrameStatus::Rendered, frame_, region);
    return Answer(PreviewFrameStatus::Clean, frame_, {});
}

void CpuPreviewRenderer::Reset() {
    if (disposed_) return;
    frame_ = {};
    own_ = {};
    width_ = 0;
    height_ = 0;
    hasFrame_ = false;
    lastDocument_ = 0;
    lastFrame_ = 0;
}

void CpuPreviewRenderer::Dispose() {
    // The generations stay: a disposed renderer still answers with them.
    frame_ = {};
    own_ = {};
    width_ = 0;
    height_ = 0;
    hasFrame_ = false;
    disposed_ = true;
}

}  // namespace zamo
