/*
 * Checks how path data text becomes nodes and what later steps make of them. Read runs the grammar
 * on one string and keeps the whole outcome, and the tests compare its points, segment kinds and
 * messages. DocumentOf wraps parsed subpaths so that they can go through the writer and back into
 * Read. The geometry and tessellator tests start from parsed subpaths too, or from a small SVG
 * circle where they need closed curves.
 */
#include <gtest/gtest.h>

#include "svg/PathData.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgPathTessellator.h"

namespace zamo::svg {
namespace {

// A path document holding only these subpaths.
SvgPathDocument DocumentOf(SharedList<SvgSubPath> subPaths) {
    SvgPathDocument document;
    document.SubPaths = std::move(subPaths);
    return document;
}

// The outcome of one Read. A failed parse can still carry subpaths, so ok and subPaths have to be
// checked separately.
struct Parsed {
    bool ok;
    std::vector<SvgSubPath> subPaths;
    std::vector<std::string> warnings;
    std::optional<std::string> error;
};

Parsed Read(std::string_view d) {
    Parsed p;
    p.ok = PathGrammar::TryParse(d, p.subPaths, p.warnings, p.error);
    return p;
}

std::vector<SvgPoint> Points(const SvgSubPath& s) {
    std::vector<SvgPoint> pts;
    for (const auto& n : *s.Nodes) pts.push_back(n.Point);
    return pts;
}

// An error stops the read; what came before it is kept, the subpath it
// interrupts up to the command before.
TEST(PathGrammarTest, ErrorsAndWarnings) {
    // The position in the trailing warnings is just past the leftover number: in the first row 30
    // takes up 14 and 15, so 16 is reported. The unexpected-number errors point at the number
    // itself, as with the first 7 at 14. 1e39 is too large for a float and counts as a missing
    // coordinate.
    const struct {
        const char* d;
        bool ok;
        size_t subPaths;
        const char* message;  // the error, or the first warning
    } cases[] = {
        {"M 10 10 20 20 30", true, 1, "Trailing coordinate in M ignored at position 16"},
        {"10 10", false, 0, "Unexpected number without a command at position 0"},
        {"M 0 0 L 10 10 X", false, 1, "Unknown path command 'X'"},
        {"M 0 0 L 1 1 M 5 5 K", false, 2, "Unknown path command 'K'"},
        {"L 10 10", false, 0, "L requires a preceding moveto"},
        {"M 0 0 L 5 0 Z 7 7", false, 1, "Unexpected number without a command at position 14"},
        {"M 0 0 L 1e39 0", false, 1, "L requires two coordinates"},
        {"M 0 0 C 1 1 2", false, 1, "C requires six coordinates"},
        {"M 0 0 A 5 5 0 1 1 10 0 3", true, 1, "Trailing arguments in A ignored at position 24"},
        {"Z", true, 0, ""},
        {"", true, 0, ""},
    };
    for (const auto& c : cases) {
        const Parsed p = Read(c.d);
        EXPECT_EQ(p.ok, c.ok) << c.d;
        EXPECT_EQ(p.subPaths.size(), c.subPaths) << c.d;
        // An error hides any warnings here. Rows with an empty message also require that nothing
        // was reported.
        const std::string got = p.error ? *p.error : (p.warnings.empty() ? "" : p.warnings[0]);
        EXPECT_EQ(got, c.message) << c.d;
    }
}

TEST(PathGrammarTest, CommandsBuildNodes) {
    // A minus sign or a second decimal point starts a new number, so no separator is needed.
    EXPECT_EQ(Points(Read("M-5-5L.5.5").subPaths.at(0)), (std::vector<SvgPoint>{{-5, -5}, {0.5f, 0.5f}}));
    EXPECT_EQ(Points(Read("m 10 10 20 20").subPaths.at(0)), (std::vector<SvgPoint>{{10, 10}, {30, 30}}));
    EXPECT_EQ(Points(Read("M 10 10 h 5 v 5").subPaths.at(0)), (std::vector<SvgPoint>{{10, 10}, {15, 10}, {15, 15}}));
    EXPECT_EQ(Points(Read("M1.2.3").subPaths.at(0)), (std::vector<SvgPoint>{{1.2f, 0.3f}}));

    // After Z the current point is the closed subpath's start, so an L without a moveto opens a
    // second subpath at (0, 0).
    const Parsed closedThenLine = Read("M 0 0 L 10 0 L 10 10 Z L 5 5");
    ASSERT_EQ(closedThenLine.subPaths.size(), 2u);
    EXPECT_TRUE(closedThenLine.subPaths[0].Closed);
    EXPECT_EQ(closedThenLine.subPaths[0].NodeCount(), 3u);
    EXPECT_EQ(Points(closedThenLine.subPaths[1]), (std::vector<SvgPoint>{{0, 0}, {5, 5}}));
    // Z on a lone moveto closes nothing; it takes a second node to set Closed.
    EXPECT_FALSE(Read("M 0 0 Z").subPaths.at(0).Closed);
    EXPECT_TRUE(Read("M 0 0 L 5 0 Z").subPaths.at(0).Closed);

    // Quadratics stay quadratic; S reflects the previous cubic control.
    const auto q = Read("M 0 0 Q 5 10 10 0 T 20 0").subPaths.at(0);
    // T mirrors the last control about the current point: (5, 10) about (10, 0) is (15, -10). The
    // control is stored on the node where the segment starts.
    EXPECT_EQ((*q.Nodes)[1].SegmentKind, SvgSegmentKind::Quadratic);
    EXPECT_EQ((*q.Nodes)[1].OutControl, (SvgPoint{15, -10}));
    const auto s = Read("M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0").subPaths.at(0);
    EXPECT_EQ((*s.Nodes)[1].OutControl, (SvgPoint{10, -10}));

    // Flags without separators: large-arc 1, sweep 0, then the end point.
    const auto arc = Read("M 0 0 A 5 5 0 1010 10").subPaths.at(0);
    EXPECT_EQ(arc.Nodes->back().Point, (SvgPoint{10, 10}));
}

TEST(PathGrammarTest, ArcsBecomeQuarterTurnCubics) {
    const auto half = Read("M 0 0 A 5 5 0 0 1 10 0").subPaths.at(0);
    ASSERT_GE(half.NodeCount(), 2u);
    EXPECT_LE(half.NodeCount(), 5u);
    EXPECT_EQ(half.Nodes->back().Point, (SvgPoint{10, 0}));
    for (size_t i = 1; i < half.NodeCount(); ++i) EXPECT_EQ((*half.Nodes)[i].SegmentKind, SvgSegmentKind::Cubic);
    // A zero radius turns the arc into a line.
    EXPECT_EQ(Read("M 0 0 A 0 5 0 0 1 10 0").subPaths.at(0).Nodes->back().SegmentKind, SvgSegmentKind::Line);
    const auto same = Read("M 3 3 A 5 5 0 0 1 3 3").subPaths.at(0);
    EXPECT_EQ(same.NodeCount(), 2u);
}

TEST(PathWriterTest, WritesAbsoluteCommandsAndReadsBack) {
    EXPECT_EQ(PathWriter::WritePathData(DocumentOf(MakeList(Read("M0,0 L10,0 10,10z M 1 1").subPaths))),
              "M 0 0 L 10 0 L 10 10 Z M 1 1");
    const auto circle = SvgDocumentParser::Parse("<svg><circle r='10'/></svg>");
    const std::string d = PathWriter::WritePathData(*circle);
    EXPECT_EQ(d.substr(0, 2), "M ");
    EXPECT_EQ(std::count(d.begin(), d.end(), 'C'), 4);
    EXPECT_EQ(d.substr(d.size() - 1), "Z");

    const char* corpus[] = {"M 0 0 Q 5 10 10 0 T 20 0 Z", "m 1.25 2.5 c 1 1 2 2 3 3 s 4 4 5 5 l -1 -1 z",
                            "M 0 0 A 30 20 15 1 0 50 40"};
    for (const char* text : corpus) {
        const auto first = Read(text).subPaths;
        const auto again = Read(PathWriter::WritePathData(DocumentOf(MakeList(first)))).subPaths;
        ASSERT_EQ(first.size(), again.size()) << text;
        for (size_t i = 0; i < first.size(); ++i) {
            ASSERT_EQ(first[i].NodeCount(), again[i].NodeCount()) << text;
            for (size_t j = 0; j < first[i].NodeCount(); ++j) {
                // Only points are compared, not handles or kinds. The margin leaves room for
                // coordinates rounded when they are written as text.
                EXPECT_NEAR((*first[i].Nodes)[j].Point.X, (*again[i].Nodes)[j].Point.X, 0.0005) << text;
                EXPECT_NEAR((*first[i].Nodes)[j].Point.Y, (*again[i].Nodes)[j].Point.Y, 0.0005) << text;
            }
        }
    }
}

TEST(SvgGeometryTest, ReverseTwiceRestoresTheNodes) {
    const auto circle = (*SvgDocumentParser::Parse("<svg><circle r='10'/></svg>")->SubPaths)[0];
    const auto quad = Read("M 0 0 Q 5 10 10 0 Q 15 -10 20 0").subPaths[0];
    const auto closedQuad = Read("M 0 0 L 10 0 Z").subPaths[0];
    for (const SvgSubPath& s : {circle, quad}) {
        const SvgSubPath twice = SvgGeometry::Reverse(SvgGeometry::Reverse(s));
        ASSERT_EQ(twice.NodeCount(), s.NodeCount());
        for (size_t i = 0; i < s.NodeCount(); ++i) EXPECT_EQ((*twice.Nodes)[i], (*s.Nodes)[i]) << i;
    }
    // Reversing has to hand each control to the node that now starts its segment: (15, -10) still
    // lies between (20, 0) and (10, 0).
    const SvgSubPath reversed = SvgGeometry::Reverse(quad);
    EXPECT_EQ(PathWriter::WritePathData(DocumentOf(MakeList(std::vector{reversed}))),
              "M 20 0 Q 15 -10 10 0 Q 5 10 0 0");
    EXPECT_EQ(SvgGeometry::Reverse(closedQuad).Nodes->front().Point, (SvgPoint{10, 0}));
    const SvgSubPath line = Read("M 0 0 L 5 5").subPaths[0];
    EXPECT_EQ(Points(SvgGeometry::Reverse(line)), (std::vector<SvgPoint>{{5, 5}, {0, 0}}));
    // A shift of 5e-7 counts as no transform, so the nodes come back equal to the line's.
    EXPECT_EQ(SvgGeometry::Transform(line, SvgMatrix{1, 0, 0, 1, 5e-7f, 0}).Nodes, line.Nodes);
}

TEST(SvgGeometryTest, BoundsIncludeHandlesAndSkipNonFinitePoints) {
    std::vector<SvgSubPath> subs = Read("M 0 0 C 0 100 10 0 10 0").subPaths;
    // The box spans the handles, not the curve: the handle at y 100 sets the edge, though the
    // curve itself peaks at about 44.4, at t = 1/3.
    EXPECT_EQ(SvgGeometry::GetBounds(subs), (SvgBounds{0, 0, 10, 100}));
    // Point and handles are checked one by one: the NaN point is skipped while the handle (-3, -4)
    // still counts, giving a box of zero size.
    SvgPathNode nanNode{{NAN, 0}, SvgPoint{-3, -4}, std::nullopt, SvgSegmentKind::Line};
    EXPECT_EQ(SvgGeometry::GetBounds({SvgSubPath{MakeList(std::vector{nanNode}), false, nullptr}}),
              (SvgBounds{-3, -4, -3, -4}));
    EXPECT_EQ(SvgGeometry::GetBounds({}), SvgBounds{});
}

TEST(SvgPathTessellatorTest, SamplesCurvesAndClosesAsAsked) {
    const auto circle = SvgDocumentParser::Parse("<svg viewBox='-10 -10 20 20'><circle r='10'/></svg>");
    const auto lines = SvgPathTessellator::Tessellate(*circle, true, 0, 0, 20, 20);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 65u);  // 16 steps for each of the four arcs, and the start
    EXPECT_EQ(lines[0].front(), lines[0].back());

