/*
 * Decides whether a requested preview frame is accepted and which region of it is dirty, while the
 * pixels take a separate path. UpdateSnapshot queues tile data in the compositor and DrawToCanvas
 * draws from it; Render touches neither and only compares sizes and generation numbers. A frame is
 * accepted only when its canvas size equals the one Resize stored. Dispose is final: afterwards
 * Resize, UpdateSnapshot and Render turn work away through disposed_.
 */
#include "composite/GpuPreviewRenderer.h"

#include <algorithm>
#include <stdexcept>

namespace zamo {

GpuPreviewRenderer::GpuPreviewRenderer(std::function<void(std::string_view)> log) : compositor_(std::move(log)) {}

GpuPreviewRenderer::~GpuPreviewRenderer() { Dispose(); }

std::tuple<int64_t, int64_t, int64_t, int32_t, int64_t> GpuPreviewRenderer::Diagnostics() const {
    return {compositor_.CacheHits(), compositor_.CacheEvictions(), compositor_.ContextLosses(),
            compositor_.FallbackNodeCount(), compositor_.SurfaceBytes()};
}

bool GpuPreviewRenderer::Resize(uint32_t width, uint32_t height) {
    // Sizes must lie in 1..0x7FFFFFFF, so an accepted one also fits a signed 32-bit integer.
    if (disposed_ || width == 0 || height == 0 || width >= 0x80000000u || height >= 0x80000000u) return false;
    if (width == width_ && height == height_) return true;
    width_ = width;
    height_ = height;
    // A new size starts the sequence over, so the next frame may carry lower generation numbers
    // than the last. Repeating the current size returned above and keeps the sequence.
    hasAcceptedFrame_ = false;
    documentGeneration_ = {};
    frameGeneration_ = {};
    return true;
}

PreviewTileUploadStats GpuPreviewRenderer::UpdateSnapshot(PreviewRenderSnapshot snapshot) {
    if (disposed_) return {};
    compositor_.EnqueueSnapshot(std::move(snapshot));
    lastUploadStats_ = compositor_.LastUploadStats();
    return lastUploadStats_;
}

PreviewDirtyRegion GpuPreviewRenderer::Clamp(PreviewDirtyRegion region, uint32_t width, uint32_t height) {
    return {std::min(region.X0, width), std::min(region.Y0, height), std::min(region.X1, width),
            std::min(region.Y1, height)};
}

// Reports the generations of the last accepted frame, not those of the refused request.
PreviewFrameResult GpuPreviewRenderer::Rejected(PreviewFrameStatus status) const {
    return {status, documentGeneration_, frameGeneration_, {}, {}};
}

PreviewFrameResult GpuPreviewRenderer::Render(const PreviewFrameRequest& request,
                                              const PreviewCompositionCallback& compose) {
    if (!compose) throw std::invalid_argument("compose");
    if (disposed_ || !compositor_.IsReady()) return Rejected(PreviewFrameStatus::Unavailable);
    if (!request.Viewport.IsValid()) return Rejected(PreviewFrameStatus::Unavailable);
    if (request.CanvasWidth != width_ || request.CanvasHeight != height_)
        return Rejected(PreviewFrameStatus::Unavailable);
    // The document may stay the same but the frame must advance. After document 3, frame 7, the
    // pair (3, 8) passes, while (3, 7), (4, 7) and (2, 8) are stale.
    if (hasAcceptedFrame_ && (request.DocumentGeneration.Value < documentGeneration_.Value ||
                              request.FrameGeneration.Value <= frameGeneration_.Value))
        return Rejected(PreviewFrameStatus::Stale);
    PreviewDirtyRegion region;
    switch (request.Invalidation.Kind) {
        case PreviewInvalidationKind::Clean: break;
        case PreviewInvalidationKind::Bounded: region = Clamp(request.Invalidation.Region, width_, height_); break;
        case PreviewInvalidationKind::Full: region = {0, 0, width_, height_}; break;
        default: throw std::out_of_range("The invalidation kind is undefined.");
    }
    // Stored only after the switch, so that an undefined kind throws without advancing the
    // sequence.
    documentGeneration_ = request.DocumentGeneration;
    frameGeneration_ = request.FrameGeneration;
    hasAcceptedFrame_ = true;
    // A dirty region with no pixels left after clamping is reported as Clean, yet its generations
    // still count as accepted.
    if (request.Invalidation.Kind != PreviewInvalidationKind::Clean && region.PixelCount() != 0)
        return {PreviewFrameStatus::Rendered, request.DocumentGeneration, request.FrameGeneration, {}, region};
    return {PreviewFrameStatus::Clean, request.DocumentGeneration, request.FrameGeneration, {}, {}};
}

bool GpuPreviewRenderer::DrawToCanvas(ITextureBackend& context, TextureRect source, TextureRect destination,
                                      float opacity, double deviceScale) {
    const bool drawn = compositor_.Draw(context, source, destination, opacity, deviceScale);
    lastUploadStats_ = compositor_.LastUploadStats();
    return drawn;
}

PreviewContextLossResult GpuPreviewRenderer::NotifyContextLost() {
    if (disposed_ || !compositor_.IsReady()) return PreviewContextLossResult::Unavailable;
    return PreviewContextLossResult::RecoveryRequired;
}

// The destructor runs this again after an explicit Dispose, so each step has to bear repeating.
void GpuPreviewRenderer::Dispose() {
    compositor_.ReleaseNow();
    width_ = height_ = 0;
    hasAcceptedFrame_ = false;
    disposed_ = true;
}

}  // namespace zamo
