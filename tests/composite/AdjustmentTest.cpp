#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "composite/AdjustmentLayerOps.h"
#include "composite/AdjustmentOps.h"
#include "composite/ColorOps.h"
#include "composite/CubicSpline.h"
#include "composite/PreparedAdjustment.h"
#include "core/Errors.h"
#include "core/Parallel.h"

namespace zamo {
namespace {

using Rgb = std::array<uint8_t, 3>;
using Pixel = std::array<uint8_t, 4>;

std::vector<uint8_t> Ramp(bool inverted) {
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(inverted ? 255 - i : i);
    return table;
}

Adjustment Curves(std::vector<uint8_t> r, std::vector<uint8_t> g, std::vector<uint8_t> b) {
    Adjustment a;
    a.Kind = AdjustmentKind::Curves;
    a.LutR = std::move(r);
    a.LutG = std::move(g);
    a.LutB = std::move(b);
    return a;
}

Adjustment HueSaturation(int32_t hue, int32_t saturation, int32_t lightness) {
    Adjustment a;
    a.Kind = AdjustmentKind::HueSaturation;
    a.Hue = hue;
    a.Saturation = saturation;
    a.Lightness = lightness;
    return a;
}

Adjustment PhotoFilter(std::vector<uint8_t> colour, int32_t density, bool preserve) {
    Adjustment a;
    a.Kind = AdjustmentKind::PhotoFilter;
    a.FilterColor = std::move(colour);
    a.Density = density;
    a.PreserveLuminosity = preserve;
    return a;
}

Adjustment BrightnessContrast(float brightness, float contrast) {
    Adjustment a;
    a.Kind = AdjustmentKind::BrightnessContrast;
    a.Brightness = brightness;
    a.Contrast = contrast;
    return a;
}

Rgb Apply(const PreparedAdjustment& prepared, Rgb in) {
    Rgb out{};
    prepared.ApplyInto(in[0], in[1], in[2], out);
    return out;
}

// A spread of colours: greys, primaries and random ones.
std::vector<Rgb> SampleColours() {
    std::vector<Rgb> colours{{0, 0, 0},   {255, 255, 255}, {128, 128, 128}, {255, 0, 0},
                             {0, 255, 0}, {0, 0, 255},     {12, 200, 90},   {250, 249, 3}};
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        uint32_t v = rng();
        colours.push_back({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)});
    }
    return colours;
}

TEST(AdjustmentOps, SampleLutByLength) {
    const std::vector<uint8_t> empty, one{42}, two{0, 255}, three{0, 100, 200};
    const std::vector<uint8_t> inverted = Ramp(true);
    struct Case {
        const std::vector<uint8_t>* table;
        uint8_t value;
        uint8_t expected;
    };
    for (Case c : {Case{&empty, 77, 77}, Case{&one, 77, 42}, Case{&inverted, 77, 178}, Case{&two, 128, 128},
                   Case{&three, 255, 200}, Case{&three, 64, 50}, Case{&three, 0, 0}}) {
        EXPECT_EQ(AdjustmentOps::SampleLut(*c.table, c.value), c.expected) << c.table->size() << " " << int(c.value);
    }
    const std::vector<uint8_t> identity = Ramp(false);
    struct FloatCase {
        const std::vector<uint8_t>* table;
        float position;
        uint8_t expected;
    };
    for (FloatCase c :
         {FloatCase{&empty, 127.5f, 128}, FloatCase{&empty, 126.5f, 126}, FloatCase{&empty, 300, 255},
          FloatCase{&empty, -3, 0}, FloatCase{&one, 9, 42}, FloatCase{&two, 255, 255}, FloatCase{&two, 400, 255},
          FloatCase{&two, -5, 0}, FloatCase{&identity, 100.4f, 100}, FloatCase{&identity, 100.6f, 101},
          FloatCase{&two, std::numeric_limits<float>::quiet_NaN(), 0}}) {
        EXPECT_EQ(AdjustmentOps::SampleLutFloat(*c.table, c.position), c.expected)
            << c.table->size() << " " << c.position;
    }
}

