#pragma once

#include <optional>
#include <string_view>

#include "svg/SvgFilters.h"

// CSS filter functions in a filter attribute (blur(2) grayscale(50%)
// drop-shadow(4 4 2 blue) ...), as a chain of the primitives the renderer
// applies: the blur and the shadow as themselves, the colour adjustments as
// colour matrices. They work in sRGB, over the default filter region.
namespace zamo::svg::SvgFilterFunctions {

// The chain of a list of functions; nothing when the text is no such list
// or a function's arguments are invalid (a negative amount, a percentage
// where a length belongs, a unit that is neither absolute nor em or ex), which leaves the
// element unfiltered as CSS drops an invalid value. currentColor is the
// element's colour, for a shadow without a colour of its own; emSize its
// font size, which em lengths count (an ex being half an em).
std::optional<SvgFilterDefinition> TryParse(std::string_view text, const Rgba& currentColor, float emSize = 16);

// How far, in user units, the chain can move paint beyond what it was
// given: blurs three deviations, shadows their offset as well.
float Reach(const SvgFilterDefinition& definition);

}  // namespace zamo::svg::SvgFilterFunctions
