#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "document/Point2.h"
#include "shell/canvas/CanvasCursor.h"
#include "shell/canvas/CanvasGeometry.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/canvas/CropHandle.h"

namespace zamo {

class CanvasContext;

enum class CropDragMode : int32_t { None = 0, New = 1, Move = 2, Resize = 3 };

// The crop rectangle as the canvas shows it: clipped to the canvas, in
// control units, with the clipped size in document pixels for its label.
struct CropPreview {
    CanvasRect Rect;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// The crop tools on the canvas. The crop tool drags a rectangle, moves it
// from inside and resizes it by its eight handles (5 screen pixels of
// tolerance); Enter crops the document to it and Escape forgets it without
// touching the document. With a ratio chosen (or Shift held: a square for a
// new rectangle, the rectangle's own shape for a resize) the rectangle
// keeps it and stays on the canvas. In straighten mode a drag draws a
// line along a horizon (or an upright): the document turns to make it level
// (upright) and the crop becomes the largest rectangle of the ratio (free:
// the canvas's own) that the turned image fills. The perspective crop's four corners (top-left,
// top-right, bottom-right, bottom-left, document pixels) start 10 % inside
// the canvas and are dragged onto a skewed object; Enter straightens the quad
// into an upright rectangle and crops to it, Escape puts the corners back.
class CropController {
public:
    explicit CropController(CanvasContext& context) : context_(context) {}
    CropController(const CropController&) = delete;
    CropController& operator=(const CropController&) = delete;

    const CanvasContext& Context() const { return context_; }

    bool IsCropPending() const { return cropPending_; }
    bool IsCropDragging() const { return cropDragging_; }
    // The rectangle, normalised: left, top, right, bottom (document pixels).
    std::array<float, 4> CropRectangle() const;
    CropHandle HitTestCropHandle(float x, float y) const;
    // Crops the document to the pending rectangle when it is wider and higher
    // than 4 pixels, then forgets it.
    void CommitCropRectangle();
    void ClearCropPending();
    // Enter and Escape with the crop tool: crop to the pending rectangle,
    // respectively forget it (or the one being dragged); false when there is
    // nothing to do, so the key goes on.
    bool ConfirmCrop();
    bool CancelCrop();
    // The rectangle becomes the selection's bounds (with a ratio chosen, the
    // largest rectangle of it centred in them); false without a selection
    // that selects anything.
    bool TryInitializeCropFromSelection();
    // None while no rectangle is dragged or pending, or it lies off the canvas.
    std::optional<CropPreview> CropPreviewGeometry() const;
    // A new ratio reshapes the pending rectangle about its centre, keeping
    // its area as far as the canvas allows.
    void RatioChanged();
    // The straighten line being drawn (document pixels), or none.
    std::optional<std::pair<PointF, PointF>> StraightenLine() const;
    // The clockwise turn (degrees) that makes a line of this direction level,
    // or upright when it is steeper than 45 degrees.
    static double LevellingTurn(double dx, double dy);

    bool IsPerspectiveCropInitialized() const { return perspectiveInitialized_; }
    const std::array<PointD, 4>& PerspectiveCropCorners() const { return perspectiveCorners_; }
    void InitializePerspectiveCrop();
    void ClearPerspectiveCrop();
    // The nearest corner within 5 screen pixels (the later at equal
    // distance), or -1.
    int32_t HitTestPerspectiveCropCorner(double x, double y) const;
    void CommitPerspectiveCrop();

    // ---- The gestures ----

    // The crop tool's press, the drag (also beside the canvas) and the
    // release; false when no rectangle is dragged.
    void Press(PointF point);
    bool DragMove(const PointerInput& e, std::optional<PointF> point);
    bool Release();
    // A lost pointer grab: a rectangle stays where it was dragged to, a
    // straighten line is dropped without turning anything.
    void PointerCaptureLost();
    // The perspective crop's press on a corner, its drag and release.
    void PressPerspective(PointF point);
    bool PerspectiveDragMove(PointD screen);
    bool ReleasePerspective();
    // Enter and Escape with either crop tool.
    bool HandleKey(const KeyInput& e);
    // The cursor over the pending rectangle's handles with the crop tool.
    std::optional<CanvasCursor> HoverCursor(std::optional<PointF> point) const;
    // The crop tool starts from the selection's bounds, the perspective crop
    // from its corners; other tools leave neither pending.
    void ToolChanged();
    void EngineSwapped();
    // The document changed: a rectangle drawn on a canvas of another size (an
    // image or canvas size, a turn, an undo or a redo of one since) no longer
    // frames what it framed, and is dropped as a tool change drops it; the
    // perspective crop's corners start afresh.
    void DocumentChanged();

private:
    // Every change of cropPending_ goes through here, so the workspace hears it.
    void SetCropPending(bool pending);
    void ApplyCropDrag(float x, float y, bool shift);
    // The ratio the chosen option gives on this canvas (the canvas before a
    // straighten for Original), or none when free.
    std::optional<double> ChosenRatio() const;
    // Turns the document along the drawn line and leaves the largest crop
    // the turned image fills pending.
    void FinishStraighten();

    CanvasContext& context_;
    // Two opposite corners in any order, and the gesture's start.
    float cropX0_ = 0, cropY0_ = 0, cropX1_ = 0, cropY1_ = 0;
    bool cropDragging_ = false;
    bool cropPending_ = false;
    // The canvas size the pending rectangle was drawn on.
    std::pair<uint32_t, uint32_t> pendingCanvas_{};
    CropDragMode cropDragMode_ = CropDragMode::None;
    CropHandle cropResizeHandle_ = CropHandle::Outside;
    float cropDragStartX_ = 0, cropDragStartY_ = 0;
    std::array<float, 4> cropDragOrig_{};
    // The chosen ratio when the drag began.
    std::optional<double> dragRatio_;
    // The canvas size before the straighten that left the pending crop.
    std::optional<std::pair<double, double>> straightenedFrom_;
    bool straightening_ = false;
    PointF lineFrom_{}, lineTo_{};
    std::array<PointD, 4> perspectiveCorners_{};
    bool perspectiveInitialized_ = false;
    // The canvas size the corners were placed on.
    std::pair<uint32_t, uint32_t> perspectiveCanvas_{};
    int32_t perspectiveDragIndex_ = -1;
};

}  // namespace zamo
