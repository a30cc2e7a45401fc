#include <gtest/gtest.h>

#include "text/TextTestFonts.h"

// Outlines of the blocks font at 20 px: "A" is the box x 0..10, y 2..16
// (y down, baseline at 16); "O" a diamond of four quadratic curves.

namespace zamo::text {
namespace {

TEST(GlyphOutlineTest, StraightAndCurvedContoursCloseOnTheirFirstPoint) {
    const TextRenderer renderer = test::BlocksRenderer();
    EXPECT_TRUE(renderer.BuildRunOutline("", "Zamo Blocks", TextFontStyle::Regular, 20, 0).empty());
    EXPECT_TRUE(renderer.BuildRunOutline(" ", "Zamo Blocks", TextFontStyle::Regular, 20, 0).empty());

    const GlyphOutline box = renderer.BuildRunOutline("A", "Zamo Blocks", TextFontStyle::Regular, 20, 0);
    ASSERT_EQ(box.size(), 1u);
    const std::vector<PointF> corners{{0, 16}, {0, 2}, {10, 2}, {10, 16}, {0, 16}};
    EXPECT_EQ(box[0], corners);

    // A move and four curves of 8 points each, then the first point again.
    const GlyphOutline diamond = renderer.BuildRunOutline("O", "Zamo Blocks", TextFontStyle::Regular, 20, 0);
    ASSERT_EQ(diamond.size(), 1u);
    ASSERT_EQ(diamond[0].size(), 1u + 4 * 8 + 1);
    EXPECT_EQ(diamond[0][8], (PointF{1, 10}));  // the first curve's end point
    EXPECT_EQ(diamond[0].back(), diamond[0].front());
}

TEST(GlyphOutlineTest, TrackingMovesWholeGlyphs) {
    const TextRenderer renderer = test::BlocksRenderer();
    const GlyphOutline plain = renderer.BuildRunOutline("AB", "Zamo Blocks", TextFontStyle::Regular, 20, 0);
    const GlyphOutline tracked = renderer.BuildRunOutline("AB", "Zamo Blocks", TextFontStyle::Regular, 20, 10);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_EQ(tracked[0], plain[0]);
    for (size_t i = 0; i < plain[1].size(); ++i) {
        EXPECT_EQ(tracked[1][i].X, plain[1][i].X + 10);
        EXPECT_EQ(tracked[1][i].Y, plain[1][i].Y);
    }
    // B stands at the kerned pen position 9.
    EXPECT_EQ(plain[1][0].X, 9);
}

TEST(GlyphOutlineTest, RunOriginIsTheFirstBaselineInTheRaster) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = test::BlocksText("A");
    // Simple path: the ink (top 2 px below the line) sits 4 px in.
    EXPECT_EQ(renderer.MeasureRunOrigin(data), (PointF{4, 18}));
    data.StrokeWidth = 2.5f;
    data.LayoutKind = TextLayoutKind::Paragraph;
    EXPECT_EQ(renderer.MeasureRunOrigin(data), (PointF{7, 7 + 16}));
}

}  // namespace
}  // namespace zamo::text
