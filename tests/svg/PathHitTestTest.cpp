/*
 * Checks hit testing against small shapes whose answers can be worked out by hand. Node and
 * segment queries take a point and a radius and report the index of what lies within it. Fill
 * queries take one subpath, or several that are tested together. Segments are numbered by their
 * start node, so a closed subpath has one more, from the last node back to the first.
 */
#include "svg/PathHitTest.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SvgPathTestUtil.h"

namespace zamo::svg {
namespace {

using namespace test;

TEST(PathHitTestTest, NodeHitsPreferPointsUnlessAskedForHandles) {
    // Node 1's point and node 0's out handle are both 1 from the query.
    SvgPathNode a = SvgPathNode::Corner(0, 0);
    // The other candidates, (0, 0) and (8, 0), are 4 away and outside the radius of 2, so the flag
    // alone decides between the tied pair.
    a.OutControl = SvgPoint{4, 1};
    const auto doc = DocumentOf({SubPathOf({a, CubicTo(4, -1, 8, 0)})});
    const auto points = PathHitTest::HitTestNode(*doc, false, {4, 0}, 2);
    ASSERT_TRUE(points.Found);
    EXPECT_EQ(points.NodeIndex, 1);
    EXPECT_EQ(points.Part, SvgNodePart::Point);
    const auto handles = PathHitTest::HitTestNode(*doc, true, {4, 0}, 2);
    EXPECT_EQ(handles.NodeIndex, 0);
    EXPECT_EQ(handles.Part, SvgNodePart::OutControl);
    // A radius of 0 finds nothing, even right on a node, and neither does a NaN query.
    EXPECT_FALSE(PathHitTest::HitTestNode(*doc, false, {0, 0}, 0).Found);
    EXPECT_FALSE(PathHitTest::HitTestNode(*doc, false, {NAN, 0}, 5).Found);
}

TEST(PathHitTestTest, SegmentHitsFindClosingEdgesAndCurves) {
    const auto triangle = DocumentOf({Polyline({{0, 0}, {10, 0}, {0, 10}}, true)});
    // Segment 2 is the closing edge from (0, 10) to (0, 0), and (0, 5) is halfway along it.
    const auto hit = PathHitTest::HitTestSegment(*triangle, {0, 5}, 1);
    ASSERT_TRUE(hit.Found);
    EXPECT_EQ(hit.SegmentIndex, 2);
    EXPECT_NEAR(hit.T, 0.5f, 1e-5f);
    EXPECT_FALSE(PathHitTest::HitTestSegment(*triangle, {0, 5}, 0).Found);

    // The top of the cubic (0,0) (0,10) (10,10) (10,0) is at (5, 7.5).
    SvgPathNode a = SvgPathNode::Corner(0, 0);
    a.OutControl = SvgPoint{0, 10};
    const auto arch = DocumentOf({SubPathOf({a, CubicTo(10, 0, 10, 10)})});
    const auto top = PathHitTest::HitTestSegment(*arch, {5, 8}, 1);
    ASSERT_TRUE(top.Found);
    EXPECT_NEAR(top.T, 0.5f, 1e-3f);
    EXPECT_NEAR(top.Distance, 0.5f, 1e-3f);
    EXPECT_NEAR(top.Point.Y, 7.5f, 1e-3f);

    // A cubic without its second control is a straight line.
    const auto broken = DocumentOf({SubPathOf({a, {{10, 0}, std::nullopt, std::nullopt, SvgSegmentKind::Cubic}})});
    // The start node still has its out handle (0, 10). It has to be ignored for the distance from
    // (5, 1) to be 1.
    EXPECT_NEAR(PathHitTest::HitTestSegment(*broken, {5, 1}, 2).Distance, 1, 1e-5f);
}

TEST(PathHitTestTest, FlattenSamplesCurvesSixteenTimes) {
    EXPECT_EQ(PathHitTest::Flatten(Polyline({{0, 0}, {1, 0}, {2, 1}})).size(), 3u);
    SvgPathNode a = SvgPathNode::Corner(0, 0);
    a.OutControl = SvgPoint{0, 10};
    const auto pts = PathHitTest::Flatten(SubPathOf({a, CubicTo(10, 0, 10, 10)}));
    ASSERT_EQ(pts.size(), 17u);
    EXPECT_EQ(pts.back(), (SvgPoint{10, 0}));
    // A curved closing segment adds its samples, a straight one nothing.
    SvgPathNode c0{{0, 0}, SvgPoint{-5, 0}, std::nullopt, SvgSegmentKind::Cubic};
    // The kind and in handle on node 0 belong to the segment that arrives there, the closing one:
    // 2 nodes and 16 samples make 18.
    SvgPathNode c1 = SvgPathNode::Corner(10, 0);
    c1.OutControl = SvgPoint{15, 0};
    EXPECT_EQ(PathHitTest::Flatten(SubPathOf({c0, c1}, true)).size(), 18u);
    EXPECT_EQ(PathHitTest::Flatten(Square(0, 0, 1)).size(), 4u);
}

TEST(PathHitTestTest, FillRulesOnSquaresAndAStar) {
    const SvgSubPath cw = Square(0, 0, 10);
    const SvgSubPath ccw = Polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
    for (const auto& s : {cw, ccw})
        for (const auto rule : {SvgFillRule::EvenOdd, SvgFillRule::NonZero})
            EXPECT_TRUE(PathHitTest::FillContains(s, rule, {5, 5}));
    // A five-pointed star joining every second point of a pentagon.
    std::vector<SvgPathNode> star;
    for (int i = 0; i < 5; ++i) {
        // i * 2 % 5 visits the corners as 0, 2, 4, 1, 3, so the outline runs twice round the
        // centre. That winding of 2 is even, hence outside for EvenOdd, but not zero, hence inside
        // for NonZero.
        const double a = (i * 2 % 5) * 2 * M_PI / 5 - M_PI / 2;
        star.push_back(SvgPathNode::Corner(static_cast<float>(50 * std::cos(a)), static_cast<float>(50 * std::sin(a))));
    }
    const SvgSubPath s = SubPathOf(star, true);
    EXPECT_FALSE(PathHitTest::FillContains(s, SvgFillRule::EvenOdd, {0, 0}));
    EXPECT_TRUE(PathHitTest::FillContains(s, SvgFillRule::NonZero, {0, 0}));
    // An open subpath counts as closed; two points contain nothing.
    EXPECT_TRUE(PathHitTest::FillContains(Polyline({{0, 0}, {10, 0}, {10, 10}}), SvgFillRule::NonZero, {8, 2}));
    EXPECT_FALSE(PathHitTest::FillContains(Polyline({{0, 0}, {10, 10}}), SvgFillRule::NonZero, {5, 5}));
    // Together, an inner square wound the other way is a hole.
    const std::vector<SvgSubPath> donut{Square(0, 0, 10), Polyline({{3, 3}, {3, 7}, {7, 7}, {7, 3}}, true)};
    // At (5, 5) the two windings cancel to 0; (1, 5) lies in the outer square alone.
    EXPECT_FALSE(PathHitTest::FillContains(donut, SvgFillRule::NonZero, {5, 5}));
    EXPECT_TRUE(PathHitTest::FillContains(donut, SvgFillRule::NonZero, {1, 5}));
}

}  // namespace
}  // namespace zamo::svg
