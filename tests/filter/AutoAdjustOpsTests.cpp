/*
 * Checks the automatic tone, contrast and colour adjustments on layers of one to four pixels,
 * small enough to work out the expected bytes by hand. Some calls go through FilterOps by filter
 * id, which also covers the mask and parameter checks, and others call AutoAdjustOps directly. The
 * return value counts as much as the pixels: true means something changed, false means the layer
 * was left as it was. The last test computes its expected bytes with the helpers that the test
 * before it pins down.
 */
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "filter/AutoAdjustOps.h"
#include "filter/FilterOps.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::Params;
using Bytes = std::vector<uint8_t>;

// Pixels of (r, g, b) with alpha 255 unless given.
Bytes Pixels(std::initializer_list<std::array<uint8_t, 4>> list) {
    Bytes px;
    for (const auto& p : list) px.insert(px.end(), p.begin(), p.end());
    return px;
}

TEST(AutoAdjustOps, ToneStretchesEachChannelBetweenItsPercentiles) {
    // Red spans 50..150, green is flat, blue spans 0..200; one hidden pixel.
    auto layer = MakeLayer(4, 1, Pixels({{50, 80, 0, 255}, {100, 80, 100, 255}, {150, 80, 200, 255}, {0, 0, 0, 0}}));
    // With no clipping the percentiles are the lowest and highest visible values. Red 100 in
    // 50..150 becomes 50 x 255 / 100 = 127.5, rounded to 128. The hidden pixel must not be
    // counted, or red would start at 0.
    const JsonValue noClip = Params(R"({"clip_percent": 0})");
    EXPECT_TRUE(FilterOps::ApplyFilterMasked(*layer, "auto_tone", {}, &noClip));
    EXPECT_EQ(layer->Pixels, Pixels({{0, 80, 0, 255}, {128, 80, 128, 255}, {255, 80, 255, 255}, {0, 0, 0, 0}}));
    EXPECT_TRUE(layer->Dirty);
    // Stretching again changes nothing.
    EXPECT_FALSE(AutoAdjustOps::ApplyAutoTone(*layer, {}, &noClip));
}

TEST(AutoAdjustOps, NothingEligibleOrNothingToDoIsNotAnError) {
    auto transparent = MakeLayer(2, 1, Pixels({{10, 20, 30, 0}, {200, 100, 0, 0}}));
    for (const char* id : {"auto_tone", "auto_contrast", "auto_color"}) {
        EXPECT_FALSE(FilterOps::ApplyFilterMasked(*transparent, id, {}, nullptr)) << id;
        auto layer = MakeLayer(2, 1, Pixels({{10, 20, 30, 255}, {200, 100, 0, 255}}));
        // An all-zero mask selects nothing and returns false, while a mask of one byte for two
        // pixels is an argument error.
        EXPECT_FALSE(FilterOps::ApplyFilterMasked(*layer, id, Bytes{0, 0}, nullptr)) << id;
        EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, id, Bytes{1}, nullptr), ArgumentError) << id;
        const JsonValue wrong = Params(R"({"clip_percent": "1"})");
        EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, id, {}, &wrong), InvalidOperationError) << id;
        // The same layer went through the unselected call and both throwing ones, so a failure
        // must leave no partial result.
        EXPECT_EQ(layer->Pixels, Pixels({{10, 20, 30, 255}, {200, 100, 0, 255}})) << id;
    }
    // Grey images have no colour cast to remove.
    auto grey = MakeLayer(2, 1, Pixels({{100, 100, 100, 255}, {110, 110, 110, 255}}));
    // False although the tones span only 100..110, so no luminance stretch takes effect here
    // either.
    EXPECT_FALSE(AutoAdjustOps::ApplyAutoColor(*grey, {}, nullptr));
    // A mask that selects one pixel changes at most that one.
    auto one = MakeLayer(3, 1, Pixels({{10, 20, 30, 255}, {200, 100, 0, 255}, {90, 90, 250, 255}}));
    const Bytes before = one->Pixels;
    AutoAdjustOps::ApplyAutoContrast(*one, Bytes{0, 1, 0}, nullptr);
    EXPECT_EQ(Bytes(one->Pixels.begin(), one->Pixels.begin() + 4), Bytes(before.begin(), before.begin() + 4));
    EXPECT_EQ(Bytes(one->Pixels.begin() + 8, one->Pixels.end()), Bytes(before.begin() + 8, before.end()));
}

