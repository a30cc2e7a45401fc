/*
 * Moves flat paint between vector shapes, parsed SVG styles and a plain value record. A style is
 * read from one of the first two, may be normalized or compared, and is then stamped on an SVG
 * shape; these steps return new values and leave their inputs unchanged.
 */
#include "engine/SvgShapeStyle.h"

#include <algorithm>
#include <cmath>

namespace zamo {

SvgShapeStyle SvgShapeStyle::FromShape(const VectorShape& shape) {
    const VectorShapeBase& base = ShapeBase(shape);
    return {base.Color, base.FillColor, base.Fill, base.Stroke, base.Opacity};
}

SvgShapeStyle SvgShapeStyle::FromSvgStyle(const svg::SvgStyle& style, float strokeScale) {
    const float scale = std::isfinite(strokeScale) && strokeScale > 0 ? strokeScale : 1.0f;
    SvgShapeStyle out;
    out.Color = style.Stroke ? *style.Stroke : Rgba{0, 0, 0, 255};
    out.FillColor = style.Fill ? *style.Fill : Rgba{255, 255, 255, 255};
    out.Fill = style.Fill != nullptr;
    // The width doubles as the outline's switch, so 0 stands for a missing stroke and the black
    // set above is a placeholder. Width 3 at scale 2 gives 6.
    out.Stroke = style.Stroke ? std::max(style.StrokeWidth, 0.0f) * scale : 0.0f;
    out.Opacity = std::clamp(style.Opacity, 0.0f, 1.0f);
    return out;
}

SvgShapeStyle SvgShapeStyle::Normalized() const {
    SvgShapeStyle style = *this;
    // Finiteness is tested first because std::max with a NaN first argument returns the NaN.
    style.Stroke = std::isfinite(Stroke) ? std::max(Stroke, 0.0f) : 0.0f;
    style.Opacity = std::isfinite(Opacity) ? std::clamp(Opacity, 0.0f, 1.0f) : 1.0f;
    return style;
}

VectorShape SvgShapeStyle::ApplyTo(const VectorShape& shape) const {
    const auto* svg = std::get_if<SvgShape>(&shape);
    if (!svg) return shape;
    SvgShape copy = *svg;
    copy.Color = Color;
    copy.FillColor = FillColor;
    copy.Fill = Fill;
    copy.Stroke = Stroke;
    copy.Opacity = Opacity;
    return copy;
}

bool SvgShapeStyle::PaintsLike(const SvgShapeStyle& other) const {
    return Fill == other.Fill && Stroke == other.Stroke && Opacity == other.Opacity && Color == other.Color &&
           FillColor == other.FillColor;
}

}  // namespace zamo
