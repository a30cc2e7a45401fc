/*
 * Hooks the camera's repaint and frame requests to the host and the frame timer, and answers the
 * gestures' questions about the engine and the workspace. Either of those two may be unbound, so
 * the queries fall back to defaults, zeros or false instead of requiring one.
 */
#include "shell/canvas/CanvasContext.h"

#include <algorithm>

#include "core/Numerics.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/ICommand.h"

namespace zamo {

namespace {

constexpr std::chrono::milliseconds FrameInterval{16};

// Zero size is answered first because size - 1 would wrap to the largest uint32_t. Otherwise a
// point past the far edge lands on the last pixel: 250 on a width of 200 gives 199.
uint32_t ClampedCoordinate(float v, uint32_t size) { return size == 0 ? 0 : std::min(SaturateToUInt32(v), size - 1); }

}  // namespace

// The timer callback holds a reference to the host, which must therefore outlive the timer. The
// camera callbacks capture this, so they hold only while the context stays at its address.
CanvasContext::CanvasContext(IUiDispatcher& ui, const ICanvasClock& clock, Host& host)
    : ui_(ui), clock_(clock), host_(host), frameTimer_(ui.CreateTimer([&host] { host.RunFrame(); }, false)) {
    frameTimer_->Start(FrameInterval);
    camera_.RequestRedraw = [this] { Repaint(); };
    camera_.RequestFrameTimer = [this] { RequestFrame(); };
}

void CanvasContext::StartFrameTimer() { frameTimer_->Start(FrameInterval); }

void CanvasContext::RequestFrame() {
    if (!frameTimer_->IsActive()) frameTimer_->Start(FrameInterval);
}

void CanvasContext::StopFrameTimer() { frameTimer_->Stop(); }

bool CanvasContext::IsFrameTimerActive() const { return frameTimer_->IsActive(); }

CanvasToolOptions CanvasContext::ToolOptions() const {
    return workspace_ ? workspace_->ToolOptions() : CanvasToolOptions{};
}

bool CanvasContext::QuickMaskActive() const { return engine_ && engine_->QuickMaskActive(); }

std::pair<uint32_t, uint32_t> CanvasContext::ClampToCanvas(PointF point) const {
    if (!engine_) return {0, 0};
    return {ClampedCoordinate(point.X, engine_->CanvasWidth()), ClampedCoordinate(point.Y, engine_->CanvasHeight())};
}

std::pair<int64_t, int32_t> CanvasContext::DocumentShape() const {
    if (!engine_) return {0, 0};
    // One factor is widened before multiplying: 70000 × 70000 is 4,900,000,000, more than 32 bits
    // hold.
    return {static_cast<int64_t>(engine_->CanvasWidth()) * engine_->CanvasHeight(),
            static_cast<int32_t>(engine_->Document().Layers.size())};
}

bool CanvasContext::RunWorkspaceCommand(std::string_view name) const {
    ICommand* command = workspace_ ? workspace_->FindCommand(name) : nullptr;
    if (!command || !command->CanExecute({})) return false;
    command->Execute({});
    return true;
}

void CanvasContext::ShowStatus(std::string_view key, std::vector<std::string> arguments) const {
    if (workspace_) workspace_->ShowStatus(key, std::move(arguments));
}

void CanvasContext::ClearStatus(std::string_view key) const {
    if (workspace_) workspace_->ClearStatus(key);
}

}  // namespace zamo
