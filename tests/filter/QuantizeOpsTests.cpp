#include <gtest/gtest.h>

#include <map>
#include <set>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "filter/FilterOps.h"
#include "filter/QuantizeOps.h"

namespace zamo {
namespace {

using QuantizeOps::Color;
using QuantizeOps::Palette;
using test::MakeLayer;
using test::NoiseLayer;
using test::Params;

size_t DistinctVisibleColors(const Layer& layer) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i < layer.Pixels.size(); i += 4)
        if (layer.Pixels[i + 3] != 0)
            seen.insert(layer.Pixels[i] | layer.Pixels[i + 1] << 8 | layer.Pixels[i + 2] << 16);
    return seen.size();
}

// An opaque gradient with every pixel a little different.
std::shared_ptr<Layer> GradientLayer(uint32_t w, uint32_t h) {
    std::vector<uint8_t> px;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            px.insert(px.end(),
                      {uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x * 7 + y * 3) & 0xFF), 255});
    return MakeLayer(w, h, std::move(px));
}

TEST(QuantizeOps, ReducingToNColorsLeavesAtMostN) {
    struct Case {
        const char* Params;
        size_t Limit;
    };
    for (const Case& c : std::initializer_list<Case>{{R"({"colors": 16})", 16},
                                                     {R"({"colors": 16, "dither": true})", 16},
                                                     {R"({"colors": 7, "palette": "perceptual"})", 7},
                                                     {R"({"colors": 7, "palette": "perceptual", "dither": true})", 7},
                                                     {R"({"colors": 16, "palette": "Web"})", 16},
                                                     {R"({"colors": 5, "method": "grey", "dither": true})", 5},
                                                     {R"({"colors": 1})", 2},
                                                     {R"({"colors": 1000})", 256},
                                                     {R"({"colors": "16"})", 256}}) {
        SCOPED_TRACE(c.Params);
        auto layer = GradientLayer(64, 48);
        JsonValue p = Params(c.Params);
        EXPECT_TRUE(QuantizeOps::ApplyReduceColors(*layer, {}, &p));
        EXPECT_LE(DistinctVisibleColors(*layer), c.Limit);
        EXPECT_TRUE(layer->Dirty);
    }
}

TEST(QuantizeOps, FixedPalettes) {
    EXPECT_EQ(QuantizeOps::GrayscalePalette(2), (Palette{{0, 0, 0}, {255, 255, 255}}));
    EXPECT_EQ(QuantizeOps::GrayscalePalette(3), (Palette{{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}));
    const Palette all = QuantizeOps::WebPalette(256);
    ASSERT_EQ(all.size(), 216u);
    EXPECT_EQ(all[1], (Color{0, 0, 51}));  // blue varies fastest
    const Palette sixteen = QuantizeOps::WebPalette(16);
    const std::vector<size_t> positions = {0, 13, 27, 40, 54, 67, 81, 94, 108, 121, 135, 148, 162, 175, 189, 202};
    ASSERT_EQ(sixteen.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(sixteen[i], all[positions[i]]) << i;
}

TEST(QuantizeOps, MedianCutAndCentroids) {
    // Equal numbers of black and white pixels split into a black and a white box.
    auto bw = MakeLayer(4, 1, {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255});
    const auto counts = QuantizeOps::ColorCounts(*bw, {});
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(QuantizeOps::AdaptivePalette(counts, 2), (Palette{{0, 0, 0}, {255, 255, 255}}));

    // Counts are kept in B, G, R key order; the centroid rounds half up.
    auto mixed = MakeLayer(3, 1, {10, 0, 1, 255, 11, 0, 0, 255, 10, 0, 1, 255});
    const auto entries = QuantizeOps::ColorCounts(*mixed, {});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (QuantizeOps::ColorCount{{11, 0, 0}, 1}));
    EXPECT_EQ(entries[1], (QuantizeOps::ColorCount{{10, 0, 1}, 2}));
    EXPECT_EQ(QuantizeOps::WeightedCentroid(entries), (Color{10, 0, 1}));  // (1.5 + 31) / 3 -> 10, (1.5 + 2) / 3 -> 1
    EXPECT_EQ(QuantizeOps::ChannelRanges(entries), (Color{1, 0, 1}));

    // Four distinct greys to two: the median cut splits the sorted run at
    // the weighted middle, so the heavy colour gets its own box.
    auto heavy = MakeLayer(5, 1, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255});
    EXPECT_EQ(QuantizeOps::AdaptivePalette(QuantizeOps::ColorCounts(*heavy, {}), 2),
              (Palette{{0, 0, 0}, {150, 150, 150}}));
}

