#include "brush/BrushStyle.h"

#include <array>
#include <string_view>

namespace zamo {

std::string BrushStyleName(BrushStyle style) {
    // Indexed by value.
    static constexpr std::array<std::string_view, 40> names{
        "Round",    "Square",     "HardRound",   "SoftRound", "Star",         "Noise",    "Texture",  "Spray",
        "Pencil",   "Pen",        "Calligraphy", "Oil",       "Charcoal",     "Leaf",     "Rock",     "Meadow",
        "Wood",     "Watercolor", "Marker",      "Sketch",    "Hatch",        "Glow",     "Airbrush", "Crayon",
        "WetPaint", "InkPen",     "Clouds",      "Dirt",      "Tree",         "Bristle",  "Mixer",    "Blender",
        "Default",  "Bitmap",     "Hairy",       "Smudge",    "PaletteKnife", "DryBrush", "RoundFan", "FlatBrush"};
    const auto value = static_cast<int32_t>(style);
    if (value < 0 || static_cast<size_t>(value) >= names.size()) return std::to_string(value);
    return std::string(names[static_cast<size_t>(value)]);
}

}  // namespace zamo
