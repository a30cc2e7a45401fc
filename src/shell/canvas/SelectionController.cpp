/*
 * Turns pointer and key input into selections, quick-mask strokes and moves, which the engine
 * carries out. A press method starts a gesture, DragMove or MoveDragMove follows the pointer, and
 * Release or ReleaseMove commits; Escape, a lost capture or a tool change can abandon it. The
 * running gesture is kept in isSelecting_ with selectionPolygon_, quickMaskDragging_,
 * movingSelection_ and layerMove_, next to the pointer state shared through the context. Methods
 * returning bool say whether they took the input, so the caller can offer it elsewhere. The
 * preview methods only read this state and map it to view coordinates.
 */
#include "shell/canvas/SelectionController.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"
#include "document/LayerOps.h"
#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/MagneticLassoSelection.h"
#include "shell/canvas/VisionSegmentationProvider.h"
#include "shell/engine/EngineService.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

namespace {

// The dash offset wraps after 8 steps, so the pattern repeats every 400 ms.
constexpr std::chrono::milliseconds MarchingAntsInterval{50};

bool IsPolygonSelectionTool(ToolKind tool) {
    return tool == ToolKind::PolygonSelect || tool == ToolKind::MagneticLasso;
}

}  // namespace

// The timer runs from construction on. Its callback holds a bare this, so it must not fire after
// the controller is gone.
SelectionController::SelectionController(CanvasContext& context)
    : context_(context), segmentation_(std::make_shared<VisionSegmentationProvider>()) {
    antsTimer_ = context_.Ui().CreateTimer([this] { StepMarchingAnts(); }, false);
    antsTimer_->Start(MarchingAntsInterval);
}

SelectionController::~SelectionController() = default;

// The tools that finish a selection with one press, drag and release. The polygon tools collect
// separate clicks and the wand acts on the press, so neither belongs here.
bool SelectionController::IsDragSelectionTool(ToolKind tool) {
    return tool == ToolKind::Select || tool == ToolKind::Lasso || tool == ToolKind::EllipseSelect ||
           IsSegmentationTool(tool);
}

bool SelectionController::IsSegmentationTool(ToolKind tool) {
    return tool == ToolKind::SmartSelect || tool == ToolKind::VisionSelect;
}

SelectionMode SelectionController::GetSelectionMode(KeyModifiers modifiers) {
    const bool shift = HasAny(modifiers, KeyModifiers::Shift), alt = HasAny(modifiers, KeyModifiers::Alt);
    // Both keys are tested first; otherwise Shift+Alt would be taken for Shift alone and add
    // instead of intersecting.
    if (shift && alt) return SelectionMode::Intersect;
    if (shift) return SelectionMode::Add;
    if (alt) return SelectionMode::Subtract;
    return SelectionMode::Replace;
}

// Called after the engine's mask has been changed, and needs an engine. The flag decides whether
// StepMarchingAnts keeps the border moving: a selection made by the segmenter stands still.
void SelectionController::SelectionChanged(bool byAi) {
    lastSelectionIsAi_ = byAi;
    context_.Engine()->NotifySelectionChanged();
    context_.Repaint();
}

void SelectionController::PaintQuickMaskAt(PointF point, KeyModifiers modifiers) {
    // Alt erases; the brush's hardness is 0..100.
    const ICanvasWorkspace* workspace = context_.Workspace();
    // Without a workspace the hardness is 0.
    const double hardness = workspace ? workspace->BrushHardness() / 100 : 0;
    context_.Engine()->QuickMaskPaint(point.X, point.Y, !HasAny(modifiers, KeyModifiers::Alt), context_.StrokeSize,
                                      static_cast<float>(hardness));
}

// The stroke is reset before the first paint, and the press itself paints, so a click without a
// drag still leaves a mark. Returning false lets the press go on to the other tools.
bool SelectionController::PressQuickMask(const PointerInput& e, PointF point) {
    if (!context_.QuickMaskActive() || !ToolKinds::IsDrawTool(context_.Tool())) return false;
    context_.Pointer.Drawing = true;
    quickMaskDragging_ = true;
    context_.Engine()->QuickMaskResetStroke();
    PaintQuickMaskAt(point, e.Modifiers);
    context_.Repaint();
    return true;
}

