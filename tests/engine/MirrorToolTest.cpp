/*
 * Pins down how one input point, stroke or vector shape turns into its symmetric copies under the
 * various mirror axes, and how symmetry geometry checks its input and derives axis directions. The
 * mirror tests build an enabled tool through On, transform something and compare results by index,
 * so the order of the copies is tested along with their positions. The copy at the input's own
 * place comes first. A tool left at its default configuration is switched off and hands its input
 * back as the sole result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/Errors.h"
#include "engine/MirrorTool.h"
#include "engine/SymmetryGeometry.h"

namespace zamo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The canvas size stays at its default, which matters to Tile. The plain mirror axes give two or
// four copies whatever the count, so the default of 6 suits them; Radial, Kaleidoscope and Tile do
// read it.
MirrorTool On(MirrorAxis axis, float cx, float cy, int32_t count = 6) {
    MirrorTool tool;
    tool.Config.Enabled = true;
    tool.Config.Axis = axis;
    tool.Config.Count = count;
    tool.Config.CenterX = cx;
    tool.Config.CenterY = cy;
    return tool;
}

// The size check comes first because a failed ASSERT returns from this helper, which keeps the
// loop from indexing past a short result. The calling test still goes on. The tolerance absorbs
// float rounding from the sines and cosines.
void ExpectPoints(const std::vector<PointF>& actual, const std::vector<PointF>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].X, expected[i].X, 1e-4) << i;
        EXPECT_NEAR(actual[i].Y, expected[i].Y, 1e-4) << i;
    }
}

// With the centre at (100, 100), the point (110, 130) has the offset (10, 30). Vertical negates
// the x offset and gives (90, 130); Diagonal swaps the two offsets and gives (130, 110).
// DiagonalCross adds the half turn (90, 70) and the negated swap (70, 90).
TEST(MirrorToolTest, PointCopiesPerAxis) {
    struct Case {
        MirrorAxis Axis;
        int32_t Count;
        float X, Y;
        std::vector<PointF> Expected;
    };
    const std::vector<Case> cases{
        {MirrorAxis::Vertical, 6, 110, 130, {{110, 130}, {90, 130}}},
        {MirrorAxis::Horizontal, 6, 110, 130, {{110, 130}, {110, 70}}},
        // Four copies even for a point on both axes.
        {MirrorAxis::Both, 6, 100, 100, {{100, 100}, {100, 100}, {100, 100}, {100, 100}}},
        {MirrorAxis::Both, 6, 110, 130, {{110, 130}, {90, 130}, {110, 70}, {90, 70}}},
        {MirrorAxis::Diagonal, 6, 110, 130, {{110, 130}, {130, 110}}},
        {MirrorAxis::DiagonalCross, 6, 110, 130, {{110, 130}, {90, 70}, {130, 110}, {70, 90}}},
        {MirrorAxis::Radial, 4, 110, 100, {{110, 100}, {100, 110}, {90, 100}, {100, 90}}},
        {MirrorAxis::Radial, 1, 110, 100, {{110, 100}}},
        // Copies beyond twelve are not made.
        {MirrorAxis::Radial, 40, 110, 100, std::vector<PointF>(12, PointF{})},
        // A point at angle 0: odd copies are reflected (-a), even ones rotated.
        {MirrorAxis::Kaleidoscope, 4, 110, 100, {{110, 100}, {100, 110}, {90, 100}, {100, 90}}},
        {MirrorAxis::Kaleidoscope, 1, 110, 100, {{110, 100}}},
        {MirrorAxis::Tile, 1, 110, 100, {{110, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Axis));
        const std::vector<PointF> points = On(c.Axis, 100, 100, c.Count).TransformPoint(c.X, c.Y);
        // The twelve zero points in this row are placeholders, so its size is checked and the
        // positions are skipped.
        if (c.Count == 40) {
            EXPECT_EQ(points.size(), 12u);
            continue;
        }
        ExpectPoints(points, c.Expected);
    }
    // Kaleidoscope reflections: a point at 30 degrees lands at 90 - 30.
    const float r = 10;
    // Four segments are 90 degrees apart. Copy 1 is reflected to 90 - 30 = 60 degrees, and copy 2
    // is rotated to 180 + 30 = 210 degrees.
    const std::vector<PointF> k =
        On(MirrorAxis::Kaleidoscope, 0, 0, 4).TransformPoint(r * std::cos(kPi / 6), r * std::sin(kPi / 6));
    EXPECT_NEAR(k[1].X, r * std::cos(kPi / 2 - kPi / 6), 1e-4);
    EXPECT_NEAR(k[1].Y, r * std::sin(kPi / 2 - kPi / 6), 1e-4);
    EXPECT_NEAR(k[2].X, r * std::cos(kPi + kPi / 6), 1e-4);

    MirrorTool off;
    ExpectPoints(off.TransformPoint(3, 4), {{3, 4}});
}

TEST(MirrorToolTest, TileCopiesFillTheGridCellByCell) {
    MirrorTool six = On(MirrorAxis::Tile, 300, 200, 6);
    six.Config.CanvasWidth = 600;
    six.Config.CanvasHeight = 400;
    // Six copies on 600 x 400 make three columns and two rows of 200 x 200 cells. The input leads,
    // then the other cells follow row by row with its own cell left out, so a start in the middle
    // cell changes the order.
    ExpectPoints(six.TransformPoint(50, 50), {{50, 50}, {250, 50}, {450, 50}, {50, 250}, {250, 250}, {450, 250}});
    // A point in the middle cell reaches the others by whole cells.
    ExpectPoints(six.TransformPoint(260, 60), {{260, 60}, {60, 60}, {460, 60}, {60, 260}, {260, 260}, {460, 260}});

    MirrorTool five = six;
    // Five copies form a single row of cells 600 / 5 = 120 wide.
    five.Config.Count = 5;
    ExpectPoints(five.TransformPoint(10, 10), {{10, 10}, {130, 10}, {250, 10}, {370, 10}, {490, 10}});

    // Without a canvas size the tile area is twice the centre, else 1000.
    MirrorTool guessed = On(MirrorAxis::Tile, 50, 0, 2);
    // Centre x 50 gives an area 100 wide, so the two columns are 50 apart.
    ExpectPoints(guessed.TransformPoint(10, 10), {{10, 10}, {60, 10}});
    // A point off the grid still gets exactly n copies.
    EXPECT_EQ(six.TransformPoint(-5000, 90000).size(), 6u);
    EXPECT_EQ(six.TransformPoint(NAN, 1).size(), 6u);
}

TEST(MirrorToolTest, StrokeBranchesCarryEachPointsPressure) {
    const std::vector<Point3> stroke{{110, 100, 0.2f}, {120, 105, 0.7f}, {130, 90, 1.0f}};
    const auto branches = On(MirrorAxis::Vertical, 100, 100).TransformStroke(stroke);
    ASSERT_EQ(branches.size(), 2u);
    EXPECT_EQ(branches[0], stroke);
    ASSERT_EQ(branches[1].size(), 3u);
    for (size_t i = 0; i < stroke.size(); ++i) {
        // The mirrored x is twice the centre minus x, for example 200 - 110 = 90. Exact comparison
        // works because these are small whole numbers in float.
        EXPECT_EQ(branches[1][i].X, 200 - stroke[i].X);
        EXPECT_EQ(branches[1][i].Y, stroke[i].Y);
        EXPECT_EQ(branches[1][i].Pressure, stroke[i].Pressure);
    }
    EXPECT_EQ(On(MirrorAxis::Radial, 0, 0, 1).TransformStroke(stroke).size(), 1u);
    // An empty stroke gives no branches at all, not two empty ones.
    EXPECT_TRUE(On(MirrorAxis::Vertical, 0, 0).TransformStroke({}).empty());
    MirrorTool off;
    EXPECT_EQ(off.TransformStroke(stroke), std::vector<std::vector<Point3>>{stroke});
}

TEST(MirrorToolTest, ShapeCopiesTurnAndSwapByAxis) {
    RectShape rect;
    rect.X1 = 110;
    rect.Y1 = 100;
    rect.X2 = 130;
    rect.Y2 = 140;
    rect.Angle = 0.3f;
    const VectorShape shape = rect;

    const auto vertical = On(MirrorAxis::Vertical, 100, 100).TransformShape(shape);
    ASSERT_EQ(vertical.size(), 2u);
    EXPECT_EQ(vertical[0], shape);
    // Mirroring sends x 110 to 90 and x 130 to 70. The corners are put back in order, so X1 is the
    // smaller value, and the angle changes sign.
    const VectorShapeBase& mirrored = ShapeBase(vertical[1]);
    EXPECT_FLOAT_EQ(mirrored.Angle, -0.3f);
    EXPECT_FLOAT_EQ(mirrored.X1, 70);
    EXPECT_FLOAT_EQ(mirrored.X2, 90);
    EXPECT_FLOAT_EQ(mirrored.Y1, 100);
    EXPECT_FLOAT_EQ(mirrored.Y2, 140);
    EXPECT_EQ(std::get<RectShape>(vertical[1]).Radius, rect.Radius);

    const auto diagonal = On(MirrorAxis::Diagonal, 100, 100).TransformShape(shape);
    const VectorShapeBase& swapped = ShapeBase(diagonal[1]);
    EXPECT_FLOAT_EQ(swapped.Angle, kPi / 2 - 0.3f);
    // The centre (120, 120) stays; width 20 and height 40 trade places.
    EXPECT_FLOAT_EQ(swapped.X2 - swapped.X1, 40);
    EXPECT_FLOAT_EQ(swapped.Y2 - swapped.Y1, 20);

    const auto both = On(MirrorAxis::Both, 100, 100).TransformShape(shape);
    ASSERT_EQ(both.size(), 4u);
    // One reflection negates the angle. Copy 3 is reflected on both axes, and the two sign changes
    // cancel out.
    EXPECT_FLOAT_EQ(ShapeBase(both[2]).Angle, -0.3f);
    EXPECT_FLOAT_EQ(ShapeBase(both[3]).Angle, 0.3f);

    const auto cross = On(MirrorAxis::DiagonalCross, 100, 100).TransformShape(shape);
    // A half turn adds pi to the angle, which is not wrapped back into a smaller range, and leaves
    // width and height as they were.
    EXPECT_FLOAT_EQ(ShapeBase(cross[1]).Angle, 0.3f + kPi);
    EXPECT_FLOAT_EQ(ShapeBase(cross[1]).X2 - ShapeBase(cross[1]).X1, 20);
    EXPECT_FLOAT_EQ(ShapeBase(cross[3]).Angle, -kPi / 2 - 0.3f);
    EXPECT_FLOAT_EQ(ShapeBase(cross[3]).X2 - ShapeBase(cross[3]).X1, 40);

    const auto radial = On(MirrorAxis::Radial, 100, 100, 4).TransformShape(shape);
    ASSERT_EQ(radial.size(), 4u);
    // Copy 2 of 4 is turned by two steps of 90 degrees.
    EXPECT_FLOAT_EQ(ShapeBase(radial[2]).Angle, 0.3f + kPi);
}

TEST(MirrorToolTest, LinesAndPathsMoveTheirPoints) {
    LineShape line;
    line.X1 = 110;
    line.Y1 = 100;
    line.X2 = 130;
    line.Y2 = 100;
    // Turning (110, 100)-(130, 100) a quarter about its middle gives the ends (120, 90) and (120,
    // 110). Even the first copy comes back in this form with angle 0, so it differs from the
    // input.
    line.Angle = kPi / 2;
    line.CapEnd = LineCap::Arrow;
    const auto lines = On(MirrorAxis::Vertical, 100, 100).TransformShape(line);
    ASSERT_EQ(lines.size(), 2u);
    // The quarter turn about (120, 100) is baked into the end points.
    for (const VectorShape& copy : lines) {
        const auto& l = std::get<LineShape>(copy);
        EXPECT_EQ(l.Angle, 0);
        EXPECT_EQ(l.CapEnd, LineCap::Arrow);
        EXPECT_NEAR(l.Y1, 90, 1e-4);
        EXPECT_NEAR(l.Y2, 110, 1e-4);
    }
    EXPECT_NEAR(std::get<LineShape>(lines[0]).X1, 120, 1e-4);
    EXPECT_NEAR(std::get<LineShape>(lines[1]).X1, 80, 1e-4);

    FreePathShape path;
    path.X1 = 110;
    path.Y1 = 100;
    path.X2 = 120;
    path.Y2 = 110;
    path.Pts = {{110, 100}, {115, 108}};
    path.Closed = true;
    const auto paths = On(MirrorAxis::Horizontal, 100, 100).TransformShape(path);
    ASSERT_EQ(paths.size(), 2u);
    const auto& flipped = std::get<FreePathShape>(paths[1]);
    EXPECT_TRUE(flipped.Closed);
    EXPECT_EQ(flipped.Pts, (std::vector<PointF>{{110, 100}, {115, 92}}));
    // Y2 goes from 110 to 90 and stays Y2, although it is now above Y1: a path's corners are not
    // sorted as a rectangle's are.
    EXPECT_EQ(flipped.Y2, 90);

    MirrorTool off;
    // Switched off, the tool does not bake the angle in either; the line returns with its quarter
    // turn intact.
    EXPECT_EQ(off.TransformShape(line), std::vector<VectorShape>{line});
}

TEST(MirrorToolTest, ConfigEqualityTreatsNanAsEqual) {
    MirrorConfig a = MirrorConfig::Default();
    EXPECT_FALSE(a.Enabled);
    EXPECT_EQ(a.Axis, MirrorAxis::Vertical);
    EXPECT_EQ(a.Count, 6);
    // NaN is unequal to itself, so a plain comparison of the fields would call a config different
    // from its own copy.
    a.CenterX = NAN;
    MirrorConfig b = a;
    EXPECT_EQ(a, b);
    b.CanvasHeight = 1;
    EXPECT_FALSE(a == b);

    MirrorTool tool;
    tool.ResetCenter(600, 400);
    EXPECT_EQ(tool.Config.CenterX, 300);
    EXPECT_EQ(tool.Config.CenterY, 200);
    EXPECT_EQ(tool.Config.CanvasWidth, 600);
}

TEST(SymmetryGeometryTest, ValidatesAndDescribesItsAxes) {
    // Rotation is brought into the range from 0 up to but not including 360, so -90 becomes 270
    // and 720 becomes 0.
    const SymmetryGeometry vertical = SymmetryGeometry::Create(SymmetryMode::Vertical, 10, 20, -90);
    EXPECT_EQ(vertical.Rotation(), 270);
    ASSERT_EQ(vertical.Axes().size(), 1u);
    // 270 + 90 degrees: the axis points along +x.
    EXPECT_NEAR(vertical.Axes()[0].X, 1, 1e-12);
    EXPECT_NEAR(vertical.Axes()[0].Y, 0, 1e-12);
    EXPECT_EQ(SymmetryGeometry::Create(SymmetryMode::Horizontal, 0, 0, 720).Rotation(), 0);

    const SymmetryGeometry dual = SymmetryGeometry::Create(SymmetryMode::Dual, 0, 0, 0);
    ASSERT_EQ(dual.Axes().size(), 2u);
    // At rotation 0 the first axis points along 90 degrees, (0, 1), and the second along 180
    // degrees, (-1, 0).
    EXPECT_NEAR(dual.Axes()[0].Y, 1, 1e-12);
    EXPECT_NEAR(dual.Axes()[1].X, -1, 1e-12);
    const SymmetryGeometry diagonal = SymmetryGeometry::Create(SymmetryMode::Diagonal, 0, 0, 0);
    EXPECT_NEAR(diagonal.Axes()[0].X, std::sqrt(0.5), 1e-12);
    // A coordinate of one million is still accepted, on either side of zero; 1000001 below is
    // refused.
    EXPECT_EQ(SymmetryGeometry::Create(SymmetryMode::Dual, -1000000, 1000000, 1).CenterX(), -1000000);

    const std::string message = "symmetry requires a valid mode, a finite [x,y] centre and a finite rotation";
    // True needs both the exception and its exact text, so one message is held to cover a bad
    // mode, centre and rotation alike.
    auto refuses = [&](SymmetryMode mode, double x, double y, double rotation) {
        try {
            SymmetryGeometry::Create(mode, x, y, rotation);
        } catch (const ZamoException& e) {
            return std::string(e.what()) == message;
        }
        return false;
    };
    EXPECT_TRUE(refuses(SymmetryMode::Vertical, 1000001, 0, 0));
    EXPECT_TRUE(refuses(SymmetryMode::Vertical, 0, NAN, 0));
    EXPECT_TRUE(refuses(SymmetryMode::Vertical, 0, 0, INFINITY));
    EXPECT_TRUE(refuses(static_cast<SymmetryMode>(4), 0, 0, 0));

    EXPECT_EQ(SymmetryModeIds::ToId(SymmetryMode::Vertical), "vertical");
    EXPECT_EQ(SymmetryModeIds::ToId(SymmetryMode::Horizontal), "horizontal");
    EXPECT_EQ(SymmetryModeIds::ToId(SymmetryMode::Dual), "dual");
    EXPECT_EQ(SymmetryModeIds::ToId(SymmetryMode::Diagonal), "diagonal");
    EXPECT_THROW(SymmetryModeIds::ToId(static_cast<SymmetryMode>(-1)), ZamoException);
}

}  // namespace
}  // namespace zamo
