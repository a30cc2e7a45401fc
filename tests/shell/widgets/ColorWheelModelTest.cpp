#include "shell/widgets/ColorWheelModel.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

// Expected bytes from Python's colorsys.hls_to_rgb with round() (halves to
// even). Where a channel is exactly half way in double precision (hue -30
// gives 127.5 blue), the single-precision conversion lands just below and
// gives 127 where colorsys gives 128.
TEST(ColorWheelModel, HslToBytesMatchesAnIndependentOracle) {
    struct Case {
        double h, s, l;
        WheelColor rgb;
    };
    const Case cases[] = {
        {0, 1, 0.5, {255, 0, 0, 7}},
        {120, 1, 0.5, {0, 255, 0, 7}},
        {210, 0.5, 0.25, {32, 64, 96, 7}},
        {359, 0.3, 0.8, {219, 189, 189, 7}},
        {-30, 1, 0.5, {255, 0, 127, 7}},
        {725, 0.8, 0.6, {235, 85, 71, 7}},
        {45, 0.123, 0.456, {131, 123, 102, 7}},
        {10, 2, -1, {0, 0, 0, 7}},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorFromHsl(c.h, c.s, c.l, 7), c.rgb) << c.h;
}

TEST(ColorWheelModel, PicksBySquareThenRing) {
    const ColorWheelGeometry g(200, 200);
    const WheelColor grey{128, 128, 128, 255};
    const WheelColor halfRed{255, 0, 0, 128};
    // Straight above the centre: 42 px is the square's edge, 45 px lies in
    // the gap, the ring's inner margin starts at 50 px.
    EXPECT_TRUE(g.ColorAt(100, 100 - 42, halfRed, 0));
    EXPECT_FALSE(g.ColorAt(100, 100 - 45, halfRed, 0));
    EXPECT_TRUE(g.ColorAt(100, 100 - 51, halfRed, 0));
    EXPECT_TRUE(g.ColorAt(100, 100 - 96, halfRed, 0));  // 8 px outside the ring
    EXPECT_FALSE(g.ColorAt(100, 100 - 97, halfRed, 0));

    // A grey keeps saturation 0 on the ring, so it does not change.
    EXPECT_EQ(*g.ColorAt(100 + 70, 100, grey, 0), grey);
    // The ring to the right of the centre is hue 90 (red 127.5, just below
    // in single precision); the alpha stays.
    const WheelColor right = *g.ColorAt(100 + 70, 100, halfRed, 0);
    EXPECT_EQ(right, (WheelColor{127, 255, 0, 128}));
    // The square's top-right corner is full saturation and lightness 1 at
    // the hue it shows.
    EXPECT_EQ(*g.ColorAt(g.SquareLeft + g.Square, g.SquareTop, grey, 240), (WheelColor{255, 255, 255, 255}));
    EXPECT_EQ(*g.ColorAt(g.SquareLeft + g.Square, g.SquareTop + g.Square / 2, grey, 240), (WheelColor{0, 0, 255, 255}));

    EXPECT_FALSE(ColorWheelGeometry(19, 200).ColorAt(9, 100, grey, 0));
}

}  // namespace
}  // namespace zamo