// Drag tools leave Pointer.Drawing as the caller set it, and DragMove needs it to be true. The
// click tools clear it, so that moves after the click are not taken for a drag.
bool SelectionController::PressSelectionTool(const PointerInput& e, PointF point) {
    const ToolKind tool = context_.Tool();
    if (IsDragSelectionTool(tool)) {
        // The first lasso vertex; DragMove appends the rest. The other drag tools take their shape
        // from the drag's start and end instead.
        selectionPolygon_.assign({context_.ClampToCanvas(point)});
        isSelecting_ = true;
        context_.Repaint();
        return true;
    }
    if (IsPolygonSelectionTool(tool)) {
        context_.Pointer.Drawing = false;
        PolygonClick(e, point);
        return true;
    }
    if (tool == ToolKind::MagicWand) {
        context_.Pointer.Drawing = false;
        const auto [x, y] = context_.ClampToCanvas(point);
        const CanvasToolOptions options = context_.ToolOptions();
        context_.Engine()->SelectSimilarPixels(x, y, options.MagicWandTolerance, GetSelectionMode(e.Modifiers),
                                               options.SelectionAntiAlias, options.SelectionContiguous);
        SelectionChanged(false);
        return true;
    }
    return false;
}

// The first click starts a ring, later ones add vertices, and a closing click commits it without
// becoming a vertex itself.
void SelectionController::PolygonClick(const PointerInput& e, PointF point) {
    const std::pair<uint32_t, uint32_t> p = context_.ClampToCanvas(point);
    if (!isSelecting_) {
        selectionPolygon_.assign({p});
        isSelecting_ = true;
        context_.Repaint();
        return;
    }
    const size_t n = selectionPolygon_.size();
    // Widened to signed 64 bits because the coordinates are unsigned: 3 - 5 would wrap to a huge
    // value. The limit is exclusive.
    auto within = [&](const std::pair<uint32_t, uint32_t>& q, int64_t limit) {
        return std::llabs(int64_t{p.first} - q.first) < limit && std::llabs(int64_t{p.second} - q.second) < limit;
    };
    // Distances are in document pixels per axis. With the first vertex at (100, 100) and three
    // vertices placed, a click at (110, 92) closes the ring, while one at (111, 100) is too far
    // and adds a vertex unless it closes for another reason.
    const bool nearFirst = n >= 3 && within(selectionPolygon_.front(), 11);
    const bool nearLast = n >= 1 && within(selectionPolygon_.back(), 5);
    // Below three vertices even a double click only adds a point, since there is no area to select
    // yet.
    if ((nearFirst || nearLast || e.ClickCount > 1) && n > 2) {
        EngineService* service = context_.Engine();
        const SelectionMode mode = GetSelectionMode(e.Modifiers);
        if (context_.Tool() == ToolKind::PolygonSelect) {
            service->SelectPolygon(selectionPolygon_, mode);
            SelectionChanged(false);
        } else {
            // No composite gives an empty ring, which ends in the same status as a trace that
            // found no path.
            const std::shared_ptr<const std::vector<uint8_t>> composite = service->DocumentCompositeBytes();
            const std::vector<std::pair<uint32_t, uint32_t>> ring =
                composite ? MagneticLassoSelection::Trace(*composite, service->CanvasWidth(), service->CanvasHeight(),
                                                          selectionPolygon_)
                          : std::vector<std::pair<uint32_t, uint32_t>>{};
            if (ring.size() > 2) {
                service->SelectPolygon(ring, mode);
                SelectionChanged(false);
            } else {
                context_.ShowStatus("Code.Status.MagneticLassoNoEdgePathFoundClickThreeOrMorePoin");
            }
        }
        // The clicks are dropped even when the trace failed, so the next click starts a new ring.
        isSelecting_ = false;
        selectionPolygon_.clear();
        context_.Repaint();
        return;
    }
    selectionPolygon_.push_back(p);
    context_.Repaint();
}

bool SelectionController::DragMove(std::optional<PointF> point) {
    if (quickMaskDragging_) {
        // The mode is tested again because it may have ended during the drag. Without a canvas
        // point nothing is painted, yet the move still counts as taken.
        if (point && context_.QuickMaskActive()) PaintQuickMaskAt(*point, context_.Pointer.Modifiers);
        context_.Repaint();
        return true;
    }
    const ToolKind tool = context_.Tool();
    if (!isSelecting_ || !context_.Pointer.Drawing || !IsDragSelectionTool(tool)) return false;
    if (point && tool == ToolKind::Lasso) selectionPolygon_.push_back(context_.ClampToCanvas(*point));
    context_.Repaint();
    return true;
}

