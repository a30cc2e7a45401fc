/*
 * Tests union, intersection, subtraction and exclusion of filled paths, plus Simplify. Most cases
 * go through Combine, which returns a null document with a reason when an operation is refused.
 * Two independent references judge the results: Mismatches samples points and applies the
 * operation to the operands' own fills, and cairo masks do the same by pixel. Small shapes fix
 * exact nodes, bounds and messages; fixed seeds, broken coordinates and huge outlines then probe
 * the general behaviour.
 */
#include "svg/PathBooleanOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SvgCairoMask.h"
#include "SvgPathTestUtil.h"
#include "core/Errors.h"
#include "svg/PathHitTest.h"

namespace zamo::svg {
namespace {

using namespace test;
using Doc = std::shared_ptr<const SvgPathDocument>;

// The documents are shared as const, so the rule is set on a copy and the argument keeps its own.
// The pointer has to be non-null.
Doc WithRule(Doc d, SvgFillRule rule) {
    auto copy = std::make_shared<SvgPathDocument>(*d);
    copy->FillRule = rule;
    return copy;
}

// A circle of four cubic quarters, its closing quarter stored on node 0.
SvgSubPath Circle(float cx, float cy, float r) {
    // Handles of this length along the tangents make each cubic follow a quarter circle closely; r
    // = 10 gives about 5.52. The nodes run top, right, bottom, left, and the incoming handle of
    // the top node shapes the closing quarter.
    const float k = 0.5522847f * r;
    return SubPathOf({SvgPathNode::Smooth(cx, cy - r, cx - k, cy - r, cx + k, cy - r),
                      SvgPathNode::Smooth(cx + r, cy, cx + r, cy - k, cx + r, cy + k),
                      SvgPathNode::Smooth(cx, cy + r, cx + k, cy + r, cx - k, cy + r),
                      SvgPathNode::Smooth(cx - r, cy, cx - r, cy + k, cx - r, cy - k)},
                     true);
}

SvgSubPath Reversed(const SvgSubPath& s) { return SvgGeometry::Reverse(s); }

// The reason is copied out only when the caller passes a place for it; the null result alone
// already tells of a refusal.
Doc Combine(const Doc& a, const Doc& b, SvgBooleanOp op, std::optional<std::string>* why = nullptr) {
    std::optional<std::string> reason;
    Doc result = PathBooleanOps::Apply(a, b, op, reason);
    if (why) *why = reason;
    return result;
}

// A null document counts as an empty fill, so a refused operation can be sampled like any other
// result.
bool Inside(const Doc& d, SvgPoint p) { return d && PathHitTest::FillContains(*d->SubPaths, d->FillRule, p); }

// Samples a grid over [from, to)² and compares the result's fill with the
// operation applied to the operands' fills, away from every boundary.
int Mismatches(const Doc& a, const Doc& b, SvgBooleanOp op, const Doc& result, float from = -40, float to = 60,
               float step = 1.5f, float margin = 0.2f) {
    int wrong = 0;
    // The offsets are fractions of a step that differ for x and y. With the defaults the first
    // sample is (-39.805, -39.745), which keeps samples off whole coordinates at the start and off
    // the diagonal x = y throughout.
    for (float y = from + 0.17f * step; y < to; y += step)
        for (float x = from + 0.13f * step; x < to; x += step) {
            const SvgPoint p{x, y};
            // Near an outline, tiny rounding differences may flip the fill. Checking the two
            // operands is enough, because the edges of a result run along theirs.
            if (PathHitTest::HitTestSegment(*a, p, margin).Found || PathHitTest::HitTestSegment(*b, p, margin).Found)
                continue;
            const bool inA = Inside(a, p), inB = Inside(b, p);
            // Exclude is the final branch, so an operation added to the enum would be judged as an
            // exclusion until it gets its own line.
            const bool expected = op == SvgBooleanOp::Union       ? inA || inB
                                  : op == SvgBooleanOp::Intersect ? inA && inB
                                  : op == SvgBooleanOp::Subtract  ? inA && !inB
                                                                  : inA != inB;
            wrong += expected != Inside(result, p);
        }
    return wrong;
}

TEST(PathBooleanOpsTest, SquaresCombineIntoTheExpectedContours) {
    auto styled = Square(0, 0, 10);
    styled.Style = std::make_shared<const SvgStyle>(SvgStyle{MakeColor(255, 0, 0), nullptr});
    const Doc a = DocumentOf({styled}), far = DocumentOf({Square(20, 0, 10)});
    const Doc both = Combine(a, far, SvgBooleanOp::Union);
    ASSERT_TRUE(both);
    ASSERT_EQ(both->SubPaths->size(), 2u);
    EXPECT_EQ((*both->SubPaths)[0].NodeCount(), 4u);
    EXPECT_EQ((*both->SubPaths)[1].NodeCount(), 4u);
    EXPECT_TRUE((*both->SubPaths)[0].Closed);
    // The second contour stems from the operand without a style, yet it carries the very style
    // object of the first operand.
    EXPECT_EQ((*both->SubPaths)[1].Style, styled.Style);
    EXPECT_EQ(SvgGeometry::GetBounds({(*both->SubPaths)[0]}), (SvgBounds{0, 0, 10, 10}));

    // The squares 0..10 and 5..15 share 5..10 on both axes.
    const Doc overlap = Combine(a, DocumentOf({Square(5, 5, 10)}), SvgBooleanOp::Intersect);
    ASSERT_TRUE(overlap);
    ASSERT_EQ(overlap->SubPaths->size(), 1u);
    EXPECT_EQ((*overlap->SubPaths)[0].NodeCount(), 4u);
    EXPECT_EQ(SvgGeometry::GetBounds(*overlap->SubPaths), (SvgBounds{5, 5, 10, 10}));

    // Subtracting a square that does not touch leaves the first one whole, though it is still
    // rebuilt.
    const Doc rebuilt = Combine(a, far, SvgBooleanOp::Subtract);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(SvgGeometry::GetBounds(*rebuilt->SubPaths), (SvgBounds{0, 0, 10, 10}));

    // Identical squares: union keeps one copy, exclusion leaves nothing.
    const Doc same = DocumentOf({Square(0, 0, 10)});
    const Doc merged = Combine(a, same, SvgBooleanOp::Union);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->SubPaths->size(), 1u);
    EXPECT_EQ((*merged->SubPaths)[0].NodeCount(), 4u);

