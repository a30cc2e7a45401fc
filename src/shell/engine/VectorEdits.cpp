/*
 * Forwards vector shape and vector layer edits to the engine core's Vectors() and adds what the
 * shell needs afterwards. Most edits end in RefreshAndNotifyOnce after the core call has returned,
 * so what follows the call sees the finished edit. The commit and the restore do so only when the
 * core reports a change, and the queries just hand back what the core answers. No state is kept
 * here.
 */
#include "shell/engine/VectorEdits.h"

#include <algorithm>

#include "shell/engine/EngineEditing.h"

namespace zamo {

void VectorEdits::AddVectorShape(const VectorShape& shape) {
    Core().Vectors().AddVectorShape(shape);
    // Ends in Refresh alone, where the other shape edits use RefreshAndNotifyOnce.
    Refresh();
}

bool VectorEdits::CutVectorLayerContents(uint64_t id) {
    const bool cut = Core().Vectors().CutVectorLayerContents(id);
    // Runs whatever the result, so a cut that returns false still refreshes and notifies; the
    // caller learns the outcome from the return value only.
    RefreshAndNotifyOnce();
    return cut;
}

uint64_t VectorEdits::PasteVectorLayer(std::string name, std::vector<VectorShape> shapes) {
    // Both arguments are taken by value and moved on, so a caller that passes temporaries avoids
    // copying the shape list.
    const uint64_t id = Core().Vectors().PasteVectorLayer(std::move(name), std::move(shapes));
    RefreshAndNotifyOnce();
    return id;
}

const std::vector<VectorShape>* VectorEdits::ActiveVectorShapes() const {
    return Core().Vectors().ActiveVectorShapes();
}

std::optional<std::vector<VectorShape>> VectorEdits::LayerShapes(uint64_t layerId) const {
    return Core().Vectors().GetLayerShapesDirect(layerId);
}

std::vector<std::pair<uint64_t, int32_t>> VectorEdits::HitTestAllVectorShapes(float x, float y) const {
    // The engine lists them from the bottom up; the pointer meets the one
    // drawn over the others first.
    std::vector<std::pair<uint64_t, int32_t>> hits = Core().Vectors().HitTestAllVectorShapes(x, y);
    // Only the order changes: hits (4, 0), (4, 2), (7, 1) from the core come back as (7, 1), (4,
    // 2), (4, 0), so a caller wanting the topmost shape takes the first. An empty list stays
    // empty.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

void VectorEdits::TransformVectorShape(uint64_t layerId, int32_t shapeIndex, float x1, float y1, float x2, float y2,
                                       float angle) {
    Core().Vectors().TransformVectorShape(layerId, shapeIndex, false, x1, y1, x2, y2, angle);
    RefreshAndNotifyOnce();
}

void VectorEdits::RetargetConnectorEndpoint(uint64_t layerId, int32_t shapeIndex, bool targetEndpoint, float x, float y,
                                            const ConnectorEndpoint& endpoint) {
    Core().Vectors().RetargetConnectorEndpoint(layerId, shapeIndex, targetEndpoint, x, y, endpoint);
    RefreshAndNotifyOnce();
}

void VectorEdits::DeleteVectorShape(uint64_t layerId, int32_t shapeIndex) {
    Core().Vectors().DeleteVectorShape(layerId, shapeIndex);
    RefreshAndNotifyOnce();
}

void VectorEdits::ReorderVectorShape(uint64_t layerId, int32_t fromIndex, int32_t toIndex) {
    Core().Vectors().ReorderVectorShape(layerId, fromIndex, toIndex);
    RefreshAndNotifyOnce();
}

bool VectorEdits::CommitVectorShapeEdit(uint64_t layerId, int32_t shapeIndex, const VectorShapeEditValues& values) {
    const bool changed = Core().Vectors().CommitVectorShapeEdit(layerId, shapeIndex, values);
    // A commit that altered nothing stays silent, so listeners are not woken for an edit that left
    // the shape as it was.
    if (changed) RefreshAndNotifyOnce();
    return changed;
}

bool VectorEdits::RestoreVectorShape(uint64_t layerId, int32_t shapeIndex, const VectorShape& shape) {
    const bool changed = Core().Vectors().RestoreVectorShape(layerId, shapeIndex, shape);
    if (changed) RefreshAndNotifyOnce();
    return changed;
}

void VectorEdits::SetConnectorRouting(uint64_t layerId, int32_t shapeIndex, ConnectorRoutingKind routing) {
    Core().Vectors().SetConnectorRouting(layerId, shapeIndex, routing);
    RefreshAndNotifyOnce();
}

void VectorEdits::SetConnectorMarker(uint64_t layerId, int32_t shapeIndex, ConnectorMarkerKind targetMarker,
                                     ConnectorMarkerKind sourceMarker) {
    Core().Vectors().SetConnectorMarker(layerId, shapeIndex, targetMarker, sourceMarker);
    RefreshAndNotifyOnce();
}

void VectorEdits::DetachConnectorEndpoint(uint64_t layerId, int32_t shapeIndex, bool detachTarget) {
    Core().Vectors().DetachConnectorEndpoint(layerId, shapeIndex, detachTarget);
    RefreshAndNotifyOnce();
}

void VectorEdits::SetLayerConnectable(uint64_t layerId, bool connectable) {
    // No refresh follows: the flag is passed on without touching the drawn shapes.
    Core().Vectors().SetLayerConnectable(layerId, connectable);
}

bool VectorEdits::GetLayerConnectable(uint64_t layerId) const { return Core().Vectors().GetLayerConnectable(layerId); }

}  // namespace zamo
