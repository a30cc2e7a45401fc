/*
 * Runs a transform session on the active layer's pixels or, in selection mode, on the selection's
 * outline. Press opens the session if needed, hit-tests and records the starting values; moves
 * update the free values, corners, grid or stamps, and RefreshTransformPreview shows the result.
 * Layer previews go back to the engine's baseline before the whole transform is applied again, and
 * outline previews start from a saved mask, so steps do not compound. ApplyTransform,
 * CancelTransform and EndForEngineSwap end the session, while ResetTransform keeps it open at
 * rest.
 */
#include "shell/canvas/TransformController.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>

#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

// These distances are measured on screen, so the grab areas keep their size at any zoom. This one
// is half a side: a handle is grabbed within a square of 20 by 20.
constexpr double HandleHalfPx = 10;
// The square of 11, compared with a squared distance so that no root is needed.
constexpr double RotateHitRadiusSq = 121;
constexpr double RotateHandleOffsetPx = 24;
constexpr double CornerRotateZonePx = 25;
// Larger canvases move only the frame while dragging; the pixels change at
// the apply.
constexpr int64_t LivePreviewPixelLimit = 8'000'000;
// Document pixels.
constexpr float LiquifyRadius = 48;

// The history entry a commit records in each mode.
const char* TransformDescription(TransformController::TransformMode mode) {
    switch (mode) {
        case TransformController::TransformMode::Perspective: return "Transform Perspective";
        case TransformController::TransformMode::Warp: return "Transform Warp";
        case TransformController::TransformMode::Cage: return "Transform Cage";
        case TransformController::TransformMode::Liquify: return "Transform Liquify";
        case TransformController::TransformMode::Mesh: return "Transform Mesh";
        case TransformController::TransformMode::Free: break;
    }
    return "Transform Free";
}

bool Near(PointD a, PointD b) { return std::fabs(a.X - b.X) <= HandleHalfPx && std::fabs(a.Y - b.Y) <= HandleHalfPx; }

PointD Mid(PointD a, PointD b) { return {(a.X + b.X) * 0.5, (a.Y + b.Y) * 0.5}; }

double Distance(PointD a, PointD b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Points on an edge count as inside; degenerate edges are ignored.
bool InsideConvexQuad(PointD p, const std::array<PointD, 4>& quad) {
    // Holds the side of the first edge that is not degenerate. Either winding is accepted, because
    // a mirrored frame lists its corners the other way round.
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
    // In degrees for ease of reading: 190 is 12.67 steps, rounds to 13 and gives 195, which the
    // wrap below turns into -165.
    constexpr double step = std::numbers::pi / 12;
    double snapped = std::round(angle / step) * step;
    snapped = std::fmod(snapped + std::numbers::pi, 2 * std::numbers::pi);
    // fmod keeps the sign of its first argument, so a negative remainder needs one more turn to
    // land in the range.
    if (snapped < 0) snapped += 2 * std::numbers::pi;
    return static_cast<float>(snapped - std::numbers::pi);
}

}  // namespace

FreeTransformParams TransformController::CurrentFreeTransform() const {
    FreeTransformParams params;
    params.TranslateX = transformTx_;
    params.TranslateY = transformTy_;
    params.ScaleX = transformScaleX_;
    params.ScaleY = transformScaleY_;
    params.AngleRad = transformAngle_;
    params.PivotX = transformPivotX_;
    params.PivotY = transformPivotY_;
    // Asked at each call rather than stored with the session, so a changed scope counts from the
    // next preview or apply.
    params.SelectionScope = KeepsToSelection();
    return params;
}

// A freshly placed layer transforms whole whatever the workspace's scope says; without a workspace
// there is no scope to keep to.
bool TransformController::KeepsToSelection() const {
    const ICanvasWorkspace* workspace = context_.Workspace();
    return !wholeLayer_ && workspace && workspace->TransformSelectionScope();
}

// The saved mask doubles as the flag for a selection transform. Clearing it sends a later apply,
// cancel or preview down the layer path, so it must stay set until the outline has been committed
// or restored.
bool TransformController::IsSelectionTransform() const { return selectionTransformBaseline_.has_value(); }

// True means the transform is refused and the user has already been told why, so callers need no
// message of their own. With no engine or no active layer it returns false, and the caller has to
// check for those itself.
bool TransformController::RefusesActiveLayer() const {
    const EngineService* engine = context_.Engine();
    if (!engine) return false;
    const ICanvasWorkspace* workspace = context_.Workspace();
    // The selection's outline moves whatever locks the layer has.
    if (workspace && workspace->TransformSelectionMode()) return false;
    const uint64_t id = engine->ActiveLayerId();
    const Layer* layer = engine->Document().GetLayerById(id);
    if (!layer) return false;
    // A group's own pixels are no picture of its layers: transforming them
    // would record a step that moves nothing.
    if (layer->Type == LayerType::Group) {
        context_.ShowStatus("Code.Status.AGroupCannotBeTransformedTransformTheLayersInsid");
        return true;
    }
    if (!engine->IsLayerPositionLocked(id)) return false;
    context_.ShowStatus("Code.Status.TheActiveLayerSPositionIsLockedItCannotBeTransfo");
    return true;
}

