#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brush/PressureCurve.h"
#include "core/Event.h"
#include "document/FreeTransformParams.h"
#include "document/Rgba.h"
#include "document/VectorShape.h"
#include "engine/Engine.h"
#include "engine/PuppetWarpTool.h"
#include "engine/SelectionOps.h"
#include "shell/canvas/CanvasBackdrop.h"
#include "shell/canvas/CanvasCamera.h"
#include "shell/canvas/CanvasContextMenu.h"
#include "shell/canvas/CanvasGeometry.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/canvas/ClonePreviewCache.h"
#include "shell/canvas/DisplayScalePreviews.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/ISegmentationProvider.h"
#include "shell/canvas/PenPressure.h"
#include "shell/canvas/PendingStrokeSample.h"
#include "shell/canvas/ShapeConstruction.h"
#include "shell/canvas/TextOverlayGeometry.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/mvvm/Task.h"
#include "shell/tools/TextEditSession.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

class EngineService;
class ICanvasWorkspace;
class SvgEditController;
struct SvgOverlayItem;
class Layer;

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

// The cursor the canvas shows.
enum class CanvasCursor : int32_t {
    Arrow,
    IBeam,
    Cross,
    Move,
    Forbidden,
    Hand,
    Eyedropper,
    Bucket,
    SizeNorthSouth,
    SizeWestEast
};

// Which part of the pending crop rectangle lies under a point.
enum class CropHandle : int32_t {
    Outside = 0,
    Inside = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Right = 5,
    BottomRight = 6,
    Bottom = 7,
    BottomLeft = 8,
    Left = 9
};

enum class CropDragMode : int32_t { None = 0, New = 1, Move = 2, Resize = 3 };

// Where the clone stamp takes from, on screen (control units): the source
// marker, the sample point under the pointer and the brush footprint.
struct CloneOverlayGeometry {
    std::optional<PointD> Source;
    std::optional<PointD> Sample;
    std::optional<PointD> Pointer;
    double FootprintRadius = 1;
    double CoreRadius = 1;
    bool HasSource = false;
    // The next click chooses the source.
    bool Armed = false;
    bool Drawing = false;
    // The source pixels a dab would copy, Edge x Edge straight RGBA, drawn
    // half transparent in a square of side PreviewSize about the pointer;
    // null while armed, without a source or off the canvas.
    const std::vector<uint8_t>* Preview = nullptr;
    int32_t PreviewEdge = 0;
    uint64_t PreviewGeneration = 0;
    double PreviewSize = 2;
};

// The part of the free-transform frame a point grabs is a VectorEditHandle
// (never its endpoints).
using TransformHandle = VectorEditHandle;

// The free-transform frame on screen (control units): the mapped corners,
// the rotate handle above the top edge and the transformed pivot.
struct TransformFrame {
    PointD TopLeft, TopRight, BottomRight, BottomLeft;
    PointD RotateHandle;
    PointD Centre;
};

// What a perspective, grid or liquify session shows, on screen (control
// units): the frame and grid lines (the outer ones in the accent), the
// square handles (the grid's corners filled) and the liquify stamps' rings.
struct TransformModeOverlay {
    struct Line {
        PointD From, To;
        bool Outer = true;
    };
    struct Handle {
        PointD At;
        bool Corner = false;
    };
    struct Ring {
        PointD Centre;
        double Radius = 1;
    };
    std::vector<Line> Lines;
    std::vector<Handle> Handles;
    std::vector<Ring> Rings;
};

// The crop rectangle as the canvas shows it: clipped to the canvas, in
// control units, with the clipped size in document pixels for its label.
struct CropPreview {
    CanvasRect Rect;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// The canvas without pixels on screen: the document it shows, its camera,
// the state of every pointer and key gesture, and the stroke queue that
// turns a drag into timed 16 ms engine batches. The widget forwards its
// toolkit events here and paints what this object says.
//
// User-interface thread only, except that the engine's Changed may arrive
// from a worker: the repaint is then posted to the dispatcher.
class CanvasController {
public:
    CanvasController(IUiDispatcher& ui, const ICanvasClock& clock);
    ~CanvasController();
    CanvasController(const CanvasController&) = delete;
    CanvasController& operator=(const CanvasController&) = delete;

    // ---- Bindings ----

    EngineService* Engine() const { return engine_; }
    // The engine swap: every gesture is dropped and the new document opens
    // fitted. The engine is borrowed: unbind it before it is destroyed.
    void SetEngine(EngineService* engine);
    ICanvasWorkspace* Workspace() const { return workspace_; }
    void SetWorkspace(ICanvasWorkspace* workspace);

