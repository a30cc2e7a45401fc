/*
 * Runs the crop tool's rectangle and straightening line, and the perspective crop's four corners.
 * Press picks a new, move or resize drag, DragMove recomputes the rectangle from its state at the
 * press, and Release ends the drag. The pending flag outlives the drag until the crop is committed
 * or dropped. Finishing a straightening line turns the image and leaves a pending rectangle to
 * confirm. The perspective corners have their own press, move and release. ToolChanged,
 * DocumentChanged and EngineSwapped discard or restart state that belonged to the former tool or
 * canvas.
 */
#include "shell/canvas/CropController.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

#include "filter/PerspectiveCropOps.h"
#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/CropRatioOps.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

// Measured in screen pixels. The hit tests divide it by the logical scale, so a handle is equally
// easy to grab at any zoom: at scale 2 it reaches 2.5 document pixels.
constexpr double CropHandleHalfPx = 5.0;
// A new rectangle this thin or thinner is a click, not a crop.
constexpr float MinimumCropSize = 4;

// A corner handle satisfies two of these four predicates, a side handle one, and Inside and
// Outside none, so ApplyCropDrag can treat each edge on its own.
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

// The stored corners may be crossed after a drag. This orders them as left, top, right, bottom:
// (50, 80) and (20, 10) give {20, 10, 50, 80}.
std::array<float, 4> CropController::CropRectangle() const {
    return {std::min(cropX0_, cropX1_), std::min(cropY0_, cropY1_), std::max(cropX0_, cropX1_),
            std::max(cropY0_, cropY1_)};
}

CropHandle CropController::HitTestCropHandle(float x, float y) const {
    const auto [left, top, right, bottom] = CropRectangle();
    const auto t = static_cast<float>(CropHandleHalfPx / std::max(0.0001, context_.Camera().LogicalScale()));
    // Points beyond the tolerance band leave here, so each test below needs to look at one axis
    // only.
    if (x < left - t || x > right + t || y < top - t || y > bottom + t) return CropHandle::Outside;
    const bool nearL = std::fabs(x - left) <= t, nearR = std::fabs(x - right) <= t;
    const bool nearT = std::fabs(y - top) <= t, nearB = std::fabs(y - bottom) <= t;
    // Corners come before sides, because a point near a corner is near two sides as well. In a
    // rectangle narrower than the tolerance, left wins over right and top over bottom.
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

void CropController::Press(PointF point) {
    if (context_.ToolOptions().CropStraighten) {
        straightening_ = true;
        lineFrom_ = lineTo_ = point;
        context_.Repaint();
        return;
    }
    const CropHandle handle = HitTestCropHandle(point.X, point.Y);
    // The ratio is fixed for the whole drag; a change of the option takes effect on later drags.
    dragRatio_ = ChosenRatio();
    cropDragging_ = true;
    cropDragStartX_ = point.X;
    cropDragStartY_ = point.Y;
    cropDragOrig_ = CropRectangle();
    // The old corner values remain after a crop is cleared, so the pending flag has to be tested
    // too. Without it a press could grab a rectangle that no longer exists.
    if (cropPending_ && handle != CropHandle::Outside) {
        cropDragMode_ = handle == CropHandle::Inside ? CropDragMode::Move : CropDragMode::Resize;
        cropResizeHandle_ = handle;
    } else {
        cropDragMode_ = CropDragMode::New;
        cropX0_ = cropX1_ = point.X;
        cropY0_ = cropY1_ = point.Y;
        // Pending starts with an empty rectangle; Release takes it back if the drag stays too
        // small.
        SetCropPending(true);
    }
    context_.Repaint();
}

bool CropController::DragMove(const PointerInput& e, std::optional<PointF> point) {
    if (!cropDragging_ && !straightening_) return false;
    // A crop drag goes on beside the canvas.
    const PointF at = point ? *point : context_.Camera().ToCanvasUnclamped(e.Position.X, e.Position.Y);
    if (straightening_) {
        lineTo_ = at;
        context_.Repaint();
        return true;
    }
    ApplyCropDrag(at.X, at.Y, HasAny(e.Modifiers, KeyModifiers::Shift));
    return true;
}

// Works from the press point and the rectangle saved by Press, never from the previous move, so
// rounding does not build up and dragging back restores the start.
void CropController::ApplyCropDrag(float x, float y, bool shift) {
    const float dx = x - cropDragStartX_, dy = y - cropDragStartY_;
    const auto [left, top, right, bottom] = cropDragOrig_;
    // Shift in free mode keeps a square for a new rectangle and the
    // rectangle's own shape for a resize.
    std::optional<double> ratio = dragRatio_;
    if (!ratio && shift && cropDragMode_ == CropDragMode::New) ratio = 1.0;
    // An empty rectangle has no shape to keep, and testing it avoids a division by zero. A 300 x
    // 200 rectangle gives 1.5.
    if (!ratio && shift && cropDragMode_ == CropDragMode::Resize && right > left && bottom > top)
        ratio = double(right - left) / double(bottom - top);
    EngineService* engine = context_.Engine();
    // The ratio helpers take the canvas size, so without an engine even a Shift drag falls through
    // to the free path.
    if (ratio && engine && cropDragMode_ != CropDragMode::None) {
        const auto w = static_cast<float>(engine->CanvasWidth()), h = static_cast<float>(engine->CanvasHeight());
        const CropRatioOps::Frame frame =
            cropDragMode_ == CropDragMode::New
                ? CropRatioOps::Span({cropDragStartX_, cropDragStartY_}, {x, y}, *ratio, w, h)
                : CropRatioOps::Resize(cropDragOrig_,
                                       cropDragMode_ == CropDragMode::Move ? CropHandle::Inside : cropResizeHandle_, dx,
                                       dy, *ratio, w, h);
        std::tie(cropX0_, cropY0_, cropX1_, cropY1_) = std::tuple{frame[0], frame[1], frame[2], frame[3]};
        SetCropPending(true);
        context_.Repaint();
        return;
    }
    // The free path may run past the canvas; the preview and the commit cut the rectangle at its
    // edges.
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
            // With edges at 10 and 50, dragging the left one by 60 stores 70 and 50, which
            // CropRectangle reads as 50 to 70.
            cropX1_ = MovesRight(cropResizeHandle_) ? right + dx : right;
            cropY0_ = MovesTop(cropResizeHandle_) ? top + dy : top;
            cropY1_ = MovesBottom(cropResizeHandle_) ? bottom + dy : bottom;
            break;
        case CropDragMode::None: return;
    }
    SetCropPending(true);
    context_.Repaint();
}