// Opens a session on the active layer, but may return without one: no engine or layer, a refused
// layer, or selection mode without a selection. Callers must look at transformActive_ afterwards.
// The mode is settled before the values are put to rest, since the grid's size depends on it, and
// the mark of a placed layer is used up here even if it names another layer.
void TransformController::InitializeTransformSession() {
    EngineService* engine = context_.Engine();
    if (!engine || !engine->Document().GetLayerById(engine->ActiveLayerId())) return;
    const Layer& layer = *engine->Document().GetLayerById(engine->ActiveLayerId());
    ICanvasWorkspace* workspace = context_.Workspace();
    // Cleared before the early returns, so a refused start does not leave an old outline behind to
    // be taken for a selection transform.
    selectionTransformBaseline_.reset();
    if (RefusesActiveLayer()) return;
    // A vector layer's shapes take the free transform alone.
    if (std::holds_alternative<VectorData>(layer.Data)) transformMode_ = TransformMode::Free;
    if (workspace && workspace->TransformSelectionMode()) {
        const std::vector<uint8_t>* mask = engine->GetSelectionMask();
        if (!mask) {
            workspace->ShowStatus("Code.Status.NoSelectionToTransform");
            workspace->SetTransformSelectionMode(false);
            return;
        }
        // An own copy, because previews overwrite the engine's mask and each of them has to start
        // from the untouched outline.
        selectionTransformBaseline_ = std::vector<uint8_t>(mask->begin(), mask->end());
        // The outline moves, scales and turns only.
        transformMode_ = TransformMode::Free;
    }
    // A layer just placed is framed whole, whatever is selected.
    const bool placed = std::exchange(engine->PlacedLayerToFit, std::nullopt) == layer.Id && !IsSelectionTransform();
    // The selection's bounds win even when the whole layer transforms.
    wholeLayer_ = placed;
    // A placed layer skips the selection and so takes the branch below that frames its full
    // extent.
    const std::optional<MaskBounds> selected = placed ? std::nullopt : engine->SelectionBounds();
    // The mask's bounds are inclusive pixel indices, so the far edges get one more: pixels 10 to
    // 19 give a frame from 10 to 20, ten wide.
    if (const std::optional<MaskBounds>& bounds = selected)
        transformBounds_ = {static_cast<float>(bounds->MinX), static_cast<float>(bounds->MinY),
                            static_cast<float>(bounds->MaxX) + 1, static_cast<float>(bounds->MaxY) + 1};
    else {
        // Where the layer shows: a text's pixels lie further off by its own
        // offsets.
        const auto* text = std::get_if<TextData>(&layer.Data);
        const float left = layer.OffsetX + (text ? static_cast<float>(Layer::WholePixels(text->OffsetX)) : 0.0f);
        const float top = layer.OffsetY + (text ? static_cast<float>(Layer::WholePixels(text->OffsetY)) : 0.0f);
        transformBounds_ = {left, top, left + static_cast<float>(layer.Width), top + static_cast<float>(layer.Height)};
    }
    // The pivot is the middle of the untransformed bounds and stays there for the session. Moves
    // go into the translation alone, so the pivot shows at pivot plus translation.
    transformPivotX_ = (transformBounds_[0] + transformBounds_[2]) * 0.5f;
    transformPivotY_ = (transformBounds_[1] + transformBounds_[3]) * 0.5f;
    // Must follow the bounds and the mode, from which the corners and the grid are built.
    RestTransformValues();
    transformDragging_ = false;
    transformActive_ = true;
    if (workspace) workspace->SetTransformSessionActive(true);
    // Only after transformActive_ is set: the preview that the fit asks for does nothing without
    // an active session.
    if (placed) FitToCanvas(engine->Document());
    context_.Repaint();
}

// Shrinks a frame that sticks out of the canvas and centres it. It never enlarges, and an empty
// frame is left alone, which also keeps the divisions below from meeting a zero.
void TransformController::FitToCanvas(const Document& document) {
    const float width = transformBounds_[2] - transformBounds_[0], height = transformBounds_[3] - transformBounds_[1];
    const float canvasWidth = static_cast<float>(document.Width), canvasHeight = static_cast<float>(document.Height);
    if (width <= 0 || height <= 0 || (width <= canvasWidth && height <= canvasHeight)) return;
    // The smaller ratio fits both sides: a 4000 by 1000 layer on a 1000 by 800 canvas has 0.25 and
    // 0.8, so it becomes 1000 by 250.
    const float scale = std::min(canvasWidth / width, canvasHeight / height);
    transformScaleX_ = transformScaleY_ = scale;
    // Scaling leaves the pivot in place, so moving the pivot onto the canvas's middle centres the
    // whole frame.
    transformTx_ = canvasWidth * 0.5f - transformPivotX_;
    transformTy_ = canvasHeight * 0.5f - transformPivotY_;
    RefreshTransformPreview();
}

// The untransformed corners from top-left clockwise. The perspective corners use the same order,
// and ApplyTransformCore pairs the two lists by index.
std::array<PointF, 4> TransformController::TransformBoundsCorners() const {
    const auto [left, top, right, bottom] = transformBounds_;
    return {PointF{left, top}, PointF{right, top}, PointF{right, bottom}, PointF{left, bottom}};
}

// Undoes the transform's numbers only. Bounds, pivot, mode and the engine's preview are left as
// they are, so a caller that has shown a preview must drop or commit it as well.
void TransformController::RestTransformValues() {
    transformTx_ = transformTy_ = 0;
    transformScaleX_ = transformScaleY_ = 1;
    transformAngle_ = 0;
    InitTransformModeState();
}

// Puts the corners and the control grid of the current mode on the untransformed frame and forgets
// the stamps. The free values are not touched, which is what lets EnterFreeMode use it.
void TransformController::InitTransformModeState() {
    const std::array<PointF, 4> corners = TransformBoundsCorners();
    for (size_t i = 0; i < 4; ++i) transformCorners_[i] = {corners[i].X, corners[i].Y};
    // Points per axis: the cage has 3 by 3, the mesh 7 by 7. The remaining modes get 4 by 4 even
    // if they draw no grid, and HasPendingTransformChange then finds it at rest.
    const int32_t n = transformMode_ == TransformMode::Cage ? 3 : (transformMode_ == TransformMode::Mesh ? 7 : 4);
    deformPointsPerAxis_ = n;
    const size_t count = static_cast<size_t>(n) * static_cast<size_t>(n);
    // The storage is replaced only when the point count changes; the loop below rewrites source
    // and target in either case.
    if (warpSrc_.size() != count) {
        warpSrc_.assign(count, {});
        warpDst_.assign(count, {});
        warpInitialDst_.assign(count, {});
    }
    // A frame thinner than a pixel still spreads its grid over one.
    const auto [left, top, right, bottom] = transformBounds_;
    const float spanX = std::max(1.0f, right - left), spanY = std::max(1.0f, bottom - top);
    // One step fewer than points: 4 points over a width of 90 lie at 0, 30, 60 and 90.
    const auto steps = static_cast<float>(n - 1);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            // Stored row by row, with i the row and j the column. The hit test and the overlay
            // find the outer corners by this layout.
            const PointD p{left + static_cast<float>(j) * spanX / steps, top + static_cast<float>(i) * spanY / steps};
            warpSrc_[static_cast<size_t>(i * n + j)] = warpDst_[static_cast<size_t>(i * n + j)] = p;
        }
    activeWarpIndex_ = -1;
    liquifyStamps_.clear();
}

