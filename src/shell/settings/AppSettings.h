#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "shell/theme/ApplicationResources.h"

namespace zamo {

// The interface font choices and the layout constants shared by the views.
namespace AppSettings {

inline constexpr std::array<std::string_view, 4> UiFontFamilyChoices = {"System Default", "Sans-serif", "Serif",
                                                                        "Monospace"};
// Inter comes from the system's fonts (fontconfig); the names after it are
// tried in order when it is missing.
inline constexpr std::string_view DefaultFontStack =
    "Inter, -apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, Helvetica, Arial, sans-serif";
inline constexpr std::string_view SerifFontStack = "Georgia, 'Times New Roman', Times, serif";
inline constexpr std::string_view MonospaceFontStack =
    "'JetBrains Mono', 'DejaVu Sans Mono', Consolas, 'Courier New', monospace";

// The one shared family of the default stack.
const std::shared_ptr<const FontFamily>& UiFontFamily();
// "Sans-serif", "Serif" and "Monospace" give a new family of their stack;
// anything else the shared default family.
std::shared_ptr<const FontFamily> ResolveFontFamily(std::string_view key);

inline constexpr double MainWindowWidth = 1440, MainWindowHeight = 900, MainWindowMinWidth = 960,
                        MainWindowMinHeight = 600;
inline constexpr double PanelDefaultWidth = 280, PanelMinWidth = 140, PanelMaxWidth = 900,
                        PanelWidthPreferenceMinimum = 140, PanelWidthPreferenceMaximum = 900,
                        PanelWidthPreferenceStep = 10;
inline constexpr double DefaultFontSize = 11, MenuFontSize = 11, MinimumFontSize = 9, MaximumFontSize = 20;
inline constexpr int AutoSaveMaximumMinutes = 60;
inline constexpr double UiScaleDefault = 1.0, UiScaleMinimum = 0.5, UiScaleMaximum = 2.0, UiScaleStep = 0.1;
inline constexpr double BrushCardSize = 46, BrushCardMargin = 2, BrushLabelFontSize = 10, BrushIconFontSize = 11,
                        BrushControlFontSize = 11, BrushCategoryHeight = 26, BrushPreviewHeight = 50,
                        BrushPreviewWidth = 150, BrushPreviewStrokeHeight = 32;
inline constexpr int BrushDefaultColumns = 4;

}  // namespace AppSettings

}  // namespace zamo
