#pragma once

#include <string_view>

#include "vector/VectorTypes.h"

// Flattens SVG path markup into point lists. The SVG library sits above this
// one (its renderer draws with these primitives), so its parser and
// tessellator reach this library through a flattener that a program linking
// both installs at start-up; until one is installed, markup flattens to
// nothing.
namespace zamo::vector::SvgPathBridge {

// Parses the markup and flattens it onto the box (x1, y1)-(x2, y2): one
// point list per sub-path, the document's view box mapped onto the box. Parse
// errors propagate to the caller.
using Flattener = Outline (*)(std::string_view markup, int32_t closing, float x1, float y1, float x2, float y2);

// Installs the flattener for every thread; null removes it.
void SetFlattener(Flattener flattener);

// Blank or whitespace markup gives an empty outline without parsing;
// otherwise the installed flattener's result (empty when none is).
Outline ToPoints(std::string_view markup, int32_t closing, float x1, float y1, float x2, float y2);

}  // namespace zamo::vector::SvgPathBridge