    // The widget is shown or hidden: timers run only while it shows.
    void SetViewVisible(bool visible);
    bool ViewVisible() const { return viewVisible_; }
    // The control's size.
    void SetViewport(double width, double height) { camera_.SetViewport(width, height); }

    CanvasCamera& Camera() { return camera_; }
    const CanvasCamera& Camera() const { return camera_; }

    // ---- Properties ----

    ToolKind Tool() const { return tool_; }
    void SetTool(ToolKind tool);
    Rgba StrokeColor{0, 0, 0, 255};
    float StrokeSize = 20;
    Rgba SecondaryColor{255, 255, 255, 0};
    Rgba BackgroundColor{255, 255, 255, 0};
    bool SpeedDynamics = false;
    double DynamicsAmount = 25;
    bool Stabilizer = false;
    double StabilizerAmount = 50;
    CanvasBackdrop Backdrop = CanvasBackdrop::Checker;
    bool ScrollInvert = false;
    bool ShowLayerName = false;
    bool ShowGuides = true;
    bool DebugOverlay = false;
    bool PressureSensitivity = true;
    // Shapes a pen's pressure; none is linear.
    std::optional<PressureCurve> PenPressureCurve;

    // ---- Input ----

    // Each returns whether the event was handled.
    bool OnPointerPressed(const PointerInput& e);
    bool OnPointerMoved(const PointerInput& e);
    bool OnPointerReleased(const PointerInput& e);
    // SVG edit mode's controller, made at first use; none without a workspace.
    SvgEditController* Svg();
    // What the canvas draws over the document in SVG edit mode.
    std::vector<SvgOverlayItem> SvgOverlay();
    // The key is the SVG edit controller's now (it wins over window keys).
    bool WouldHandleSvgKey(const KeyInput& e);
    void OnPointerEntered(const PointerInput& e);
    void OnPointerExited();
    // One wheel step: the sign of the vertical delta decides the direction.
    bool OnPointerWheel(PointD position, double verticalDelta);
    bool OnKeyDown(const KeyInput& e);
    bool OnKeyUp(const KeyInput& e);
    void OnLostFocus();

    // ---- What the canvas shows ----

    CanvasCursor Cursor() const { return cursor_; }
    bool IsToolCompatibleWithActiveLayer() const;
    void UpdateCursorForToolCompatibility();
    std::optional<PointD> CurrentPointerPosition() const { return currentPointerPos_; }
    float LastPressure() const { return pressure_.LastPressure(); }
    bool IsDrawing() const { return isDrawing_; }
    bool IsPanning() const { return isPanning_; }
    bool IsSpacePanArmed() const { return spacePanArmed_; }
    bool IsResizingBrush() const { return isResizingBrush_; }
    // The deferred stroke, not yet handed to the engine, and where it starts.
    const std::vector<PendingStrokeSample>& DeferredStrokePath() const { return deferredStrokePath_; }
    const std::optional<PendingStrokeSample>& LastSubmittedStrokeSample() const { return lastSubmittedStrokeSample_; }
    const std::vector<PendingStrokeSample>& PendingStrokeSamples() const { return pendingStrokeSamples_; }
    // The deferred stroke in control space (unrotated view): from the last
    // sample the engine got, through every deferred sample that maps.
    std::vector<PointD> DeferredPreviewPolyline() const;
    bool StrokeRealtimeThrottled() const { return strokeRealtimeThrottled_; }
    // The smoothed flush cost of this document and whether its strokes are
    // deferred; the next stroke starts from them.
    double StrokeFrameCostMs() const { return strokeFrameCostMs_; }
    bool IsStrokeDeferred() const { return documentStrokeDeferred_; }
    bool IsStrokeTimerActive() const;

    // ---- Stroke frames ----

    // The 16 ms tick: flushes the queue and steps a flick.
    void OnStrokeFrame();
    void FlushPendingStroke();
    void SubmitDeferredStroke();

    // ---- Selection gestures (CanvasController.Selection.cpp) ----

    // Shift adds, Alt subtracts, both intersect, otherwise the new selection
    // replaces the old one.
    static SelectionMode GetSelectionMode(KeyModifiers modifiers);
    // The rectangle, ellipse and lasso: the selections made by one drag.
    static bool IsDragSelectionTool(ToolKind tool);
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
    // The pointer grab was taken away mid-gesture (a popup, another window):
    // a selection drag is dropped, a quick-mask or crop drag ends.
    void OnPointerCaptureLost();

    // ---- Moving selected pixels (CanvasController.Selection.cpp) ----

    bool IsMovingSelection() const { return movingSelection_; }
    // The lifted pixels where the drag has taken them, in control units.
    struct FloatingMovePreview {
        CanvasRect Rect;
        std::span<const uint8_t> Pixels;
        uint32_t Width = 0;
        uint32_t Height = 0;
    };
    std::optional<FloatingMovePreview> MovePreview() const;

