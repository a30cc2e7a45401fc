#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "svg/SvgGeometryTypes.h"
#include "svg/SvgShared.h"

// Readers of SVG value syntax shared by every SVG reader. Neither throws:
// problems go as English notes into the caller's list (when given) and the
// reader falls back.
namespace zamo::svg {

using Notes = std::vector<std::string>;

namespace SvgColorParser {
// Four fresh RGBA bytes, or null for none, transparent, paint-server
// references and unreadable values.
ColorPtr Parse(std::string_view value, Notes* notes = nullptr);
}  // namespace SvgColorParser

namespace SvgTransformParser {
// A transform list as one matrix (t1 t2 gives t1 × t2); what cannot be read
// stops the reading and keeps the matrix composed so far.
SvgMatrix Parse(std::string_view text, Notes* notes = nullptr);
// The transform turned and scaled about the point a transform-origin value
// names (lengths, percentages of the reference size, keywords); the
// transform itself when the value is blank or does not read.
SvgMatrix AboutOrigin(const SvgMatrix& m, std::string_view origin, float width, float height);
}  // namespace SvgTransformParser

// ASCII case-insensitive comparisons of keywords.
bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b);
bool AsciiStartsWithIgnoreCase(std::string_view s, std::string_view prefix);
std::string AsciiLower(std::string_view s);

}  // namespace zamo::svg
