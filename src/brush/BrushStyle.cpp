#include "brush/BrushStyle.h"

#include <array>
#include <string_view>

namespace zamo {

namespace {

// What the system knows of each style, indexed by value.
struct StyleRow {
    std::string_view Name;
    // Keeps a wetness map even when the tip deposits no wetness.
    bool Wet = false;
    // Moves or mixes paint, so its tip takes a smudge amount.
    bool WetOrMixing = false;
};

constexpr std::array<StyleRow, 40> Styles{{
    {"Round"},
    {"Square"},
    {"HardRound"},
    {"SoftRound"},
    {"Star"},
    {"Noise"},
    {"Texture"},
    {"Spray"},
    {"Pencil"},
    {"Pen"},
    {"Calligraphy"},
    {"Oil", true, true},
    {"Charcoal"},
    {"Leaf"},
    {"Rock"},
    {"Meadow"},
    {"Wood"},
    {"Watercolor", false, true},
    {"Marker"},
    {"Sketch"},
    {"Hatch"},
    {"Glow"},
    {"Airbrush"},
    {"Crayon"},
    {"WetPaint", true, true},
    {"InkPen"},
    {"Clouds"},
    {"Dirt"},
    {"Tree"},
    {"Bristle", false, true},
    {"Mixer", true, true},
    {"Blender", true, true},
    {"Default"},
    {"Bitmap"},
    {"Hairy", false, true},
    {"Smudge", true, true},
    {"PaletteKnife", true, true},
    {"DryBrush", false, true},
    {"RoundFan", false, true},
    {"FlatBrush", false, true},
}};

const StyleRow* RowOf(BrushStyle style) {
    const auto value = static_cast<int32_t>(style);
    if (value < 0 || static_cast<size_t>(value) >= Styles.size()) return nullptr;
    return &Styles[static_cast<size_t>(value)];
}

}  // namespace

std::string BrushStyleName(BrushStyle style) {
    const StyleRow* row = RowOf(style);
    return row ? std::string(row->Name) : std::to_string(static_cast<int32_t>(style));
}

bool IsWetStyle(BrushStyle style) {
    const StyleRow* row = RowOf(style);
    return row && row->Wet;
}

bool IsWetBrushStyle(BrushStyle style) {
    const StyleRow* row = RowOf(style);
    return row && row->WetOrMixing;
}

}  // namespace zamo
