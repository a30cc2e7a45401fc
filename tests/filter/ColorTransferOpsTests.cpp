/*
 * Checks the Lab conversion and the colour matching built on it, which moves a layer's Lab means
 * and spreads to those given as JSON. Statistics are measured from pixels or written by hand,
 * turned into JSON text and passed back to the filter. The results are judged by measuring the
 * layer again, with tolerances because pixels are stored as bytes. The boolean result must agree
 * with the pixels: false goes with unchanged bytes.
 */
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "filter/ColorTransferOps.h"
#include "filter/FilterOps.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::NoiseLayer;
using test::Params;
using Bytes = std::vector<uint8_t>;

// std::to_string keeps six decimals, so statistics that pass through here come back very slightly
// rounded.
std::string StatsJson(const LabStats& s) {
    const auto num = [](double v) { return std::to_string(v); };
    return R"({"l_mean": )" + num(s.LMean) + R"(, "l_std": )" + num(s.LStd) + R"(, "a_mean": )" + num(s.AMean) +
           R"(, "a_std": )" + num(s.AStd) + R"(, "b_mean": )" + num(s.BMean) + R"(, "b_std": )" + num(s.BStd) + "}";
}

TEST(ColorTransferOps, LabMatchesTheReferenceValues) {
    // CIE L*a*b* of sRGB red and white (D65), as published.
    const auto red = ColorTransferOps::SrgbToLab(255, 0, 0);
    EXPECT_NEAR(red.L, 53.24, 0.01);
    EXPECT_NEAR(red.A, 80.09, 0.01);
    EXPECT_NEAR(red.B, 67.20, 0.01);
    const auto white = ColorTransferOps::SrgbToLab(255, 255, 255);
    EXPECT_NEAR(white.L, 100.0, 0.01);
    EXPECT_NEAR(white.A, 0.0, 0.01);
    // Every grey survives the round trip.
    for (int v = 0; v < 256; ++v) {
        const auto lab = ColorTransferOps::SrgbToLab(uint8_t(v), uint8_t(v), uint8_t(v));
        uint8_t back[3];
        ColorTransferOps::LabToSrgb(lab.L, lab.A, lab.B, back);
        ASSERT_EQ(back[0], v);
    }
}

TEST(ColorTransferOps, TransferMovesTheTargetStatisticsToTheSource) {
    // Its own statistics leave the image as it is.
    auto layer = NoiseLayer(16, 16);
    const Bytes original = layer->Pixels;
    const LabStats own = ColorTransferOps::ComputeLabStats(layer->Pixels);
    const JsonValue same = Params(StatsJson(own));
    // The rounded statistics give a scale near 1 and a tiny shift, which vanish when the result is
    // rounded to bytes, so the filter reports no change.
    EXPECT_FALSE(FilterOps::ApplyFilterMasked(*layer, "match_color", {}, &same));
    EXPECT_EQ(layer->Pixels, original);

    // A flat source maps every L to its mean; a flat target shifts by scale 1.
    LabStats flat{60, 0, 10, 0, -20, 0};
    const JsonValue flatParams = Params(StatsJson(flat));
    ASSERT_TRUE(FilterOps::ApplyFilterMasked(*layer, "match_color", {}, &flatParams));
    const LabStats after = ColorTransferOps::ComputeLabStats(layer->Pixels);
    EXPECT_NEAR(after.LMean, 60, 0.5);
    EXPECT_LT(after.LStd, 0.6);

    auto uniform = MakeLayer(2, 1, {100, 50, 50, 255, 100, 50, 50, 255});
    const auto lab = ColorTransferOps::SrgbToLab(100, 50, 50);
    // The target's spread is 0, so 5 / 0 cannot serve as the scale. With scale 1 only the means
    // differ, and L rises by 10.
    const JsonValue shift = Params(StatsJson({lab.L + 10, 5, lab.A, 5, lab.B, 5}));
    ASSERT_TRUE(ColorTransferOps::ApplyMatchColor(*uniform, {}, &shift));
    EXPECT_NEAR(ColorTransferOps::SrgbToLab(uniform->Pixels[0], uniform->Pixels[1], uniform->Pixels[2]).L, lab.L + 10,
                0.5);

    // Transparent pixels are neither measured nor changed; a short mask
    // selects the pixels beyond its end.
    auto mixed = MakeLayer(3, 1, {10, 200, 30, 0, 10, 200, 30, 255, 200, 10, 30, 255});
    EXPECT_EQ(ColorTransferOps::ComputeLabStats(Bytes{1, 2, 3, 0}), LabStats{});
    // The first pixel is selected but transparent, the second is opaque but masked out by 0, and
    // the third lies past the two-byte mask, so only the third may change.
    ASSERT_TRUE(ColorTransferOps::ApplyMatchColor(*mixed, Bytes{1, 0}, &flatParams));
    EXPECT_EQ(Bytes(mixed->Pixels.begin(), mixed->Pixels.begin() + 8), (Bytes{10, 200, 30, 0, 10, 200, 30, 255}));
    EXPECT_NE(Bytes(mixed->Pixels.begin() + 8, mixed->Pixels.end()), (Bytes{200, 10, 30, 255}));
}

TEST(ColorTransferOps, MissingOrMalformedStatisticsChangeNothing) {
    // In order: a spread given as a string, a missing l_std, a mean too large for a double, and an
    // array in place of an object.
    const char* cases[] = {
        R"({"l_mean": 50, "l_std": "10", "a_mean": 0, "a_std": 1, "b_mean": 0, "b_std": 1})",
        R"({"l_mean": 50, "a_mean": 0, "a_std": 1, "b_mean": 0, "b_std": 1})",
        R"({"l_mean": 1e999, "l_std": 1, "a_mean": 0, "a_std": 1, "b_mean": 0, "b_std": 1})",
        R"([50, 10, 0, 1, 0, 1])",
    };
    for (const char* c : cases) {
        auto layer = NoiseLayer(4, 4);
        const Bytes original = layer->Pixels;
        const JsonValue p = Params(c);
        EXPECT_FALSE(ColorTransferOps::ApplyMatchColor(*layer, {}, &p)) << c;
        EXPECT_EQ(layer->Pixels, original) << c;
    }
    // All black has all-zero statistics: nothing to transfer from.
    auto black = MakeLayer(2, 1, {0, 0, 0, 255, 0, 0, 0, 255});
    // These settings are well formed, so the refusal below comes from the target's own statistics.
    const JsonValue p = Params(StatsJson({50, 10, 0, 1, 0, 1}));
    EXPECT_FALSE(ColorTransferOps::ApplyMatchColor(*black, {}, &p));
}

}  // namespace
}  // namespace zamo