// Ends a drag. The quick-mask branch has nothing to commit, because each move has already painted.
bool SelectionController::Release(const PointerInput& e) {
    if (quickMaskDragging_) {
        quickMaskDragging_ = false;
        context_.Pointer.Drawing = false;
        context_.StopFrameTimer();
        context_.Repaint();
        return true;
    }
    const ToolKind tool = context_.Tool();
    // Polygon tools leave here with their vertices intact, as their ring has to survive the
    // release after each click.
    if (!isSelecting_ || !IsDragSelectionTool(tool)) return false;
    // A release beside the canvas selects up to its edge.
    const PointF end = context_.Camera().ToCanvasUnclamped(e.Position.X, e.Position.Y);
    EngineService* service = context_.Engine();
    if (context_.Pointer.DragStart && service) {
        const SelectionMode mode = GetSelectionMode(e.Modifiers);
        const PointF start = *context_.Pointer.DragStart;
        if (tool == ToolKind::Select) {
            const auto [x1, y1] = context_.ClampToCanvas(start);
            const auto [x2, y2] = context_.ClampToCanvas(end);
            service->SelectRectangle(x1, y1, x2, y2, mode);
            // This branch only starts the request: the gesture is cleared below while the worker
            // may still run, and RunSegmentation announces the selection itself.
            SelectionChanged(false);
        } else if (IsSegmentationTool(tool)) {
            // Shift merges the object with the current selection.
            StartSegmentation(start, end, HasAny(e.Modifiers, KeyModifiers::Shift));
        } else if (tool == ToolKind::Lasso) {
            // Fewer than three points enclose no area, so the existing selection stays as it was.
            if (selectionPolygon_.size() >= 3) {
                service->SelectPolygon(selectionPolygon_, mode);
                SelectionChanged(false);
            }
        } else {
            // The drag's box gives the ellipse: from (10, 20) to (50, 40) the centre is (30, 30)
            // and the radii are 20 and 10. Each radius is at least 1, so a plain click still
            // passes a valid ellipse.
            const std::pair<uint32_t, uint32_t> centre =
                context_.ClampToCanvas({(start.X + end.X) / 2, (start.Y + end.Y) / 2});
            const auto radius = [](float a, float b) { return std::max(1u, SaturateToUInt32(std::fabs(b - a) / 2)); };
            service->SelectEllipse(centre.first, centre.second, radius(start.X, end.X), radius(start.Y, end.Y), mode);
            SelectionChanged(false);
        }
    }
    // Also the normal clean-up after a commit: it resets gesture state only and does not touch the
    // engine's mask.
    CancelSelectionGesture();
    return true;
}

// Undoes one thing per key press, in this order: a move, the quick mask, then an unfinished
// selection. False means there was nothing to cancel.
bool SelectionController::Escape() {
    if (movingSelection_ || layerMove_) {
        CancelMoveGesture();
        return true;
    }
    if (context_.QuickMaskActive()) {
        quickMaskDragging_ = false;
        context_.Pointer.Drawing = false;
        ICanvasWorkspace* workspace = context_.Workspace();
        // The workspace goes first; the engine is called directly only when there is none or it
        // returns false.
        if (!workspace || !workspace->CancelQuickMask()) context_.Engine()->CancelQuickMask();
        context_.Repaint();
        return true;
    }
    if (isSelecting_) {
        CancelSelectionGesture();
        return true;
    }
    return false;
}

void SelectionController::CancelSelectionGesture() {
    isSelecting_ = false;
    selectionPolygon_.clear();
    context_.Pointer.Drawing = false;
    quickMaskDragging_ = false;
    context_.Pointer.DragStart.reset();
    context_.Repaint();
}

// A half-finished polygon is kept, since it does not depend on a held button. CancelMoveGesture
// does nothing when no move is running.
void SelectionController::PointerCaptureLost() {
    if (quickMaskDragging_ || (isSelecting_ && IsDragSelectionTool(context_.Tool()))) CancelSelectionGesture();
    CancelMoveGesture();
}

// The collected points belong to the tool that placed them, and another tool would read them
// differently.
void SelectionController::ToolChanged() {
    if (isSelecting_) CancelSelectionGesture();
}

