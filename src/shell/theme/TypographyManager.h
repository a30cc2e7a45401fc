#pragma once

#include <string>
#include <string_view>

#include "core/Event.h"

namespace zamo {

// Writes the interface font family and the three font sizes.
namespace TypographyManager {

inline constexpr std::string_view FontFamilyKey = "ui_font_family";
inline constexpr std::string_view UiFontSizeKey = "ui_font_size";
inline constexpr std::string_view PanelFontSizeKey = "panel_font_size";
inline constexpr std::string_view MenuFontSizeKey = "menu_font_size";

const std::string& CurrentFamilyKey();
double CurrentUiFontSize();
double CurrentPanelFontSize();
// Raised after the resources were written.
Event<>& TypographyChanged();

// Menus follow the interface size: there is no separate menu size.
void Apply(std::string_view familyKey, double uiFontSize, double panelFontSize);
// The family choice equal to the key (case-sensitive), else "System Default".
std::string ResolveFamilyKey(std::string_view familyKey);
// NaN and infinities give 11; otherwise clamped to 9..20, not rounded.
double ClampSize(double size);

}  // namespace TypographyManager

}  // namespace zamo
