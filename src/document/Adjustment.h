#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zamo {

enum class AdjustmentKind : int32_t {
    Curves = 0,
    GradientMap = 1,
    HueSaturation = 2,
    BrightnessContrast = 3,
    PhotoFilter = 4,
    Vibrance = 5,
    ColorBalance = 6,
    ChannelMixer = 7,
    SelectiveColor = 8,
    BlackWhite = 9,
};

// One of the six colour ranges of a hue/saturation adjustment: hues (in
// degrees, each at or above the one before, so a range may pass 360) where
// the settings fade in, hold and fade out, and the range's own settings.
struct HueSaturationRange {
    int32_t BeginRamp = 0;
    int32_t Begin = 0;
    int32_t End = 0;
    int32_t EndRamp = 0;
    int32_t Hue = 0;
    int32_t Saturation = 0;
    int32_t Lightness = 0;

    friend bool operator==(const HueSaturationRange&, const HueSaturationRange&) = default;
};

// The parameters of an adjustment layer; each kind reads its own members. A
// value type: a copy owns its own tables. Tables and the filter colour are
// absent unless the kind uses them; their lengths are as read from a file, so
// readers of them check the length.
struct Adjustment {
    AdjustmentKind Kind = AdjustmentKind::Curves;
    // Curves and GradientMap: output value indexed by input value (256
    // entries when well formed).
    std::optional<std::vector<uint8_t>> LutR;
    std::optional<std::vector<uint8_t>> LutG;
    std::optional<std::vector<uint8_t>> LutB;
    // HueSaturation: -180..180 and -100..100.
    int32_t Hue = 0;
    int32_t Saturation = 0;
    int32_t Lightness = 0;
    // HueSaturation: the per-range settings applied with the master ones,
    // and colorize, which gives every pixel the colorize hue and saturation.
    std::vector<HueSaturationRange> HueRanges{};
    bool Colorize = false;
    int32_t ColorizeHue = 0;
    int32_t ColorizeSaturation = 0;
    int32_t ColorizeLightness = 0;
    // BrightnessContrast, as imported or edited.
    float Brightness = 0;
    float Contrast = 0;
    // BrightnessContrast: the older linear formulas (a shift, then a slope
    // about the middle) instead of the curves.
    bool UseLegacy = false;
    // PhotoFilter: red, green, blue; a missing channel counts as 255.
    std::optional<std::vector<uint8_t>> FilterColor{};
    // PhotoFilter: percent 0..100, clamped where used.
    int32_t Density = 0;
    // PhotoFilter: the filter divided by its own luminance, so a neutral keeps
    // its light; ColorBalance: each pixel's luminance restored.
    bool PreserveLuminosity = false;
    // Vibrance: -100..100 percent each; vibrance favours the duller colours,
    // saturation moves all alike.
    int32_t Vibrance = 0;
    int32_t VibranceSaturation = 0;
    // ColorBalance: per tonal range, the cyan-red, magenta-green and
    // yellow-blue shifts, -100..100 each.
    std::array<int32_t, 3> ShadowsBalance{};
    std::array<int32_t, 3> MidtonesBalance{};
    std::array<int32_t, 3> HighlightsBalance{};
    // ChannelMixer: for red, green and blue output, the percent taken from
    // red, green and blue input and a constant percent of full scale; with
    // Monochrome every channel takes the grey row.
    std::array<std::array<int32_t, 4>, 3> MixerRows{{{100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}}};
    bool Monochrome = false;
    std::array<int32_t, 4> MixerGrayRow{40, 40, 20, 0};
    // SelectiveColor: cyan, magenta, yellow and black percent -100..100 for
    // reds, yellows, greens, cyans, blues, magentas, whites, neutrals and
    // blacks; absolute or relative to the ink already there.
    std::array<std::array<int32_t, 4>, 9> SelectiveInks{};
    bool SelectiveAbsolute = false;
    // BlackWhite: the percent of reds, yellows, greens, cyans, blues and
    // magentas that makes each colour's grey (-200..300); with UseTint the
    // grey is tinted by TintColor (red, green, blue).
    std::array<int32_t, 6> BlackWhiteWeights{40, 60, 40, 60, 20, 80};
    bool UseTint = false;
    std::array<uint8_t, 3> TintColor{225, 211, 179};

    friend bool operator==(const Adjustment&, const Adjustment&) = default;
};

}  // namespace zamo
