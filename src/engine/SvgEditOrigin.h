#pragma once

#include <cstdint>
#include <vector>

#include "document/VectorShape.h"
#include "engine/SvgShapeStyle.h"

namespace zamo {

// The shape an SVG edit session opened, and what ending it without its
// edits puts back: the shape's layer (its id and size), the shape's index
// among the layer's shapes, the shape and its style as they were, and every
// shape of the layer at the opening.
class SvgEditOrigin {
public:
    SvgEditOrigin(uint64_t layerId, int32_t layerWidth, int32_t layerHeight, int32_t shapeIndex, SvgShape shape,
                  std::vector<VectorShape> baselineShapes);

    uint64_t LayerId() const { return layerId_; }
    int32_t ShapeIndex() const { return shapeIndex_; }
    int32_t LayerWidth() const { return layerWidth_; }
    int32_t LayerHeight() const { return layerHeight_; }
    const SvgShape& Shape() const { return shape_; }
    const std::vector<VectorShape>& BaselineShapes() const { return baselineShapes_; }
    const SvgShapeStyle& BaselineStyle() const { return baselineStyle_; }
    // Copies of the layer's shapes at the opening, to put back.
    std::vector<VectorShape> CloneBaseline() const;

private:
    uint64_t layerId_;
    int32_t layerWidth_, layerHeight_, shapeIndex_;
    SvgShape shape_;
    std::vector<VectorShape> baselineShapes_;
    SvgShapeStyle baselineStyle_;
};

}  // namespace zamo