    SvgPathDocument doc;
    doc.ViewBox = {0, 0, 100, 100};
    doc.SubPaths = MakeList(Read("M 50 50 L 100 50 L 100 100 Z M 0 0 L 10 10").subPaths);
    // The four numbers are two opposite corners of the target. The 100-wide view box shrinks to
    // 50, so its centre (50, 50) lands on 10 + 25 = 35 and 20 + 25 = 45, whichever corner comes
    // first.
    const auto closed = SvgPathTessellator::Tessellate(doc, true, 60, 70, 10, 20);
    // The open two-point line is kept, left open: it strokes.
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0].size(), 4u);
    EXPECT_EQ(closed[0][0], (SvgPoint{35, 45}));
    EXPECT_EQ(closed[1].size(), 2u);
    // With false the Closed flags do not decide: the triangle stays open although Z closed it, and
    // the open line gets its start added, 2 + 1 = 3.
    const auto unclosed = SvgPathTessellator::Tessellate(doc, false, 10, 20, 60, 70);
    ASSERT_EQ(unclosed.size(), 2u);
    EXPECT_EQ(unclosed[0].size(), 3u);  // not the last subpath: left open
    EXPECT_EQ(unclosed[1].size(), 3u);  // the last one is closed
    EXPECT_TRUE(SvgPathTessellator::Tessellate(SvgPathDocument{}, true, 0, 0, 1, 1).empty());
}

}  // namespace
}  // namespace zamo::svg