    // ---- Crop (CanvasController.Crop.cpp) ----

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
    // The rectangle becomes the selection's bounds; false without a selection
    // that selects anything.
    bool TryInitializeCropFromSelection();
    // None while no rectangle is dragged or pending, or it lies off the canvas.
    std::optional<CropPreview> CropPreviewGeometry() const;

    // The perspective crop: four corners (top-left, top-right, bottom-right,
    // bottom-left, document pixels) start 10 % inside the canvas and are
    // dragged onto a skewed object; Enter straightens the quad into an
    // upright rectangle and crops to it, Escape puts the corners back.
    bool IsPerspectiveCropInitialized() const { return perspectiveInitialized_; }
    const std::array<PointD, 4>& PerspectiveCropCorners() const { return perspectiveCorners_; }
    void InitializePerspectiveCrop();
    // The nearest corner within 5 screen pixels (the later at equal
    // distance), or -1.
    int32_t HitTestPerspectiveCropCorner(double x, double y) const;
    void CommitPerspectiveCrop();

    // ---- Free transform (CanvasController.Transform.cpp) ----

    // One session over the active layer while the tool is Transform: the
    // handles move, scale and rotate it about its centre, previewed live on
    // the layer; Enter applies it as one history entry, Escape puts the
    // exact pixels back.
    bool IsTransformActive() const { return transformActive_; }
    bool IsTransformDragging() const { return transformDragging_; }
    // The transform as it stands, with the pivot at the frame's centre.
    FreeTransformParams CurrentFreeTransform() const;
    // left, top, right, bottom in document pixels.
    const std::array<float, 4>& TransformBounds() const { return transformBounds_; }
    void InitializeTransformSession();
    bool HasPendingTransformChange() const;
    std::optional<TransformFrame> TransformedFrame() const;
    TransformHandle HitTestTransformHandle(PointD screen) const;
    // Commits a pending change (one entry) or drops the preview, closes the
    // session and hands over to the move tool.
    void ApplyTransform();
    // Restores the untouched layer, closes the session and hands over to the
    // move tool.
    void CancelTransform();
    // Back to rest with the session still open.
    void ResetTransform();

    // The session's modes: the free transform, four free corners, a 4 x 4,
    // 3 x 3 or 7 x 7 grid of points, and liquify stamps along a drag. Each
    // previews live and applies as one entry named after it.
    enum class TransformMode : int32_t { Free = 0, Perspective = 1, Warp = 2, Cage = 3, Liquify = 4, Mesh = 5 };
    TransformMode CurrentTransformMode() const { return transformMode_; }
    // Starts the mode afresh, dropping the work of the one before; refused
    // while the selection's outline transforms.
    void SwitchTransformMode(TransformMode mode);
    // The menu's mirror and quarter turn: the free mode's values change and
    // it becomes the mode.
    void MirrorTransform(bool horizontal);
    void RotateTransformQuarter(bool clockwise);
    // Document pixels: the perspective corners (top-left, top-right,
    // bottom-right, bottom-left) and the grid at rest and as dragged.
    const std::array<PointD, 4>& TransformCorners() const { return transformCorners_; }
    const std::vector<PointD>& WarpRestPoints() const { return warpSrc_; }
    const std::vector<PointD>& WarpPoints() const { return warpDst_; }
    int32_t DeformPointsPerAxis() const { return deformPointsPerAxis_; }
    const std::vector<Engine::LiquifyStamp>& LiquifyStamps() const { return liquifyStamps_; }
    // None in the free mode or without a session.
    std::optional<TransformModeOverlay> TransformModeOverlayGeometry() const;

    // ---- Context menus (CanvasController.ContextMenus.cpp) ----

    // Built anew at each right press: with the Transform tool the session's
    // modes, mirrors, turns, Apply and Reset; with any other tool the active
    // layer's, the clipboard's, the transform and the selection commands of
    // the workspace (none without a workspace).
    std::vector<CanvasMenuItem> BuildTransformContextMenu();
    std::vector<CanvasMenuItem> BuildCanvasContextMenu();
    std::vector<CanvasMenuItem> BuildContextMenu();
    // Asked to open the menu at a right press (control units); the
    // eyedropper keeps its right press.
    std::function<void(PointD)> ContextMenuRequested;

    // ---- Puppet warp (CanvasController.PuppetWarp.cpp) ----

