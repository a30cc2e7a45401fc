#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// Selects the renderer of each dab.
enum class BrushStyle : int32_t {
    Round = 0,
    Square = 1,
    HardRound = 2,
    SoftRound = 3,
    Star = 4,
    Noise = 5,
    Texture = 6,
    Spray = 7,
    Pencil = 8,
    Pen = 9,
    Calligraphy = 10,
    Oil = 11,
    Charcoal = 12,
    Leaf = 13,
    Rock = 14,
    Meadow = 15,
    Wood = 16,
    Watercolor = 17,
    Marker = 18,
    Sketch = 19,
    Hatch = 20,
    Glow = 21,
    Airbrush = 22,
    Crayon = 23,
    WetPaint = 24,
    InkPen = 25,
    Clouds = 26,
    Dirt = 27,
    Tree = 28,
    Bristle = 29,
    Mixer = 30,
    Blender = 31,
    Default = 32,
    Bitmap = 33,
    Hairy = 34,
    Smudge = 35,
    PaletteKnife = 36,
    DryBrush = 37,
    RoundFan = 38,
    FlatBrush = 39,
};

// The member name ("Round", "WetPaint", ...), as history labels show it; a
// value outside the enumeration gives its number.
std::string BrushStyleName(BrushStyle style);
// The style of that member name; none for any other text.
std::optional<BrushStyle> BrushStyleNamed(std::string_view name);
// The style's name as people read it ("Oil Smudge" for Smudge), in English:
// the locale tables give it in the user's language.
std::string BrushStyleDisplayName(BrushStyle style);

// The wet styles, which keep a wetness map even when the tip deposits no
// wetness: Oil, WetPaint, Mixer, Blender, Smudge and PaletteKnife.
bool IsWetStyle(BrushStyle style);
// The wet and mixing styles, whose tips take a smudge amount: the wet styles
// and Watercolor, Bristle, Hairy, DryBrush, RoundFan and FlatBrush.
bool IsWetBrushStyle(BrushStyle style);

}  // namespace zamo
