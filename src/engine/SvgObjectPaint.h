#pragma once

#include <vector>

#include "document/Rgba.h"
#include "svg/SvgPath.h"

namespace zamo {

// The fill and outline of one scene object as the object paint inspector
// edits them: solid colours only, with the outline's width, dashes, caps,
// joins and the fill rule. A new one fills in white and has no outline.
struct SvgObjectPaint {
    bool Fill = true;
    Rgba FillColor{255, 255, 255, 255};
    bool Stroke = false;
    Rgba StrokeColor{0, 0, 0, 255};
    float StrokeWidth = 1;
    float FillOpacity = 1;
    float StrokeOpacity = 1;
    std::vector<float> DashArray;
    float DashOffset = 0;
    svg::SvgLineCap LineCap = svg::SvgLineCap::Butt;
    svg::SvgLineJoin LineJoin = svg::SvgLineJoin::Miter;
    float MiterLimit = 4;
    svg::SvgFillRule FillRule = svg::SvgFillRule::NonZero;

    friend bool operator==(const SvgObjectPaint&, const SvgObjectPaint&) = default;
};

}  // namespace zamo
