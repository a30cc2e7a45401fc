#pragma once

#include <array>
#include <string_view>

namespace zamo {

// The fixed 64-colour palette of the palette view and how its filter and the
// selected swatch set show each swatch.
namespace ColorPalette {

// Row by row, eight columns: white to black down the first column, seven
// hues light to dark in the others. Each is "#RRGGBB".
const std::array<std::string_view, 64>& Swatches();

inline constexpr double DimmedSwatchOpacity = 0.3;

struct SwatchLook {
    bool Visible;
    double Opacity;
    bool operator==(const SwatchLook&) const = default;
};

// The filter text as matched: blanks at both ends and every leading "#" removed.
std::string_view NormaliseFilter(std::string_view filter);
// With no set selected the filter alone decides; with one selected and no
// filter typed, swatches outside the set are dimmed; with both, only the
// set's matching swatches show. The match is a case-insensitive substring.
SwatchLook Look(std::string_view swatch, std::string_view filter, bool setMode, bool inSet);

}  // namespace ColorPalette

}  // namespace zamo