TEST(AdjustmentOps, CurvesAndGradientMap) {
    PreparedAdjustment curves(Curves(Ramp(true), {0, 255}, {}));
    EXPECT_EQ(Apply(curves, {10, 128, 77}), (Rgb{245, 128, 77}));
    // Empty tables leave their channels, and absent tables act as empty ones.
    PreparedAdjustment none(Curves({}, {}, {}));
    EXPECT_EQ(Apply(none, {10, 128, 77}), (Rgb{10, 128, 77}));
    Adjustment absent;
    absent.Kind = AdjustmentKind::Curves;
    PreparedAdjustment absentCurves(absent);
    EXPECT_EQ(Apply(absentCurves, {10, 128, 77}), (Rgb{10, 128, 77}));

    Adjustment map = Curves(Ramp(false), Ramp(true), std::vector<uint8_t>(256, 9));
    map.Kind = AdjustmentKind::GradientMap;
    PreparedAdjustment gradient(map);
    EXPECT_EQ(Apply(gradient, {100, 100, 100}), (Rgb{100, 155, 9}));
    // Indexed by 0.3 R + 0.59 G + 0.11 B.
    EXPECT_EQ(Apply(gradient, {0, 200, 0}), (Rgb{118, 137, 9}));
    absent.Kind = AdjustmentKind::GradientMap;
    PreparedAdjustment absentMap(absent);
    EXPECT_EQ(Apply(absentMap, {0, 200, 0}), (Rgb{118, 118, 118}));

    Adjustment unknown;
    unknown.Kind = static_cast<AdjustmentKind>(99);
    PreparedAdjustment unchanged(unknown);
    EXPECT_EQ(Apply(unchanged, {1, 2, 3}), (Rgb{1, 2, 3}));
    EXPECT_FALSE(unchanged.Luts());
}

