/*
 * Checks the border filters by painting on a plain grey layer and reading single pixels at chosen
 * depths from the edge. Most tests use Apply, which builds the layer, parses the JSON text and
 * runs the filter by id, and then At, which reads one pixel back. The first tests cover how keys,
 * numbers and colours are read, the next ones the geometry and blending of the simple borders, and
 * the later ones seeded randomness and the decorative motifs. Exact bytes are used where
 * arithmetic gives them, and comparisons between two runs elsewhere.
 */
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "filter/BorderOps.h"
#include "filter/FilterOps.h"
#include "filter/ProceduralBorderOps.h"

namespace zamo {
namespace {

using BorderOps::Color;
using test::MakeLayer;
using test::NoiseLayer;
using test::Params;

// Mid grey differs from the border colours expected below, so a first channel of 128 marks a pixel
// the filter did not paint. Alpha can be lowered to test painting on transparent pixels.
std::shared_ptr<Layer> Grey(uint32_t w, uint32_t h, uint8_t alpha = 255) {
    std::vector<uint8_t> px;
    for (uint32_t i = 0; i < w * h; ++i) px.insert(px.end(), {128, 128, 128, alpha});
    return MakeLayer(w, h, px);
}

// Pixels are stored row by row with four bytes each. The cast makes the offset a size_t
// computation, and x and y must lie inside the layer since they are not checked.
Color At(const Layer& layer, uint32_t x, uint32_t y) {
    const uint8_t* p = layer.Pixels.data() + 4 * (static_cast<size_t>(y) * layer.Width + x);
    return {p[0], p[1], p[2], p[3]};
}

// Runs with an empty mask, so the whole layer is open to the filter. The text "null" gives a JSON
// null, which stands for default settings. The result of the call is dropped because some cases
// expect no change.
std::shared_ptr<Layer> Apply(const char* id, const char* params, uint32_t w = 40, uint32_t h = 30) {
    auto layer = Grey(w, h);
    JsonValue p = Params(params);
    FilterOps::ApplyFilterMasked(*layer, id, {}, &p);
    return layer;
}

TEST(BorderOps, KeysAreFoundForgivinglyAndNumbersStrictly) {
    EXPECT_EQ(BorderOps::ToCamelCase("fade_to_transparent"), "fadeToTransparent");
    EXPECT_EQ(BorderOps::ToCamelCase("_size"), "_size");  // one piece: unchanged
    // The leading underscore yields an empty piece that is dropped, leaving two pieces to join;
    // "_size" above has only one and is returned as it came.
    EXPECT_EQ(BorderOps::ToCamelCase("_fill_color"), "fillColor");
    EXPECT_EQ(BorderOps::ToSnakeCase("dashLength"), "dash_length");
    EXPECT_EQ(BorderOps::ToSnakeCase("FillColor"), "fill_color");

    // All four spellings must reach the same setting: a border of 3 covers columns 0 to 2, and
    // column 3 is still grey.
    for (const char* size : {R"({"size": 3})", R"({"Size": 3})", R"({"SIZE": 3})", R"({"s_i_z_e": 3})"}) {
        auto layer = Apply("border", size);
        EXPECT_EQ(At(*layer, 2, 10), (Color{0, 0, 0, 255})) << size;
        EXPECT_EQ(At(*layer, 3, 10), (Color{128, 128, 128, 255})) << size;
    }
    // dash_length finds dashLength: dashes of 2 and gaps of 1 along the top.
    auto dashed = Apply("dashed_border", R"({"dash_length": 2, "gapLength": 0, "size": 1})");
    EXPECT_EQ(At(*dashed, 0, 0)[3], 255);
    // The pattern repeats every 2 + 1 = 3 pixels: columns 0 and 1 are dash, 2 is gap and 3 starts
    // the next dash.
    EXPECT_EQ(At(*dashed, 1, 0)[0], 0);
    EXPECT_EQ(At(*dashed, 2, 0)[0], 128);  // a gap of 0 is still one pixel
    EXPECT_EQ(At(*dashed, 3, 0)[0], 0);

    // Numbers must be plain whole ones in range. 1e1 fails although it equals 10, -0 fails
    // although it equals 0, and 4294967296 is one more than 32 unsigned bits hold. A key found
    // through another spelling, such as SIZE, is held to the same rule.
    for (auto [id, params] :
         std::initializer_list<std::pair<const char*, const char*>>{{"border", R"({"size": -1})"},
                                                                    {"border", R"({"size": 2.5})"},
                                                                    {"border", R"({"size": 1e1})"},
                                                                    {"border", R"({"size": -0})"},
                                                                    {"dashed_border", R"({"gapLength": 4294967296})"},
                                                                    {"erode_border", R"({"seed": 1.5})"},
                                                                    {"erode_border", R"({"color": [1, -2, 3]})"},
                                                                    {"gold_frame", R"({"SIZE": 2.5})"},
                                                                    {"checker_border", R"({"tile_size": -3})"}})
        test::ExpectFilterFails(id, params, test::Fails::Format);
    // A string inside a colour array raises a different error from a badly formed number, so it is
    // checked apart from the list above.
    JsonValue stringElement = Params(R"({"outer_color": [1, "x"]})");
    auto layer = Grey(8, 8);
    EXPECT_THROW(BorderOps::ApplyFrame(*layer, &stringElement), InvalidOperationError);
}

TEST(BorderOps, ColoursFromArraysAndChannelKeys) {
    struct Case {
        const char* Params;
        Color Plain;     // ParseColor with default (1, 2, 3, 4)
        Color Specific;  // ParseSpecificColor of "color"
    };
    // Channels left out of an array come from the default, except that ParseSpecificColor sets a
    // missing alpha to 255: [255, 0] gives (255, 0, 3, 4) in one reader and (255, 0, 3, 255) in
    // the other. Values above 255 are clamped, and a colour given as a string is ignored. Separate
    // channel keys count only for ParseColor.
    for (const Case& c : std::initializer_list<Case>{{R"({"color": [255, 0]})", {255, 0, 3, 4}, {255, 0, 3, 255}},
                                                     {R"({"color": [300, "x", 7]})", {255, 2, 7, 4}, {1, 2, 3, 4}},
                                                     {R"({"color": "#FF0000"})", {1, 2, 3, 4}, {1, 2, 3, 4}},
                                                     {R"({"red": 200, "a": 9})", {200, 2, 3, 9}, {1, 2, 3, 4}},
                                                     {R"({"color": "red", "g": 300})", {1, 255, 3, 4}, {1, 2, 3, 4}}}) {
        SCOPED_TRACE(c.Params);
        JsonValue p = Params(c.Params);
        EXPECT_EQ(BorderOps::ParseColor({1, 2, 3, 4}, &p).first, c.Plain);
        // The letter x occurs only in the row whose array holds a string. ParseColor skips that
        // element and keeps the default 2, while ParseSpecificColor throws, so no Specific value
        // is compared there.
        if (std::string(c.Params).find('x') != std::string::npos) {
            EXPECT_THROW(BorderOps::ParseSpecificColor("color", {1, 2, 3, 4}, &p), InvalidOperationError);
        } else {
            EXPECT_EQ(BorderOps::ParseSpecificColor("color", {1, 2, 3, 4}, &p), c.Specific);
        }
    }
    // Round corners fall back to "color" when no fill colour is given.
    auto rounded = Apply("round_corners", R"({"radius": 1000, "color": [255, 255, 255]})", 100, 60);
    // The radius of 1000 is cut to half the shorter side, 60 / 2 = 30.
    EXPECT_EQ(At(*rounded, 0, 0), (Color{255, 255, 255, 255}));
    EXPECT_EQ(At(*rounded, 99, 59), (Color{255, 255, 255, 255}));
    EXPECT_EQ(At(*rounded, 30, 0)[0], 128);  // r = 30: the corner square ends at column 29
    EXPECT_EQ(At(*rounded, 29, 0)[0], 255);
    EXPECT_EQ(At(*rounded, 50, 30)[0], 128);
    auto clear = Apply("round_corners", "null", 100, 60);
    // With neither colour given, the corners become fully transparent black.
    EXPECT_EQ(At(*clear, 0, 0), (Color{0, 0, 0, 0}));
}

TEST(BorderOps, SimpleBorderGeometry) {
    // Two bands of 10 overlap on a side of 15, so the border must fill the whole layer without
    // running past its edges.
    auto full = Apply("border", R"({"size": 10})", 15, 15);
    for (uint32_t y = 0; y < 15; ++y)
        for (uint32_t x = 0; x < 15; ++x) ASSERT_EQ(At(*full, x, y), (Color{0, 0, 0, 255}));
    auto none = Grey(15, 15);
    JsonValue zero = Params(R"({"size": 0})");
    // Cleared first so that a set flag could only come from the call. A border of size 0 must
    // neither paint nor mark the layer as changed.
    none->Dirty = false;
    BorderOps::ApplyBorder(*none, &zero);
    EXPECT_FALSE(none->Dirty);
    EXPECT_EQ(none->Pixels, Grey(15, 15)->Pixels);

    auto frame = Apply("frame", R"({"size": 1})");
    // At size 1 there is room only for the dark outer line. At size 3 the innermost column, 2, has
    // the light inner colour.
    EXPECT_EQ(At(*frame, 0, 5), (Color{20, 20, 20, 255}));
    EXPECT_EQ(At(*frame, 1, 5)[0], 128);
    auto frame3 = Apply("frame", R"({"size": 3})");
    EXPECT_EQ(At(*frame3, 2, 10), (Color{200, 200, 200, 255}));

    // Fade without a colour fades alpha; with a white colour it blends.
    auto alpha = Apply("fade_border", R"({"size": 4})");
    // The share kept grows with depth as t = depth / size, so column 0 has t = 0 and column 2 has
    // 2 / 4.
    EXPECT_EQ(At(*alpha, 0, 10), (Color{128, 128, 128, 0}));
    EXPECT_EQ(At(*alpha, 2, 10), (Color{128, 128, 128, 128}));  // t = 0.5: 127.5 rounds to even 128
    auto white = Apply("fade_border", R"({"size": 4, "color": [255, 255, 255, 255]})");
    EXPECT_EQ(At(*white, 0, 10), (Color{255, 255, 255, 255}));
    EXPECT_EQ(At(*white, 1, 10)[0], 223);  // 128 x 0.25 + 255 x 0.75 = 223.25
    // A true "alpha" forces the alpha fade even though a colour is given.
    auto forced = Apply("fade_border", R"({"size": 4, "alpha": true, "color": [255, 255, 255]})");
    EXPECT_EQ(At(*forced, 0, 10), (Color{128, 128, 128, 0}));
    // A number under the same key is read as the colour's alpha channel instead. That selects the
    // colour blend, here towards black with alpha 128.
    auto alphaChannel = Apply("fade_border", R"({"size": 4, "alpha": 128})");
    EXPECT_EQ(At(*alphaChannel, 0, 10), (Color{0, 0, 0, 128}));

    auto bevel = Apply("bevel_border", R"({"size": 3})");
    EXPECT_EQ(At(*bevel, 10, 0), (Color{255, 255, 255, 255}));
    EXPECT_EQ(At(*bevel, 10, 29), (Color{0, 0, 0, 255}));
    EXPECT_EQ(At(*bevel, 39, 0), (Color{255, 255, 255, 255}));  // the top face wins the top-right diagonal
    auto sunken = Apply("bevel_border", R"({"size": 3, "raised": false})");
    // With raised off the light and dark faces swap, so the left side turns black.
    EXPECT_EQ(At(*sunken, 0, 10), (Color{0, 0, 0, 255}));

    // A single pixel is the smallest layer, with its centre and edge in the same place; it must
    // still come out fully black.
    auto vignette = Apply("vignette_border", "null", 1, 1);
    EXPECT_EQ(At(*vignette, 0, 0), (Color{0, 0, 0, 255}));

    // The shadow raises a transparent pixel's alpha to the colour's share.
    auto shadow = Grey(10, 10, 0);
    JsonValue opaque = Params(R"({"size": 2, "opacity": 1})");
    BorderOps::ApplyDropShadowBorder(*shadow, &opaque);
    EXPECT_EQ(At(*shadow, 0, 5), (Color{0, 0, 0, 255}));
    // One pixel in, the shadow has half its strength: 128 x 0.5 = 64 for the colour, and half of
    // 255 lands on 127 for alpha.
    EXPECT_EQ(At(*shadow, 1, 5), (Color{64, 64, 64, 127}));
}

TEST(BorderOps, SeededBordersRepeatExactly) {
    // The published sequences of the subtractive generator for seeds 0 and 42.
    for (auto [seed, expected] : std::initializer_list<std::pair<int32_t, std::array<int32_t, 3>>>{
             {0, {1559595546, 1755192844, 1649316166}}, {42, {1434747710, 302596119, 269548474}}}) {
        BorderOps::SubtractiveRandom known(seed);
        for (int32_t value : expected) EXPECT_EQ(known.Sample(), value) << seed;
    }
    // INT32_MIN has no positive counterpart in 32 bits, so its magnitude is expected to act as
    // INT32_MAX.
    BorderOps::SubtractiveRandom a(12345), b(12345), c(-12345), d(INT32_MIN), e(INT32_MAX);
    for (int i = 0; i < 1000; ++i) {
        // Kept in a variable because each call advances the generator; a second call on a would
        // put it out of step with b and c.
        const int32_t sa = a.Sample();
        ASSERT_EQ(sa, b.Sample());
        ASSERT_EQ(sa, c.Sample());  // the seed's magnitude counts
        ASSERT_EQ(d.Sample(), e.Sample());
        ASSERT_GE(sa, 0);
        ASSERT_LT(sa, 2147483647);
    }
    for (const char* id : {"erode_border", "irregular_border"}) {
        auto first = Apply(id, R"({"seed": 7, "size": 8})"), second = Apply(id, R"({"seed": 7, "size": 8})");
        EXPECT_EQ(first->Pixels, second->Pixels) << id;
        EXPECT_EQ(At(*first, 0, 15), (Color{0, 0, 0, 255})) << id;  // the outer ring always goes
        auto other = Apply(id, R"({"seed": 8, "size": 8})");
        // Guards against a seed that is read but has no effect, which the equality check above
        // would not notice.
        EXPECT_NE(first->Pixels, other->Pixels) << id;
        // "Seed" is not the seed: two unseeded runs differ.
        auto u1 = Apply(id, R"({"Seed": 7, "size": 8})"), u2 = Apply(id, R"({"Seed": 7, "size": 8})");
        EXPECT_NE(u1->Pixels, u2->Pixels) << id;
    }
    auto transparent = Apply("erode_border", R"({"seed": 1, "fadeToTransparent": true})");
    // The eaten edge becomes transparent black instead of taking the border colour.
    EXPECT_EQ(At(*transparent, 0, 0), (Color{0, 0, 0, 0}));
}

TEST(ProceduralBorderOps, BandSizesAndMotifGeometry) {
    // Every decorative id: size 0 changes nothing, a huge size uses half the
    // shorter side, only band pixels change, and rows in parallel give the
    // serial bytes.
    for (const auto& entry : FilterOps::BuiltInFilterIds()) {
        const std::string& id = entry.Id;
        // The underscore in the suffixes leaves out the plain "border" and "frame". The ids listed
        // here do not go through the shared band checks.
        if (!(id.ends_with("_border") || id.ends_with("_frame")) || id.find("erode") == 0 || id == "fade_border" ||
            id == "irregular_border" || id == "bevel_border" || id == "shadow_border" || id == "vignette_border" ||
            id == "dashed_border")
            continue;
        SCOPED_TRACE(id);
        auto untouched = Apply(id.c_str(), R"({"size": 0})");
        EXPECT_EQ(untouched->Pixels, Grey(40, 30)->Pixels);
        auto huge = Apply(id.c_str(), R"({"size": 1000})", 40, 30);
        auto fifteen = Apply(id.c_str(), R"({"size": 15})", 40, 30);
        // Half the shorter side is 30 / 2 = 15, so a size of 1000 must act exactly like 15.
        EXPECT_EQ(huge->Pixels, fifteen->Pixels);
        // Both layers are built with the same arguments and must start out identical, or the
        // comparison of parallel and serial bytes would mean nothing.
        auto parallel = NoiseLayer(90, 70, 1), serial = NoiseLayer(90, 70, 1);
        const auto source = parallel->Pixels;
        JsonValue p = Params(R"({"size": 12})");
        FilterOps::ApplyFilterMasked(*parallel, id, {}, &p);
        {
            // The block limits the serial mode to this one call, so the next filter in the loop
            // runs in parallel again.
            ScopedForceSerial one;
            FilterOps::ApplyFilterMasked(*serial, id, {}, &p);
        }
        EXPECT_EQ(parallel->Pixels, serial->Pixels);
        // Its ornaments reach past the band, so the check of untouched inner pixels does not
        // apply.
        if (id == "ornate_corner_frame") continue;
        // With a band of 12 on 90 x 70, the inside is columns 12 to 77 and rows 12 to 57.
        for (uint32_t y = 12; y < 58; ++y)
            for (uint32_t x = 12; x < 78; ++x)
                ASSERT_TRUE(std::equal(source.begin() + 4 * (y * 90 + x), source.begin() + 4 * (y * 90 + x) + 4,
                                       parallel->Pixels.begin() + 4 * (y * 90 + x)));
    }
}

TEST(ProceduralBorderOps, NamedMotifCases) {
    // Filmstrip perforations (transparent) span depths 7..19 at size 26 and
    // vanish below a band of 12.
    auto film = Apply("filmstrip_border", "null", 200, 100);
    // Column 30 lies over a hole, since 30 mod 22 = 8 is below the hole width of 10. Depths 6 and
    // 20 are the film just outside it.
    EXPECT_EQ(At(*film, 30, 6)[3], 255);
    EXPECT_EQ(At(*film, 30, 7)[3], 0);
    EXPECT_EQ(At(*film, 30, 19)[3], 0);
    EXPECT_EQ(At(*film, 30, 20)[3], 255);
    EXPECT_EQ(At(*film, 34, 10)[3], 255);  // 34 mod 22 is past the 10-pixel hole
    auto thin = Apply("filmstrip_border", R"({"size": 11})", 200, 100);
    for (uint32_t y = 0; y < 11; ++y) EXPECT_EQ(At(*thin, 30, y)[3], 255);
    auto twelve = Apply("filmstrip_border", R"({"size": 12})", 200, 100);
    // At exactly 12 the holes appear and take up the full depth of the band, rows 0 to 11.
    for (uint32_t y = 0; y < 12; ++y) EXPECT_EQ(At(*twelve, 30, y)[3], 0);

    // Checker tiles below 3 pixels are 2 wide.
    for (const char* tiny : {R"({"tileSize": 0})", R"({"tileSize": 1})"}) {
        auto checker = Apply("checker_border", tiny);
        EXPECT_EQ(At(*checker, 0, 0), (Color{240, 240, 240, 255}));
        EXPECT_EQ(At(*checker, 1, 0), (Color{240, 240, 240, 255}));
        EXPECT_EQ(At(*checker, 2, 0), (Color{30, 30, 35, 255}));
    }

    // The neon tube's centre line is a white core at full alpha.
    auto neon = Apply("neon_border", R"({"size": 10})");
    // Depth 5 is the middle of a band of 10, and column 20 is clear of the side bands.
    EXPECT_EQ(At(*neon, 20, 5), (Color{255, 255, 255, 255}));

    // Ornaments reach 3 x size from each corner, past the band.
    auto ornate = Apply("ornate_corner_frame", R"({"size": 10})", 200, 200);
    const auto grey = Grey(200, 200);
    uint32_t reach = 0;
    // The scan starts past the band and stays in the top-left quarter, so any difference belongs
    // to that corner's ornament. The largest coordinate found must come near 3 x 10 = 30 without
    // touching it.
    for (uint32_t y = 10; y < 100; ++y)
        for (uint32_t x = 10; x < 100; ++x)
            if (At(*ornate, x, y) != At(*grey, x, y)) reach = std::max({reach, x, y});
    EXPECT_GE(reach, 25u);
    EXPECT_LT(reach, 30u);

    // The vine colour may be given as vine_color; as a string it is ignored.
    auto vine = Apply("floral_border", R"({"vine_color": [1, 2, 3]})", 200, 100);
    auto plain = Apply("floral_border", R"({"vineColor": "blue"})", 200, 100);
    auto defaults = Apply("floral_border", "null", 200, 100);
    EXPECT_NE(vine->Pixels, defaults->Pixels);
    EXPECT_EQ(plain->Pixels, defaults->Pixels);

    // Gold on a square layer is symmetric in x and y.
    auto gold = Apply("gold_frame", "null", 64, 64);
    // Swapping x and y exchanges the top edge with the left one, which is comparable only because
    // the layer is square.
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) ASSERT_EQ(At(*gold, x, y), At(*gold, y, x));
}

}  // namespace
}  // namespace zamo
