/*
 * Checks the routine that turns a polyline with its cap, join and dashes into polygons ready for
 * filling. Most tests go through the Outline helper and compare points or point counts; the dash
 * limit is tested on SplitOnDashes directly, since its flag tells whether a pattern was applied.
 * The later ones fill outlines into a small pixel layer, and run one stroke through the outliner
 * installed in the vector library to see that both agree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "svg/PathStrokeOutliner.h"
#include "svg/SvgVectorFlattener.h"
#include "vector/ScanlineFill.h"
#include "vector/SvgPathBridge.h"

namespace zamo::svg {
namespace {

using PathStrokeOutliner::BuildOutline;
using PathStrokeOutliner::Polygon;

// Taking the vectors by value lets tests pass brace lists. The limit comes before the offset, so a
// test wanting an offset must spell out the limit too.
std::vector<Polygon> Outline(std::vector<SvgPoint> points, bool closed, SvgLineCap cap, SvgLineJoin join,
                             std::vector<float> dashes, float width, float limit = 4, float offset = 0) {
    return BuildOutline(points, closed, cap, join, dashes, width, limit, offset);
}

TEST(PathStrokeOutlinerTest, CapsOfAStraightLine) {
    const std::vector<SvgPoint> line{{0, 0}, {10, 0}};
    EXPECT_EQ(Outline(line, false, SvgLineCap::Butt, SvgLineJoin::Miter, {}, 2),
              (std::vector<Polygon>{{{0, 1}, {10, 1}, {10, -1}, {0, -1}}}));
    EXPECT_EQ(Outline(line, false, SvgLineCap::Square, SvgLineJoin::Miter, {}, 2),
              (std::vector<Polygon>{{{0, 1}, {10, 1}, {11, 1}, {11, -1}, {10, -1}, {0, -1}, {-1, -1}, {-1, 1}}}));
    const auto round = Outline(line, false, SvgLineCap::Round, SvgLineJoin::Miter, {}, 2);
    ASSERT_EQ(round.size(), 1u);
    // Four side ends plus 15 points per cap. The end cap follows the first two side points, so its
    // middle one is at index 2 + 7.
    ASSERT_EQ(round[0].size(), 4u + 2 * 15);
    EXPECT_NEAR(round[0][2 + 7].X, 11, 0.02);  // the end cap's middle point
    EXPECT_TRUE(Outline(line, false, SvgLineCap::Butt, SvgLineJoin::Miter, {}, 0).empty());
    EXPECT_TRUE(Outline({{0, 0}}, false, SvgLineCap::Butt, SvgLineJoin::Miter, {}, 2).empty());

    // A line of no length shows its caps alone: a square, or a round dot.
    const std::vector<SvgPoint> dot{{5, 5}, {5, 5}};
    EXPECT_TRUE(Outline(dot, false, SvgLineCap::Butt, SvgLineJoin::Miter, {}, 2).empty());
    EXPECT_EQ(Outline(dot, false, SvgLineCap::Square, SvgLineJoin::Miter, {}, 2),
              (std::vector<Polygon>{{{5, 6}, {6, 6}, {6, 4}, {5, 4}, {4, 4}, {4, 6}}}));
    const auto disc = Outline(dot, false, SvgLineCap::Round, SvgLineJoin::Round, {}, 2);
    ASSERT_EQ(disc.size(), 1u);
    ASSERT_EQ(disc[0].size(), 2u + 2 * 15);
    for (const SvgPoint p : disc[0]) EXPECT_NEAR(std::hypot(p.X - 5, p.Y - 5), 1, 1e-5);
    // Repeated points inside a line add no joins.
    EXPECT_EQ(Outline({{0, 0}, {10, 0}, {10, 0}}, false, SvgLineCap::Butt, SvgLineJoin::Round, {}, 2),
              (std::vector<Polygon>{{{0, 1}, {10, 1}, {10, -1}, {0, -1}}}));
}

TEST(PathStrokeOutlinerTest, MiterLimitDecidesBetweenMiterAndBevel) {
    const std::vector<SvgPoint> corner{{0, 0}, {10, 0}, {10, 10}};
    const struct {
        float limit;
        bool mitred;
    } cases[] = {{4, true}, {1.5f, true}, {1.4f, false}, {0.5f, false}, {NAN, true}};
    // A right angle has a mitre ratio of 1 / sin 45° = 1.414, between the limits 1.5 and 1.4; a
    // NaN limit mitres as well. Two segments give four side points each, 8 in all, and a mitre
    // adds its tip as the ninth, while a bevel just joins neighbouring side points.
    for (const auto& c : cases) {
        const auto out = Outline(corner, false, SvgLineCap::Butt, SvgLineJoin::Miter, {}, 2, c.limit);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].size(), c.mitred ? 9u : 8u) << c.limit;
    }
    // Collinear segments add no join point.
    EXPECT_EQ(Outline({{0, 0}, {5, 0}, {10, 0}}, false, SvgLineCap::Butt, SvgLineJoin::Miter, {}, 2)[0].size(), 8u);
}

TEST(PathStrokeOutlinerTest, DashesSplitTheLine) {
    const std::vector<SvgPoint> line{{0, 0}, {25, 0}};
    const auto dashes = [&](std::vector<float> array, float offset) {
        std::vector<std::pair<float, float>> spans;
        // The first two points of a butt dash are its start and end on one side, so their x values
        // give the span; rounding hides float error.
        for (const auto& p : Outline(line, false, SvgLineCap::Butt, SvgLineJoin::Miter, array, 2, 4, offset))
            spans.push_back({std::round(p[0].X * 1000) / 1000, std::round(p[1].X * 1000) / 1000});
        return spans;
    };
    using Spans = std::vector<std::pair<float, float>>;
    EXPECT_EQ(dashes({10, 5}, 0), (Spans{{0, 10}, {15, 25}}));
    // Offset -3 begins 3 units before the pattern, inside the gap, so the first dash is 3..13 and
    // the second, 18..28, is cut at 25. In the next check an odd list repeats with dash and gap
    // swapped: {10} acts as {10, 10}.
    EXPECT_EQ(dashes({10, 5}, -3), (Spans{{3, 13}, {18, 25}}));
    EXPECT_EQ(dashes({10}, 0), (Spans{{0, 10}, {20, 25}}));
    // Gaps of no length join dashes; a negative entry or NaN leaves the
    // stroke solid, as does a pattern summing to nothing.
    EXPECT_EQ(dashes({10, 0}, 0), (Spans{{0, 10}, {10, 20}, {20, 25}}));
    // The entries sum to 40, so a check of the sum alone would miss the negative one.
    EXPECT_EQ(dashes({20, 40, -20}, 0), (Spans{{0, 25}}));
    EXPECT_EQ(dashes({0, 0}, 0), (Spans{{0, 25}}));
    EXPECT_EQ(dashes({NAN}, 0), (Spans{{0, 25}}));
    // Dashes of no length still get their caps: dots.
    const auto dots = Outline(line, false, SvgLineCap::Round, SvgLineJoin::Miter, {0, 10}, 2);
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_NEAR(dots[1][0].X, 10, 1e-3);
    EXPECT_NEAR(dots[1][0].Y, 1, 1e-3);
    EXPECT_TRUE(Outline({{0, 0}, {10, 0}}, false, SvgLineCap::Butt, SvgLineJoin::Miter, {1, 100}, 2, 4, 2).empty());
}

// A pattern far finer than the line is long would cut dashes without end
// (and a float position along a long segment stops moving by short
// steps); past the dash limit the line is drawn solid.
TEST(PathStrokeOutlinerTest, PatternsTooFineForTheLineLeaveItSolid) {
    // The limit applies to the whole line: each segment of the third case would give 50,000
    // dashes, as many as the last case, but the three together 150,000. In the second case, floats
    // near 3e7 are 2 apart, so adding 0.5 would not move a position.
    const struct {
        const char* name;
        std::vector<SvgPoint> line;
        std::vector<float> dashes;
        bool dashed;
    } cases[] = {
        {"tiny dashes over a long line", {{0, 0}, {1e6f, 0}}, {1e-3f, 1e-3f}, false},
        {"half-unit dashes far from the origin", {{0, 0}, {3e7f, 0}}, {0.5f}, false},
        {"many segments", {{0, 0}, {1e5f, 0}, {1e5f, 1e5f}, {0, 1e5f}}, {1, 1}, false},
        {"within the limit", {{0, 0}, {1e5f, 0}}, {1, 1}, true},
    };
    for (const auto& c : cases) {
        bool dashed = true;
        const auto pieces = PathStrokeOutliner::SplitOnDashes(c.line, c.dashes, 0, dashed);
        EXPECT_EQ(dashed, c.dashed) << c.name;
        if (c.dashed) {
            EXPECT_EQ(pieces.size(), 50'000u) << c.name;
            EXPECT_LE(PathStrokeOutliner::DashCount(c.dashes, 1e5), PathStrokeOutliner::MaxDashes);
        } else {
            EXPECT_EQ(pieces, std::vector<Polygon>{c.line}) << c.name;
        }
    }
    // Dashes stay exact along a segment far longer than they are.
    bool dashed = false;
    // The period is 4, so the 50,000th dash starts at 49,999 * 4 = 199,996 and is 3 long; error
    // piled up from rounded steps would show here.
    const auto far = PathStrokeOutliner::SplitOnDashes({{0, 0}, {2e5f, 0}}, std::vector<float>{3, 1}, 0, dashed);
    ASSERT_EQ(far.size(), 50'000u);
    EXPECT_FLOAT_EQ(far.back().front().X, 199'996);
    EXPECT_FLOAT_EQ(far.back().back().X, 199'999);
}

// The fill of the outline: a thick closed stroke covers all four corners,
// and a zig-zag has no holes at its inner corners.
TEST(PathStrokeOutlinerTest, ClosedStrokesAreJoinedAllRoundAndInnerCornersStayFilled) {
    auto layer = Layer::NewVector("t", 40, 40);
    const auto fill = [&](const std::vector<Polygon>& outline) {
        vector::Outline contours;
        for (const auto& p : outline) {
            vector::PointList c;
            for (const auto& q : p) c.push_back({q.X, q.Y});
            contours.push_back(c);
        }
        // Both fills share the layer, so what the earlier one painted has to be cleared first.
        std::fill(layer->Pixels.begin(), layer->Pixels.end(), uint8_t{0});
        vector::VectorOps::FillContours(*layer, contours, Rgba{0, 0, 0, 255}, false);
    };
    const auto alpha = [&](int x, int y) { return layer->Pixels[static_cast<size_t>(y * 40 + x) * 4 + 3]; };
    // Half the width is 3, so the ring spans 7..33 outside and 13..27 inside. Pixels such as (8,
    // 8) are covered only if the corner there is joined, including the closing one at (10, 10).
    fill(Outline({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true, SvgLineCap::Butt, SvgLineJoin::Miter, {}, 6));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{8, 8}, {31, 8}, {31, 31}, {8, 31}})
        EXPECT_EQ(alpha(x, y), 255) << x << "," << y;
    EXPECT_EQ(alpha(20, 20), 0);
    fill(Outline({{2, 30}, {12, 5}, {22, 30}, {32, 5}}, false, SvgLineCap::Butt, SvgLineJoin::Miter, {}, 8));
    EXPECT_EQ(alpha(12, 9), 255);
    EXPECT_EQ(alpha(22, 26), 255);
}

TEST(PathStrokeOutlinerTest, TheVectorLibraryCutsDashedStrokesWithIt) {
    svg::InstallVectorPathFlattener();
    const auto outliner = vector::SvgPathBridge::InstalledStrokeOutliner();
    ASSERT_NE(outliner, nullptr);
    const std::vector<PointF> line{{0, 0}, {25, 0}};
    const std::vector<float> dashes{10, 5};
    // This outliner takes cap and join as plain numbers; 2 has to mean Square and 0 Miter for the
    // result to match the expected outline.
    const auto pieces = outliner(line, false, 2, 0, dashes, 2, 4, 0);
    const auto expected = Outline({{0, 0}, {25, 0}}, false, SvgLineCap::Square, SvgLineJoin::Miter, dashes, 2);
    ASSERT_EQ(pieces.size(), expected.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_EQ(pieces[i].size(), expected[i].size());
        for (size_t k = 0; k < pieces[i].size(); ++k) {
            EXPECT_EQ(pieces[i][k].X, expected[i][k].X);
            EXPECT_EQ(pieces[i][k].Y, expected[i][k].Y);
        }
    }
    // The installed outliner is shared state, so it is taken out again to keep it from reaching
    // later tests.
    vector::SvgPathBridge::SetStrokeOutliner(nullptr);
}

}  // namespace
}  // namespace zamo::svg