bool CropController::Release() {
    if (straightening_) {
        FinishStraighten();
        return true;
    }
    if (!cropDragging_) return false;
    // Saved before the reset, since the size test below needs to know which kind of drag ended.
    const CropDragMode mode = cropDragMode_;
    cropDragging_ = false;
    cropDragMode_ = CropDragMode::None;
    context_.Pointer.Drawing = false;
    const auto [left, top, right, bottom] = CropRectangle();
    // Both sides must exceed the minimum: 5 x 5 stays, 4 x 100 goes. Only a new rectangle is
    // tested here; CommitCropRectangle checks the size again for moved and resized ones.
    if (mode == CropDragMode::New && !(right - left > MinimumCropSize && bottom - top > MinimumCropSize))
        SetCropPending(false);
    context_.Repaint();
    return true;
}

void CropController::PointerCaptureLost() {
    // A lost capture abandons the line, because finishing it would turn the image. A rectangle
    // drag changes no pixels, so it ends as on a normal release.
    if (straightening_) {
        straightening_ = false;
        context_.Pointer.Drawing = false;
        context_.Repaint();
        return;
    }
    Release();
}

void CropController::ClearCropPending() {
    cropDragging_ = false;
    straightening_ = false;
    // From here on the Original ratio follows the current canvas again.
    straightenedFrom_.reset();
    SetCropPending(false);
    cropDragMode_ = CropDragMode::None;
    context_.Repaint();
}

