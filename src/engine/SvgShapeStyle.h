#pragma once

#include "document/VectorShape.h"

namespace zamo {

// The paint a vector layer stores on a flat SVG path shape: one stroke
// colour and width, one fill colour with its switch, and an opacity.
struct SvgShapeStyle {
    Rgba Color{0, 0, 0, 0};
    Rgba FillColor{255, 255, 255, 255};
    bool Fill = false;
    float Stroke = 0;
    float Opacity = 1;

    static SvgShapeStyle FromShape(const VectorShape& shape);
    // An SVG shape carrying this style; any other shape unchanged.
    VectorShape ApplyTo(const VectorShape& shape) const;
    // Same switch and colours, and stroke and opacity equal as floats (a NaN
    // never paints like anything).
    bool PaintsLike(const SvgShapeStyle& other) const;

    friend bool operator==(const SvgShapeStyle&, const SvgShapeStyle&) = default;
};

}  // namespace zamo