// Compares the state with its rest position, not with whether a drag took place, so a frame
// dragged back to its start counts as unchanged. It looks at the values of all modes at once,
// which works because a change of mode puts the corners, grid and stamps back to rest. A single
// liquify stamp is enough to count.
bool TransformController::HasPendingTransformChange() const {
    if (std::fabs(transformTx_) > 0.001f || std::fabs(transformTy_) > 0.001f ||
        std::fabs(transformScaleX_ - 1) > 0.001f || std::fabs(transformScaleY_ - 1) > 0.001f ||
        std::fabs(transformAngle_) > 0.0001f || !liquifyStamps_.empty())
        return true;
    // Corners and grid points must differ by more than half a document pixel on one axis; smaller
    // shifts are ignored.
    const auto moved = [](PointD a, PointD b) { return std::fabs(a.X - b.X) > 0.5 || std::fabs(a.Y - b.Y) > 0.5; };
    const std::array<PointF, 4> rest = TransformBoundsCorners();
    for (size_t i = 0; i < 4; ++i)
        if (moved(transformCorners_[i], {rest[i].X, rest[i].Y})) return true;
    for (size_t k = 0; k < warpDst_.size(); ++k)
        if (moved(warpDst_[k], warpSrc_[k])) return true;
    return false;
}

// Scales about the pivot, then turns, then moves, and last converts to the screen. Scaling before
// the turn keeps the scale on the frame's own axes. With the pivot at (50,50), scale 2, no angle
// and a translation of 10 in x, the point (60,50) lands on (80,50) in the document.
std::optional<PointD> TransformController::MapTransformed(float x, float y) const {
    const float sx = (x - transformPivotX_) * transformScaleX_, sy = (y - transformPivotY_) * transformScaleY_;
    const float c = std::cos(transformAngle_), s = std::sin(transformAngle_);
    return context_.Camera().ToScreen(transformPivotX_ + sx * c - sy * s + transformTx_,
                                      transformPivotY_ + sx * s + sy * c + transformTy_);
}

std::optional<TransformFrame> TransformController::TransformedFrame() const {
    if (!context_.Engine() || !transformActive_) return std::nullopt;
    const auto [left, top, right, bottom] = transformBounds_;
    auto map = [this](float x, float y) { return MapTransformed(x, y).value_or(PointD{0, 0}); };
    // The floor keeps the handle's offset finite at a tiny zoom. The 24 screen units are turned
    // into document pixels because the mapping scales them up again: at zoom 2 they are 12.
    const double scale = std::max(0.0001, context_.Camera().LogicalScale());
    // The handle's offset scales and rotates with the frame, so it stays on
    // the outer side of the top edge, also after a vertical mirror.
    return TransformFrame{map(left, top),
                          map(right, top),
                          map(right, bottom),
                          map(left, bottom),
                          map(transformPivotX_, top - static_cast<float>(RotateHandleOffsetPx / scale)),
                          map(transformPivotX_, transformPivotY_)};
}

// Drops the grid index, so a grid point shows up here as Move, just like the inside of the frame.
TransformHandle TransformController::HitTestTransformHandle(PointD p) const { return HitTestTransform(p).Handle; }