void CropController::CommitCropRectangle() {
    if (EngineService* engine = context_.Engine()) {
        const auto [left, top, right, bottom] = CropRectangle();
        if (right - left > MinimumCropSize && bottom - top > MinimumCropSize) {
            // The whole pixels the label names: the shown part's size rounded
            // as the label rounds it, from the nearest pixel edge. Truncating
            // the corner and the size apart cropped a row or a column less
            // than the label said.
            const auto span = [](float low, float high, uint32_t extent) {
                const float from = std::max(0.0f, low), to = std::min(static_cast<float>(extent), high);
                // From 10.6 to 20.2 the size is 9.6, rounded to 10, and the start rounds to 11.
                const float size = std::max(1.0f, std::nearbyint(to - from));
                // Rounding start and size separately can overshoot the canvas. With an extent of
                // 101 and a span from 1.5 to 101, they become 2 and 100; the limit moves the start
                // back to 1.
                return std::pair{std::min(std::nearbyint(from), static_cast<float>(extent) - size), size};
            };
            const auto [x, width] = span(left, right, engine->CanvasWidth());
            const auto [y, height] = span(top, bottom, engine->CanvasHeight());
            if (!engine->ApplyCrop(x, y, width, height))
                context_.ShowStatus("Code.Status.NothingToCropTheAreaIsTheWholeCanvas");
        }
    }
    // Reached on every path, so a rectangle too small to crop is dropped as well.
    ClearCropPending();
}

// Only fills in the corners. The caller marks the crop pending when this returns true; on false
// the corners are unchanged.
bool CropController::TryInitializeCropFromSelection() {
    EngineService* engine = context_.Engine();
    if (!engine) return false;
    const std::optional<MaskBounds> bounds = engine->SelectionBounds();
    if (!bounds) return false;
    // The maximum bounds are inclusive pixel indices, hence the + 1: columns 10 to 19 become edges
    // 10 and 20, a width of 10.
    CropRatioOps::Frame frame = {static_cast<float>(bounds->MinX), static_cast<float>(bounds->MinY),
                                 static_cast<float>(bounds->MaxX) + 1, static_cast<float>(bounds->MaxY) + 1};
    // With a ratio chosen, the largest rectangle of it that the selection's
    // bounds hold, so the first crop already has the shape asked for.
    if (const std::optional<double> ratio = ChosenRatio()) frame = CropRatioOps::FitInside(frame, *ratio);
    std::tie(cropX0_, cropY0_, cropX1_, cropY1_) = std::tuple{frame[0], frame[1], frame[2], frame[3]};
    return true;
}

// Returns true when the key was used. In the perspective tool Escape puts the corners back to
// their starting places; in the crop tool Escape and Enter count as unused when there is nothing
// to cancel or confirm.
bool CropController::HandleKey(const KeyInput& e) {
    const ToolKind tool = context_.Tool();
    if (tool == ToolKind::PerspectiveCrop) {
        if (e.Key == CanvasKey::Escape) {
            InitializePerspectiveCrop();
            context_.Repaint();
            return true;
        }
        if (e.Key == CanvasKey::Enter) {
            CommitPerspectiveCrop();
            return true;
        }
        return false;
    }
    if (tool != ToolKind::Crop) return false;
    if (e.Key == CanvasKey::Escape) return CancelCrop();
    if (e.Key == CanvasKey::Enter) return ConfirmCrop();
    return false;
}

bool CropController::ConfirmCrop() {
    if (context_.Tool() != ToolKind::Crop || !cropPending_) return false;
    CommitCropRectangle();
    return true;
}

bool CropController::CancelCrop() {
    if (context_.Tool() != ToolKind::Crop || !(cropDragging_ || cropPending_ || straightening_)) return false;
    // Reset here because ClearCropPending leaves this flag alone, and a cancel may come in the
    // middle of a drag.
    context_.Pointer.Drawing = false;
    ClearCropPending();
    return true;
}

void CropController::SetCropPending(bool pending) {
    // Recorded before the early return, so a crop that is already pending also gets the current
    // canvas size. DocumentChanged compares against it to tell whether the rectangle still fits
    // its canvas.
    if (const EngineService* engine = context_.Engine(); pending && engine)
        pendingCanvas_ = {engine->CanvasWidth(), engine->CanvasHeight()};
    // The workspace hears of changes only, not of every drag move.
    if (pending == cropPending_) return;
    cropPending_ = pending;
    if (ICanvasWorkspace* workspace = context_.Workspace()) workspace->SetCropPending(pending);
}