    // A press with the PuppetWarp tool opens the engine's session on the
    // active layer (the selection is the region warped), then grabs the pin
    // under the pointer or drops a new one; a drag moves the pin with a live
    // preview and the release commits the gesture as one "Puppet Warp" entry.
    // Leaving the tool, or a document switch, ends the session.
    bool IsPuppetWarpDragging() const { return puppetWarpDragging_; }
    // The nearest pin (its target) within 6 screen pixels of the document
    // point, the later at equal distance; -1 for none.
    int32_t HitTestPuppetWarpPin(float canvasX, float canvasY) const;
    // The mesh and the pins on screen (control units), at the pins' targets.
    struct PuppetWarpOverlayGeometry {
        std::vector<PointD> Pins;
        std::vector<std::pair<PointD, PointD>> MeshEdges;
    };
    std::optional<PuppetWarpOverlayGeometry> PuppetWarpOverlay() const;
    static constexpr double PuppetWarpHandleHalfPx = 6;

    // ---- Vector shape selection (CanvasController.VectorSelect.cpp) ----

    // With the VectorSelect tool a click selects the shape under the pointer
    // (repeated clicks cycle through overlapping shapes, on any vector
    // layer), and a drag of the selected shape's handles moves, resizes or
    // rotates it, or moves a line's ends; the release commits one entry.
    // Nothing is written before the release, so Escape, a lost grab or a
    // document switch leave the document as it was.
    int32_t SelectedShapeIndex() const { return selectedShapeIndex_; }
    // Selects the active layer's shape at `index` (-1, or an index it has no
    // shape for, selects none) as a click would, without a drag.
    void SelectVectorShape(int32_t index);
    bool IsVectorDragging() const { return vectorDrag_.has_value(); }
    // The selected shape's frame and handles on screen (control units).
    struct VectorSelectionGeometry {
        bool LineLike = false;
        // The rotated painted bounds: top-left, top-right, bottom-right,
        // bottom-left.
        std::array<PointD, 4> Frame{};
        // Eight square handles for a box, the two ends for a line.
        std::vector<PointD> Handles;
        PointD StemStart, RotateHandle;
    };
    std::optional<VectorSelectionGeometry> VectorSelectionOverlay() const;
    // The outline of the shape as the drag leaves it: two points for a line,
    // the closed rotated box otherwise.
    std::vector<PointD> VectorDragPreviewOutline() const;
    // The port the dragged connector end snaps to, on screen.
    std::optional<PointD> ConnectorSnapMarker() const;
    // The four ports of every shape but connectors and free paths on a
    // connectable active layer, on screen; the one a dragged connector end
    // snaps to is marked.
    struct PortMarker {
        PointD At;
        bool SnapTarget = false;
    };
    std::vector<PortMarker> ConnectionPorts() const;
    // Told the selected index whenever the canvas changes it (-1: none).
    std::function<void(int32_t)> VectorShapeSelectionChanged;

    // ---- Pointer rings (CanvasController.Overlays.cpp) ----

    // The painting and retouch tools' footprint about the pointer (or where
    // a Shift-drag resize started), never under 2 units across the radius.
    struct PointerRing {
        PointD Centre;
        double Radius = 0;
    };
    std::optional<PointerRing> BrushRing() const;
    // The eyedropper's sampled square about the pixel under the pointer, in
    // control units; none for a one-pixel sample.
    std::optional<CanvasRect> EyedropperSquare() const;
    // The gradient being dragged, in control units: from the start, the
    // brush colour's end, to the pointer, the secondary colour's; the radial
    // kind also rings the start once the drag is longer than one unit.
    struct GradientDrag {
        PointD Start, End;
        Rgba StartColor{}, EndColor{};
        std::optional<double> Radius;
    };
    std::optional<GradientDrag> GradientDragPreview() const;

    // ---- Shape tools (CanvasController.Clone.cpp) ----

    // The box of the shape drag in progress, as the release would commit it.
    std::optional<ShapeDrag> ShapeDragBox() const;
    // A line or arrow dragged with Shift shows its snapped angle in whole
    // degrees ("45°") beside the pointer: the text, its top-left corner on
    // screen and its pixel size (CanvasController.Overlays.cpp).
    struct AngleLabel {
        std::string Text;
        PointD At;
        double FontSize = 14;
    };
    std::optional<AngleLabel> ShapeAngleLabel() const;

    // The eyedropper: the composite colour at the document point (averaged
    // over the sample square) becomes the secondary colour, or the brush
    // colour through ColorPicked and the workspace. Off the canvas nothing.
    void PickColor(float x, float y, bool isSecondary);
    std::function<void(Rgba)> ColorPicked;

    // ---- Clone stamp and recolor (CanvasController.Clone.cpp) ----

    // None unless the clone stamp is the tool.
    std::optional<CloneOverlayGeometry> CloneOverlay() const;

    // ---- Smart selection (CanvasController.Segmentation.cpp) ----

