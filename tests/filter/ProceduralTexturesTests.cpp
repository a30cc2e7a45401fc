/*
 * Checks the generated textures and the sky replacement, by exact bytes where the formula is
 * simple and by properties elsewhere. Textures run through FilterOps::ApplyFilterMasked or their
 * own functions with an integer seed, and the noise helpers are tested alone. The sky tests share
 * one small scene; the flood and blur that shape the sky mask are also tested by themselves. A sky
 * image is passed to the filter as a token, which works only between RegisterSkyImage and
 * ForgetSkyImage.
 */
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "filter/FilterOps.h"
#include "filter/ProceduralTextures.h"

namespace zamo {
namespace {

namespace PT = ProceduralTextures;
using test::MakeLayer;
using test::NoiseLayer;
using test::Params;

std::vector<std::string> TextureIds() {
    std::vector<std::string> ids;
    for (const auto& e : FilterOps::BuiltInFilterIds())
        if (e.Id.starts_with("texture_")) ids.push_back(e.Id);
    return ids;
}

TEST(ProceduralTextures, EveryTextureReplacesAllPixelsAndRepeatsForASeed) {
    // Keeps the loop below from passing on an empty or shortened list.
    ASSERT_EQ(TextureIds().size(), 16u);
    for (const std::string& id : TextureIds()) {
        SCOPED_TRACE(id);
        // The two layers start from different noise, so equal output has to come from the shared
        // seed. The second run is held to one thread until its scope ends.
        auto a = NoiseLayer(300, 80, 3), b = NoiseLayer(300, 80, 4);
        JsonValue seeded = Params(R"({"seed": 12})");
        FilterOps::ApplyFilterMasked(*a, id, {}, &seeded);
        {
            ScopedForceSerial one;
            FilterOps::ApplyFilterMasked(*b, id, {}, &seeded);
        }
        EXPECT_EQ(a->Pixels, b->Pixels);  // the source does not show through, and threads do not matter
        for (size_t i = 3; i < a->Pixels.size(); i += 4) ASSERT_EQ(a->Pixels[i], id == "texture_glass" ? 220 : 255);
        auto u1 = NoiseLayer(64, 64), u2 = NoiseLayer(64, 64);
        FilterOps::ApplyFilterMasked(*u1, id, {}, nullptr);
        FilterOps::ApplyFilterMasked(*u2, id, {}, nullptr);
        EXPECT_NE(u1->Pixels, u2->Pixels);  // a fresh seed each time
    }
}

TEST(ProceduralTextures, ValueNoiseAndFractals) {
    const PT::Lattice l = PT::MakeGrid(5);
    ASSERT_EQ(l.size(), 65536u);
    EXPECT_EQ(PT::MakeGrid(5), l);
    for (float v : l) ASSERT_TRUE(v >= 0 && v < 1);
    // Whole coordinates return the stored value itself, in row order: (3, 7) is entry 7 x 256 + 3
    // = 1795, and x = -1 wraps to 255.
    EXPECT_EQ(PT::Vn(l, 3, 7), l[7 * 256 + 3]);
    EXPECT_EQ(PT::Vn(l, -1, 0), l[255]);
    EXPECT_EQ(PT::Vn(l, 3.25f, 7.5f), PT::Vn(l, 3.25f + 256, 7.5f - 512));  // tiles every 256
    // Each octave halves the weight, starting at 0.5, and doubles the coordinates, so the second
    // octave of (1.5, 2.5) samples (3, 5).
    EXPECT_FLOAT_EQ(PT::Fbm(l, 2, 1.5f, 2.5f), 0.5f * PT::Vn(l, 1.5f, 2.5f) + 0.25f * PT::Vn(l, 3, 5));
    EXPECT_EQ(PT::Fbm(l, 0, 1, 1), 0.0f);

    // Clouds: roughness 0 is four octaves, a huge roughness stops at the cap.
    auto clouds = MakeLayer(50, 2, std::vector<uint8_t>(400, 0));
    JsonValue smooth = Params(R"({"roughness": 0, "scale": 10})");
    PT::ApplyTextureClouds(*clouds, 9, &smooth);
    const PT::Lattice cl = PT::MakeGrid(9);
    for (uint32_t x = 0; x < 50; ++x) {
        // Scale 10 gives a step of 0.03 per pixel. Red runs from 135 at v = 0 to 255 at v = 1,
        // with 195 at v = 0.5. Only the first row is compared, hence y = 0.
        const float v = std::clamp(PT::Fbm(cl, 4, x * 0.03f, 0), 0.0f, 1.0f);
        ASSERT_EQ(clouds->Pixels[4 * x], uint8_t(135 + std::floor(120 * v))) << x;
    }
    JsonValue rough = Params(R"({"roughness": 1e9})");
    PT::ApplyTextureClouds(*clouds, 9, &rough);  // returns: the octaves are capped
    JsonValue bad = Params(R"({"scale": "big"})");
    EXPECT_THROW(FilterOps::ApplyFilterMasked(*clouds, "texture_clouds", {}, &bad), InvalidOperationError);
}

TEST(ProceduralTextures, RainAndBricks) {
    auto rain = NoiseLayer(10, 10);
    PT::ApplyTextureRain(*rain, 3);
    size_t streak = 0;
    for (size_t i = 0; i < 100; ++i) {
        const uint8_t* p = rain->Pixels.data() + 4 * i;
        const bool drop = p[0] == 180 && p[1] == 200 && p[2] == 230;
        ASSERT_TRUE(drop || (p[0] == 40 && p[1] == 50 && p[2] == 65));
        streak += drop;
    }
    EXPECT_GT(streak, 0u);
    EXPECT_LE(streak, 2u * 10u);  // two streaks, each at most one pixel per row

    auto bricks = NoiseLayer(60, 50);
    PT::ApplyTextureBricks(*bricks, 1);
    auto mortar = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = bricks->Pixels.data() + 4 * (y * 60 + x);
        return p[0] == 180 && p[1] == 180 && p[2] == 175;
    };
    EXPECT_TRUE(mortar(10, 1));
    EXPECT_TRUE(mortar(1, 10));   // even course: joint at x mod 51 < 3
    // The shift is added before the modulo: 1 + 24 = 25 is brick, while 27 + 24 = 51 leaves 0 and
    // is mortar.
    EXPECT_FALSE(mortar(1, 30));  // odd course: shifted by 24
    EXPECT_TRUE(mortar(27, 30));
    EXPECT_FALSE(mortar(10, 10));
}

// A 6 x 6 scene: blue sky on top, a grey-green hill below, and a blue pond
// that does not touch the top row.
std::shared_ptr<Layer> Scene() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            if (y < 2)
                px.insert(px.end(), {90, 150, 230, 255});
            else if (y == 4 && x >= 2 && x <= 3)
                px.insert(px.end(), {80, 140, 220, 255});
            else
                px.insert(px.end(), {60, 90, 30, 255});
        }
    return MakeLayer(6, 6, px);
}