std::optional<CanvasCursor> CropController::HoverCursor(std::optional<PointF> point) const {
    if (context_.Tool() != ToolKind::Crop || !cropPending_ || !point) return std::nullopt;
    switch (HitTestCropHandle(point->X, point->Y)) {
        case CropHandle::Inside:
        case CropHandle::TopLeft:
        case CropHandle::TopRight:
        case CropHandle::BottomRight:
        case CropHandle::BottomLeft: return CanvasCursor::Move;
        case CropHandle::Top:
        case CropHandle::Bottom: return CanvasCursor::SizeNorthSouth;
        case CropHandle::Left:
        case CropHandle::Right: return CanvasCursor::SizeWestEast;
        case CropHandle::Outside: break;
    }
    // A press outside the rectangle starts a new one, hence the drawing cursor.
    return CanvasCursor::Cross;
}

std::optional<CropPreview> CropController::CropPreviewGeometry() const {
    EngineService* engine = context_.Engine();
    if (!engine || !(cropDragging_ || cropPending_)) return std::nullopt;
    const auto [l, t, r, b] = CropRectangle();
    const float left = std::max(0.0f, l), top = std::max(0.0f, t);
    const float right = std::min(static_cast<float>(engine->CanvasWidth()), r);
    const float bottom = std::min(static_cast<float>(engine->CanvasHeight()), b);
    const CanvasCamera& camera = context_.Camera();
    const std::optional<PointD> a = camera.ToScreen(left, top), c = camera.ToScreen(right, bottom);
    // Written as negated comparisons so that NaN is refused along with empty and reversed extents,
    // such as those of a rectangle wholly beside the canvas.
    if (!a || !c || !(c->X - a->X > 0) || !(c->Y - a->Y > 0)) return std::nullopt;
    auto whole = [](float v) { return static_cast<uint32_t>(std::max(0.0f, std::nearbyint(v))); };
    return CropPreview{{a->X, a->Y, c->X - a->X, c->Y - a->Y}, whole(right - left), whole(bottom - top)};
}

void CropController::ToolChanged() {
    const ToolKind tool = context_.Tool();
    // Must come before the selection is read: clearing afterwards would drop the new pending
    // rectangle.
    ClearCropPending();
    if (tool == ToolKind::Crop && TryInitializeCropFromSelection()) SetCropPending(true);
    if (tool == ToolKind::PerspectiveCrop)
        InitializePerspectiveCrop();
    else
        ClearPerspectiveCrop();
}

void CropController::DocumentChanged() {
    const EngineService* engine = context_.Engine();
    if (!engine) return;
    const std::pair<uint32_t, uint32_t> canvas{engine->CanvasWidth(), engine->CanvasHeight()};
    // The perspective crop's corners start afresh on the new canvas.
    if (perspectiveInitialized_ && perspectiveCanvas_ != canvas) {
        // Restarting the corners resets the drag index, after which ReleasePerspective returns
        // early, so the drawing flag has to be lowered here.
        if (perspectiveDragIndex_ >= 0) context_.Pointer.Drawing = false;
        InitializePerspectiveCrop();
        context_.Repaint();
    }
    // An edit that keeps the canvas size leaves the rectangle in place.
    if (!(cropPending_ || cropDragging_) || pendingCanvas_ == canvas) return;
    context_.Pointer.Drawing = false;
    ClearCropPending();
    if (context_.Tool() == ToolKind::Crop && TryInitializeCropFromSelection()) SetCropPending(true);
}

// Drops the crop without comparing sizes, since even an equally large canvas now belongs to
// another engine. Unlike DocumentChanged, it does not start a rectangle from the selection.
void CropController::EngineSwapped() {
    cropDragging_ = false;
    straightening_ = false;
    straightenedFrom_.reset();
    SetCropPending(false);
    cropDragMode_ = CropDragMode::None;
    // The corners start afresh on the new canvas.
    if (context_.Tool() == ToolKind::PerspectiveCrop)
        InitializePerspectiveCrop();
    else
        ClearPerspectiveCrop();
}

