/*
 * Turns script names and colour text into engine values. Both name parsers go through one shared
 * template that lowercases the input and walks a fixed table; HexToRgba cuts its text into
 * two-character windows and has ParseHexByte read each one. Bad input is not reported: it becomes
 * the default mode or style, or a 0 byte, so callers cannot tell it from a real value.
 */
#include "engine/ActionNames.h"

#include <charconv>
#include <string>

#include "core/Unicode.h"

namespace zamo::ActionNames {
namespace {

// One spelling and its value. Name must be written in lower case, because LookUp lowercases the
// input but not the rows.
template <typename T>
struct NameRow {
    std::string_view Name;
    T Value;
};

// Spellings with and without an underscore need a row each, since underscores are not stripped.
// "normal" has no row and reaches BlendMode::Normal through the fallback in ParseBlendMode.
constexpr NameRow<BlendMode> BlendNames[] = {
    {"dissolve", BlendMode::Dissolve},
    {"darken", BlendMode::Darken},
    {"multiply", BlendMode::Multiply},
    {"colorburn", BlendMode::ColorBurn},
    {"color_burn", BlendMode::ColorBurn},
    {"linearburn", BlendMode::LinearBurn},
    {"linear_burn", BlendMode::LinearBurn},
    {"darker", BlendMode::DarkerColor},
    {"darkercolor", BlendMode::DarkerColor},
    {"lighten", BlendMode::Lighten},
    {"screen", BlendMode::Screen},
    {"colordodge", BlendMode::ColorDodge},
    {"color_dodge", BlendMode::ColorDodge},
    {"lineardodge", BlendMode::LinearDodge},
    {"linear_dodge", BlendMode::LinearDodge},
    {"lighter", BlendMode::LighterColor},
    {"lightercolor", BlendMode::LighterColor},
    {"overlay", BlendMode::Overlay},
    {"softlight", BlendMode::SoftLight},
    {"soft_light", BlendMode::SoftLight},
    {"hardlight", BlendMode::HardLight},
    {"hard_light", BlendMode::HardLight},
    {"vividlight", BlendMode::VividLight},
    {"vivid_light", BlendMode::VividLight},
    {"linearlight", BlendMode::LinearLight},
    {"linear_light", BlendMode::LinearLight},
    {"pinlight", BlendMode::PinLight},
    {"pin_light", BlendMode::PinLight},
    {"hardmix", BlendMode::HardMix},
    {"hard_mix", BlendMode::HardMix},
    {"difference", BlendMode::Difference},
    {"exclusion", BlendMode::Exclusion},
    {"subtract", BlendMode::Subtract},
    {"divide", BlendMode::Divide},
    {"hue", BlendMode::Hue},
    {"saturation", BlendMode::Saturation},
    {"color", BlendMode::Color},
    {"luminosity", BlendMode::Luminosity},
};

// "round" has no row here; it gets its value from the fallback in ParseBrushStyle, just as an
// unknown name does.
constexpr NameRow<BrushStyle> StyleNames[] = {
    {"square", BrushStyle::Square},
    {"hardround", BrushStyle::HardRound},
    {"softround", BrushStyle::SoftRound},
    {"soft_round", BrushStyle::SoftRound},
    {"spray", BrushStyle::Spray},
    {"pencil", BrushStyle::Pencil},
    {"calligraphy", BrushStyle::Calligraphy},
    {"oil", BrushStyle::Oil},
    {"charcoal", BrushStyle::Charcoal},
    {"leaf", BrushStyle::Leaf},
    {"rock", BrushStyle::Rock},
    {"meadow", BrushStyle::Meadow},
    {"watercolor", BrushStyle::Watercolor},
    {"marker", BrushStyle::Marker},
    {"sketch", BrushStyle::Sketch},
    {"hatch", BrushStyle::Hatch},
    {"glow", BrushStyle::Glow},
    {"airbrush", BrushStyle::Airbrush},
    {"crayon", BrushStyle::Crayon},
    {"wetpaint", BrushStyle::WetPaint},
    {"wet_paint", BrushStyle::WetPaint},
    {"inkpen", BrushStyle::InkPen},
    {"pen", BrushStyle::InkPen},
    {"clouds", BrushStyle::Clouds},
    {"dirt", BrushStyle::Dirt},
    {"tree", BrushStyle::Tree},
    {"bristle", BrushStyle::Bristle},
    {"mixer", BrushStyle::Mixer},
    {"blender", BrushStyle::Blender},
};

template <typename T, size_t N>
T LookUp(const NameRow<T> (&table)[N], std::string_view name, T fallback) {
    const std::string lower = ToLowerInvariant(name);
    for (const auto& row : table)
        if (row.Name == lower) return row.Value;
    return fallback;
}

}  // namespace

BlendMode ParseBlendMode(std::string_view name) { return LookUp(BlendNames, name, BlendMode::Normal); }

BrushStyle ParseBrushStyle(std::string_view name) { return LookUp(StyleNames, name, BrushStyle::Round); }

uint8_t ParseHexByte(std::string_view text, size_t offset) {
    // Both characters must exist, so a lone last digit counts as 0 rather than as half a byte.
    if (text.size() < offset + 2) return 0;
    // White space may stand before or after the digits inside the window.
    const std::string_view window = Trim(text.substr(offset, 2));
    if (window.empty()) return 0;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(window.data(), window.data() + window.size(), value, 16);
    // from_chars takes no sign and no "0x", and stops at the first bad character. Comparing end
    // with the window's end therefore rejects "1g", which would otherwise read as 1.
    if (error != std::errc() || end != window.data() + window.size()) return 0;
    // The window holds at most two digits, so the value is at most 255 and the cast loses nothing.
    return static_cast<uint8_t>(value);
}

std::array<uint8_t, 4> HexToRgba(std::string_view hex) {
    while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    // "#FF8000" gives 255, 128, 0, 255. The short form is not expanded: "#FFF" reads "FF" and then
    // runs out, giving 255, 0, 0, 255.
    return {ParseHexByte(hex, 0), ParseHexByte(hex, 2), ParseHexByte(hex, 4),
            hex.size() >= 8 ? ParseHexByte(hex, 6) : uint8_t{255}};
}

}  // namespace zamo::ActionNames