// Median cut as written out step by step: sort the whole chosen box, split
// at the weighted middle, insert both halves where the box was.
Palette ReferenceMedianCut(std::vector<QuantizeOps::ColorCount> entries, uint32_t n) {
    std::vector<std::vector<QuantizeOps::ColorCount>> boxes = {entries};
    while (boxes.size() < n) {
        int bestRange = 0, bestChannel = 0, chosen = -1;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].size() <= 1) continue;
            const Color r = QuantizeOps::ChannelRanges(boxes[b]);
            for (int c = 0; c < 3; ++c)
                if (r[c] > bestRange || (r[c] == bestRange && c > bestChannel))
                    bestRange = r[c], bestChannel = c, chosen = int(b);
        }
        if (chosen < 0) break;
        auto box = boxes[size_t(chosen)];
        boxes.erase(boxes.begin() + chosen);
        const int c0 = bestChannel;
        std::sort(box.begin(), box.end(), [&](const auto& a, const auto& b) {
            for (int k = 0; k < 3; ++k)
                if (a.Value[(c0 + k) % 3] != b.Value[(c0 + k) % 3])
                    return a.Value[(c0 + k) % 3] < b.Value[(c0 + k) % 3];
            return false;
        });
        uint64_t total = 0, acc = 0;
        for (const auto& e : box) total += e.Count;
        size_t d = box.size() - 1;
        for (size_t i = 0; i < box.size(); ++i)
            if (2 * (acc += box[i].Count) >= total) {
                d = std::min(i + 1, box.size() - 1);
                break;
            }
        boxes.insert(boxes.begin() + chosen, std::vector(box.begin() + ptrdiff_t(d), box.end()));
        boxes.insert(boxes.begin() + chosen, std::vector(box.begin(), box.begin() + ptrdiff_t(d)));
    }
    Palette palette;
    for (const auto& box : boxes) palette.push_back(QuantizeOps::WeightedCentroid(box));
    return palette;
}

TEST(QuantizeOps, MedianCutMatchesTheStepByStepSplit) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        auto layer = NoiseLayer(120, 90, seed);
        for (size_t i = 0; i < layer->Pixels.size(); i += 4)
            layer->Pixels[i + seed % 3] &= 0xF0;  // ties along one channel
        const auto entries = QuantizeOps::ColorCounts(*layer, {});
        for (uint32_t n : {2u, 7u, 64u, 256u})
            EXPECT_EQ(QuantizeOps::AdaptivePalette(entries, n), ReferenceMedianCut(entries, n)) << seed << " " << n;
    }
}

TEST(QuantizeOps, NearestColourKeepsTheFirstOfEqualDistances) {
    const Palette palette = {{10, 10, 10}, {0, 0, 0}, {20, 20, 20}, {10, 10, 10}};
    EXPECT_EQ(QuantizeOps::NearestColorIndex({15, 15, 15}, palette, false), 0u);
    EXPECT_EQ(QuantizeOps::NearestColorIndex({2, 2, 2}, palette, false), 1u);
    EXPECT_EQ(QuantizeOps::ColorDistance({0, 0, 0}, {1, 2, 3}, false), 14u);
    // Green weighs most in linear light.
    EXPECT_GT(QuantizeOps::ColorDistance({0, 0, 0}, {0, 40, 0}, true),
              QuantizeOps::ColorDistance({0, 0, 0}, {40, 0, 0}, true));

    // The direct mapping agrees with the plain scan for every pixel of a
    // noisy image against a palette with repeated and close colours, on a
    // small layer and on one large enough to cache the answers per colour.
    for (auto [w, h] : std::initializer_list<std::pair<uint32_t, uint32_t>>{{40, 30}, {512, 512}}) {
        auto layer = NoiseLayer(w, h, 5);
        for (size_t i = 3; i < layer->Pixels.size(); i += 4) layer->Pixels[i] = 255;
        // Colours halfway between two entries, in one cell of the colour
        // cube and across cells: the lower index wins.
        const std::array<uint8_t, 3> ties[] = {{101, 100, 100}, {160, 97, 30}, {0, 0, 1}};
        for (size_t t = 0; t < std::size(ties); ++t) std::copy_n(ties[t].begin(), 3, layer->Pixels.begin() + 4 * t);
        const auto original = layer->Pixels;
        Palette many = QuantizeOps::WebPalette(50);
        many.push_back(many[7]);
        many.push_back({1, 2, 3});
        for (const Color& c :
             std::initializer_list<Color>{{102, 100, 100}, {100, 100, 100}, {160, 89, 30}, {160, 105, 30}})
            many.push_back(c);
        QuantizeOps::QuantizeDirect(*layer, {}, many);
        for (size_t i = 0; i < original.size(); i += 4) {
            const Color expected =
                many[QuantizeOps::NearestColorIndex({original[i], original[i + 1], original[i + 2]}, many, false)];
            ASSERT_EQ((Color{layer->Pixels[i], layer->Pixels[i + 1], layer->Pixels[i + 2]}), expected) << i / 4;
        }
    }
}

