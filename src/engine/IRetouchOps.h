#pragma once

#include <span>

#include "brush/DrawOps.h"
#include "document/Layer.h"
#include "document/Point2.h"

namespace zamo {

// The retouching dabs of the red-eye and spot-removal tools, implemented by
// the inpainting subsystem. Points are layer pixels; the mask holds one byte
// per layer pixel.
class IRetouchOps {
public:
    virtual ~IRetouchOps() = default;

    // Removes red-eye around each point, within a radius of half the size
    // (at least 1).
    virtual void DrawRedeyeRemoval(Layer& layer, DrawOps::SelectionMask mask, std::span<const PointF> points,
                                   float size, float opacity, float tolerance) const = 0;
    // Fills discs around the points from the pixels that surround them.
    virtual void DrawSpotRemoval(Layer& layer, DrawOps::SelectionMask mask, std::span<const PointF> points, float size,
                                 float opacity) const = 0;
};

}  // namespace zamo
