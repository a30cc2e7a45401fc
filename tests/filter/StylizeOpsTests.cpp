/*
 * Checks five image filters (oil paint, crystallize, vignette, solarize and dehaze) against
 * results worked out by hand or recomputed one pixel at a time. Layers hold four bytes a pixel
 * with alpha last, and the filters write their result over the layer's own pixels, so tests copy
 * the source first when they need it afterwards. Settings arrive as parsed JSON, either straight
 * to a StylizeOps function or through FilterOps by filter id. Comparisons are exact to the byte,
 * so the reference code here has to round, truncate and break ties just as the filters do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "filter/FilterOps.h"
#include "filter/StylizeOps.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::NoiseLayer;
using test::Params;

std::shared_ptr<Layer> Flat(uint32_t w, uint32_t h, std::array<uint8_t, 4> c) {
    std::vector<uint8_t> px;
    for (uint32_t i = 0; i < w * h; ++i) px.insert(px.end(), c.begin(), c.end());
    return MakeLayer(w, h, px);
}

// Through ApplyFilterMasked, false is the answer when nothing changed. Solarize at threshold 255
// qualifies because no byte lies above 255; the 900 and -3 cases show that out-of-range settings
// also end up as no change instead of an error.
TEST(StylizeOps, IdentitySettingsAndEmptyLayersChangeNothing) {
    struct Case {
        const char* Id;
        const char* Params;
    };
    for (const Case& c : std::initializer_list<Case>{{"vignette", R"({"amount": 0})"},
                                                     {"solarize", R"({"threshold": 255})"},
                                                     {"solarize", R"({"threshold": 900})"},
                                                     {"dehaze", R"({"strength": 0})"},
                                                     {"dehaze", R"({"strength": -3})"}}) {
        SCOPED_TRACE(std::string(c.Id) + " " + c.Params);
        auto layer = NoiseLayer(9, 7);
        const auto before = layer->Pixels;
        JsonValue p = Params(c.Params);
        EXPECT_FALSE(FilterOps::ApplyFilterMasked(*layer, c.Id, {}, &p));
        EXPECT_EQ(layer->Pixels, before);
    }
    for (const char* id : {"oil_paint", "crystallize", "vignette", "solarize", "dehaze"}) {
        // Zero width with a height of 5 gives no pixels at all, and the null settings must be
        // accepted as well.
        auto empty = MakeLayer(0, 5, {});
        EXPECT_FALSE(FilterOps::ApplyFilterMasked(*empty, id, {}, nullptr)) << id;
    }
    // A uniform image is a fixed point of oil paint, whatever the clamps make of the settings.
    auto uniform = Flat(12, 9, {70, 140, 210, 255});
    const auto before = uniform->Pixels;
    // In a uniform layer every window fills a single bin, and the mean of equal values is that
    // value, so the outcome does not depend on which radius and levels are really used.
    JsonValue big = Params(R"({"radius": 0, "levels": 1})");
    StylizeOps::ApplyOilPaint(*uniform, &big);
    EXPECT_EQ(uniform->Pixels, before);
}

// Integer settings must be written as plain whole numbers: 4.0 and 4e0 equal 4 but still fail as
// Format. So does 99999999999, whereas an oversized value such as 1000 for size is accepted and
// limited. A string or null in place of a number is WrongKind.
TEST(StylizeOps, WrongKindsAndNonWholeIntegersFail) {
    using test::Fails;
    test::ExpectFilterFails("oil_paint", R"({"radius": 4.5})", Fails::Format);
    test::ExpectFilterFails("oil_paint", R"({"radius": 4.0})", Fails::Format);
    test::ExpectFilterFails("oil_paint", R"({"levels": 4e0})", Fails::Format);
    test::ExpectFilterFails("crystallize", R"({"size": 99999999999})", Fails::Format);
    test::ExpectFilterFails("solarize", R"({"threshold": "128"})", Fails::WrongKind);
    test::ExpectFilterFails("vignette", R"({"amount": null})", Fails::WrongKind);
}

TEST(StylizeOps, OilPaintTakesTheMeanOfTheCommonestBin) {
    // A 3 x 1 row, radius 1, levels 2: bins split at intensity 255.
    // Pixel 0 sees {10, 20}: one bin, mean 15. Pixel 1 sees all three; the
    // two dark pixels win over the white one.
    auto layer = MakeLayer(3, 1, {10, 10, 10, 255, 20, 20, 20, 99, 255, 255, 255, 7});
    JsonValue p = Params(R"({"radius": 1, "levels": 2})");
    StylizeOps::ApplyOilPaint(*layer, &p);
    EXPECT_EQ(layer->Pixels, (std::vector<uint8_t>{15, 15, 15, 255, 15, 15, 15, 99, 20, 20, 20, 7}));
    // Pixel 2 sees {20, 255}: a tie of counts goes to the darker bin.
}

// Oil paint with every window counted afresh, as the recipe reads.
std::vector<uint8_t> ReferenceOilPaint(const std::vector<uint8_t>& src, int w, int h, int r, int levels) {
    // Starting from a copy carries alpha over, since only the three colour bytes are rewritten
    // below.
    std::vector<uint8_t> out = src;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::vector<int64_t> count(levels), sr(levels), sg(levels), sb(levels);
            // The window is cut off at the layer's edges, so border pixels average over fewer
            // neighbours and no pixel is counted twice.
            for (int yy = std::max(y - r, 0); yy <= std::min(y + r, h - 1); ++yy)
                for (int xx = std::max(x - r, 0); xx <= std::min(x + r, w - 1); ++xx) {
                    const uint8_t* p = src.data() + 4 * (yy * w + xx);
                    // Keep this order of float operations, as a different rounding could move a
                    // pixel into the next bin. With 20 levels, intensity 128 gives 128 / 255 * 19
                    // = 9.54, so bin 9; intensity 255 gives the last bin, 19, which keeps the
                    // index in range.
                    const int bin = int(float(p[0] + p[1] + p[2]) / 3.0f / 255.0f * float(levels - 1));
                    ++count[bin], sr[bin] += p[0], sg[bin] += p[1], sb[bin] += p[2];
                }
            int best = 0;
            // The strict comparison leaves a tie with the lower, darker bin. The winning count is
            // at least 1 because the window includes the pixel itself, so the divisions below
            // never divide by zero.
            for (int b = 1; b < levels; ++b)
                if (count[b] > count[best]) best = b;
            uint8_t* o = out.data() + 4 * (y * w + x);
            o[0] = uint8_t(sr[best] / count[best]), o[1] = uint8_t(sg[best] / count[best]),
            o[2] = uint8_t(sb[best] / count[best]);
        }
    return out;
}

TEST(StylizeOps, OilPaintSlidingWindowCountsLikeAFreshWindow) {
    // Radius 30 is more than the height of 23, so those windows always span all rows and are
    // clipped at both top and bottom. 255 levels spreads the counts over many bins, where ties are
    // likely.
    for (auto [r, levels] : std::initializer_list<std::pair<int, int>>{{1, 2}, {3, 20}, {7, 255}, {30, 5}}) {
        auto layer = NoiseLayer(37, 23, 6);
        const auto expected = ReferenceOilPaint(layer->Pixels, 37, 23, r, levels);
        JsonValue p = Params(R"({"radius": )" + std::to_string(r) + R"(, "levels": )" + std::to_string(levels) + "}");
        StylizeOps::ApplyOilPaint(*layer, &p);
        EXPECT_EQ(layer->Pixels, expected) << r << " " << levels;
    }
}

TEST(StylizeOps, CrystallizeRepeatsAndCopiesSourcePixels) {
    // Both layers come from the same arguments and must start out identical, or comparing the two
    // runs would mean nothing.
    auto a = NoiseLayer(70, 50, 4), b = NoiseLayer(70, 50, 4);
    const auto source = a->Pixels;
    JsonValue p = Params(R"({"size": 1000})");  // acts as 128: one cell
    JsonValue small = Params(R"({"size": 5})");
    StylizeOps::ApplyCrystallize(*a, &small);
    {
        // Serial mode lasts only to the end of this block; the run on a above is made without it.
        ScopedForceSerial one;
        StylizeOps::ApplyCrystallize(*b, &small);
    }
    EXPECT_EQ(a->Pixels, b->Pixels);
    std::set<uint32_t> sourceColours;
    // Packs a pixel into one number for set lookup. Alpha is widened to unsigned before the shift
    // by 24, because 128 or more shifted that far would not fit a signed int.
    for (size_t i = 0; i < source.size(); i += 4)
        sourceColours.insert(source[i] | source[i + 1] << 8 | source[i + 2] << 16 | uint32_t(source[i + 3]) << 24);
    std::set<uint32_t> cells;
    for (size_t i = 0; i < source.size(); i += 4) {
        const uint32_t c =
            a->Pixels[i] | a->Pixels[i + 1] << 8 | a->Pixels[i + 2] << 16 | uint32_t(a->Pixels[i + 3]) << 24;
        // Alpha is part of the lookup, so a cell must take one whole source pixel; an averaged
        // colour would fail here.
        ASSERT_TRUE(sourceColours.count(c)) << i / 4;
        cells.insert(c);
    }
    // 70 / 5 by 50 / 5 makes 140 cells. The bound is lower, which leaves room for cells that
    // happen to share a colour.
    EXPECT_GT(cells.size(), 100u);  // 14 x 10 cells
    // This runs on the already crystallized b. A cell of 128 covers the whole 70 x 50 layer, so
    // every pixel must equal the first.
    StylizeOps::ApplyCrystallize(*b, &p);
    for (size_t i = 0; i < source.size(); i += 4)
        ASSERT_TRUE(std::equal(b->Pixels.begin(), b->Pixels.begin() + 4, b->Pixels.begin() + i));
}

TEST(StylizeOps, VignetteSolarizeAndDehazeFormulas) {
    auto layer = Flat(4, 4, {200, 100, 50, 255});
    // An amount of 2 acts as 1: doubled, the factor at distance 1 would be about 0.29 and give 58
    // instead of the 129 expected below.
    JsonValue full = Params(R"({"amount": 2, "radius": 1})");
    StylizeOps::ApplyVignette(*layer, &full);
    EXPECT_EQ(layer->Pixels[0], 0);  // (0, 0) sits at distance D
    // Byte offset of pixel (2, 2), the centre of the falloff, which keeps its full brightness.
    const size_t centre = 4 * (2 * 4 + 2);
    EXPECT_EQ(layer->Pixels[centre], 200);
    EXPECT_EQ(layer->Pixels[3], 255);
    // (1, 2): distance 1 of D = sqrt(8); factor 1 - 0.35355 truncates 200 to 129.
    EXPECT_EQ(layer->Pixels[4 * (2 * 4 + 1)], 129);

    auto solar = MakeLayer(2, 1, {0, 100, 101, 40, 255, 1, 0, 0});
    JsonValue t = Params(R"({"threshold": 100})");
    StylizeOps::ApplySolarize(*solar, &t);
    // Only values strictly above the threshold are inverted: 100 stays, 101 becomes 154 and 255
    // becomes 0. Alpha is left alone.
    EXPECT_EQ(solar->Pixels, (std::vector<uint8_t>{0, 100, 154, 40, 0, 1, 0, 0}));
    JsonValue zero = Params(R"({"threshold": 0})");
    StylizeOps::ApplySolarize(*solar, &zero);
    // The second pass works on the first one's output, so 154 turns back into 101. Zeros stay even
    // at threshold 0, as they are not above it.
    EXPECT_EQ(solar->Pixels, (std::vector<uint8_t>{0, 155, 101, 40, 0, 254, 0, 0}));

    // dark 51 at strength 1: b = 0.2, T = 0.8; (200 - 44) / 0.8 = 195, (51 - 44) / 0.8 = 8.75 -> 8.
    auto haze = MakeLayer(1, 1, {200, 51, 120, 33});
    JsonValue k = Params(R"({"strength": 1})");
    StylizeOps::ApplyDehaze(*haze, &k);
    EXPECT_EQ(haze->Pixels, (std::vector<uint8_t>{195, 8, 95, 33}));
}

// A row of dehaze, eight or four pixels a step and one at a time at its end
// (at every SIMD level), gives
// every pixel of it as the formula does one pixel at a time: the darkest
// channel d lifts the haze b = d / 255 * strength, each channel becoming
// (v - 220 b) / clamp(1 - b, 0.1, 1), cut to 0..255 and truncated; alpha kept.
TEST(StylizeOps, DehazeRowsAreThePixelFormula) {
    std::mt19937 random(5);
    // 1027 pixels leave three over after steps of eight or of four, so the one-at-a-time end of
    // the row is exercised too.
    std::vector<uint8_t> pixels(4 * 1027);
    for (uint8_t& v : pixels) v = static_cast<uint8_t>(random());
    // The ends and the middle of each channel, with the darkest in each place.
    const uint8_t edges[][4] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {255, 0, 128, 7}, {1, 254, 127, 128}};
    std::memcpy(pixels.data(), edges, sizeof edges);
    // Where the detected level is the baseline itself, both rounds test the same code.
    for (const SimdLevel simd : {SimdLevel::Baseline, DetectedSimdLevel()})
        for (const float strength : {0.0f, 0.1f, 0.5f, 0.77f, 1.0f}) {
            SCOPED_TRACE(std::to_string(strength) + " level " + std::to_string(static_cast<int>(simd)));
            const ScopedSimdLevel pin(simd);
            std::vector<uint8_t> out(pixels.size());
            StylizeOps::DehazeRow(pixels.data(), out.data(), pixels.size() / 4, strength);
            for (size_t i = 0; i < pixels.size(); i += 4) {
                const float b =
                    static_cast<float>(std::min({pixels[i], pixels[i + 1], pixels[i + 2]})) / 255.0f * strength;
                // The lower bound keeps the divisor away from zero. A white pixel at strength 1
                // has b = 1 and t = 0.1, so (255 - 220) / 0.1 = 350, which is then cut to 255.
                const float t = std::clamp(1.0f - b, 0.1f, 1.0f);
                for (size_t c = 0; c < 3; ++c)
                    ASSERT_EQ(out[i + c], static_cast<uint8_t>(std::clamp(
                                              (static_cast<float>(pixels[i + c]) - b * 220.0f) / t, 0.0f, 255.0f)))
                        << i / 4 << " " << c;
                ASSERT_EQ(out[i + 3], pixels[i + 3]);
            }
            // In place, as the whole layer runs it.
            std::vector<uint8_t> same = pixels;
            // Source and destination are the same buffer here, so a step must read its pixels
            // before it overwrites them.
            StylizeOps::DehazeRow(same.data(), same.data(), same.size() / 4, strength);
            EXPECT_EQ(same, out);
        }
}

TEST(StylizeOps, ParallelRowsGiveTheSerialBytes) {
    for (const char* id : {"oil_paint", "vignette", "dehaze"}) {
        auto a = NoiseLayer(80, 61, 9), b = NoiseLayer(80, 61, 9);
        FilterOps::ApplyFilterMasked(*a, id, {}, nullptr);
        // Declared after the first run, so only the second is forced serial; it ends with each
        // pass of the loop, letting the next filter's first run go without it.
        ScopedForceSerial one;
        FilterOps::ApplyFilterMasked(*b, id, {}, nullptr);
        EXPECT_EQ(a->Pixels, b->Pixels) << id;
    }
}

}  // namespace
}  // namespace zamo
