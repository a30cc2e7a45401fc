/*
 * Routes each frame to the GPU or CPU renderer and keeps the CPU one ready as a fallback. The
 * choice rests on the requested mode and the last reported GPU state; the mode survives a failure,
 * so ReportGpuReady can bring the GPU back.
 */
#include "composite/PreviewRendererHost.h"

#include "core/Errors.h"

namespace zamo {

PreviewRendererHost::PreviewRendererHost(std::unique_ptr<IPreviewRenderer> gpu, PreviewBackendMode mode)
    : gpu_(std::move(gpu)) {
    // The GPU state is still NotReported here, so even a forced GPU mode starts on the CPU until
    // ReportGpuReady.
    SelectBackend(mode);
}

PreviewRendererHost::~PreviewRendererHost() { Dispose(); }

PreviewBackendSelection PreviewRendererHost::SelectBackend(PreviewBackendMode mode) {
    mode_ = mode;
    const bool gpuReady = gpu_ && capability_ == zamo::GpuCapability::Ready;
    const char* status;
    switch (mode) {
        case PreviewBackendMode::Gpu:
            active_ = gpuReady ? PreviewBackendKind::SkiaGpu : PreviewBackendKind::Cpu;
            status = gpuReady ? "Forced GPU backend." : "GPU unavailable; using CPU fallback.";
            break;
        case PreviewBackendMode::Cpu:
            active_ = PreviewBackendKind::Cpu;
            status = "Forced CPU backend.";
            break;
        default:
            active_ = gpuReady ? PreviewBackendKind::SkiaGpu : PreviewBackendKind::Cpu;
            status = gpuReady ? "Auto selected GPU backend." : "Auto selected CPU backend.";
            break;
    }
    return {status, mode_, active_};
}

bool PreviewRendererHost::Resize(uint32_t width, uint32_t height) {
    if (disposed_) return false;
    const bool resized = cpu_.Resize(width, height);
    // The GPU renderer's own result is not passed on; both must follow the canvas size so that a
    // fallback frame fits.
    if (gpu_) gpu_->Resize(width, height);
    SelectBackend(mode_);
    return resized;
}

PreviewFrameResult PreviewRendererHost::Render(const PreviewFrameRequest& request,
                                               const PreviewCompositionCallback& compose) {
    if (!compose) throw ArgumentNullError("compose");
    if (disposed_) return {PreviewFrameStatus::Unavailable, {}, {}, {}, {}};
    if (active_ == PreviewBackendKind::SkiaGpu && gpu_) {
        PreviewFrameResult result = gpu_->Render(request, compose);
        // Only Unavailable counts as a failure; Clean and Stale are answers and go back as they
        // are. After a failure the CPU draws this same request, and later frames skip the GPU.
        if (result.Status != PreviewFrameStatus::Unavailable) return result;
        ReportGpuFailure(false);
    }
    return cpu_.Render(request, compose);
}

PreviewBackendSelection PreviewRendererHost::ReportGpuReady() {
    // Returns before recording Ready, so a host without a GPU renderer never claims one.
    if (disposed_ || !gpu_) return {"GPU renderer unavailable.", mode_, PreviewBackendKind::Cpu};
    capability_ = zamo::GpuCapability::Ready;
    return SelectBackend(mode_);
}

PreviewBackendSelection PreviewRendererHost::ReportGpuFailure(bool contextLost) {
    capability_ = contextLost ? zamo::GpuCapability::ContextLost : zamo::GpuCapability::Failed;
    active_ = PreviewBackendKind::Cpu;
    return {contextLost ? "GPU context lost; using CPU fallback."
                        : "GPU initialization or draw failed; using CPU fallback.",
            mode_, PreviewBackendKind::Cpu};
}

void PreviewRendererHost::Dispose() {
    if (disposed_) return;
    // Set before the teardown, so the destructor's call after an explicit Dispose returns at once.
    disposed_ = true;
    gpu_.reset();
    cpu_.Dispose();
}

}  // namespace zamo
