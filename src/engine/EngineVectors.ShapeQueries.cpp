// Read-only queries on the shapes of vector layers.
#include <variant>

#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"
#include "engine/EngineVectors.h"

namespace zamo {

namespace {

// Points into the document's own list, so it holds only until that list changes. Null for an
// unknown layer, one without vector data or an index out of range.
const VectorShape* ShapeAt(const Document& document, uint64_t layerId, int32_t index) {
    const Layer* layer = document.GetLayerById(layerId);
    const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    if (!data || index < 0 || static_cast<size_t>(index) >= data->Shapes.size()) return nullptr;
    return &data->Shapes[static_cast<size_t>(index)];
}

}  // namespace

// The middle of the normalized bounds: from 10 to 50 it is 30, whichever end was drawn first.
std::optional<PointF> EngineVectors::GetVectorShapeCenter(uint64_t layerId, int32_t index) const {
    const VectorShape* shape = ShapeAt(engine_.GetDocument(), layerId, index);
    if (!shape) return std::nullopt;
    const ShapeBox box = VectorShapeExtensions::NormalizedBounds(*shape);
    return PointF{(box.X1 + box.X2) / 2, (box.Y1 + box.Y2) / 2};
}

// Zero also stands for a shape that was not found.
float EngineVectors::VectorShapeAngle(uint64_t layerId, int32_t index) const {
    const VectorShape* shape = ShapeAt(engine_.GetDocument(), layerId, index);
    return shape ? ShapeBase(*shape).Angle : 0.0f;
}

}  // namespace zamo
