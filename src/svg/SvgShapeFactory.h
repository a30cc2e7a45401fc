#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "document/VectorShape.h"

namespace zamo::svg::SvgShapeFactory {

// An SVG vector shape of the markup in the box (x1, y1)-(x2, y2), styled
// from the markup's first styled path (white, unfilled, stroke 1 without
// one), with its scene payload when the markup needs a scene; second: the
// markup is a structural scene.
std::pair<SvgShape, bool> Build(std::string_view svgText, const std::string& name, float x1, float y1, float x2,
                                float y2);

}  // namespace zamo::svg::SvgShapeFactory
