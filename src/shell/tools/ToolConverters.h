#pragma once

#include <optional>
#include <string_view>

#include "shell/theme/ThemeColor.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

// The one-way conversions the toolbox's buttons use to show which tools
// they stand for. Theme colours come from the application resources of the
// current variant; with none installed each converter's own fallback applies.
namespace ToolConverters {

// Whether a tool button standing for the tools in `parameter` (one name, or
// names separated by commas) is the current tool's.
bool ToolMatches(std::optional<ToolKind> tool, std::optional<std::string_view> parameter);
inline constexpr ThemeColor DefaultActiveBrush = ThemeColor::FromArgb(0xFF3B6CD9);
inline constexpr ThemeColor ActiveForeground = ThemeColor::FromArgb(0xFFFFFFFF);
inline constexpr ThemeColor DefaultInactiveForeground = ThemeColor::FromArgb(0xFF1E1E1E);
// Transparent without a match; else the theme's "bg_active", else "accent",
// else DefaultActiveBrush.
ThemeColor ToolActiveBrush(std::optional<ToolKind> tool, std::optional<std::string_view> parameter);
// The theme's "text_primary" for either state, else white when matched and
// DefaultInactiveForeground when not.
ThemeColor ToolActiveForeground(std::optional<ToolKind> tool, std::optional<std::string_view> parameter);

inline constexpr ThemeColor PinkBrush = ThemeColor::FromArgb(0xFFE91E8C);
inline constexpr ThemeColor BlueBrush = ThemeColor::FromArgb(0xFF2F7BEA);
inline constexpr ThemeColor AiActiveBrush = ThemeColor::FromArgb(0xFFFFFFFF);
inline constexpr ThemeColor AiDefaultBrush = ThemeColor::FromArgb(0xFF1E1E1E);
// White when the current tool is among the parameter's tools; otherwise pink
// when the first AI tool listed is spot removal, blue for another AI tool,
// else the theme's "text_primary" (or AiDefaultBrush).
ThemeColor AiToolForeground(std::optional<ToolKind> tool, std::optional<std::string_view> parameter);

}  // namespace ToolConverters

}  // namespace zamo
