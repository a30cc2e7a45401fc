/*
 * Checks the outlines built for vector shapes, one point list per contour, and the boxes those
 * outlines cover. OutlinePoints gets shapes with ordinary and damaged members and is compared by
 * contour sizes and by a few known corners. RenderedBounds is then held to the extent of such
 * points, or to no box at all where a coordinate is not finite or there is nothing to draw. SVG
 * shapes get their points from an installed flattener, so their test installs one first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "svg/SvgVectorFlattener.h"
#include "vector/ShapeOutlines.h"
#include "vector/VectorTestSupport.h"

namespace zamo::vector {
namespace {

using test::Boxed;

using VectorOps::OutlinePoints;
using VectorOps::RenderedBounds;

constexpr float Pi = std::numbers::pi_v<float>;

float Distance(PointF a, PointF b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Compares the number of points in each contour, in order. A circle in a 100 x 60 box has radii 50
// and 30 and so 6 x (50 + 30) = 480 points; a star alternates outer and inner points, so its 10
// stand for five spikes.
TEST(ShapeOutlinesTest, OutlineCountsByKind) {
    auto rect = Boxed<RectShape>(0, 0, 100, 50);
    auto rounded = rect;
    // A 100 x 50 box has no room for this radius; the clamped corners still give four arcs of 9
    // points, 36 in all.
    rounded.Radius = 400;
    auto polygon = Boxed<PolygonShape>(0, 0, 100, 100);
    polygon.Sides = 2;
    auto hundred = polygon;
    hundred.Sides = 100;
    auto huge = polygon;
    // Taken literally this asks for four billion vertices; the outline stops at
    // MaxOutlineVertices.
    huge.Sides = 4000000000u;
    auto star = Boxed<StarShape>(0, 0, 100, 100);
    auto noPoints = star;
    noPoints.Points = 0;
    FreePathShape onePoint;
    onePoint.Pts = {{1, 1}};
    FreePathShape path;
    path.Pts = {{1, 1}, {5, 5}, {9, 1}};
    path.Angle = 1;
    const struct {
        const char* name;
        VectorShape shape;
        std::vector<size_t> counts;
    } cases[] = {
        {"rect", rect, {4}},
        {"rounded rect clamps its radius", rounded, {36}},
        {"circle", Boxed<CircleShape>(0, 0, 100, 60), {480}},
        {"polygon of 2 sides", polygon, {3}},
        {"polygon of 100 sides", hundred, {100}},
        {"corrupt side count", huge, {VectorOps::MaxOutlineVertices}},
        {"star", star, {10}},
        {"star without points", noPoints, {}},
        {"rhombus", Boxed<RhombusShape>(0, 0, 10, 10), {4}},
        {"cylinder", Boxed<CylinderShape>(0, 0, 100, 100), {720, 4}},
        {"heart", Boxed<HeartShape>(0, 0, 10, 10), {32}},
        {"bubble", Boxed<BubbleShape>(0, 0, 10, 10), {59}},
        {"gear", Boxed<GearShape>(0, 0, 100, 100), {16, 150}},
        {"cross", Boxed<CrossShape>(0, 0, 10, 10), {12}},
        {"crescent", Boxed<CrescentShape>(0, 0, 10, 10), {130}},
        {"bolt", Boxed<BoltShape>(0, 0, 10, 10), {6}},
        {"four-way arrow", Boxed<Arrow4Shape>(0, 0, 10, 10), {16}},
        {"line", Boxed<LineShape>(0, 0, 10, 10), {2}},
        {"free path of one point", onePoint, {}},
        {"free path", path, {3}},
    };
    for (const auto& c : cases) {
        const Outline outline = OutlinePoints(c.shape);
        // One empty contour would give {0} and not match {}, so a shape with nothing to draw must
        // return no contours rather than an empty one.
        std::vector<size_t> counts;
        for (const PointList& list : outline) counts.push_back(list.size());
        EXPECT_EQ(counts, c.counts) << c.name;
    }
    // A free path is never turned by its angle.
    EXPECT_EQ(OutlinePoints(path)[0], path.Pts);
}

TEST(ShapeOutlinesTest, StarAndArrowGeometry) {
    auto star = Boxed<StarShape>(0, 0, 100, 100);
    // A ratio of 0 is raised to a tenth: the outer points lie 50 from the centre and the inner
    // ones 0.1 x 50 = 5.
    star.InnerRadius = 0;
    const PointList points = OutlinePoints(star)[0];
    EXPECT_NEAR(Distance(points[0], {50, 50}), 50, 1e-4);
    EXPECT_NEAR(Distance(points[1], {50, 50}), 5, 1e-4);
    EXPECT_NEAR(points[0].Y, 0, 1e-4);  // the first point is at the top

    // A head longer than the arrow leaves no shaft.
    auto arrow = Boxed<ArrowShape>(0, 0, 100, 0);
    arrow.Stroke = 2;
    arrow.Thick = true;
    const Outline full = OutlinePoints(arrow);
    ASSERT_EQ(full.size(), 2u);
    // The second contour is the head, tip first and then its two base corners, so the midpoint of
    // the base lies 15 cos 30, about 13, behind the tip.
    EXPECT_NEAR(full[1][0].X - (full[1][1].X + full[1][2].X) / 2, 15 * std::cos(Pi / 6), 1e-3);
    auto stub = Boxed<ArrowShape>(0, 0, 2, 0);
    stub.Stroke = 10;
    EXPECT_EQ(OutlinePoints(stub).size(), 2u);  // the head is behind the tail: shaft reversed, still drawn
    auto degenerate = Boxed<ArrowShape>(0, 0, 5, 0);
    // Solves for the stroke at which the head, 3 x 1.8 x stroke x cos 30 deep, is exactly as long
    // as the arrow. The shaft then has no length and only the head's contour is left.
    degenerate.Stroke = 5.0f / (3 * 1.8f * std::cos(Pi / 6));
    EXPECT_EQ(OutlinePoints(degenerate).size(), 1u);
}

// The bolt keeps the direction its box was drawn in: from x 100 to 0, a point at x lands at 100 -
// x with y unchanged. The order of the points stays the same too, which lets the two lists be
// compared by index.
TEST(ShapeOutlinesTest, BoltDrawnBackwardsIsMirrored) {
    const Outline forward = OutlinePoints(Boxed<BoltShape>(0, 0, 100, 100));
    const Outline backward = OutlinePoints(Boxed<BoltShape>(100, 0, 0, 100));
    ASSERT_EQ(forward[0].size(), backward[0].size());
    for (size_t i = 0; i < forward[0].size(); ++i) {
        EXPECT_FLOAT_EQ(backward[0][i].X, 100 - forward[0][i].X);
        EXPECT_FLOAT_EQ(backward[0][i].Y, forward[0][i].Y);
    }
}

TEST(ShapeOutlinesTest, RenderedBoundsCoverWhatTheShapePaints) {
    auto turned = Boxed<RectShape>(0, 0, 100, 100);
    // An eighth of a turn about the centre (50, 50) puts the corners half a diagonal away, 50 x
    // sqrt 2 or about 70.7, so x runs from -20.7 to 120.7.
    turned.Angle = Pi / 4;
    const auto box = RenderedBounds(turned);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->X1, 50 - 50 * std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(box->X2, 50 + 50 * std::sqrt(2.0f), 1e-3);

    // The bubble's tail hangs below its box: with centre y 25 and half height 25 it ends at 25 +
    // 35 = 60, not at 50.
    const auto bubble = RenderedBounds(Boxed<BubbleShape>(0, 0, 100, 50));
    ASSERT_TRUE(bubble);
    EXPECT_FLOAT_EQ(bubble->Y2, 25 + 1.4f * 25);

    // The head of a thick arrow reaches sideways past its flat box.
    auto arrow = Boxed<ArrowShape>(0, 50, 100, 50);
    // The head's sides are 3 x 1.8 x 10 = 54 long and its base is as wide, so it reaches 27 either
    // side of y 50.
    arrow.Stroke = 10;
    const auto head = RenderedBounds(arrow);
    ASSERT_TRUE(head);
    EXPECT_NEAR(head->Y1, 50 - 27, 1e-3);
    EXPECT_NEAR(head->Y2, 50 + 27, 1e-3);

    FreePathShape path;
    path.Pts = {{5, 9}, {-3, 2}};
    path.Angle = 2;
    EXPECT_EQ(RenderedBounds(path), (ShapeBox{-3, 2, 5, 9}));
    // One bad point voids the whole box; it is not skipped in favour of the finite points.
    path.Pts.push_back({NAN, 0});
    EXPECT_FALSE(RenderedBounds(path));
    EXPECT_FALSE(RenderedBounds(FreePathShape{}));
    EXPECT_FALSE(RenderedBounds(Boxed<RectShape>(0, 0, INFINITY, 10)));
    EXPECT_FALSE(RenderedBounds(Boxed<CircleShape>(NAN, 0, 10, 10)));
    EXPECT_FALSE(RenderedBounds(SvgShape{}));
}

TEST(ShapeOutlinesTest, SvgShapesFlattenTheirPathOntoTheBox) {
    svg::InstallVectorPathFlattener();
    auto shape = Boxed<SvgShape>(10, 20, 110, 70);
    // The 10 x 10 view box is stretched onto 100 x 50, by 10 across and 5 down, so (10, 10) lands
    // at (10 + 100, 20 + 50).
    shape.Svg = R"(<svg viewBox="0 0 10 10"><path d="M0 0 L10 0 L10 10 Z"/></svg>)";
    const Outline outline = OutlinePoints(shape);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0][0], (PointF{10, 20}));
    EXPECT_EQ(outline[0][2], (PointF{110, 70}));
    EXPECT_EQ(RenderedBounds(shape), (ShapeBox{10, 20, 110, 70}));
    // The line command lacks its coordinates and the svg element is never closed. What comes back
    // is left open; only throwing is ruled out.
    shape.Svg = "<svg><path d=\"M 0 0 L\"/>";
    EXPECT_NO_THROW(OutlinePoints(shape));
    EXPECT_NO_THROW(RenderedBounds(shape));
}

}  // namespace
}  // namespace zamo::vector
