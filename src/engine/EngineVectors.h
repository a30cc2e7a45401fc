#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Guid.h"
#include "document/Layer.h"
#include "document/Point2.h"
#include "engine/VectorShapeEditValues.h"
#include "vector/VectorLayerRaster.h"

namespace zamo {

class Engine;

// The vector layers of one engine's document: editing their shapes (each
// edit one history entry, through the engine's recording document),
// connectors and flowchart nodes, hit tests and shape queries, and the
// redraw of a layer's pixels from its shapes.
class EngineVectors {
public:
    explicit EngineVectors(Engine& engine) : engine_(engine) {}
    EngineVectors(const EngineVectors&) = delete;
    EngineVectors& operator=(const EngineVectors&) = delete;

    // The centre of the shape's normalised bounds; none for a layer that is
    // no vector layer or an index outside its shapes.
    std::optional<PointF> GetVectorShapeCenter(uint64_t layerId, int32_t index) const;
    // The shape's angle under the same conditions, else 0.
    float VectorShapeAngle(uint64_t layerId, int32_t index) const;

    // ---- Shape edits ----

    using VectorShapeEditValues = zamo::VectorShapeEditValues;
    // What a worker thread redrew of a vector layer's copy: the copy's pixels
    // and the region redrawn, for ApplyVectorRasterUpdate; the shape list's
    // hash tells a stale result from a current one.
    struct VectorRasterSnapshot {
        bool Found = false;
        std::vector<uint8_t> Pixels;
        std::optional<vector::VectorRegion> Region;
        uint32_t Width = 0;
        uint32_t Height = 0;
        size_t ShapesHash = 0;
    };
    // Appends the shape to the active vector layer, or to a new vector layer
    // "Shape N" when the active layer is none or locked; one undo entry.
    void AddVectorShape(const VectorShape& shape);
    // A new vector layer of the shapes above the rest, drawn and active, the
    // selection dropped ("Paste Vector Layer"); its id.
    uint64_t PasteVectorLayer(std::string name, std::vector<VectorShape> shapes);
    // Traces the dark, opaque pixels of the active raster layer into filled
    // contours on a new vector layer "Vector (<layer name>)" above the rest
    // ("Vectorize Bitmap"); false, adding nothing, when the active layer
    // cannot be painted or nothing was traced.
    bool VectorizeActiveLayer(uint8_t threshold, float tolerance);
    // Shows the edit on the live list without history; true when it changed.
    bool PreviewVectorShapeEdit(uint64_t layerId, int32_t shapeIdx, const VectorShapeEditValues& values);
    // Records the edit ("Update Vector Shape") when it changes the live list.
    bool CommitVectorShapeEdit(uint64_t layerId, int32_t shapeIdx, const VectorShapeEditValues& values);
    // Puts the shape at the index back to `shape` ("Update Vector Shape")
    // when it differs; false when nothing changed, the shape is missing or
    // the layer may not change.
    bool RestoreVectorShape(uint64_t layerId, int32_t shapeIdx, const VectorShape& shape);
    // One undo entry each, only when the shape really changes; a shapeIdx
    // outside the list fails with ArgumentOutOfRangeError ("shapeIdx").
    void SetVectorShapeColor(uint64_t layerId, int32_t shapeIdx, const Rgba& color);
    void SetVectorShapeFill(uint64_t layerId, int32_t shapeIdx, bool fill);
    void SetVectorShapeFillColor(uint64_t layerId, int32_t shapeIdx, const Rgba& color);
    void SetVectorShapeStroke(uint64_t layerId, int32_t shapeIdx, float stroke);
    void SetVectorShapeOpacity(uint64_t layerId, int32_t shapeIdx, float opacity);
    void SetVectorShapeHardness(uint64_t layerId, int32_t shapeIdx, float hardness);
    void SetVectorShapeBounds(uint64_t layerId, int32_t shapeIdx, float x1, float y1, float x2, float y2);
    // These ignore a shapeIdx outside the list. A flowchart node with an id
    // is deleted as DeleteFlowchartNodeWithDetachments deletes it.
    void DeleteVectorShape(uint64_t layerId, int32_t shapeIdx);
    void ReorderVectorShape(uint64_t layerId, int32_t fromIdx, int32_t toIdx);
    // False for a free path (nothing recorded) or a missing shape.
    bool SetVectorShapeAngle(uint64_t layerId, int32_t shapeIdx, float angleRadians);
    // With deferRaster the pixels are left for the caller to redraw from the
    // returned rectangle (CloneVectorLayerForRaster, then
    // RasterizeVectorLayerSnapshot on a worker, then ApplyVectorRasterUpdate).
    std::optional<vector::VectorRegion> TransformVectorShape(uint64_t layerId, int32_t shapeIdx, bool deferRaster,
                                                             float x1, float y1, float x2, float y2,
                                                             float angleRadians);
    void BatchSetVectorShapeProperties(uint64_t layerId, int32_t shapeIdx, float stroke, bool fill,
                                       const Rgba& fillColor, float hardness, float angleRadians);
    void SetVectorPolygonSides(uint64_t layerId, int32_t shapeIdx, int32_t sides);
    void SetVectorStarPoints(uint64_t layerId, int32_t shapeIdx, int32_t points);
    // Turns a vector layer into a raster layer of its drawn shapes, or a
    // text layer into one of its drawn text where it shows; one entry
    // "Rasterize Layer". Nothing for a missing or locked layer and any other
    // kind, which give false.
    bool RasterizeLayer(uint64_t layerId);
    // Takes every shape and pixel off the vector layer as one entry "Cut";
    // false for an unknown id or a layer that is not a vector layer.
    bool CutVectorLayerContents(uint64_t id);
    std::shared_ptr<Layer> CloneVectorLayerForRaster(uint64_t layerId) const;
    // Touches only the copy: safe on any thread.
    static VectorRasterSnapshot RasterizeVectorLayerSnapshot(Layer& copy, std::optional<vector::VectorRegion> dirty);
    // Installs a worker's pixels when the layer still has the size and the
    // shapes they were drawn from; a stale result is dropped.
    void ApplyVectorRasterUpdate(uint64_t layerId, VectorRasterSnapshot snapshot);