// Clears only the controller's own state and calls neither engine. Resetting the AI flag lets a
// selection in the new engine animate again.
void SelectionController::EngineSwapped() {
    isSelecting_ = false;
    selectionPolygon_.clear();
    quickMaskDragging_ = false;
    lastSelectionIsAi_ = false;
}

// Stopping the timer spares a hidden view its repaints. The offset is kept, so the dashes go on
// from where they stood.
void SelectionController::SetViewVisible(bool visible) {
    if (visible)
        antsTimer_->Start(MarchingAntsInterval);
    else
        antsTimer_->Stop();
}

// Returns before the repaint when nothing moves, so an idle canvas is not redrawn 20 times a
// second. The offset stays in 0..7, the period of the dash pattern. An unfinished gesture animates
// even without a selection.
void SelectionController::StepMarchingAnts() {
    if (context_.QuickMaskActive()) return;
    EngineService* engine = context_.Engine();
    const bool showsSelection = engine && engine->GetSelectionMask() && !lastSelectionIsAi_;
    if (!showsSelection && !isSelecting_) return;
    marchingAntsOffset_ = (marchingAntsOffset_ + 1) % 8;
    context_.Repaint();
}

// Returns a preview without a shape when there is no gesture, no drag start or no pointer position
// on the canvas.
SelectionGesturePreview SelectionController::SelectionPreview() const {
    SelectionGesturePreview preview;
    const CanvasPointerState& pointer = context_.Pointer;
    if (!isSelecting_ || !pointer.DragStart || !pointer.Position) return preview;
    const CanvasCamera& camera = context_.Camera();
    const std::optional<PointF> at = camera.ToCanvas(pointer.Position->X, pointer.Position->Y);
    if (!at) return preview;
    const ToolKind tool = context_.Tool();
    const double sx = pointer.DragStart->X, sy = pointer.DragStart->Y, cx = at->X, cy = at->Y;
    if (tool == ToolKind::Select || IsSegmentationTool(tool)) {
        const std::optional<PointD> a = camera.FromCanvas(std::min(sx, cx), std::min(sy, cy));
        const std::optional<PointD> b =
            camera.FromCanvas(std::min(sx, cx) + std::fabs(cx - sx), std::min(sy, cy) + std::fabs(cy - sy));
        if (!a || !b) return preview;
        preview.Kind = SelectionGesturePreview::Shape::Rectangle;
        // Minimum and absolute value are taken again after the mapping, so the box has a positive
        // size whichever way the camera maps the axes.
        preview.Box = {std::min(a->X, b->X), std::min(a->Y, b->Y), std::fabs(b->X - a->X), std::fabs(b->Y - a->Y)};
    } else if (tool == ToolKind::EllipseSelect) {
        const std::optional<PointD> a = camera.FromCanvas(sx, sy), b = camera.FromCanvas(cx, cy);
        if (!a || !b) return preview;
        // The box encloses the ellipse: view points (10, 10) and (50, 30) give radii 20 and 10 and
        // a box at (10, 10) of 40 by 20.
        const double rx = std::fabs(b->X - a->X) / 2, ry = std::fabs(b->Y - a->Y) / 2;
        preview.Kind = SelectionGesturePreview::Shape::Ellipse;
        preview.Box = {(a->X + b->X) / 2 - rx, (a->Y + b->Y) / 2 - ry, 2 * rx, 2 * ry};
    } else if (tool == ToolKind::Lasso || IsPolygonSelectionTool(tool)) {
        preview.Kind = SelectionGesturePreview::Shape::Polyline;
        // If the first vertex cannot be mapped, the result is a polyline without points. Later
        // vertices that fail are just left out.
        if (selectionPolygon_.empty() ||
            !camera.FromCanvas(selectionPolygon_.front().first, selectionPolygon_.front().second))
            return preview;
        for (const auto& [x, y] : selectionPolygon_)
            if (const std::optional<PointD> p = camera.FromCanvas(x, y)) preview.Points.push_back(*p);
        // Only the click tools need a line to the pointer; the lasso's last point already follows
        // it.
        if (IsPolygonSelectionTool(tool)) preview.RubberBandEnd = camera.FromCanvas(cx, cy);
    }
    return preview;
}

// ---- Moving selected pixels ----

