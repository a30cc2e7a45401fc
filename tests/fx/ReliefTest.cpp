#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <utility>

#include "core/Errors.h"
#include "core/Simd.h"
#include "fx/EmbossRelief.h"
#include "fx/FxMath.h"
#include "fx/FxTestSupport.h"
#include "fx/ImpastoRelief.h"

namespace zamo {
namespace {

using fxtest::AlphaOf;
using fxtest::RectMask;

constexpr int W = 40, H = 40;

EmbossRelief::BevelParams Bevel(BevelStyle style, Technique technique = Technique::Smooth) {
    EmbossRelief::BevelParams p;
    p.Style = style;
    p.Technique = technique;
    p.Size = 4;
    p.Angle = 90;
    p.Altitude = 30;
    return p;
}

// The strength summed over rows [y0, y1).
int RowsSum(const std::vector<uint8_t>& raster, int y0, int y1) {
    int sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < W; ++x) sum += raster[4 * static_cast<size_t>(x + W * y) + 3];
    return sum;
}

TEST(BevelTest, OnlySlopesPaintAndTheLightSideDependsOnTheDirection) {
    const auto mask = RectMask(W, H, 8, 8, 32, 32);
    auto [highlight, shadow] = EmbossRelief::GenerateBevelEmboss(mask, W, H, Bevel(BevelStyle::InnerBevel), {}, false);
    EXPECT_EQ(highlight[4 * (20 + W * 20) + 3], 0) << "flat interior";
    EXPECT_EQ(shadow[4 * (20 + W * 20) + 3], 0);
    // Lit from the top: the upper edge lights, the lower one shades.
    EXPECT_GT(RowsSum(highlight, 8, 14), RowsSum(highlight, 26, 32));
    EXPECT_GT(RowsSum(shadow, 26, 32), RowsSum(shadow, 8, 14));
    EmbossRelief::BevelParams down = Bevel(BevelStyle::InnerBevel);
    down.Direction = Direction::Down;
    auto [downHighlight, downShadow] = EmbossRelief::GenerateBevelEmboss(mask, W, H, down, {}, false);
    EXPECT_GT(RowsSum(downHighlight, 26, 32), RowsSum(downHighlight, 8, 14));
    EXPECT_GT(RowsSum(downShadow, 8, 14), RowsSum(downShadow, 26, 32));
}

TEST(BevelTest, WhereEachStylePaints) {
    const auto mask = RectMask(W, H, 8, 8, 32, 32);
    auto painted = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool inside) {
        bool any = false;
        for (size_t i = 0; i < mask.size(); ++i)
            if ((mask[i] != 0) == inside && (a[4 * i + 3] || b[4 * i + 3])) any = true;
        return any;
    };
    for (Technique technique : {Technique::Smooth, Technique::ChiselHard, Technique::ChiselSoft}) {
        const auto inner =
            EmbossRelief::GenerateBevelEmboss(mask, W, H, Bevel(BevelStyle::InnerBevel, technique), {}, false);
        EXPECT_TRUE(painted(inner.first, inner.second, true));
        EXPECT_FALSE(painted(inner.first, inner.second, false));
        const auto outer =
            EmbossRelief::GenerateBevelEmboss(mask, W, H, Bevel(BevelStyle::OuterBevel, technique), {}, false);
        EXPECT_FALSE(painted(outer.first, outer.second, true));
        EXPECT_TRUE(painted(outer.first, outer.second, false));
    }
    EmbossRelief::BevelParams emboss = Bevel(BevelStyle::Emboss);
    emboss.NormalBlend = true;
    const auto normal = EmbossRelief::GenerateBevelEmboss(mask, W, H, emboss, {}, false);
    EXPECT_FALSE(painted(normal.first, normal.second, false));
    emboss.NormalBlend = false;
    const auto lit = EmbossRelief::GenerateBevelEmboss(mask, W, H, emboss, {}, false);
    EXPECT_TRUE(painted(lit.first, lit.second, false));
}

// An emboss lit on both sides lights the outside only where its relief (the
// coverage through the tent blur) rises, not a pixel further beside a
// diagonal neighbour that does.
TEST(BevelTest, AnEmbossLightsTheOutsideOnlyWhereItsReliefReaches) {
    const std::vector<uint8_t> disc = fxtest::DiscMask(W, H, 19.5f, 19.5f, 9.0f);
    std::vector<float> coverage(disc.size());
    for (size_t i = 0; i < disc.size(); ++i) coverage[i] = disc[i] / 255.0f;
    for (const BevelStyle style : {BevelStyle::Emboss, BevelStyle::PillowEmboss}) {
        SCOPED_TRACE(style == BevelStyle::Emboss ? "emboss" : "pillow emboss");
        const EmbossRelief::BevelParams p = Bevel(style);
        const std::vector<float> relief = EmbossRelief::TentBlur(coverage, W, H, std::ceil(p.Size / 2.0f));
        const auto [highlight, shadow] = EmbossRelief::GenerateBevelEmboss(disc, W, H, p, {}, false);
        int lit = 0, beyond = 0;
        for (size_t i = 0; i < disc.size(); ++i) {
            if (disc[i] != 0 || (highlight[4 * i + 3] == 0 && shadow[4 * i + 3] == 0)) continue;
            ++lit;
            beyond += relief[i] <= 1.0f / 510.0f;
        }
        EXPECT_GT(lit, 0);
        EXPECT_EQ(beyond, 0);
    }
}

