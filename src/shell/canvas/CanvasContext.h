#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Point2.h"
#include "document/Rgba.h"
#include "shell/canvas/CanvasCamera.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

class EngineService;
class ICanvasWorkspace;
struct CanvasToolOptions;

// Where the pointer is and what its left drag is doing, as every gesture
// family of the canvas sees it.
struct CanvasPointerState {
    // Control units; none while the pointer is off the control.
    std::optional<PointD> Position;
    KeyModifiers Modifiers = KeyModifiers::None;
    // Where the left press that began the drag landed, document pixels.
    std::optional<PointF> DragStart;
    // The left drag under way draws, drags a handle or collects points.
    bool Drawing = false;
};

// What the canvas's gesture controllers share: the bound document and
// workspace, the camera, the clock and the dispatcher, the current tool, the
// colours the tools paint with, the pointer, and the 16 ms frame that flushes
// strokes and steps a flick. The canvas (CanvasController) binds the document,
// the workspace and the tool; the controllers read them here and keep their
// own gesture state to themselves.
class CanvasContext {
public:
    // What the canvas does when a gesture asks it to.
    class Host {
    public:
        virtual void Repaint() = 0;
        // Works out the cursor again from the tool, the layer and the keys.
        virtual void RefreshCursor() = 0;
        // One 16 ms frame.
        virtual void RunFrame() = 0;

    protected:
        ~Host() = default;
    };

    CanvasContext(IUiDispatcher& ui, const ICanvasClock& clock, Host& host);
    CanvasContext(const CanvasContext&) = delete;
    CanvasContext& operator=(const CanvasContext&) = delete;

    IUiDispatcher& Ui() const { return ui_; }
    const ICanvasClock& Clock() const { return clock_; }
    EngineService* Engine() const { return engine_; }
    ICanvasWorkspace* Workspace() const { return workspace_; }
    CanvasCamera& Camera() { return camera_; }
    const CanvasCamera& Camera() const { return camera_; }
    ToolKind Tool() const { return tool_; }

    // The colours and the brush size the tools paint with, as the window
    // sets them.
    Rgba StrokeColor{0, 0, 0, 255};
    float StrokeSize = 20;
    Rgba SecondaryColor{255, 255, 255, 0};

    CanvasPointerState Pointer;

    void Repaint() const { host_.Repaint(); }
    void RefreshCursor() const { host_.RefreshCursor(); }

    // The frame timer: (re)started, started unless it runs, stopped.
    void StartFrameTimer();
    void RequestFrame();
    void StopFrameTimer();
    bool IsFrameTimerActive() const;

    // The workspace's tool options, the defaults without a workspace.
    CanvasToolOptions ToolOptions() const;
    bool QuickMaskActive() const;
    // A point as the engine's selection commands take it: on the canvas, in
    // whole pixels.
    std::pair<uint32_t, uint32_t> ClampToCanvas(PointF point) const;
    // The document's pixel count and layer count; zero without an engine.
    std::pair<int64_t, int32_t> DocumentShape() const;
    // Runs the workspace's command of that name when it can; false without it.
    bool RunWorkspaceCommand(std::string_view name) const;
    // A locale key in the status line; nothing without a workspace.
    void ShowStatus(std::string_view key, std::vector<std::string> arguments = {}) const;
    void ClearStatus(std::string_view key) const;
    // Cleared when the canvas goes, so work that comes back later (a repaint
    // posted from a worker, a segmentation's answer) does nothing.
    std::weak_ptr<bool> Alive() const { return alive_; }

private:
    friend class CanvasController;

    IUiDispatcher& ui_;
    const ICanvasClock& clock_;
    Host& host_;
    EngineService* engine_ = nullptr;
    ICanvasWorkspace* workspace_ = nullptr;
    ToolKind tool_ = ToolKind::Brush;
    CanvasCamera camera_;
    std::unique_ptr<IUiTimer> frameTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zamo
