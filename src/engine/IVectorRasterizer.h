#pragma once

#include "brush/DrawOps.h"
#include "document/Layer.h"
#include "document/VectorShape.h"

namespace zamo {

// Vector shapes drawn into raster pixels, implemented by the vector shape
// renderer. The engine draws symmetric shapes and redraws vector layers
// through it; every engine starts with VectorShapeRasterizer, and tests may
// install their own.
class IVectorRasterizer {
public:
    virtual ~IVectorRasterizer() = default;

    // Draws the shape (canvas pixels) into the layer's pixels where the layer
    // lies, only where the mask (one byte per layer pixel) is not 0 when one
    // is given.
    virtual void RasterizeShape(Layer& layer, const VectorShape& shape, DrawOps::SelectionMask mask) const = 0;
    // Draws every shape of a vector layer's list, in order, over what its
    // pixels hold; nothing for other layers.
    virtual void RasterizeVectorLayer(Layer& layer) const = 0;
};

}  // namespace zamo