// Krita's relief, as its files draw in Krita: the flat face lit as a
// highlight of 98 whatever the altitude, each slope one flat band (the
// shaded ones saturated at 100 but under a light overhead, which lights
// every slope alike as a shadow of 89), the top row read as flat ground, an
// inner bevel inside the shape alone and an outer bevel's face lit as well,
// its outside only within its size.
TEST(BevelTest, KritaReliefLightsTheFaceAndTheSlopesInBands) {
    const auto mask = RectMask(W, H, 8, 8, 32, 32);
    const auto at = [](const std::vector<uint8_t>& raster, int x, int y) {
        return raster[4 * static_cast<size_t>(x + W * y) + 3];
    };
    for (const auto& [altitude, lower] : {std::pair{30.0f, 100}, {60.0f, 100}, {90.0f, 89}}) {
        SCOPED_TRACE(altitude);
        EmbossRelief::BevelParams p = Bevel(BevelStyle::InnerBevel);
        p.Krita = true, p.Size = 6, p.Angle = 120, p.Altitude = altitude;
        const auto [highlight, shadow] = EmbossRelief::GenerateBevelEmboss(mask, W, H, p, {}, false);
        EXPECT_EQ(at(highlight, 20, 20), 98);
        EXPECT_EQ(at(shadow, 20, 20), 0);
        EXPECT_EQ(at(highlight, 20, 8), 98);
        // The lower slope faces away from the light.
        for (int y = 27; y < 32; ++y) EXPECT_EQ(at(shadow, 20, y), lower) << y;
        // Overhead, the upper slope below its first row is shaded as deep.
        if (altitude == 90.0f) {
            for (int y = 10; y < 14; ++y) EXPECT_EQ(at(shadow, 20, y), lower) << y;
        }
        for (int x = 0; x < W; ++x) EXPECT_EQ(at(highlight, x, 4) + at(shadow, x, 4), 0);
    }
    // Softened, the lighting runs across the ridge and the shadow fades at
    // the rim, against the flat ground around the shape, while the
    // highlight holds there; the lower rim, lit a row below the shape as
    // well, holds more of its shadow than the side does.
    EmbossRelief::BevelParams soft = Bevel(BevelStyle::InnerBevel);
    soft.Krita = true, soft.Size = 6, soft.Angle = 120, soft.Altitude = 30, soft.Soften = 4;
    const auto [softHighlight, softShadow] = EmbossRelief::GenerateBevelEmboss(mask, W, H, soft, {}, false);
    EXPECT_GE(at(softHighlight, 20, 9), 96);
    EXPECT_GT(at(softShadow, 20, 29), 90);
    EXPECT_GT(at(softShadow, 29, 20), 90);
    EXPECT_LT(at(softShadow, 31, 20), at(softShadow, 29, 20) / 2);
    EXPECT_GT(at(softShadow, 20, 31), 2 * at(softShadow, 31, 20));
    for (int y = 23; y < 26; ++y) EXPECT_TRUE(at(softHighlight, 20, y) > 0 && at(softHighlight, 20, y) < 98) << y;
    EXPECT_TRUE(at(softShadow, 20, 26) > 0 && at(softShadow, 20, 26) < 50);
    EmbossRelief::BevelParams outer = Bevel(BevelStyle::OuterBevel);
    outer.Krita = true, outer.Size = 4, outer.Angle = 120;
    const auto [highlight, shadow] = EmbossRelief::GenerateBevelEmboss(mask, W, H, outer, {}, false);
    EXPECT_EQ(at(highlight, 20, 20), 98);
    EXPECT_EQ(at(shadow, 34, 20), 100);
    EXPECT_EQ(at(shadow, 36, 20) + at(highlight, 36, 20), 0);
    // Its rim is shaded from the first pixel: the shape's last column on
    // the shaded side and the first row below it lie on the slope.
    EXPECT_EQ(at(shadow, 31, 20), 100);
    EXPECT_EQ(at(shadow, 20, 32), 100);
}

