/*
 * Calls the parser's geometry and colour helpers directly, without any script text. It covers
 * building strokes from points, sampling curves, scattering and wiggling points, reading and
 * mixing hex colours, and cutting a gradient into filled bands. Strokes, wiggled points and bands
 * use coordinates from 0 to 1, while the scatter and gradient inputs are in canvas units. Many
 * results are compared exactly, so a change in rounding or in the order of the arithmetic can fail
 * a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"

namespace zamo {
namespace {

using namespace ScriptParser;

TEST(ScriptGeneratorsTest, StrokesTakeTheStateAndOnePointGetsFineSpacing) {
    ScriptParserState state;
    state.Spacing = 0.7f;
    state.PressureStart = 0.5f;
    const ScriptPoint one[] = {{0.25f, 0.5f}};
    // A lone point ignores the state's spacing of 0.7 and gets 0.01. Its opacity is the default 1
    // times PressureStart, which gives 0.5.
    const auto single = BuildStrokes(one, state);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(std::get<PaintStrokeAction>(single[0]),
              (PaintStrokeAction{{{0.25f, 0.5f}}, "#000000", "round", 20, 0.5f, 0.01f, 0.8f}));
    EXPECT_TRUE(BuildStrokes({}, state).empty());
    // A two-point ramp is one segment at the start factor.
    const ScriptPoint two[] = {{0, 0}, {1, 1}};
    const auto ramp = BuildStrokes(two, state);
    ASSERT_EQ(ramp.size(), 1u);
    EXPECT_EQ(std::get<PaintStrokeAction>(ramp[0]).Opacity, 0.5f);
    EXPECT_EQ(std::get<PaintStrokeAction>(ramp[0]).Spacing, 0.7f);
}

TEST(ScriptGeneratorsTest, BezierEndsOnItsControlPointsExactly) {
    const ScriptPoint p0{0.1f, 0.7f}, p1{0.3f, 0.1f}, p2{0.6f, 0.9f}, p3{0.9f, 0.3f};
    // Four steps give five points, as both ends are included. The ends are compared without
    // tolerance, so rounding error in the curve formula must not reach them.
    const auto points = BezierSample(p0, p1, p2, p3, 4);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points.front(), p0);
    EXPECT_EQ(points.back(), p3);
}

TEST(ScriptGeneratorsTest, ScatterAndWiggleAreDeterministic) {
    // The second point lies at x = 100 + 0.618034 * 600 = 470.82 and y = 400 + 0.7 * 0.381966 *
    // 160 = 442.78.
    const auto points = PseudoScatter(2, 100, 400, 600, 160);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], (ScriptPoint{100, 400}));
    EXPECT_NEAR(points[1].X, 470.82f, 0.01f);
    EXPECT_NEAR(points[1].Y, 442.78f, 0.01f);
    EXPECT_EQ(PseudoScatter(50, 3, 4, 5, 6), PseudoScatter(50, 3, 4, 5, 6));
    EXPECT_THROW(PseudoScatter(-1, 0, 0, 1, 1), ArgumentOutOfRangeError);

    std::vector<ScriptPoint> still{{0.5f, 0.5f}};
    ApplyWiggle(still, 0, 800, 600);
    EXPECT_EQ(still[0], (ScriptPoint{0.5f, 0.5f}));
    std::vector<ScriptPoint> moved{{0.5f, 0.5f}, {0.25f, 0.25f}, {0.0f, 0.0f}};
    ApplyWiggle(moved, 5, 800, 600);
    // The third point starts at 0,0, so an upward move would take it below zero; the result is
    // held at the edge instead.
    for (const ScriptPoint& p : moved) {
        EXPECT_GE(p.X, 0.0f);
        EXPECT_LE(p.X, 1.0f);
        EXPECT_GE(p.Y, 0.0f);
    }
    // Every point moves up by the amount, sideways by less than it.
    EXPECT_NEAR(moved[0].Y * 600, 295, 1e-3);
    EXPECT_LT(std::fabs(moved[0].X * 800 - 400), 5.0f);
    // The sideways shift differs between points, so they do not all slide together.
    EXPECT_NE(moved[0].X * 800 - 400, moved[1].X * 800 - 200);
    EXPECT_EQ(moved[2].Y, 0.0f);
    // A negative amount returns the point unchanged, as zero does.
    EXPECT_EQ(WigglePoint(9, 1, 2, -1), (ScriptPoint{1, 2}));
}

TEST(ScriptGeneratorsTest, HexColoursAreCheckedAndMixed) {
    // Leading '#' marks are dropped, both letter cases are read, and text after the sixth digit is
    // ignored. The length is checked after the marks are gone, which is why the message shows
    // '12345' without one.
    const RgbComponents c = HexToRgbaComponents("##1a2B3c");
    EXPECT_EQ(c.R, 0x1a);
    EXPECT_EQ(c.G, 0x2b);
    EXPECT_EQ(c.B, 0x3c);
    EXPECT_NO_THROW(HexToRgbaComponents("#112233ZZ"));
    const struct {
        std::string Text;
        std::string Message;
    } bad[] = {{"#12345", "invalid hex color '12345'"},
               {"#FFF", "invalid hex color 'FFF'"},
               {"#GG0000", "invalid hex color digits"},
               {"#00000G", "invalid hex color digits"}};
    for (const auto& b : bad) {
        try {
            HexToRgbaComponents(b.Text);
            ADD_FAILURE() << b.Text;
        } catch (const ScriptParseException& e) {
            EXPECT_EQ(e.Message(), b.Message);
        }
    }
    // Channels are cut down, not rounded: 255 * 0.5 = 127.5 becomes 127, or 7F. In the next case
    // red is 255 - 255 * 0.25 = 191.25, giving BF, and green is 63.75, giving 3F.
    EXPECT_EQ(InterpolateHex("#000000", "#FFFFFF", 0.5f), "#7F7F7F");
    EXPECT_EQ(InterpolateHex("#FF0010", "#00FF10", 0.25f), "#BF3F10");
}

TEST(ScriptGeneratorsTest, GradientBandsFollowTheLongerAxis) {
    const std::vector<std::string> stops{"#000000", "#FF0000", "#FFFFFF"};
    // Along x, spanning the canvas height when the line is level; colours
    // mixed at the band centres across the stops.
    const auto across = GradientBands({0, 100}, {800, 100}, stops, 4, 1, 800, 600);
    const std::vector<ScriptAction> expected{
        FillRasterRectAction{0, 0, 0.25f, 1, "#3F0000FF"}, FillRasterRectAction{0.25f, 0, 0.5f, 1, "#BF0000FF"},
        FillRasterRectAction{0.5f, 0, 0.75f, 1, "#FF3F3FFF"}, FillRasterRectAction{0.75f, 0, 1, 1, "#FFBFBFFF"}};
    EXPECT_EQ(across, expected);
    // Along y on a slant: the cross extent is x1..x2, clamped; opacity 0 gives "00".
    const auto down = GradientBands({-100, 0}, {400, 600}, stops, 1, 0, 800, 600);
    EXPECT_EQ(down, (std::vector<ScriptAction>{FillRasterRectAction{0, 0, 0.5f, 1, "#FF000000"}}));
    EXPECT_TRUE(GradientBands({0, 0}, {1, 1}, stops, 0, 1, 800, 600).empty());
    EXPECT_THROW(GradientBands({0, 0}, {1, 1}, stops, -1, 1, 800, 600), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace zamo
