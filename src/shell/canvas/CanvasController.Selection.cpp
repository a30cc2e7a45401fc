/*
 * Drives the selection gestures from press to release, along with quick-mask dabs, the moving of
 * selected pixels and the previews drawn meanwhile. A press fills selectionPolygon_ and sets
 * isSelecting_; moves extend the outline or just repaint, and the release, or the closing click of
 * a polygon, builds the selection in the engine. Edits made through ApplySilently are followed by
 * SelectionChanged, which sends the notification and records whether the selection came from an AI
 * tool. CancelSelectionGesture is the common cleanup for finished and dropped drags, so anything
 * that reads the outline or the drag start must run before it.
 */
#include <algorithm>
#include <cmath>

#include "core/Numerics.h"
#include "shell/canvas/CanvasController.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/MagneticLassoSelection.h"
#include "shell/engine/EngineService.h"

// The selection tools on the canvas: rectangle, ellipse and lasso drags, the
// polygon and magnetic lasso clicks, the magic wand, quick-mask painting with
// the brush tools, and the marching ants' phase. Escape, a lost pointer grab
// and a document switch drop a gesture without touching the selection.
namespace zamo {

namespace {

bool IsPolygonSelectionTool(ToolKind tool) {
    return tool == ToolKind::PolygonSelect || tool == ToolKind::MagneticLasso;
}

// The largest result is the last pixel index, so 800 on a canvas 800 wide becomes 799. A size of
// zero is handled first because size - 1 would wrap around to the largest unsigned value.
uint32_t ClampedCoordinate(float v, uint32_t size) { return size == 0 ? 0 : std::min(SaturateToUInt32(v), size - 1); }

}  // namespace

bool CanvasController::IsDragSelectionTool(ToolKind tool) {
    return tool == ToolKind::Select || tool == ToolKind::Lasso || tool == ToolKind::EllipseSelect ||
           IsSegmentationTool(tool);
}

// Both keys together are tested first; otherwise Shift with Alt would be taken for a plain Add.
SelectionMode CanvasController::GetSelectionMode(KeyModifiers modifiers) {
    const bool shift = HasAny(modifiers, KeyModifiers::Shift), alt = HasAny(modifiers, KeyModifiers::Alt);
    if (shift && alt) return SelectionMode::Intersect;
    if (shift) return SelectionMode::Add;
    if (alt) return SelectionMode::Subtract;
    return SelectionMode::Replace;
}

bool CanvasController::QuickMaskActive() const { return engine_ && engine_->Engine().QuickMaskActive(); }

std::pair<uint32_t, uint32_t> CanvasController::ClampToCanvas(PointF point) const {
    if (!engine_) return {0, 0};
    return {ClampedCoordinate(point.X, engine_->CanvasWidth()), ClampedCoordinate(point.Y, engine_->CanvasHeight())};
}

// Needs engine_ to be set. The AI flag is stored before the notification goes out, and
// StepMarchingAnts reads it to decide whether the ants move.
void CanvasController::SelectionChanged(bool byAi) {
    lastSelectionIsAi_ = byAi;
    engine_->NotifySelectionChanged();
    Repaint();
}

void CanvasController::PaintQuickMaskAt(PointF point, KeyModifiers modifiers) {
    // Alt erases; the brush's hardness is 0..100.
    const double hardness = workspace_ ? workspace_->BrushHardness() / 100 : 0;
    engine_->QuickMaskPaint(point.X, point.Y, !HasAny(modifiers, KeyModifiers::Alt), StrokeSize,
                            static_cast<float>(hardness));
}

// Returns true when the press was taken as a quick-mask stroke. The stroke is reset once, before
// the first dab; later dabs come through MoveSelectionGesture without another reset.
bool CanvasController::PressQuickMask(const PointerInput& e, PointF point) {
    if (!QuickMaskActive() || !ToolKinds::IsDrawTool(tool_)) return false;
    isDrawing_ = true;
    quickMaskDragging_ = true;
    engine_->QuickMaskResetStroke();
    PaintQuickMaskAt(point, e.Modifiers);
    Repaint();
    return true;
}

bool CanvasController::PressSelectionTool(const PointerInput& e, PointF point) {
    if (IsDragSelectionTool(tool_)) {
        // The outline starts with the pressed point, and of the drag tools only the lasso adds to
        // it. isDrawing_ is left as it is here, but MoveSelectionGesture needs it to be true.
        selectionPolygon_.assign({ClampToCanvas(point)});
        isSelecting_ = true;
        Repaint();
        return true;
    }
    if (IsPolygonSelectionTool(tool_)) {
        // Polygon tools work by separate clicks, so no drag may stay open between them;
        // isSelecting_ alone keeps the outline alive.
        isDrawing_ = false;
        PolygonClick(e, point);
        return true;
    }
    if (tool_ == ToolKind::MagicWand) {
        isDrawing_ = false;
        // A pair rather than bindings: clang before 16 lets no lambda capture a binding.
        const std::pair<uint32_t, uint32_t> at = ClampToCanvas(point);
        const CanvasToolOptions options = ToolOptions();
        engine_->ApplySilently([&](zamo::Engine& engine) {
            engine.CreateSelectionMagicWand(at.first, at.second, options.MagicWandTolerance,
                                            GetSelectionMode(e.Modifiers), options.SelectionAntiAlias);
        });
        SelectionChanged(false);
        return true;
    }
    return false;
}

// The first click starts the outline, and later ones either add a vertex or close it. The closing
// click itself is not added.
void CanvasController::PolygonClick(const PointerInput& e, PointF point) {
    const std::pair<uint32_t, uint32_t> p = ClampToCanvas(point);
    if (!isSelecting_) {
        selectionPolygon_.assign({p});
        isSelecting_ = true;
        Repaint();
        return;
    }
    const size_t n = selectionPolygon_.size();
    auto within = [&](const std::pair<uint32_t, uint32_t>& q, int64_t limit) {
        // Widening to 64 bits keeps the unsigned subtraction from wrapping: 3 - 5 gives -2. Both
        // axes must be within the limit, which is in document pixels and so doesn't change with
        // the zoom.
        return std::llabs(int64_t{p.first} - q.first) < limit && std::llabs(int64_t{p.second} - q.second) < limit;
    };
    // The limits are exclusive, so closing takes a click at most 10 pixels from the first vertex
    // or 4 from the last. With three vertices and the first at (100, 100), a click at (110, 95)
    // closes the outline, while (111, 95) is too far from that vertex.
    const bool nearFirst = n >= 3 && within(selectionPolygon_.front(), 11);
    const bool nearLast = n >= 1 && within(selectionPolygon_.back(), 5);
    // n counts the vertices before this click. With one or two of them, even a double click only
    // adds another vertex, as there is no area to close yet.
    if ((nearFirst || nearLast || e.ClickCount > 1) && n > 2) {
        const SelectionMode mode = GetSelectionMode(e.Modifiers);
        if (tool_ == ToolKind::PolygonSelect) {
            engine_->ApplySilently([&](zamo::Engine& engine) { engine.CreateSelectionLasso(selectionPolygon_, mode); });
            SelectionChanged(false);
        } else {
            // A missing composite gives an empty ring, which ends in the same message as a trace
            // that found no path. The existing selection is then left alone.
            const std::shared_ptr<const std::vector<uint8_t>> composite = engine_->DocumentCompositeBytes();
            const std::vector<std::pair<uint32_t, uint32_t>> ring =
                composite ? MagneticLassoSelection::Trace(*composite, engine_->CanvasWidth(), engine_->CanvasHeight(),
                                                          selectionPolygon_)
                          : std::vector<std::pair<uint32_t, uint32_t>>{};
            if (ring.size() > 2) {
                engine_->ApplySilently([&](zamo::Engine& engine) { engine.CreateSelectionLasso(ring, mode); });
                SelectionChanged(false);
            } else if (workspace_) {
                workspace_->ShowStatus("Code.Status.MagneticLassoNoEdgePathFoundClickThreeOrMorePoin");
            }
        }
        // The outline is dropped even when the magnetic trace failed, so the next click starts a
        // new one.
        isSelecting_ = false;
        selectionPolygon_.clear();
        Repaint();
        return;
    }
    selectionPolygon_.push_back(p);
    Repaint();
}

// Returns true when the move belonged to a selection or quick-mask drag. A missing point adds
// nothing but still repaints.
bool CanvasController::MoveSelectionGesture(std::optional<PointF> point) {
    if (quickMaskDragging_) {
        if (point && QuickMaskActive()) {
            // No event reaches this method, so the tracked modifiers are used; pressing or
            // releasing Alt can switch between painting and erasing within a stroke.
            PaintQuickMaskAt(*point, currentModifiers_);
            lastPointerTime_ = clock_.Now();
        }
        Repaint();
        return true;
    }
    if (!isSelecting_ || !isDrawing_ || !IsDragSelectionTool(tool_)) return false;
    // Rectangle and ellipse drags store nothing here, because SelectionPreview works from the drag
    // start and the current pointer position.
    if (point && tool_ == ToolKind::Lasso) selectionPolygon_.push_back(ClampToCanvas(*point));
    Repaint();
    return true;
}

bool CanvasController::ReleaseSelectionGesture(const PointerInput& e) {
    if (quickMaskDragging_) {
        quickMaskDragging_ = false;
        isDrawing_ = false;
        strokeTimer_->Stop();
        Repaint();
        return true;
    }
    if (!isSelecting_ || !IsDragSelectionTool(tool_)) return false;
    // A release beside the canvas selects up to its edge.
    const PointF end = camera_.ToCanvasUnclamped(e.Position.X, e.Position.Y);
    // Without a drag start or an engine nothing is selected, but the gesture is still cleaned up
    // below.
    if (dragStartX_ && dragStartY_ && engine_) {
        const SelectionMode mode = GetSelectionMode(e.Modifiers);
        const PointF start{*dragStartX_, *dragStartY_};
        if (tool_ == ToolKind::Select) {
            // Pairs rather than bindings: clang before 16 lets no lambda capture a binding.
            const std::pair<uint32_t, uint32_t> from = ClampToCanvas(start);
            const std::pair<uint32_t, uint32_t> to = ClampToCanvas(end);
            engine_->ApplySilently([&](zamo::Engine& engine) {
                engine.CreateSelectionRect(from.first, from.second, to.first, to.second, mode);
            });
            SelectionChanged(false);
        } else if (IsSegmentationTool(tool_)) {
            // Shift merges the object with the current selection.
            StartSegmentation(start, end, HasAny(e.Modifiers, KeyModifiers::Shift));
        } else if (tool_ == ToolKind::Lasso) {
            // Fewer than three points enclose no area, so a plain click with the lasso leaves the
            // selection unchanged.
            if (selectionPolygon_.size() >= 3) {
                engine_->ApplySilently(
                    [&](zamo::Engine& engine) { engine.CreateSelectionLasso(selectionPolygon_, mode); });
                SelectionChanged(false);
            }
        } else {
            // The drag spans the ellipse's bounding box: from (10, 20) to (50, 40) the centre is
            // (30, 30) and the radii are 20 and 10. A radius is at least 1, even if the pointer
            // never moved along that axis.
            const std::pair<uint32_t, uint32_t> centre = ClampToCanvas({(start.X + end.X) / 2, (start.Y + end.Y) / 2});
            const auto radius = [](float a, float b) { return std::max(1u, SaturateToUInt32(std::fabs(b - a) / 2)); };
            engine_->ApplySilently([&](zamo::Engine& engine) {
                engine.CreateSelectionEllipse(centre.first, centre.second, radius(start.X, end.X),
                                              radius(start.Y, end.Y), mode);
            });
            SelectionChanged(false);
        }
    }
    CancelSelectionGesture();
    return true;
}

void CanvasController::CancelSelectionGesture() {
    isSelecting_ = false;
    selectionPolygon_.clear();
    isDrawing_ = false;
    quickMaskDragging_ = false;
    dragStartX_.reset();
    dragStartY_.reset();
    Repaint();
}

void CanvasController::OnPointerCaptureLost() {
    CancelTextTransformDrag();
    textSelectionDragging_ = false;
    removalPoints_.clear();
    // A polygon or magnetic outline is kept here, since it is built from clicks and holds no grab
    // between them.
    if (quickMaskDragging_ || (isSelecting_ && IsDragSelectionTool(tool_))) CancelSelectionGesture();
    CancelMoveGesture();
    CancelVectorDrag();
    // A crop drag ends where it stood; nothing is cropped before Enter.
    ReleaseCrop();
    // A clone or recolor stroke that lost its grab puts its pixels back; a
    // shape drag is dropped before anything is drawn.
    CancelToolStroke();
    if (isDrawing_ && ToolKinds::IsShape(tool_)) {
        isDrawing_ = false;
        Repaint();
    }
    // A transform drag that lost its grab goes back to rest, pixels and all.
    if (transformDragging_) ResetTransform();
    // A pin drag ends where it stood, committed as a release would.
    if (puppetWarpDragging_) {
        // The drag state is cleared here because CommitPuppetWarpGesture doesn't touch it.
        puppetWarpDragging_ = false;
        puppetWarpDragIndex_ = -1;
        isDrawing_ = false;
        CommitPuppetWarpGesture();
        Repaint();
    }
}

// The phase runs from 0 to 7 and then starts again. It stands still in quick mask and for an AI
// selection, unless an outline is being drawn.
void CanvasController::StepMarchingAnts() {
    if (QuickMaskActive()) return;
    const bool showsSelection = engine_ && engine_->GetSelectionMask() && !lastSelectionIsAi_;
    if (!showsSelection && !isSelecting_) return;
    marchingAntsOffset_ = (marchingAntsOffset_ + 1) % 8;
    Repaint();
}

SelectionGesturePreview CanvasController::SelectionPreview() const {
    SelectionGesturePreview preview;
    // The drag start must be set for the polygon tools too, although their preview doesn't use its
    // value. Until everything is known, the preview stays in its default state.
    if (!isSelecting_ || !dragStartX_ || !dragStartY_ || !currentPointerPos_) return preview;
    const std::optional<PointF> pointer = camera_.ToCanvas(currentPointerPos_->X, currentPointerPos_->Y);
    if (!pointer) return preview;
    const double sx = *dragStartX_, sy = *dragStartY_, cx = pointer->X, cy = pointer->Y;
    if (tool_ == ToolKind::Select || IsSegmentationTool(tool_)) {
        const std::optional<PointD> a = camera_.FromCanvas(std::min(sx, cx), std::min(sy, cy));
        // Start plus distance gives the far corner, whichever way the drag went: from (50, 40) to
        // (10, 20) the corners are (10, 20) and (50, 40). The box is ordered again after mapping,
        // so its size can't be negative.
        const std::optional<PointD> b =
            camera_.FromCanvas(std::min(sx, cx) + std::fabs(cx - sx), std::min(sy, cy) + std::fabs(cy - sy));
        if (!a || !b) return preview;
        preview.Kind = SelectionGesturePreview::Shape::Rectangle;
        preview.Box = {std::min(a->X, b->X), std::min(a->Y, b->Y), std::fabs(b->X - a->X), std::fabs(b->Y - a->Y)};
    } else if (tool_ == ToolKind::EllipseSelect) {
        const std::optional<PointD> a = camera_.FromCanvas(sx, sy), b = camera_.FromCanvas(cx, cy);
        if (!a || !b) return preview;
        // The box is built around the midpoint of the mapped points: (10, 20) and (50, 40) give
        // half sizes of 20 and 10, and a box at (10, 20) measuring 40 by 20.
        const double rx = std::fabs(b->X - a->X) / 2, ry = std::fabs(b->Y - a->Y) / 2;
        preview.Kind = SelectionGesturePreview::Shape::Ellipse;
        preview.Box = {(a->X + b->X) / 2 - rx, (a->Y + b->Y) / 2 - ry, 2 * rx, 2 * ry};
    } else if (tool_ == ToolKind::Lasso || IsPolygonSelectionTool(tool_)) {
        preview.Kind = SelectionGesturePreview::Shape::Polyline;
        // If the first vertex can't be mapped, no line is drawn at all; later vertices that can't
        // be mapped are just skipped.
        if (selectionPolygon_.empty() ||
            !camera_.FromCanvas(selectionPolygon_.front().first, selectionPolygon_.front().second))
            return preview;
        for (const auto& [x, y] : selectionPolygon_)
            if (const std::optional<PointD> p = camera_.FromCanvas(x, y)) preview.Points.push_back(*p);
        // The rubber band runs to the pointer, where the next click would put a vertex. The lasso
        // needs none, as its moves add points themselves.
        if (IsPolygonSelectionTool(tool_)) preview.RubberBandEnd = camera_.FromCanvas(cx, cy);
    }
    return preview;
}

// Needs engine_ to be set. The move is tracked by movingSelection_ instead of isDrawing_, which is
// cleared even if the engine refuses.
void CanvasController::BeginMovePress(PointF point) {
    isDrawing_ = false;
    const std::optional<MoveErrorKind> error = engine_->BeginMoveSelection(point.X, point.Y);
    if (!error) {
        movingSelection_ = true;
        Repaint();
        return;
    }
    // Without a selection under the point the whole layer would move, which
    // waits for the engine's layer moves.
    if (*error == MoveErrorKind::NoSelection || *error == MoveErrorKind::PointOutsideSelection || !workspace_) return;
    if (*error == MoveErrorKind::LayerNotEditable)
        workspace_->ShowStatus("Code.Status.MoveToolActiveLayerIsNotEditable");
    else
        workspace_->ShowStatus("Code.Status.MoveTool0",
                               {*error == MoveErrorKind::AlreadyInProgress ? "AlreadyInProgress" : "NotInProgress"});
}

void CanvasController::CancelMoveGesture() {
    if (!movingSelection_) return;
    // Clearing the flag first makes a repeated call do nothing, and the flag is cleared even when
    // there is no engine.
    movingSelection_ = false;
    if (engine_) engine_->CancelMoveSelection();
    Repaint();
}

std::optional<CanvasController::FloatingMovePreview> CanvasController::MovePreview() const {
    if (!engine_ || !movingSelection_) return std::nullopt;
    const std::optional<FloatingSelectionBounds> bounds = engine_->GetMoveSelectionBounds();
    if (!bounds || bounds->Width == 0 || bounds->Height == 0) return std::nullopt;
    const std::optional<PointD> corner =
        camera_.ToScreen(static_cast<float>(bounds->X) + bounds->Dx, static_cast<float>(bounds->Y) + bounds->Dy);
    if (!corner) return std::nullopt;
    const double s = camera_.LogicalScale();
    return FloatingMovePreview{{corner->X, corner->Y, bounds->Width * s, bounds->Height * s},
                               engine_->Engine().MoveSelection().FloatingPixels(),
                               bounds->Width,
                               bounds->Height};
}

}  // namespace zamo
