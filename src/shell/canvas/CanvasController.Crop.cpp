/*
 * Keeps two crop gestures in canvas coordinates: an upright rectangle held as two opposite
 * corners, and a quad of four free corners. For the rectangle, a press picks new, move or resize,
 * each move recomputes the corners from the state saved at the press, and the release ends the
 * drag but leaves the rectangle pending. Enter then hands it to the engine and Escape drops it.
 * The pending flag goes through one setter so that the workspace hears of its changes. The quad is
 * set up with a margin, dragged corner by corner and checked for a valid output size before the
 * engine applies it.
 */
#include <algorithm>
#include <cmath>

#include "filter/PerspectiveCropOps.h"
#include "shell/canvas/CanvasController.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"

// The crop tool: drag a rectangle, move it from inside, resize it by its
// eight handles (5 screen pixels of tolerance), Enter crops the document to
// it and Escape forgets it without touching the document.
namespace zamo {

namespace {

constexpr double CropHandleHalfPx = 5.0;
// A new rectangle this thin or thinner is a click, not a crop.
constexpr float MinimumCropSize = 4;

// These four predicates split a handle into the edges it drags. TopLeft satisfies both MovesLeft
// and MovesTop, an edge handle satisfies one, and Inside and Outside satisfy none.
bool MovesLeft(CropHandle h) {
    return h == CropHandle::TopLeft || h == CropHandle::Left || h == CropHandle::BottomLeft;
}
bool MovesRight(CropHandle h) {
    return h == CropHandle::TopRight || h == CropHandle::Right || h == CropHandle::BottomRight;
}
bool MovesTop(CropHandle h) { return h == CropHandle::TopLeft || h == CropHandle::Top || h == CropHandle::TopRight; }
bool MovesBottom(CropHandle h) {
    return h == CropHandle::BottomLeft || h == CropHandle::Bottom || h == CropHandle::BottomRight;
}

}  // namespace

// Returns left, top, right, bottom in ascending order whichever way the corners were dragged. With
// cropX0_ at 70 and cropX1_ at 50 it gives left 50 and right 70. Code that needs the rectangle
// should read it here, not from the raw fields.
std::array<float, 4> CanvasController::CropRectangle() const {
    return {std::min(cropX0_, cropX1_), std::min(cropY0_, cropY1_), std::max(cropX0_, cropX1_),
            std::max(cropY0_, cropY1_)};
}

CropHandle CanvasController::HitTestCropHandle(float x, float y) const {
    const auto [left, top, right, bottom] = CropRectangle();
    // Turns the screen tolerance into canvas units so that handles feel equally large at every
    // zoom: 2.5 units at scale 2, 10 at scale 0.5. The floor of 0.0001 prevents a division by
    // zero.
    const auto t = static_cast<float>(CropHandleHalfPx / std::max(0.0001, camera_.LogicalScale()));
    if (x < left - t || x > right + t || y < top - t || y > bottom + t) return CropHandle::Outside;
    const bool nearL = std::fabs(x - left) <= t, nearR = std::fabs(x - right) <= t;
    const bool nearT = std::fabs(y - top) <= t, nearB = std::fabs(y - bottom) <= t;
    // Corners are tested before edges, since a point near a corner is also near two edges. On a
    // rectangle so small that opposite edges are both within reach, the earlier test wins, which
    // favours the top left.
    if (nearT && nearL) return CropHandle::TopLeft;
    if (nearT && nearR) return CropHandle::TopRight;
    if (nearB && nearR) return CropHandle::BottomRight;
    if (nearB && nearL) return CropHandle::BottomLeft;
    if (nearL) return CropHandle::Left;
    if (nearR) return CropHandle::Right;
    if (nearT) return CropHandle::Top;
    if (nearB) return CropHandle::Bottom;
    return CropHandle::Inside;
}

void CanvasController::PressCrop(PointF point) {
    const CropHandle handle = HitTestCropHandle(point.X, point.Y);
    cropDragging_ = true;
    cropDragStartX_ = point.X;
    cropDragStartY_ = point.Y;
    // Saves the normalised rectangle before anything below changes it; moves and resizes are
    // measured from this copy.
    cropDragOrig_ = CropRectangle();
    // Handles count only while a crop is pending. Otherwise the corners are leftovers from an
    // earlier crop, and the press starts a new rectangle even if it lands on them.
    if (cropPending_ && handle != CropHandle::Outside) {
        cropDragMode_ = handle == CropHandle::Inside ? CropDragMode::Move : CropDragMode::Resize;
        cropResizeHandle_ = handle;
    } else {
        cropDragMode_ = CropDragMode::New;
        // Both corners start at the press point, so the rectangle has no size until the pointer
        // moves. It is pending already, and ReleaseCrop withdraws that if the drag stays a mere
        // click.
        cropX0_ = cropX1_ = point.X;
        cropY0_ = cropY1_ = point.Y;
        SetCropPending(true);
    }
    Repaint();
}

// Works from the total distance since the press, not from the previous move, so repeated calls add
// up no rounding error and a skipped move does no harm.
void CanvasController::ApplyCropDrag(float x, float y) {
    const float dx = x - cropDragStartX_, dy = y - cropDragStartY_;
    const auto [left, top, right, bottom] = cropDragOrig_;
    switch (cropDragMode_) {
        case CropDragMode::New:
            cropX1_ = x;
            cropY1_ = y;
            break;
        case CropDragMode::Move:
            cropX0_ = left + dx;
            cropY0_ = top + dy;
            cropX1_ = right + dx;
            cropY1_ = bottom + dy;
            break;
        case CropDragMode::Resize:
            // Edges may cross: readers normalise.
            cropX0_ = MovesLeft(cropResizeHandle_) ? left + dx : left;
            cropX1_ = MovesRight(cropResizeHandle_) ? right + dx : right;
            cropY0_ = MovesTop(cropResizeHandle_) ? top + dy : top;
            cropY1_ = MovesBottom(cropResizeHandle_) ? bottom + dy : bottom;
            break;
        case CropDragMode::None: return;
    }
    SetCropPending(true);
    Repaint();
}

// Returns false when no crop drag was running, which leaves the release to others.
bool CanvasController::ReleaseCrop() {
    if (!cropDragging_) return false;
    // Read before the reset below, because the size check applies to new rectangles only.
    const CropDragMode mode = cropDragMode_;
    cropDragging_ = false;
    cropDragMode_ = CropDragMode::None;
    isDrawing_ = false;
    const auto [left, top, right, bottom] = CropRectangle();
    // Both sides must exceed the minimum: 100 by 4 is dropped, 100 by 5 stays. A rectangle resized
    // below that stays pending, but CommitCropRectangle will not apply it.
    if (mode == CropDragMode::New && !(right - left > MinimumCropSize && bottom - top > MinimumCropSize))
        SetCropPending(false);
    Repaint();
    return true;
}

void CanvasController::ClearCropPending() {
    cropDragging_ = false;
    SetCropPending(false);
    cropDragMode_ = CropDragMode::None;
    Repaint();
}

void CanvasController::CommitCropRectangle() {
    if (engine_) {
        const auto [left, top, right, bottom] = CropRectangle();
        if (right - left > MinimumCropSize && bottom - top > MinimumCropSize)
            engine_->ApplyCrop(left, top, right - left, bottom - top);
    }
    // Runs even when nothing was cropped, so Enter on a rectangle that is too small simply
    // discards it.
    ClearCropPending();
}

// Sets only the corners and leaves the pending flag alone. False means there was no engine or no
// selection, and the corners are unchanged.
bool CanvasController::TryInitializeCropFromSelection() {
    if (!engine_) return false;
    const std::optional<MaskBounds> bounds = engine_->Engine().TryGetSelectionBounds();
    if (!bounds) return false;
    cropX0_ = static_cast<float>(bounds->MinX);
    cropY0_ = static_cast<float>(bounds->MinY);
    // The selection's maximum is the last pixel inside it, while a crop edge lies after that
    // pixel: pixels 10 to 19 become edges 10 and 20, a width of 10.
    cropX1_ = static_cast<float>(bounds->MaxX) + 1;
    cropY1_ = static_cast<float>(bounds->MaxY) + 1;
    return true;
}

// True means the key was used. Escape in the perspective tool puts the quad back to its starting
// margin instead of removing it.
bool CanvasController::CropKey(const KeyInput& e) {
    if (tool_ == ToolKind::PerspectiveCrop) {
        if (e.Key == CanvasKey::Escape) {
            InitializePerspectiveCrop();
            Repaint();
            return true;
        }
        if (e.Key == CanvasKey::Enter) {
            CommitPerspectiveCrop();
            return true;
        }
        return false;
    }
    if (tool_ != ToolKind::Crop) return false;
    if (e.Key == CanvasKey::Escape) return CancelCrop();
    if (e.Key == CanvasKey::Enter) return ConfirmCrop();
    return false;
}

bool CanvasController::ConfirmCrop() {
    if (tool_ != ToolKind::Crop || !cropPending_) return false;
    CommitCropRectangle();
    return true;
}

bool CanvasController::CancelCrop() {
    if (tool_ != ToolKind::Crop || !(cropDragging_ || cropPending_)) return false;
    isDrawing_ = false;
    ClearCropPending();
    return true;
}

void CanvasController::SetCropPending(bool pending) {
    // An unchanged value stops here, so the drag code can call this on every move without
    // notifying the workspace again.
    if (pending == cropPending_) return;
    cropPending_ = pending;
    if (workspace_) workspace_->SetCropPending(pending);
}

void CanvasController::UpdateCropCursor(CropHandle handle) {
    const CanvasCursor before = cursor_;
    switch (handle) {
        case CropHandle::Inside:
        case CropHandle::TopLeft:
        case CropHandle::TopRight:
        case CropHandle::BottomRight:
        case CropHandle::BottomLeft: cursor_ = CanvasCursor::Move; break;
        case CropHandle::Top:
        case CropHandle::Bottom: cursor_ = CanvasCursor::SizeNorthSouth; break;
        case CropHandle::Left:
        case CropHandle::Right: cursor_ = CanvasCursor::SizeWestEast; break;
        case CropHandle::Outside: cursor_ = CanvasCursor::Cross; break;
    }
    // Listeners are told only of a real change, and the callback may be unset.
    if (cursor_ != before && CursorChanged) CursorChanged();
}

std::optional<CropPreview> CanvasController::CropPreviewGeometry() const {
    if (!engine_ || !(cropDragging_ || cropPending_)) return std::nullopt;
    const auto [l, t, r, b] = CropRectangle();
    // The preview is clipped to the canvas and its size counts only the part inside: edges at -20
    // and 80 report a width of 80.
    const float left = std::max(0.0f, l), top = std::max(0.0f, t);
    const float right = std::min(static_cast<float>(engine_->CanvasWidth()), r);
    const float bottom = std::min(static_cast<float>(engine_->CanvasHeight()), b);
    const std::optional<PointD> a = camera_.ToScreen(left, top), c = camera_.ToScreen(right, bottom);
    // Written as negated comparisons so that NaN is rejected along with empty and inverted
    // rectangles.
    if (!a || !c || !(c->X - a->X > 0) || !(c->Y - a->Y > 0)) return std::nullopt;
    auto whole = [](float v) { return static_cast<uint32_t>(std::max(0.0f, std::nearbyint(v))); };
    return CropPreview{{a->X, a->Y, c->X - a->X, c->Y - a->Y}, whole(right - left), whole(bottom - top)};
}

void CanvasController::InitializePerspectiveCrop() {
    perspectiveDragIndex_ = -1;
    if (!engine_) {
        perspectiveInitialized_ = false;
        return;
    }
    const double w = engine_->CanvasWidth(), h = engine_->CanvasHeight();
    // Insets the quad by a tenth of each side, at least one unit: on 800 by 600 the corners run
    // from 80, 60 to 720, 540. They are stored clockwise from the top left.
    const double mx = std::max(1.0, w * 0.1), my = std::max(1.0, h * 0.1);
    perspectiveCorners_ = {PointD{mx, my}, PointD{w - mx, my}, PointD{w - mx, h - my}, PointD{mx, h - my}};
    perspectiveInitialized_ = true;
}

void CanvasController::ClearPerspectiveCrop() {
    perspectiveInitialized_ = false;
    perspectiveDragIndex_ = -1;
}

int32_t CanvasController::HitTestPerspectiveCropCorner(double x, double y) const {
    double tolerance = CropHandleHalfPx / std::max(0.0001, camera_.LogicalScale());
    int32_t found = -1;
    for (int32_t i = 0; i < 4; ++i) {
        const double d = std::hypot(perspectiveCorners_[i].X - x, perspectiveCorners_[i].Y - y);
        if (d <= tolerance) {
            // Shrinking the tolerance to the distance just found makes the nearest corner win; at
            // equal distance the later index does.
            found = i;
            tolerance = d;
        }
    }
    return found;
}

void CanvasController::UpdatePerspectiveCropDrag(PointD screen) {
    if (!engine_ || perspectiveDragIndex_ < 0) return;
    const PointF p = camera_.ToCanvasUnclamped(screen.X, screen.Y);
    // Checked before the clamp, which would let a NaN through into the corner.
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
    // A corner dragged beyond the canvas stays on its edge.
    perspectiveCorners_[static_cast<size_t>(perspectiveDragIndex_)] = {
        std::clamp(double(p.X), 0.0, double(engine_->CanvasWidth())),
        std::clamp(double(p.Y), 0.0, double(engine_->CanvasHeight()))};
    Repaint();
}

void CanvasController::CommitPerspectiveCrop() {
    if (!engine_ || !perspectiveInitialized_) return;
    const std::optional<std::pair<int32_t, int32_t>> size =
        PerspectiveCropOps::TryGetOutputSize(perspectiveCorners_, static_cast<int32_t>(engine_->CanvasWidth()),
                                             static_cast<int32_t>(engine_->CanvasHeight()));
    if (!size) {
        // The quad stays for the user to correct.
        if (workspace_) workspace_->ShowStatus("Code.Status.PerspectiveCropTheFourCornersMustFormAConvexNonD");
        return;
    }
    try {
        // Every layer is straightened and cropped in one step, so the layers
        // stay aligned and one undo takes the whole crop back.
        engine_->ApplyPerspectiveCrop(perspectiveCorners_, size->first, size->second);
    } catch (const std::exception& error) {
        if (workspace_) workspace_->ShowStatus("Code.Status.PerspectiveCropFailed0", {error.what()});
    }
    // Reached after success and after a caught failure alike; only the early returns above keep
    // the quad.
    ClearPerspectiveCrop();
    Repaint();
}

}  // namespace zamo
