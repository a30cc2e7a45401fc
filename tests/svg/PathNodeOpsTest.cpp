/*
 * Checks the operations that edit subpaths and documents by returning a result to compare with the
 * input. A refused edit is expected to hand back its input, which is mostly checked with Same;
 * ScissorsAtNode returns an empty list instead, and a null document throws. A segment's kind and
 * in handle sit on its end node and its out handle on its start node, so an edit at one node often
 * touches its neighbours. At compares shapes before and after an edit by evaluating points on a
 * segment.
 */
#include "svg/PathNodeOps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SvgPathTestUtil.h"
#include "core/Errors.h"
#include "svg/PathHitTest.h"

namespace zamo::svg {
namespace {

using namespace test;
using PathNodeOps::SvgNodeKind;

SvgSubPath OneCubic() {
    SvgPathNode a = SvgPathNode::Corner(0, 0);
    a.OutControl = SvgPoint{0, 10};
    return SubPathOf({a, CubicTo(10, 0, 10, 10)});
}

SvgPoint At(const SvgSubPath& s, int segment, float t) {
    PathNodeOps::Segment seg;
    EXPECT_TRUE(PathNodeOps::TryGetSegment(s, segment, seg));
    return PathHitTest::EvaluateSegment(seg.Kind, seg.FirstControl, seg.SecondControl, seg.Start, seg.End, t);
}

TEST(PathNodeOpsTest, SegmentsFollowTheEndNodeConvention) {
    PathNodeOps::Segment seg;
    // One node makes no segment, even when closed. Otherwise a closed subpath has as many segments
    // as nodes and an open one has one fewer.
    EXPECT_EQ(PathNodeOps::SegmentCount(Polyline({{0, 0}}, true)), 0);
    EXPECT_FALSE(PathNodeOps::TryGetSegment(Polyline({{0, 0}}, true), 0, seg));
    EXPECT_EQ(PathNodeOps::SegmentCount(Square(0, 0, 1)), 4);
    EXPECT_EQ(PathNodeOps::SegmentCount(Polyline({{0, 0}, {1, 0}, {2, 0}})), 2);
    ASSERT_TRUE(PathNodeOps::TryGetSegment(Square(0, 0, 1), 3, seg));
    EXPECT_EQ(seg.Start, (SvgPoint{0, 1}));
    EXPECT_EQ(seg.End, (SvgPoint{0, 0}));
    ASSERT_TRUE(PathNodeOps::TryGetSegment(OneCubic(), 0, seg));
    EXPECT_EQ(seg.Kind, SvgSegmentKind::Cubic);
    EXPECT_EQ(*seg.FirstControl, (SvgPoint{0, 10}));
    EXPECT_EQ(*seg.SecondControl, (SvgPoint{10, 10}));
}

TEST(PathNodeOpsTest, InsertingSplitsCurvesWithoutChangingTheirShape) {
    const SvgSubPath cubic = OneCubic();
    const SvgSubPath split = PathNodeOps::InsertNodeOnSegment(cubic, 0, 0.5f);
    ASSERT_EQ(split.NodeCount(), 3u);
    for (float t : {0.0f, 0.1f, 0.3f, 0.5f}) {
        // A split at 0.5 gives each half its own 0 to 1 range, so t maps to t * 2: the whole curve
        // at 0.3 matches the first half at 0.6, and at 0.8 the second half at 0.6.
        const SvgPoint whole = At(cubic, 0, t), half = At(split, 0, t * 2);
        EXPECT_NEAR(whole.X, half.X, 1e-4f);
        EXPECT_NEAR(whole.Y, half.Y, 1e-4f);
        const SvgPoint whole2 = At(cubic, 0, 0.5f + t), half2 = At(split, 1, t * 2);
        EXPECT_NEAR(whole2.X, half2.X, 1e-4f);
        EXPECT_NEAR(whole2.Y, half2.Y, 1e-4f);
    }
    // t below 0 inserts at the start point.
    EXPECT_EQ((*PathNodeOps::InsertNodeOnSegment(cubic, 0, -3).Nodes)[1].Point, (SvgPoint{0, 0}));

    // A quadratic keeps its end node and takes the control from the new node.
    SvgPathNode q0 = SvgPathNode::Corner(0, 0);
    q0.OutControl = SvgPoint{5, 10};
    const SvgSubPath quad = SubPathOf({q0, {{10, 0}, std::nullopt, std::nullopt, SvgSegmentKind::Quadratic}});
    const SvgSubPath qs = PathNodeOps::InsertNodeOnSegment(quad, 0, 0.5f);
    EXPECT_EQ((*qs.Nodes)[1].SegmentKind, SvgSegmentKind::Quadratic);
    EXPECT_NEAR(At(qs, 1, 1).X, 10, 1e-5f);
    EXPECT_NEAR(At(quad, 0, 0.75f).Y, At(qs, 1, 0.5f).Y, 1e-4f);

    // The cubic closing segment of a closed subpath gets its node at the end.
    std::vector<SvgPathNode> nodes{{{0, 0}, SvgPoint{-5, 5}, std::nullopt, SvgSegmentKind::Cubic},
                                   SvgPathNode::Corner(10, 0),
                                   SvgPathNode::Corner(10, 10),
                                   SvgPathNode::Corner(0, 10)};
    nodes[3].OutControl = SvgPoint{-5, 10};
    const SvgSubPath closed = SubPathOf(nodes, true);
    // Segment 3 ends at node 0, so its new node goes after the last one and node 0's in handle
    // shrinks from (-5, 5) to halfway, (-2.5, 2.5).
    const SvgSubPath inserted = PathNodeOps::InsertNodeOnSegment(closed, 3, 0.5f);
    ASSERT_EQ(inserted.NodeCount(), 5u);
    EXPECT_NE((*inserted.Nodes)[0].InControl, (*closed.Nodes)[0].InControl);

    // Segment 1 does not exist in a one-segment path, and NaN is refused rather than clamped the
    // way -3 is, so both calls change nothing.
    for (const SvgSubPath& refused :
         {PathNodeOps::InsertNodeOnSegment(cubic, 1, 0.5f), PathNodeOps::InsertNodeOnSegment(cubic, 0, NAN)})
        EXPECT_TRUE(Same(refused, cubic));
}

TEST(PathNodeOpsTest, DeletingReconcilesTheMergedSegment) {
    // Deleting is refused where it would leave a closed subpath with two nodes or an open one with
    // one.
    const SvgSubPath triangle = Polyline({{0, 0}, {1, 0}, {0, 1}}, true);
    EXPECT_TRUE(Same(PathNodeOps::DeleteNode(triangle, 0), triangle));
    const SvgSubPath two = Polyline({{0, 0}, {1, 0}});
    EXPECT_TRUE(Same(PathNodeOps::DeleteNode(two, 1), two));

    // Deleting node 0 makes node 1 a plain start.
    SvgPathNode a = SvgPathNode::Corner(0, 0);
    a.OutControl = SvgPoint{1, 1};
    const SvgSubPath open = SubPathOf({a, CubicTo(5, 0, 4, 1), SvgPathNode::Corner(9, 0)});
    // Node 1 was reached by a cubic. As the first node of an open subpath nothing reaches it, so
    // its kind and in handle are reset.
    const auto first = (*PathNodeOps::DeleteNode(open, 0).Nodes)[0];
    EXPECT_EQ(first.SegmentKind, SvgSegmentKind::Line);
    EXPECT_FALSE(first.InControl);

    // A line in and a cubic out merge into a straight segment.
    SvgPathNode mid = SvgPathNode::Corner(5, 0);
    mid.OutControl = SvgPoint{6, 2};
    const SvgSubPath mixed = SubPathOf({SvgPathNode::Corner(0, 0), mid, CubicTo(10, 0, 9, 2)});
    const auto merged = *PathNodeOps::DeleteNode(mixed, 1).Nodes;
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[1].SegmentKind, SvgSegmentKind::Line);
    EXPECT_FALSE(merged[1].InControl);
    EXPECT_FALSE(merged[0].OutControl);
}

TEST(PathNodeOpsTest, MovesAndHandleDrags) {
    const SvgSubPath cubic = OneCubic();
    EXPECT_TRUE(Same(PathNodeOps::MoveNode(cubic, 0, 0, 0), cubic));
    EXPECT_TRUE(Same(PathNodeOps::MoveNodeTo(cubic, 1, 10, 0), cubic));
    EXPECT_TRUE(Same(PathNodeOps::MoveNode(cubic, 0, NAN, 1), cubic));
    const auto moved = (*PathNodeOps::MoveNode(cubic, 1, 2, 3).Nodes)[1];
    EXPECT_EQ(moved.Point, (SvgPoint{12, 3}));
    // Handles travel with their node: (10, 10) moves by (2, 3) as well.
    EXPECT_EQ(*moved.InControl, (SvgPoint{12, 13}));
    EXPECT_FALSE(moved.OutControl);

    // The in handle of a node reached by a line does not exist to drag.
    const SvgSubPath line = Polyline({{0, 0}, {10, 0}});
    EXPECT_TRUE(Same(PathNodeOps::MoveControlPoint(line, 1, false, false, 3, 3), line));
    // The out handle of a node that starts a curve can be created.
    SvgPathNode s = SvgPathNode::Smooth(5, 0, 4, 0, 6, 0);
    const SvgSubPath smooth = SubPathOf({SvgPathNode::Corner(0, 0), s, CubicTo(10, 0, 9, 0)});
    // The first flag picks the out handle and the second mirrors the other one through the node:
    // (7, 1) about (5, 0) is (3, -1). Its length changes too, from 1 to that of the dragged
    // handle.
    const auto mirrored = (*PathNodeOps::MoveControlPoint(smooth, 1, true, true, 7, 1).Nodes)[1];
    EXPECT_EQ(*mirrored.OutControl, (SvgPoint{7, 1}));
    EXPECT_EQ(*mirrored.InControl, (SvgPoint{3, -1}));
}

TEST(PathNodeOpsTest, ConvertingSegmentsAndClassifyingNodes) {
    const SvgSubPath line = Polyline({{0, 0}, {9, 3}});
    const SvgSubPath cubic = PathNodeOps::ConvertSegment(line, 0, SvgSegmentKind::Cubic);
    // A line becomes a cubic with its controls at one and two thirds, (3, 1) and (6, 2).
    EXPECT_EQ(*(*cubic.Nodes)[0].OutControl, (SvgPoint{3, 1}));
    EXPECT_NEAR((*cubic.Nodes)[1].InControl->X, 6, 1e-5f);
    const SvgSubPath quad = PathNodeOps::ConvertSegment(cubic, 0, SvgSegmentKind::Quadratic);
    // The single control lies midway between the two cubic ones, at (4.5, 1.5). It sits on the
    // start node, so the end node's in handle is cleared.
    EXPECT_NEAR((*quad.Nodes)[0].OutControl->X, 4.5f, 1e-5f);
    EXPECT_NEAR((*quad.Nodes)[0].OutControl->Y, 1.5f, 1e-5f);
    EXPECT_FALSE((*quad.Nodes)[1].InControl);
    EXPECT_TRUE(Same(PathNodeOps::ConvertSegment(line, 0, SvgSegmentKind::Line), line));

    // The in handle points left by inLength and the out handle ends at (outLength, bendY). Lengths
    // 0.009 apart still pass as equal while 0.02 does not, and a handle of 0.0000005 is too short
    // to make the node smooth.
    struct Case {
        float inLength, outLength, bendY;
        SvgNodeKind expected;
    } cases[] = {
        {10, 10.009f, 0, SvgNodeKind::Symmetric},
        {10, 10.02f, 0, SvgNodeKind::Smooth},
        {0.0000005f, 10, 0, SvgNodeKind::Corner},
        {10, 10, 3, SvgNodeKind::Corner},
    };
    for (const Case& c : cases) {
        const SvgSubPath s =
            SubPathOf({SvgPathNode::Smooth(0, 0, -c.inLength, 0, c.outLength, c.bendY), SvgPathNode::Corner(20, 0)});
        EXPECT_EQ(PathNodeOps::ClassifyNode(s, 0), c.expected) << c.inLength << " " << c.outLength;
    }
}

TEST(PathNodeOpsTest, ConvertingNodesRoundsCornersAndKeepsStraightRuns) {
    const SvgSubPath run = Polyline({{0, 0}, {5, 0}, {10, 0}});
    const SvgSubPath smooth = PathNodeOps::ConvertNode(run, 1, SvgNodeKind::Smooth);
    const auto& n = *smooth.Nodes;
    // Each handle is a third of its 5-long segment, 1.6667, which is why the node classifies as
    // Symmetric although Smooth was asked for.
    EXPECT_NEAR(n[1].InControl->X, 3.3333f, 1e-3f);
    EXPECT_NEAR(n[1].OutControl->X, 6.6667f, 1e-3f);
    EXPECT_EQ(n[2].SegmentKind, SvgSegmentKind::Cubic);
    // A cubic needs both controls and the neighbours had none, so each takes the point of node 1's
    // handle on its side.
    EXPECT_EQ(*n[2].InControl, *n[1].OutControl);
    EXPECT_EQ(*n[0].OutControl, *n[1].InControl);
    EXPECT_EQ(PathNodeOps::ClassifyNode(smooth, 1), SvgNodeKind::Symmetric);
    EXPECT_NEAR(At(smooth, 0, 0.5f).Y, 0, 1e-6f);

    // An end node of an open subpath has a segment on one side only, so it gets one handle and
    // still classifies as a corner.
    const SvgSubPath end = PathNodeOps::ConvertNode(run, 2, SvgNodeKind::Smooth);
    EXPECT_TRUE((*end.Nodes)[2].InControl);
    EXPECT_FALSE((*end.Nodes)[2].OutControl);
    EXPECT_EQ(PathNodeOps::ClassifyNode(end, 2), SvgNodeKind::Corner);
    EXPECT_TRUE(Same(PathNodeOps::ConvertNode(end, 2, SvgNodeKind::Corner), end));
    const SvgSubPath lone = Polyline({{1, 1}});
    EXPECT_TRUE(Same(PathNodeOps::ConvertNode(lone, 0, SvgNodeKind::Smooth), lone));
}

TEST(PathNodeOpsTest, ClosingOpeningJoiningAndCutting) {
    const SvgSubPath ring = Polyline({{0, 0}, {5, 0}, {5, 5}, {0, 0}});
    // The last node repeats the first and is merged into it, 4 to 3. The next path keeps its three
    // nodes, since merging would leave two, and a NaN tolerance merges nothing.
    EXPECT_EQ(PathNodeOps::CloseSubPath(ring, 0).NodeCount(), 3u);
    EXPECT_EQ(PathNodeOps::CloseSubPath(Polyline({{0, 0}, {5, 0}, {0, 0}}), 1).NodeCount(), 3u);
    EXPECT_EQ(PathNodeOps::CloseSubPath(ring, NAN).NodeCount(), 4u);

    const SvgSubPath square = Square(0, 0, 4);
    // Opening adds a copy of the start at the end so that the closing edge is kept; closing with
    // tolerance 0 undoes it node for node.
    const SvgSubPath opened = PathNodeOps::OpenSubPath(square);
    EXPECT_FALSE(opened.Closed);
    EXPECT_EQ(opened.NodeCount(), 5u);
    const SvgSubPath back = PathNodeOps::CloseSubPath(opened, 0);
    ASSERT_EQ(back.NodeCount(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ((*back.Nodes)[i], (*square.Nodes)[i]);
    EXPECT_EQ(PathNodeOps::OpenSubPath(Polyline({{0, 0}, {1, 0}}, true)).NodeCount(), 3u);

    // The second path's start (9, 9) gives way to the first path's end (2, 0), so 3 + 4 nodes
    // become 6.
    const SvgSubPath joined =
        PathNodeOps::JoinSubPaths(Polyline({{0, 0}, {1, 0}, {2, 0}}), Polyline({{9, 9}, {3, 0}, {4, 0}, {5, 0}}));
    ASSERT_EQ(joined.NodeCount(), 6u);
    EXPECT_EQ((*joined.Nodes)[2].Point, (SvgPoint{2, 0}));
    EXPECT_TRUE(Same(PathNodeOps::JoinSubPaths(square, ring), square));

    // The cut node ends one piece and starts the other, so 4 nodes become 2 + 3. At an end node
    // there is nothing to cut off, hence the empty lists below.
    const auto cut = PathNodeOps::ScissorsAtNode(Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), 1);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].NodeCount(), 2u);
    EXPECT_EQ(cut[1].NodeCount(), 3u);
    EXPECT_TRUE(PathNodeOps::ScissorsAtNode(Polyline({{0, 0}, {1, 0}, {2, 0}}), 0).empty());
    EXPECT_TRUE(PathNodeOps::ScissorsAtNode(Polyline({{0, 0}, {1, 0}}), 1).empty());
    // A closed subpath is cut into a single piece with the cut node at both ends, here 2 nodes
    // from one.
    const auto ringCut = PathNodeOps::ScissorsAtNode(Polyline({{7, 7}}, true), 0);
    ASSERT_EQ(ringCut.size(), 1u);
    EXPECT_EQ(ringCut[0].NodeCount(), 2u);
}

