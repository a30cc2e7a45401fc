/*
 * Checks the geometry behind dragging shapes on a canvas: which handle a pointer hits, how a drag
 * resizes, moves or turns a shape, and when an edit counts as a change. The tests share no state
 * and compare plain return values. Y grows downwards, so the rotate handle above a box has a
 * smaller y, and a positive angle turns from right towards down. The expected numbers follow from
 * a hit tolerance of 7 / zoom, a rotate handle 24 / zoom above the box and a minimum box size of
 * one pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "vector/VectorEditOps.h"

namespace zamo::vector {
namespace {

using namespace VectorEditOps;

constexpr float Pi = std::numbers::pi_v<float>;

// Keeps the corners in the order given, so a test can also build a rectangle with its corners
// reversed.
RectShape Rect(float x1, float y1, float x2, float y2) {
    RectShape r;
    r.X1 = x1, r.Y1 = y1, r.X2 = x2, r.Y2 = y2;
    return r;
}

ShapeBox BoxOf(const VectorShape& s) { return VectorShapeExtensions::NormalizedBounds(s); }

TEST(VectorEditOpsTest, HandlesByZoomAndPriority) {
    const ShapeBox box{0, 0, 100, 50};
    const struct {
        PointF point;
        float zoom;
        VectorEditHandle expected;
    } cases[] = {
        {{50, -12}, 2, VectorEditHandle::Rotate},
        {{50, -15.6f}, 2, VectorEditHandle::None},   // 3.6 from the rotate handle at zoom 2
        {{103.4f, 25}, 2, VectorEditHandle::Right},  // within 3.5
        {{103.6f, 25}, 2, VectorEditHandle::None},
        {{50, 25}, 1, VectorEditHandle::Move},
        {{-3, -3}, 1, VectorEditHandle::TopLeft},
        {{500, 500}, 0, VectorEditHandle::TopLeft},  // zoom 0 acts as 1e-4: a tolerance of 70000
    };
    // At zoom 2 the reach is 7 / 2 = 3.5 and the rotate handle stands 24 / 2 = 12 above the box: x
    // 103.4 is 3.4 from the right edge and hits, 103.6 misses.
    for (const auto& c : cases)
        EXPECT_EQ(HitTestHandle(box, 0, c.point, c.zoom), c.expected)
            << c.point.X << "," << c.point.Y << " zoom " << c.zoom;
    // A box narrower than two tolerances: TopLeft before Top.
    EXPECT_EQ(HitTestHandle({0, 0, 6, 50}, 0, {3, 0}, 1), VectorEditHandle::TopLeft);
    // Rotate before TopLeft where both reach.
    EXPECT_EQ(HitTestHandle({0, 30, 6, 40}, 0, {2, 10}, 1), VectorEditHandle::Rotate);
    // The point is only 0.25 from the left edge, yet a box half a pixel wide offers no handle.
    EXPECT_EQ(HitTestHandle({0, 0, 0.5f, 50}, 0, {0.25f, 25}, 1), VectorEditHandle::None);
    // The point is taken into the turned frame.
    EXPECT_EQ(HitTestHandle(box, Pi / 2, {50, 75}, 1), VectorEditHandle::Right);

    // The pointer is about 3.6 from the end and 3 from the line itself, so both are in reach and
    // the end point has to win over Move.
    EXPECT_EQ(HitTestLineHandle({0, 0}, {100, 0}, 20, {0, 0, 100, 0}, {98, 3}, 1, 0), VectorEditHandle::EndEndpoint);
    EXPECT_EQ(HitTestLineHandle({0, 0}, {100, 0}, 20, {0, 0, 100, 0}, {50, 9}, 1, 0), VectorEditHandle::Move);
    // Nine off the line hit with stroke 20 and misses with stroke 2: the reach of the body depends
    // on the stroke width.
    EXPECT_EQ(HitTestLineHandle({0, 0}, {100, 0}, 2, {0, 0, 100, 0}, {50, 9}, 1, 0), VectorEditHandle::None);
    EXPECT_EQ(HitTestLineHandle({0, 0}, {100, 0}, 2, {0, 0, 100, 0}, {50, -24}, 1, 0), VectorEditHandle::Rotate);
    // The pointer lies exactly on the finite start point, but one NaN coordinate rules out the
    // whole line.
    EXPECT_EQ(HitTestLineHandle({0, 0}, {NAN, 0}, 2, {0, 0, 100, 0}, {0, 0}, 1, 0), VectorEditHandle::None);
}

TEST(VectorEditOpsTest, ResizeKeepsTheAnchorAndTheMinimumSize) {
    const ShapeBox box{0, 0, 100, 50};
    // With the ratio locked, a side handle scales the other axis about its middle: width 100 to
    // 200 takes height 50 to 100, so y runs from 25 - 50 = -25 to 75. Dragging Left by 500 stops
    // at 99, one pixel short of the fixed right edge at 100. Move and a NaN delta hand the box
    // back as it was.
    const struct {
        VectorEditHandle handle;
        bool lock, centre;
        PointF delta;
        ShapeBox expected;
    } cases[] = {
        {VectorEditHandle::Left, false, true, {5, 0}, {10, 0, 90, 50}},
        {VectorEditHandle::Right, true, false, {100, 0}, {0, -25, 200, 75}},
        {VectorEditHandle::Bottom, true, false, {0, 50}, {-50, 0, 150, 100}},
        {VectorEditHandle::Left, false, false, {500, 0}, {99, 0, 100, 50}},
        {VectorEditHandle::TopLeft, false, false, {-10, -20}, {-10, -20, 100, 50}},
        {VectorEditHandle::Move, false, false, {5, 5}, box},
        {VectorEditHandle::Right, false, false, {NAN, 0}, box},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResizeBounds(c.handle, c.lock, c.centre, box, c.delta), c.expected) << static_cast<int>(c.handle);
}

TEST(VectorEditOpsTest, TransformsMoveTurnAndReEndShapes) {
    const RectShape rect = Rect(0, 0, 100, 50);
    // A quarter turn: from straight right of the centre to straight below.
    const VectorShape turned = TransformShape(VectorEditHandle::Rotate, rect, false, false, {100, 25}, {50, 75}, false);
    EXPECT_NEAR(ShapeBase(turned).Angle, Pi / 2, 1e-5);
    // Snapping 0.14 rad gives 15 degrees, 0.12 rad gives 0.
    const auto snapped = [&](float a) {
        return ShapeBase(TransformShape(VectorEditHandle::Rotate, rect, false, false, {100, 25},
                                        {50 + 50 * std::cos(a), 25 + 50 * std::sin(a)}, true))
            .Angle;
    };
    // Steps of 15 degrees change over at 7.5: 0.14 rad is about 8.0 degrees and goes up, 0.12 rad
    // is about 6.9 and goes down.
    EXPECT_NEAR(snapped(0.14f), 0.2617994f, 1e-6);
    EXPECT_NEAR(snapped(0.12f), 0, 1e-6);

    EXPECT_EQ(BoxOf(TransformShape(VectorEditHandle::Move, rect, false, false, {0, 0}, {5, -3}, false)),
              (ShapeBox{5, -3, 105, 47}));
    // End points move only line-like shapes, which may become shorter than a pixel.
    EXPECT_EQ(TransformShape(VectorEditHandle::EndEndpoint, rect, false, false, {0, 0}, {5, 5}, false),
              VectorShape(rect));
    LineShape line;
    line.X2 = 10;
    const VectorShape shortened =
        TransformShape(VectorEditHandle::EndEndpoint, line, false, false, {10, 0}, {0.5f, 0}, false);
    EXPECT_FLOAT_EQ(ShapeBase(shortened).X2, 0.5f);
    // A drag that would leave a box under one pixel keeps the shape.
    EXPECT_EQ(TransformShape(VectorEditHandle::Move, rect, false, false, {0, 0}, {INFINITY, 0}, false),
              VectorShape(rect));
    // Only the points are set and the box members keep their defaults. The same quarter-turn drag
    // that would turn a rectangle has to leave this shape equal to what it was.
    FreePathShape path;
    path.Pts = {{0, 0}, {10, 10}};
    EXPECT_EQ(TransformShape(VectorEditHandle::Rotate, path, false, false, {10, 0}, {0, 10}, false), VectorShape(path));
}

TEST(VectorEditOpsTest, AnglesAndChanges) {
    EXPECT_NEAR(NormalizeAngle(3 * Pi / 2), -Pi / 2, 1e-6);
    EXPECT_EQ(NormalizeAngle(NAN), 0);
    EXPECT_EQ(NormalizeAngle(INFINITY), 0);
    // The two angles lie 2e-5 apart across the wrap at Pi, which still counts as a change; a full
    // turn, on the next line, does not, despite float rounding.
    EXPECT_TRUE(AngleChanged(Pi - 1e-5f, -Pi + 1e-5f));
    EXPECT_FALSE(AngleChanged(0.5f, 0.5f + 2 * Pi));
    // The threshold lies between these two cases: 0.0001 is no change, 0.001 is one.
    EXPECT_FALSE(BoundsChanged({0, 0, 10, 10}, {1e-4f, 0, 10, 10}));
    EXPECT_TRUE(BoundsChanged({0, 0, 10, 10}, {0, 0, 10, 10.001f}));
    EXPECT_NEAR(PointSegmentDistance({5, 5}, {0, 0}, {10, 0}), 5, 1e-6);
    // Past the end of the segment the distance is to the end point, 3 across and 4 up, giving 5;
    // the infinite line would give 4.
    EXPECT_NEAR(PointSegmentDistance({13, 4}, {0, 0}, {10, 0}), 5, 1e-6);
    // A segment of no length is treated as a point, so there is no division by its zero length.
    EXPECT_NEAR(PointSegmentDistance({3, 4}, {0, 0}, {0, 0}), 5, 1e-6);
    // The corners are reversed on purpose: the result must come out sorted, then grown by half the
    // stroke, 4 / 2 = 2, on each side.
    RectShape stroked = Rect(10, 10, 0, 0);
    stroked.Stroke = 4;
    EXPECT_EQ(PaintedBounds(stroked), (ShapeBox{-2, -2, 12, 12}));
}

}  // namespace
}  // namespace zamo::vector