// Finds what lies under the pointer, smallest targets first, because handles overlap the inside of
// the frame. Each mode tests the shape it edits: perspective its own corners, the grid modes their
// points, liquify and free the transformed frame.
TransformController::TransformHit TransformController::HitTestTransform(PointD p) const {
    const std::optional<TransformFrame> frame = TransformedFrame();
    const CanvasCamera& camera = context_.Camera();
    if (!frame || !(camera.LogicalScale() > 0)) return {};
    const TransformFrame& f = *frame;
    const auto screen = [&camera](PointD d) { return camera.ToScreen(d.X, d.Y).value_or(PointD{0, 0}); };
    switch (transformMode_) {
        // The corners here are the dragged ones, not those of the free frame; inside them the
        // whole quad moves.
        case TransformMode::Perspective: {
            const std::array<PointD, 4> quad{screen(transformCorners_[0]), screen(transformCorners_[1]),
                                             screen(transformCorners_[2]), screen(transformCorners_[3])};
            constexpr TransformHandle corners[] = {TransformHandle::TopLeft, TransformHandle::TopRight,
                                                   TransformHandle::BottomRight, TransformHandle::BottomLeft};
            for (size_t i = 0; i < 4; ++i)
                if (Near(p, quad[i])) return {corners[i]};
            return {InsideConvexQuad(p, quad) ? TransformHandle::Move : TransformHandle::None};
        }
        case TransformMode::Warp:
        case TransformMode::Cage:
        case TransformMode::Mesh: {
            // A point comes back as Move together with its index, and the index is what tells a
            // point's drag from one of the whole grid. Where points overlap, the lower index wins.
            for (size_t k = 0; k < warpDst_.size(); ++k)
                if (Near(p, screen(warpDst_[k]))) return {TransformHandle::Move, static_cast<int32_t>(k)};
            // The grid's outer corners, clockwise: for n = 4 these are the indices 0, 3, 15 and
            // 12. Only the quad between them counts as inside, whatever shape the points on the
            // edges give the outline.
            const size_t n = static_cast<size_t>(deformPointsPerAxis_);
            const std::array<PointD, 4> outer{screen(warpDst_[0]), screen(warpDst_[n - 1]), screen(warpDst_[n * n - 1]),
                                              screen(warpDst_[n * n - n])};
            return {InsideConvexQuad(p, outer) ? TransformHandle::Move : TransformHandle::None};
        }
        // No handles here: a press anywhere inside the frame starts the brush.
        case TransformMode::Liquify: {
            const std::array<PointD, 4> quad{f.TopLeft, f.TopRight, f.BottomRight, f.BottomLeft};
            return {InsideConvexQuad(p, quad) ? TransformHandle::Move : TransformHandle::None};
        }
        case TransformMode::Free: break;
    }
    // Tested before the squares. The handle's offset shrinks with the frame's vertical scale, so
    // on a flattened frame it can lie over the top square, and the rotation then wins.
    const double rx = p.X - f.RotateHandle.X, ry = p.Y - f.RotateHandle.Y;
    if (rx * rx + ry * ry <= RotateHitRadiusSq) return {TransformHandle::Rotate};
    // Each square reaches into the frame, so these go before the inside test. On a tiny frame
    // where squares overlap, the one earlier in this list is taken.
    const std::pair<PointD, TransformHandle> squares[] = {
        {f.TopLeft, TransformHandle::TopLeft},         {Mid(f.TopLeft, f.TopRight), TransformHandle::Top},
        {f.TopRight, TransformHandle::TopRight},       {Mid(f.TopRight, f.BottomRight), TransformHandle::Right},
        {f.BottomRight, TransformHandle::BottomRight}, {Mid(f.BottomRight, f.BottomLeft), TransformHandle::Bottom},
        {f.BottomLeft, TransformHandle::BottomLeft},   {Mid(f.BottomLeft, f.TopLeft), TransformHandle::Left},
    };
    for (const auto& [at, handle] : squares)
        if (Near(p, at)) return {handle};
    const std::array<PointD, 4> quad{f.TopLeft, f.TopRight, f.BottomRight, f.BottomLeft};
    if (InsideConvexQuad(p, quad)) return {TransformHandle::Move};
    // Just outside a corner the frame rotates.
    double nearest = Distance(p, quad[0]);
    // Reached only with the pointer outside the frame, so this zone takes nothing away from Move.
    for (size_t i = 1; i < 4; ++i) nearest = std::min(nearest, Distance(p, quad[i]));
    return {nearest <= CornerRotateZonePx ? TransformHandle::Rotate : TransformHandle::None};
}

// Starts a drag and returns whether the press was used. The session opens on the first press if
// there is none yet; a press that hits nothing returns false and leaves that session open.
bool TransformController::Press(const PointerInput& e) {
    if (!transformActive_) InitializeTransformSession();
    // A double click confirms a selection transform.
    if (transformActive_ && IsSelectionTransform() && e.ClickCount > 1) {
        ApplyTransform();
        return true;
    }
    const TransformHit hit = HitTestTransform(e.Position);
    if (hit.Handle == TransformHandle::None && hit.WarpIndex < 0) return false;
    // HitTestTransform reports a handle only after TransformedFrame gave it a value, which this
    // dereference relies on.
    const TransformFrame centre = *TransformedFrame();
    transformDragging_ = true;
    activeTransformHandle_ = hit.Handle;
    activeWarpIndex_ = hit.WarpIndex;
    // From here on the starting state is saved. Moves are worked out from these copies and the
    // total travel, not from the move before, so rounding does not build up.
    transformInitialCorners_ = transformCorners_;
    warpInitialDst_ = warpDst_;
    transformDragStart_ = e.Position;
    dragInitialTx_ = transformTx_;
    dragInitialTy_ = transformTy_;
    dragInitialScaleX_ = transformScaleX_;
    dragInitialScaleY_ = transformScaleY_;
    dragInitialAngle_ = transformAngle_;
    // At least 1, since later distances are divided by it and a press right on the centre would
    // otherwise give a division by zero.
    dragInitialDist_ = std::max(1.0, Distance(e.Position, centre.Centre));
    dragInitialPointerAngle_ = std::atan2(e.Position.Y - centre.Centre.Y, e.Position.X - centre.Centre.X);
    return true;
}

