#include "shell/canvas/CanvasController.h"

#include <utility>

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

// The frame of the canvas: bindings, the engine swap, visibility, the tool,
// the cursor, the frame tick and the keyboard. Pointer gestures are routed
// in CanvasController.Pointer.cpp.
namespace zamo {

namespace {

bool IsModifierKey(CanvasKey key) {
    switch (key) {
        case CanvasKey::LeftShift:
        case CanvasKey::RightShift:
        case CanvasKey::LeftCtrl:
        case CanvasKey::RightCtrl:
        case CanvasKey::LeftAlt:
        case CanvasKey::RightAlt:
        case CanvasKey::LeftMeta:
        case CanvasKey::RightMeta: return true;
        default: return false;
    }
}

}  // namespace

CanvasController::CanvasController(IUiDispatcher& ui, const ICanvasClock& clock)
    : context_(ui, clock, *this),
      toolKey_(std::make_unique<ToolKeyHold>(
          ui, clock, [this](ToolKind tool) { SpringLoadTool(tool); },
          [this](bool tap) { ReleaseSpringLoadedTool(tap); })),
      navigation_(std::make_unique<NavigationController>(context_)),
      painting_(std::make_unique<PaintingController>(context_)),
      selection_(std::make_unique<SelectionController>(context_)),
      crop_(std::make_unique<CropController>(context_)),
      transform_(std::make_unique<TransformController>(context_)),
      puppetWarp_(std::make_unique<PuppetWarpController>(context_)),
      text_(std::make_unique<TextEditController>(context_)),
      vector_(std::make_unique<VectorController>(context_)),
      retouch_(std::make_unique<RetouchController>(context_)),
      maskPaint_(std::make_unique<MaskPaintController>(context_)) {
    transform_->SessionClosed.Subscribe([this] { HandOverFromTransform(); });
    retouch_->SelectionReplaced.Subscribe([this](bool pendingArea) {
        if (pendingArea)
            selection_->ShowAiArea();
        else
            selection_->SelectionChanged(false);
    });
}

CanvasController::~CanvasController() {
    *context_.alive_ = false;
    if (EngineService* engine = context_.Engine()) {
        engine->Changed.Unsubscribe(engineChanged_);
        engine->HeldGestureEnding.Unsubscribe(historyMoving_);
    }
}

void CanvasController::Repaint() {
    if (RequestRedraw) RequestRedraw();
}

// ---- Bindings ----

void CanvasController::SetEngine(EngineService* engine) {
    if (engine == context_.engine_) return;
    // Lifted pixels go back into the document they came from, and so do the
    // pixels of a transform in progress, a text being edited and a clone or
    // recolor stroke; a brush stroke ends there, kept.
    text_->CancelTextEdit();
    selection_->CancelMoveGesture();
    CancelToolStroke();
    EndDrawingDragForChange();
    puppetWarp_->Clear();
    transform_->EndForEngineSwap();
    if (EngineService* old = context_.engine_) {
        old->Changed.Unsubscribe(engineChanged_);
        old->HeldGestureEnding.Unsubscribe(historyMoving_);
    }
    context_.engine_ = engine;
    engineChanged_ = 0;
    historyMoving_ = 0;
    if (engine) {
        engineChanged_ = engine->Changed.Subscribe([this] { OnEngineChanged(); });
        // An undo pressed while the button is still down ends the stroke
        // first, every sample the pointer gave painted: the undo then takes
        // the whole stroke, a redo gives it back, and the rest of the drag
        // paints nothing rather than starting a step of its own. A change to
        // the layers under the stroke (one deleted, merged, moved, locked,
        // hidden or made active instead), any other edit of its pixels or of
        // the canvas (a filter, a fill, a crop, a script's or an assistant's
        // edits) and the close of the document end it the same way, its step
        // before theirs. A text being typed is kept the same way: its layer
        // is not yet in the history, and an edit recorded over it would be
        // undone in the wrong order and drawn over by the next key.
        historyMoving_ = engine->HeldGestureEnding.Subscribe([this] {
            if (!context_.Ui().IsUiThread()) return;
            EndDrawingDragForChange();
            text_->CommitTextEdit();
        });
    }
    navigation_->SyncDocument();
    ClearInteractionStateForEngineSwap();
    context_.Camera().ResetView();
    RefreshCursor();
    Repaint();
}

void CanvasController::OnEngineChanged() {
    // The engine may publish from a worker: everything the canvas does in
    // answer happens on the user-interface thread.
    auto react = [this] {
        navigation_->SyncDocument();
        vector_->ForgetVectorSelectionIfLayerChanged();
        crop_->DocumentChanged();
        // The rest of a drag whose stroke an undo ended paints nothing, and
        // reports no stroke that is gone.
        if (retouch_->ToolStrokeEndedUnderTheDrag()) {
            context_.Pointer.Drawing = false;
            painting_->DropPendingSamples();
        }
        // A deselect ends a waiting removal area and the AI tint with it.
        if (EngineService* engine = context_.Engine(); !engine || !engine->GetSelectionMask()) {
            retouch_->ForgetPendingArea();
            selection_->ForgetAiSelection();
        }
        RefreshCursor();
        if (viewVisible_) Repaint();
    };
    if (context_.Ui().IsUiThread()) {
        react();
        return;
    }
    context_.Ui().Post([alive = context_.Alive(), react] {
        if (auto a = alive.lock(); a && *a) react();
    });
}

void CanvasController::ClearInteractionStateForEngineSwap() {
    // Every gesture belongs to the document it started on.
    context_.Pointer.Drawing = false;
    context_.Pointer.DragStart.reset();
    context_.Pointer.Position.reset();
    navigation_->EngineSwapped();
    painting_->EngineSwapped();
    retouch_->EngineSwapped();
    selection_->EngineSwapped();
    crop_->EngineSwapped();
    vector_->EngineSwapped();
    context_.StopFrameTimer();
}

void CanvasController::SetWorkspace(ICanvasWorkspace* workspace) {
    context_.workspace_ = workspace;
    vector_->WorkspaceChanged();
}

void CanvasController::SetViewVisible(bool visible) {
    if (visible == viewVisible_) return;
    viewVisible_ = visible;
    if (visible) {
        context_.StartFrameTimer();
        selection_->SetViewVisible(true);
        Repaint();
    } else {
        EndDrawingDragForChange();
        context_.StopFrameTimer();
        selection_->SetViewVisible(false);
        retouch_->ViewHidden();
    }
}

void CanvasController::SetTool(ToolKind tool) {
    if (tool == context_.tool_) return;
    EndDrawingDragForChange();
    const ToolKind previous = context_.tool_;
    context_.tool_ = tool;
    if (previous == ToolKind::Transform) transform_->LeaveTool();
    if (context_.Tool() != ToolKind::Text) text_->CommitTextEdit();
    // A polygon or drag of the previous tool does not carry over; the crop
    // tool starts from the selection's bounds.
    selection_->ToolChanged();
    crop_->ToolChanged();
    if (context_.Tool() == ToolKind::Transform) transform_->InitializeTransformSession();
    if (context_.Tool() != ToolKind::PuppetWarp) puppetWarp_->Clear();
    RefreshCursor();
    Repaint();
}

void CanvasController::HandOverFromTransform() {
    if (context_.tool_ != ToolKind::Transform) return;
    context_.tool_ = ToolKind::Move;
    if (ICanvasWorkspace* workspace = context_.Workspace()) workspace->SetCurrentTool(ToolKind::Move);
    RefreshCursor();
}

// ---- Cursor ----

bool CanvasController::IsToolCompatibleWithActiveLayer() const {
    EngineService* engine = context_.Engine();
    if (!engine) return true;
    std::optional<LayerType> type = engine->ActiveLayerType();
    if (!type) return true;
    const ToolKind tool = context_.Tool();
    if (ToolKinds::IsShape(tool) || tool == ToolKind::Text) return true;
    bool locked = engine->IsLayerLocked(engine->ActiveLayerId());
    bool raster = ToolKinds::IsRasterTool(tool);
    // Only the paint lock keeps the painting tools off: a layer locked for
    // its transparency or position alone still takes paint.
    if (raster && engine->IsLayerPaintLocked(engine->ActiveLayerId())) return false;
    if (locked && (tool == ToolKind::Crop || tool == ToolKind::VectorSelect || tool == ToolKind::PerspectiveCrop))
        return false;
    if (!raster) return true;
    // An adjustment layer's pixels are not shown: a stroke on them would
    // change nothing the image shows and still be recorded. A gradient goes
    // to its mask.
    const Layer* active = engine->Document().GetLayerById(engine->ActiveLayerId());
    return *type == LayerType::Raster &&
           !(active && active->Adjustment && !(tool == ToolKind::Gradient && active->Mask));
}

void CanvasController::RefreshCursor() {
    const ToolKind tool = context_.Tool();
    TemporaryTool temporary =
        HoldKeyTools::ResolveTemporaryTool(tool, context_.Pointer.Modifiers, context_.QuickMaskActive());
    bool compatible = IsToolCompatibleWithActiveLayer();
    if (navigation_->IsPanning() || navigation_->IsSpacePanArmed())
        SetCursor(CanvasCursor::Hand);
    else if (temporary == TemporaryTool::Eyedropper || tool == ToolKind::Eyedropper)
        SetCursor(CanvasCursor::Eyedropper);
    else if (temporary == TemporaryTool::Move)
        SetCursor(CanvasCursor::Move);
    else if (!compatible)
        SetCursor(CanvasCursor::Forbidden);
    else if (tool == ToolKind::Move || tool == ToolKind::Transform)
        SetCursor(CanvasCursor::Move);
    else if (tool == ToolKind::FloodFill)
        SetCursor(CanvasCursor::Bucket);
    else if (tool == ToolKind::Text)
        SetCursor(CanvasCursor::IBeam);
    else if (tool == ToolKind::VectorSelect)
        SetCursor(CanvasCursor::Arrow);
    else
        SetCursor(CanvasCursor::Cross);
}

void CanvasController::SetCursor(CanvasCursor cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    if (CursorChanged) CursorChanged();
}

// ---- Hover, wheel and frames ----

void CanvasController::OnPointerEntered(const PointerInput& e) {
    context_.Pointer.Position = e.Position;
    context_.Pointer.Modifiers = e.Modifiers;
    RefreshCursor();
    Repaint();
}

void CanvasController::OnPointerExited() {
    context_.Pointer.Position.reset();
    context_.Pointer.Modifiers = KeyModifiers::None;
    if (ICanvasWorkspace* workspace = context_.Workspace()) workspace->ClearCursorCoordinates();
    RefreshCursor();
    Repaint();
}

bool CanvasController::OnPointerWheel(PointD position, double verticalDelta) {
    return navigation_->Wheel(position, verticalDelta);
}

void CanvasController::RunFrame() {
    const ToolKind tool = context_.Tool();
    if (tool == ToolKind::RedEyeRemoval)
        painting_->FlushRedEyeStroke();
    else if (CanvasToolFamilies::IsToolStroke(tool))
        retouch_->StrokeBatch(TakeToolStrokeSamples());
    else if (!CanvasToolFamilies::CollectsOwnPoints(tool))
        painting_->FlushPendingStroke();
    const bool flicking = navigation_->StepFlick();
    if (!context_.Pointer.Drawing && !flicking) context_.StopFrameTimer();
}

// ---- Keyboard ----

void CanvasController::SpringLoadTool(ToolKind tool) {
    if (ICanvasWorkspace* workspace = context_.Workspace()) {
        workspace->BeginSpringLoadedTool(tool);
        SetTool(workspace->CurrentTool());
    } else {
        SetTool(tool);
    }
    RefreshCursor();
    Repaint();
}

void CanvasController::ReleaseSpringLoadedTool(bool tap) {
    ICanvasWorkspace* workspace = context_.Workspace();
    if (!workspace || !workspace->IsSpringLoadedToolActive()) return;
    if (tap) {
        workspace->KeepSpringLoadedTool();
        return;
    }
    workspace->EndSpringLoadedTool();
    SetTool(workspace->CurrentTool());
    RefreshCursor();
    Repaint();
}

bool CanvasController::OnKeyDown(const KeyInput& e) {
    context_.Pointer.Modifiers = e.Modifiers;
    // While a text is edited, the keys type.
    if (text_->HandleKey(e)) return true;
    if (e.Key == CanvasKey::LeftMeta || e.Key == CanvasKey::RightMeta || e.Key == CanvasKey::LeftCtrl ||
        e.Key == CanvasKey::RightCtrl || e.Key == CanvasKey::LeftAlt || e.Key == CanvasKey::RightAlt) {
        RefreshCursor();
        Repaint();
    }
    if (e.Key == CanvasKey::Tilde) painting_->SetEraseKeyHeld(true);
    if (e.Key == CanvasKey::Space) {
        navigation_->ArmSpacePan();
        return true;
    }
    if (SvgEditModeKey(e)) return true;
    if (crop_->HandleKey(e)) return true;
    if (transform_->HandleKey(e)) return true;
    if (vector_->HandleKey(e)) return true;
    if (selection_->NudgeKey(e)) return true;
    if (e.Key == CanvasKey::Escape && EscapeGesture()) return true;
    if (e.Modifiers == KeyModifiers::None) {
        if (auto tool = HoldKeyTools::ToolKeyToTool(e.Key)) {
            toolKey_->Press(e, *tool);
            return true;
        }
    }
    if (!HasAny(e.Modifiers, KeyModifiers::Control)) return false;
    return CommandKey(e);
}

bool CanvasController::EscapeGesture() {
    if (selection_->Escape()) return true;
    if (maskPaint_->Cancel()) return true;
    if (CanvasToolFamilies::IsToolStroke(context_.Tool()) && CancelToolStroke()) return true;
    if (DropUndrawnDrag()) return true;
    if (retouch_->EscapeRemoval()) return true;
    if (ICanvasWorkspace* workspace = context_.Workspace(); workspace && workspace->CancelCloneSourcePick())
        return true;
    return painting_->CancelRedEyeStroke();
}

bool CanvasController::CommandKey(const KeyInput& e) {
    const bool shift = HasAny(e.Modifiers, KeyModifiers::Shift);
    ICanvasWorkspace* workspace = context_.Workspace();
    switch (e.Key) {
        case CanvasKey::T:
            if (shift) return false;
            BeginFreeTransform();
            return true;
        case CanvasKey::Z:
            if (shift) {
                if (workspace) workspace->Redo();
                return true;
            }
            if (!workspace) return false;
            workspace->Undo();
            return true;
        case CanvasKey::Y:
            if (workspace) workspace->Redo();
            return true;
        case CanvasKey::D0:
        case CanvasKey::D1:
        case CanvasKey::Plus:
        case CanvasKey::Minus: return navigation_->ViewKey(e);
        default: return false;
    }
}

void CanvasController::BeginFreeTransform() {
    if (text_->ActiveTextEdit()) {
        const std::optional<TextEditEnd> end = text_->CommitTextEdit();
        if (end && *end != TextEditEnd::Accepted) return;
    }
    // A refused layer keeps the tool it has, so the refusal stays in view.
    if (transform_->RefusesActiveLayer()) return;
    // The tool change opens the session.
    SetTool(ToolKind::Transform);
    if (ICanvasWorkspace* workspace = context_.Workspace()) workspace->SetCurrentTool(ToolKind::Transform);
}

bool CanvasController::SvgEditModeKey(const KeyInput& e) {
    if (!vector_->InSvgEditMode()) return false;
    if (vector_->HandleSvgEditKey(e)) return true;
    const std::optional<ToolKind> tool = VectorController::SvgEditToolKey(e);
    if (!tool) return false;
    SetTool(*tool);
    context_.Workspace()->SetCurrentTool(*tool);
    return true;
}

bool CanvasController::OnKeyUp(const KeyInput& e) {
    context_.Pointer.Modifiers = e.Modifiers;
    if (navigation_->ReleaseSpacePan(e)) return true;
    if (IsModifierKey(e.Key)) {
        RefreshCursor();
        Repaint();
    }
    if (e.Key == CanvasKey::Tilde) painting_->SetEraseKeyHeld(false);
    if (HoldKeyTools::ToolKeyToTool(e.Key)) {
        toolKey_->Release(e);
        return true;
    }
    return false;
}

void CanvasController::OnLostFocus() {
    context_.Pointer.Modifiers = KeyModifiers::None;
    painting_->LostFocus();
    navigation_->DisarmSpacePan();
    RefreshCursor();
    Repaint();
}

}  // namespace zamo