// Krita bevels a layer along its own bounds: a square that fills its
// surface draws as it does with clear ground around it, softened or not,
// and within a window too.
TEST(BevelTest, KritaReliefMeetsClearGroundPastTheSurface) {
    const auto framed = RectMask(W, H, 8, 8, 32, 32);
    const std::vector<uint8_t> filled(24 * 24, 255);
    const struct {
        BevelStyle Style;
        float Soften;
        std::optional<PixelRect> Within;
    } cases[] = {{BevelStyle::InnerBevel, 0, std::nullopt},
                 {BevelStyle::InnerBevel, 4, std::nullopt},
                 {BevelStyle::PillowEmboss, 0, std::nullopt},
                 {BevelStyle::InnerBevel, 2, PixelRect{3, 5, 20, 12}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Soften);
        EmbossRelief::BevelParams p = Bevel(c.Style);
        p.Krita = true, p.Size = 6, p.Angle = 120, p.Soften = c.Soften;
        const auto whole = EmbossRelief::GenerateBevelEmboss(framed, W, H, p, {}, false);
        p.Within = c.Within;
        const auto alone = EmbossRelief::GenerateBevelEmboss(filled, 24, 24, p, {}, false);
        const PixelRect window = c.Within.value_or(PixelRect{0, 0, 24, 24});
        int lit = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const size_t i = 4 * static_cast<size_t>(x + 24 * y), at = 4 * static_cast<size_t>(x + 8 + W * (y + 8));
                const bool wanted = x >= window.X0 && x < window.X1 && y >= window.Y0 && y < window.Y1;
                ASSERT_EQ(alone.first[i + 3], wanted ? whole.first[at + 3] : 0) << x << "," << y;
                ASSERT_EQ(alone.second[i + 3], wanted ? whole.second[at + 3] : 0) << x << "," << y;
                lit += alone.second[i + 3] > 0;
            }
        EXPECT_GT(lit, 0);
    }
}

TEST(BevelTest, StrokeEmbossFollowsItsBand) {
    const auto mask = RectMask(W, H, 8, 8, 32, 32);
    const std::vector<uint8_t> band(mask.size(), 128);
    const EmbossRelief::BevelParams p = Bevel(BevelStyle::StrokeEmboss);
    EmbossRelief::BevelParams emboss = p;
    emboss.Style = BevelStyle::Emboss;
    const auto full = EmbossRelief::GenerateBevelEmbossMeasured(mask, W, H, emboss);
    const auto measured = EmbossRelief::GenerateBevelEmboss(mask, W, H, p, band, true);
    for (size_t i = 0; i < mask.size(); ++i) {
        EXPECT_EQ(measured.first[4 * i + 3], RoundToByte(full.first[4 * i + 3] * 128 / 255.0f));
        EXPECT_EQ(measured.second[4 * i + 3], RoundToByte(full.second[4 * i + 3] * 128 / 255.0f));
    }
    const auto legacy = EmbossRelief::GenerateBevelEmboss(mask, W, H, p, std::nullopt, false);
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != 0) continue;
        EXPECT_EQ(legacy.first[4 * i + 3], 0);
        EXPECT_EQ(legacy.second[4 * i + 3], 0);
    }
    EXPECT_TRUE(std::any_of(legacy.first.begin(), legacy.first.end(), [](uint8_t v) { return v != 0; }));
}

// Reference pictures of ours: the relief of a disc for each style and
// technique, fingerprinted. A change here is a change of the rendering.
TEST(BevelTest, ReferencePictures) {
    const std::vector<uint8_t> disc = fxtest::DiscMask(W, H, 19.5f, 19.5f, 14.0f);
    struct Case {
        BevelStyle Style;
        Technique Tech;
        uint64_t Expected;
    };
    for (const Case c : {Case{BevelStyle::InnerBevel, Technique::Smooth, 12208842366950864461ull},
                         Case{BevelStyle::OuterBevel, Technique::ChiselHard, 10151224268261484829ull},
                         Case{BevelStyle::Emboss, Technique::ChiselSoft, 18095739244869473909ull},
                         Case{BevelStyle::PillowEmboss, Technique::Smooth, 6680225808118679469ull},
                         Case{BevelStyle::StrokeEmboss, Technique::Smooth, 8713054820305559013ull}}) {
        EmbossRelief::BevelParams p = Bevel(c.Style, c.Tech);
        p.Soften = 2;
        const auto [h, s] = EmbossRelief::GenerateBevelEmboss(disc, W, H, p, {}, false);
        std::vector<uint8_t> both = h;
        both.insert(both.end(), s.begin(), s.end());
        EXPECT_EQ(fxtest::Fingerprint(both), c.Expected) << static_cast<int>(c.Style);
    }
}