// Turns the pointer's position into new transform values and refreshes the preview. Outside the
// free mode the work goes to UpdateModeDrag, and the modifiers have no effect.
void TransformController::UpdateTransformDrag(PointD pointer, KeyModifiers modifiers) {
    const CanvasCamera& camera = context_.Camera();
    const double scale = camera.LogicalScale();
    // Written as a negated comparison so that a zoom that is not a number stops here too, before
    // the divisions by it.
    if (!transformDragging_ || !(scale > 0)) return;
    if (transformMode_ != TransformMode::Free) {
        UpdateModeDrag(pointer, scale);
        RefreshTransformPreview();
        return;
    }
    const bool shift = HasAny(modifiers, KeyModifiers::Shift);
    const PointD c =
        camera.ToScreen(transformPivotX_ + transformTx_, transformPivotY_ + transformTy_).value_or(transformDragStart_);
    // How far the pointer is from the pivot compared with the press: grabbed at 50 and now at 75
    // gives 1.5. The floor of 1 keeps the scale from reaching zero, and as the ratio is positive,
    // dragging across the centre does not mirror the frame.
    const float ratio = static_cast<float>(std::max(1.0, Distance(pointer, c)) / dragInitialDist_);
    switch (activeTransformHandle_) {
        case TransformHandle::Move:
            // Travel on the screen divided by the zoom is travel in the document: 30 units at zoom
            // 2 move the frame by 15 pixels.
            transformTx_ = dragInitialTx_ + static_cast<float>((pointer.X - transformDragStart_.X) / scale);
            transformTy_ = dragInitialTy_ + static_cast<float>((pointer.Y - transformDragStart_.Y) / scale);
            break;
        case TransformHandle::Rotate: {
            // The press measured its angle around the pivot where it stood then.
            const PointD pivot =
                camera.ToScreen(transformPivotX_ + dragInitialTx_, transformPivotY_ + dragInitialTy_).value_or(c);
            // Adds the turn since the press to the angle the frame had then: pressed at 0 degrees,
            // now at 90, on a frame already turned by 45, gives 135.
            transformAngle_ =
                static_cast<float>(std::atan2(pointer.Y - pivot.Y, pointer.X - pivot.X) - dragInitialPointerAngle_) +
                dragInitialAngle_;
            // Snaps the total, so the frame itself ends on a multiple of 15 degrees whatever angle
            // it started from.
            if (shift) transformAngle_ = SnapTo15Degrees(transformAngle_);
            break;
        }
        case TransformHandle::Top:
        case TransformHandle::Bottom:
            // An edge handle scales its own axis; with Shift the other axis follows by the same
            // ratio, so the proportions from the press are kept.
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

// Moves the edited points of the modes other than free. A single corner or point is set to the
// pointer's place in the document, while a whole shape is shifted by the travel since the press.
// The caller has already made sure that scale is above zero.
void TransformController::UpdateModeDrag(PointD pointer, double scale) {
    const PointF d = context_.Camera().ToCanvasUnclamped(pointer.X, pointer.Y);
    const auto dx = static_cast<float>((pointer.X - transformDragStart_.X) / scale);
    const auto dy = static_cast<float>((pointer.Y - transformDragStart_.Y) / scale);
    const auto shifted = [dx, dy](PointD p) { return PointD{p.X + dx, p.Y + dy}; };
    switch (transformMode_) {
        case TransformMode::Perspective:
            switch (activeTransformHandle_) {
                case TransformHandle::Move:
                    // Shifted from the corners saved at the press, because dx and dy hold the
                    // whole travel; adding them to the current corners would count it again with
                    // each move.
                    for (size_t i = 0; i < 4; ++i) transformCorners_[i] = shifted(transformInitialCorners_[i]);
                    break;
                // The corner goes exactly under the pointer, so a grab off its middle pulls it
                // there with the first move.
                case TransformHandle::TopLeft: transformCorners_[0] = {d.X, d.Y}; break;
                case TransformHandle::TopRight: transformCorners_[1] = {d.X, d.Y}; break;
                case TransformHandle::BottomRight: transformCorners_[2] = {d.X, d.Y}; break;
                case TransformHandle::BottomLeft: transformCorners_[3] = {d.X, d.Y}; break;
                default: break;
            }
            break;
        case TransformMode::Warp:
        case TransformMode::Cage:
        case TransformMode::Mesh:
            // The index comes first, because a grabbed grid point carries the Move handle as well
            // and would otherwise drag the whole grid along.
            if (activeWarpIndex_ >= 0 && static_cast<size_t>(activeWarpIndex_) < warpDst_.size())
                warpDst_[static_cast<size_t>(activeWarpIndex_)] = {d.X, d.Y};
            else if (activeTransformHandle_ == TransformHandle::Move)
                for (size_t k = 0; k < warpDst_.size(); ++k) warpDst_[k] = shifted(warpInitialDst_[k]);
            break;
        case TransformMode::Liquify: {
            // Each stamp carries half the screen motion since the one before.
            const float hx = dx * 0.5f, hy = dy * 0.5f;
            // No motion leaves no stamp; a stamp without effect would still count as a pending
            // change.
            if (hx == 0 && hy == 0) break;
            liquifyStamps_.push_back({d.X, d.Y, hx, hy, LiquifyRadius, 1.0f});
            // The start moves along, so the next stamp measures from here. At zoom 1, moves of 10
            // and then 6 pixels give stamps of 5 and 3; without this line the second would carry
            // 8.
            transformDragStart_ = pointer;
            break;
        }
        case TransformMode::Free: break;
    }
}

// Applies the current mode's transform to the pixels the engine holds now. It neither restores the
// baseline nor records history: callers run RestartPreview first, or the transform would land on
// top of its own last preview, and only ApplyTransform commits the result.
void TransformController::ApplyTransformCore() {
    EngineService* engine = context_.Engine();
    if (!engine || !transformActive_) return;
    const bool scope = KeepsToSelection();
    const auto points = [](std::span<const PointD> from) {
        std::vector<PointF> out;
        out.reserve(from.size());
        for (const PointD& p : from) out.push_back({static_cast<float>(p.X), static_cast<float>(p.Y)});
        return out;
    };
    switch (transformMode_) {
        case TransformMode::Perspective:
            // The untransformed corners are the source and the dragged ones the target, paired by
            // index.
            engine->TransformActiveLayerPerspective(TransformBoundsCorners(), points(transformCorners_), scope);
            break;
        case TransformMode::Warp:
        case TransformMode::Cage:
        case TransformMode::Mesh: engine->TransformActiveLayerWarp(points(warpSrc_), points(warpDst_), scope); break;
        case TransformMode::Liquify:
            if (!liquifyStamps_.empty()) engine->TransformActiveLayerLiquify(liquifyStamps_, scope);
            break;
        case TransformMode::Free:
            engine->TransformActiveLayer(CurrentFreeTransform(), LayerResample::Interpolation::Bilinear);
            break;
    }
}

// Brings the layer to its untransformed state, either by going back to the running preview's
// baseline or by beginning a preview. Callers apply the transform only when this returns true. The
// engine is dereferenced unchecked, so it must be known to exist.
bool TransformController::RestartPreview() {
    EngineService& engine = *context_.Engine();
    return engine.TransformPreviewActive() ? engine.RestoreTransformPreviewBaseline() : engine.BeginTransformPreview();
}

// Ends a running preview without a history entry; calling it with none running does nothing.
void TransformController::DropPreview() {
    EngineService* engine = context_.Engine();
    if (engine && engine->TransformPreviewActive()) engine->CancelTransformPreview();
}

// The common way to show a changed transform. An outline gets a new mask, a layer is restored and
// transformed again, and above the pixel limit just the frame is repainted. Exactly 8,000,000
// still previews.
void TransformController::RefreshTransformPreview() {
    if (!context_.Engine() || !transformActive_) return;
    if (IsSelectionTransform()) {
        if (context_.DocumentShape().first <= LivePreviewPixelLimit) ApplySelectionTransformPreview();
    } else if (context_.DocumentShape().first <= LivePreviewPixelLimit) {
        if (RestartPreview()) ApplyTransformCore();
    }
    context_.Repaint();
}

void TransformController::ApplySelectionTransformPreview() {
    EngineService* engine = context_.Engine();
    if (!engine || !selectionTransformBaseline_) return;
    const Document& document = engine->Document();
    engine->SetSelectionMask(TransformedSelection(document));
}

// Works from the saved mask, never from the engine's current one, so two previews at scale 2 give
// twice the size and not four times. The saved mask must be set, as it is dereferenced without a
// check.
std::vector<uint8_t> TransformController::TransformedSelection(const Document& document) const {
    return SelectionOps::TransformMask(*selectionTransformBaseline_, static_cast<uint32_t>(document.Width),
                                       static_cast<uint32_t>(document.Height), true, transformTx_, transformTy_,
                                       transformScaleX_, transformScaleY_, transformAngle_, transformPivotX_,
                                       transformPivotY_);
}

// Writes the final outline if it changed and returns whether it did. It does not close the
// session; ApplySelectionTransform does that afterwards.
bool TransformController::CommitSelectionTransform() {
    EngineService* engine = context_.Engine();
    if (!engine) return false;
    const bool moved = HasPendingTransformChange() && selectionTransformBaseline_;
    if (moved) {
        engine->RestoreSelection(TransformedSelection(engine->Document()));
    }
    // From here on IsSelectionTransform is false and the old outline can no longer be restored.
    selectionTransformBaseline_.reset();
    return moved;
}

// Gives the engine back the outline from the session's start. The copy is dropped afterwards, so a
// second call changes nothing.
void TransformController::RestoreSelectionTransformBaseline() {
    if (EngineService* engine = context_.Engine(); engine && selectionTransformBaseline_)
        engine->RestoreSelection(selectionTransformBaseline_);
    selectionTransformBaseline_.reset();
}

bool TransformController::ApplySelectionTransform() {
    transformDragging_ = false;
    // Before the session closes, because closing puts the transform values back to rest and drops
    // the saved mask, both of which the commit needs.
    const bool moved = CommitSelectionTransform();
    CloseTransformSession();
    return moved;
}

// Settles the work in progress: an outline is committed without a status message, and a changed
// layer is applied as usual. A layer session without changes is left open.
void TransformController::GiveWayToAnotherDocument() {
    if (!transformActive_) return;
    if (IsSelectionTransform())
        ApplySelectionTransform();
    else if (HasPendingTransformChange())
        ApplyTransform();
}

// Finishes the session and keeps its result. A layer goes back to its baseline, gets the transform
// once more and is committed as one history entry; an outline takes its own path and returns
// early.
void TransformController::ApplyTransform() {
    EngineService* engine = context_.Engine();
    if (!engine || !transformActive_) return;
    transformDragging_ = false;
    if (IsSelectionTransform()) {
        // After the hand-over to the move tool, whose name would replace it.
        if (ApplySelectionTransform())
            context_.ShowStatus("Code.Status.SelectionTransformedSelectionEditsAreNotUndoable");
        return;
    }
    // Applied whether or not a live preview ran: above the preview limit the
    // dragged transform would otherwise be lost.
    if (HasPendingTransformChange()) {
        if (RestartPreview()) {
            // Taken while the fields still hold the transform, as CloseTransformSession resets
            // them. Only a free transform is remembered in LastFreeTransform.
            const FreeTransformParams params = CurrentFreeTransform();
            ApplyTransformCore();
            engine->CommitTransformPreview(TransformDescription(transformMode_));
            if (transformMode_ == TransformMode::Free) engine->LastFreeTransform = params;
        }
    } else {
        // The frame may have been dragged away and back, with a preview still running. Cancelling
        // it leaves no history entry for a transform that changes nothing.
        DropPreview();
    }
    CloseTransformSession();
}

void TransformController::CancelTransform() {
    if (!transformActive_) return;
    // Remembered now, because restoring the baseline clears the very flag this asks for, and the
    // message at the end depends on it.
    const bool outline = IsSelectionTransform();
    if (outline) RestoreSelectionTransformBaseline();
    DropPreview();
    CloseTransformSession();
    if (outline) context_.ShowStatus("Code.Status.SelectionTransformCancelled");
}

// Shows a pending layer transform again under the new scope, which ApplyTransformCore reads for
// itself. A transform at rest looks the same in either scope, and an outline does not use it.
void TransformController::ScopeChanged() {
    if (transformActive_ && !IsSelectionTransform() && HasPendingTransformChange()) RefreshTransformPreview();
}

// Back to the untransformed state with the session, mode and bounds kept. A placed layer that was
// shrunk to fit the canvas returns to its full size, as the fit is not repeated.
void TransformController::ResetTransform() {
    DropPreview();
    // The outline goes back but its copy is kept, so the session remains a selection transform and
    // can be dragged again.
    if (EngineService* engine = context_.Engine(); engine && selectionTransformBaseline_)
        engine->SetSelectionMask(*selectionTransformBaseline_);
    transformDragging_ = false;
    RestTransformValues();
    context_.Repaint();
}

// Also works without an open session, and then just chooses the mode for the next one. Choosing
// the current mode again returns at once, so the work done in it is not lost.
void TransformController::SwitchTransformMode(TransformMode mode) {
    if (mode == transformMode_) return;
    if (IsSelectionTransform() && mode != TransformMode::Free) {
        context_.ShowStatus("Code.Status.SelectionTransformSupportsMoveScaleAndRotateOnly");
        return;
    }
    // The other modes resample pixels, which the shapes would draw over
    // again; their entry would not even undo them.
    const EngineService* engine = context_.Engine();
    const Layer* layer = engine ? engine->Document().GetLayerById(engine->ActiveLayerId()) : nullptr;
    if (layer && std::holds_alternative<VectorData>(layer->Data) && mode != TransformMode::Free) {
        context_.ShowStatus("Code.Status.VectorLayersTakeTheFreeTransformOnlyMoveScaleAnd");
        return;
    }
    // The work of the mode before is dropped, pixels and all.
    DropPreview();
    // Set before the values are put to rest, since the new grid takes its number of points from
    // the mode.
    transformMode_ = mode;
    transformDragging_ = false;
    RestTransformValues();
    if (ICanvasWorkspace* workspace = context_.Workspace(); transformActive_ && workspace)
        workspace->SetTransformSessionActive(true);
    context_.Repaint();
}

// Unlike SwitchTransformMode, this leaves the preview alone. MirrorTransform and
// RotateTransformQuarter refresh right after it, and that restores the baseline under the old
// mode's pixels.
void TransformController::EnterFreeMode() {
    if (transformMode_ == TransformMode::Free) return;
    // The corners or grid of the mode left go back to rest with its preview,
    // so they count as no change of their own.
    transformMode_ = TransformMode::Free;
    InitTransformModeState();
}

// Negating a scale mirrors the frame about its pivot, along its own axes because the scale comes
// before the turn. A second call brings the first state back, and the size is kept: 1.5 becomes
// -1.5.
void TransformController::MirrorTransform(bool horizontal) {
    if (!transformActive_) return;
    EnterFreeMode();
    float& scale = horizontal ? transformScaleX_ : transformScaleY_;
    scale = -scale;
    RefreshTransformPreview();
}

void TransformController::RotateTransformQuarter(bool clockwise) {
    if (!transformActive_) return;
    EnterFreeMode();
    constexpr float quarter = std::numbers::pi_v<float> / 2;
    // Added to the present angle without snapping, so a frame at 30 degrees goes to 120. With y
    // pointing down, a positive angle turns clockwise.
    transformAngle_ += clockwise ? quarter : -quarter;
    RefreshTransformPreview();
}

// Builds the lines, handles and rings to draw over the canvas, in screen coordinates. The free
// mode returns nothing here; its frame comes from TransformedFrame.
std::optional<TransformModeOverlay> TransformController::TransformModeOverlayGeometry() const {
    if (!context_.Engine() || !transformActive_ || transformMode_ == TransformMode::Free) return std::nullopt;
    const CanvasCamera& camera = context_.Camera();
    const auto screen = [&camera](PointD d) { return camera.ToScreen(d.X, d.Y).value_or(PointD{0, 0}); };
    const auto lerp = [](PointD a, PointD b, float t) { return PointD{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t}; };
    TransformModeOverlay o;
    const auto outline = [&o](const std::array<PointD, 4>& c) {
        for (size_t i = 0; i < 4; ++i) o.Lines.push_back({c[i], c[(i + 1) % 4], true});
    };
    switch (transformMode_) {
        case TransformMode::Perspective: {
            const std::array<PointD, 4> c{screen(transformCorners_[0]), screen(transformCorners_[1]),
                                          screen(transformCorners_[2]), screen(transformCorners_[3])};
            outline(c);
            // Guide lines at one and two thirds. Both opposite edges are walked in the same
            // direction, corner 0 to 1 and 3 to 2, so the lines join matching points and do not
            // cross.
            for (int i = 1; i <= 2; ++i) {
                const float t = static_cast<float>(i) / 3.0f;
                o.Lines.push_back({lerp(c[0], c[1], t), lerp(c[3], c[2], t), false});
                o.Lines.push_back({lerp(c[0], c[3], t), lerp(c[1], c[2], t), false});
            }
            for (const PointD& p : c) o.Handles.push_back({p, false});
            break;
        }
        case TransformMode::Warp:
        case TransformMode::Cage:
        case TransformMode::Mesh: {
            const size_t n = static_cast<size_t>(deformPointsPerAxis_);
            std::vector<PointD> p;
            p.reserve(warpDst_.size());
            for (const PointD& d : warpDst_) p.push_back(screen(d));
            // Lines along the rows, n - 1 to each; the first and last row are flagged as outline,
            // as in the perspective mode. The next loop does the same for the columns, so a grid
            // of 4 by 4 has 24 lines.
            for (size_t r = 0; r < n; ++r)
                for (size_t j = 0; j + 1 < n; ++j)
                    o.Lines.push_back({p[r * n + j], p[r * n + j + 1], r == 0 || r == n - 1});
            for (size_t c = 0; c < n; ++c)
                for (size_t j = 0; j + 1 < n; ++j)
                    o.Lines.push_back({p[c + n * j], p[c + n * (j + 1)], c == 0 || c == n - 1});
            for (size_t k = 0; k < p.size(); ++k) {
                // Undoes the row-by-row index: with n = 4, point 7 is row 1, column 3. The flag
                // marks the grid's four outer corners.
                const size_t row = k / n, column = k % n;
                o.Handles.push_back({p[k], (row == 0 || row == n - 1) && (column == 0 || column == n - 1)});
            }
            break;
        }
        case TransformMode::Liquify: {
            // The checks at the top, engine and active session, are the ones TransformedFrame
            // makes, so it has a value here.
            const TransformFrame f = *TransformedFrame();
            outline({f.TopLeft, f.TopRight, f.BottomRight, f.BottomLeft});
            for (const LiquifyStamp& s : liquifyStamps_) {
                // The ring's size comes from mapping the stamp's centre and a point one radius to
                // its right, so it follows the zoom. It is drawn at least 1 wide in radius.
                const std::optional<PointD> a = camera.ToScreen(s.X, s.Y), b = camera.ToScreen(s.X + s.Radius, s.Y);
                if (a && b) o.Rings.push_back({*a, std::max(1.0, std::fabs(b->X - a->X))});
            }
            break;
        }
        case TransformMode::Free: break;
    }
    return o;
}

// Resets the controller's state and tells the workspace, but leaves the engine's pixels and mask
// alone. Callers must have committed, cancelled or restored them first. Selection mode is switched
// off as well, so it lasts for one session.
void TransformController::CloseTransformSession() {
    transformActive_ = false;
    transformDragging_ = false;
    activeTransformHandle_ = TransformHandle::None;
    RestTransformValues();
    selectionTransformBaseline_.reset();
    if (ICanvasWorkspace* workspace = context_.Workspace()) {
        workspace->SetTransformSessionActive(false);
        workspace->SetTransformSelectionMode(false);
    }
    // Called once the values are at rest and the workspace knows, so whoever reacts to it finds no
    // session open.
    SessionClosed();
    context_.Repaint();
}

// Ends the session when the tool changes. The drag flag is cleared even without one, so no later
// move is taken for part of a drag.
void TransformController::LeaveTool() {
    transformDragging_ = false;
    if (!transformActive_) return;
    // A change made under the Transform tool is kept when the tool changes;
    // a selection transform is applied whether or not it changed.
    if (IsSelectionTransform() || HasPendingTransformChange())
        ApplyTransform();
    else
        CancelTransform();
}

// Returns whether the key was used; without the tool or an open session, Enter and Escape are left
// to others.
bool TransformController::HandleKey(const KeyInput& e) {
    if (context_.Tool() != ToolKind::Transform || !transformActive_) return false;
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

bool TransformController::DragMove(const PointerInput& e) {
    if (!transformDragging_) return false;
    UpdateTransformDrag(e.Position, e.Modifiers);
    return true;
}

// Ends the drag, not the session: the transform stays pending, with its preview, until it is
// applied, cancelled or dragged further.
bool TransformController::Release() {
    if (!transformDragging_) return false;
    transformDragging_ = false;
    context_.Repaint();
    return true;
}

void TransformController::PointerCaptureLost() {
    // An interrupted drag puts the whole session back to rest, including drags finished before it,
    // and not just the last one.
    if (transformDragging_) ResetTransform();
}

// Ends the session without committing. It acts on the engine the context gives at that moment, so
// it has to run while that is still the one the session began on. Unlike CloseTransformSession it
// does not call SessionClosed.
void TransformController::EndForEngineSwap() {
    if (!transformActive_) return;
    // Comes first, because it needs the saved outline, which the restore after it drops.
    ResetTransform();
    // An outline being transformed returns to where it was.
    RestoreSelectionTransformBaseline();
    transformActive_ = false;
    if (ICanvasWorkspace* workspace = context_.Workspace()) {
        workspace->SetTransformSessionActive(false);
        workspace->SetTransformSelectionMode(false);
    }
}

// The entries capture this controller, so the menu must not be used after it is gone.
std::vector<CanvasMenuItem> TransformController::BuildContextMenu() {
    std::vector<CanvasMenuItem> menu;
    CanvasMenuItem header;
    header.Type = CanvasMenuItem::Kind::Header;
    header.TextKey = "Ui.CanvasMenu.TransformToolActions";
    menu.push_back(std::move(header));
    menu.push_back(CanvasMenuItem::Separator());
    constexpr std::pair<TransformMode, const char*> modes[] = {
        {TransformMode::Free, "Ui.CanvasMenu.Free"},       {TransformMode::Perspective, "Ui.CanvasMenu.Perspective"},
        {TransformMode::Warp, "Ui.CanvasMenu.Warp"},       {TransformMode::Cage, "Ui.CanvasMenu.Cage"},
        {TransformMode::Liquify, "Ui.CanvasMenu.Liquify"}, {TransformMode::Mesh, "Ui.CanvasMenu.Mesh"},
    };
    // The mode is copied into the action, as the loop's variable is gone when the entry is chosen.
    // The current mode is flagged as it stands now, so a menu kept across a switch would show the
    // old one.
    for (const auto& [mode, key] : modes)
        menu.push_back(CanvasMenuItem::Step(
            key, [this, mode = mode] { SwitchTransformMode(mode); }, mode == transformMode_));
    menu.push_back(CanvasMenuItem::Separator());
    // The mirror and quarter-turn entries leave any other mode for the free one, dropping its
    // corners, grid or stamps.
    menu.push_back(CanvasMenuItem::Step("Ui.CanvasMenu.MirrorHorizontal", [this] { MirrorTransform(true); }));
    menu.push_back(CanvasMenuItem::Step("Ui.CanvasMenu.MirrorVertical", [this] { MirrorTransform(false); }));
    menu.push_back(CanvasMenuItem::Step("Ui.CanvasMenu.Rotate90Clockwise", [this] { RotateTransformQuarter(true); }));
    menu.push_back(
        CanvasMenuItem::Step("Ui.CanvasMenu.Rotate90CounterClockwise", [this] { RotateTransformQuarter(false); }));
    menu.push_back(CanvasMenuItem::Separator());
    menu.push_back(CanvasMenuItem::Step("Ui.Apply", [this] { ApplyTransform(); }));
    menu.push_back(CanvasMenuItem::Step("Ui.Reset", [this] { ResetTransform(); }));
    return menu;
}

}  // namespace zamo