void SelectionController::BeginMovePress(PointF point, bool duplicate) {
    context_.Pointer.Drawing = false;
    // Needs an engine. An empty result means success: the move then runs until ReleaseMove or
    // CancelMoveGesture ends it. The duplicate flag matters only when the press falls through to a
    // layer move.
    const std::optional<MoveErrorKind> error = context_.Engine()->BeginMoveSelection(point.X, point.Y);
    if (!error) {
        movingSelection_ = true;
        context_.Repaint();
        return;
    }
    // Without a selection under the point the whole layer moves.
    if (*error == MoveErrorKind::NoSelection || *error == MoveErrorKind::PointOutsideSelection ||
        (*error == MoveErrorKind::LayerNotEditable && MovesWhole(point))) {
        BeginLayerMove(point, duplicate);
        return;
    }
    if (*error == MoveErrorKind::LayerNotEditable)
        context_.ShowStatus("Code.Status.MoveToolActiveLayerIsNotEditable");
    else
        context_.ShowStatus("Code.Status.MoveTool0",
                            {*error == MoveErrorKind::AlreadyInProgress ? "AlreadyInProgress" : "NotInProgress"});
}

// Decides whether a press the engine refused as not editable may still move the layer. A group
// always may, and a layer that does not move by its content never may. Otherwise it may unless the
// point lies on a selected pixel, and a point off the canvas counts as unselected.
bool SelectionController::MovesWhole(PointF point) const {
    const EngineService* engine = context_.Engine();
    const Layer* layer = engine ? engine->Document().ActiveLayerRef() : nullptr;
    if (layer && layer->IsGroup) return true;
    if (!layer || !LayerOps::MovesByContent(*layer)) return false;
    const std::vector<uint8_t>* selection = engine->GetSelectionMask();
    if (!selection) return true;
    // Rounded down, not towards zero, so -0.5 becomes -1 and is off the canvas instead of pixel 0.
    // At width 100, the point (3.7, 2.2) reads mask index 203.
    const auto x = static_cast<int64_t>(std::floor(point.X)), y = static_cast<int64_t>(std::floor(point.Y));
    const int64_t width = engine->Document().Width, height = engine->Document().Height;
    if (x < 0 || y < 0 || x >= width || y >= height) return true;
    const auto at = static_cast<size_t>(y * width + x);
    return at >= selection->size() || (*selection)[at] == 0;
}

void SelectionController::BeginLayerMove(PointF point, bool duplicate) {
    EngineService* engine = context_.Engine();
    const Layer* layer = engine->Document().ActiveLayerRef();
    if (!layer || engine->IsLayerPositionLocked(layer->Id)) {
        context_.ShowStatus("Code.Status.MoveToolActiveLayerIsNotEditable");
        return;
    }
    // The copy, made active above the layer, is what moves.
    if (duplicate && engine->DuplicateLayerUndoable(layer->Id) != 0) layer = engine->Document().ActiveLayerRef();
    // The active layer was looked up again after a duplicate, so it may be null here.
    if (!layer) return;
    // Stores the press point, the original offset and the latest offset. The last two start equal,
    // so a release without a drag commits no displacement.
    layerMove_ = LayerMove{point, layer->OffsetX, layer->OffsetY, layer->OffsetX, layer->OffsetY};
}

bool SelectionController::MoveDragMove(std::optional<PointF> point, PointF unclamped) {
    if (layerMove_) {
        // Computed from the press point each time, so rounding does not add up over many moves:
        // offset 20, pressed at 100 and now at 130, gives 50. The unclamped point lets a layer be
        // dragged past the canvas edge.
        layerMove_->LastX = layerMove_->X + (unclamped.X - layerMove_->Start.X);
        layerMove_->LastY = layerMove_->Y + (unclamped.Y - layerMove_->Start.Y);
        context_.Engine()->ShowActiveLayerAt(layerMove_->LastX, layerMove_->LastY);
        context_.Repaint();
        return true;
    }
    if (!movingSelection_) return false;
    // A floating selection follows only points on the canvas; elsewhere it waits at its last
    // place.
    if (point) {
        context_.Engine()->MoveSelectionTo(point->X, point->Y);
        context_.Repaint();
    }
    return true;
}

