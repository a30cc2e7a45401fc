#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/Rgba.h"
#include "document/VectorShape.h"
#include "engine/VectorShapeEditValues.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's vector shapes and vector layers (VectorEdits.cpp).
class VectorEdits : public EngineEditFamily<VectorEdits> {
public:
    // The shape as a vector shape of the active vector layer, or of a new
    // vector layer when the active layer is none or locked; one undo step.
    void AddVectorShape(const VectorShape& shape);
    bool CutVectorLayerContents(uint64_t id);
    // A new vector layer of the shapes, drawn and active, the selection
    // dropped: one entry, a refresh and one Changed; its id.
    uint64_t PasteVectorLayer(std::string name, std::vector<VectorShape> shapes);
    // The active layer's live shape list, or null.
    const std::vector<VectorShape>* ActiveVectorShapes() const;
    // A copy of the layer's shapes; none for a layer that is not a vector
    // layer.
    std::optional<std::vector<VectorShape>> LayerShapes(uint64_t layerId) const;
    // Every shape under the point, topmost layer and shape first: (layer id,
    // shape index).
    std::vector<std::pair<uint64_t, int32_t>> HitTestAllVectorShapes(float x, float y) const;

    // ---- One shape ----
    // Each records one entry when it changes the shape, then a refresh and
    // one Changed (the commit and the restore only when they changed it).
    // A flowchart node lets go of the connector ends attached to it where
    // they were ("Delete Flowchart Node").
    void DeleteVectorShape(uint64_t layerId, int32_t shapeIndex);
    void ReorderVectorShape(uint64_t layerId, int32_t fromIndex, int32_t toIndex);
    bool CommitVectorShapeEdit(uint64_t layerId, int32_t shapeIndex, const VectorShapeEditValues& values);
    // The shape back to `shape`.
    bool RestoreVectorShape(uint64_t layerId, int32_t shapeIndex, const VectorShape& shape);
    void SetConnectorRouting(uint64_t layerId, int32_t shapeIndex, ConnectorRoutingKind routing);
    void SetConnectorMarker(uint64_t layerId, int32_t shapeIndex, ConnectorMarkerKind targetMarker,
                            ConnectorMarkerKind sourceMarker);
    void DetachConnectorEndpoint(uint64_t layerId, int32_t shapeIndex, bool detachTarget);
    // The shape's box and angle from a canvas drag, as one entry "Transform
    // Vector Shape"; the connectors attached to it follow in that entry.
    void TransformVectorShape(uint64_t layerId, int32_t shapeIndex, float x1, float y1, float x2, float y2,
                              float angle);
    // A connector's end snapped to a port of another shape.
    void RetargetConnectorEndpoint(uint64_t layerId, int32_t shapeIndex, bool targetEndpoint, float x, float y,
                                   const ConnectorEndpoint& endpoint);
    // Whether connectors may attach to the layer's shapes: no history, no
    // refresh, no Changed.
    void SetLayerConnectable(uint64_t layerId, bool connectable);
    bool GetLayerConnectable(uint64_t layerId) const;

protected:
    VectorEdits() = default;
};

}  // namespace zamo
