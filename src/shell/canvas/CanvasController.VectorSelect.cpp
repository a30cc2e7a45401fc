/*
 * Carries a selection gesture from press to release. A press on a handle of the selected shape
 * starts a drag that holds a clone of that shape; other presses select what lies under the point.
 * Moves rebuild a preview from the clone and may snap a connector's end to a port, and the release
 * makes one edit of it, or picks again if nothing moved. The selection is an index into the active
 * layer's shapes, so it is dropped once that layer changes. The remaining methods turn selection,
 * preview and ports into screen points.
 */
#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/Engine.h"
#include "shell/canvas/CanvasController.h"
#include "shell/engine/EngineService.h"
#include "vector/FlowchartOps.h"
#include "vector/VectorEditOps.h"

// Selecting vector shapes on the canvas and dragging their handles. The drag
// only previews: the document changes once, at the release, through the
// engine's own history entry (or the connector retarget when a dragged end
// lands on a port).
namespace zamo {

namespace {

namespace Edit = vector::VectorEditOps;

// Both distances are in screen units and are divided by the camera's scale before use in document
// space.
constexpr double RotateOffsetPx = 24;
constexpr double PortSnapPx = 12;

// Lines, arrows and connectors show their two ends instead of a box.
bool ShowsEndpoints(const VectorShape& shape) {
    return std::holds_alternative<LineShape>(shape) || std::holds_alternative<ArrowShape>(shape) ||
           std::holds_alternative<ConnectorShape>(shape);
}

bool IsEndpointHandle(VectorEditHandle h) {
    return h == VectorEditHandle::StartEndpoint || h == VectorEditHandle::EndEndpoint;
}

// Takes and returns document coordinates; an angle of zero gives the point back. A quarter turn
// about (10, 10) takes (20, 10) to (10, 20).
PointF RotateAbout(float x, float y, float cx, float cy, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {cx + c * (x - cx) - s * (y - cy), cy + s * (x - cx) + c * (y - cy)};
}

// The box is kept without its rotation. Callers turn its points by Angle about the centre (Cx, Cy)
// to get where they are shown.
struct ShapeFrame {
    ShapeBox Box;
    float Cx, Cy, Angle;
};

ShapeFrame FrameOf(const VectorShape& shape) {
    const ShapeBox b = Edit::PaintedBounds(shape);
    return {b, (b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2, ShapeBase(shape).Angle};
}

}  // namespace

// Both listeners receive -1 when nothing is selected.
void CanvasController::NotifyVectorShapeSelectionChanged() {
    if (VectorShapeSelectionChanged) VectorShapeSelectionChanged(selectedShapeIndex_);
    if (workspace_) workspace_->VectorShapeSelected(selectedShapeIndex_);
}

void CanvasController::ForgetVectorSelectionIfLayerChanged() {
    if (!engine_) return;
    const uint64_t active = engine_->ActiveLayerId();
    if (active == vectorSelectionLayerId_) return;
    // The new layer is remembered and the index cleared before anyone is told, so a listener that
    // calls back in finds the change already handled. A drag and its snap end here even if no
    // shape was selected.
    vectorSelectionLayerId_ = active;
    vectorDrag_.reset();
    connectorSnapTarget_.reset();
    if (selectedShapeIndex_ < 0) return;
    selectedShapeIndex_ = -1;
    NotifyVectorShapeSelectionChanged();
}

void CanvasController::SelectVectorShape(int32_t index) {
    if (!engine_) return;
    // Has to come before the comparison below: index 2 on the old layer would otherwise equal
    // index 2 on the new one, and the call would return without selecting anything.
    ForgetVectorSelectionIfLayerChanged();
    const std::vector<VectorShape>* live = engine_->Engine().ActiveVectorShapes();
    // An index outside the list, or a layer without shapes, means deselect.
    if (!live || index < 0 || index >= static_cast<int32_t>(live->size())) index = -1;
    if (index == selectedShapeIndex_) return;
    vectorDrag_.reset();
    selectedShapeIndex_ = index;
    NotifyVectorShapeSelectionChanged();
    Repaint();
}

// The selected shape's handles are tested before any other shape, so a handle that lies over a
// neighbour still belongs to the selection.
void CanvasController::HandleVectorSelectPress(PointF point) {
    if (!engine_) return;
    const zamo::Engine& engine = engine_->Engine();
    const float scale = static_cast<float>(camera_.LogicalScale());
    const std::vector<VectorShape>* live = engine.ActiveVectorShapes();
    if (selectedShapeIndex_ >= 0 && live && selectedShapeIndex_ < static_cast<int32_t>(live->size())) {
        const VectorShape& shape = (*live)[static_cast<size_t>(selectedShapeIndex_)];
        const ShapeFrame f = FrameOf(shape);
        VectorEditHandle handle;
        if (ShowsEndpoints(shape)) {
            const VectorShapeBase& b = ShapeBase(shape);
            // The stored ends are unrotated, so they are turned about the box centre first, to be
            // hit where they are shown.
            handle = Edit::HitTestLineHandle(RotateAbout(b.X1, b.Y1, f.Cx, f.Cy, f.Angle),
                                             RotateAbout(b.X2, b.Y2, f.Cx, f.Cy, f.Angle), b.Stroke, f.Box, point,
                                             scale, f.Angle);
        } else {
            handle = Edit::HitTestHandle(f.Box, f.Angle, point, scale);
        }
        if (handle != VectorEditHandle::None) {
            // The clone keeps the drag independent of the live list, which may change while the
            // button is held. The preview stays empty until the first move.
            vectorDrag_ = VectorDragSession{engine_->ActiveLayerId(),
                                            selectedShapeIndex_,
                                            handle,
                                            point,
                                            VectorShapeExtensions::CloneShape(shape),
                                            std::nullopt};
            vectorDragMoved_ = false;
            return;
        }
    }

    SelectShapeAt(point);
}

// Needs an engine; both callers check for one. A point over no shape clears the selection.
void CanvasController::SelectShapeAt(PointF point) {
    const zamo::Engine& engine = engine_->Engine();
    // Repeated clicks on one spot walk through every shape under it.
    const std::vector<std::pair<uint64_t, int32_t>> hits = engine.HitTestAllVectorShapes(point.X, point.Y);
    int32_t next = -1;
    if (!hits.empty()) {
        const auto at = std::find(hits.begin(), hits.end(), std::pair{engine_->ActiveLayerId(), selectedShapeIndex_});
        // When the current selection is not among the hits, k is the last index, so the step below
        // wraps to the first hit. With three hits and the last one selected, (2 + 1) % 3 = 0
        // starts over as well.
        const size_t k = at == hits.end() ? hits.size() - 1 : static_cast<size_t>(at - hits.begin());
        const auto& [layer, index] = hits[(k + 1) % hits.size()];
        // The layer change clears the old selection first, announcing -1.
        if (layer != engine_->ActiveLayerId()) engine_->SetActiveLayer(layer);
        // Runs after the layer switch and before the new index is stored; the other way round it
        // would clear the index just picked.
        ForgetVectorSelectionIfLayerChanged();
        next = index;
    }
    selectedShapeIndex_ = next;
    NotifyVectorShapeSelectionChanged();
    if (next >= 0 && workspace_) workspace_->ShowShapeProperties();
    Repaint();
}

// Computes each preview from the original shape and the press point, so moves do not add up and
// letting go of a modifier takes effect at the next move.
void CanvasController::HandleVectorSelectMove(PointF point, KeyModifiers modifiers) {
    if (!vectorDrag_ || !engine_) return;
    vectorDragMoved_ = true;
    VectorDragSession& drag = *vectorDrag_;
    VectorShape preview = Edit::TransformShape(drag.Handle, drag.Original, HasAny(modifiers, KeyModifiers::Control),
                                               HasAny(modifiers, KeyModifiers::Alt), drag.PointerStart, point,
                                               HasAny(modifiers, KeyModifiers::Shift));
    // Cleared on every move, so an end dragged away from a port loses its snap unless a port is
    // found again below.
    connectorSnapTarget_.reset();
    const zamo::Engine& engine = engine_->Engine();
    if (IsEndpointHandle(drag.Handle) && std::holds_alternative<ConnectorShape>(drag.Original) &&
        engine.GetLayerConnectable(drag.LayerId)) {
        const std::optional<std::vector<VectorShape>> shapes = engine.GetLayerShapesDirect(drag.LayerId);
        // The list may have changed under the drag; a shape that is gone
        // no longer snaps.
        if (shapes && drag.ShapeIndex < static_cast<int32_t>(shapes->size())) {
            connectorSnapTarget_ = NearestConnectorPort(*shapes, point);
            if (connectorSnapTarget_) {
                // Only the dragged end jumps to the port; the other end keeps what TransformShape
                // gave it.
                VectorShapeBase& b = ShapeBase(preview);
                if (drag.Handle == VectorEditHandle::EndEndpoint) {
                    b.X2 = connectorSnapTarget_->X;
                    b.Y2 = connectorSnapTarget_->Y;
                } else {
                    b.X1 = connectorSnapTarget_->X;
                    b.Y1 = connectorSnapTarget_->Y;
                }
            }
        }
    }
    drag.Preview = std::move(preview);
    Repaint();
}

void CanvasController::HandleVectorSelectRelease() {
    if (!vectorDrag_ || !engine_) return;
    // Drag and snap are taken out and the members cleared before anything else runs, so the calls
    // below, and listeners they reach, find no drag in progress.
    const VectorDragSession drag = std::move(*vectorDrag_);
    const std::optional<ConnectorSnap> snap = connectorSnapTarget_;
    vectorDrag_.reset();
    connectorSnapTarget_.reset();
    if (!vectorDragMoved_) {
        // A click inside the selected shape reaches the next shape under
        // it, so overlapping shapes can all be picked; a click on one of
        // its handles changes nothing.
        if (drag.Handle == VectorEditHandle::Move)
            SelectShapeAt(drag.PointerStart);
        else
            Repaint();
        return;
    }
    const zamo::Engine& engine = engine_->Engine();
    const VectorShape& before = drag.Original;
    // Without a preview the shape is compared with itself, and no edit follows.
    const VectorShape& after = drag.Preview ? *drag.Preview : before;
    // The shape may have gone while the pointer was held (an undo from the
    // keyboard, a panel edit): the drag is dropped rather than misapplied.
    const std::optional<std::vector<VectorShape>> shapes = engine.GetLayerShapesDirect(drag.LayerId);
    if (!shapes || drag.ShapeIndex < 0 || drag.ShapeIndex >= static_cast<int32_t>(shapes->size())) {
        Repaint();
        return;
    }
    const bool boundsChanged = Edit::BoundsChanged(VectorShapeExtensions::NormalizedBounds(before),
                                                   VectorShapeExtensions::NormalizedBounds(after));
    // Free paths are compared by their bounds alone.
    const bool angleChanged = !std::holds_alternative<FreePathShape>(before) &&
                              Edit::AngleChanged(ShapeBase(before).Angle, ShapeBase(after).Angle);
    const VectorShapeBase& a = ShapeBase(after);
    const bool usableSnap = snap && IsEndpointHandle(drag.Handle) && std::holds_alternative<ConnectorShape>(before) &&
                            engine.GetLayerConnectable(drag.LayerId);
    // The snap comes before the comparison of bounds, so an end released on a port is attached
    // even if its coordinates did not change.
    if (usableSnap) {
        const bool end = drag.Handle == VectorEditHandle::EndEndpoint;
        engine_->Apply([&](zamo::Engine& e) {
            e.RetargetConnectorEndpoint(drag.LayerId, drag.ShapeIndex, end, end ? a.X2 : a.X1, end ? a.Y2 : a.Y1,
                                        ConnectorEndpoint{snap->ShapeId, snap->Port});
        });
    } else if (boundsChanged || angleChanged) {
        const Guid moved = ShapeBase(before).ShapeId;
        // Only a flowchart node with an id takes its connectors along. The reroute runs in the
        // same Apply as the move and after it, since the routes depend on where the node now
        // stands.
        const bool node = std::holds_alternative<FlowchartNodeShape>(before) && moved != Guid{};
        engine_->Apply([&](zamo::Engine& e) {
            e.TransformVectorShape(drag.LayerId, drag.ShapeIndex, false, a.X1, a.Y1, a.X2, a.Y2, a.Angle);
            if (node) e.RerouteConnectorsAfterNodeMove(drag.LayerId, moved);
        });
    }
    NotifyVectorShapeSelectionChanged();
    Repaint();
}

// Nothing has to be restored, because the drag lives in the preview and not in the document. The
// selection stays, and false tells the caller that there was no drag to cancel.
bool CanvasController::CancelVectorDrag() {
    if (!vectorDrag_) return false;
    vectorDrag_.reset();
    connectorSnapTarget_.reset();
    isDrawing_ = false;
    Repaint();
    return true;
}

// Works on the live shape and not on the preview, so during a drag the frame stays at the old
// place while VectorDragPreviewOutline gives the new one. The result is empty under another tool
// or when the index no longer fits the list.
std::optional<CanvasController::VectorSelectionGeometry> CanvasController::VectorSelectionOverlay() const {
    if (!engine_ || tool_ != ToolKind::VectorSelect || selectedShapeIndex_ < 0) return std::nullopt;
    const std::vector<VectorShape>* live = engine_->Engine().ActiveVectorShapes();
    if (!live || selectedShapeIndex_ >= static_cast<int32_t>(live->size())) return std::nullopt;
    const VectorShape& shape = (*live)[static_cast<size_t>(selectedShapeIndex_)];
    const ShapeFrame f = FrameOf(shape);
    // Points are rotated in document space first and converted to screen after that.
    auto map = [&](float x, float y) {
        const PointF r = RotateAbout(x, y, f.Cx, f.Cy, f.Angle);
        return camera_.ToScreen(r.X, r.Y).value_or(PointD{0, 0});
    };
    const float top = f.Box.Y1;
    // At scale 2 the rotate handle lies 24 / 2 = 12 document units above the box; the floor avoids
    // a division by zero.
    const float rotateY = static_cast<float>(top - RotateOffsetPx / std::max(0.0001, camera_.LogicalScale()));
    VectorSelectionGeometry g;
    g.LineLike = ShowsEndpoints(shape);
    g.Frame = {map(f.Box.X1, f.Box.Y1), map(f.Box.X2, f.Box.Y1), map(f.Box.X2, f.Box.Y2), map(f.Box.X1, f.Box.Y2)};
    if (g.LineLike) {
        const VectorShapeBase& b = ShapeBase(shape);
        g.Handles = {map(b.X1, b.Y1), map(b.X2, b.Y2)};
    } else {
        const float l = f.Box.X1, r = f.Box.X2, b = f.Box.Y2;
        // Row by row: three along the top, the left and right middles, then three along the
        // bottom. The frame above runs around the box from the top left instead.
        g.Handles = {map(l, top),  map(f.Cx, top), map(r, top),  map(l, f.Cy),
                     map(r, f.Cy), map(l, b),      map(f.Cx, b), map(r, b)};
    }
    g.StemStart = map(f.Cx, top);
    g.RotateHandle = map(f.Cx, rotateY);
    return g;
}

// Empty until a drag has made its first preview. A shape with two ends gives two points; a box
// gives five, the first corner repeated to close the line.
std::vector<PointD> CanvasController::VectorDragPreviewOutline() const {
    if (!vectorDrag_ || !vectorDrag_->Preview) return {};
    const VectorShape& shape = *vectorDrag_->Preview;
    const ShapeFrame f = FrameOf(shape);
    auto map = [&](float x, float y) {
        const PointF r = RotateAbout(x, y, f.Cx, f.Cy, f.Angle);
        return camera_.ToScreen(r.X, r.Y).value_or(PointD{0, 0});
    };
    if (ShowsEndpoints(shape)) {
        const VectorShapeBase& b = ShapeBase(shape);
        return {map(b.X1, b.Y1), map(b.X2, b.Y2)};
    }
    return {map(f.Box.X1, f.Box.Y1), map(f.Box.X2, f.Box.Y1), map(f.Box.X2, f.Box.Y2), map(f.Box.X1, f.Box.Y2),
            map(f.Box.X1, f.Box.Y1)};
}

// The search radius shrinks as the zoom grows: 6 document units at scale 2, 24 at scale 0.5. The
// result names the shape by its id and not by its place in the list.
std::optional<CanvasController::ConnectorSnap> CanvasController::NearestConnectorPort(
    std::span<const VectorShape> shapes, PointF at) const {
    // 12 screen units, whatever the zoom.
    const float radius = static_cast<float>(PortSnapPx / std::max(0.0001, camera_.LogicalScale()));
    const vector::FlowchartOps::NearestPort port =
        vector::FlowchartOps::FindNearestPort(shapes, at.X, at.Y, {}, radius);
    if (!port.Found || !port.Shape) return std::nullopt;
    return ConnectorSnap{ShapeBase(*port.Shape).ShapeId, port.Port, port.X, port.Y};
}

std::optional<PointD> CanvasController::ConnectorSnapMarker() const {
    if (!connectorSnapTarget_) return std::nullopt;
    return camera_.ToScreen(connectorSnapTarget_->X, connectorSnapTarget_->Y);
}

// Offers four ports for every shape except connectors and free paths, and none at all when the
// active layer is not connectable.
std::vector<CanvasController::PortMarker> CanvasController::ConnectionPorts() const {
    std::vector<PortMarker> ports;
    if (!engine_) return ports;
    const zamo::Engine& engine = engine_->Engine();
    if (!engine.GetLayerConnectable(engine_->ActiveLayerId())) return ports;
    const std::vector<VectorShape>* live = engine.ActiveVectorShapes();
    if (!live) return ports;
    for (const VectorShape& shape : *live) {
        if (std::holds_alternative<ConnectorShape>(shape) || std::holds_alternative<FreePathShape>(shape)) continue;
        for (VectorPortKind kind :
             {VectorPortKind::Top, VectorPortKind::Right, VectorPortKind::Bottom, VectorPortKind::Left}) {
            const PointF p = vector::FlowchartOps::ResolvePort(shape, kind);
            const std::optional<PointD> q = camera_.ToScreen(p.X, p.Y);
            // A port the camera cannot map is left out.
            if (!q) continue;
            // Shape id and side both have to match, so only the port the dragged end would attach
            // to is marked.
            const bool snapped = connectorSnapTarget_ && connectorSnapTarget_->ShapeId == ShapeBase(shape).ShapeId &&
                                 connectorSnapTarget_->Port == kind;
            ports.push_back({*q, snapped});
        }
    }
    return ports;
}

}  // namespace zamo