    // A diamond touching the square's right edge from outside splits it.
    const Doc diamond = DocumentOf({Polyline({{10, 5}, {15, 0}, {20, 5}, {15, 10}}, true)});
    const Doc touching = Combine(a, diamond, SvgBooleanOp::Union);
    ASSERT_TRUE(touching);
    size_t nodes = 0;
    // The square has four corners plus the split at (10, 5), and the diamond has four, which makes
    // nine. Summing over the subpaths leaves open how they are divided into contours.
    for (const auto& s : *touching->SubPaths) nodes += s.NodeCount();
    EXPECT_EQ(nodes, 9u);
}

TEST(PathBooleanOpsTest, RefusalsNameTheReason) {
    const Doc square = DocumentOf({Square(0, 0, 10)});
    const Doc line = DocumentOf({Polyline({{0, 0}, {10, 10}})});
    const Doc empty = DocumentOf({});
    // The messages are compared word for word, so changing one in the operation means changing it
    // here. The first three refusals come from operands without area, the last three from valid
    // operands whose combination is empty.
    struct Case {
        Doc a, b;
        SvgBooleanOp op;
        const char* reason;
    } cases[] = {
        {empty, line, SvgBooleanOp::Union, "Neither path encloses an area"},
        {line, square, SvgBooleanOp::Subtract, "The first path encloses no area"},
        {square, line, SvgBooleanOp::Intersect, "One path encloses no area, so the intersection is empty"},
        {square, DocumentOf({Square(-5, -5, 30)}), SvgBooleanOp::Subtract, "The operation leaves no area"},
        {square, DocumentOf({Square(0, 0, 10)}), SvgBooleanOp::Exclude, "The operation leaves no area"},
        {square, DocumentOf({Square(20, 0, 5)}), SvgBooleanOp::Intersect, "The operation leaves no area"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> reason;
        EXPECT_FALSE(Combine(c.a, c.b, c.op, &reason)) << c.reason;
        EXPECT_EQ(reason.value_or(""), c.reason);
    }
    std::optional<std::string> reason;
    // A null operand is a caller's error and throws, unlike an operand without area, which gives a
    // reason.
    EXPECT_THROW(PathBooleanOps::Apply(nullptr, square, SvgBooleanOp::Union, reason), ArgumentNullError);
    EXPECT_THROW(PathBooleanOps::Apply(square, nullptr, SvgBooleanOp::Union, reason), ArgumentNullError);
    // The same two nodes joined by a cubic enclose an area.
    SvgPathNode start = SvgPathNode::Corner(0, 0);
    // The curve bulges away from the straight closing side, so two nodes are enough here, while
    // the two-node line above encloses nothing.
    start.OutControl = SvgPoint{0, 20};
    const Doc lens = DocumentOf({SubPathOf({start, CubicTo(10, 10, 10, 30)}, true)});
    EXPECT_TRUE(Combine(square, lens, SvgBooleanOp::Intersect));
    // A union with an empty operand rebuilds the other.
    EXPECT_TRUE(Combine(square, line, SvgBooleanOp::Union));
}

TEST(PathBooleanOpsTest, CurvesComeBackExact) {
    // Triangle (0,0) (10,0) (10,10) whose second side is a cubic.
    SvgPathNode b = SvgPathNode::Corner(10, 0);
    b.OutControl = SvgPoint{14, 3};
    const SvgSubPath tri = SubPathOf({SvgPathNode::Corner(0, 0), b, CubicTo(10, 10, 14, 7)}, true);
    const Doc result = Combine(DocumentOf({tri}), DocumentOf({Square(30, 0, 5)}), SvgBooleanOp::Union);
    ASSERT_TRUE(result);
    const auto& nodes = *(*result->SubPaths)[0].Nodes;
    // Three corners and one added sample on the cubic; the far square forms a contour of its own.
    ASSERT_EQ(nodes.size(), 4u);
    // The sample at 1/16 is a node; the rest of the cubic is its exact
    // right part from 1/16.
    const float t = 0.0625f, u = 1 - t;
    // The cubic's Bernstein form at t = 1/16, which comes to about (10.703, 0.574).
    const SvgPoint p1{u * u * u * 10 + 3 * u * u * t * 14 + 3 * u * t * t * 14 + t * t * t * 10,
                      3 * u * u * t * 3 + 3 * u * t * t * 7 + t * t * t * 10};
    EXPECT_NEAR(nodes[2].Point.X, p1.X, 1e-4f);
    EXPECT_NEAR(nodes[2].Point.Y, p1.Y, 1e-4f);
    EXPECT_EQ(nodes[3].SegmentKind, SvgSegmentKind::Cubic);
    // Splitting moves the last handle towards the end point by t: from (14, 7) towards (10, 10)
    // gives (13.75, 7.1875).
    EXPECT_NEAR(nodes[3].InControl->X, 14 - 4 * t, 1e-4f);
    EXPECT_NEAR(nodes[3].InControl->Y, 7 + 3 * t, 1e-4f);
    // Its first control is the right part's: lerp of the de Casteljau row.
    const SvgPoint q12{14, 3 + (7 - 3) * t}, q23{14 + (10 - 14) * t, 7 + (10 - 7) * t};
    // With q12 = (14, 3.25) and q23 = (13.75, 7.1875) the handle is about (13.984, 3.496). A
    // handle copied unchanged from the source curve would miss the tolerance.
    EXPECT_NEAR(nodes[2].OutControl->X, q12.X + (q23.X - q12.X) * t, 1e-4f);
    EXPECT_NEAR(nodes[2].OutControl->Y, q12.Y + (q23.Y - q12.Y) * t, 1e-4f);

    // A circle keeps its closing quarter curved.
    const Doc circle = Combine(DocumentOf({Circle(0, 0, 10)}), DocumentOf({Square(30, 0, 5)}), SvgBooleanOp::Union);
    ASSERT_TRUE(circle);
    EXPECT_TRUE((*circle->SubPaths)[0].HasCurves());
    // Each of the four quarters gains one node, like the single cubic of the triangle.
    EXPECT_EQ((*circle->SubPaths)[0].NodeCount(), 8u);
}

TEST(PathBooleanOpsTest, FillsAgreeWithTheOperandsEverywhere) {
    // A donut (hole wound either way, under either rule), a bar crossing
    // it, a circle and a self-crossing star.
    const Doc donut = DocumentOf({Square(-20, -20, 40), Reversed(Square(-10, -10, 20))});
    // Both squares wind the same way, so the hole has winding 2 and is empty only under the
    // even-odd rule. In the donut above, the reversed inner square brings the winding to 0.
    const Doc evenOddDonut = WithRule(DocumentOf({Square(-20, -20, 40), Square(-10, -10, 20)}), SvgFillRule::EvenOdd);
    const Doc bar = DocumentOf({Polyline({{-30, -3}, {45, -3}, {45, 4}, {-30, 4}}, true)});
    const Doc circle = DocumentOf({Circle(12, 9, 17)});
    std::vector<SvgPathNode> star;
    for (int i = 0; i < 5; ++i) {
        // Stepping by two visits the corners as 0, 2, 4, 1, 3, so the sides cross and the centre
        // is wound twice, which even-odd leaves empty.
        const double a = (i * 2 % 5) * 2 * M_PI / 5 - M_PI / 2;
        star.push_back(
            SvgPathNode::Corner(5 + static_cast<float>(30 * std::cos(a)), 5 + static_cast<float>(30 * std::sin(a))));
    }
    const Doc starDoc = WithRule(DocumentOf({SubPathOf(star, true)}), SvgFillRule::EvenOdd);
    const std::pair<Doc, Doc> pairs[] = {{donut, bar},
                                         {bar, evenOddDonut},
                                         {circle, donut},
                                         {starDoc, circle},
                                         {circle, DocumentOf({Reversed(Circle(12, 9, 17))})}};
    for (size_t k = 0; k < std::size(pairs); ++k)
        for (auto op : {SvgBooleanOp::Union, SvgBooleanOp::Intersect, SvgBooleanOp::Subtract, SvgBooleanOp::Exclude}) {
            std::optional<std::string> reason;
            const Doc result = Combine(pairs[k].first, pairs[k].second, op, &reason);
            // A circle minus its own reverse leaves nothing, so a null result is allowed, but only
            // for this reason. The sampling below then confirms that no sample expected a fill.
            if (!result) {
                EXPECT_EQ(reason.value_or(""), "The operation leaves no area") << k;
            }
            EXPECT_EQ(Mismatches(pairs[k].first, pairs[k].second, op, result), 0)
                << "pair " << k << " op " << static_cast<int>(op);
        }
}

// cairo fills each operand exactly, curves as curves, and the expected area
// is their pixelwise combination; the result, filled by cairo too, must
// match it away from the edges and differ by under 0.5 % of the area.
TEST(PathBooleanOpsTest, CurvedResultsMatchCairosFillOfTheOperands) {
    const auto shift = [](const SvgSubPath& s, float dx, float dy) {
        return SvgGeometry::Transform(s, {1, 0, 0, 1, dx, dy});
    };
    SvgPathNode a = SvgPathNode::Corner(4, 36);
    a.OutControl = SvgPoint{4, -8};
    SvgPathNode b{{36, 36}, SvgPoint{36, -8}, std::nullopt, SvgSegmentKind::Cubic};
    b.OutControl = SvgPoint{20, 50};
    // The last node repeats the start point, and its kind describes the segment leading into it: a
    // quadratic whose one control is the outgoing handle of b. The closing side after it has no
    // length.
    const SvgSubPath arch = SubPathOf({a, b, {{4, 36}, std::nullopt, std::nullopt, SvgSegmentKind::Quadratic}}, true);
    const Doc ring = DocumentOf({Circle(16, 18, 13), Reversed(Circle(16, 18, 6))});
    const Doc evenOddRing = WithRule(DocumentOf({Circle(24, 22, 12), Circle(24, 22, 5)}), SvgFillRule::EvenOdd);
    const std::pair<Doc, Doc> pairs[] = {
        {ring, evenOddRing},
        {DocumentOf({arch}), ring},
        {DocumentOf({Circle(20, 20, 15)}), DocumentOf({shift(Square(0, 0, 14), 25, 25)})},
    };
    for (size_t k = 0; k < std::size(pairs); ++k) {
        // The operands' masks do not depend on the operation, so they are drawn once per pair,
        // while the result needs a fresh mask each time.
        CairoMask first, second;
        first.Fill(*pairs[k].first->SubPaths, pairs[k].first->FillRule);
        second.Fill(*pairs[k].second->SubPaths, pairs[k].second->FillRule);
        const auto inFirst = first.Pixels(), inSecond = second.Pixels();
        for (auto op : {SvgBooleanOp::Union, SvgBooleanOp::Intersect, SvgBooleanOp::Subtract, SvgBooleanOp::Exclude}) {
            SCOPED_TRACE(testing::Message() << "pair " << k << " op " << static_cast<int>(op));
            std::vector<bool> want(inFirst.size());
            size_t area = 0;
            for (size_t i = 0; i < want.size(); ++i) {
                const bool f = inFirst[i], g = inSecond[i];
                want[i] = op == SvgBooleanOp::Union       ? f || g
                          : op == SvgBooleanOp::Intersect ? f && g
                          : op == SvgBooleanOp::Subtract  ? f && !g
                                                          : f != g;
                // The area counts the pixels of either operand for every operation, so all four
                // share the same allowance even when an intersection is small.
                area += f || g;
            }
            const Doc result = Combine(pairs[k].first, pairs[k].second, op);
            ASSERT_TRUE(result);
            // A result flattened into short lines could still pass the pixel checks, so the
            // presence of curves is asked for separately.
            EXPECT_TRUE(result->HasCurves());
            CairoMask ours;
            ours.Fill(*result->SubPaths, result->FillRule);
            const auto got = ours.Pixels();
            size_t differing = 0;
            for (size_t i = 0; i < want.size(); ++i) differing += want[i] != got[i];
            // The first check ignores edge pixels and finds misplaced regions; the second counts
            // all pixels and limits how far the edges may drift.
            EXPECT_EQ(InteriorMismatches(want, got), 0);
            EXPECT_LT(static_cast<double>(differing), 0.005 * static_cast<double>(area));
        }
    }
}

TEST(PathBooleanOpsTest, DegenerateInputNeverHangsOrCrashes) {
    const Doc square = DocumentOf({Square(0, 0, 10)});
    const Doc withNaN = DocumentOf({Polyline({{0, 0}, {NAN, 5}, {10, 0}, {10, 10}, {INFINITY, 3}, {0, 10}}, true)});
    const Doc repeated = DocumentOf({Polyline({{5, 5}, {5, 5}, {15, 5}, {15, 5}, {15, 15}, {5, 15}}, true)});
    const Doc collinear = DocumentOf({Polyline({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true)});
    // Non-finite points, doubled points, a corner in the middle of a straight side, and a polygon
    // shrunk to one point.
    for (const Doc& other : {withNaN, repeated, collinear, DocumentOf({Polyline({{1, 1}, {1, 1}, {1, 1}}, true)})})
        for (auto op : {SvgBooleanOp::Union, SvgBooleanOp::Intersect, SvgBooleanOp::Subtract, SvgBooleanOp::Exclude}) {
            std::optional<std::string> reason;
            const Doc result = PathBooleanOps::Apply(square, other, op, reason);
            // Either outcome will do, but a null result has to come with a reason.
            EXPECT_TRUE(result || reason);
        }
    // Without its doubled points the second shape is the square 5..15, so the union spans 0..15.
    const Doc overlapping = Combine(square, repeated, SvgBooleanOp::Union);
    ASSERT_TRUE(overlapping);
    EXPECT_EQ(SvgGeometry::GetBounds(*overlapping->SubPaths), (SvgBounds{0, 0, 15, 15}));
}

TEST(PathBooleanOpsTest, CrossingsCloseTogetherOnLongEdges) {
    // A sliver whose two sides cross the big square's top edge 0.05 apart,
    // far less than a ten-thousandth of that edge.
    const Doc big = DocumentOf({Square(0, 0, 10000)});
    // Floats near 5000 are about 0.0005 apart, so the width of 0.05 is only some hundred
    // representable steps. Merging crossings by a tolerance scaled to the long edge would close
    // the sliver up.
    const Doc sliver = DocumentOf({Polyline({{5000, -50}, {5000.05f, -50}, {5000.05f, 50}, {5000, 50}}, true)});
    for (auto op : {SvgBooleanOp::Union, SvgBooleanOp::Intersect, SvgBooleanOp::Subtract, SvgBooleanOp::Exclude}) {
        std::optional<std::string> reason;
        const Doc result = Combine(big, sliver, op, &reason);
        ASSERT_TRUE(result) << static_cast<int>(op) << " " << reason.value_or("");
        // The first point lies in the sliver only, the second in both shapes, the third in the big
        // square only. Together they tell the four operations apart.
        EXPECT_EQ(Inside(result, {5000.025f, -25}), op == SvgBooleanOp::Union || op == SvgBooleanOp::Exclude);
        EXPECT_EQ(Inside(result, {5000.025f, 25}), op == SvgBooleanOp::Union || op == SvgBooleanOp::Intersect);
        EXPECT_EQ(Inside(result, {100, 100}), op != SvgBooleanOp::Intersect);
    }
}

// Random polygons, one or two subpaths each, on coarse integer grids
// (shared vertices, collinear overlaps, spikes that double back, touching
// corners) and with free coordinates: every operation closes its contours
// and fills what the operands' fills say it should.
TEST(PathBooleanOpsTest, RandomPolygonsCombineConsistently) {
    // A fixed seed repeats the same polygons on each run with one standard library. The
    // distributions may map the numbers differently in another, so a failing k is tied to the
    // build.
    std::mt19937 random(42);
    auto polygon = [&](float grid, bool integral, SvgFillRule rule) {
        std::uniform_int_distribution<int> count(3, 8), subPaths(1, 2), cell(0, static_cast<int>(grid));
        std::uniform_real_distribution<float> free(0, grid);
        std::vector<SvgSubPath> list;
        for (int s = subPaths(random); s > 0; --s) {
            std::vector<SvgPathNode> nodes;
            for (int n = count(random); n > 0; --n) {
                const float x = integral ? static_cast<float>(cell(random)) : free(random);
                const float y = integral ? static_cast<float>(cell(random)) : free(random);
                nodes.push_back(SvgPathNode::Corner(x, y));
            }
            list.push_back(SubPathOf(std::move(nodes), true));
        }
        return WithRule(DocumentOf(std::move(list)), rule);
    };
    // Grid 4 has only 5 * 5 = 25 possible points, which makes shared vertices and overlapping
    // sides common. On grid 1000 they are rare, and the last setting leaves the whole numbers
    // altogether.
    const struct {
        float grid;
        bool integral;
    } settings[] = {{4, true}, {10, true}, {1000, true}, {10, false}};
    for (const auto& setting : settings)
        for (int k = 0; k < 80; ++k) {
            // Even rounds use one fill rule and odd rounds the other; both operands share it.
            const SvgFillRule rule = k % 2 ? SvgFillRule::EvenOdd : SvgFillRule::NonZero;
            const Doc a = polygon(setting.grid, setting.integral, rule),
                      b = polygon(setting.grid, setting.integral, rule);
            for (auto op :
                 {SvgBooleanOp::Union, SvgBooleanOp::Intersect, SvgBooleanOp::Subtract, SvgBooleanOp::Exclude}) {
                std::optional<std::string> reason;
                const Doc result = Combine(a, b, op, &reason);
                if (!result) {
                    EXPECT_EQ(reason.value_or(""), "The operation leaves no area") << setting.grid << " " << k;
                }
                // Sampling scales with the grid: 4 gives a step of 0.2 and a margin of 0.008, so
                // each setting is tested at about 20 * 20 points.
                const int wrong =
                    Mismatches(a, b, op, result, 0, setting.grid, setting.grid / 20, setting.grid * 0.002f);
                EXPECT_EQ(wrong, 0) << setting.grid << " " << k << " op " << static_cast<int>(op);
            }
        }
}

// Random loops of cubic curves (handles anywhere in the box, so the
// curves cross themselves and each other) always close their contours.
TEST(PathBooleanOpsTest, RandomCurvesCombineIntoClosedContours) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0, 10);
    auto loop = [&] {
        std::vector<SvgPathNode> nodes;
        for (int n = 0; n < 5; ++n) {
            SvgPathNode node = SvgPathNode::Smooth(coordinate(random), coordinate(random), coordinate(random),
                                                   coordinate(random), coordinate(random), coordinate(random));
            // Nodes 1 and 3 end straight segments but keep their handles, so the segment kind has
            // to decide what is drawn, not the presence of a handle.
            if (n % 2) node.SegmentKind = SvgSegmentKind::Line;
            nodes.push_back(node);
        }
        return DocumentOf({SubPathOf(std::move(nodes), true)});
    };
    for (int k = 0; k < 200; ++k) {
        const Doc a = loop(), b = loop();
        for (auto op : {SvgBooleanOp::Union, SvgBooleanOp::Intersect, SvgBooleanOp::Subtract, SvgBooleanOp::Exclude}) {
            std::optional<std::string> reason;
            // The fill is not sampled here. What fails is a refusal for anything other than an
            // empty area.
            if (!Combine(a, b, op, &reason)) {
                EXPECT_EQ(reason.value_or(""), "The operation leaves no area") << k << " op " << static_cast<int>(op);
            }
        }
    }
}

TEST(PathBooleanOpsTest, LargeOperandsFinish) {
    // Two wavy rings of 100,000 points each.
    const Doc a = WavyRing(0, 100000), b = WavyRing(700, 100000);
    // The two rings overlap around (350, 0), while (-500, 0) belongs to the first alone, so the
    // second point tells the union from the intersection.
    for (auto op : {SvgBooleanOp::Union, SvgBooleanOp::Intersect}) {
        const Doc result = Combine(a, b, op);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->SubPaths->size(), 1u);
        EXPECT_TRUE(Inside(result, {350, 0}));
        EXPECT_EQ(Inside(result, {-500, 0}), op == SvgBooleanOp::Union);
    }
}

