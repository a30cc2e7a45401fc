#include "engine/SvgShapeStyle.h"

namespace zamo {

SvgShapeStyle SvgShapeStyle::FromShape(const VectorShape& shape) {
    const VectorShapeBase& base = ShapeBase(shape);
    return {base.Color, base.FillColor, base.Fill, base.Stroke, base.Opacity};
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
