#include "svg/PathOffsetOps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SvgPathTestUtil.h"
#include "core/Errors.h"

namespace zamo::svg {
namespace {

using namespace test;

std::vector<SvgPoint> PointsOf(const SvgSubPath& s) {
    std::vector<SvgPoint> p;
    for (const auto& n : *s.Nodes) p.push_back(n.Point);
    return p;
}

TEST(PathOffsetOpsTest, ClosedShapesGrowAndShrinkWhateverTheirDirection) {
    for (const SvgSubPath& square : {Square(0, 0, 10), SvgGeometry::Reverse(Square(0, 0, 10))}) {
        const auto doc = DocumentOf({square});
        const auto grown = PathOffsetOps::Offset(doc, 2);
        ASSERT_NE(grown, doc);
        EXPECT_EQ(SvgGeometry::GetBounds(*grown->SubPaths), (SvgBounds{-2, -2, 12, 12}));
        const auto shrunk = PathOffsetOps::Offset(doc, -2);
        EXPECT_EQ(SvgGeometry::GetBounds(*shrunk->SubPaths), (SvgBounds{2, 2, 8, 8}));
        // Turned inside out it is left out; exactly collapsed it stays.
        EXPECT_EQ(PathOffsetOps::Offset(doc, -6), doc);
        const auto point = PathOffsetOps::Offset(doc, -5);
        ASSERT_EQ(point->SubPaths->size(), 1u);
        EXPECT_EQ(SvgGeometry::GetBounds(*point->SubPaths), (SvgBounds{5, 5, 5, 5}));
    }
    const auto doc = DocumentOf({Square(0, 0, 10)});
    EXPECT_EQ(PathOffsetOps::Offset(doc, 0), doc);
    EXPECT_EQ(PathOffsetOps::Offset(doc, NAN), doc);
    EXPECT_THROW(PathOffsetOps::Offset(nullptr, 1), ArgumentNullError);
}

TEST(PathOffsetOpsTest, OpenPolylinesAndUnusableSubpaths) {
    const auto doc = DocumentOf({Polyline({{0, 0}, {10, 0}}), Polyline({{3, 3}})});
    const auto offset = PathOffsetOps::Offset(doc, 3);
    ASSERT_EQ(offset->SubPaths->size(), 1u);
    EXPECT_EQ(PointsOf((*offset->SubPaths)[0]), (std::vector<SvgPoint>{{0, 3}, {10, 3}}));
    // A hairpin offsets along the incoming normal only.
    const auto hairpin = PathOffsetOps::Offset(DocumentOf({Polyline({{0, 0}, {10, 0}, {0, 0.0f}})}), 1);
    EXPECT_EQ(PointsOf((*hairpin->SubPaths)[0])[1], (SvgPoint{10, 1}));
    // Points that are not finite are passed over.
    const auto broken = PathOffsetOps::Offset(DocumentOf({Polyline({{0, 0}, {NAN, 4}, {10, 0}})}), 3);
    EXPECT_EQ(PointsOf((*broken->SubPaths)[0]), (std::vector<SvgPoint>{{0, 3}, {10, 3}}));
    // Curves come back as corner polylines.
    SvgPathNode a = SvgPathNode::Corner(0, 0);
    a.OutControl = SvgPoint{0, 10};
    const auto curved = PathOffsetOps::Offset(DocumentOf({SubPathOf({a, CubicTo(10, 0, 10, 10)})}), 1);
    EXPECT_EQ((*curved->SubPaths)[0].NodeCount(), 17u);
    EXPECT_FALSE(curved->HasCurves());
}

TEST(PathOffsetOpsTest, RdpKeepsWhatLeavesTheChord) {
    const SvgSubPath run = Polyline({{0, 0}, {5, 0.5f}, {10, 0}, {15, 3}, {20, 0}});
    EXPECT_EQ(PointsOf(PathOffsetOps::SimplifyRdp(run, 1)), (std::vector<SvgPoint>{{0, 0}, {10, 0}, {15, 3}, {20, 0}}));
    for (float bad : {0.0f, -1.0f, NAN, INFINITY}) EXPECT_TRUE(Same(PathOffsetOps::SimplifyRdp(run, bad), run));

    // A curve's end node and the node before it stay.
    SvgPathNode b = SvgPathNode::Corner(2, 0.1f);
    b.OutControl = SvgPoint{3, 5};
    const SvgSubPath curved =
        SubPathOf({SvgPathNode::Corner(0, 0), SvgPathNode::Corner(1, 0.05f), b, CubicTo(6, 0, 5, 5),
                   SvgPathNode::Corner(7, 0.01f), SvgPathNode::Corner(9, 0)});
    const auto kept = PointsOf(PathOffsetOps::SimplifyRdp(curved, 1));
    EXPECT_EQ(kept, (std::vector<SvgPoint>{{0, 0}, {2, 0.1f}, {6, 0}, {7, 0.01f}, {9, 0}}));

    // A long jagged run, split one node at a time, needs no deep recursion.
    std::vector<SvgPathNode> zigzag;
    for (int i = 0; i < 10000; ++i) zigzag.push_back(SvgPathNode::Corner(static_cast<float>(i), (i % 2) * 5.0f));
    EXPECT_EQ(PathOffsetOps::SimplifyRdp(SubPathOf(zigzag), 1).NodeCount(), 10000u);
    EXPECT_EQ(PathOffsetOps::SimplifyRdp(SubPathOf(zigzag), 6).NodeCount(), 2u);

    const auto doc = DocumentOf({run, Square(0, 0, 1)});
    const auto simpler = PathOffsetOps::SimplifyRdp(doc, 1);
    EXPECT_NE(simpler, doc);
    EXPECT_EQ((*simpler->SubPaths)[1].Nodes, (*doc->SubPaths)[1].Nodes);
    EXPECT_EQ(PathOffsetOps::SimplifyRdp(doc, 0.01f), doc);
}

TEST(PathOffsetOpsTest, FitCurvesReplacesRunsThatOneCubicMatches) {
    std::vector<SvgPathNode> quarter;
    for (int i = 0; i <= 4; ++i) {
        const double a = i * M_PI / 8;
        quarter.push_back(
            SvgPathNode::Corner(static_cast<float>(100 * std::cos(a)), static_cast<float>(100 * std::sin(a))));
    }
    const SvgSubPath arc = SubPathOf(quarter);
    EXPECT_TRUE(Same(PathOffsetOps::FitCurves(arc, 1), arc));
    const SvgSubPath fitted = PathOffsetOps::FitCurves(arc, 5);
    ASSERT_EQ(fitted.NodeCount(), 2u);
    EXPECT_EQ((*fitted.Nodes)[1].SegmentKind, SvgSegmentKind::Cubic);
    EXPECT_TRUE((*fitted.Nodes)[0].OutControl && (*fitted.Nodes)[1].InControl);

    const SvgSubPath straight = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const SvgSubPath zigzag = Polyline({{0, 0}, {1, 5}, {2, -5}, {3, 0}});
    const SvgSubPath triangle = Polyline({{0, 0}, {5, 0}, {0, 5}}, true);
    for (const SvgSubPath& same : {straight, zigzag, triangle})
        EXPECT_TRUE(Same(PathOffsetOps::FitCurves(same, 0.5f), same));
    const auto doc = DocumentOf({arc});
    EXPECT_EQ(PathOffsetOps::FitCurves(doc, 1), doc);
    EXPECT_NE(PathOffsetOps::FitCurves(doc, 5), doc);
}

}  // namespace
}  // namespace zamo::svg
