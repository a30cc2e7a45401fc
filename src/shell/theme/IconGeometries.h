#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zamo {

// One step of an icon outline: 'M' move, 'L' line, 'C' cubic curve (two
// control points, then the end point), 'Z' close; absolute coordinates.
struct PathStep {
    char Op = 'M';
    std::array<double, 6> Args{};
    bool operator==(const PathStep&) const = default;
};

// The shared icon outlines of the interface and their path data.
namespace IconGeometries {

// The path data of "BrushIcon", "EraserIcon", "FillIcon", "PickIcon",
// "EyeVisibleIcon", "LockIcon" or "ChevronDownIcon" (an open path); none for
// another key.
std::optional<std::string_view> PathData(std::string_view key);
// The check box glyphs.
inline constexpr std::string_view CheckGlyph = "M 0,5 L 3,8 L 10,0 L 8.2,0 L 3,5.2 L 1.6,3.5 Z";
inline constexpr std::string_view IndeterminateGlyph = "M 0,0 L 10,0 L 10,2.4 L 0,2.4 Z";

// Parses absolute M, L, C and Z commands separated by spaces or commas (a
// command letter may be left out to repeat the previous one); FormatError
// "Invalid path data." for anything else.
std::vector<PathStep> Parse(std::string_view data);

}  // namespace IconGeometries

}  // namespace zamo