    static bool IsSegmentationTool(ToolKind tool);
    // The object segmenter of Smart Select and Vision Select (shared with
    // the run in flight); none: those tools select nothing.
    void SetSegmentationProvider(std::shared_ptr<ISegmentationProvider> provider) {
        segmentation_ = std::move(provider);
    }

    // ---- Removal tools (CanvasController.Removal.cpp) ----

    static bool IsRemovalTool(ToolKind tool);
    // The points brushed so far, canvas pixels.
    const std::vector<std::pair<uint32_t, uint32_t>>& RemovalPoints() const { return removalPoints_; }
    // An AI removal area waiting for the panel's Apply: its points, the brush
    // radius (document pixels) and the tool that made it.
    const std::vector<std::pair<uint32_t, uint32_t>>& PendingRemovalPoints() const { return pendingPinkPoints_; }
    float PendingRemovalRadius() const { return pendingPinkRadiusPx_; }
    ToolKind PendingRemovalTool() const { return pendingPinkTool_; }
    // The brushed path on screen (control units) and the brush's width there:
    // the stroke being brushed, else the AI area waiting for Apply.
    struct RemovalPath {
        std::vector<PointD> Points;
        double Width = 2;
        bool Pending = false;
    };
    std::optional<RemovalPath> RemovalOverlay() const;
    // 255 inside the brush's discs about the points and, from three points
    // on, inside the polygon they enclose.
    static std::vector<uint8_t> BuildRemovalMask(std::span<const std::pair<uint32_t, uint32_t>> points, uint32_t width,
                                                 uint32_t height, float radius);

    // ---- Text editing (CanvasController.Text.cpp) ----

    // The text being edited, or null. A click of the text tool opens it on
    // the text layer under the point or as a new text there; Control+Enter,
    // another tool or another click of the text tool commits it as one
    // history entry; Escape or a document switch puts the layer back.
    // The text edit in progress: the workspace's (so every view sees the
    // same session), or the canvas's own without a workspace.
    TextEditSession* ActiveTextEdit() const { return TextEdit().get(); }
    void BeginTextEdit(float x, float y);
    // Opens the text layer for editing (an open edit of another layer is
    // committed first); false when it is no editable text layer, which the
    // status line then says.
    bool BeginTextEditLayer(uint64_t layerId);
    // How the edit ended; none when no text was being edited.
    std::optional<TextEditEnd> CommitTextEdit();
    bool CancelTextEdit();
    // The text input box's side of the edit: its whole text and selection
    // (positions in that text), and its selection alone. Each change of the
    // text goes to the layer at once.
    bool ApplyEditorText(std::u16string_view text, int32_t anchor, int32_t caret);
    void SelectText(int32_t anchor, int32_t caret);
    // The caret one laid-out line up (-1) or down (+1), keeping its column
    // over a run of moves, and to the start or end of its laid-out line;
    // false when the layout gives no answer.
    bool MoveTextCaretVertically(int32_t direction, bool extend);
    bool MoveTextCaretToLineEdge(bool end, bool extend);
    // Draws the session's text, style and runs into the layer again.
    void PushTextDraft();
    // Where the input box sits (control coordinates): the caret's line, at
    // least 1 x 20, else the text's layout box, at least 120 x 28.
    std::optional<RectF> TextInputHostRect() const;
    bool IsTextTransformDragging() const { return textTransform_.has_value(); }
    bool IsTextSelectionDragging() const { return textSelectionDragging_; }
    std::optional<TextFrameGeometry> TryGetTextFrame() const;
    // The selection's quads and the caret line on screen (overlay frame);
    // the caret only in the blink's visible phase with nothing selected.
    std::vector<std::array<PointD, 4>> TextSelectionOverlay() const;
    std::optional<std::pair<PointD, PointD>> TextCaretOverlay() const;
    bool TextCaretVisible() const { return textCaretVisible_; }

