/*
 * Checks the blend-if weights that fade a layer's pixel by its own tones and by those of the pixel
 * beneath. A table first pins down one range as a function of one value, from 0 (hidden) to 1
 * (kept). Later tests build on that with whole pixels, where luminance, colour channels and alpha
 * each meet their own range and the results combine into one factor. The last test covers spans
 * too short to read.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "composite/BlendIfOps.h"
#include "core/Errors.h"

namespace zamo {
namespace {

using Pixel = std::array<uint8_t, 4>;

// The luminance weights 0.3, 0.59 and 0.11 add up to 1, so a grey's luminance is its value v and
// can be set directly against a threshold.
Pixel Grey(uint8_t v, uint8_t a = 255) { return {v, v, v, a}; }

TEST(BlendIfOps, CoverageRamps) {
    struct Case {
        BlendIfRange range;
        float value;
        float expected;
    };
    const Case cases[] = {
        {{0, 0, 255, 255}, 0, 1},
        {{0, 0, 255, 255}, 255, 1},
        // Hard white threshold at 128: kept at and below it.
        {{0, 0, 128, 128}, 128, 1},
        {{0, 0, 128, 128}, 129, 0},
        // Split black pair 50..100, in either order.
        {{50, 100, 255, 255}, 50, 0},
        {{50, 100, 255, 255}, 75, 0.5f},
        {{50, 100, 255, 255}, 100, 1},
        {{50, 100, 255, 255}, 20, 0},
        {{100, 50, 255, 255}, 75, 0.5f},
        {{100, 50, 255, 255}, 40, 0},
        // Split white pair 200..250 and both ramps at once.
        {{0, 0, 250, 200}, 225, 0.5f},
        {{0, 0, 200, 250}, 251, 0},
        {{0, 100, 200, 250}, 50, 0.5f},
        {{0, 100, 200, 250}, 225, 0.5f},
        // Hard black threshold at 10.
        {{10, 10, 255, 255}, 9.99f, 0},
        {{10, 10, 255, 255}, 10, 1},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(BlendIfOps::Coverage(c.range, c.value), c.expected)
            << int(c.range.BlackStart) << "," << int(c.range.BlackEnd) << "," << int(c.range.WhiteStart) << ","
            << int(c.range.WhiteEnd) << " at " << c.value;
    }
}

TEST(BlendIfOps, ContributionCombinesEveryRange) {
    BlendIfRanges full;
    // Default ranges hide nothing, not even a pixel whose alpha is 0.
    for (int v : {0, 77, 255}) {
        EXPECT_EQ(BlendIfOps::ComputeContribution(full, Grey(v, 0), Grey(255 - v)), 1.0f);
    }

    // The second pixel is chosen to give the opposite result, so swapping the two arguments would
    // fail both checks.
    BlendIfRanges thisLayer;
    thisLayer.ThisLayer = {0, 0, 128, 128};
    EXPECT_EQ(BlendIfOps::ComputeContribution(thisLayer, Grey(128), Grey(255)), 1.0f);
    EXPECT_EQ(BlendIfOps::ComputeContribution(thisLayer, Grey(129), Grey(0)), 0.0f);

    // Green's luminance of 75.52 lies 25.52 into the 50-wide ramp, hence 0.5104.
    BlendIfRanges underlying;
    underlying.Underlying = {50, 100, 255, 255};
    EXPECT_FLOAT_EQ(BlendIfOps::ComputeContribution(underlying, Grey(0), Grey(75)), 0.5f);
    // Luminance weights the channels: pure green at 128 is 75.52.
    EXPECT_NEAR(BlendIfOps::ComputeContribution(underlying, Grey(0), Pixel{0, 128, 0, 255}), 0.5104f, 1e-4f);

    // Channel ranges apply to R, G, B and, fourth, to alpha.
    BlendIfRanges alpha;
    alpha.ThisLayerChannels[3] = {0, 0, 100, 100};
    EXPECT_EQ(BlendIfOps::ComputeContribution(alpha, Grey(50, 100), Grey(0)), 1.0f);
    EXPECT_EQ(BlendIfOps::ComputeContribution(alpha, Grey(50, 101), Grey(0)), 0.0f);
    BlendIfRanges underAlpha;
    underAlpha.UnderlyingChannels[3] = {0, 200, 255, 255};
    EXPECT_FLOAT_EQ(BlendIfOps::ComputeContribution(underAlpha, Grey(0), Grey(0, 50)), 0.25f);

    BlendIfRanges both;
    both.ThisLayerChannels[0] = {0, 100, 255, 255};
    both.UnderlyingChannels[2] = {0, 0, 100, 200};
    // Red gives 50 / 100 and blue (200 - 150) / 100; the two halves multiply to 0.25, where taking
    // the smaller would give 0.5.
    EXPECT_FLOAT_EQ(BlendIfOps::ComputeContribution(both, Pixel{50, 0, 0, 255}, Pixel{0, 0, 150, 255}), 0.25f);
}

TEST(BlendIfOps, ShortPixelsAreRefused) {
    BlendIfRanges ranges;
    std::vector<uint8_t> three{1, 2, 3};
    // The unary plus turns each lambda into a plain function pointer, giving the braced list the
    // single element type it needs.
    for (auto call : {+[](const BlendIfRanges&r, std::span<const uint8_t> p) {
                          return BlendIfOps::ComputeContribution(r, p, Grey(0));
                      },
                      +[](const BlendIfRanges&r, std::span<const uint8_t> p) {
                          return BlendIfOps::ComputeContribution(r, Grey(0), p);
                      }}) {
        try {
            call(ranges, three);
            FAIL();
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(), "Both pixels must contain four RGBA bytes.");
        }
    }
    // Luminance reads no alpha, so three bytes suffice here.
    EXPECT_FLOAT_EQ(BlendIfOps::Luminance(three), 0.3f * 1 + 0.59f * 2 + 0.11f * 3);
    EXPECT_THROW(BlendIfOps::Luminance(std::span(three).first(2)), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace zamo
