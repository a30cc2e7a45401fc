#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "vector/ShapePoints.h"
#include "vector/SvgPathBridge.h"

namespace zamo::vector {
namespace {

using namespace VectorOps;

// The count is 6 x (rx + ry) with a floor of 32: radii 2 and 2 would give 24 and get 32, while 100
// and 50 give 900. The first point is the rightmost one, at centre x + rx.
TEST(ShapePointsTest, EllipseCountGrowsWithRadii) {
    const struct {
        float rx, ry;
        size_t count;
    } cases[] = {{2, 2, 32}, {5, 5, 60}, {0, 0, 32}, {100, 50, 900}};
    for (const auto& c : cases) EXPECT_EQ(GetEllipsePts(0, 0, c.rx, c.ry).size(), c.count) << c.rx << "," << c.ry;
    const PointList circle = GetEllipsePts(10, 20, 5, 3);
    EXPECT_FLOAT_EQ(circle[0].X, 15);
    EXPECT_FLOAT_EQ(circle[0].Y, 20);
    // Clockwise on screen: the second point lies below the first.
    EXPECT_GT(circle[1].Y, circle[0].Y);
    // A corrupt radius cannot ask for billions of points.
    EXPECT_LE(GetEllipsePts(0, 0, 1e9f, 1e9f).size(), 65536u);
}

TEST(ShapePointsTest, RotatePointIsExactAtZeroAndTurnsClockwise) {
    // Compared exactly on purpose: subtracting the centre and adding it back can lose low bits, so
    // an angle of 0 has to return the input itself.
    const PointF far = RotatePoint(1e30f, -7.1f, 3, 4, 0);
    EXPECT_EQ(far.X, 1e30f);
    EXPECT_EQ(far.Y, -7.1f);
    const PointF turned = RotatePoint(1, 0, 0, 0, std::numbers::pi_v<float> / 2);
    EXPECT_NEAR(turned.X, 0, 1e-6);
    EXPECT_NEAR(turned.Y, 1, 1e-6);
    // The x values are put in order, 2 before 5. A NaN makes both y values NaN; a plain min or max
    // could return the 1 and hide the bad corner.
    const auto rect = NormalizedRect(5, 1, 2, NAN);
    EXPECT_EQ(rect[0].X, 2);
    EXPECT_EQ(rect[1].X, 5);
    EXPECT_TRUE(std::isnan(rect[0].Y));
    EXPECT_TRUE(std::isnan(rect[1].Y));
}

TEST(ShapePointsTest, FixedOutlinesHaveTheirShapes) {
    // Four arcs of 9 points each: indices 0 to 8 run from (90, 0) to (100, 10), and index 35 ends
    // the last arc at x 10. The top edge back to index 0 is not repeated as a point.
    const PointList rounded = GetRoundedRectPts(0, 0, 100, 50, 10);
    ASSERT_EQ(rounded.size(), 36u);
    // The top-right arc starts at the top edge and ends on the right edge.
    EXPECT_NEAR(rounded[0].X, 90, 1e-4);
    EXPECT_NEAR(rounded[0].Y, 0, 1e-4);
    EXPECT_NEAR(rounded[8].X, 100, 1e-4);
    EXPECT_NEAR(rounded[8].Y, 10, 1e-4);
    EXPECT_NEAR(rounded[35].X, 10, 1e-4);

    // Two arcs of 65 points. They share both ends, so each joint appears twice in the list and the
    // contour comes back to its start by itself.
    const PointList crescent = GetCrescentPts(0, 0, 10, 10);
    ASSERT_EQ(crescent.size(), 130u);
    // The inner arc starts at the outer arc's end and ends at its start.
    EXPECT_NEAR(crescent[65].X, crescent[64].X, 1e-4);
    EXPECT_NEAR(crescent[65].Y, crescent[64].Y, 1e-4);
    EXPECT_NEAR(crescent[129].X, crescent[0].X, 1e-4);
    EXPECT_NEAR(crescent[129].Y, crescent[0].Y, 1e-4);

    const PointList bubble = GetBubblePts(50, 40, 20, 10);
    ASSERT_EQ(bubble.size(), 59u);
    EXPECT_NEAR(bubble.back().X, bubble.front().X, 1e-4);
    EXPECT_NEAR(bubble.back().Y, bubble.front().Y, 1e-4);
    float lowest = -INFINITY;
    for (const PointF& p : bubble) lowest = std::max(lowest, p.Y);
    // The lowest point is at 40 + 14 = 54, past the ellipse's own bottom at 50.
    EXPECT_FLOAT_EQ(lowest, 40 + 1.4f * 10);
    EXPECT_FLOAT_EQ(bubble[14].X, 50 + 0.2f * 20);
}

TEST(ShapePointsTest, RotateSvgPointsTurnsAboutTheBoxCentre) {
    Outline outline{{{10, 0}, {20, 0}}, {{10, 10}}};
    const Outline unchanged = outline;
    RotateSvgPoints(outline, 0, 0, 20, 20, 0);
    EXPECT_EQ(outline, unchanged);
    // Half a turn about the centre (10, 10) sends (10, 0) to (10, 20) and (20, 0) to (0, 20). The
    // second contour's point is the centre and stays put, which shows both contours share one
    // pivot.
    RotateSvgPoints(outline, 0, 0, 20, 20, std::numbers::pi_v<float>);
    EXPECT_NEAR(outline[0][0].X, 10, 1e-5);
    EXPECT_NEAR(outline[0][0].Y, 20, 1e-5);
    EXPECT_NEAR(outline[0][1].X, 0, 1e-5);
    EXPECT_NEAR(outline[1][0].X, 10, 1e-5);
}

// Kept outside the function because the bridge is given a plain function pointer, which cannot
// carry state.
int flattenCalls = 0;
// Encodes its arguments in the points it returns, so the test can see they arrived: the box's
// first corner, then the markup's length as an x.
SvgPathBridge::FlatPath CountingFlattener(std::string_view markup, int32_t, float x1, float y1, float, float) {
    ++flattenCalls;
    SvgPathBridge::FlatPath flat;
    flat.Contours = {{{x1, y1}, {static_cast<float>(markup.size()), 0}}};
    flat.EvenOdd = true;
    return flat;
}

TEST(ShapePointsTest, BlankMarkupNeverReachesTheParser) {
    SvgPathBridge::SetFlattener(&CountingFlattener);
    flattenCalls = 0;
    EXPECT_TRUE(SvgPathBridge::ToPoints("", 0, 0, 0, 1, 1).empty());
    EXPECT_TRUE(SvgPathBridge::ToPoints(" \t\r\n", 0, 0, 0, 1, 1).empty());
    EXPECT_EQ(flattenCalls, 0);
    // The markup is 6 characters long, hence the second point (6, 0); the first is the box corner
    // passed in.
    const Outline flat = SvgPathBridge::ToPoints("<svg/>", 0, 3, 4, 5, 6);
    EXPECT_EQ(flattenCalls, 1);
    EXPECT_EQ(flat, (Outline{{{3, 4}, {6, 0}}}));
    // With no flattener set the bridge answers with no points instead of calling through null.
    // This also keeps the counting flattener from staying installed for later tests.
    SvgPathBridge::SetFlattener(nullptr);
    EXPECT_TRUE(SvgPathBridge::ToPoints("<svg/>", 0, 3, 4, 5, 6).empty());
}

}  // namespace
}  // namespace zamo::vector
