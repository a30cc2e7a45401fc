#pragma once

#include <string>
#include <string_view>

namespace zamo {

// Writes the row heights and paddings of the chosen interface density.
namespace DensityManager {

inline constexpr std::string_view Comfortable = "Comfortable";
inline constexpr std::string_view Compact = "Compact";
inline constexpr std::string_view RowHeightKey = "density_row_height";
inline constexpr std::string_view RowPaddingKey = "density_row_padding";
inline constexpr std::string_view ButtonPaddingKey = "density_button_padding";
inline constexpr std::string_view MenuPaddingKey = "density_menu_padding";
inline constexpr std::string_view PanelPaddingKey = "density_panel_padding";

// The density last applied: always one of the two names.
const std::string& CurrentDensity();
// Compact only for exactly "Compact"; anything else is comfortable.
void Apply(std::string_view density);

}  // namespace DensityManager

}  // namespace zamo