    // Asked for whenever the canvas needs a repaint (on the UI thread).
    std::function<void()> RequestRedraw;
    // Told when Cursor() changed.
    std::function<void()> CursorChanged;

private:
    void Repaint();
    void OnEngineChanged();
    std::shared_ptr<TextEditSession> TextEdit() const;
    void SetTextEdit(std::shared_ptr<TextEditSession> session);
    void ApplyTextPlacement(float x, float y, float size, float angle);
    void ClearInteractionStateForEngineSwap();
    void SyncCameraDocument();
    void StartPanning(PointD position);
    void DisarmSpacePan();
    void ResolveStrokeDeferral();
    void BeginPaintStroke(const PointerInput& e, PointF point, float pressure);
    // A magic wand click: Shift adds, Alt subtracts, both intersect.
    CanvasToolOptions ToolOptions() const { return workspace_ ? workspace_->ToolOptions() : CanvasToolOptions{}; }
    void ProduceStrokeSample(const PointerInput& e);
    void EndStrokeGesture();
    void FlushPendingRedEyeStroke();
    void SpringLoadTool(ToolKind tool);
    void ReleaseSpringLoadedTool();
    bool QuickMaskActive() const;
    // A point as the engine's selection commands take it: on the canvas, in
    // whole pixels.
    std::pair<uint32_t, uint32_t> ClampToCanvas(PointF point) const;
    // The selection tools' press, move and release; false when the tool or
    // the state is not theirs.
    bool PressSelectionTool(const PointerInput& e, PointF point);
    void PolygonClick(const PointerInput& e, PointF point);
    bool MoveSelectionGesture(std::optional<PointF> point);
    bool ReleaseSelectionGesture(const PointerInput& e);
    bool PressQuickMask(const PointerInput& e, PointF point);
    void PaintQuickMaskAt(PointF point, KeyModifiers modifiers);
    // Drops the selection gesture in progress without selecting anything.
    void CancelSelectionGesture();
    // Tells the views that the engine's selection changed.
    void SelectionChanged(bool byAi);
    // The move tool's press: lifts the selected pixels under the point.
    void BeginMovePress(PointF point);
    // Puts lifted pixels back (Escape, a lost grab, a document switch).
    void CancelMoveGesture();
    // The crop tool's press, move and release, and its keys.
    void PressCrop(PointF point);
    void ApplyCropDrag(float x, float y);
    bool ReleaseCrop();
    bool CropKey(const KeyInput& e);
    // In SVG edit mode: Enter commits the edit, Escape clears the object
    // selection and then discards the edit, A, C, D and F pick the anchor
    // and freeform tools.
    bool SvgEditModeKey(const KeyInput& e);
    // Runs the workspace's command of that name when it can; false without it.
    bool RunWorkspaceCommand(std::string_view name);
    void UpdateCropCursor(CropHandle handle);
    void ClearPerspectiveCrop();
    void UpdatePerspectiveCropDrag(PointD screen);
    std::pair<int64_t, int32_t> DocumentShape() const;
    // The free-transform press, drag and the end of the session.
    bool PressTransform(const PointerInput& e);
    void UpdateTransformDrag(PointD screen, KeyModifiers modifiers);
    void RefreshTransformPreview();
    void ApplyTransformCore();
    void CloseTransformSession();
    // The session works on the selection's outline (the workspace asked so
    // and a baseline was taken).
    bool IsSelectionTransform() const;
    void ApplySelectionTransformPreview();
    // The selection the transform under way makes of its baseline.
    std::vector<uint8_t> TransformedSelection(const Document& document) const;
    // Sets the transformed outline; false when nothing moved.
    bool CommitSelectionTransform();
    void RestoreSelectionTransformBaseline();
    void LeaveTransformTool();
    bool TransformKey(const KeyInput& e);
    std::optional<PointD> MapTransformed(float x, float y) const;
    // The modes' rest state over the bounds, and what a press grabbed.
    void InitTransformModeState();
    // Every mode back to rest: no move, scale or turn, the rest grid.
    void RestTransformValues();
    struct TransformHit {
        TransformHandle Handle = TransformHandle::None;
        int32_t WarpIndex = -1;
    };
    TransformHit HitTestTransform(PointD screen) const;
    void UpdateModeDrag(PointD screen, double scale);
    std::array<PointF, 4> TransformBoundsCorners() const;
    // The clone and recolor strokes: press, the queue's flush, the release
    // and the cancel that restores the stroke's pixels (false: none ran).
    static bool IsToolStroke(ToolKind tool);
    void PressClone(const PointerInput& e, PointF point, float pressure);
    void PressRecolor(const PointerInput& e, PointF point);
    void FlushPendingToolStroke();
    void EndToolStroke();
    bool CancelToolStroke();
    void CommitShape();
    std::optional<ShapeDrag> CurrentShapeBox() const;
    // Where the shape drag ends: the pointer on the canvas (beside it, the
    // unclamped point); none without a drag start or a pointer.
    std::optional<PointF> ShapeDragEnd() const;
    // The puppet-warp press, drag, the commit at the release and the end of
    // the session.
    void HandlePuppetWarpPress(PointF point);
    void UpdatePuppetWarpDrag(PointD screen);
    void CommitPuppetWarpGesture();
    void ClearPuppetWarp();
    // The session layer's whole-pixel offset, where its pixels lie on the
    // canvas; (0, 0) without a session.
    std::pair<float, float> PuppetWarpLayerOffset() const;
    void ShowPuppetWarpRefusal(PuppetWarpStatus status);
    // The vector-select press, drag and release, and the drop of a drag.
    void HandleVectorSelectPress(PointF point);
    void HandleVectorSelectMove(PointF point, KeyModifiers modifiers);
    void HandleVectorSelectRelease();
    // The next shape under the point after the selected one, on any
    // vector layer; none clears the selection.
    void SelectShapeAt(PointF point);
    bool CancelVectorDrag();
    void NotifyVectorShapeSelectionChanged();
    // The selection belongs to the active layer it was made on.
    void ForgetVectorSelectionIfLayerChanged();

