/*
 * Keeps a transform session as a handful of numbers (translation, scale, angle and a pivot fixed
 * at the start) and derives both the frame on screen and the change to pixels or mask from them. A
 * press opens the session if needed, picks a handle and records the starting values; pointer moves
 * recompute the numbers from that record and refresh the preview. Apply and cancel both end in
 * CloseTransformSession, which drops the saved selection mask, so that mask has to be committed or
 * restored first. Whether a saved mask exists decides if the pixels or the selection change.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "shell/EngineService.h"
#include "shell/canvas/CanvasController.h"
#include "shell/canvas/ICanvasWorkspace.h"

// The free transform of the active layer: a frame around the selection's
// bounds (or the layer), eight scale handles, a rotate handle and the inside
// to move. Every preview step restores the engine's baseline and applies the
// whole transform again, so drag steps never accumulate resampling errors.
// In selection-transform mode the same frame moves the selection's outline
// instead; the layer's pixels stay untouched.
namespace zamo {

namespace {

// Half the side of a scale handle's square hit area: a pointer up to 10 units away in both X and Y
// hits it, so the area is 20 by 20.
constexpr double HandleHalfPx = 10;
// Compared with a squared distance, so the rotate handle reacts within 11 units (11 * 11 = 121).
constexpr double RotateHitRadiusSq = 121;
constexpr double RotateHandleOffsetPx = 24;
constexpr double CornerRotateZonePx = 25;
// Larger canvases move only the frame while dragging; the pixels change at
// the apply.
constexpr int64_t LivePreviewPixelLimit = 8'000'000;

bool Near(PointD a, PointD b) { return std::fabs(a.X - b.X) <= HandleHalfPx && std::fabs(a.Y - b.Y) <= HandleHalfPx; }

PointD Mid(PointD a, PointD b) { return {(a.X + b.X) * 0.5, (a.Y + b.Y) * 0.5}; }

double Distance(PointD a, PointD b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Points on an edge count as inside; degenerate edges are ignored.
bool InsideConvexQuad(PointD p, const std::array<PointD, 4>& quad) {
    // Notes on which side of each edge the point lies, by the sign of the cross product. Inside a
    // convex quad the side is the same throughout, so the first opposite sign settles it. Either
    // sign may come first, because a mirrored frame lists its corners in the opposite winding.
    int sign = 0;
    for (size_t i = 0; i < 4; ++i) {
        const PointD a = quad[i], b = quad[(i + 1) % 4];
        const double cross = (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
        if (std::fabs(cross) < 0.001) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

// The nearest multiple of 15 degrees, in [-pi, pi).
float SnapTo15Degrees(float angle) {
    // Rounds to whole steps, shifts by pi so that the wrap works on [0, 2 pi), then shifts back.
    // 190 degrees is 12.67 steps, rounds to 13 steps or 195 degrees, and comes out as -165. The
    // fmod result keeps the sign of its first operand, hence the extra turn for negative values.
    constexpr double step = std::numbers::pi / 12;
    double snapped = std::round(angle / step) * step;
    snapped = std::fmod(snapped + std::numbers::pi, 2 * std::numbers::pi);
    if (snapped < 0) snapped += 2 * std::numbers::pi;
    return static_cast<float>(snapped - std::numbers::pi);
}

}  // namespace

// The scope is read from the workspace at each call, so a switch made during the session counts
// from the next preview step or the apply. Without a workspace it is false.
FreeTransformParams CanvasController::CurrentFreeTransform() const {
    FreeTransformParams params;
    params.TranslateX = transformTx_;
    params.TranslateY = transformTy_;
    params.ScaleX = transformScaleX_;
    params.ScaleY = transformScaleY_;
    params.AngleRad = transformAngle_;
    params.PivotX = transformPivotX_;
    params.PivotY = transformPivotY_;
    params.SelectionScope = workspace_ && workspace_->TransformSelectionScope();
    return params;
}

// The saved mask doubles as the mode flag. It is filled when the session opens, so a later change
// of the workspace's mode does not turn a running session into the other kind.
bool CanvasController::IsSelectionTransform() const { return selectionTransformBaseline_.has_value(); }

// Opens a session with identity values. Without an engine or an active layer it returns early, and
// in selection mode without a mask it reports that, switches the mode off and opens nothing.
// PressTransform therefore relies on transformActive_ afterwards and not on the call itself.
void CanvasController::InitializeTransformSession() {
    if (!engine_ || !engine_->Engine().GetDocument().GetLayerById(engine_->ActiveLayerId())) return;
    const Layer& layer = *engine_->Engine().GetDocument().GetLayerById(engine_->ActiveLayerId());
    selectionTransformBaseline_.reset();
    if (workspace_ && workspace_->TransformSelectionMode()) {
        const std::optional<SelectionMask>& mask = engine_->Engine().GetSelectionMask();
        if (!mask) {
            workspace_->ShowStatus("Code.Status.NoSelectionToTransform");
            workspace_->SetTransformSelectionMode(false);
            return;
        }
        // A copy, because each preview step replaces the engine's mask and the next step has to
        // start from the untouched one.
        selectionTransformBaseline_ = std::vector<uint8_t>(mask->begin(), mask->end());
    }
    // The selection's bounds win even when the whole layer transforms.
    if (const std::optional<MaskBounds> bounds = engine_->Engine().TryGetSelectionBounds())
        transformBounds_ = {static_cast<float>(bounds->MinX), static_cast<float>(bounds->MinY),
                            static_cast<float>(bounds->MaxX) + 1, static_cast<float>(bounds->MaxY) + 1};
    else
        transformBounds_ = {layer.OffsetX, layer.OffsetY, layer.OffsetX + static_cast<float>(layer.Width),
                            layer.OffsetY + static_cast<float>(layer.Height)};
    // The selection's maximum is its last pixel, so the box ends one further: pixels 10 to 19 give
    // the edges 10 and 20 and a pivot of 15. The translation is kept apart from the pivot, which
    // stays where it is while the frame moves.
    transformPivotX_ = (transformBounds_[0] + transformBounds_[2]) * 0.5f;
    transformPivotY_ = (transformBounds_[1] + transformBounds_[3]) * 0.5f;
    transformTx_ = transformTy_ = 0;
    transformScaleX_ = transformScaleY_ = 1;
    transformAngle_ = 0;
    transformDragging_ = false;
    transformActive_ = true;
    if (workspace_) workspace_->SetTransformSessionActive(true);
    Repaint();
}

// Compares with the identity within small tolerances, as a drag back to the start rarely lands on
// it exactly in float. A shift of 0.0005 counts as no change, and ApplyTransform then commits
// nothing.
bool CanvasController::HasPendingTransformChange() const {
    return std::fabs(transformTx_) > 0.001f || std::fabs(transformTy_) > 0.001f ||
           std::fabs(transformScaleX_ - 1) > 0.001f || std::fabs(transformScaleY_ - 1) > 0.001f ||
           std::fabs(transformAngle_) > 0.0001f;
}

// Scales about the pivot, rotates, translates and only then converts to screen. With the pivot
// (50, 50), scale 2 and a quarter turn, the point (100, 50) becomes the offset (100, 0), turns to
// (0, 100) and lands on (50, 150) before the translation. The result is empty when the camera
// cannot map the point.
std::optional<PointD> CanvasController::MapTransformed(float x, float y) const {
    const float sx = (x - transformPivotX_) * transformScaleX_, sy = (y - transformPivotY_) * transformScaleY_;
    const float c = std::cos(transformAngle_), s = std::sin(transformAngle_);
    return camera_.ToScreen(transformPivotX_ + sx * c - sy * s + transformTx_,
                            transformPivotY_ + sx * s + sy * c + transformTy_);
}

std::optional<TransformFrame> CanvasController::TransformedFrame() const {
    if (!engine_ || !transformActive_) return std::nullopt;
    const auto [left, top, right, bottom] = transformBounds_;
    auto map = [this](float x, float y) { return MapTransformed(x, y).value_or(PointD{0, 0}); };
    // The floor keeps the division below finite at a zero scale. At scale 2 the rotate handle sits
    // 24 / 2 = 12 document units above the top edge.
    const double scale = std::max(0.0001, camera_.LogicalScale());
    // The handle's offset scales and rotates with the frame, so it stays on
    // the outer side of the top edge, also after a vertical mirror.
    return TransformFrame{map(left, top),
                          map(right, top),
                          map(right, bottom),
                          map(left, bottom),
                          map(transformPivotX_, top - static_cast<float>(RotateHandleOffsetPx / scale)),
                          map(transformPivotX_, transformPivotY_)};
}

// Tests the rotate handle, the eight squares, the inside and then the zone around the corners. The
// order matters where they overlap: the squares reach into the frame, and that part would only
// move it if the inside came first. On a very small frame the squares overlap each other too, and
// the first in the list wins.
TransformHandle CanvasController::HitTestTransformHandle(PointD p) const {
    const std::optional<TransformFrame> frame = TransformedFrame();
    if (!frame || !(camera_.LogicalScale() > 0)) return TransformHandle::None;
    const TransformFrame& f = *frame;
    const double rx = p.X - f.RotateHandle.X, ry = p.Y - f.RotateHandle.Y;
    if (rx * rx + ry * ry <= RotateHitRadiusSq) return TransformHandle::Rotate;
    const std::pair<PointD, TransformHandle> squares[] = {
        {f.TopLeft, TransformHandle::TopLeft},         {Mid(f.TopLeft, f.TopRight), TransformHandle::Top},
        {f.TopRight, TransformHandle::TopRight},       {Mid(f.TopRight, f.BottomRight), TransformHandle::Right},
        {f.BottomRight, TransformHandle::BottomRight}, {Mid(f.BottomRight, f.BottomLeft), TransformHandle::Bottom},
        {f.BottomLeft, TransformHandle::BottomLeft},   {Mid(f.BottomLeft, f.TopLeft), TransformHandle::Left},
    };
    for (const auto& [at, handle] : squares)
        if (Near(p, at)) return handle;
    const std::array<PointD, 4> quad{f.TopLeft, f.TopRight, f.BottomRight, f.BottomLeft};
    if (InsideConvexQuad(p, quad)) return TransformHandle::Move;
    // Just outside a corner the frame rotates.
    double nearest = Distance(p, quad[0]);
    for (size_t i = 1; i < 4; ++i) nearest = std::min(nearest, Distance(p, quad[i]));
    // The point is outside the frame and off every square by now: 20 units from the nearest corner
    // means Rotate, 30 means None.
    return nearest <= CornerRotateZonePx ? TransformHandle::Rotate : TransformHandle::None;
}

// Returns whether the press was used. A press that hits nothing returns false, but a session it
// opened stays open.
bool CanvasController::PressTransform(const PointerInput& e) {
    if (!transformActive_) InitializeTransformSession();
    // A double click confirms a selection transform.
    if (transformActive_ && IsSelectionTransform() && e.ClickCount > 1) {
        ApplyTransform();
        return true;
    }
    const TransformHandle handle = HitTestTransformHandle(e.Position);
    if (handle == TransformHandle::None) return false;
    // Needs no check: a handle other than None is only returned when the frame exists.
    const TransformFrame centre = *TransformedFrame();
    transformDragging_ = true;
    activeTransformHandle_ = handle;
    transformDragStart_ = e.Position;
    // The drag computes each step from these values and not from the previous step. The distance
    // has a floor of 1 because it becomes a divisor, and a press may land right on the centre.
    dragInitialTx_ = transformTx_;
    dragInitialTy_ = transformTy_;
    dragInitialScaleX_ = transformScaleX_;
    dragInitialScaleY_ = transformScaleY_;
    dragInitialAngle_ = transformAngle_;
    dragInitialDist_ = std::max(1.0, Distance(e.Position, centre.Centre));
    dragInitialPointerAngle_ = std::atan2(e.Position.Y - centre.Centre.Y, e.Position.X - centre.Centre.X);
    return true;
}

void CanvasController::UpdateTransformDrag(PointD pointer, KeyModifiers modifiers) {
    const double scale = camera_.LogicalScale();
    if (!transformDragging_ || !(scale > 0)) return;
    const bool shift = HasAny(modifiers, KeyModifiers::Shift);
    const PointD c = camera_.ToScreen(transformPivotX_ + transformTx_, transformPivotY_ + transformTy_)
                         .value_or(transformDragStart_);
    // The floor of 1 keeps the ratio above zero, so a scale drag can neither reach zero nor flip
    // the frame. Pressed 100 units from the centre and now at 150, the ratio is 1.5, and a
    // starting scale of -1 becomes -1.5.
    const float ratio = static_cast<float>(std::max(1.0, Distance(pointer, c)) / dragInitialDist_);
    switch (activeTransformHandle_) {
        case TransformHandle::Move:
            // Screen distance becomes document distance: 30 units at scale 2 move the frame by 15.
            transformTx_ = dragInitialTx_ + static_cast<float>((pointer.X - transformDragStart_.X) / scale);
            transformTy_ = dragInitialTy_ + static_cast<float>((pointer.Y - transformDragStart_.Y) / scale);
            break;
        case TransformHandle::Rotate: {
            // The press measured its angle around the pivot where it stood then.
            const PointD pivot =
                camera_.ToScreen(transformPivotX_ + dragInitialTx_, transformPivotY_ + dragInitialTy_).value_or(c);
            // Adds the turn since the press to the angle the frame had then: pressed at 0.5 rad
            // and now at 1.5, a frame already at 0.25 goes to 1.25. Shift snaps this total, so the
            // frame lands on multiples of 15 degrees and not on steps from its old angle.
            transformAngle_ =
                static_cast<float>(std::atan2(pointer.Y - pivot.Y, pointer.X - pivot.X) - dragInitialPointerAngle_) +
                dragInitialAngle_;
            if (shift) transformAngle_ = SnapTo15Degrees(transformAngle_);
            break;
        }
        case TransformHandle::Top:
        case TransformHandle::Bottom:
            // An edge handle scales its own axis; Shift applies the same ratio to the other one,
            // which keeps the proportions from the press.
            transformScaleY_ = ratio * dragInitialScaleY_;
            if (shift) transformScaleX_ = ratio * dragInitialScaleX_;
            break;
        case TransformHandle::Left:
        case TransformHandle::Right:
            transformScaleX_ = ratio * dragInitialScaleX_;
            if (shift) transformScaleY_ = ratio * dragInitialScaleY_;
            break;
        case TransformHandle::TopLeft:
        case TransformHandle::TopRight:
        case TransformHandle::BottomLeft:
        case TransformHandle::BottomRight:
            // By the distance from the centre, so a mirrored sign survives.
            transformScaleX_ = ratio * dragInitialScaleX_;
            transformScaleY_ = ratio * dragInitialScaleY_;
            break;
        default: return;  // None and the endpoint handles do not transform
    }
    RefreshTransformPreview();
}

// Transforms the pixels the engine holds at this moment, so callers begin a preview or restore its
// baseline first. Without that, a second call would transform the previous result.
void CanvasController::ApplyTransformCore() {
    if (!engine_ || !transformActive_) return;
    engine_->TransformActiveLayer(CurrentFreeTransform(), LayerResample::Interpolation::Bilinear);
}

void CanvasController::RefreshTransformPreview() {
    if (!engine_ || !transformActive_) return;
    if (IsSelectionTransform()) {
        if (DocumentShape().first <= LivePreviewPixelLimit) ApplySelectionTransformPreview();
    } else if (DocumentShape().first <= LivePreviewPixelLimit) {
        // The first step begins the engine's preview, later ones return to its baseline. If that
        // does not succeed, the layer is left alone and only the frame repaints.
        const bool started = engine_->Engine().TransformPreviewActive() ? engine_->RestoreTransformPreviewBaseline()
                                                                        : engine_->BeginTransformPreview();
        if (started) ApplyTransformCore();
    }
    Repaint();
}

// Has no size limit of its own: RefreshTransformPreview holds back on large canvases, while the
// commit has to run at any size.
void CanvasController::ApplySelectionTransformPreview() {
    if (!engine_ || !selectionTransformBaseline_) return;
    const Document& document = engine_->Engine().GetDocument();
    engine_->Engine().SetSelectionMask(SelectionOps::TransformMask(
        *selectionTransformBaseline_, static_cast<uint32_t>(document.Width), static_cast<uint32_t>(document.Height),
        true, transformTx_, transformTy_, transformScaleX_, transformScaleY_, transformAngle_, transformPivotX_,
        transformPivotY_));
}

// Computes the mask again even after a live preview, because on a large canvas none has run. The
// result tells ApplyTransform whether to report a change.
bool CanvasController::CommitSelectionTransform() {
    if (!engine_) return false;
    const bool moved = HasPendingTransformChange() && selectionTransformBaseline_;
    if (moved) {
        ApplySelectionTransformPreview();
        engine_->NotifyDocumentChanged();
    }
    selectionTransformBaseline_.reset();
    return moved;
}

void CanvasController::RestoreSelectionTransformBaseline() {
    if (engine_ && selectionTransformBaseline_) {
        engine_->Engine().SetSelectionMask(*selectionTransformBaseline_);
        engine_->NotifyDocumentChanged();
    }
    selectionTransformBaseline_.reset();
}

void CanvasController::ApplyTransform() {
    if (!engine_ || !transformActive_) return;
    transformDragging_ = false;
    if (IsSelectionTransform()) {
        const bool moved = CommitSelectionTransform();
        CloseTransformSession();
        // After the hand-over to the move tool, whose name would replace it.
        if (moved && workspace_) workspace_->ShowStatus("Code.Status.SelectionTransformedSelectionEditsAreNotUndoable");
        return;
    }
    // Applied whether or not a live preview ran: above the preview limit the
    // dragged transform would otherwise be lost.
    if (HasPendingTransformChange()) {
        const bool previewing = engine_->Engine().TransformPreviewActive() ? engine_->RestoreTransformPreviewBaseline()
                                                                           : engine_->BeginTransformPreview();
        if (previewing) {
            // Read before the session closes, which sets the numbers back to the identity.
            const FreeTransformParams params = CurrentFreeTransform();
            ApplyTransformCore();
            engine_->CommitTransformPreview("Transform Free");
            engine_->LastFreeTransform = params;
        }
    } else if (engine_->Engine().TransformPreviewActive()) {
        engine_->CancelTransformPreview();
    }
    CloseTransformSession();
}

void CanvasController::CancelTransform() {
    if (!transformActive_) return;
    // Remembered here, because restoring the mask clears what IsSelectionTransform looks at and
    // the status message below still needs the answer.
    const bool outline = IsSelectionTransform();
    if (outline) RestoreSelectionTransformBaseline();
    if (engine_ && engine_->Engine().TransformPreviewActive()) engine_->CancelTransformPreview();
    CloseTransformSession();
    if (outline && workspace_) workspace_->ShowStatus("Code.Status.SelectionTransformCancelled");
}

// Goes back to the identity but keeps the session, its bounds, its pivot and the saved mask, so
// dragging can go on from the start.
void CanvasController::ResetTransform() {
    if (engine_ && engine_->Engine().TransformPreviewActive()) engine_->CancelTransformPreview();
    if (engine_ && selectionTransformBaseline_) engine_->Engine().SetSelectionMask(*selectionTransformBaseline_);
    transformDragging_ = false;
    transformTx_ = transformTy_ = 0;
    transformScaleX_ = transformScaleY_ = 1;
    transformAngle_ = 0;
    Repaint();
}

void CanvasController::CloseTransformSession() {
    transformActive_ = false;
    transformDragging_ = false;
    activeTransformHandle_ = TransformHandle::None;
    transformTx_ = transformTy_ = 0;
    transformScaleX_ = transformScaleY_ = 1;
    transformAngle_ = 0;
    selectionTransformBaseline_.reset();
    if (workspace_) {
        workspace_->SetTransformSessionActive(false);
        workspace_->SetTransformSelectionMode(false);
    }
    // Only a current Transform tool is replaced by Move; if another tool is already set, it stays.
    if (tool_ == ToolKind::Transform) {
        tool_ = ToolKind::Move;
        if (workspace_) workspace_->SetCurrentTool(ToolKind::Move);
        UpdateCursorForToolCompatibility();
    }
    Repaint();
}

void CanvasController::LeaveTransformTool() {
    transformDragging_ = false;
    if (!transformActive_) return;
    // A change made under the Transform tool is kept when the tool changes;
    // a selection transform is applied whether or not it changed.
    if (IsSelectionTransform() || HasPendingTransformChange())
        ApplyTransform();
    else
        CancelTransform();
}

// Returns true when the key was used; Enter and Escape pass through while no session is open.
bool CanvasController::TransformKey(const KeyInput& e) {
    if (tool_ != ToolKind::Transform || !transformActive_) return false;
    if (e.Key == CanvasKey::Enter) {
        ApplyTransform();
        return true;
    }
    if (e.Key == CanvasKey::Escape) {
        CancelTransform();
        return true;
    }
    return false;
}

}  // namespace zamo