// ---- Ratio and straighten ----

std::optional<double> CropController::ChosenRatio() const {
    EngineService* engine = context_.Engine();
    if (!engine) return std::nullopt;
    // After a straighten, Original means the size before the turn: a 600 x 400 picture keeps 1.5
    // whatever size the turned canvas has.
    const auto [w, h] =
        straightenedFrom_.value_or(std::pair<double, double>(engine->CanvasWidth(), engine->CanvasHeight()));
    return context_.ToolOptions().CropRatio.Ratio(w, h);
}

void CropController::RatioChanged() {
    EngineService* engine = context_.Engine();
    // A drag in progress keeps the ratio taken at its press, so it is not refitted under the
    // pointer.
    if (!engine || !cropPending_ || cropDragging_) return;
    const std::optional<double> ratio = ChosenRatio();
    if (!ratio) return;
    const CropRatioOps::Frame frame = CropRatioOps::Refit(
        CropRectangle(), *ratio, static_cast<float>(engine->CanvasWidth()), static_cast<float>(engine->CanvasHeight()));
    std::tie(cropX0_, cropY0_, cropX1_, cropY1_) = std::tuple{frame[0], frame[1], frame[2], frame[3]};
    context_.Repaint();
}

std::optional<std::pair<PointF, PointF>> CropController::StraightenLine() const {
    if (!straightening_) return std::nullopt;
    return std::pair{lineFrom_, lineTo_};
}

// Gives the turn in degrees, from -45 to 45, that makes the line level or upright, whichever is
// nearer. The folding makes the drawing direction irrelevant: (100, 10) and (-100, -10) both have
// angle 5.7 and give -5.7. The steep line (10, 100) has angle 84.3 and gives 5.7.
double CropController::LevellingTurn(double dx, double dy) {
    double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (angle > 90) angle -= 180;
    if (angle <= -90) angle += 180;
    if (std::fabs(angle) <= 45) return -angle;
    return angle > 0 ? 90 - angle : -90 - angle;
}

void CropController::FinishStraighten() {
    straightening_ = false;
    context_.Pointer.Drawing = false;
    context_.Repaint();
    EngineService* engine = context_.Engine();
    const double dx = lineTo_.X - lineFrom_.X, dy = lineTo_.Y - lineFrom_.Y;
    // A click or a short stroke is no horizon.
    if (!engine || !(std::hypot(dx, dy) > MinimumCropSize)) return;
    // Read before the turn, which may change the canvas size. Both the fitted frame and
    // straightenedFrom_ need the old size.
    const double w = engine->CanvasWidth(), h = engine->CanvasHeight();
    if (!(w > 0 && h > 0)) return;
    // Free keeps the photograph's own shape.
    const double ratio = context_.ToolOptions().CropRatio.Ratio(w, h).value_or(w / h);
    const double turn = LevellingTurn(dx, dy);
    const bool turned = engine->Straighten(turn);
    // When Straighten reports no turn, the frame is fitted for 0 degrees, so the user still gets a
    // rectangle of the chosen ratio.
    const CropRatioOps::Frame frame =
        CropRatioOps::LargestInTurned(w, h, turned ? turn : 0.0, ratio, static_cast<int32_t>(engine->CanvasWidth()),
                                      static_cast<int32_t>(engine->CanvasHeight()));
    std::tie(cropX0_, cropY0_, cropX1_, cropY1_) = std::tuple{frame[0], frame[1], frame[2], frame[3]};
    straightenedFrom_ = std::pair{w, h};
    // Called after the turn so that the new canvas size is recorded; with the old one,
    // DocumentChanged would discard this rectangle.
    SetCropPending(true);
    if (ICanvasWorkspace* workspace = context_.Workspace()) workspace->CropStraightened();
    context_.Repaint();
}

// ---- The perspective crop ----