// The bevel's shading written plainly, pixel by pixel, with its neighbours
// clamped to the map.
EmbossRelief::AmountMaps PlainShading(const std::vector<float>& heights, const std::vector<float>& coverage,
                                      int32_t width, int32_t height, bool useCoverage, bool diagonals, float scale,
                                      float lx, float ly, float lz, float level, const std::vector<float>* gloss) {
    constexpr float Relief = 0.0019607844f, Opaque = 0.9980392f;
    EmbossRelief::AmountMaps maps{std::vector<float>(heights.size()), std::vector<float>(heights.size())};
    const auto h = [&](int32_t x, int32_t y) {
        return heights[static_cast<size_t>(std::clamp(x, 0, width - 1) + width * std::clamp(y, 0, height - 1))];
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const auto i = static_cast<size_t>(x + width * y);
            const bool relief =
                h(x, y) > Relief || (diagonals && (h(x - 1, y - 1) > Relief || h(x + 1, y - 1) > Relief ||
                                                   h(x - 1, y + 1) > Relief || h(x + 1, y + 1) > Relief));
            const float weight = useCoverage ? coverage[i] : (relief && coverage[i] < Opaque ? 1.0f : 0.0f);
            if (weight == 0.0f) continue;
            const float gx = 0.5f * (h(x + 1, y) - h(x - 1, y)) * scale;
            const float gy = 0.5f * (h(x, y + 1) - h(x, y - 1)) * scale;
            float light = (-gx * lx - gy * ly + lz) / std::sqrt(gx * gx + gy * gy + 1.0f);
            if (gloss) light = EmbossRelief::SampleContourLut(*gloss, light);
            light -= level;
            if (light > 0.0f)
                maps.first[i] = std::clamp(light / std::max(0.001f, 1.0f - level), 0.0f, 1.0f) * weight;
            else
                maps.second[i] = std::clamp(-light / std::max(0.001f, level), 0.0f, 1.0f) * weight;
        }
    return maps;
}

// The shading, eight pixels at a time inside and pixel by pixel along the
// sides, gives the plain formulas' bits: over flat ground, slopes and steps,
// coverage of every kind (none, partial, opaque), by coverage and by relief
// with and without diagonals, with a gloss contour, lit from either side,
// on maps narrower than a group and wider, at both levels.
TEST(BevelTest, ShadingGivesThePlainFormulasBits) {
    std::mt19937 random(4242);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<float> gloss(256);
    for (size_t i = 0; i < gloss.size(); ++i) gloss[i] = std::sin(static_cast<float>(i) / 40.0f) * 0.5f + 0.5f;
    for (const auto& [width, height] : {std::pair{5, 7}, std::pair{9, 3}, std::pair{37, 23}, std::pair{64, 17}}) {
        std::vector<float> heights(static_cast<size_t>(width) * height), coverage(heights.size());
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const auto i = static_cast<size_t>(x + width * y);
                // Flat steps and ramps, and a little noise.
                heights[i] = x < width / 3 ? 0.0f : (x < width / 2 ? 0.6f : unit(random) * 0.02f + y * 0.05f);
                const float c = unit(random);
                coverage[i] = c < 0.3f ? 0.0f : (c < 0.5f ? 1.0f : c);
            }
        for (const bool useCoverage : {true, false})
            for (const bool diagonals : {false, true})
                for (const std::vector<float>* table :
                     {static_cast<const std::vector<float>*>(nullptr), &std::as_const(gloss)})
                    for (const auto& [scale, level] :
                         {std::pair{7.5f, 0.5f}, std::pair{-3.0f, 0.0f}, std::pair{12.0f, 1.0f}}) {
                        const auto plain = PlainShading(heights, coverage, width, height, useCoverage, diagonals, scale,
                                                        0.3f, -0.5f, 0.81f, level, table);
                        for (const SimdLevel simd : {SimdLevel::Baseline, DetectedSimdLevel()}) {
                            const ScopedSimdLevel pin(simd);
                            const auto got =
                                EmbossRelief::ShadeBevelMaps(heights, coverage, width, height, useCoverage, diagonals,
                                                             scale, 0.3f, -0.5f, 0.81f, level, table);
                            EXPECT_EQ(std::memcmp(got.first.data(), plain.first.data(), plain.first.size() * 4), 0)
                                << width << "x" << height << " coverage " << useCoverage << " level "
                                << static_cast<int>(simd);
                            EXPECT_EQ(std::memcmp(got.second.data(), plain.second.data(), plain.second.size() * 4), 0)
                                << width << "x" << height << " coverage " << useCoverage << " level "
                                << static_cast<int>(simd);
                        }
                    }
    }
}

TEST(BevelTest, TentBlur) {
    const std::vector<float> map{0, 0, 1, 0, 0};
    EXPECT_EQ(EmbossRelief::TentBlur(map, 5, 1, 1), map);
    EXPECT_EQ(EmbossRelief::TentBlur(map, 5, 1, std::nanf("")), map);
    // Width 2: r = 1 with end weight 0.5; both axes darken toward the border.
    const auto blurred = EmbossRelief::TentBlur(map, 5, 1, 2);
    EXPECT_FLOAT_EQ(blurred[2], 0.375f * 0.375f);
    EXPECT_FLOAT_EQ(blurred[1], 0.25f * 0.375f);
    EXPECT_EQ(EmbossRelief::TentBlur(map, 5, 1, 1e6f), EmbossRelief::TentBlur(map, 5, 1, 512));
}

