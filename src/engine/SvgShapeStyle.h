#pragma once

#include "document/VectorShape.h"
#include "svg/SvgPath.h"

namespace zamo {

// The paint a vector layer stores on a flat SVG path shape: one stroke
// colour and width, one fill colour with its switch, and an opacity.
struct SvgShapeStyle {
    Rgba Color{0, 0, 0, 255};
    Rgba FillColor{255, 255, 255, 255};
    bool Fill = true;
    float Stroke = 0;
    float Opacity = 1;

    static SvgShapeStyle FromShape(const VectorShape& shape);
    // The paint of a flat sub-path's style, its stroke width carried into
    // layer pixels by the scale (one when it is not a positive number).
    static SvgShapeStyle FromSvgStyle(const svg::SvgStyle& style, float strokeScale);
    // A stroke below 0 or not finite is none; an opacity not finite is
    // opaque, else clamped to 0..1.
    SvgShapeStyle Normalized() const;
    // An SVG shape carrying this style; any other shape unchanged.
    VectorShape ApplyTo(const VectorShape& shape) const;
    // Same switch and colours, and stroke and opacity equal as floats (a NaN
    // never paints like anything).
    bool PaintsLike(const SvgShapeStyle& other) const;

    friend bool operator==(const SvgShapeStyle&, const SvgShapeStyle&) = default;
};

}  // namespace zamo
