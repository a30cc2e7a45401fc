#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vector/VectorTypes.h"

// The markup of the built-in shape kinds: one path in the unit view box,
// numbers written with three decimals whatever the locale.
namespace zamo::vector::SvgTemplates {

// The markup of a built-in kind (matched lower-cased, not trimmed), or ""
// for any other. Parameters: "thick" (arrow, above 0.5), "points" and
// "inner_radius" (star), "teeth" (gear).
std::string CreateSvg(std::string_view kind, const std::map<std::string, float, std::less<>>* parameters = nullptr);

// Every built-in kind with its default markup, in table order.
std::vector<std::pair<std::string, std::string>> AllTemplates();

// Markup of the outline in the unit view box: each point list a closed
// sub-path, the outline's extent stretched onto the box on each axis (as a
// template is fitted to the box it is drawn in), even-odd filled when it has
// more than one list. "" for an outline without an extent.
std::string FromOutline(const Outline& outline);

}  // namespace zamo::vector::SvgTemplates