// ---- Contour stamps ----

TEST(ContourStampTest, InteriorDip) {
    struct Case {
        std::vector<float> Table;
        bool Dip;
        float Peak;
    };
    const Case cases[] = {
        {{0, 0.5f, 1, 0.5f, 0}, false, 1},        // rises to 1 and falls back
        {{0, 1, 0.6f, 0.2f, 0.6f}, true, 1},      // falls to 0.2, climbs to 0.6
        {{0, 0.5f, 0.2f, 0.35f}, false, 0.5f},    // the climb is measured against the peak
        {{0, 0.5f, 0.2f, 0.4f}, true, 0.5f},      // 0.4 > 0.2 + 0.35 x 0.5
        {{1, 0.2f, 1}, true, 1},                  // the first of two equal peaks
        {{0, 0.25f, 0.5f, 0.75f, 1}, false, 1},   // the peak is the last entry
        {{0.1f, 0.3f, 0.3f, 0.3f}, false, 0.3f},  // flat after the peak
    };
    for (const Case& c : cases) {
        const EmbossRelief::InteriorDip dip = EmbossRelief::ContourHasInteriorDip(c.Table);
        EXPECT_EQ(dip.Dip, c.Dip) << ::testing::PrintToString(c.Table);
        EXPECT_EQ(dip.Peak, c.Peak) << ::testing::PrintToString(c.Table);
    }
}

TEST(ContourStampTest, TablesHoldAmounts) {
    for (const EmbossRelief::StampTable& table : EmbossRelief::ContourStampTables)
        for (const auto& row : table) {
            EXPECT_EQ(row[0], row[1]);
            for (const float v : row) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
        }
}

TEST(ContourStampTest, SurfaceChecks) {
    const std::vector<float> short_(99, 1.0f);
    EXPECT_THROW(EmbossRelief::GenerateContourStampMaps(short_, 10, 10, false, 0, -1), ArgumentError);
    const auto empty = EmbossRelief::GenerateContourStampMaps({}, 0, 0, false, 0, -1);
    EXPECT_TRUE(empty.first.empty() && empty.second.empty());
    // Nothing covered, nothing painted.
    const auto clear = EmbossRelief::GenerateContourStampMaps(std::vector<float>(100, 0.49f), 10, 10, true, 0, -1);
    EXPECT_EQ(clear.first, std::vector<float>(100));
    EXPECT_EQ(clear.second, std::vector<float>(100));
}

// An edge facing straight away from the light reads the first row of the
// tables without a dip, one column per pixel of depth.
TEST(ContourStampTest, DepthReadsTheColumnsOfTheFirstRow) {
    const float highlight[33] = {0.025f, 0.025f, 0.013f, 0.013f, 0.012f, 0.050f, 0.163f, 0.259f, 0.299f,
                                 0.724f, 0.967f, 0.969f, 0.965f, 0.964f, 0.959f, 0.976f, 0.961f, 0.968f,
                                 0.966f, 0.961f, 0.926f, 0.911f, 0.850f, 0.794f, 0.698f, 0.559f, 0.565f,
                                 0.565f, 0.565f, 0.565f, 0.565f, 0.565f, 0.565f};
    const float shadow[33] = {0.994f, 0.994f, 1.000f, 1.000f, 0.958f, 0.766f, 0.790f, 0.737f, 0.555f, 0.008f, 0.000f,
                              0.001f, 0.001f, 0.002f, 0.001f, 0.003f, 0.000f, 0.001f, 0.003f, 0.000f, 0.002f, 0.003f,
                              0.001f, 0.003f, 0.002f, 0.002f, 0.004f, 0.004f, 0.004f, 0.004f, 0.004f, 0.004f, 0.004f};
    // A fully covered surface: the rows and columns just outside count as
    // uncovered, so the bottom rows lie at depths 0.5, 1.5, ... from its edge.
    constexpr int S = 80;
    const std::vector<float> full(S * S, 1.0f);
    const auto [hi, sh] = EmbossRelief::GenerateContourStampMaps(full, S, S, false, 0, -1);
    for (int k = 2; k <= 17; ++k) {
        const size_t i = static_cast<size_t>(S / 2 + S * (S - k));
        const int column = std::min(32, 2 * k - 1);  // depth k - 0.5
        EXPECT_EQ(hi[i], highlight[column]) << "depth " << k - 0.5;
        EXPECT_EQ(sh[i], shadow[column]) << "depth " << k - 0.5;
    }
    // Deeper than 16.6 pixels: nothing.
    EXPECT_EQ(hi[S / 2 + S * (S - 18)], 0.0f);
    EXPECT_EQ(sh[S / 2 + S * (S - 18)], 0.0f);
    // The top row faces the light, and its neighbourhood is cut by the
    // border but still divided by 9: two thirds of the way up, row 9.5.
    const auto& tables = EmbossRelief::ContourStampTables;
    EXPECT_NEAR(hi[S / 2], tables[0][9][1] + 0.5f * (tables[0][10][1] - tables[0][9][1]), 1e-5);
    // A contour with a dip reads the second pair of tables.
    const auto [dipHi, dipSh] = EmbossRelief::GenerateContourStampMaps(full, S, S, true, 0, -1);
    for (int k = 2; k <= 17; ++k) {
        const size_t i = static_cast<size_t>(S / 2 + S * (S - k));
        EXPECT_EQ(dipHi[i], tables[2][0][std::min(32, 2 * k - 1)]);
        EXPECT_EQ(dipSh[i], tables[3][0][std::min(32, 2 * k - 1)]);
    }

    // The amounts scale with the coverage of pixels counted as covered.
    const std::vector<float> thin(S * S, 0.6f);
    const auto [thinHi, thinSh] = EmbossRelief::GenerateContourStampMaps(thin, S, S, false, 0, -1);
    for (size_t i = 0; i < thin.size(); ++i) {
        ASSERT_EQ(thinHi[i], hi[i] * 0.6f);
        ASSERT_EQ(thinSh[i], sh[i] * 0.6f);
    }
}

