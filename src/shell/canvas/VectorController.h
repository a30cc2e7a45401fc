#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Guid.h"
#include "document/Point2.h"
#include "document/VectorShape.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/canvas/ShapeConstruction.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

class CanvasContext;
class SvgEditController;
struct SvgOverlayItem;

// The vector gestures of the canvas. With the VectorSelect tool a click
// selects the shape under the pointer (repeated clicks cycle through
// overlapping shapes, on any vector layer), and a drag of the selected
// shape's handles moves, resizes or rotates it, or moves a line's ends; the
// release commits one entry through the engine's own history (or the
// connector retarget when a dragged end lands on a port). Nothing is written
// before the release, so Escape, a lost grab or a document switch leave the
// document as it was. The shape tools drag a box until the release commits
// the shape; in SVG edit mode the canvas hands its clicks and keys to the
// SVG edit controller.
class VectorController {
public:
    explicit VectorController(CanvasContext& context);
    ~VectorController();
    VectorController(const VectorController&) = delete;
    VectorController& operator=(const VectorController&) = delete;

    const CanvasContext& Context() const { return context_; }

    // ---- Vector selection ----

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

    // The vector-select press, the drag of a handle (also beside the canvas)
    // and its release; false when no handle is dragged.
    void PressVectorSelect(PointF point);
    bool DragMove(const PointerInput& e);
    bool Release();
    // Drops a handle drag; false when none runs.
    bool CancelVectorDrag();
    // Enter keeps the selected shape's edits, as the quick options' check
    // does; Escape drops a handle drag, else lets the selected shape go;
    // Delete or Backspace deletes the selected shape.
    bool HandleKey(const KeyInput& e);
    // The selection belongs to the active layer it was made on.
    void ForgetVectorSelectionIfLayerChanged();
    void EngineSwapped();

    // ---- Shape tools ----

    // The box of the shape drag in progress, as the release would commit it.
    std::optional<ShapeDrag> ShapeDragBox() const;
    // A line or arrow dragged with Shift shows its snapped angle in whole
    // degrees ("45°") beside the pointer: the text, its top-left corner on
    // screen and its pixel size.
    struct AngleLabel {
        std::string Text;
        PointD At;
        double FontSize = 14;
    };
    std::optional<AngleLabel> ShapeAngleLabel() const;
    // The release of a shape drag: the shape is added (or painted) and
    // selected.
    void CommitShape();
    // Whether a shape is painted into pixels (the raster create mode, or
    // mirror painting on) rather than kept as an editable vector shape.
    bool PaintsShapes() const;
    // Whether the shape would go onto the active layer while it is hidden,
    // where nothing of it would show.
    bool ShapeLandsOnHiddenLayer() const;
    // Escape drops the shape drag before anything is drawn, and so does a
    // change of its tool, document or view; a lost grab too.
    bool DropShapeDrag();
    void ShapeDragLost();

    // ---- SVG edit mode ----

    bool InSvgEditMode() const;
    // SVG edit mode's controller, made at first use; none without a workspace.
    SvgEditController* Svg();
    // What the canvas draws over the document in SVG edit mode.
    std::vector<SvgOverlayItem> SvgOverlay();
    // The key is the SVG edit controller's now (it wins over window keys).
    bool WouldHandleSvgKey(const KeyInput& e);
    // In SVG edit mode the press, its moves and its release edit the
    // session; the press is false outside it.
    bool PressSvg(const PointerInput& e);
    bool SvgDragMove(const PointerInput& e);
    bool SvgRelease();
    // In SVG edit mode: the controller's own keys, then Enter commits the
    // edit and Escape clears the object selection and then discards the edit.
    bool HandleSvgEditKey(const KeyInput& e);
    // A, C, D and F pick the anchor and freeform tools in SVG edit mode.
    static std::optional<ToolKind> SvgEditToolKey(const KeyInput& e);
    // Another workspace makes its own SVG edit controller.
    void WorkspaceChanged();

private:
    bool DeletesSelectedShape(const KeyInput& e) const;
    // One undo step; a flowchart node lets go of the connectors attached to
    // it. A locked layer keeps the shape; the selection is let go either way.
    void DeleteSelectedShape();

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
    void HandleVectorSelectMove(PointF point, KeyModifiers modifiers);
    void HandleVectorSelectRelease();
    // The next shape under the point after the selected one, on any
    // vector layer; none clears the selection.
    void SelectShapeAt(PointF point);
    void NotifyVectorShapeSelectionChanged();
    // The port of shapes within 12 screen units of the point, nearest first.
    std::optional<ConnectorSnap> NearestConnectorPort(std::span<const VectorShape> shapes, PointF at) const;
    // While a connector is drawn, the ends' ports on a connectable active layer.
    std::pair<std::optional<ConnectorSnap>, std::optional<ConnectorSnap>> ConnectorDrawSnaps(PointF start,
                                                                                             PointF end) const;
    std::optional<ShapeDrag> CurrentShapeBox() const;
    // Where the shape drag ends: the pointer on the canvas (beside it, the
    // unclamped point); none without a drag start or a pointer.
    std::optional<PointF> ShapeDragEnd() const;

    CanvasContext& context_;
    // The selected shape of the active layer and the drag of one of its handles.
    int32_t selectedShapeIndex_ = -1;
    uint64_t vectorSelectionLayerId_ = 0;
    std::optional<VectorDragSession> vectorDrag_;
    bool vectorDragMoved_ = false;
    std::optional<ConnectorSnap> connectorSnapTarget_;
    std::unique_ptr<SvgEditController> svgController_;
    // A press in SVG edit mode went to the controller; its moves and release
    // follow it there.
    bool svgPointerDown_ = false;
};

}  // namespace zamo
