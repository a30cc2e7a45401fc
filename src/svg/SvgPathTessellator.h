#pragma once

#include <vector>

#include "svg/SvgPath.h"

namespace zamo::svg::SvgPathTessellator {

using Polyline = std::vector<SvgPoint>;

// The document's view box stretched onto the rectangle (x1, y1)-(x2, y2)
// and every curve replaced by 8 straight pieces; one polyline per subpath
// that yields more than two points. With `closing` set, closed subpaths are
// closed; without it, only the last subpath is.
std::vector<Polyline> Tessellate(const SvgPathDocument& document, bool closing, float x1, float y1, float x2, float y2);

}  // namespace zamo::svg::SvgPathTessellator
