#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Event.h"
#include "document/Point2.h"
#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/CanvasContextMenu.h"
#include "shell/canvas/CanvasCursor.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

class EngineService;
class ICanvasWorkspace;
class NavigationController;
class PaintingController;
class SelectionController;
class CropController;
class TransformController;
class PuppetWarpController;
class TextEditController;
class ToolKeyHold;
class VectorController;
class RetouchController;
class MaskPaintController;
struct PendingStrokeSample;

// The canvas without pixels on screen: the document it shows, its camera,
// and the router of its pointer and key gestures. Each family of gestures
// (navigation, painting, selection, crop, transform, puppet warp, text,
// vector and retouch) is a controller with its own state; the router hands
// every event to the controller whose gesture runs or whose tool is current,
// in a fixed order, and decides where one family's gesture ends another's.
// The widget forwards its toolkit events here and paints what the
// controllers say.
//
// User-interface thread only, except that the engine's Changed may arrive
// from a worker: the repaint is then posted to the dispatcher.
class CanvasController final : private CanvasContext::Host {
public:
    CanvasController(IUiDispatcher& ui, const ICanvasClock& clock);
    ~CanvasController();
    CanvasController(const CanvasController&) = delete;
    CanvasController& operator=(const CanvasController&) = delete;

    // ---- Bindings ----

    EngineService* Engine() const { return context_.Engine(); }
    // The engine swap: every gesture is dropped and the new document opens
    // fitted. The engine is borrowed: unbind it before it is destroyed.
    void SetEngine(EngineService* engine);
    ICanvasWorkspace* Workspace() const { return context_.Workspace(); }
    void SetWorkspace(ICanvasWorkspace* workspace);

    // The widget is shown or hidden: timers run only while it shows.
    void SetViewVisible(bool visible);
    bool ViewVisible() const { return viewVisible_; }
    // The control's size.
    void SetViewport(double width, double height) { context_.Camera().SetViewport(width, height); }

    CanvasCamera& Camera() { return context_.Camera(); }
    const CanvasCamera& Camera() const { return context_.Camera(); }
    // What the gesture families share: the colours the tools paint with and
    // the pointer among them.
    CanvasContext& Context() { return context_; }

    ToolKind Tool() const { return context_.Tool(); }
    void SetTool(ToolKind tool);

    // ---- The gesture families ----

    NavigationController& Navigation() { return *navigation_; }
    PaintingController& Painting() { return *painting_; }
    SelectionController& Selection() { return *selection_; }
    CropController& Crop() { return *crop_; }
    TransformController& Transform() { return *transform_; }
    PuppetWarpController& PuppetWarp() { return *puppetWarp_; }
    TextEditController& Text() { return *text_; }
    VectorController& Vector() { return *vector_; }
    RetouchController& Retouch() { return *retouch_; }

    // ---- Input ----

    // Each returns whether the event was handled.
    bool OnPointerPressed(const PointerInput& e);
    bool OnPointerMoved(const PointerInput& e);
    bool OnPointerReleased(const PointerInput& e);
    void OnPointerEntered(const PointerInput& e);
    void OnPointerExited();
    // The wheel's zoom steps, one per notch of vertical delta.
    bool OnPointerWheel(PointD position, double verticalDelta);
    bool OnKeyDown(const KeyInput& e);
    bool OnKeyUp(const KeyInput& e);
    void OnLostFocus();
    // The pointer grab was taken away mid-gesture (a popup, another window):
    // a selection drag is dropped, a quick-mask or crop drag ends.
    void OnPointerCaptureLost();

    // ---- What the canvas shows ----

    CanvasCursor Cursor() const { return cursor_; }
    std::optional<PointD> CurrentPointerPosition() const { return context_.Pointer.Position; }
    bool IsDrawing() const { return context_.Pointer.Drawing; }
    bool IsStrokeTimerActive() const { return context_.IsFrameTimerActive(); }

    // Ctrl+T: the Transform tool opens its session on the active layer. A
    // text being edited is kept first and is the layer framed; an edit that
    // leaves nothing to frame (an emptied text) opens nothing.
    void BeginFreeTransform();

    // Built anew at each right press: with the Transform tool the session's
    // menu; with any other tool the active layer's, the clipboard's, the
    // transform and the selection commands of the workspace (none without a
    // workspace).
    std::vector<CanvasMenuItem> BuildContextMenu();
    // Asked to open the menu at a right press (control units); the
    // eyedropper keeps its right press.
    std::function<void(PointD)> ContextMenuRequested;

    // Asked for whenever the canvas needs a repaint (on the UI thread).
    std::function<void()> RequestRedraw;
    // Told when Cursor() changed.
    std::function<void()> CursorChanged;

private:
    void Repaint() override;
    // The cursor from the tool, the layer and the keys held.
    void RefreshCursor() override;
    // The 16 ms tick: flushes the stroke queue and steps a flick.
    void RunFrame() override;
    bool IsToolCompatibleWithActiveLayer() const;
    void SetCursor(CanvasCursor cursor);
    std::vector<CanvasMenuItem> BuildCanvasContextMenu();
    void OnEngineChanged();
    void ClearInteractionStateForEngineSwap();
    void SpringLoadTool(ToolKind tool);
    // The release of a tool letter: a tap keeps its tool, a hold springs back.
    void ReleaseSpringLoadedTool(bool tap);
    // The press of the current tool once no gesture of another family took it.
    bool PressTool(const PointerInput& e);
    // The release of a drag that draws: the stroke, gradient or shape ends.
    void EndStrokeGesture();
    // The tool, the document or the view of a drag that draws changes under
    // the held button: its stroke ends where it got to.
    void EndDrawingDragForChange();
    // A gradient or shape being dragged has drawn nothing yet: it is dropped.
    // False when none is dragged.
    bool DropUndrawnDrag();
    // The queued samples of a clone or recolor stroke under way; none else.
    std::vector<PendingStrokeSample> TakeToolStrokeSamples();
    // A clone or recolor stroke puts its pixels back; false when none ran.
    bool CancelToolStroke();
    bool SvgEditModeKey(const KeyInput& e);
    // Escape ends the gesture under way; false when none takes it.
    bool EscapeGesture();
    // Control with T, Z, Y and the view keys.
    bool CommandKey(const KeyInput& e);
    // A closed transform session hands its tool over to the move tool.
    void HandOverFromTransform();

    CanvasContext context_;
    // The tool letter held down, its repeats and its release.
    std::unique_ptr<ToolKeyHold> toolKey_;
    SubscriptionToken engineChanged_ = 0;
    SubscriptionToken historyMoving_ = 0;
    bool viewVisible_ = true;
    CanvasCursor cursor_ = CanvasCursor::Cross;
    std::unique_ptr<NavigationController> navigation_;
    std::unique_ptr<PaintingController> painting_;
    std::unique_ptr<SelectionController> selection_;
    std::unique_ptr<CropController> crop_;
    std::unique_ptr<TransformController> transform_;
    std::unique_ptr<PuppetWarpController> puppetWarp_;
    std::unique_ptr<TextEditController> text_;
    std::unique_ptr<VectorController> vector_;
    std::unique_ptr<RetouchController> retouch_;
    std::unique_ptr<MaskPaintController> maskPaint_;
};

}  // namespace zamo