bool SelectionController::ReleaseMove() {
    if (layerMove_) {
        // Copied and reset before the engine is called, so a call back into the controller finds
        // no move running. The engine receives both the old and the new offset, as the drag has
        // already shown the layer at the new one.
        const LayerMove move = *layerMove_;
        layerMove_.reset();
        if (EngineService* engine = context_.Engine())
            engine->CommitActiveLayerMove(move.X, move.Y, move.LastX, move.LastY);
        context_.Repaint();
        return true;
    }
    if (!movingSelection_) return false;
    movingSelection_ = false;
    if (EngineService* engine = context_.Engine()) engine->EndMoveSelection();
    context_.Repaint();
    return true;
}

// Plays a complete press, drag and release within one key press, so each nudge is a move of its
// own. It steps 1 document pixel, or 10 with Shift; other modifiers leave the key to the caller.
bool SelectionController::NudgeKey(const KeyInput& e) {
    if (context_.Tool() != ToolKind::Move || movingSelection_ || layerMove_) return false;
    if (e.Modifiers != KeyModifiers::None && e.Modifiers != KeyModifiers::Shift) return false;
    const float step = e.Modifiers == KeyModifiers::Shift ? 10.0f : 1.0f;
    float dx = 0, dy = 0;
    switch (e.Key) {
        case CanvasKey::Left: dx = -step; break;
        case CanvasKey::Right: dx = step; break;
        case CanvasKey::Up: dy = -step; break;
        case CanvasKey::Down: dy = step; break;
        default: return false;
    }
    EngineService* engine = context_.Engine();
    if (!engine || !engine->Document().ActiveLayerRef()) return false;
    // The press lands on a selected pixel, so that the selection's pixels
    // are what moves; with no selection anywhere point will do.
    PointF at{0.5f, 0.5f};
    const std::vector<uint8_t>* mask = engine->GetSelectionMask();
    if (const std::optional<MaskBounds> bounds = engine->SelectionBounds(); mask && bounds) {
        const auto width = static_cast<size_t>(engine->Document().Width);
        const size_t row = static_cast<size_t>(bounds->MinY) * width;
        // Scans the top row of the bounds, with MaxX included, for a selected pixel and aims at
        // its centre: x = 12 in row 5 gives (12.5, 5.5).
        for (uint32_t x = bounds->MinX; x <= bounds->MaxX && row + x < mask->size(); ++x)
            if ((*mask)[row + x] != 0) {
                at = {static_cast<float>(x) + 0.5f, static_cast<float>(bounds->MinY) + 0.5f};
                break;
            }
    }
    // If the press starts no move, the next two calls do nothing, but the key still counts as
    // taken.
    BeginMovePress(at);
    const PointF to{at.X + dx, at.Y + dy};
    MoveDragMove(to, to);
    ReleaseMove();
    return true;
}

// Shows the layer at its original offset again without committing, and has the engine cancel a
// floating selection.
void SelectionController::CancelMoveGesture() {
    if (layerMove_) {
        const LayerMove move = *layerMove_;
        layerMove_.reset();
        if (EngineService* engine = context_.Engine()) engine->ShowActiveLayerAt(move.X, move.Y);
        context_.Repaint();
    }
    if (!movingSelection_) return;
    movingSelection_ = false;
    if (EngineService* engine = context_.Engine()) engine->CancelMoveSelection();
    context_.Repaint();
}

// Covers only a floating selection. A layer move needs no preview here, since MoveDragMove has the
// engine show the layer in place.
std::optional<SelectionController::FloatingMovePreview> SelectionController::MovePreview() const {
    EngineService* engine = context_.Engine();
    if (!engine || !movingSelection_) return std::nullopt;
    const std::optional<FloatingSelectionBounds> bounds = engine->GetMoveSelectionBounds();
    if (!bounds || bounds->Width == 0 || bounds->Height == 0) return std::nullopt;
    const CanvasCamera& camera = context_.Camera();
    const std::optional<PointD> corner =
        camera.ToScreen(static_cast<float>(bounds->X) + bounds->Dx, static_cast<float>(bounds->Y) + bounds->Dy);
    if (!corner) return std::nullopt;
    const double s = camera.LogicalScale();
    // Only the corner is mapped; the size is scaled, so 40 by 20 at scale 2 becomes 80 by 40. The
    // last two values stay in document pixels.
    return FloatingMovePreview{{corner->X, corner->Y, bounds->Width * s, bounds->Height * s},
                               engine->MoveSelectionPixels(),
                               bounds->Width,
                               bounds->Height};
}

}  // namespace zamo
