#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/canvas/CanvasController.h"
#include "shell/canvas/CanvasToolFamilies.h"
#include "shell/canvas/CropController.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/MaskPaintController.h"
#include "shell/canvas/NavigationController.h"
#include "shell/canvas/PaintingController.h"
#include "shell/canvas/PuppetWarpController.h"
#include "shell/canvas/RetouchController.h"
#include "shell/canvas/SelectionController.h"
#include "shell/canvas/TextEditController.h"
#include "shell/canvas/ToolKeyHold.h"
#include "shell/canvas/TransformController.h"
#include "shell/canvas/VectorController.h"
#include "shell/engine/EngineService.h"

// The pointer's routing: a press goes to the first family whose gesture it
// starts (the pans and hold zoom, the text being edited, SVG edit mode),
// else to the current tool's; a move or release goes to the family whose
// drag runs, in a fixed order, and a drag that draws ends through the
// stroke, gradient or shape it made.
namespace zamo {

namespace {

// With a plugin tool active, the pointer event goes to it ("down", "move",
// "up") and nothing else happens; its failure ends the tool and shows why.
bool TryDispatchPluginTool(std::string_view phase, const PointerInput& e, const CanvasContext& context) {
    ICanvasWorkspace* workspace = context.Workspace();
    EngineService* engine = context.Engine();
    const std::optional<std::string> tool = workspace ? workspace->ActivePluginTool() : std::nullopt;
    if (!tool || !engine) return false;
    const PointF at = context.Camera().ToCanvasUnclamped(e.Position.X, e.Position.Y);
    // A move is a drag while the press that began on the canvas is held.
    const bool pressed = phase == "down" || (phase == "move" && HasButton(e.Buttons, PointerButtons::Left));
    try {
        engine->DispatchPluginTool(*tool, phase, static_cast<float>(at.X), static_cast<float>(at.Y), e.Pressure,
                                   HasAny(e.Modifiers, KeyModifiers::Shift), pressed);
    } catch (const std::exception& failure) {
        workspace->PluginToolFailed(failure.what());
    }
    return true;
}

}  // namespace

// ---- Press ----

bool CanvasController::OnPointerPressed(const PointerInput& e) {
    // A stroke while a tool letter is held makes the key a hold.
    toolKey_->PointerPressed();
    CanvasPointerState& pointer = context_.Pointer;
    pointer.Position = e.Position;
    pointer.Modifiers = e.Modifiers;

    if (e.ChangedButton == PointerButtons::Middle) {
        navigation_->StartPanning(e.Position);
        return true;
    }
    if (e.ChangedButton == PointerButtons::Right) {
        // The eyedropper's right click picks the secondary colour; any other
        // tool opens its context menu. The press ends any gesture, a stroke
        // with what it painted so far.
        EndDrawingDragForChange();
        const bool picks = context_.Tool() == ToolKind::Eyedropper ||
                           HoldKeyTools::ResolveTemporaryTool(context_.Tool(), e.Modifiers,
                                                              context_.QuickMaskActive()) == TemporaryTool::Eyedropper;
        if (picks)
            if (const std::optional<PointF> at = context_.Camera().ToCanvas(e.Position.X, e.Position.Y))
                painting_->PickColor(at->X, at->Y, true);
        pointer.Drawing = false;
        Repaint();
        if (!picks && ContextMenuRequested) ContextMenuRequested(e.Position);
        return true;
    }
    if (e.ChangedButton != PointerButtons::Left) return false;
    if (TryDispatchPluginTool("down", e, context_)) {
        Repaint();
        return true;
    }
    if (navigation_->PressHoldZoom(e) || navigation_->PressSpacePan(e)) return true;
    if (text_->Press(e)) return true;
    if (vector_->PressSvg(e)) return true;
    return PressTool(e);
}

bool CanvasController::PressTool(const PointerInput& e) {
    CanvasPointerState& pointer = context_.Pointer;
    const CanvasCamera& camera = context_.Camera();
    EngineService* engine = context_.Engine();
    const ToolKind tool = context_.Tool();
    TemporaryTool temporary = HoldKeyTools::ResolveTemporaryTool(tool, e.Modifiers, context_.QuickMaskActive());
    // The transform and shape handles reach beyond the canvas edge.
    std::optional<PointF> point = tool == ToolKind::Transform || tool == ToolKind::VectorSelect
                                      ? std::optional<PointF>(camera.ToCanvasUnclamped(e.Position.X, e.Position.Y))
                                      : camera.ToCanvas(e.Position.X, e.Position.Y);
    // A stroke may start beside the canvas and paint into it, and so may a
    // gradient, whose ends lie wherever the drag puts them; a clone source
    // picked there is refused with the reason.
    if (!point && engine &&
        (((ToolKinds::IsDrawTool(tool) || tool == ToolKind::Gradient) && temporary == TemporaryTool::None) ||
         (tool == ToolKind::CloneStamp && retouch_->PicksCloneSource(e))))
        point = camera.ToCanvasUnclamped(e.Position.X, e.Position.Y);
    if (!point || !engine) return false;

    if (temporary == TemporaryTool::Eyedropper || tool == ToolKind::Eyedropper) {
        painting_->PickColor(point->X, point->Y, false);
        pointer.Drawing = false;
        Repaint();
        return true;
    }
    // A refusal left on the status line by an earlier press would tell of a
    // layer that may take the paint by now; one that still holds is said again.
    if (ToolKinds::IsRasterTool(tool) || ToolKinds::IsShape(tool))
        for (std::string_view refusal :
             {"Code.EditStatus.PaintRefused", "Code.EditStatus.PaintOnHiddenLayer",
              "Code.EditStatus.EraseOnLockedTransparency", "Code.EditStatus.PaintAnAdjustmentLayersMask",
              "Code.Status.TheLayerIsLockedItsMaskCannotBePainted", "Code.EditStatus.ToolChangesPixelsOnly"})
            context_.ClearStatus(refusal);
    if (selection_->PressQuickMask(e, *point)) return true;
    // A clone source is picked from the image as shown: a hidden, locked
    // or vector active layer refuses the paint, not the pick.
    if (tool == ToolKind::CloneStamp && retouch_->PicksCloneSource(e)) {
        retouch_->PickCloneSource(*point);
        return true;
    }
    if (maskPaint_->Press(*point, painting_->StrokePressure(e), painting_->PressErases(e))) return true;
    if (!IsToolCompatibleWithActiveLayer()) {
        // Beside the refusing cursor, the status line says why nothing is
        // painted.
        if (ToolKinds::IsRasterTool(tool)) {
            const Layer* active = engine->Document().GetLayerById(engine->ActiveLayerId());
            // The brush and the eraser paint an adjustment layer's mask once
            // it has one.
            const bool maskless = active && active->Adjustment && !active->Mask && ToolKinds::IsDrawTool(tool);
            context_.ShowStatus(maskless ? "Code.EditStatus.PaintAnAdjustmentLayersMask"
                                         : "Code.EditStatus.PaintRefused");
        }
        pointer.Drawing = false;
        return true;
    }
    // A hidden layer would show nothing of what is painted on it, as the
    // clone and text tools refuse it too; nor of a shape drawn onto it.
    if (const Layer* active = engine->Document().GetLayerById(engine->ActiveLayerId());
        active && !active->Visible &&
        (ToolKinds::IsRasterTool(tool) || (ToolKinds::IsShape(tool) && vector_->ShapeLandsOnHiddenLayer()))) {
        context_.ShowStatus("Code.EditStatus.PaintOnHiddenLayer");
        pointer.Drawing = false;
        return true;
    }
    // While the active layer's mask is the one edited, the brushes, the
    // gradient and the bucket paint its greys; the retouch tools change
    // pixels only and would change the ones the user did not choose. The
    // clone stamp says so through its own notice.
    if (ToolKinds::IsRasterTool(tool) && !ToolKinds::IsDrawTool(tool) && tool != ToolKind::Gradient &&
        tool != ToolKind::FloodFill && tool != ToolKind::CloneStamp &&
        engine->EditingMask() == engine->ActiveLayerId()) {
        context_.ShowStatus("Code.EditStatus.ToolChangesPixelsOnly");
        pointer.Drawing = false;
        return true;
    }

    pointer.Drawing = tool != ToolKind::Move && tool != ToolKind::Transform;
    pointer.DragStart = *point;
    const float pressure = painting_->BeginPointerSamples(e, *point);

    if (temporary == TemporaryTool::Move) {
        selection_->BeginMovePress(*point, HasAny(e.Modifiers, KeyModifiers::Alt));
        Repaint();
        return true;
    }
    if (selection_->PressSelectionTool(e, *point)) return true;

    switch (tool) {
        case ToolKind::Pen:
        case ToolKind::Brush:
        case ToolKind::Eraser:
        case ToolKind::Spray: painting_->BeginPaintStroke(e, *point, pressure); return true;
        case ToolKind::FloodFill:
            painting_->FloodFill(*point);
            pointer.Drawing = false;
            break;
        case ToolKind::Gradient: break;
        case ToolKind::Crop: crop_->Press(*point); break;
        case ToolKind::PerspectiveCrop: crop_->PressPerspective(*point); break;
        case ToolKind::Move: selection_->BeginMovePress(*point); break;
        case ToolKind::Transform: transform_->Press(e); break;
        case ToolKind::PuppetWarp: puppetWarp_->Press(*point); break;
        case ToolKind::VectorSelect:
            vector_->PressVectorSelect(*point);
            pointer.Drawing = vector_->IsVectorDragging();
            break;
        case ToolKind::Text:
            // A click beside the text being edited finishes it and starts the next.
            text_->CommitTextEdit();
            text_->BeginTextEdit(point->X, point->Y);
            pointer.Drawing = false;
            break;
        case ToolKind::SpotRemoval:
        case ToolKind::SmartPatch:
        case ToolKind::AiObjectRemoval: retouch_->PressRemoval(*point); return true;
        // A tool stroke is never deferred.
        case ToolKind::CloneStamp:
            if (retouch_->PressClone(e, *point, pressure)) painting_->EndRealtimeThrottle();
            return true;
        case ToolKind::Recolor:
            if (retouch_->PressRecolor(e, *point)) painting_->EndRealtimeThrottle();
            return true;
        case ToolKind::RedEyeRemoval: painting_->PressRedEye(*point, pressure); break;
        default:
            // A shape tool drags its box until the release commits it.
            if (ToolKinds::IsShape(tool)) break;
            // Every other tool acts only through its own gesture; outside it
            // (the SVG anchor tools outside SVG mode, say) a press paints nothing.
            pointer.Drawing = false;
            break;
    }
    Repaint();
    return true;
}

// ---- Move ----

bool CanvasController::OnPointerMoved(const PointerInput& e) {
    CanvasPointerState& pointer = context_.Pointer;
    pointer.Position = e.Position;
    pointer.Modifiers = e.Modifiers;
    std::optional<PointF> point = context_.Camera().ToCanvas(e.Position.X, e.Position.Y);
    if (ICanvasWorkspace* workspace = context_.Workspace()) {
        if (point)
            workspace->UpdateCursorCoordinates(static_cast<int32_t>(std::floor(point->X)),
                                               static_cast<int32_t>(std::floor(point->Y)));
        else
            workspace->ClearCursorCoordinates();
    }
    if (TryDispatchPluginTool("move", e, context_)) {
        Repaint();
        return true;
    }

    if (navigation_->DragMove(e)) return true;
    if (vector_->SvgDragMove(e)) return true;
    if (text_->DragMove(e)) return true;
    if (crop_->PerspectiveDragMove(e.Position)) return true;
    if (selection_->MoveDragMove(point, context_.Camera().ToCanvasUnclamped(e.Position.X, e.Position.Y))) return true;
    if (crop_->DragMove(e, point)) return true;
    if (selection_->DragMove(point)) return true;
    if (maskPaint_->IsPainting() &&
        maskPaint_->DragMove(context_.Camera().ToCanvasUnclamped(e.Position.X, e.Position.Y),
                             painting_->StrokePressure(e)))
        return true;
    if (transform_->DragMove(e)) return true;
    if (puppetWarp_->DragMove(e.Position)) return true;
    if (vector_->DragMove(e)) return true;
    const ToolKind tool = context_.Tool();
    if (tool == ToolKind::Move || tool == ToolKind::Transform) return false;
    if (retouch_->DragMove(point)) return true;
    if (pointer.Drawing) {
        if (!CanvasToolFamilies::CollectsOwnPoints(tool)) painting_->ProduceStrokeSample(e);
        // The shape preview follows the pointer.
        if (ToolKinds::IsShape(tool)) Repaint();
        return true;
    }
    RefreshCursor();
    if (const std::optional<CanvasCursor> over = text_->HoverCursor(e.Position)) SetCursor(*over);
    if (const std::optional<CanvasCursor> over = crop_->HoverCursor(point)) SetCursor(*over);
    Repaint();
    return false;
}

// ---- Release ----

bool CanvasController::OnPointerReleased(const PointerInput& e) {
    if (painting_->ReleaseResize()) return true;
    context_.Pointer.Position = e.Position;
    context_.Pointer.Modifiers = e.Modifiers;
    if (e.ChangedButton == PointerButtons::Left && TryDispatchPluginTool("up", e, context_)) {
        Repaint();
        return true;
    }
    if (navigation_->Release(e)) return true;
    // Every other drag ends with the left button.
    if (HasButton(e.Buttons, PointerButtons::Left)) return false;
    if (vector_->SvgRelease()) return true;
    if (text_->Release(e)) return true;
    if (selection_->ReleaseMove()) return true;
    if (crop_->ReleasePerspective()) return true;
    if (crop_->Release()) return true;
    if (transform_->Release()) return true;
    if (selection_->Release(e)) return true;
    if (maskPaint_->Release()) return true;
    if (puppetWarp_->EndDrag()) return true;
    if (vector_->Release()) return true;
    if (retouch_->Release()) return true;
    if (context_.Pointer.Drawing) {
        EndStrokeGesture();
        return true;
    }
    return false;
}

void CanvasController::EndStrokeGesture() {
    const ToolKind tool = context_.Tool();
    if (tool == ToolKind::RedEyeRemoval) {
        painting_->FlushRedEyeStroke();
    } else if (CanvasToolFamilies::IsToolStroke(tool)) {
        retouch_->EndToolStroke(TakeToolStrokeSamples());
    } else if (tool != ToolKind::Gradient && !CanvasToolFamilies::CollectsOwnPoints(tool)) {
        painting_->FinishStrokeSamples();
    }
    context_.StopFrameTimer();
    context_.Pointer.Drawing = false;
    painting_->ResetStroke();

    if (context_.Engine()) {
        if (tool == ToolKind::Gradient)
            painting_->ApplyGradient();
        else if (ToolKinds::IsShape(tool))
            vector_->CommitShape();
        else if (tool == ToolKind::RedEyeRemoval)
            painting_->EndRedEyeStroke();
        else if (ToolKinds::IsDrawTool(tool))
            painting_->EndEngineStroke();
    }
    context_.Pointer.DragStart.reset();
    Repaint();
}

void CanvasController::EndDrawingDragForChange() {
    if (!context_.Pointer.Drawing || painting_->ReleaseResize() || selection_->IsQuickMaskDragging()) return;
    if (maskPaint_->Release()) return;
    const ToolKind tool = context_.Tool();
    // What a stroke painted stays, one step in the history of the document it
    // was painted on, and the rest of the drag paints nothing: neither into a
    // document no longer shown nor as the next tool's release.
    if (ToolKinds::IsDrawTool(tool) || CanvasToolFamilies::IsToolStroke(tool) || tool == ToolKind::RedEyeRemoval) {
        EndStrokeGesture();
        return;
    }
    DropUndrawnDrag();
}

bool CanvasController::DropUndrawnDrag() {
    if (vector_->DropShapeDrag()) return true;
    if (!context_.Pointer.Drawing || context_.Tool() != ToolKind::Gradient) return false;
    context_.Pointer.Drawing = false;
    context_.Pointer.DragStart.reset();
    Repaint();
    return true;
}

std::vector<PendingStrokeSample> CanvasController::TakeToolStrokeSamples() {
    if (!context_.Pointer.Drawing || !context_.Engine() || painting_->PendingStrokeSamples().empty()) return {};
    return painting_->TakePendingSamples();
}

bool CanvasController::CancelToolStroke() {
    if (!retouch_->CancelToolStroke()) return false;
    painting_->DropPendingSamples();
    return true;
}

void CanvasController::OnPointerCaptureLost() {
    text_->PointerCaptureLost();
    retouch_->PointerCaptureLost();
    selection_->PointerCaptureLost();
    maskPaint_->Cancel();
    vector_->CancelVectorDrag();
    // A crop drag ends where it stood; nothing is cropped before Enter.
    crop_->PointerCaptureLost();
    // A clone or recolor stroke that lost its grab puts its pixels back; a
    // shape drag is dropped before anything is drawn.
    CancelToolStroke();
    vector_->ShapeDragLost();
    // A transform drag that lost its grab goes back to rest, pixels and all.
    transform_->PointerCaptureLost();
    // A pin drag ends where it stood, committed as a release would.
    puppetWarp_->EndDrag();
}

}  // namespace zamo
