#include <gtest/gtest.h>

#include <functional>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "filter/ColorModeOps.h"
#include "filter/FilterOps.h"
#include "filter/RegionFilters.h"

namespace zamo {
namespace {

using test::NoiseLayer;

// Images wide and tall enough for several tiles and row stripes, on all
// cores and on one, at every SIMD level the machine has: always the
// definition's bytes.
TEST(RegionFilters, TilesThreadsAndSimdLevelsGiveTheDefinition) {
    struct Case {
        const char* Name;
        int W, H;
        std::function<void(Layer&)> Run;
        std::function<std::vector<uint8_t>(const std::vector<uint8_t>&, int, int)> Expected;
    };
    const Case cases[] = {
        {"gaussian 5", 700, 150, [](Layer& l) { FilterOps::ApplyGaussianBlur(l, 5); },
         [](const auto& src, int w, int h) { return test::NaiveGaussian(src, w, h, 5); }},
        {"gaussian 0.6", 333, 97, [](Layer& l) { FilterOps::ApplyGaussianBlur(l, 0.6f); },
         [](const auto& src, int w, int h) { return test::NaiveGaussian(src, w, h, 0.6f); }},
        {"median 2", 301, 130, [](Layer& l) { ColorModeOps::MedianFilter(l, 2); },
         [](const auto& src, int w, int h) { return test::NaiveMedian(src, w, h, 2); }},
        {"median 5", 300, 131, [](Layer& l) { ColorModeOps::MedianFilter(l, 5); },
         [](const auto& src, int w, int h) { return test::NaiveMedian(src, w, h, 5); }},
        // 261 x 261 windows hold more values than 16-bit counts can.
        {"median 130", 150, 40, [](Layer& l) { ColorModeOps::MedianFilter(l, 130); },
         [](const auto& src, int w, int h) { return test::NaiveMedian(src, w, h, 130); }},
    };
    for (const Case& c : cases) {
        auto layer = NoiseLayer(c.W, c.H, 11);
        const auto source = layer->Pixels;
        const auto expected = c.Expected(source, c.W, c.H);
        for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()})
            for (const bool serial : {false, true}) {
                const ScopedSimdLevel pin(level);
                const ScopedForceSerial force(serial);
                layer->Pixels = source;
                c.Run(*layer);
                EXPECT_EQ(layer->Pixels, expected)
                    << c.Name << (serial ? " serial" : " parallel") << " level " << static_cast<int>(level);
            }
    }
}

// A selection of scattered pixels, near the layer's edges and inside, with
// mask values from 1 to 255: the masked path gives the whole-layer result on
// them and leaves every other pixel alone.
TEST(RegionFilters, MaskedFiltersMatchTheWholeLayerOnTheSelection) {
    constexpr int W = 90, H = 70;
    std::vector<uint8_t> mask(W * H, 0);
    for (int y = 3; y < 20; ++y)
        for (int x = 0; x < 12; ++x) mask[y * W + x] = static_cast<uint8_t>(1 + (x * 37 + y) % 255);
    for (int y = 40; y < 52; ++y)
        for (int x = 50; x < 61; x += 2) mask[y * W + x] = 255;
    mask[(H - 1) * W + W - 1] = 9;
    const std::pair<const char*, const char*> filters[] = {
        {"gaussian_blur", R"({"radius": 3})"},
        {"unsharp_mask", R"({"radius": 2, "amount": 1.5})"},
        {"median_filter", R"({"radius": 1})"},
        {"median_filter", R"({"radius": 4})"},
    };
    for (const auto& [id, text] : filters) {
        const JsonValue params = test::Params(text);
        auto whole = NoiseLayer(W, H, 5);
        const auto source = whole->Pixels;
        ASSERT_TRUE(FilterOps::ApplyFilterRegistered(*whole, id, &params));
        std::vector<uint8_t> expected = source;
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i] != 0) std::copy_n(whole->Pixels.begin() + 4 * i, 4, expected.begin() + 4 * i);

        auto masked = NoiseLayer(W, H, 5);
        EXPECT_TRUE(FilterOps::ApplyFilterMasked(*masked, id, mask, &params)) << id;
        EXPECT_EQ(masked->Pixels, expected) << id << " " << text;
        EXPECT_TRUE(masked->Dirty);
    }

    // Nothing selected: nothing changes, but bad parameters still fail.
    const std::vector<uint8_t> none(W * H, 0);
    auto layer = NoiseLayer(W, H, 5);
    const auto before = layer->Pixels;
    const JsonValue radius = test::Params(R"({"radius": 3})");
    EXPECT_FALSE(FilterOps::ApplyFilterMasked(*layer, "gaussian_blur", none, &radius));
    EXPECT_EQ(layer->Pixels, before);
    EXPECT_FALSE(layer->Dirty);
    const JsonValue wrong = test::Params(R"({"radius": "3"})");
    EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, "gaussian_blur", none, &wrong), InvalidOperationError);
    EXPECT_EQ(layer->Pixels, before);
}

TEST(RegionFilters, MaskBoundsCoverTheNonZeroBytes) {
    std::vector<uint8_t> mask(7 * 5, 0);
    EXPECT_TRUE(RegionFilters::MaskBounds(mask, 7, 5).IsEmpty());
    mask[1 * 7 + 4] = 1;
    mask[3 * 7 + 2] = 200;
    EXPECT_EQ(RegionFilters::MaskBounds(mask, 7, 5), (PixelRect{2, 1, 5, 4}));
    mask[4 * 7 + 6] = 3;
    EXPECT_EQ(RegionFilters::MaskBounds(mask, 7, 5), (PixelRect{2, 1, 7, 5}));
}

}  // namespace
}  // namespace zamo