TEST(PathBooleanOpsTest, SimplifyDropsCloseLineNodesOnly) {
    // Distances are measured from the last node kept: 1 is within 2 of 0 and goes, 5 stays, and
    // 5.5 is within 2 of 5 and goes, although it ends the open path.
    const SvgSubPath run = Polyline({{0, 0}, {1, 0}, {5, 0}, {5.5f, 0}});
    const SvgSubPath simple = PathBooleanOps::Simplify(run, 2);
    ASSERT_EQ(simple.NodeCount(), 2u);
    EXPECT_EQ((*simple.Nodes)[1].Point, (SvgPoint{5, 0}));
    // A tolerance that is zero, negative or not finite leaves the subpath as it is.
    for (float bad : {0.0f, NAN, -1.0f, INFINITY}) EXPECT_TRUE(Same(PathBooleanOps::Simplify(run, bad), run));

    // The end of a curve and the node after it stay.
    SvgPathNode a = SvgPathNode::Corner(0, 0);
    a.OutControl = SvgPoint{0, 1};
    const SvgSubPath curved = SubPathOf({a, CubicTo(0.5f, 0, 0.5f, 1), SvgPathNode::Corner(0.6f, 0),
                                         SvgPathNode::Corner(0.7f, 0), SvgPathNode::Corner(9, 0)});
    const auto kept = *PathBooleanOps::Simplify(curved, 1).Nodes;
    // Only 0.7 is dropped, being a line node within 1 of the kept 0.6. The nodes at 0.5 and 0.6
    // are just as close to their neighbours but are protected by the curve.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[2].Point, (SvgPoint{0.6f, 0}));

    const Doc doc = DocumentOf({run, Square(0, 0, 10)});
    const Doc simpler = PathBooleanOps::Simplify(doc, 2);
    EXPECT_NE(simpler, doc);
    // A subpath that loses no node shares its node list with the source. When no subpath changes,
    // as with 0.1 below the shortest spacing of 0.5, the document itself is returned.
    EXPECT_EQ((*simpler->SubPaths)[1].Nodes, (*doc->SubPaths)[1].Nodes);
    EXPECT_EQ(PathBooleanOps::Simplify(doc, 0.1f), doc);
}

}  // namespace
}  // namespace zamo::svg
