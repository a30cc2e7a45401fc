/*
 * Decides how a swatch appears under a typed filter and a selected set. Look normalises the
 * filter, tests it against the swatch's hex text and combines the match with set membership into
 * visibility and opacity. Nothing is stored between calls.
 */
#include "shell/color/ColorPalette.h"

#include <algorithm>
#include <cctype>

#include "core/Unicode.h"

namespace zamo::ColorPalette {

const std::array<std::string_view, 64>& Swatches() {
    static constexpr std::array<std::string_view, 64> swatches = {
        "#FFFFFF", "#FFE5EC", "#FFE5D9", "#FFF8D9", "#E8F8D9", "#D9F8F0", "#D9EEF8", "#E8D9F8",  //
        "#EAEAEA", "#FFCCD9", "#FFCCB3", "#FFF2B3", "#D2F2B3", "#B3F2E1", "#B3DEF2", "#D2B3F2",  //
        "#D5D5D5", "#FF99B3", "#FF9966", "#FFE666", "#B3E666", "#66E6C4", "#66BFE6", "#B366E6",  //
        "#BFBFBF", "#FF668C", "#FF8040", "#FFD940", "#99D940", "#40D9AB", "#40A6D9", "#9940D9",  //
        "#A0A0A0", "#FF3366", "#FF661A", "#FFCC1A", "#80CC1A", "#1ACC93", "#1A8CCC", "#801ACC",  //
        "#808080", "#FF0040", "#FF4D00", "#FFBF00", "#66BF00", "#00BF7A", "#007ABF", "#661A99",  //
        "#404040", "#990026", "#992E00", "#997300", "#3D7300", "#007349", "#004973", "#40007A",  //
        "#000000", "#33000D", "#330F00", "#332600", "#142600", "#002618", "#001826", "#1A0033",
    };
    return swatches;
}

std::string_view NormaliseFilter(std::string_view filter) {
    filter = Trim(filter);
    while (!filter.empty() && filter.front() == '#') filter.remove_prefix(1);
    return filter;
}

namespace {

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold when the typed filter has non-ASCII bytes.
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

}  // namespace

SwatchLook Look(std::string_view swatch, std::string_view filter, bool setMode, bool inSet) {
    const std::string_view text = NormaliseFilter(filter);
    // A filter of "#ff9" is reduced to "ff9" and finds "#FF99B3" but not "#FFE5EC".
    const bool matches = text.empty() || ContainsIgnoringCase(swatch, text);
    if (!setMode) return {matches, 1.0};
    // Swatches outside the set stay visible at 0.3 opacity here, while the last case hides them.
    if (text.empty()) return {true, inSet ? 1.0 : DimmedSwatchOpacity};
    return {matches && inSet, 1.0};
}

}  // namespace zamo::ColorPalette