    void StartSegmentation(PointF start, PointF end, bool merge);
    Task<void> RunSegmentation(SegmentationPrompt prompt, std::optional<std::vector<uint8_t>> existing);
    void PressRemoval(PointF point);
    void MoveRemoval(std::optional<PointF> point);
    void ReleaseRemoval();

    // Text editing: the press on the frame and inside it, the drags, the
    // keys, and the layer the edit writes to.
    bool TryBeginTextTransform(PointD pointer);
    void UpdateTextTransform(PointD pointer, KeyModifiers modifiers);
    void EndTextTransformDrag(PointD pointer);
    void CancelTextTransformDrag();
    bool UpdateTextTransformCursor(PointD pointer);
    bool TryBeginTextSelection(PointD pointer, KeyModifiers modifiers, int32_t clickCount);
    void UpdateTextSelection(PointD pointer);
    void EndTextSelectionDrag();
    bool TextEditKey(const KeyInput& e);
    void PushActiveTextToLayer();
    void RestoreTextEditDocument();
    void EndTextEditSession();
    bool OpenTextLayer(uint64_t layerId, std::optional<PointF> caretAt);
    // What a cancel puts back: the active layer and the unsaved-changes mark.
    void RememberTextEditDocument();
    void StartTextEditSession(std::string_view status);
    // A status of the text edit by its name in the locale tables.
    void ShowTextStatus(std::string_view name);
    void ResetTextCaretBlink();
    // A pointer position in the overlay's frame (the unrotated view, flips
    // applied), where the frame is drawn.
    PointD TextOverlayPoint(PointD pointer) const;

    IUiDispatcher& ui_;
    const ICanvasClock& clock_;
    EngineService* engine_ = nullptr;
    SubscriptionToken engineChanged_ = 0;
    ICanvasWorkspace* workspace_ = nullptr;
    std::unique_ptr<SvgEditController> svgController_;
    // A press in SVG edit mode went to the controller; its moves and release
    // follow it there.
    bool svgPointerDown_ = false;
    // Dropped with the controller, so a repaint posted from a worker after
    // the canvas is gone does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool viewVisible_ = true;

    CanvasCamera camera_;
    PenPressure pressure_;
    ToolKind tool_ = ToolKind::Brush;
    CanvasCursor cursor_ = CanvasCursor::Cross;

    // Pointer tracking.
    std::optional<PointD> currentPointerPos_;
    KeyModifiers currentModifiers_ = KeyModifiers::None;
    std::optional<float> dragStartX_, dragStartY_;
    std::optional<float> smoothX_, smoothY_;
    std::optional<std::chrono::steady_clock::time_point> lastPointerTime_;
    std::optional<PointD> lastPointerPoint_;

    // Panning.
    bool isPanning_ = false;
    bool spacePanArmed_ = false;
    bool spacePanning_ = false;
    PointD lastPanPoint_;
    std::chrono::steady_clock::time_point lastPanSampleTime_;

    // Strokes.
    bool isDrawing_ = false;
    std::unique_ptr<IUiTimer> strokeTimer_;
    std::vector<PendingStrokeSample> pendingStrokeSamples_;
    std::vector<PendingStrokeSample> deferredStrokePath_;
    int64_t rawStrokeSamples_ = 0;
    std::optional<PendingStrokeSample> lastSubmittedStrokeSample_;
    bool strokeRealtimeThrottled_ = false;
    double strokeFrameCostMs_ = 0;
    bool documentStrokeDeferred_ = false;
    bool eraseHeldKeyDown_ = false;
    bool eraseLatched_ = false;
    bool isResizingBrush_ = false;
    float initialBrushSize_ = 0;
    std::optional<PointD> resizeAnchorScreen_;

    // Selection gestures.
    bool isSelecting_ = false;
    std::vector<std::pair<uint32_t, uint32_t>> selectionPolygon_;
    bool lastSelectionIsAi_ = false;
    bool quickMaskDragging_ = false;
    bool movingSelection_ = false;
    uint32_t marchingAntsOffset_ = 0;
    std::unique_ptr<IUiTimer> antsTimer_;

