#pragma once

#include <span>
#include <vector>

#include "composite/IPreviewRenderer.h"

namespace zamo {

// Renders preview frames into one retained RGBA frame of the canvas size by
// calling the composition callback for the invalidated region.
class CpuPreviewRenderer final : public IPreviewRenderer {
public:
    // The largest frame, in bytes.
    static constexpr uint64_t MaxFrameBytes = 2'147'483'591;

    bool IsAvailable() const override;
    PreviewRendererCapabilities Capabilities() const override;
    // False when disposed, when a size is 0 or when the frame would exceed
    // MaxFrameBytes. A new size gets a zeroed frame and forgets the last one.
    bool Resize(uint32_t width, uint32_t height) override;
    // True when a width x height frame is one Resize accepts.
    static bool Fits(uint32_t width, uint32_t height);
    // Renders from now on into the owner's width x height RGBA buffer in
    // place of a frame of its own (which is released): an owner that keeps
    // the pixels anyway, to show them, then holds the one copy. The owner
    // keeps the buffer alive, at that size, until it lends another or until
    // a Resize to another size, Reset or Dispose drops it. A new size forgets
    // the last frame as Resize does. False, and nothing changes, when
    // disposed, when the size does not fit or when the buffer is not
    // width x height x 4 bytes.
    bool LendFrame(std::span<uint8_t> storage, uint32_t width, uint32_t height);
    PreviewFrameResult Render(const PreviewFrameRequest& request, const PreviewCompositionCallback& compose) override;
    // Closes the renderer while its owner lives on (a document being closed):
    // the frame is released and every later call answers unavailable.
    void Dispose();

    // Drops the frame and the size, unless disposed.
    void Reset();

    std::span<const uint8_t> Frame() const { return frame_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    bool HasFrame() const { return hasFrame_; }
    bool IsDisposed() const { return disposed_; }
    uint64_t LastDocumentGeneration() const { return lastDocument_; }
    uint64_t LastFrameGeneration() const { return lastFrame_; }

private:
    PreviewFrameResult Answer(PreviewFrameStatus status, std::span<const uint8_t> rgba,
                              PreviewDirtyRegion region) const;
    PreviewDirtyRegion RegionOf(const PreviewInvalidation& invalidation) const;

    // The frame rendered into: own_, or a buffer the owner lent.
    std::span<uint8_t> frame_;
    std::vector<uint8_t> own_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool hasFrame_ = false;
    bool disposed_ = false;
    uint64_t lastDocument_ = 0;
    uint64_t lastFrame_ = 0;
};

}  // namespace zamo