TEST(ProceduralTextures, SkyReplacementTakesOnlyRegisteredSkiesConnectedToTheTop) {
    // One red pixel serves as the whole sky. No pixel of the scene has red 255, so a replaced one
    // is easy to tell.
    const std::string red = PT::RegisterSkyImage({std::vector<uint8_t>{255, 0, 0, 255}, 1, 1});
    auto layer = Scene();
    const auto before = layer->Pixels;
    JsonValue p = Params(R"({"sky_path": ")" + red + R"("})");
    EXPECT_TRUE(FilterOps::ApplyFilterMasked(*layer, "sky_replacement", {}, &p));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint8_t* px = layer->Pixels.data() + 4 * (y * 6 + x);
            const uint8_t* was = before.data() + 4 * (y * 6 + x);
            // Rows from 2 down must match in all four bytes, so the default settings do not blur
            // past the horizon.
            if (y < 2)
                ASSERT_EQ(px[0], 255) << x << "," << y;
            else
                ASSERT_TRUE(std::equal(px, px + 4, was)) << x << "," << y;  // the pond stays
        }

    // No sky, a raw file path, or a forgotten token: nothing happens.
    for (const std::string& path : {std::string(), std::string("/etc/hostname"), std::string("sky-image:999999")}) {
        auto untouched = Scene();
        JsonValue q = Params(R"({"sky_path": ")" + path + R"("})");
        EXPECT_FALSE(FilterOps::ApplyFilterMasked(*untouched, "sky_replacement", {}, &q)) << path;
    }
    // The parameters still hold the old token, which now acts like no sky: the call returns false
    // and does not throw.
    PT::ForgetSkyImage(red);
    auto forgotten = Scene();
    EXPECT_FALSE(FilterOps::ApplyFilterMasked(*forgotten, "sky_replacement", {}, &p));

    // None of these supplies a usable sky, which by itself would give a quiet false, so the throw
    // shows that parameters are checked before that exit.
    for (const char* bad : {R"({"light_match": 1})", R"({"feather": -1})", R"({"feather": 1.5})",
                            R"({"tolerance": "x"})", R"({"sky_path": 3})"}) {
        auto l = Scene();
        JsonValue q = Params(bad);
        EXPECT_ANY_THROW(FilterOps::ApplyFilterMasked(*l, "sky_replacement", {}, &q)) << bad;
    }
}