TEST(ContourStampTest, AOnePixelLineIsNearTwoEdges) {
    constexpr int W = 60, H = 21;
    std::vector<float> line(W * H);
    for (int x = 5; x < 55; ++x) line[static_cast<size_t>(x + W * 10)] = 1.0f;
    const auto [hi, sh] = EmbossRelief::GenerateContourStampMaps(line, W, H, false, 0.5f, -0.7f);
    // Depth 0.5 everywhere, facing neither way: halfway between rows 5 and
    // 6 of the near tables.
    const auto& near = EmbossRelief::ContourStampTables;
    const float nearHi = near[4][5][1] + 0.5f * (near[4][6][1] - near[4][5][1]);
    const float nearSh = near[5][5][1] + 0.5f * (near[5][6][1] - near[5][5][1]);
    const float farHi = near[0][5][1] + 0.5f * (near[0][6][1] - near[0][5][1]);
    ASSERT_NE(nearHi, farHi);
    for (int x = 7; x < 53; ++x) {
        EXPECT_EQ(hi[static_cast<size_t>(x + W * 10)], nearHi) << x;
        EXPECT_EQ(sh[static_cast<size_t>(x + W * 10)], nearSh) << x;
    }
    // Nothing outside the coverage.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == 0.0f) {
            ASSERT_TRUE(hi[i] == 0.0f && sh[i] == 0.0f) << i;
        }
}

// Two edges are near when the second smallest reach is within 13 pixels of
// the smallest; the reaches count from the pixel's own edge outwards.
TEST(ContourStampTest, NearEdgesAreWithinThirteenPixels) {
    constexpr int W = 80;
    auto topRows = [&](int height) {
        const std::vector<float> full(static_cast<size_t>(W * height), 1.0f);
        const auto maps = EmbossRelief::GenerateContourStampMaps(full, W, height, false, 0, -1);
        return std::array<float, 2>{maps.first[W / 2], maps.first[W / 2 + W]};
    };
    const auto far = topRows(80);
    // 15 rows: the top row reaches 0.5 up and 14.5 down, far; the next one
    // 1.5 and 13.5, near. 14 rows: the top row's 13.5 down is exactly near.
    const auto fifteen = topRows(15), fourteen = topRows(14);
    EXPECT_EQ(fifteen[0], far[0]);
    EXPECT_NE(fifteen[1], far[1]);
    EXPECT_NE(fourteen[0], far[0]);
}

