#pragma once

#include <tuple>

#include "composite/GpuLeaseCompositor.h"
#include "composite/IPreviewRenderer.h"

namespace zamo {

enum class PreviewContextLossResult : int32_t { Unavailable = 0, RecoveryRequired = 1, FallbackReady = 2 };

// The GPU backend of the preview renderer contract. It only validates and
// accepts frames and never composites on the CPU: the pixels reach the GPU
// through the snapshots handed to UpdateSnapshot and are drawn by
// DrawToCanvas inside a render-thread lease on a texture backend.
class GpuPreviewRenderer final : public IPreviewRenderer {
public:
    explicit GpuPreviewRenderer(std::function<void(std::string_view)> log = {});
    ~GpuPreviewRenderer() override;

    PreviewBackendKind Backend() const { return PreviewBackendKind::SkiaGpu; }
    bool IsAvailable() const override { return !disposed_ && compositor_.IsReady(); }
    bool IsDisposed() const { return disposed_; }
    PreviewRendererCapabilities Capabilities() const override {
        return {PreviewBackendKind::SkiaGpu, true, true, true, false};
    }
    int32_t CachedTileCount() const { return compositor_.CachedTileCount(); }
    PreviewTileUploadStats LastUploadStats() const { return lastUploadStats_; }
    // (cache hits, evictions, context losses, fallback nodes, surface bytes)
    std::tuple<int64_t, int64_t, int64_t, int32_t, int64_t> Diagnostics() const;

    bool Resize(uint32_t width, uint32_t height) override;
    // This backend takes no CPU frames.
    bool Upload(std::span<const uint8_t>, uint32_t, uint32_t, PreviewDirtyRegion) { return false; }
    // The statistics of the last reconcile the render thread finished.
    PreviewTileUploadStats UpdateSnapshot(PreviewRenderSnapshot snapshot);
    PreviewFrameResult Render(const PreviewFrameRequest& request, const PreviewCompositionCallback& compose) override;
    bool DrawToCanvas(ITextureBackend& context, TextureRect source, TextureRect destination, float opacity,
                      double deviceScale);
    bool EnsureLeaseReady(ITextureBackend& context) { return compositor_.EnsureInitialized(context); }
    PreviewContextLossResult NotifyContextLost();
    bool TryRecover() const { return IsAvailable(); }
    // Final; safe while the render thread may be drawing.
    void Dispose();

    static PreviewDirtyRegion Clamp(PreviewDirtyRegion region, uint32_t width, uint32_t height);
    GpuLeaseCompositor& Compositor() { return compositor_; }

private:
    PreviewFrameResult Rejected(PreviewFrameStatus status) const;

    GpuLeaseCompositor compositor_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    PreviewDocumentGeneration documentGeneration_;
    PreviewFrameGeneration frameGeneration_;
    bool hasAcceptedFrame_ = false;
    bool disposed_ = false;
    PreviewTileUploadStats lastUploadStats_;
};

}  // namespace zamo
