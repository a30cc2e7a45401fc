#pragma once

#include <cstdint>
#include <string_view>

namespace zamo {

// The editing mode of one document tab: the ordinary tools, or SVG edit mode
// with one SVG shape open in an edit session.
enum class EditorMode : int32_t { Normal = 0, Svg = 1 };

namespace EditorModeExtensions {
// "SVG Edit" for SVG edit mode, "Normal" for anything else.
constexpr std::string_view Label(EditorMode mode) { return mode == EditorMode::Svg ? "SVG Edit" : "Normal"; }
constexpr bool IsSvgEditing(EditorMode mode) { return mode == EditorMode::Svg; }
}  // namespace EditorModeExtensions

}  // namespace zamo