// Floyd-Steinberg as its definition writes it: a plane of errors, pixel by
// pixel, each nearest colour from the plain scan.
std::vector<uint8_t> ReferenceDither(std::vector<uint8_t> px, int w, int h, const std::vector<uint8_t>& mask,
                                     const Palette& palette) {
    std::vector<float> error(static_cast<size_t>(w) * h * 3, 0.0f);
    const auto eligible = [&](int x, int y) {
        const size_t i = static_cast<size_t>(y) * w + x;
        return px[4 * i + 3] != 0 && mask[i] != 0;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!eligible(x, y)) continue;
            const size_t i = static_cast<size_t>(y) * w + x;
            Color adjusted{};
            for (int c = 0; c < 3; ++c)
                adjusted[c] =
                    static_cast<uint8_t>(std::clamp(std::nearbyint(px[4 * i + c] + error[3 * i + c]), 0.0f, 255.0f));
            const Color chosen = palette[QuantizeOps::NearestColorIndex(adjusted, palette, false)];
            for (int c = 0; c < 3; ++c) px[4 * i + c] = chosen[c];
            const std::array<std::array<int, 3>, 4> shares = {{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}};
            for (const auto& [dx, dy, weight] : shares) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || nx >= w || ny >= h || !eligible(nx, ny)) continue;
                const size_t n = static_cast<size_t>(ny) * w + nx;
                for (int c = 0; c < 3; ++c)
                    error[3 * n + c] += static_cast<float>(int{adjusted[c]} - int{chosen[c]}) * (weight * 0.0625f);
            }
        }
    return px;
}

// On a small layer and on one large enough for the search by cells of the
// colour cube, with holes of transparency and of the mask.
TEST(QuantizeOps, DitheringIsTheErrorDiffusionItsDefinitionDescribes) {
    for (auto [w, h] : std::initializer_list<std::pair<int, int>>{{37, 23}, {300, 260}}) {
        auto layer = GradientLayer(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        for (size_t i = 0; i < layer->Pixels.size(); i += 4) {
            layer->Pixels[i + 2] = static_cast<uint8_t>(layer->Pixels[i + 2] ^ (i * 7 % 23));
            if (i % 53 == 0) layer->Pixels[i + 3] = 0;
        }
        std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 1);
        for (size_t i = 0; i < mask.size(); i += 41) mask[i] = 0;
        const Palette palette = QuantizeOps::AdaptivePalette(QuantizeOps::ColorCounts(*layer, mask), 40);
        const auto expected = ReferenceDither(layer->Pixels, w, h, mask, palette);
        EXPECT_TRUE(QuantizeOps::QuantizeDithered(*layer, mask, palette));
        EXPECT_EQ(layer->Pixels, expected) << w << " x " << h;
    }
}

// A colour at a corner of its cell of the colour cube, as near to an entry
// whose nearest point of the cell is as far as the bound that decides which
// entries the cell lists as to the entry that sets that bound: the first of
// the two must be among the cell's candidates and win.
TEST(QuantizeOps, AnEntryJustWithinItsCellsBoundIsStillFound) {
    auto layer = NoiseLayer(256, 256, 9);
    std::copy_n(std::array<uint8_t, 4>{7, 7, 7, 255}.begin(), 4, layer->Pixels.begin());
    const Palette palette = {{14, 14, 14}, {0, 0, 0}, {255, 255, 255}};
    QuantizeOps::QuantizeDirect(*layer, {}, palette);
    EXPECT_EQ((Color{layer->Pixels[0], layer->Pixels[1], layer->Pixels[2]}), (Color{14, 14, 14}));
}

TEST(QuantizeOps, PerceptualCentresMayMerge) {
    // Three colours, two of them nearly equal: three centres can end as two.
    auto layer = MakeLayer(4, 1, {0, 0, 0, 255, 0, 0, 1, 255, 255, 255, 255, 255, 254, 255, 255, 255});
    const auto palette = QuantizeOps::PerceptualPalette(QuantizeOps::ColorCounts(*layer, {}), 3);
    EXPECT_LE(palette.size(), 3u);
    EXPECT_TRUE(std::is_sorted(palette.begin(), palette.end()));
}