TEST(AutoAdjustOps, HelpersFollowTheirRules) {
    AutoAdjustOps::Histogram h{};
    // The four samples are 10, 20, 20, 30 at ranks 0 to 3, so a fraction f looks up rank f x 3.
    h[10] = 1;
    h[20] = 2;
    h[30] = 1;
    EXPECT_EQ(AutoAdjustOps::Percentile(h, 4, 0.0), 10);
    EXPECT_EQ(AutoAdjustOps::Percentile(h, 4, 0.5), 20);  // rank round(1.5) = 2
    EXPECT_EQ(AutoAdjustOps::Percentile(h, 4, 1.0), 30);
    EXPECT_FALSE(AutoAdjustOps::PercentileRange(h, 0, 0.1));
    const JsonValue big = Params(R"({"clip_percent": 60})"), negative = Params(R"({"clip_percent": -3})");
    // The cap of 0.49 keeps the low percentile below the high one.
    EXPECT_DOUBLE_EQ(AutoAdjustOps::ClipFraction(&big), 0.49);
    EXPECT_DOUBLE_EQ(AutoAdjustOps::ClipFraction(&negative), 0.0);
    EXPECT_DOUBLE_EQ(AutoAdjustOps::ClipFraction(nullptr), 0.005);
    EXPECT_EQ(AutoAdjustOps::Stretch(60, 50, 150), 26);  // 25.5 rounds to even
    EXPECT_EQ(AutoAdjustOps::Stretch(200, 50, 150), 255);
    EXPECT_EQ(AutoAdjustOps::Luminance(255, 0, 0), 54);
    // 200 x 2 = 400 is clamped to 255.
    EXPECT_EQ(AutoAdjustOps::GainedRgb(100, 200, 50, {1.5, 2, 0.5}), (std::array<uint8_t, 3>{150, 255, 25}));
}

TEST(AutoAdjustOps, ColorBalancesMediansAndStretchesLuminance) {
    // A warm cast: the red median above green and blue.
    auto layer = MakeLayer(3, 1, Pixels({{120, 60, 40, 255}, {180, 90, 60, 255}, {240, 120, 80, 255}}));
    const JsonValue noClip = Params(R"({"clip_percent": 0})");
    ASSERT_TRUE(AutoAdjustOps::ApplyAutoColor(*layer, {}, &noClip));
    // Medians 180, 90, 60: mean 110, gains 0.611, 1.222, 1.833 (within 1/2..2).
    const std::array<double, 3> gains = {110.0 / 180, 110.0 / 90, 110.0 / 60};
    // The gains bring the first pixel to about 73 in each channel and the last to about 147, which
    // become the ends of the luminance stretch.
    const auto g0 = AutoAdjustOps::GainedRgb(120, 60, 40, gains), g2 = AutoAdjustOps::GainedRgb(240, 120, 80, gains);
    const uint8_t low = AutoAdjustOps::Luminance(g0[0], g0[1], g0[2]);
    const uint8_t high = AutoAdjustOps::Luminance(g2[0], g2[1], g2[2]);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(layer->Pixels[c], AutoAdjustOps::Stretch(g0[c], low, high)) << c;
    // The middle pixel is now neutral grey, give or take rounding.
    EXPECT_NEAR(layer->Pixels[4], layer->Pixels[5], 2);
    EXPECT_NEAR(layer->Pixels[5], layer->Pixels[6], 2);
}

}  // namespace
}  // namespace zamo
