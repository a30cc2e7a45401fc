#include "shell/canvas/DocumentOverlayGeometry.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

using namespace DocumentOverlayGeometry;

TEST(DocumentOverlayGeometryTest, ContoursLieWhereTheirFractionsPutThemWithTheirCurves) {
    PathContour open;
    open.Knots = {{0.1, 0.2, 0.1, 0.2, 0.2, 0.2}, {0.5, 0.5, 0.4, 0.5, 0.5, 0.5}};
    PathContour closed = open;
    closed.Closed = true;
    PathContour empty;
    const PathContour contours[] = {open, empty, closed};
    // 1000 x 500 document at scale 2, panned by (10, 20).
    const auto projected = ProjectContours(contours, 1000, 500, 2, 10, 20);
    ASSERT_EQ(projected.size(), 2u) << "a contour without knots draws nothing";
    EXPECT_DOUBLE_EQ(projected[0].Start.X, 10 + 0.1 * 2000);
    EXPECT_DOUBLE_EQ(projected[0].Start.Y, 20 + 0.2 * 1000);
    ASSERT_EQ(projected[0].Segments.size(), 1u);
    EXPECT_DOUBLE_EQ(projected[0].Segments[0].Control1.X, 10 + 0.2 * 2000) << "the leaving control point";
    EXPECT_DOUBLE_EQ(projected[0].Segments[0].Control2.X, 10 + 0.4 * 2000) << "the next knot's preceding one";
    ASSERT_EQ(projected[1].Segments.size(), 2u) << "a closed contour returns to its start";
    EXPECT_DOUBLE_EQ(projected[1].Segments[1].To.X, projected[1].Start.X);
}

TEST(DocumentOverlayGeometryTest, SlicesAndTheirLabels) {
    DocumentSlice s;
    s.Left = 5, s.Top = 5, s.Right = 15, s.Bottom = 25;
    const CanvasRect r = ProjectSlice(s, 2, 10, 20);
    EXPECT_EQ(r.X, 20);
    EXPECT_EQ(r.Y, 30);
    EXPECT_EQ(r.Width, 20);
    EXPECT_EQ(r.Height, 40);
    s.Right = 4;
    EXPECT_EQ(ProjectSlice(s, 2, 10, 20).Width, 0) << "reversed edges give nothing to draw";
    EXPECT_EQ(SliceLabelOrigin({0, 30, 20, 40}, 12).Y, 16) << "above the slice";
    EXPECT_EQ(SliceLabelOrigin({0, 5, 20, 40}, 12).Y, 7) << "inside when above would leave the control";
}

}  // namespace
}  // namespace zamo
