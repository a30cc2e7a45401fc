#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/Point2.h"
#include "engine/SelectionOps.h"
#include "shell/canvas/CanvasGeometry.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/canvas/ISegmentationProvider.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/mvvm/Task.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

class CanvasContext;

// What the selection gesture in progress shows, in control units (unrotated
// view): a marquee, an ellipse's bounds, or the lasso or polygon so far with
// the rubber band from its last point to the pointer.
struct SelectionGesturePreview {
    enum class Shape : int32_t { None, Rectangle, Ellipse, Polyline };
    Shape Kind = Shape::None;
    CanvasRect Box;
    std::vector<PointD> Points;
    std::optional<PointD> RubberBandEnd;
};

// The selection gestures of the canvas: rectangle, ellipse and lasso drags,
// the polygon and magnetic lasso clicks, the magic wand, Smart Select and
// Vision Select, quick-mask painting with the brush tools, moving the
// selected pixels, and the marching ants' phase. Escape, a lost pointer grab
// and a document switch drop a gesture without touching the selection.
class SelectionController {
public:
    explicit SelectionController(CanvasContext& context);
    ~SelectionController();
    SelectionController(const SelectionController&) = delete;
    SelectionController& operator=(const SelectionController&) = delete;

    // Shift adds, Alt subtracts, both intersect, otherwise the new selection
    // replaces the old one.
    static SelectionMode GetSelectionMode(KeyModifiers modifiers);
    // The rectangle, ellipse and lasso: the selections made by one drag.
    static bool IsDragSelectionTool(ToolKind tool);
    static bool IsSegmentationTool(ToolKind tool);

    bool IsSelecting() const { return isSelecting_; }
    // The lasso path or the polygon clicks so far, canvas pixels.
    const std::vector<std::pair<uint32_t, uint32_t>>& SelectionPolygon() const { return selectionPolygon_; }
    bool IsQuickMaskDragging() const { return quickMaskDragging_; }
    // The current selection came from segmentation or an AI removal area.
    bool LastSelectionIsAi() const { return lastSelectionIsAi_; }
    // The marching ants' dash phase, 0..7; the 50 ms ants timer steps it
    // while a selection shows or a selection gesture runs.
    uint32_t MarchingAntsOffset() const { return marchingAntsOffset_; }
    void StepMarchingAnts();
    SelectionGesturePreview SelectionPreview() const;

    // The object segmenter of Smart Select and Vision Select (shared with
    // the run in flight); none: those tools select nothing.
    void SetSegmentationProvider(std::shared_ptr<ISegmentationProvider> provider) {
        segmentation_ = std::move(provider);
    }

    // Tells the views that the engine's selection changed.
    void SelectionChanged(bool byAi);
    // An AI area waiting for Apply is shown as the selection, unannounced.
    void ShowAiArea() { lastSelectionIsAi_ = true; }
    // The selection is gone: no AI tint stays.
    void ForgetAiSelection() { lastSelectionIsAi_ = false; }

    // ---- The gestures ----

    // With the quick mask on, the brush tools paint it; false otherwise.
    bool PressQuickMask(const PointerInput& e, PointF point);
    // The selection tools' press; false when the tool is not theirs.
    bool PressSelectionTool(const PointerInput& e, PointF point);
    // The drag of a quick-mask stroke or a selection drag; false without one.
    bool DragMove(std::optional<PointF> point);
    bool Release(const PointerInput& e);
    // Escape: puts lifted pixels back, or cancels the quick mask, or drops
    // the selection gesture; false when none of them is under way.
    bool Escape();
    // The pointer grab was taken away mid-gesture (a popup, another window):
    // a selection drag is dropped, lifted pixels go back.
    void PointerCaptureLost();
    // A polygon or drag of the previous tool does not carry over.
    void ToolChanged();
    void EngineSwapped();
    // Drops the selection gesture in progress without selecting anything.
    void CancelSelectionGesture();
    // The ants step only while the canvas shows.
    void SetViewVisible(bool visible);

    // ---- Moving selected pixels ----

    bool IsMovingSelection() const { return movingSelection_; }
    // The move tool's press: lifts the selected pixels under the point, or,
    // with no selection there, takes the whole active layer, or a copy of it
    // made first when `duplicate` is set (Alt with the held move).
    void BeginMovePress(PointF point, bool duplicate = false);
    // The lifted pixels or the layer follow the pointer (`unclamped`, which
    // may lie beyond the canvas, for the layer); false when nothing moves.
    bool MoveDragMove(std::optional<PointF> point, PointF unclamped);
    bool ReleaseMove();
    // The move tool's arrow keys: the selected pixels, or with none the
    // layer, move by one canvas pixel (ten with Shift), as a drag of that
    // length would, one step each; false for other keys and tools.
    bool NudgeKey(const KeyInput& e);
    // Puts lifted pixels or the layer back (Escape, a lost grab, a document
    // switch).
    void CancelMoveGesture();
    // The lifted pixels where the drag has taken them, in control units.
    struct FloatingMovePreview {
        CanvasRect Rect;
        std::span<const uint8_t> Pixels;
        uint32_t Width = 0;
        uint32_t Height = 0;
    };
    std::optional<FloatingMovePreview> MovePreview() const;

private:
    void PolygonClick(const PointerInput& e, PointF point);
    void PaintQuickMaskAt(PointF point, KeyModifiers modifiers);
    // Smart Select and Vision Select: a click (a point prompt) or a drag (a
    // box prompt) asks the object segmenter for the object's mask.
    void StartSegmentation(PointF start, PointF end, bool merge);
    Task<void> RunSegmentation(SegmentationPrompt prompt, std::optional<std::vector<uint8_t>> existing);

    CanvasContext& context_;
    bool isSelecting_ = false;
    std::vector<std::pair<uint32_t, uint32_t>> selectionPolygon_;
    bool lastSelectionIsAi_ = false;
    bool quickMaskDragging_ = false;
    bool movingSelection_ = false;
    // The whole layer the move tool drags: where the drag and the layer
    // started.
    struct LayerMove {
        PointF Start;
        float X = 0, Y = 0;
        float LastX = 0, LastY = 0;
    };
    std::optional<LayerMove> layerMove_;
    // A text or shape layer with no selection under the point moves whole,
    // and a group always does: their pixels cannot be lifted.
    bool MovesWhole(PointF point) const;
    void BeginLayerMove(PointF point, bool duplicate);
    uint32_t marchingAntsOffset_ = 0;
    std::unique_ptr<IUiTimer> antsTimer_;
    std::shared_ptr<ISegmentationProvider> segmentation_;
};

}  // namespace zamo