TEST(ContourStampTest, OneBevelConfigurationReadsTheTables) {
    constexpr int S = 60;
    const std::vector<uint8_t> disc = fxtest::DiscMask(S, S, 29.5f, 29.5f, 22.0f);
    std::vector<float> coverage(disc.size());
    for (size_t i = 0; i < disc.size(); ++i) coverage[i] = disc[i] / 255.0f;
    ContourCurve cone{"", {{0, 0}, {0.5f, 1}, {1, 0}}};
    ContourCurve ring{"", {{0, 0}, {0.4f, 1}, {0.7f, 0.2f}, {1, 0.7f}}};
    ContourCurve linear{"", {{0, 0}, {1, 1}}};

    EmbossRelief::BevelParams p;
    p.Size = 14;
    p.Depth = 100;
    p.Angle = 120;
    p.Altitude = 30;
    p.ProfileContour = &cone;
    const float a = FxMath::Radians(120), e = FxMath::Radians(30);
    const float lx = std::cos(e) * std::cos(a), ly = -std::sin(a) * std::cos(e);
    auto stamped = [&](bool dip, float sign) {
        const auto [hi, sh] = EmbossRelief::GenerateContourStampMaps(coverage, S, S, dip, sign * lx, sign * ly);
        return EmbossRelief::PaintBevelByteBuffers(hi, sh, p.HighlightColor, p.ShadowColor);
    };
    auto render = [&](const EmbossRelief::BevelParams& q) {
        return EmbossRelief::GenerateBevelEmboss(disc, S, S, q, {}, false);
    };

    EXPECT_EQ(render(p), stamped(false, 1));
    EmbossRelief::BevelParams softened = p;
    softened.Soften = 0.5f;
    EXPECT_EQ(render(softened), stamped(false, 1));
    EmbossRelief::BevelParams dipped = p;
    dipped.ProfileContour = &ring;
    EXPECT_EQ(render(dipped), stamped(true, 1));
    // A lowered bevel lights the opposite side.
    EmbossRelief::BevelParams down = p;
    down.Direction = Direction::Down;
    EXPECT_EQ(render(down), stamped(false, -1));
    EXPECT_NE(render(down), render(p));

    // Anything else is computed.
    std::vector<EmbossRelief::BevelParams> computed(6, p);
    computed[0].Size = 13.9f;
    computed[1].Depth = 99;
    computed[2].Soften = 1;
    computed[3].ProfileContour = &linear;
    computed[4].Technique = Technique::ChiselSoft;
    computed[5].Style = BevelStyle::Emboss;
    for (const auto& q : computed) EXPECT_NE(render(q), stamped(false, 1));
}

// The tent blur by its definition: every row, then every column, through
// two box passes of 2r - 1 full taps and two end taps of weight f, the line
// widened by r on each side in between and read as 0 beyond its ends; each
// result from its own window, the full taps summed afresh in whole steps of
// the grid (with exact, every value on the grid and each result rounded to
// it), or with the plain float running sums the bevels were drawn with
// before.
std::vector<float> DefinedTentBlur(std::vector<float> map, int32_t width, int32_t height, float blurWidth, bool exact) {
    const float w = std::clamp(blurWidth, 1.0f, 512.0f);
    const auto r = static_cast<int32_t>(std::ceil(w / 2.0f - 0.5f));
    const float f = std::clamp(w / 2.0f - (static_cast<float>(r) - 0.5f), 0.0f, 1.0f), scale = 1.0f / w;
    if (r == 0) return map;
    const FxMath::ExactGrid grid = FxMath::ExactGrid::For(2 * r + 1, 2.0f);
    if (exact)
        for (float& v : map) v = grid.OnGrid(v);
    const auto pass = [&](const std::vector<float>& src, int32_t start, int32_t count) {
        const auto at = [&](int64_t p) { return p < 0 || p >= static_cast<int64_t>(src.size()) ? 0.0f : src[p]; };
        std::vector<float> dst(static_cast<size_t>(count));
        float inner = 0;
        for (int64_t q = int64_t{start} - r + 1; q <= int64_t{start} + r - 1; ++q) inner += at(q);
        for (int32_t j = 0; j < count; ++j) {
            const int64_t p = int64_t{start} + j;
            if (exact) {
                int64_t steps = 0;
                for (int64_t q = p - r + 1; q <= p + r - 1; ++q)
                    steps += std::llround(at(q) * static_cast<double>(grid.Scale));
                const float sum = static_cast<float>(steps) * grid.Step;
                dst[static_cast<size_t>(j)] = grid.OnGrid((f * (at(p - r) + at(p + r)) + sum) * scale);
                continue;
            }
            if (j > 0) inner += at(p + r - 1) - at(p - r);
            dst[static_cast<size_t>(j)] = (f * (at(p - r) + at(p + r)) + inner) * scale;
        }
        return dst;
    };
    const auto blur = [&](std::vector<float> line) {
        const auto length = static_cast<int32_t>(line.size());
        return pass(pass(line, -r, length + 2 * r), r, length);
    };
    for (int32_t y = 0; y < height; ++y) {
        const auto row = blur({map.begin() + y * width, map.begin() + (y + 1) * width});
        std::copy(row.begin(), row.end(), map.begin() + y * width);
    }
    for (int32_t x = 0; x < width; ++x) {
        std::vector<float> column(static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y) column[static_cast<size_t>(y)] = map[static_cast<size_t>(y * width + x)];
        column = blur(column);
        for (int32_t y = 0; y < height; ++y) map[static_cast<size_t>(y * width + x)] = column[static_cast<size_t>(y)];
    }
    return map;
}

