/*
 * Checks the conversion between RGB and HSL and the random colour walk built on it. The walk keeps
 * hue, saturation and lightness offsets in a per-thread table keyed by the colour's hash, and
 * VaryColorHsl moves the entry a step with each call. Since that table persists between calls, the
 * tests on the walk clear it before they start; with leftover offsets a seed alone would not fix
 * the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "brush/ColorVary.h"
#include "brush/Xoshiro256StarStar.h"

namespace zamo {
namespace {

using Colour = std::array<uint8_t, 4>;

// Expected hue in degrees, saturation and lightness from 0 to 1. Grey has no hue of its own and is
// expected at 0.
struct HslCase {
    uint8_t r, g, b;
    float h, s, l;
};

TEST(ColorVary, ConvertsToHslAndBack) {
    const HslCase cases[] = {
        {255, 0, 0, 0.0f, 1.0f, 0.5f},     {0, 255, 0, 120.0f, 1.0f, 0.5f},   {0, 0, 255, 240.0f, 1.0f, 0.5f},
        {255, 255, 0, 60.0f, 1.0f, 0.5f},  {255, 0, 255, 300.0f, 1.0f, 0.5f}, {128, 128, 128, 0.0f, 0.0f, 128 / 255.0f},
        {255, 255, 255, 0.0f, 0.0f, 1.0f},
    };
    for (const HslCase& c : cases) {
        const ColorVary::Hsl hsl = ColorVary::RgbToHsl(c.r, c.g, c.b);
        EXPECT_NEAR(hsl.H, c.h, 1e-4f) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(hsl.S, c.s, 1e-6f);
        EXPECT_NEAR(hsl.L, c.l, 1e-6f);
        // Feeds the computed floats back rather than the table's, so small errors in the forward
        // conversion must still round to the same bytes.
        EXPECT_EQ(ColorVary::HslToRgb(hsl.H, hsl.S, hsl.L), (std::array<uint8_t, 3>{c.r, c.g, c.b}));
    }
    // Round trip of an arbitrary colour.
    const ColorVary::Hsl hsl = ColorVary::RgbToHsl(37, 150, 201);
    EXPECT_EQ(ColorVary::HslToRgb(hsl.H, hsl.S, hsl.L), (std::array<uint8_t, 3>{37, 150, 201}));
}

// Red lands in the top byte and alpha in the lowest, so colours that differ in alpha alone get
// separate walks.
TEST(ColorVary, HashPacksTheChannels) { EXPECT_EQ(ColorVary::ColorHash({0x12, 0x34, 0x56, 0x78}), 0x12345678u); }

TEST(ColorVary, NoAmountReturnsTheColourWithoutDrawing) {
    const Colour colour{10, 200, 30, 99};
    for (float amount : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Xoshiro256StarStar rng(5);
        // Equal colour isn't enough: the generator's state is compared too, as a stray draw would
        // shift everything drawn after it.
        EXPECT_EQ(ColorVary::VaryColorHsl(colour, rng, amount), colour);
        EXPECT_EQ(rng.State(), Xoshiro256StarStar(5).State()) << amount;
    }
}

// Gives the colours of a run of dabs from a cleared table. Without the clear, a second run would
// start from the offsets where the first one ended.
std::vector<Colour> Walk(const Colour& colour, float amount, int dabs, uint64_t seed) {
    ColorVary::Walk().clear();
    Xoshiro256StarStar rng(seed);
    std::vector<Colour> out;
    for (int i = 0; i < dabs; ++i) out.push_back(ColorVary::VaryColorHsl(colour, rng, amount));
    return out;
}

TEST(ColorVary, SeededWalksReproduceAndAmountsAboveOneCountAsOne) {
    const Colour colour{200, 80, 40, 255};
    const auto a = Walk(colour, 1.0f, 50, 11);
    EXPECT_EQ(Walk(colour, 1.0f, 50, 11), a);
    EXPECT_EQ(Walk(colour, 4.0f, 50, 11), a);
    EXPECT_NE(Walk(colour, 1.0f, 50, 12), a);
}

TEST(ColorVary, TheWalkStaysWithinItsBoundsAndStepsSmoothly) {
    for (float amount : {1.0f, 0.5f}) {
        ColorVary::Walk().clear();
        const Colour colour{90, 160, 220, 128};
        Xoshiro256StarStar rng(77);
        float previousHue = 0.0f;
        for (int i = 0; i < 500; ++i) {
            const Colour varied = ColorVary::VaryColorHsl(colour, rng, amount);
            EXPECT_EQ(varied[3], 128);
            const ColorVary::WalkEntry walk = ColorVary::Walk().at(ColorVary::ColorHash(colour));
            // The limits scale with the amount: at 0.5 the hue stays within 30 degrees and moves
            // at most 9 per dab, lightness stays within 0.175 and saturation within 0.125. The
            // small tolerances absorb float rounding.
            ASSERT_LE(std::fabs(walk.Hue), 60.0f * amount);
            ASSERT_LE(std::fabs(walk.Lightness), 0.35f * amount + 1e-6f);
            ASSERT_LE(std::fabs(walk.Saturation), 0.25f * amount + 1e-6f);
            ASSERT_LE(std::fabs(walk.Hue - previousHue), 18.0f * amount + 1e-4f);
            previousHue = walk.Hue;
        }
    }
}

TEST(ColorVary, GreyIsTintedOnlyByAPositiveSaturationAtTheClampedHue) {
    ColorVary::Walk().clear();
    Xoshiro256StarStar rng(3);
    const Colour grey{128, 128, 128, 255};
    int tinted = 0;
    for (int i = 0; i < 200; ++i) {
        const Colour v = ColorVary::VaryColorHsl(grey, rng, 1.0f);
        const ColorVary::WalkEntry walk = ColorVary::Walk().at(ColorVary::ColorHash(grey));
        // Grey starts at saturation 0, so an offset of 0 or less leaves it at 0 and the three
        // channels stay equal whatever the hue does.
        if (walk.Saturation <= 0.0f) {
            EXPECT_TRUE(v[0] == v[1] && v[1] == v[2]) << i;
        } else if (walk.Hue <= 0.0f) {
            // A negative hue offset clamps to 0: a red tint.
            EXPECT_EQ(v[1], v[2]) << i;
            EXPECT_GE(v[0], v[1]) << i;
            tinted += v[0] > v[1];
        } else {
            // Hue in (0, 60]: red above green above blue.
            EXPECT_GE(v[0], v[1]) << i;
            EXPECT_GE(v[1], v[2]) << i;
        }
    }
    // Shows that the red branch was reached with a visible tint, so its checks did not pass merely
    // on equal channels.
    EXPECT_GT(tinted, 0);
}

TEST(ColorVary, WalkTablesArePerThread) {
    ColorVary::Walk().clear();
    Xoshiro256StarStar rng(8);
    ColorVary::VaryColorHsl({1, 2, 3, 4}, rng, 1.0f);
    size_t otherSize = 99;
    // The size starts at 99 so that a 0 must have been written by the thread, and join makes that
    // write visible before it is read.
    std::thread([&] { otherSize = ColorVary::Walk().size(); }).join();
    EXPECT_EQ(otherSize, 0u);
    EXPECT_EQ(ColorVary::Walk().size(), 1u);
}

}  // namespace
}  // namespace zamo