void CropController::InitializePerspectiveCrop() {
    // Any corner drag ends here, even when there is no engine to take a size from.
    perspectiveDragIndex_ = -1;
    EngineService* engine = context_.Engine();
    if (!engine) {
        perspectiveInitialized_ = false;
        return;
    }
    perspectiveCanvas_ = {engine->CanvasWidth(), engine->CanvasHeight()};
    const double w = engine->CanvasWidth(), h = engine->CanvasHeight();
    const double mx = std::max(1.0, w * 0.1), my = std::max(1.0, h * 0.1);
    // The corners run top-left, top-right, bottom-right, bottom-left, a tenth of the canvas inside
    // its edges. For 800 x 600 they are (80, 60), (720, 60), (720, 540) and (80, 540).
    perspectiveCorners_ = {PointD{mx, my}, PointD{w - mx, my}, PointD{w - mx, h - my}, PointD{mx, h - my}};
    perspectiveInitialized_ = true;
}

void CropController::ClearPerspectiveCrop() {
    perspectiveInitialized_ = false;
    perspectiveDragIndex_ = -1;
}

int32_t CropController::HitTestPerspectiveCropCorner(double x, double y) const {
    double tolerance = CropHandleHalfPx / std::max(0.0001, context_.Camera().LogicalScale());
    int32_t found = -1;
    for (int32_t i = 0; i < 4; ++i) {
        const double d = std::hypot(perspectiveCorners_[i].X - x, perspectiveCorners_[i].Y - y);
        if (d <= tolerance) {
            found = i;
            // Narrowing the tolerance to each hit leaves the nearest corner as the result:
            // distances of 4 and then 2 select the second. On an equal distance the later index
            // wins.
            tolerance = d;
        }
    }
    return found;
}

void CropController::PressPerspective(PointF point) {
    perspectiveDragIndex_ = HitTestPerspectiveCropCorner(point.X, point.Y);
    // A press that misses the corners starts no drag, so the following moves are left to others.
    context_.Pointer.Drawing = perspectiveDragIndex_ >= 0;
}

bool CropController::PerspectiveDragMove(PointD screen) {
    if (context_.Tool() != ToolKind::PerspectiveCrop || perspectiveDragIndex_ < 0) return false;
    EngineService* engine = context_.Engine();
    // From here on the move belongs to the corner drag and is reported as handled, even if the
    // corner cannot be updated.
    if (!engine) return true;
    const PointF p = context_.Camera().ToCanvasUnclamped(screen.X, screen.Y);
    // std::clamp passes NaN through, so without this test it would end up in the corner.
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return true;
    // A corner dragged beyond the canvas stays on its edge.
    perspectiveCorners_[static_cast<size_t>(perspectiveDragIndex_)] = {
        std::clamp(double(p.X), 0.0, double(engine->CanvasWidth())),
        std::clamp(double(p.Y), 0.0, double(engine->CanvasHeight()))};
    context_.Repaint();
    return true;
}

bool CropController::ReleasePerspective() {
    if (perspectiveDragIndex_ < 0) return false;
    perspectiveDragIndex_ = -1;
    context_.Pointer.Drawing = false;
    context_.Repaint();
    return true;
}

void CropController::CommitPerspectiveCrop() {
    EngineService* engine = context_.Engine();
    if (!engine || !perspectiveInitialized_) return;
    const std::optional<std::pair<int32_t, int32_t>> size = PerspectiveCropOps::TryGetOutputSize(
        perspectiveCorners_, static_cast<int32_t>(engine->CanvasWidth()), static_cast<int32_t>(engine->CanvasHeight()));
    if (!size) {
        // The quad stays for the user to correct.
        context_.ShowStatus("Code.Status.PerspectiveCropTheFourCornersMustFormAConvexNonD");
        return;
    }
    try {
        // Every layer is straightened and cropped in one step, so the layers
        // stay aligned and one undo takes the whole crop back.
        engine->ApplyPerspectiveCrop(perspectiveCorners_, size->first, size->second);
    } catch (const std::exception& error) {
        context_.ShowStatus("Code.Status.PerspectiveCropFailed0", {error.what()});
    }
    // A failed crop drops the quad just as a finished one does; Escape or choosing the tool again
    // sets up new corners.
    ClearPerspectiveCrop();
    context_.Repaint();
}

}  // namespace zamo
