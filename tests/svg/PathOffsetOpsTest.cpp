/*
 * Exercises offsetting, simplifying, curve fitting and stroke outlining of SVG paths on small
 * documents built in place. The operations hand back a new shared document, or the very same
 * pointer when nothing changed, so comparing documents with EXPECT_EQ and EXPECT_NE tests identity
 * and not content. Exact coordinates are compared where the geometry is simple. The last two tests
 * instead fill the stroke outline and look at what it covers, first at chosen points through
 * PathHitTest and then against a stroke drawn by cairo.
 */
#include "svg/PathOffsetOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SvgCairoMask.h"
#include "SvgPathTestUtil.h"
#include "core/Errors.h"
#include "svg/PathHitTest.h"

namespace zamo::svg {
namespace {

using namespace test;

std::vector<SvgPoint> PointsOf(const SvgSubPath& s) {
    std::vector<SvgPoint> p;
    for (const auto& n : *s.Nodes) p.push_back(n.Point);
    return p;
}

TEST(PathOffsetOpsTest, ClosedShapesGrowAndShrinkWhateverTheirDirection) {
    // The reversed copy winds the other way, so a positive distance must mean outwards from the
    // shape and not a fixed side of its edges. By 2, the span 0..10 becomes -2..12.
    for (const SvgSubPath& square : {Square(0, 0, 10), SvgGeometry::Reverse(Square(0, 0, 10))}) {
        const auto doc = DocumentOf({square});
        const auto grown = PathOffsetOps::Offset(doc, 2);
        ASSERT_NE(grown, doc);
        EXPECT_EQ(SvgGeometry::GetBounds(*grown->SubPaths), (SvgBounds{-2, -2, 12, 12}));
        const auto shrunk = PathOffsetOps::Offset(doc, -2);
        EXPECT_EQ(SvgGeometry::GetBounds(*shrunk->SubPaths), (SvgBounds{2, 2, 8, 8}));
        // Turned inside out it is left out; exactly collapsed it stays.
        EXPECT_EQ(PathOffsetOps::Offset(doc, -6), doc);
        // At -6 the left edge would land on 6 and the right one on 4, past each other, so the only
        // subpath is dropped and the input pointer comes back. At -5 both land on 5 and the
        // subpath survives with empty bounds.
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
    // The one-point polyline has no direction to offset along and drops out. For an open line the
    // sign picks a side: running towards +x, a distance of 3 moves it to y = 3.
    const auto doc = DocumentOf({Polyline({{0, 0}, {10, 0}}), Polyline({{3, 3}})});
    const auto offset = PathOffsetOps::Offset(doc, 3);
    ASSERT_EQ(offset->SubPaths->size(), 1u);
    EXPECT_EQ(PointsOf((*offset->SubPaths)[0]), (std::vector<SvgPoint>{{0, 3}, {10, 3}}));
    // A hairpin offsets along the incoming normal only.
    const auto hairpin = PathOffsetOps::Offset(DocumentOf({Polyline({{0, 0}, {10, 0}, {0, 0.0f}})}), 1);
    // At the turn the incoming normal is (0, 1) and the outgoing one (0, -1). They cancel, so
    // their sum gives no corner direction, and (10, 0) moves to (10, 1).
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
    // With tolerance 1 the chord to (20, 0) splits at (15, 3), which is 3 away. From (0, 0) to
    // (15, 3) the point (10, 0) lies about 1.96 off and splits again, while (5, 0.5) is only 0.5
    // from the chord to (10, 0) and goes.
    EXPECT_EQ(PointsOf(PathOffsetOps::SimplifyRdp(run, 1)), (std::vector<SvgPoint>{{0, 0}, {10, 0}, {15, 3}, {20, 0}}));
    for (float bad : {0.0f, -1.0f, NAN, INFINITY}) EXPECT_TRUE(Same(PathOffsetOps::SimplifyRdp(run, bad), run));

    // A curve's end node and the node before it stay.
    SvgPathNode b = SvgPathNode::Corner(2, 0.1f);
    b.OutControl = SvgPoint{3, 5};
    const SvgSubPath curved =
        SubPathOf({SvgPathNode::Corner(0, 0), SvgPathNode::Corner(1, 0.05f), b, CubicTo(6, 0, 5, 5),
                   SvgPathNode::Corner(7, 0.01f), SvgPathNode::Corner(9, 0)});
    // (1, 0.05) lies on the line to (2, 0.1) and goes. (7, 0.01) stays although it is only about
    // 0.01 from a chord between (6, 0) and (9, 0), so the run after a curve does not measure from
    // the curve's end node.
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
    // Nodes is compared as a pointer: the square has nothing to lose and shares its node list with
    // the input. At 0.01 no subpath changes, since even (5, 0.5) is too far off its chord, and the
    // document itself comes back.
    EXPECT_EQ((*simpler->SubPaths)[1].Nodes, (*doc->SubPaths)[1].Nodes);
    EXPECT_EQ(PathOffsetOps::SimplifyRdp(doc, 0.01f), doc);
}

TEST(PathOffsetOpsTest, FitCurvesReplacesRunsThatOneCubicMatches) {
    std::vector<SvgPathNode> quarter;
    // Five points at 22.5 degree steps on a circle of radius 100. The arc bulges about 100 * (1 -
    // cos 11.25°) = 1.92 beyond its chords, which lies between the two tolerances tried, 1 and 5.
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

    // A straight run would match a cubic perfectly, yet it stays as corners, so a good fit alone
    // is not enough for replacement.
    const SvgSubPath straight = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const SvgSubPath zigzag = Polyline({{0, 0}, {1, 5}, {2, -5}, {3, 0}});
    const SvgSubPath triangle = Polyline({{0, 0}, {5, 0}, {0, 5}}, true);
    for (const SvgSubPath& same : {straight, zigzag, triangle})
        EXPECT_TRUE(Same(PathOffsetOps::FitCurves(same, 0.5f), same));
    const auto doc = DocumentOf({arc});
    EXPECT_EQ(PathOffsetOps::FitCurves(doc, 1), doc);
    EXPECT_NE(PathOffsetOps::FitCurves(doc, 5), doc);
}

TEST(PathOffsetOpsTest, StrokeToPathOutlinesEveryStroke) {
    auto style = std::make_shared<SvgStyle>();
    style->StrokeWidth = 2;
    SvgSubPath line = Polyline({{0, 0}, {10, 0}});
    line.Style = style;
    const auto doc = DocumentOf({line, Polyline({{4, 4}})});
    const std::vector<float> none;
    // The width passed in decides, not the StrokeWidth of 2 in the style: unusable widths return
    // the document even though the style has a stroke.
    for (const float width : {0.0f, -1.0f, NAN, INFINITY})
        EXPECT_EQ(PathOffsetOps::StrokeToPath(doc, SvgLineCap::Butt, SvgLineJoin::Miter, none, width, 4, 0), doc);
    EXPECT_THROW(PathOffsetOps::StrokeToPath(nullptr, SvgLineCap::Butt, SvgLineJoin::Miter, none, 2, 4, 0),
                 ArgumentNullError);

    const auto butt = PathOffsetOps::StrokeToPath(doc, SvgLineCap::Butt, SvgLineJoin::Miter, none, 2, 4, 0);
    // The one-point subpath gives nothing. Half the width lies on each side of the line, so its
    // outline runs out along y = 1 and back along y = -1.
    ASSERT_EQ(butt->SubPaths->size(), 1u);
    const SvgSubPath& outline = (*butt->SubPaths)[0];
    EXPECT_TRUE(outline.Closed);
    EXPECT_EQ(outline.Style, style);
    EXPECT_EQ(PointsOf(outline), (std::vector<SvgPoint>{{0, 1}, {10, 1}, {10, -1}, {0, -1}}));

    // Dashes become one outline each; a line lying wholly in a gap gives
    // nothing, so the document comes back unchanged.
    const std::vector<float> dashes{4, 2};
    EXPECT_EQ(PathOffsetOps::StrokeToPath(doc, SvgLineCap::Butt, SvgLineJoin::Miter, dashes, 2, 4, 0)->SubPaths->size(),
              2u);
    const std::vector<float> gap{1, 100};
    // An offset of 2 starts past the dash of length 1, and the gap then lasts until 101 in the
    // pattern, longer than the line.
    EXPECT_EQ(PathOffsetOps::StrokeToPath(doc, SvgLineCap::Butt, SvgLineJoin::Miter, gap, 2, 4, 2), doc);
    // A fine pattern along a line of astronomical length is refused instead
    // of being cut without end.
    const auto huge = DocumentOf({Polyline({{0, 0}, {1e30f, 0}})});
    const std::vector<float> fine{1, 1};
    EXPECT_EQ(PathOffsetOps::StrokeToPath(huge, SvgLineCap::Butt, SvgLineJoin::Miter, fine, 2, 4, 0), huge);
    // Without dashes the same line is outlined, so it is the dashing and not the length that is
    // refused.
    EXPECT_EQ(PathOffsetOps::StrokeToPath(huge, SvgLineCap::Butt, SvgLineJoin::Miter, none, 2, 4, 0)->SubPaths->size(),
              1u);
}

TEST(PathOffsetOpsTest, StrokeOutlinesCoverTheStrokeUnderEitherRule) {
    struct Case {
        const char* name;
        SvgSubPath path;
        SvgLineJoin join;
        // Points that the filled outline must cover, and points it must leave empty. The stroke
        // width is 4, so it reaches 2 to each side of the path.
        std::vector<SvgPoint> inside, outside;
    };
    // With handles at height 20 the curve peaks at y = 0.75 * 20 = 15 where x = 5, which is why
    // (5, 15) counts as inside and (5, 5), in the opening below, as outside.
    SvgPathNode start = SvgPathNode::Corner(0, 0);
    start.OutControl = SvgPoint{0, 20};
    const std::vector<Case> cases{
        // The ring of a closed square: the band about each edge, not the middle.
        {"square",
         Square(0, 0, 10),
         SvgLineJoin::Miter,
         {{-0.5f, 5}, {0.5f, 5}, {5, 10.5f}, {-0.9f, -0.9f}},
         {{5, 5}, {-2.5f, 5}, {12.5f, 5}}},
        // The inner corner of a thick turn, where the outline crosses itself.
        {"turn",
         Polyline({{0, 0}, {10, 0}, {10, 10}}),
         SvgLineJoin::Round,
         {{9, 1}, {8.5f, 1.5f}, {11, -1}, {5, 0}},
         {{5, 5}, {12.5f, -2.5f}}},
        // Curves are flattened before outlining.
        {"curve",
         SubPathOf({start, CubicTo(10, 0, 10, 20)}),
         SvgLineJoin::Bevel,
         {{0, 1}, {5, 15}, {10, 1}},
         {{5, 5}, {-3, 0}}},
    };
    for (const SvgFillRule rule : {SvgFillRule::NonZero, SvgFillRule::EvenOdd}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto doc = std::make_shared<SvgPathDocument>(*DocumentOf({c.path}));
            doc->FillRule = rule;
            const auto stroked =
                PathOffsetOps::StrokeToPath(doc, SvgLineCap::Butt, c.join, std::vector<float>{}, 4, 4, 0);
            ASSERT_NE(stroked, doc);
            // Overlapping parts of an outline could turn into holes under even-odd, so the result
            // must be NonZero whichever rule the source had.
            EXPECT_EQ(stroked->FillRule, SvgFillRule::NonZero);
            EXPECT_FALSE(stroked->HasCurves());
            for (const SvgPoint p : c.inside)
                EXPECT_TRUE(PathHitTest::FillContains(*stroked->SubPaths, stroked->FillRule, p)) << p.X << "," << p.Y;
            for (const SvgPoint p : c.outside)
                EXPECT_FALSE(PathHitTest::FillContains(*stroked->SubPaths, stroked->FillRule, p)) << p.X << "," << p.Y;
        }
    }
}

TEST(PathOffsetOpsTest, StrokeOutlinesCoverWhatCairoStrokes) {
    struct Case {
        const char* name;
        SvgSubPath path;
        SvgLineCap cap;
        SvgLineJoin join;
        std::vector<float> dashes;
        float miterLimit;
    };
    SvgPathNode start = SvgPathNode::Corner(5, 30);
    start.OutControl = SvgPoint{5, 5};
    const SvgSubPath zigzag = Polyline({{4, 8}, {20, 30}, {30, 6}, {36, 34}});
    // The ratio of mitre length to width is 1 / sin(angle / 2): about 2.04 at the zigzag's turn at
    // (20, 30) and 3.35 at (30, 6). A limit of 10 keeps both points, while 1.5 bevels both.
    const std::vector<Case> cases{
        {"mitred zigzag", zigzag, SvgLineCap::Butt, SvgLineJoin::Miter, {}, 10},
        {"mitre limit bevels", zigzag, SvgLineCap::Square, SvgLineJoin::Miter, {}, 1.5f},
        {"round zigzag", zigzag, SvgLineCap::Round, SvgLineJoin::Round, {}, 4},
        {"bevelled triangle",
         Polyline({{6, 6}, {34, 10}, {16, 34}}, true),
         SvgLineCap::Butt,
         SvgLineJoin::Bevel,
         {},
         4},
        // The closing corner gets its join like every other.
        {"mitred square", Square(8, 8, 24), SvgLineCap::Butt, SvgLineJoin::Miter, {}, 4},
        {"dashed curve", SubPathOf({start, CubicTo(35, 30, 35, 5)}), SvgLineCap::Round, SvgLineJoin::Round, {6, 3}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float width = 4;
        CairoMask reference;
        cairo_t* cr = reference.Context();
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, c.cap == SvgLineCap::Round    ? CAIRO_LINE_CAP_ROUND
                               : c.cap == SvgLineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                             : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, c.join == SvgLineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                : c.join == SvgLineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                               : CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, c.miterLimit);
        // cairo takes dash lengths as doubles, and a count of zero turns dashing off, so solid
        // cases need no branch.
        const std::vector<double> dashes(c.dashes.begin(), c.dashes.end());
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
        reference.Trace(c.path);
        cairo_stroke(cr);

        // An even-odd source: the outlines must fill right all the same.
        auto source = std::make_shared<SvgPathDocument>(*DocumentOf({c.path}));
        source->FillRule = SvgFillRule::EvenOdd;
        const auto outline = PathOffsetOps::StrokeToPath(source, c.cap, c.join, c.dashes, width, c.miterLimit, 0);
        CairoMask ours;
        ours.Fill(*outline->SubPaths, outline->FillRule);

        const auto want = reference.Pixels();
        // Guards against a reference that drew little or nothing, which an empty outline would
        // match.
        EXPECT_GT(std::count(want.begin(), want.end(), true), 1000);
        EXPECT_EQ(InteriorMismatches(want, ours.Pixels()), 0);
    }
}

}  // namespace
}  // namespace zamo::svg