TEST(QuantizeOps, FewColoursTransparencyAndMaskStayUntouched) {
    auto few = MakeLayer(3, 1, {1, 2, 3, 255, 200, 100, 50, 255, 1, 2, 3, 255});
    const auto before = few->Pixels;
    for (const char* p : {R"({"colors": 2})", R"({"colors": 2, "dither": true})", R"({"palette": "perceptual"})"}) {
        JsonValue params = Params(p);
        EXPECT_FALSE(QuantizeOps::ApplyReduceColors(*few, {}, &params)) << p;
        EXPECT_EQ(few->Pixels, before);
    }

    // A black-to-white ramp dithered to black and white: the transparent and
    // unselected pixels in the middle keep every channel and stop the error.
    std::vector<uint8_t> px;
    for (int x = 0; x < 8; ++x) px.insert(px.end(), {uint8_t(x * 30), uint8_t(x * 30), uint8_t(x * 30), 255});
    px[4 * 3 + 3] = 0;
    auto layer = MakeLayer(8, 1, px);
    std::vector<uint8_t> mask(8, 1);
    mask[4] = 0;
    JsonValue params = Params(R"({"palette": "grey", "colors": 2, "dither": true})");
    EXPECT_TRUE(QuantizeOps::ApplyReduceColors(*layer, mask, &params));
    for (int i : {3, 4})
        EXPECT_TRUE(std::equal(px.begin() + 4 * i, px.begin() + 4 * i + 4, layer->Pixels.begin() + 4 * i));
    // Pixel 5 (150) gets no error from pixel 2 across the gap: 150 alone rounds to white.
    EXPECT_EQ(layer->Pixels[4 * 5], 255);
    for (int i : {0, 1, 2, 5, 6, 7}) EXPECT_TRUE(layer->Pixels[4 * i] == 0 || layer->Pixels[4 * i] == 255);

    auto clear = MakeLayer(2, 1, {9, 9, 9, 0, 8, 8, 8, 0});
    JsonValue bad = Params(R"({"palette": "median"})");
    EXPECT_FALSE(QuantizeOps::ApplyReduceColors(*clear, {}, &bad));  // nothing eligible comes first
}

TEST(QuantizeOps, BadParametersFailBeforeAnyPixelChanges) {
    struct Case {
        const char* Params;
        const char* Message;
    };
    for (const Case& c :
         std::initializer_list<Case>{{R"({"palette": "Median"})", "unknown reduce_colors palette: median"},
                                     {R"({"palette": 3, "method": "bogus"})", "unknown reduce_colors palette: bogus"},
                                     {R"({"colors": -1})", nullptr},
                                     {R"({"colors": 2.5})", nullptr},
                                     {R"({"colors": 1e1})", nullptr}}) {
        SCOPED_TRACE(c.Params);
        auto layer = GradientLayer(8, 8);
        const auto before = layer->Pixels;
        JsonValue p = Params(c.Params);
        if (c.Message) {
            try {
                FilterOps::ApplyFilterMasked(*layer, "reduce_colors", {}, &p);
                ADD_FAILURE() << "no error";
            } catch (const ArgumentError& e) {
                EXPECT_EQ(std::string(e.what()), c.Message);
            }
        } else {
            EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, "indexed", {}, &p), FormatError);
        }
        EXPECT_EQ(layer->Pixels, before);
    }
    auto layer = GradientLayer(4, 4);
    EXPECT_THROW(QuantizeOps::ApplyReduceColors(*layer, std::vector<uint8_t>(15, 1), nullptr), ArgumentError);
}

TEST(QuantizeOps, LargeLayersCountLikeSmallOnes) {
    // Above a million pixels the counts come from a table of every colour;
    // an ordered map of the same pixels is the oracle for both paths.
    for (uint32_t h : {3u, 1025u}) {
        auto layer = NoiseLayer(1024, h, 3);
        for (size_t i = 0; i < layer->Pixels.size(); i += 4) layer->Pixels[i + 1] &= 0x0F;  // repeats
        std::vector<uint8_t> mask(size_t{1024} * h, 1);
        for (size_t i = 0; i < mask.size(); i += 5) mask[i] = 0;
        std::map<uint32_t, uint64_t> oracle;
        for (size_t i = 0; i < mask.size(); ++i) {
            const uint8_t* p = layer->Pixels.data() + 4 * i;
            if (p[3] != 0 && mask[i] != 0) ++oracle[p[0] | p[1] << 8 | p[2] << 16];
        }
        std::vector<QuantizeOps::ColorCount> expected;
        for (auto [key, count] : oracle)
            expected.push_back({{uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16)}, count});
        EXPECT_EQ(QuantizeOps::ColorCounts(*layer, mask), expected) << h;
    }
}

TEST(QuantizeOps, SameBytesOnOneThreadAndOnAll) {
    for (const char* p : {R"({"colors": 32})", R"({"colors": 32, "palette": "perceptual"})"}) {
        auto parallel = GradientLayer(300, 200), serial = GradientLayer(300, 200);
        JsonValue params = Params(p);
        QuantizeOps::ApplyReduceColors(*parallel, {}, &params);
        {
            ScopedForceSerial one;
            QuantizeOps::ApplyReduceColors(*serial, {}, &params);
        }
        EXPECT_EQ(parallel->Pixels, serial->Pixels) << p;
    }
}

}  // namespace
}  // namespace zamo
