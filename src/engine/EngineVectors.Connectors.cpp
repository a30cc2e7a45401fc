/*
 * Reads and replaces the shape lists of vector layers, edits flowchart nodes and connectors, and
 * finds the shapes under a point. The recorded edits share one order: get the editable layer,
 * commit a pending stroke, copy the list, change it in place, then give the copy to the history
 * and redraw. A connector end holds both a coordinate and a reference to a node's port, and the
 * two have to stay in step when a node moves or goes. The direct setters and the rerouting make no
 * history entry.
 */
#include <algorithm>
#include <cmath>

#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"
#include "engine/EngineVectors.h"
#include "vector/FlowchartOps.h"
#include "vector/ShapePoints.h"
#include "vector/VectorEditOps.h"

namespace zamo {

using vector::VectorRegion;

// Gives a copy, so the caller can change it freely. None means no such layer or one without vector
// data; a vector layer without shapes gives an empty list instead.
std::optional<std::vector<VectorShape>> EngineVectors::GetLayerShapesDirect(uint64_t layerId) const {
    const Layer* layer = engine_.GetDocument().GetLayerById(layerId);
    const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    if (!data) return std::nullopt;
    return data->Shapes;
}

// Replaces the whole list without a history entry, so undo does not know of it. The old shapes may
// have covered more than the new ones, hence the redraw of the full layer rectangle. A missing,
// locked or non-vector layer stays as it is.
void EngineVectors::SetLayerShapesDirect(uint64_t layerId, std::vector<VectorShape> shapes) {
    int32_t index = -1;
    Layer* layer = EditableVectorLayer(layerId, index);
    if (!layer) return;
    std::get<VectorData>(layer->Data).Shapes = std::move(shapes);
    RerasterizeVector(*layer, VectorRegion{0, 0, layer->Width, layer->Height});
}

// Hands out the live list, not a copy: a change made through it is neither recorded nor redrawn
// here. The pointer must not be kept past a change of the layer's data, such as RasterizeLayer
// makes. A locked layer still gives its list.
std::vector<VectorShape>* EngineVectors::ActiveVectorShapes() {
    Layer* layer = engine_.MutableDocument().ActiveLayerRef();
    auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    return data ? &data->Shapes : nullptr;
}

const std::vector<VectorShape>* EngineVectors::ActiveVectorShapes() const {
    const Layer* layer = engine_.GetDocument().ActiveLayerRef();
    const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    return data ? &data->Shapes : nullptr;
}

void EngineVectors::SetLayerConnectable(uint64_t layerId, bool connectable) {
    int32_t index = -1;
    Layer* layer = EditableVectorLayer(layerId, index);
    if (!layer) return;
    auto& data = std::get<VectorData>(layer->Data);
    // An unchanged flag must not mark the document as changed.
    if (data.Connectable == connectable) return;
    data.Connectable = connectable;
    MarkUnrecordedChange(engine_.MutableDocument());
}

// False also stands for an unknown layer and for one without vector data.
bool EngineVectors::GetLayerConnectable(uint64_t layerId) const {
    const Layer* layer = engine_.GetDocument().GetLayerById(layerId);
    const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    return data && data->Connectable;
}

namespace {

// Runs change on the shape at shapeIdx when it is of kind S; the list is
// recorded even when the value was already there.
template <typename S, typename Change>
bool ChangeShapeOfKind(std::vector<VectorShape>& shapes, int32_t shapeIdx, Change&& change) {
    if (shapeIdx < 0 || static_cast<size_t>(shapeIdx) >= shapes.size()) return false;
    S* shape = std::get_if<S>(&shapes[static_cast<size_t>(shapeIdx)]);
    if (!shape) return false;
    change(*shape);
    return true;
}

}  // namespace

// The body of a recorded setter. It uses the names layerId and shapeIdx of the function around it
// and returns without a value, so it fits only void methods with those parameters, once in each.
// The pending stroke is committed before the copy is taken, so the older stroke gets the older
// entry. A comma in change has to stand inside parentheses, or the preprocessor splits the
// argument there.
#define ZAMO_RECORD_KIND(Kind, label, change)                                  \
    int32_t index = -1;                                                        \
    Layer* layer = EditableVectorLayer(layerId, index);                        \
    if (!layer) return;                                                        \
    engine_.History().CommitPendingStrokeHistory();                            \
    std::vector<VectorShape>& live = std::get<VectorData>(layer->Data).Shapes; \
    std::vector<VectorShape> before = live;                                    \
    if (!ChangeShapeOfKind<Kind>(live, shapeIdx, change)) return;              \
    RecordVectorChange(index, *layer, std::move(before), label)

void EngineVectors::SetFlowchartNodeLabel(uint64_t layerId, int32_t shapeIdx, const FlowchartLabel& label) {
    ZAMO_RECORD_KIND(FlowchartNodeShape, "Set Flowchart Node Label", [&](FlowchartNodeShape& s) { s.Label = label; });
}

void EngineVectors::SetConnectorRouting(uint64_t layerId, int32_t shapeIdx, ConnectorRoutingKind routing) {
    ZAMO_RECORD_KIND(ConnectorShape, "Set Connector Routing", [&](ConnectorShape& s) { s.Routing = routing; });
}

// Both markers are set in one entry, so one undo brings both back; to change a single one, the
// caller passes the other's present value.
void EngineVectors::SetConnectorMarker(uint64_t layerId, int32_t shapeIdx, ConnectorMarkerKind targetMarker,
                                       ConnectorMarkerKind sourceMarker) {
    ZAMO_RECORD_KIND(ConnectorShape, "Set Connector Marker", [&](ConnectorShape& s) {
        s.TargetMarker = targetMarker;
        s.SourceMarker = sourceMarker;
    });
}

// Only the reference to the node is reset. The end's coordinates stay, so the connector does not
// jump, but it no longer follows the node.
void EngineVectors::DetachConnectorEndpoint(uint64_t layerId, int32_t shapeIdx, bool detachTarget) {
    ZAMO_RECORD_KIND(ConnectorShape, "Detach Connector Endpoint",
                     [&](ConnectorShape& s) { (detachTarget ? s.Target : s.Source) = ConnectorEndpoint{}; });
}

#undef ZAMO_RECORD_KIND

// Moves one end and changes what it is attached to in one entry. The coordinates are taken as
// given, even for an end attached to a node: the port is not resolved here, so the caller passes
// the point that fits the endpoint.
void EngineVectors::RetargetConnectorEndpoint(uint64_t layerId, int32_t shapeIdx, bool targetEndpoint, float x, float y,
                                              const ConnectorEndpoint& endpoint) {
    int32_t index = -1;
    Layer* layer = EditableVectorLayer(layerId, index);
    if (!layer) return;
    std::vector<VectorShape>& live = std::get<VectorData>(layer->Data).Shapes;
    if (shapeIdx < 0 || static_cast<size_t>(shapeIdx) >= live.size()) return;
    auto* connector = std::get_if<ConnectorShape>(&live[static_cast<size_t>(shapeIdx)]);
    if (!connector) return;
    const float oldX = targetEndpoint ? connector->X2 : connector->X1;
    const float oldY = targetEndpoint ? connector->Y2 : connector->Y1;
    const ConnectorEndpoint& oldEnd = targetEndpoint ? connector->Target : connector->Source;
    // A drag that ends where it began leaves no entry; coordinates and attachment must both be the
    // same for that.
    if (oldX == x && oldY == y && oldEnd == endpoint) return;
    engine_.History().CommitPendingStrokeHistory();
    std::vector<VectorShape> before = live;
    connector = std::get_if<ConnectorShape>(&live[static_cast<size_t>(shapeIdx)]);
    (targetEndpoint ? connector->X2 : connector->X1) = x;
    (targetEndpoint ? connector->Y2 : connector->Y1) = y;
    (targetEndpoint ? connector->Target : connector->Source) = endpoint;
    RecordVectorChange(index, *layer, std::move(before), "Retarget Connector Endpoint");
}

// Deletes a node and frees the connector ends attached to it in one entry, so one undo brings back
// the node and its attachments together.
void EngineVectors::DeleteFlowchartNodeWithDetachments(uint64_t layerId, int32_t shapeIdx) {
    int32_t index = -1;
    Layer* layer = EditableVectorLayer(layerId, index);
    if (!layer) return;
    std::vector<VectorShape>& live = std::get<VectorData>(layer->Data).Shapes;
    if (shapeIdx < 0 || static_cast<size_t>(shapeIdx) >= live.size()) return;
    // A copy, because the ports are still resolved from it while the list is being changed.
    const VectorShape node = live[static_cast<size_t>(shapeIdx)];
    const Guid id = ShapeBase(node).ShapeId;
    // Without an id no connector can refer to the node, so the plain delete is enough.
    // DeleteVectorShape sends only nodes with an id back here, so the two cannot call each other
    // without end.
    if (id.IsEmpty()) {
        DeleteVectorShape(layerId, shapeIdx);
        return;
    }
    engine_.History().CommitPendingStrokeHistory();
    std::vector<VectorShape> before = live;
    for (VectorShape& shape : live) {
        auto* c = std::get_if<ConnectorShape>(&shape);
        if (!c) continue;
        // The end is fixed at the port's present place before the reference goes, so it stays
        // where it was drawn. Source and target are tested separately, since a connector may have
        // both ends on this node.
        if (c->Source.TargetShapeId == id) {
            const PointF p = vector::FlowchartOps::ResolvePort(node, c->Source.Port);
            c->X1 = p.X, c->Y1 = p.Y;
            c->Source = ConnectorEndpoint{};
        }
        if (c->Target.TargetShapeId == id) {
            const PointF p = vector::FlowchartOps::ResolvePort(node, c->Target.Port);
            c->X2 = p.X, c->Y2 = p.Y;
            c->Target = ConnectorEndpoint{};
        }
    }
    live.erase(live.begin() + shapeIdx);
    engine_.RecordingDocument().PushVectorSnapshot(index, std::move(before), live, "Delete Flowchart Node");
    RerasterizeVector(*layer, VectorRegion{0, 0, layer->Width, layer->Height});
    engine_.Rendering().ResetTileLayersFromDocument();
}

// Pulls the attached connector ends to the ports of a node that has already moved. It records
// nothing and redraws only when an end really changed place.
void EngineVectors::RerouteConnectorsAfterNodeMove(uint64_t layerId, const Guid& movedNodeId) {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(layerId);
    auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    if (!data) return;
    const VectorShape* node = vector::FlowchartOps::FindShapeById(data->Shapes, movedNodeId);
    if (!node) return;
    const VectorShape moved = *node;
    bool changed = false;
    for (VectorShape& shape : data->Shapes) {
        auto* c = std::get_if<ConnectorShape>(&shape);
        if (!c) continue;
        for (const bool target : {false, true}) {
            const ConnectorEndpoint& end = target ? c->Target : c->Source;
            if (end.TargetShapeId != movedNodeId) continue;
            const PointF p = vector::FlowchartOps::ResolvePort(moved, end.Port);
            float& x = target ? c->X2 : c->X1;
            float& y = target ? c->Y2 : c->Y1;
            if (x == p.X && y == p.Y) continue;
            x = p.X, y = p.Y;
            changed = true;
        }
    }
    if (changed) RerasterizeVector(*layer, VectorRegion{0, 0, layer->Width, layer->Height});
}

// The tolerance is half the stroke but at least 2: a stroke of 10 gives 5, a stroke of 1 gives 2.
// Lines, arrows and connectors are tested by the distance to the straight segment between their
// ends, turned about the centre of their bounds; a connector's routing plays no part. Other kinds
// are hit anywhere in their bounds widened by the tolerance, filled or not: bounds from 10 to 50
// with stroke 10 accept 5 to 55.
bool EngineVectors::ShapeHitTest(const VectorShape& shape, float px, float py) {
    const VectorShapeBase& base = ShapeBase(shape);
    const float tol = std::max(2.0f, base.Stroke * 0.5f);
    const ShapeBox b = VectorShapeExtensions::NormalizedBounds(shape);
    if (std::holds_alternative<LineShape>(shape) || std::holds_alternative<ArrowShape>(shape) ||
        std::holds_alternative<ConnectorShape>(shape)) {
        const float cx = (b.X1 + b.X2) / 2.0f;
        const float cy = (b.Y1 + b.Y2) / 2.0f;
        const PointF a = vector::VectorOps::RotatePoint(base.X1, base.Y1, cx, cy, base.Angle);
        const PointF c = vector::VectorOps::RotatePoint(base.X2, base.Y2, cx, cy, base.Angle);
        return vector::VectorEditOps::PointSegmentDistance({px, py}, a, c) <= tol;
    }
    return b.X1 - tol <= px && px <= b.X2 + tol && b.Y1 - tol <= py && py <= b.Y2 + tol;
}

// Indices into the active layer's list, in ascending order, so the shape latest in the list comes
// last.
std::vector<int32_t> EngineVectors::HitTestVectorShapes(float px, float py) const {
    std::vector<int32_t> hits;
    const Layer* layer = engine_.GetDocument().ActiveLayerRef();
    const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    if (!data) return hits;
    for (size_t i = 0; i < data->Shapes.size(); ++i)
        if (ShapeHitTest(data->Shapes[i], px, py)) hits.push_back(static_cast<int32_t>(i));
    return hits;
}

// Pairs of layer id and shape index, in the order of the layers and then of their shapes.
std::vector<std::pair<uint64_t, int32_t>> EngineVectors::HitTestAllVectorShapes(float px, float py) const {
    std::vector<std::pair<uint64_t, int32_t>> hits;
    for (const auto& layer : engine_.GetDocument().Layers) {
        const auto* data = std::get_if<VectorData>(&layer->Data);
        // Hidden and locked layers are passed over, and so is a layer that carries shapes but is
        // of another type.
        if (!data || !layer->Visible || layer->Locked || layer->Type != LayerType::Vector) continue;
        for (size_t i = 0; i < data->Shapes.size(); ++i)
            if (ShapeHitTest(data->Shapes[i], px, py)) hits.emplace_back(layer->Id, static_cast<int32_t>(i));
    }
    return hits;
}

}  // namespace zamo
