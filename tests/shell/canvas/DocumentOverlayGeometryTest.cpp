/*
 * Checks the pure geometry behind the document overlays: path contours, slices with their labels,
 * the shade around a selected slice, and grid lines. Inputs are in document units, or fractions of
 * the document for contours, and results are in control units, found by scaling and then adding
 * the pan. Cases with nothing sensible to draw, such as a contour without knots or a grid spacing
 * of zero, give an empty result or a zero size.
 */
#include "shell/canvas/DocumentOverlayGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zamo {
namespace {

using namespace DocumentOverlayGeometry;

TEST(DocumentOverlayGeometryTest, ContoursLieWhereTheirFractionsPutThemWithTheirCurves) {
    PathContour open;
    // A knot lists its own point, then the control point before it, then the one leaving it, as x
    // and y pairs. The curve between the two knots therefore uses the last pair of the first knot
    // and the middle pair of the second.
    open.Knots = {{0.1, 0.2, 0.1, 0.2, 0.2, 0.2}, {0.5, 0.5, 0.4, 0.5, 0.5, 0.5}};
    PathContour closed = open;
    closed.Closed = true;
    PathContour empty;
    const PathContour contours[] = {open, empty, closed};
    // 1000 x 500 document at scale 2, panned by (10, 20).
    const auto projected = ProjectContours(contours, 1000, 500, 2, 10, 20);
    // The empty contour leaves no gap in the result, so projected[1] is the closed one, the third
    // input.
    ASSERT_EQ(projected.size(), 2u) << "a contour without knots draws nothing";
    EXPECT_DOUBLE_EQ(projected[0].Start.X, 10 + 0.1 * 2000);
    EXPECT_DOUBLE_EQ(projected[0].Start.Y, 20 + 0.2 * 1000);
    ASSERT_EQ(projected[0].Segments.size(), 1u);
    EXPECT_DOUBLE_EQ(projected[0].Segments[0].Control1.X, 10 + 0.2 * 2000) << "the leaving control point";
    EXPECT_DOUBLE_EQ(projected[0].Segments[0].Control2.X, 10 + 0.4 * 2000) << "the next knot's preceding one";
    // Two knots give one segment when open; closing adds a second one from the last knot back to
    // the first.
    ASSERT_EQ(projected[1].Segments.size(), 2u) << "a closed contour returns to its start";
    EXPECT_DOUBLE_EQ(projected[1].Segments[1].To.X, projected[1].Start.X);
}

TEST(DocumentOverlayGeometryTest, SlicesAndTheirLabels) {
    DocumentSlice s;
    s.Left = 5, s.Top = 5, s.Right = 15, s.Bottom = 25;
    // Left is 10 + 5 * 2 = 20 and top 20 + 5 * 2 = 30; the size is (15 - 5) * 2 by (25 - 5) * 2.
    const CanvasRect r = ProjectSlice(s, 2, 10, 20);
    EXPECT_EQ(r.X, 20);
    EXPECT_EQ(r.Y, 30);
    EXPECT_EQ(r.Width, 20);
    EXPECT_EQ(r.Height, 40);
    s.Right = 4;
    EXPECT_EQ(ProjectSlice(s, 2, 10, 20).Width, 0) << "reversed edges give nothing to draw";
    // The label sits its height plus 2 above the slice: 30 - 12 - 2 = 16. At y = 5 that would be
    // -9, so it goes to 5 + 2 = 7 instead.
    EXPECT_EQ(SliceLabelOrigin({0, 30, 20, 40}, 12).Y, 16) << "above the slice";
    EXPECT_EQ(SliceLabelOrigin({0, 5, 20, 40}, 12).Y, 7) << "inside when above would leave the control";
}

// The selected slice's shade covers the document around it, never the slice
// itself nor anything beyond the document.
TEST(DocumentOverlayGeometryTest, TheShadeLiesAroundTheSelectedSliceInsideTheDocument) {
    // Adds the bands up separately, so two overlapping bands would count twice and push the sum
    // above the expected area.
    auto area = [](const std::vector<CanvasRect>& bands) {
        double sum = 0;
        for (const CanvasRect& b : bands) sum += b.Width * b.Height;
        return sum;
    };
    const CanvasRect document{10, 20, 100, 50};
    // Document area is 100 * 50 = 5000. For the corner case just the part inside the document is
    // left out: x from 90 to 110 and y from 60 to 70, which is 200. A slice wholly outside leaves
    // one band over the entire document.
    const struct {
        const char* What;
        CanvasRect Slice;
        size_t Bands;
        double Area;
    } cases[] = {
        {"the whole document", {10, 20, 100, 50}, 0, 0},
        {"beyond the document on every side", {0, 0, 200, 200}, 0, 0},
        {"the middle", {40, 30, 20, 10}, 4, 5000 - 200},
        {"the left half", {10, 20, 50, 50}, 1, 2500},
        {"a corner, partly outside", {90, 60, 40, 40}, 2, 5000 - 200},
        {"outside the document", {300, 300, 10, 10}, 1, 5000},
    };
    for (const auto& c : cases) {
        const std::vector<CanvasRect> bands = ShadeOutside(document, c.Slice);
        EXPECT_EQ(bands.size(), c.Bands) << c.What;
        EXPECT_DOUBLE_EQ(area(bands), c.Area) << c.What;
        for (const CanvasRect& b : bands) {
            EXPECT_TRUE(b.X >= document.X && b.Right() <= document.Right() && b.Y >= document.Y &&
                        b.Bottom() <= document.Bottom())
                << c.What;
            // Strict comparisons, so a band may share an edge with the slice without counting as
            // overlapping it.
            const bool overlaps =
                b.X < c.Slice.Right() && c.Slice.X < b.Right() && b.Y < c.Slice.Bottom() && c.Slice.Y < b.Bottom();
            EXPECT_FALSE(overlaps) << c.What;
        }
    }
    EXPECT_TRUE(ShadeOutside({0, 0, 0, 10}, {0, 0, 1, 1}).empty()) << "no document, no shade";
}

// Every fifth line is major. A kind of line is left out once its neighbours would be less than 5
// DIP apart, which happens to minor lines first.
TEST(DocumentOverlayGeometryTest, GridLinesStopWhereTheyWouldCrowd) {
    auto count = [](const std::vector<GridLine>& lines, bool major) {
        return std::count_if(lines.begin(), lines.end(), [&](const GridLine& l) { return l.IsMajor == major; });
    };
    // Spacing 50 at scale 1 over a 1000-pixel document on a 1000-DIP control.
    const auto lines = BuildAxisLines(1, 0, 1000, 1000, 50);
    // Lines at 0, 50 ... 1000 make 21 in all, 5 major and 16 minor.
    EXPECT_EQ(count(lines, true), 5) << "0, 250, 500, 750, 1000";
    EXPECT_EQ(count(lines, false), 16);
    EXPECT_EQ(lines.back(), (GridLine{1000, 1000, true}));
    EXPECT_EQ(count(BuildAxisLines(0.1, 0, 1000, 1000, 50), false), 16) << "5 DIP apart still drawn";
    // Minor lines would be 50 * 0.09 = 4.5 DIP apart and vanish; major lines are 22.5 apart and
    // stay.
    EXPECT_EQ(count(BuildAxisLines(0.09, 0, 1000, 1000, 50), false), 0);
    EXPECT_GT(count(BuildAxisLines(0.09, 0, 1000, 1000, 50), true), 0);
    // Now even major lines would be 250 * 0.019 = 4.75 DIP apart, so nothing is left.
    EXPECT_TRUE(BuildAxisLines(0.019, 0, 1000, 1000, 50).empty());
    EXPECT_TRUE(BuildAxisLines(1, 0, 1000, 1000, 0).empty());
    // Scrolled: only the document coordinates on the control.
    const auto scrolled = BuildAxisLines(1, -500, 300, 1000, 50);
    // Position is origin + value * scale, so 550 lands at -500 + 550 = 50.
    EXPECT_EQ(scrolled.front().DocumentValue, 550);
    EXPECT_EQ(scrolled.front().PositionDip, 50);
}

}  // namespace
}  // namespace zamo
