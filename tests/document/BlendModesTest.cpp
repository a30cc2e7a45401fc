/*
 * Pins the two-way mapping between blend mode values and their text: a spaced label such as "Color
 * Burn", and an unspaced member name such as "ColorBurn". The first test walks the whole value
 * range through both spellings and back. The others fix sample labels, the digits given for values
 * outside the range, and the fallback to Normal for text that matches neither spelling.
 */
#include "document/BlendModes.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

TEST(BlendModesTest, EveryLabelAndMemberNameMapsBack) {
    const std::string_view members[] = {
        "Normal",    "Dissolve",   "Darken",      "Multiply",    "ColorBurn",    "LinearBurn", "DarkerColor",
        "Lighten",   "Screen",     "ColorDodge",  "LinearDodge", "LighterColor", "Overlay",    "SoftLight",
        "HardLight", "VividLight", "LinearLight", "PinLight",    "HardMix",      "Difference", "Exclusion",
        "Subtract",  "Divide",     "Hue",         "Saturation",  "Color",        "Luminosity", "PassThrough"};
    ASSERT_EQ(std::size(members), static_cast<size_t>(BlendModes::ModeCount));
    // The index doubles as the enum's numeric value, so the order of members is part of the check:
    // moving an enumerator fails here even if its name still maps.
    for (int value = 0; value < BlendModes::ModeCount; ++value) {
        const auto mode = static_cast<BlendMode>(value);
        EXPECT_EQ(BlendModes::All[value], mode);
        EXPECT_EQ(BlendModes::ModeFromLabel(BlendModes::Label(mode)), mode) << value;
        EXPECT_EQ(BlendModes::ModeFromLabel(members[value]), mode) << members[value];
        EXPECT_EQ(BlendModes::MemberName(mode), members[value]);
    }
}

TEST(BlendModesTest, LabelsAreTheStoredVocabulary) {
    const std::pair<BlendMode, std::string_view> cases[] = {
        {BlendMode::Normal, "Normal"},
        {BlendMode::ColorBurn, "Color Burn"},
        {BlendMode::LinearDodge, "Linear Dodge"},
        {BlendMode::LighterColor, "Lighter Color"},
        {BlendMode::HardMix, "Hard Mix"},
        {BlendMode::Luminosity, "Luminosity"},
        {BlendMode::PassThrough, "Pass Through"},
    };
    for (const auto& [mode, label] : cases) EXPECT_EQ(BlendModes::Label(mode), label);
}

TEST(BlendModesTest, OutOfRangeValuesGiveTheirDigits) {
    EXPECT_EQ(BlendModes::Label(static_cast<BlendMode>(40)), "40");
    EXPECT_EQ(BlendModes::Label(static_cast<BlendMode>(-3)), "-3");
    // 28 is the first value past the end, since the 28 modes take 0 to 27.
    EXPECT_EQ(BlendModes::MemberName(static_cast<BlendMode>(28)), "28");
    EXPECT_EQ(BlendModes::ModeFromLabel("40"), BlendMode::Normal);
}

TEST(BlendModesTest, MatchingIsExactAndOrdinal) {
    // "27" is the number of PassThrough, yet it gives Normal: digits come out for unknown values
    // but are not read back in.
    const std::string_view unmatched[] = {"color burn",  "COLOR BURN", " Normal", "Screen ", "Color  Burn",
                                          "ColorBurn\n", "27",         "0",       "",        "Pass"};
    for (std::string_view label : unmatched) EXPECT_EQ(BlendModes::ModeFromLabel(label), BlendMode::Normal) << label;
    EXPECT_EQ(BlendModes::ModeFromLabel("Pass Through"), BlendMode::PassThrough);
    EXPECT_EQ(BlendModes::ModeFromLabel("PassThrough"), BlendMode::PassThrough);
    EXPECT_EQ(BlendModes::ModeFromLabel("ColorBurn"), BlendMode::ColorBurn);
    // "Color" is also the start of several longer names, so a prefix match could pick the wrong
    // mode.
    EXPECT_EQ(BlendModes::ModeFromLabel("Color"), BlendMode::Color);
}

}  // namespace
}  // namespace zamo