// Columns blurred eight at a time and the rest line by line give the bits
// of every window summed afresh, for maps narrower and wider than the
// groups and the blocks of columns, at widths of every kind, at both levels;
// and they stay within a ten-thousandth of the float sums.
TEST(BevelTest, TentBlurSumsEveryWindowExactly) {
    std::mt19937 random(99);
    std::uniform_real_distribution<float> unit(0, 1);
    for (const auto& [width, height] : {std::pair{5, 9}, std::pair{19, 31}, std::pair{70, 13}, std::pair{133, 41}}) {
        std::vector<float> map(static_cast<size_t>(width) * height);
        for (float& v : map) v = unit(random) < 0.4f ? 0.0f : unit(random);
        for (const float blurWidth : {1.5f, 2.0f, 3.7f, 9.0f, 40.0f}) {
            const std::vector<float> exact = DefinedTentBlur(map, width, height, blurWidth, true);
            const std::vector<float> floats = DefinedTentBlur(map, width, height, blurWidth, false);
            for (size_t i = 0; i < exact.size(); ++i) ASSERT_NEAR(exact[i], floats[i], 1e-4f) << i;
            for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
                const ScopedSimdLevel pin(level);
                const std::vector<float> got = EmbossRelief::TentBlur(map, width, height, blurWidth);
                ASSERT_EQ(got.size(), exact.size());
                EXPECT_EQ(std::memcmp(got.data(), exact.data(), exact.size() * sizeof(float)), 0)
                    << width << "x" << height << " width " << blurWidth << " level " << static_cast<int>(level);
            }
        }
    }
}

// A block of a map blurs to the bits the whole map gives it wherever the
// block starts, once its pixels lie beyond the blur's reach (2r per axis)
// from the block's cut sides.
TEST(BevelTest, TentBlurOfABlockGivesTheWholeMapsBits) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1.5f);
    constexpr int32_t width = 120, height = 90;
    std::vector<float> map(static_cast<size_t>(width) * height);
    for (float& v : map) v = unit(random) < 0.5f ? 0.0f : unit(random);
    for (const float blurWidth : {2.0f, 5.5f, 16.0f}) {
        SCOPED_TRACE(blurWidth);
        fxtest::ExpectBlocksBlurToTheWholeBits(map, width, height,
                                               2 * static_cast<int32_t>(std::ceil(blurWidth / 2.0f - 0.5f)),
                                               {{0, 0, 64, 50}, {17, 23, 120, 90}, {31, 9, 101, 77}},
                                               [&](const std::vector<float>& m, int32_t w, int32_t h) {
                                                   return EmbossRelief::TentBlur(m, w, h, blurWidth);
                                               });
    }
}

std::vector<uint8_t> Grey(size_t n, uint8_t v = 128) {
    return fxtest::RgbaOf(std::vector<uint8_t>(n, 255), {v, v, v, 255});
}

TEST(ImpastoTest, LightsSlopesOnly) {
    // Rows of [245, 255, 255]: the middle pixel's right side is higher by 10.
    const std::vector<uint8_t> heights{245, 255, 255, 245, 255, 255, 245, 255, 255};
    std::vector<uint8_t> pixels = Grey(9);
    ASSERT_TRUE(ImpastoRelief::ApplyLayerImpasto(pixels, 3, 3, heights, 1, 0, 0));
    EXPECT_EQ(pixels[4 * 4], 124);
    EXPECT_EQ(pixels[4 * 4 + 3], 255);
    EXPECT_EQ(pixels[4 * 5], 128) << "flat towards its neighbours";

    std::vector<uint8_t> deeper = Grey(9);
    ImpastoRelief::ApplyLayerImpasto(deeper, 3, 3, heights, 5, 0, 0);
    EXPECT_EQ(deeper, pixels);

    std::vector<uint8_t> untouched = Grey(9);
    EXPECT_FALSE(ImpastoRelief::ApplyLayerImpasto(untouched, 3, 3, heights, 0, 0, 0));
    EXPECT_FALSE(ImpastoRelief::ApplyLayerImpasto(untouched, 3, 3, std::vector<uint8_t>(8), 1, 0, 0));
    EXPECT_TRUE(ImpastoRelief::ApplyLayerImpasto(untouched, 3, 3, std::vector<uint8_t>(9, 90), 1, 0, 0));
    EXPECT_EQ(untouched, Grey(9));

    std::vector<uint8_t> clear = Grey(9);
    clear[4 * 4 + 3] = 0;
    ImpastoRelief::ApplyLayerImpasto(clear, 3, 3, heights, 1, 0, 0);
    EXPECT_EQ(clear[4 * 4], 128);
    // A rectangle starting outside the layer is clamped to it.
    std::vector<uint8_t> clamped = Grey(9);
    ImpastoRelief::ApplyImpastoLighting(clamped, 3, 3, -5, -5, 9, 1, 0, 0, 9, heights);
    EXPECT_EQ(clamped, pixels);
}

}  // namespace
}  // namespace zamo