TEST(ProceduralTextures, SkyMaskFloodAndFeather) {
    // A candidate column cut from the top by one non-candidate row is not sky.
    const std::vector<uint8_t> candidates = {255, 255, 255, 0,    //
                                             0,   0,   255, 0,    //
                                             255, 0,   255, 255,  //
                                             255, 255, 0,   255};
    // The flood spreads sideways and down but not diagonally: it reaches the last column through
    // row 2, yet leaves out (1, 3), which touches the sky only at a corner of (2, 2).
    EXPECT_EQ(PT::ConnectedSky(candidates, 4, 4),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 0, 255}));
    // The running-sum blur equals the direct window average, windows cut at the edges.
    auto mask = test::NoisePixels(23, 17, 5);
    mask.resize(23 * 17);
    // Radius 30 is wider than both sides, so each window covers a full row or column.
    for (uint32_t radius : {1u, 4u, 30u}) {
        const auto blurred = PT::BoxBlurMask(mask, 23, 17, radius);
        std::vector<uint8_t> across(mask.size()), expected(mask.size());
        const int r = int(radius);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                int sum = 0, n = 0;
                for (int i = std::max(0, x - r); i <= std::min(22, x + r); ++i) sum += mask[y * 23 + i], ++n;
                // Each pass floors to a byte before the next reads it, so the order, rows and then
                // columns, affects the result. At x = 0 with radius 4 the divisor is 5, not 9.
                across[y * 23 + x] = uint8_t(sum / n);
            }
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                int sum = 0, n = 0;
                for (int i = std::max(0, y - r); i <= std::min(16, y + r); ++i) sum += across[i * 23 + x], ++n;
                expected[y * 23 + x] = uint8_t(sum / n);
            }
        EXPECT_EQ(blurred, expected) << radius;
    }
    // Feathered, the edge between sky and hill becomes a ramp.
    auto layer = Scene();
    PT::ReplaceSky(*layer, {std::vector<uint8_t>{255, 0, 0, 255}, 1, 1}, 0.5f, 1, false);
    // Red values of the first column: row 0 is sky, row 2 the first hill row, row 5 the bottom.
    // The hill's own red is 60, so more than that at the edge means sky was mixed in.
    const uint8_t top = layer->Pixels[0], edge = layer->Pixels[4 * (2 * 6)], low = layer->Pixels[4 * (5 * 6)];
    EXPECT_GT(top, edge);
    EXPECT_GT(edge, low);
    EXPECT_GT(edge, 60);
    // Light match moves the foreground toward the sky's mean.
    auto matched = Scene();
    // With feather 0 the mask stays hard, so the bottom row shows the light shift alone.
    PT::ReplaceSky(*matched, {std::vector<uint8_t>{255, 0, 0, 255}, 1, 1}, 0.5f, 0, true);
    EXPECT_EQ(matched->Pixels[4 * (5 * 6)], 60 + 49);  // (255 - 90) x 0.3 = 49.5, floored
}

}  // namespace
}  // namespace zamo