    // ---- Shape lists, connectors and hit tests ----

    std::optional<std::vector<VectorShape>> GetLayerShapesDirect(uint64_t layerId) const;
    // Replaces the shapes and redraws; the caller records history.
    void SetLayerShapesDirect(uint64_t layerId, std::vector<VectorShape> shapes);
    // The active layer's live list, or null.
    std::vector<VectorShape>* ActiveVectorShapes();
    const std::vector<VectorShape>* ActiveVectorShapes() const;
    void SetLayerConnectable(uint64_t layerId, bool connectable);
    bool GetLayerConnectable(uint64_t layerId) const;
    void SetFlowchartNodeLabel(uint64_t layerId, int32_t shapeIdx, const FlowchartLabel& label);
    void SetConnectorRouting(uint64_t layerId, int32_t shapeIdx, ConnectorRoutingKind routing);
    void SetConnectorMarker(uint64_t layerId, int32_t shapeIdx, ConnectorMarkerKind targetMarker,
                            ConnectorMarkerKind sourceMarker);
    void DetachConnectorEndpoint(uint64_t layerId, int32_t shapeIdx, bool detachTarget);
    void RetargetConnectorEndpoint(uint64_t layerId, int32_t shapeIdx, bool targetEndpoint, float x, float y,
                                   const ConnectorEndpoint& endpoint);
    void DeleteFlowchartNodeWithDetachments(uint64_t layerId, int32_t shapeIdx);
    // Moves the attached ends to the node's ports without history. Edits
    // that move a shape already carry its connectors along in their entry.
    void RerouteConnectorsAfterNodeMove(uint64_t layerId, const Guid& movedNodeId);
    std::vector<int32_t> HitTestVectorShapes(float px, float py) const;
    std::vector<std::pair<uint64_t, int32_t>> HitTestAllVectorShapes(float px, float py) const;
    static bool ShapeHitTest(const VectorShape& shape, float px, float py);

    // ---- Shared with the other families that change shapes ----

    // The canvas box (left, top, right, bottom) that the shapes of the list
    // can paint, grown by their stroke and the anti-aliasing margin: none for
    // no shapes, an infinite box when one cannot be measured.
    static std::optional<std::array<float, 4>> ShapeListPaintedBox(const std::vector<VectorShape>& list);
    // The padded bounds of what every shape of both lists paints on a layer
    // of the size; the whole layer when one cannot be measured, none for no
    // shapes.
    static std::optional<vector::VectorRegion> ComputeShapeListDirtyRect(const std::vector<VectorShape>& before,
                                                                         const std::vector<VectorShape>& after,
                                                                         uint32_t width, uint32_t height);
    // Redraws the region (the whole layer for none) and marks the document.
    void RerasterizeVector(Layer& layer, std::optional<vector::VectorRegion> dirty, bool modified = true);
    // After a history move: vector layers whose shapes changed are redrawn.
    void RedrawVectorLayersAfterHistory(const std::vector<std::pair<uint64_t, size_t>>& shapeHashes);
    std::vector<std::pair<uint64_t, size_t>> VectorShapeHashes() const;

private:
    // The vector layer an edit may change and its index, or null.
    Layer* EditableVectorLayer(uint64_t layerId, int32_t& index);
    // Runs edit on the live shape list and records one entry labelled label
    // when the list changed; the dirty rectangle of the change, or none.
    template <typename Edit>
    std::optional<vector::VectorRegion> SnapshotVectorEdit(uint64_t layerId, const std::string& label, Edit&& edit,
                                                           bool deferRaster = false);
    // Pushes before and after of the layer at index, then redraws their
    // dirty rectangle.
    std::optional<vector::VectorRegion> RecordVectorChange(int32_t index, Layer& layer, std::vector<VectorShape> before,
                                                           const std::string& label, bool deferRaster = false);

    Engine& engine_;
};

}  // namespace zamo
