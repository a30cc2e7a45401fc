#pragma once

#include <memory>

#include "composite/CpuPreviewRenderer.h"

namespace zamo {

// Owns a document's CPU preview renderer and, when given one, a GPU
// renderer; chooses the backend and falls back to the CPU when the GPU fails.
// Used on the user-interface thread.
class PreviewRendererHost {
public:
    PreviewRendererHost(std::unique_ptr<IPreviewRenderer> gpu, PreviewBackendMode mode);
    ~PreviewRendererHost();
    PreviewRendererHost(const PreviewRendererHost&) = delete;
    PreviewRendererHost& operator=(const PreviewRendererHost&) = delete;

    PreviewBackendSelection SelectBackend(PreviewBackendMode mode);
    // Resizes both renderers and answers the CPU renderer's result.
    bool Resize(uint32_t width, uint32_t height);
    PreviewFrameResult Render(const PreviewFrameRequest& request, const PreviewCompositionCallback& compose);
    PreviewBackendSelection ReportGpuReady();
    PreviewBackendSelection ReportGpuFailure(bool contextLost);
    // Destroys the GPU renderer, then closes the CPU renderer; later calls do
    // nothing.
    void Dispose();

    CpuPreviewRenderer& Cpu() { return cpu_; }
    const CpuPreviewRenderer& Cpu() const { return cpu_; }
    IPreviewRenderer* Gpu() const { return gpu_.get(); }
    PreviewBackendMode Mode() const { return mode_; }
    PreviewBackendKind ActiveBackend() const { return active_; }
    zamo::GpuCapability GpuCapability() const { return capability_; }
    bool IsDisposed() const { return disposed_; }

private:
    CpuPreviewRenderer cpu_;
    std::unique_ptr<IPreviewRenderer> gpu_;
    PreviewBackendMode mode_ = PreviewBackendMode::Auto;
    PreviewBackendKind active_ = PreviewBackendKind::Cpu;
    zamo::GpuCapability capability_ = zamo::GpuCapability::NotReported;
    bool disposed_ = false;
};

}  // namespace zamo
