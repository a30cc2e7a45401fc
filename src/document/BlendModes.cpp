/*
 * Turns blend modes into text and back through one table whose row number is the mode's value, so
 * a row out of place would misname modes in both directions. Each row holds an unspaced member
 * name and a display label.
 */
#include "document/BlendModes.h"

namespace zamo::BlendModes {

namespace {

struct Names {
    std::string_view member;
    std::string_view label;
};

// Indexed by the mode's value.
constexpr std::array<Names, ModeCount> kNames = {{
    {"Normal", "Normal"},
    {"Dissolve", "Dissolve"},
    {"Darken", "Darken"},
    {"Multiply", "Multiply"},
    {"ColorBurn", "Color Burn"},
    {"LinearBurn", "Linear Burn"},
    {"DarkerColor", "Darker Color"},
    {"Lighten", "Lighten"},
    {"Screen", "Screen"},
    {"ColorDodge", "Color Dodge"},
    {"LinearDodge", "Linear Dodge"},
    {"LighterColor", "Lighter Color"},
    {"Overlay", "Overlay"},
    {"SoftLight", "Soft Light"},
    {"HardLight", "Hard Light"},
    {"VividLight", "Vivid Light"},
    {"LinearLight", "Linear Light"},
    {"PinLight", "Pin Light"},
    {"HardMix", "Hard Mix"},
    {"Difference", "Difference"},
    {"Exclusion", "Exclusion"},
    {"Subtract", "Subtract"},
    {"Divide", "Divide"},
    {"Hue", "Hue"},
    {"Saturation", "Saturation"},
    {"Color", "Color"},
    {"Luminosity", "Luminosity"},
    {"PassThrough", "Pass Through"},
}};

}  // namespace

namespace {

// The member pointer picks which column to read. A value outside the table gives its decimal
// digits instead of an out-of-range read: -1 becomes "-1".
std::string NameOf(BlendMode mode, std::string_view Names::*which) {
    const auto value = static_cast<int32_t>(mode);
    if (value < 0 || value >= ModeCount) return std::to_string(value);
    return std::string(kNames[value].*which);
}

}  // namespace

std::string Label(BlendMode mode) { return NameOf(mode, &Names::label); }

std::string MemberName(BlendMode mode) { return NameOf(mode, &Names::member); }

// Accepts either column, matched exactly and with case: "Color Burn" and "ColorBurn" give the same
// mode. Unknown text, including the digits NameOf writes, gives Normal.
BlendMode ModeFromLabel(std::string_view label) {
    for (BlendMode mode : All) {
        const Names& names = kNames[static_cast<int32_t>(mode)];
        if (names.label == label || names.member == label) return mode;
    }
    return BlendMode::Normal;
}

}  // namespace zamo::BlendModes
