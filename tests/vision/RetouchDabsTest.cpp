#include <gtest/gtest.h>

#include "vision/InpaintOps.h"
#include "vision/VisionTestSupport.h"

namespace zamo {
namespace {

using InpaintOps::DabPoint;
using vision_test::Flat;
using vision_test::PixelAt;
using vision_test::Rgba4;

TEST(RetouchDabsTest, RedEyeDarkensOnlyPixelsWhoseRedDominates) {
    struct Case {
        const char* Name;
        Rgba4 Colour;
        std::optional<uint8_t> Selection;
        Rgba4 Expected;
    };
    // f = 128 / 255 at the centre: R = 200 (1 - f) + 36 f, G and B stay 40.
    const Case cases[] = {
        {"red eye", {200, 40, 40, 255}, std::nullopt, {36, 40, 40, 255}},
        {"red not above 45", {45, 0, 0, 255}, std::nullopt, {45, 0, 0, 255}},
        {"red not above 1.15 green", {110, 100, 20, 255}, std::nullopt, {110, 100, 20, 255}},
        {"half selected", {200, 40, 40, 200}, uint8_t{128}, {118, 40, 40, 200}},
        {"unselected", {200, 40, 40, 255}, uint8_t{0}, {200, 40, 40, 255}},
    };
    for (const Case& c : cases) {
        auto layer = Flat(9, 9, c.Colour);
        const std::vector<uint8_t> selection(81, c.Selection.value_or(0));
        const InpaintOps::ByteMask mask =
            c.Selection ? InpaintOps::ByteMask(std::span<const uint8_t>(selection)) : std::nullopt;
        layer->Dirty = false;
        InpaintOps::DrawRedeyeRemoval(*layer, mask, std::vector<DabPoint>{{4, 4}}, 6, 1, 0.3f);
        EXPECT_EQ(PixelAt(*layer, 4, 4), c.Expected) << c.Name;
        EXPECT_EQ(PixelAt(*layer, 0, 0), c.Colour) << c.Name << ": outside the disc";
        EXPECT_TRUE(layer->Dirty) << c.Name;
    }
}

TEST(RetouchDabsTest, SpotDabTakesTheRingColourFeatheredToTheRim) {
    // A black speck on a light ground; size 4 gives r = 2 and the ring
    // 2 < d <= 3 lies on the ground.
    auto layer = Flat(21, 21, {200, 180, 160, 255});
    layer->SetPixel(10, 10, {0, 0, 0, 255});
    InpaintOps::DrawSpotRemoval(*layer, std::nullopt, std::vector<DabPoint>{{10, 10}}, 4, 0.5f);
    // The centre is halfway between its colour and the ring's (all ground).
    EXPECT_EQ(PixelAt(*layer, 10, 10), (Rgba4{100, 90, 80, 255}));
    // At distance r the feather is zero.
    EXPECT_EQ(PixelAt(*layer, 12, 10), (Rgba4{200, 180, 160, 255}));

    // A uniform area stays as it is; a 1 x 1 layer has no ring to sample.
    auto uniform = Flat(15, 15, {77, 88, 99, 200});
    InpaintOps::DrawSpotRemoval(*uniform, std::nullopt, std::vector<DabPoint>{{7, 7}, {3, 9}}, 6, 1);
    for (uint32_t y = 0; y < 15; ++y)
        for (uint32_t x = 0; x < 15; ++x) ASSERT_EQ(PixelAt(*uniform, x, y), (Rgba4{77, 88, 99, 200}));
    auto tiny = Flat(1, 1, {1, 2, 3, 4});
    InpaintOps::DrawSpotRemoval(*tiny, std::nullopt, std::vector<DabPoint>{{0, 0}}, 10, 1);
    EXPECT_EQ(PixelAt(*tiny, 0, 0), (Rgba4{1, 2, 3, 4}));
}

TEST(RetouchDabsTest, SpotDabHonoursTheSelectionAndReachesInFromOutside) {
    auto layer = Flat(12, 12, {200, 200, 200, 255});
    for (int32_t x = 0; x < 3; ++x) layer->SetPixel(x, 5, {0, 0, 0, 255});
    std::vector<uint8_t> selection(144, 255);
    selection[5 * 12 + 1] = 0;
    // A dab centred left of the layer still reaches its first columns.
    InpaintOps::DrawSpotRemoval(*layer, std::span<const uint8_t>(selection), std::vector<DabPoint>{{-1, 5}}, 8, 1);
    EXPECT_EQ(PixelAt(*layer, 1, 5), (Rgba4{0, 0, 0, 255}));
    EXPECT_NE(PixelAt(*layer, 0, 5), (Rgba4{0, 0, 0, 255}));
    EXPECT_NE(PixelAt(*layer, 2, 5), (Rgba4{0, 0, 0, 255}));
}

TEST(RetouchDabsTest, BrushedPatchFillRemovesABlemishWithinTheLimit) {
    auto layer = Flat(32, 32, {90, 120, 150, 255});
    for (int32_t y = 14; y < 18; ++y)
        for (int32_t x = 14; x < 18; ++x) layer->SetPixel(x, y, {250, 10, 10, 255});
    const std::vector<InpaintOps::PixelPoint> points{{15, 15}, {16, 16}};
    // Every point outside the limit: nothing happens.
    const std::vector<uint8_t> excluded(32 * 32, 0);
    auto untouched = Layer::CloneLayer(*layer);
    untouched->Dirty = false;
    InpaintOps::DrawSpotRemoval(*untouched, std::span<const uint8_t>(excluded), points, 8);
    EXPECT_FALSE(untouched->Dirty);
    EXPECT_TRUE(std::as_const(untouched->Pixels) == std::as_const(layer->Pixels));

    InpaintOps::DrawSpotRemoval(*layer, std::nullopt, points, 8);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) ASSERT_EQ(PixelAt(*layer, x, y), (Rgba4{90, 120, 150, 255})) << x << "," << y;
}

}  // namespace
}  // namespace zamo
