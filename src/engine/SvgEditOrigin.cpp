/*
 * Keeps the opened shape, its layer's details and the layer's shapes as they stood, and hands out
 * fresh copies for putting back.
 */
#include "engine/SvgEditOrigin.h"

#include <utility>

#include "document/VectorShapeExtensions.h"

namespace zamo {

// The style is read from the member shape_, since the parameter has been moved from by then;
// shape_ must stay declared before baselineStyle_.
SvgEditOrigin::SvgEditOrigin(uint64_t layerId, int32_t layerWidth, int32_t layerHeight, int32_t shapeIndex,
                             SvgShape shape, std::vector<VectorShape> baselineShapes)
    : layerId_(layerId),
      layerWidth_(layerWidth),
      layerHeight_(layerHeight),
      shapeIndex_(shapeIndex),
      shape_(std::move(shape)),
      baselineShapes_(std::move(baselineShapes)),
      baselineStyle_(SvgShapeStyle::FromShape(shape_)) {}

std::vector<VectorShape> SvgEditOrigin::CloneBaseline() const {
    std::vector<VectorShape> copies;
    copies.reserve(baselineShapes_.size());
    for (const VectorShape& shape : baselineShapes_) copies.push_back(VectorShapeExtensions::CloneShape(shape));
    return copies;
}

}  // namespace zamo
