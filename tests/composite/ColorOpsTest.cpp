/*
 * Pins the conversions between sRGB bytes, linear light and HSL, with hue counted as a fraction of
 * a turn. Branch points, greys and clamped ends are compared exactly, while results that went
 * through the power curve or hue arithmetic get a small float tolerance. Byte round trips must be
 * lossless.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "composite/ColorOps.h"
#include "core/Errors.h"

namespace zamo {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Both thresholds belong to the linear branch. Negative input must stay there too, since a
// fractional power of a negative number is NaN.
TEST(ColorOps, TransferFunctionThresholdsTakeTheLinearBranch) {
    EXPECT_EQ(ColorOps::GammaDecode(0.04045f), 0.04045f / 12.92f);
    EXPECT_EQ(ColorOps::GammaEncode(0.0031308f), 0.0031308f * 12.92f);
    EXPECT_EQ(ColorOps::GammaEncode(-0.5f), -0.5f * 12.92f);
    // Above 1 the power curve goes on, unclamped.
    EXPECT_GT(ColorOps::GammaEncode(2.0f), 1.0f);
    for (int v = 0; v <= 255; v += 15) {
        float encoded = v / 255.0f;
        EXPECT_NEAR(ColorOps::GammaEncode(ColorOps::GammaDecode(encoded)), encoded, 1e-5f) << v;
    }
}

TEST(ColorOps, LinearToSrgbClampsAndRoundsHalfAwayFromZero) {
    struct Case {
        float linear;
        uint8_t byte;
    };
    // 0.5 encodes to about 0.7354, and times 255 that is 187.5, so truncating would give 187. NaN
    // needs handling before the cast, because converting it to an integer is undefined.
    for (Case c : {Case{0.5f, 188}, Case{-0.5f, 0}, Case{1.5f, 255}, Case{NaN, 0}, Case{0.0f, 0}, Case{1.0f, 255}}) {
        auto bytes = ColorOps::LinearToSrgb(c.linear, 0.0f, 1.0f);
        EXPECT_EQ(bytes[0], c.byte) << c.linear;
        EXPECT_EQ(bytes[1], 0);
        EXPECT_EQ(bytes[2], 255);
    }
    // Every byte survives the round trip through linear light.
    for (int v = 0; v <= 255; ++v) {
        std::vector<uint8_t> rgb{static_cast<uint8_t>(v), 0, 255, 77};
        auto linear = ColorOps::SrgbToLinear(rgb);
        EXPECT_EQ(ColorOps::LinearToSrgb(linear[0], linear[1], linear[2])[0], v);
    }
}

TEST(ColorOps, SrgbToLinearNeedsThreeBytes) {
    std::vector<uint8_t> two{1, 2};
    EXPECT_THROW(ColorOps::SrgbToLinear(two), ArgumentOutOfRangeError);
}

TEST(ColorOps, PrimariesMapToHuesAThirdApart) {
    struct Case {
        float r, g, b, h;
    };
    for (Case c : {Case{1, 0, 0, 0.0f}, Case{0, 1, 0, 1.0f / 3.0f}, Case{0, 0, 1, 2.0f / 3.0f}}) {
        auto [h, s, l] = ColorOps::RgbToHsl(c.r, c.g, c.b);
        EXPECT_NEAR(h, c.h, 1e-6f);
        EXPECT_EQ(s, 1.0f);
        EXPECT_EQ(l, 0.5f);
        auto rgb = ColorOps::HslToRgb(h, s, l);
        EXPECT_NEAR(rgb[0], c.r, 1e-6f);
        EXPECT_NEAR(rgb[1], c.g, 1e-6f);
        EXPECT_NEAR(rgb[2], c.b, 1e-6f);
    }
    // With equal channels the hue formula would divide by a zero range, so hue and saturation must
    // come out as exactly 0.
    for (float grey : {0.0f, 0.25f, 0.75f, 1.0f}) {
        auto hsl = ColorOps::RgbToHsl(grey, grey, grey);
        EXPECT_EQ(hsl[0], 0.0f);
        EXPECT_EQ(hsl[1], 0.0f);
        EXPECT_EQ(hsl[2], grey);
    }
    // Green below blue wraps into the last sixth.
    EXPECT_GT(ColorOps::RgbToHsl(1.0f, 0.0f, 0.5f)[0], 5.0f / 6.0f);
}

TEST(ColorOps, HslToRgbWrapsTheHue) {
    auto base = ColorOps::HslToRgb(0.25f, 0.8f, 0.4f);
    // Both hues lie one whole turn from 0.25; the negative one fails if the wrap keeps the sign,
    // as fmod does.
    for (float h : {1.25f, -0.75f}) {
        auto wrapped = ColorOps::HslToRgb(h, 0.8f, 0.4f);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(wrapped[i], base[i], 1e-6f) << h;
    }
    auto grey = ColorOps::HslToRgb(0.6f, 0.0f, 0.3f);
    EXPECT_EQ(grey, (std::array<float, 3>{0.3f, 0.3f, 0.3f}));
}

}  // namespace
}  // namespace zamo