TEST(AdjustmentOps, HueSaturation) {
    for (Rgb c : SampleColours()) {
        EXPECT_EQ(Apply(PreparedAdjustment(HueSaturation(-30, 0, 0)), c),
                  Apply(PreparedAdjustment(HueSaturation(330, 0, 0)), c));
        EXPECT_EQ(Apply(PreparedAdjustment(HueSaturation(-390, 10, 5)), c),
                  Apply(PreparedAdjustment(HueSaturation(330, 10, 5)), c));
        Rgb same = Apply(PreparedAdjustment(HueSaturation(0, 0, 0)), c);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(same[i], c[i], 1);
    }
    // Raising saturation divides by 1 - sigma: +50 doubles a colour's
    // saturation, +100 saturates it fully; greys have none and stay.
    EXPECT_EQ(Apply(PreparedAdjustment(HueSaturation(0, 50, 0)), {150, 100, 100}), (Rgb{175, 75, 75}));
    PreparedAdjustment saturate(HueSaturation(0, 100, 0));
    EXPECT_EQ(Apply(saturate, {150, 100, 100}), (Rgb{250, 0, 0}));
    EXPECT_EQ(Apply(saturate, {120, 110, 100}), (Rgb{220, 110, 0}));
    EXPECT_EQ(Apply(saturate, {128, 128, 128}), (Rgb{128, 128, 128}));
    EXPECT_EQ(Apply(PreparedAdjustment(HueSaturation(120, 100, 0)), {128, 128, 128}), (Rgb{128, 128, 128}));
    EXPECT_EQ(Apply(saturate, {0, 0, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(Apply(saturate, {255, 255, 255}), (Rgb{255, 255, 255}));
    // Lightness mixes each channel with black or white, after the
    // saturation: a light colour darkens evenly, not as its HSL lightness.
    EXPECT_EQ(Apply(PreparedAdjustment(HueSaturation(0, 0, -50)), {255, 200, 150}), (Rgb{128, 100, 75}));
    EXPECT_EQ(Apply(PreparedAdjustment(HueSaturation(0, 0, 50)), {0, 100, 50}), (Rgb{128, 178, 152}));
    EXPECT_EQ(Apply(PreparedAdjustment(HueSaturation(0, 100, -50)), {150, 100, 100}), (Rgb{125, 0, 0}));
    // Lightness and desaturation run to their ends; out-of-range values clamp.
    EXPECT_EQ(Apply(PreparedAdjustment(HueSaturation(0, 0, 100)), {12, 200, 90}), (Rgb{255, 255, 255}));
    EXPECT_EQ(Apply(PreparedAdjustment(HueSaturation(0, 0, -250)), {12, 200, 90}), (Rgb{0, 0, 0}));
    Rgb grey = Apply(PreparedAdjustment(HueSaturation(0, -100, 0)), {200, 100, 0});
    EXPECT_EQ(grey, (Rgb{100, 100, 100}));
    // A hue turn of 120 degrees moves red to green.
    EXPECT_EQ(Apply(PreparedAdjustment(HueSaturation(120, 0, 0)), {255, 0, 0}), (Rgb{0, 255, 0}));
}

// Per-range settings count fully inside a range and fade across its ramps;
// colorize gives every pixel one hue and saturation at its own lightness.
TEST(AdjustmentOps, HueRangesAndColorize) {
    Adjustment reds = HueSaturation(0, 0, 0);
    reds.HueRanges.assign(6, HueSaturationRange{});
    reds.HueRanges[0] = {315, 345, 375, 405, 0, -100, 0};  // reds fully desaturated
    const PreparedAdjustment ranged(reds);
    EXPECT_EQ(Apply(ranged, {200, 0, 0}), (Rgb{100, 100, 100}));  // hue 0, inside
    EXPECT_EQ(Apply(ranged, {0, 200, 0}), (Rgb{0, 200, 0}));      // hue 120, outside
    // Hue 30 lies halfway down the ramp from 15 to 45: half the desaturation.
    const Rgb orange = Apply(ranged, {200, 100, 0});
    EXPECT_EQ(orange, Apply(PreparedAdjustment(HueSaturation(0, -50, 0)), {200, 100, 0}));
    EXPECT_NE(orange, (Rgb{200, 100, 0}));
    // The master settings still apply everywhere.
    reds.Hue = 120;
    EXPECT_EQ(Apply(PreparedAdjustment(reds), {0, 0, 200}),
              Apply(PreparedAdjustment(HueSaturation(120, 0, 0)), {0, 0, 200}));

    Adjustment colorize = HueSaturation(90, 0, 0);  // the master values do not count
    colorize.Colorize = true;
    colorize.ColorizeHue = 240, colorize.ColorizeSaturation = 100, colorize.ColorizeLightness = 0;
    const PreparedAdjustment blue(colorize);
    EXPECT_EQ(Apply(blue, {255, 0, 0}), (Rgb{0, 0, 255}));  // lightness one half
    EXPECT_EQ(Apply(blue, {128, 128, 128}), (Rgb{1, 1, 255}));
    EXPECT_EQ(Apply(blue, {255, 255, 255}), (Rgb{255, 255, 255}));
    colorize.ColorizeLightness = -100;
    EXPECT_EQ(Apply(PreparedAdjustment(colorize), {90, 30, 200}), (Rgb{0, 0, 0}));
}

// The older brightness/contrast: a shift by the brightness, then a slope
// about the middle.
TEST(AdjustmentOps, LegacyBrightnessContrast) {
    Adjustment a = BrightnessContrast(20, 0);
    a.UseLegacy = true;
    const PreparedAdjustment shift(a);
    EXPECT_EQ(Apply(shift, {0, 100, 250}), (Rgb{20, 120, 255}));
    a = BrightnessContrast(0, 50);
    a.UseLegacy = true;
    EXPECT_EQ(Apply(PreparedAdjustment(a), {64, 128, 200}), (Rgb{0, 128, 255}));  // slope 2
    a = BrightnessContrast(0, -50);
    a.UseLegacy = true;
    EXPECT_EQ(Apply(PreparedAdjustment(a), {0, 128, 255}), (Rgb{64, 128, 191}));  // slope one half
    a.UseLegacy = false;
    EXPECT_NE(Apply(PreparedAdjustment(a), {0, 128, 255}), (Rgb{64, 128, 191}));
}

TEST(AdjustmentOps, HslInDegrees) {
    auto [h, s, l] = AdjustmentOps::RgbToHsl(0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(h, 240.0f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(l, 0.5f);
    EXPECT_EQ(AdjustmentOps::RgbToHsl(0.3f, 0.300001f, 0.3f)[1], 0.0f);  // below the threshold
    EXPECT_GT(AdjustmentOps::RgbToHsl(1.0f, 0.0f, 0.5f)[0], 300.0f);
    auto rgb = AdjustmentOps::HslToRgb(240.0f, 1.0f, 0.5f);
    EXPECT_EQ(rgb, (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(AdjustmentOps::HslToRgb(77.0f, 0.0f, 0.25f), (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
}

TEST(AdjustmentOps, BrightnessContrast) {
    const auto identity = PreparedAdjustment::BrightnessContrastLut(0, 0);
    for (int v = 0; v < 256; ++v) EXPECT_NEAR(identity[v], v, 1) << v;
    EXPECT_EQ(identity[0], 0);
    EXPECT_EQ(identity[255], 255);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(PreparedAdjustment::BrightnessContrastLut(nan, std::numeric_limits<float>::infinity()), identity);
    // Brightness reaches 150 either way: +150 with contrast -21 maps 72 to
    // 170 (a merged image has 174; 134 when held at 100).
    EXPECT_EQ(PreparedAdjustment::BrightnessContrastLut(500, 0), PreparedAdjustment::BrightnessContrastLut(150, 0));
    EXPECT_EQ(PreparedAdjustment::BrightnessContrastLut(-500, 0), PreparedAdjustment::BrightnessContrastLut(-150, 0));
    EXPECT_NE(PreparedAdjustment::BrightnessContrastLut(150, 0), PreparedAdjustment::BrightnessContrastLut(100, 0));
    EXPECT_EQ(PreparedAdjustment::BrightnessContrastLut(150, -21)[72], 170);
    EXPECT_EQ(PreparedAdjustment::FinitePercent(nan), 0.0f);
    EXPECT_EQ(PreparedAdjustment::FinitePercent(-250.0f), -100.0f);
    EXPECT_EQ(PreparedAdjustment::FinitePercent(42.5f), 42.5f);

    // Brightness lifts the mid-tones and keeps the ends; -100 undoes +100.
    const auto up = PreparedAdjustment::BrightnessContrastLut(100, 0);
    const auto down = PreparedAdjustment::BrightnessContrastLut(-100, 0);
    EXPECT_EQ(up[0], 0);
    EXPECT_EQ(up[255], 255);
    EXPECT_GT(up[128], 160);
    EXPECT_LT(down[128], 100);
    for (int v = 1; v < 256; ++v) {
        EXPECT_LE(up[v - 1], up[v]);
        EXPECT_LE(down[v - 1], down[v]);
        // Byte quantisation where the lifted curve is flat limits the
        // inverse the other way round.
        EXPECT_NEAR(up[down[v]], v, 3) << v;
    }
    // Contrast steepens around the middle.
    const auto contrast = PreparedAdjustment::BrightnessContrastLut(0, 100);
    EXPECT_LT(contrast[64], 64 - 20);
    EXPECT_GT(contrast[192], 192 + 20);

    PreparedAdjustment prepared(BrightnessContrast(100, 0));
    EXPECT_EQ(Apply(prepared, {0, 128, 255}), (Rgb{up[0], up[128], up[255]}));
}

TEST(AdjustmentOps, PhotoFilter) {
    for (Rgb c : SampleColours()) {
        for (bool preserve : {false, true}) {
            EXPECT_EQ(Apply(PreparedAdjustment(PhotoFilter({236, 138, 0}, 0, preserve)), c), c) << preserve;
            EXPECT_EQ(Apply(PreparedAdjustment(PhotoFilter({255, 255, 255}, 100, preserve)), c), c) << preserve;
        }
    }
    // The filter multiplies light, not encoded values: over white the
    // warming filter at 25 % keeps 0.75 of blue's light, 225 (a product of
    // encoded values would give 191).
    PreparedAdjustment warm(PhotoFilter({236, 138, 0}, 25, false));
    EXPECT_EQ(Apply(warm, {255, 255, 255}), (Rgb{250, 233, 225}));
    // Missing channels count as 255; density clamps to 0..100.
    PreparedAdjustment redOnly(PhotoFilter({0}, 250, false));
    EXPECT_EQ(Apply(redOnly, {200, 200, 200}), (Rgb{0, 200, 200}));
    // Without a colour the pixel is unchanged and there are no tables.
    Adjustment colourless;
    colourless.Kind = AdjustmentKind::PhotoFilter;
    colourless.Density = 50;
    PreparedAdjustment none(colourless);
    EXPECT_EQ(Apply(none, {1, 2, 3}), (Rgb{1, 2, 3}));
    EXPECT_FALSE(none.Luts());

    // Preserved luminosity divides the filter by its own luminance: a
    // neutral keeps its light (within rounding) while it takes the filter's
    // tint, and the channels the filter favours gain, so a saturated red
    // under a warming filter comes out brighter, as merged images show it (a
    // shift back to the input's luminance kept it at 233).
    PreparedAdjustment preserved(PhotoFilter({236, 138, 0}, 80, true));
    const auto light = [](Rgb c) {
        return 0.2126 * ColorOps::GammaDecode(c[0] / 255.0f) + 0.7152 * ColorOps::GammaDecode(c[1] / 255.0f) +
               0.0722 * ColorOps::GammaDecode(c[2] / 255.0f);
    };
    // Up to where the favoured channel reaches full scale.
    for (int v = 0; v <= 192; v += 16) {
        const Rgb grey{uint8_t(v), uint8_t(v), uint8_t(v)};
        const Rgb out = Apply(preserved, grey);
        EXPECT_NEAR(light(out), light(grey), 0.004) << v;
        EXPECT_GE(out[0], out[1]) << v;
        EXPECT_GE(out[1], out[2]) << v;
    }
    EXPECT_FALSE(preserved.Luts());
    EXPECT_TRUE(warm.Luts());
    PreparedAdjustment preservedWarm(PhotoFilter({236, 138, 0}, 25, true));
    EXPECT_EQ(Apply(preservedWarm, {228, 20, 21}), (Rgb{242, 20, 19}));
    EXPECT_EQ(Apply(preservedWarm, {128, 128, 128}), (Rgb{136, 126, 121}));
    EXPECT_EQ(Apply(preservedWarm, {255, 255, 255}), (Rgb{255, 251, 243}));
}

// Vibrance, colour balance, channel mixer and selective colour: each leaves
// the colour at its neutral settings and gives known values at others.
TEST(AdjustmentOps, VibranceBalanceMixerAndSelectiveColor) {
    auto kind = [](AdjustmentKind k) {
        Adjustment a;
        a.Kind = k;
        return a;
    };
    for (AdjustmentKind k : {AdjustmentKind::Vibrance, AdjustmentKind::ColorBalance, AdjustmentKind::ChannelMixer,
                             AdjustmentKind::SelectiveColor}) {
        const PreparedAdjustment neutral(kind(k));
        for (Rgb c : SampleColours()) {
            const Rgb same = Apply(neutral, c);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(same[i], c[i], 1) << static_cast<int>(k);
        }
    }
    Adjustment vivid = kind(AdjustmentKind::Vibrance), dull = vivid, grey = vivid;
    vivid.Vibrance = 100, dull.Vibrance = -100, grey.VibranceSaturation = -100;
    Adjustment saturated = kind(AdjustmentKind::Vibrance);
    saturated.VibranceSaturation = 50;
    Adjustment darkYellow = kind(AdjustmentKind::ColorBalance), redShadows = darkYellow, kept = darkYellow;
    darkYellow.ShadowsBalance = {0, 0, -100};
    redShadows.ShadowsBalance = {100, 0, 0};
    kept = redShadows, kept.PreserveLuminosity = true;
    Adjustment yellowMidtones = kind(AdjustmentKind::ColorBalance);
    yellowMidtones.MidtonesBalance = {0, 0, -100};
    Adjustment everywhere = kind(AdjustmentKind::ColorBalance);
    everywhere.ShadowsBalance = everywhere.MidtonesBalance = everywhere.HighlightsBalance = {100, -100, 100};
    Adjustment swap = kind(AdjustmentKind::ChannelMixer), lift = swap, mono = swap;
    swap.MixerRows = {{{0, 0, 100, 0}, {0, 100, 0, 0}, {100, 0, 0, 0}}};
    lift.MixerRows[0][3] = 50;
    mono.Monochrome = true;
    Adjustment reds = kind(AdjustmentKind::SelectiveColor), absolute = reds;
    reds.SelectiveInks[static_cast<size_t>(AdjustmentOps::SCGroup::Reds)] = {100, 0, 0, 0};
    absolute = reds, absolute.SelectiveAbsolute = true;
    const struct {
        const char* What;
        const Adjustment& Settings;
        Rgb In, Out;
    } cases[] = {
        // Vibrance lifts a dull colour, leaves full colours and greys.
        {"vibrance of a dull red", vivid, {200, 100, 100}, {255, 100, 100}},
        {"vibrance of a full red", vivid, {255, 0, 0}, {255, 0, 0}},
        {"vibrance of grey", vivid, {128, 128, 128}, {128, 128, 128}},
        {"negative vibrance", dull, {200, 100, 100}, {139, 100, 100}},
        {"saturation to grey", grey, {200, 100, 0}, {100, 100, 100}},
        {"saturation of grey", saturated, {128, 128, 128}, {128, 128, 128}},
        // Each channel takes the ranges of its own value: shadows peak at a
        // quarter, midtones at a half; black and white stay.
        {"yellow shadows of dark grey", darkYellow, {64, 64, 64}, {64, 64, 0}},
        {"red shadows of dark grey", redShadows, {64, 64, 64}, {191, 64, 64}},
        {"red shadows keeping luminance", kept, {64, 64, 64}, {153, 26, 26}},
        {"yellow midtones of mid grey", yellowMidtones, {128, 128, 128}, {128, 128, 2}},
        {"yellow midtones of a saturated red", yellowMidtones, {228, 20, 21}, {228, 20, 21}},
        {"every range on black", everywhere, {0, 0, 0}, {0, 0, 0}},
        {"every range on white", everywhere, {255, 255, 255}, {255, 255, 255}},
        {"red shadows of a highlight", redShadows, {230, 230, 230}, {230, 230, 230}},
        // The mixer's rows and constant; monochrome takes the grey row.
        {"red and blue swapped", swap, {200, 100, 0}, {0, 100, 200}},
        {"half the scale added to red", lift, {0, 0, 0}, {128, 0, 0}},
        {"monochrome of red", mono, {255, 0, 0}, {102, 102, 102}},
        // Cyan on reds takes red away, more so absolutely; blues are not reds.
        {"cyan on a red", reds, {200, 50, 50}, {193, 50, 50}},
        {"absolute cyan on a red", absolute, {200, 50, 50}, {168, 50, 50}},
        {"cyan on a blue", reds, {50, 50, 200}, {50, 50, 200}},
    };
    for (const auto& c : cases) EXPECT_EQ(Apply(PreparedAdjustment(c.Settings), c.In), c.Out) << c.What;
}

// Black & white: a colour's grey is its smallest channel plus its primary
// and secondary parts at their weights; the tint counts only when it is on.
TEST(AdjustmentOps, BlackWhiteWeighsPrimaryAndSecondaryParts) {
    Adjustment plain;
    plain.Kind = AdjustmentKind::BlackWhite;
    Adjustment strongReds = plain, tinted = plain, tintOff = plain;
    strongReds.BlackWhiteWeights[0] = 1000;  // taken as 300 %
    tinted.UseTint = true;
    tintOff.TintColor = {0, 0, 255};
    const struct {
        const char* What;
        const Adjustment& Settings;
        Rgb In, Out;
    } cases[] = {
        {"red", plain, {255, 0, 0}, {102, 102, 102}},
        {"yellow", plain, {255, 255, 0}, {153, 153, 153}},
        {"green", plain, {0, 255, 0}, {102, 102, 102}},
        {"cyan", plain, {0, 255, 255}, {153, 153, 153}},
        {"blue", plain, {0, 0, 255}, {51, 51, 51}},
        {"magenta", plain, {255, 0, 255}, {204, 204, 204}},
        // 50 of grey, 50 of yellow, 100 of red: 50 + 30 + 40.
        {"an orange", plain, {200, 100, 50}, {120, 120, 120}},
        {"grey", plain, {128, 128, 128}, {128, 128, 128}},
        {"a dark red at the largest weight", strongReds, {50, 0, 0}, {150, 150, 150}},
        // The tint's own luminance (211.7) gives the tint itself.
        {"grey at the tint's luminance", tinted, {212, 212, 212}, {225, 211, 179}},
        {"a tint that is off", tintOff, {212, 212, 212}, {212, 212, 212}},
    };
    for (const auto& c : cases) EXPECT_EQ(Apply(PreparedAdjustment(c.Settings), c.In), c.Out) << c.What;
}

TEST(AdjustmentOps, ShortDestinationsAreRefused) {
    std::array<uint8_t, 2> two{};
    const auto tables = AdjustmentOps::BuildPhotoFilterLuts(std::vector<uint8_t>{1, 2, 3}, 50);
    PreparedAdjustment curves(Curves({}, {}, {}));
    auto expectRefused = [](auto call) {
        try {
            call();
            FAIL();
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(), "The destination must contain three bytes.");
        }
    };
    expectRefused([&] { curves.ApplyInto(1, 2, 3, two); });
    expectRefused([&] { AdjustmentOps::ApplyHueSaturationInto(1, 2, 3, 0, 0, 0, two); });
    expectRefused([&] { AdjustmentOps::ApplyPhotoFilterInto(1, 2, 3, tables, two); });
    expectRefused([&] { AdjustmentOps::ApplyVibranceInto(1, 2, 3, 0.5f, two); });
    expectRefused([&] { AdjustmentOps::ApplyColorBalanceInto(1, 2, 3, {}, true, two); });
    expectRefused([&] { AdjustmentOps::ApplySelectiveColorInto(1, 2, 3, {}, false, two); });
    expectRefused([&] { AdjustmentOps::ApplyBlackAndWhiteInto(1, 2, 3, {}, two); });
}

TEST(CubicSpline, SolvesAndInterpolates) {
    const CubicSpline line({0, 0.25f, 0.5f, 1}, {0, 0.25f, 0.5f, 1});
    const auto slopes = line.Solve();
    for (float k : slopes) EXPECT_NEAR(k, 1.0f, 1e-5f);
    for (float x : {0.1f, 0.3f, 0.7f}) EXPECT_NEAR(line.Interpolate(slopes, x), x, 1e-6f);

    const CubicSpline curve({0, 0.3f, 0.6f, 1}, {0, 0.6f, 0.9f, 1});
    const auto k = curve.Solve();
    EXPECT_EQ(curve.Interpolate(k, -1), 0.0f);
    EXPECT_EQ(curve.Interpolate(k, 2), 1.0f);
    EXPECT_NEAR(curve.Interpolate(k, 0.3f), 0.6f, 1e-6f);
    EXPECT_NEAR(curve.Interpolate(k, 0.6f), 0.9f, 1e-6f);
    // Natural end: the curvature vanishes, 2 k0 + k1 = 3 slope of the first piece.
    EXPECT_NEAR(2 * k[0] + k[1], 3 * 0.6f / 0.3f, 1e-4f);
    // A steep spline overshoots and is clamped to 0..1.
    const CubicSpline steep({0, 0.1f, 0.2f, 1}, {0, 0.95f, 1, 1});
    const auto ks = steep.Solve();
    for (int i = 0; i <= 100; ++i) {
        const float v = steep.Interpolate(ks, i / 100.0f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

// A 3 x 2 output with one transparent and several partly transparent pixels.
std::vector<uint8_t> Canvas() {
    return {0, 0, 0, 255, 100, 50, 200, 128, 255, 255, 255, 0, 200, 10, 30, 1, 60, 60, 60, 255, 128, 0, 255, 254};
}

TEST(AdjustmentLayerOps, EveryKindLeavesAlphaAndTransparentPixels) {
    std::vector<Adjustment> kinds{Curves(Ramp(true), Ramp(true), Ramp(true)), HueSaturation(90, 40, -20),
                                  BrightnessContrast(40, 30), PhotoFilter({236, 138, 0}, 60, false),
                                  PhotoFilter({236, 138, 0}, 60, true)};
    kinds.push_back(Curves(Ramp(false), Ramp(true), {0, 255}));
    kinds.back().Kind = AdjustmentKind::GradientMap;
    BlendIfRanges blendIf;
    blendIf.Underlying = {0, 0, 200, 250};
    for (const Adjustment& kind : kinds) {
        PreparedAdjustment prepared(kind);
        for (float opacity : {1.0f, 0.5f}) {
            for (const BlendIfRanges* ranges :
                 {static_cast<const BlendIfRanges*>(nullptr), static_cast<const BlendIfRanges*>(&blendIf)}) {
                std::vector<uint8_t> out = Canvas();
                AdjustmentLayerOps::ApplyToRegion(out, 3, 2, 0, 0, 3, 2, prepared,
                                                  {opacity, BlendMode::Normal, ranges, {}}, false);
                const std::vector<uint8_t> before = Canvas();
                for (size_t i = 3; i < out.size(); i += 4) EXPECT_EQ(out[i], before[i]);
                for (size_t i = 8; i < 12; ++i) EXPECT_EQ(out[i], before[i]);
                EXPECT_NE(out, before) << static_cast<int>(kind.Kind);
            }
        }
    }
}

TEST(AdjustmentLayerOps, MaskOpacityAndModeWeightTheAdjustment) {
    PreparedAdjustment invert(Curves(Ramp(true), Ramp(true), Ramp(true)));
    struct Case {
        float opacity;
        uint8_t mask;
        BlendMode mode;
        uint8_t backdrop;
        uint8_t expected;
    };
    const Case cases[] = {
        {1.0f, 255, BlendMode::Normal, 0, 255},      {0.5f, 255, BlendMode::Normal, 0, 128},  // 127.5 to even
        {1.0f, 51, BlendMode::Normal, 0, 51},        {1.0f, 0, BlendMode::Normal, 0, 0},
        {0.0f, 255, BlendMode::Normal, 40, 40},      {1.0f, 255, BlendMode::Multiply, 255, 0},  // white x black
        {1.0f, 255, BlendMode::Screen, 100, 194},                                               // 1 - 155/255 x 100/255
        {1.0f, 255, BlendMode::Difference, 100, 55},
    };
    for (const Case& c : cases) {
        Pixel pixel{c.backdrop, c.backdrop, c.backdrop, 77};
        AdjustmentLayerOps::BlendPixel(pixel, c.mask, invert, c.opacity, c.mode, nullptr);
        EXPECT_EQ(pixel, (Pixel{c.expected, c.expected, c.expected, 77}))
            << c.opacity << " " << int(c.mask) << " " << static_cast<int>(c.mode);
    }
    Pixel pixel{1, 2, 3, 4};
    EXPECT_THROW(AdjustmentLayerOps::BlendPixel(pixel, 255, invert, 1.0f, BlendMode::PassThrough, nullptr),
                 InvalidOperationError);
    EXPECT_THROW(
        AdjustmentLayerOps::BlendPixel(std::span(pixel).first(3), 255, invert, 1.0f, BlendMode::Normal, nullptr),
        ArgumentOutOfRangeError);

    // Blend-if tests the adjusted colour (this layer) and the output (below).
    BlendIfRanges darkOnly;
    darkOnly.ThisLayer = {0, 0, 128, 128};
    Pixel dark{200, 200, 200, 255};  // inverts to 55: kept
    Pixel light{20, 20, 20, 255};    // inverts to 235: hidden
    AdjustmentLayerOps::BlendPixel(dark, 255, invert, 1.0f, BlendMode::Normal, &darkOnly);
    AdjustmentLayerOps::BlendPixel(light, 255, invert, 1.0f, BlendMode::Normal, &darkOnly);
    EXPECT_EQ(dark, (Pixel{55, 55, 55, 255}));
    EXPECT_EQ(light, (Pixel{20, 20, 20, 255}));
}

TEST(AdjustmentLayerOps, RegionMaskAndTableShortcut) {
    // 40 x 30 of varied pixels; the region stops at the canvas edge.
    const int32_t w = 40, h = 30;
    std::vector<uint8_t> canvas(w * h * 4);
    std::mt19937 rng(5);
    for (auto& b : canvas) b = static_cast<uint8_t>(rng());
    PreparedAdjustment curves(Curves(Ramp(true), {0, 128, 255}, Ramp(false)));

    // The table shortcut gives what the per-pixel path gives.
    std::vector<uint8_t> shortcut = canvas;
    AdjustmentLayerOps::ApplyToRegion(shortcut, w, h, 5, 4, 500, 20, curves, {}, false);
    std::vector<uint8_t> perPixel = canvas;
    AdjustmentLayerOps::ApplyToRegion(
        perPixel, w, h, 5, 4, 500, 20, curves,
        {1.0f, BlendMode::Normal, nullptr, [](int32_t, int32_t) -> uint8_t { return 255; }}, false);
    EXPECT_EQ(shortcut, perPixel);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            const bool inside = x >= 5 && y >= 4 && y < 20;
            const bool changed = inside && canvas[i + 3] != 0;
            EXPECT_EQ(shortcut[i], changed ? 255 - canvas[i] : canvas[i]) << x << "," << y;
            EXPECT_EQ(shortcut[i + 3], canvas[i + 3]);
        }
    }

    // The mask is read at canvas coordinates; rows in parallel change nothing.
    auto mask = [](int32_t x, int32_t y) -> uint8_t { return static_cast<uint8_t>((x * 7 + y * 3) % 256); };
    std::vector<uint8_t> serial = canvas;
    AdjustmentLayerOps::ApplyToRegion(serial, w, h, 0, 0, w, h, curves, {0.8f, BlendMode::Overlay, nullptr, mask},
                                      false);
    std::vector<uint8_t> parallel = canvas;
    AdjustmentLayerOps::ApplyToRegion(parallel, w, h, 0, 0, w, h, curves, {0.8f, BlendMode::Overlay, nullptr, mask},
                                      true);
    EXPECT_EQ(serial, parallel);
    Pixel expected;
    std::copy_n(canvas.begin() + (3 * w + 2) * 4, 4, expected.begin());
    AdjustmentLayerOps::BlendPixel(expected, mask(2, 3), curves, 0.8f, BlendMode::Overlay, nullptr);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), serial.begin() + (3 * w + 2) * 4));

    std::vector<uint8_t> untouched = canvas;
    AdjustmentLayerOps::ApplyToRegion(untouched, w, h, 10, 10, 10, 20, curves, {}, false);
    AdjustmentLayerOps::ApplyToRegion(untouched, w, h, 50, 0, 60, 20, curves, {}, false);
    EXPECT_EQ(untouched, canvas);
    try {
        AdjustmentLayerOps::ApplyToRegion(untouched, w, h + 1, 0, 0, 1, 1, curves, {}, false);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid composite layer range or output buffer.");
    }
}

}  // namespace
}  // namespace zamo
