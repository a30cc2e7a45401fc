/*
 * Answers questions about a brush style from one table, so its name and wetness flags stay
 * together. RowOf turns a style into its row, or null for a value outside the table, and the name
 * and flag functions build on it. Such a value therefore gets its number as its name and counts as
 * neither wet nor mixing.
 */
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

// Row order must match the enumeration values, because the position is the lookup key: Oil is 11
// and sits at index 11. Each row marked Wet is marked WetOrMixing as well, which makes the wet
// styles a subset of the mixing ones.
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

// The match is exact, including case. The number BrushStyleName gives for an unknown value is not
// read back: "40" yields none.
std::optional<BrushStyle> BrushStyleNamed(std::string_view name) {
    for (size_t v = 0; v < Styles.size(); ++v)
        if (Styles[v].Name == name) return static_cast<BrushStyle>(v);
    return std::nullopt;
}

// Only styles whose shown name differs from the member name need a case here.
std::string BrushStyleDisplayName(BrushStyle style) {
    switch (style) {
        case BrushStyle::HardRound: return "Hard Round";
        case BrushStyle::SoftRound: return "Soft Round";
        case BrushStyle::Star: return "Star Sparkle";
        case BrushStyle::WetPaint: return "Wet Paint";
        case BrushStyle::InkPen: return "Ink Pen";
        case BrushStyle::Bitmap: return "Imported";
        case BrushStyle::Smudge: return "Oil Smudge";
        case BrushStyle::PaletteKnife: return "Palette Knife";
        case BrushStyle::DryBrush: return "Dry Brush";
        case BrushStyle::RoundFan: return "Round Fan";
        case BrushStyle::FlatBrush: return "Flat Brush";
        default: return BrushStyleName(style);
    }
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
