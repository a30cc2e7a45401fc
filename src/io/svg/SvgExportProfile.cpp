/*
 * Maps SVG export profiles to their names and display texts and back, using one constant table for
 * both directions. A profile without a row prints as its number and can't be parsed.
 */
#include "io/svg/SvgExportProfile.h"

#include <algorithm>

#include "core/Unicode.h"

namespace zamo::SvgExportProfiles {

namespace {

struct ProfileRow {
    SvgExportProfile Profile;
    std::string_view Name, Display;
};

// TryParse takes the first match, so no text may stand for two profiles.
constexpr ProfileRow Rows[] = {
    {SvgExportProfile::Editable, "Editable", "Editable (indented, re-openable)"},
    {SvgExportProfile::Optimized, "Optimized", "Minified (smallest file)"},
    {SvgExportProfile::Flatten, "Flatten", "Flatten (rasterize unsupported)"},
};

// Folds only A to Z. Comparing the sizes first keeps std::equal from reading past b.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string MemberName(SvgExportProfile profile) {
    for (const auto& row : Rows)
        if (row.Profile == profile) return std::string(row.Name);
    return std::to_string(static_cast<int32_t>(profile));
}

std::string DisplayName(SvgExportProfile profile) {
    for (const auto& row : Rows)
        if (row.Profile == profile) return std::string(row.Display);
    return std::to_string(static_cast<int32_t>(profile));
}

bool TryParse(std::string_view text, SvgExportProfile& profile) {
    // Set before any return, so the caller has a defined value even on false.
    profile = SvgExportProfile::Editable;
    if (IsNullOrWhiteSpace(text)) return false;
    const std::string_view trimmed = Trim(text);
    // The whole text must match: "minified (smallest file)" gives Optimized, but "minified" or "1"
    // fails.
    for (const auto& row : Rows)
        if (SameIgnoringCase(trimmed, row.Name) || SameIgnoringCase(trimmed, row.Display)) {
            profile = row.Profile;
            return true;
        }
    return false;
}

}  // namespace zamo::SvgExportProfiles
