#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zamo {

// How a document is written as SVG.
enum class SvgExportProfile : int32_t {
    // Layers as editable groups and shapes.
    Editable = 0,
    // The same, written compactly.
    Optimized = 1,
    // The flattened canvas as one image.
    Flatten = 2,
};

namespace SvgExportProfiles {

// "Editable", "Optimized", "Flatten"; another value as its decimal number.
std::string MemberName(SvgExportProfile profile);

// "Editable (indented, re-openable)", "Minified (smallest file)",
// "Flatten (rasterize unsupported)"; another value as its decimal number.
std::string DisplayName(SvgExportProfile profile);

// The trimmed text against each profile's name, then its display name,
// ignoring case; false (with Editable) for blank or unknown text.
bool TryParse(std::string_view text, SvgExportProfile& profile);

}  // namespace SvgExportProfiles

}  // namespace zamo