TEST(PathNodeOpsTest, BuildingSubPathsAndDocuments) {
    EXPECT_EQ(PathNodeOps::StartSubPath({1, 2}).NodeCount(), 1u);
    EXPECT_EQ(PathNodeOps::StartSubPath({NAN, 2}).NodeCount(), 0u);
    const SvgSubPath s = PathNodeOps::AppendNode(PathNodeOps::StartSubPath({0, 0}), {3, 4});
    EXPECT_EQ(s.NodeCount(), 2u);
    EXPECT_TRUE(Same(PathNodeOps::AppendNode(s, {INFINITY, 0}), s));

    const auto doc = DocumentOf({s});
    EXPECT_EQ(PathNodeOps::AppendSubPath(doc, SvgSubPath{}), doc);
    EXPECT_EQ(PathNodeOps::AppendSubPath(doc, s)->SubPaths->size(), 2u);
    EXPECT_THROW(PathNodeOps::AppendSubPath(nullptr, s), ArgumentNullError);
    // Index 1 is past the only subpath, so the document comes back as it was.
    EXPECT_EQ(PathNodeOps::ReplaceSubPath(doc, 1, s), doc);
    const SvgSubPath square = Square(0, 0, 1);
    EXPECT_TRUE(Same((*PathNodeOps::ReplaceSubPath(doc, 0, square)->SubPaths)[0], square));
}

}  // namespace
}  // namespace zamo::svg