    // Crop: two opposite corners in any order, and the gesture's start.
    float cropX0_ = 0, cropY0_ = 0, cropX1_ = 0, cropY1_ = 0;
    bool cropDragging_ = false;
    bool cropPending_ = false;
    // Every change of cropPending_ goes through here, so the workspace hears it.
    void SetCropPending(bool pending);
    CropDragMode cropDragMode_ = CropDragMode::None;
    CropHandle cropResizeHandle_ = CropHandle::Outside;
    float cropDragStartX_ = 0, cropDragStartY_ = 0;
    std::array<float, 4> cropDragOrig_{};
    std::array<PointD, 4> perspectiveCorners_{};
    bool perspectiveInitialized_ = false;
    int32_t perspectiveDragIndex_ = -1;

    // Free transform: the frame, the transform about its centre, and the
    // values at the press of the drag in progress.
    bool transformActive_ = false;
    bool transformDragging_ = false;
    std::array<float, 4> transformBounds_{};
    float transformPivotX_ = 0, transformPivotY_ = 0;
    float transformTx_ = 0, transformTy_ = 0;
    float transformScaleX_ = 1, transformScaleY_ = 1;
    float transformAngle_ = 0;
    TransformHandle activeTransformHandle_ = TransformHandle::None;
    PointD transformDragStart_;
    float dragInitialTx_ = 0, dragInitialTy_ = 0, dragInitialScaleX_ = 1, dragInitialScaleY_ = 1, dragInitialAngle_ = 0;
    double dragInitialDist_ = 1, dragInitialPointerAngle_ = 0;
    // The other modes: the perspective corners, the grid (row-major, n x n)
    // and the liquify stamps, each with its state at the press.
    TransformMode transformMode_ = TransformMode::Free;
    std::array<PointD, 4> transformCorners_{}, transformInitialCorners_{};
    std::vector<PointD> warpSrc_, warpDst_, warpInitialDst_;
    int32_t deformPointsPerAxis_ = 4;
    int32_t activeWarpIndex_ = -1;
    std::vector<Engine::LiquifyStamp> liquifyStamps_;
    // The selection mask as it was when a selection-transform session
    // opened; every preview transforms this copy, never the last preview.
    std::optional<std::vector<uint8_t>> selectionTransformBaseline_;

    // Vector selection: the selected shape of the active layer and the drag
    // of one of its handles.
    struct VectorDragSession {
        uint64_t LayerId = 0;
        int32_t ShapeIndex = -1;
        VectorEditHandle Handle = VectorEditHandle::None;
        PointF PointerStart;
        VectorShape Original;
        std::optional<VectorShape> Preview;
    };
    struct ConnectorSnap {
        Guid ShapeId;
        VectorPortKind Port = VectorPortKind::Top;
        float X = 0, Y = 0;
    };
    // The port of shapes within 12 screen units of the point, nearest first.
    std::optional<ConnectorSnap> NearestConnectorPort(std::span<const VectorShape> shapes, PointF at) const;
    // While a connector is drawn, the ends' ports on a connectable active layer.
    std::pair<std::optional<ConnectorSnap>, std::optional<ConnectorSnap>> ConnectorDrawSnaps(PointF start,
                                                                                             PointF end) const;
    int32_t selectedShapeIndex_ = -1;
    uint64_t vectorSelectionLayerId_ = 0;
    std::optional<VectorDragSession> vectorDrag_;
    bool vectorDragMoved_ = false;
    std::optional<ConnectorSnap> connectorSnapTarget_;

    // Text editing: the session, the layer as it was before it (null for a
    // new text) and the frame or selection drag in progress.
    // The session while the canvas has no workspace to hold it.
    std::shared_ptr<TextEditSession> ownTextEdit_;
    std::shared_ptr<const Layer> textEditBefore_;
    int32_t textEditActiveLayerBefore_ = 0;
    // A cancelled edit leaves the document as modified as it was.
    bool textEditModifiedBefore_ = false;
    std::optional<TextTransformSession> textTransform_;
    bool textSelectionDragging_ = false;
    int32_t textSelectionAnchor_ = 0;
    bool textCaretVisible_ = true;
    std::unique_ptr<IUiTimer> caretTimer_;

    std::shared_ptr<ISegmentationProvider> segmentation_;

    // Removal strokes and the AI area waiting for Apply.
    std::vector<std::pair<uint32_t, uint32_t>> removalPoints_;
    std::vector<std::pair<uint32_t, uint32_t>> pendingPinkPoints_;
    float pendingPinkRadiusPx_ = 10;
    ToolKind pendingPinkTool_ = ToolKind::SmartPatch;

    // The clone stamp's preview, rebuilt lazily as the overlay asks for it.
    mutable ClonePreviewCache clonePreview_;

    // Puppet warp: the pin being dragged.
    bool puppetWarpDragging_ = false;
    int32_t puppetWarpDragIndex_ = -1;
};

}  // namespace zamo
