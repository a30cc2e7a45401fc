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

TEST(GlyphOutlineTest, RunsAndClustersStandOnTheBaseline) {
    const TextRenderer renderer = test::BlocksRenderer();
    // The whole run: the same figures one ascender higher, and its advance
    // with the tracking after every cluster.
    const TextRunOutline run = renderer.OutlineRun("AB", "Zamo Blocks", TextFontStyle::Regular, 20, 2);
    EXPECT_EQ(run.Ascent, 16);
    EXPECT_EQ(run.Advance, 19 + 2 * 2);
    const GlyphOutline top = renderer.BuildRunOutline("AB", "Zamo Blocks", TextFontStyle::Regular, 20, 2);
    ASSERT_EQ(run.Outline.size(), top.size());
    EXPECT_EQ(run.Outline[1][0].X, top[1][0].X);
    EXPECT_EQ(run.Outline[1][0].Y + 16, top[1][0].Y);

    // Clusters: each with its own origin, the kerned pen position and
    // advance, and its source; a space has an advance and no figure.
    const auto clusters = renderer.OutlineClusters("A B", "Zamo Blocks", TextFontStyle::Regular, 20);
    ASSERT_EQ(clusters.size(), 3u);
    EXPECT_EQ(clusters[0].X, 0);
    EXPECT_EQ(clusters[0].Advance, 10);
    EXPECT_EQ(clusters[1].X, 10);
    EXPECT_EQ(clusters[1].Advance, 5);
    EXPECT_TRUE(clusters[1].Outline.empty());
    EXPECT_EQ(clusters[2].X, 15);
    EXPECT_EQ(clusters[2].SourceStart, 2);
    EXPECT_EQ(clusters[2].SourceEnd, 3);
    const std::vector<PointF> b{{0, 0}, {0, -14}, {8, -14}, {8, 0}, {0, 0}};
    ASSERT_EQ(clusters[2].Outline.size(), 1u);
    EXPECT_EQ(clusters[2].Outline[0], b);
    const auto kerned = renderer.OutlineClusters("AB", "Zamo Blocks", TextFontStyle::Regular, 20);
    ASSERT_EQ(kerned.size(), 2u);
    EXPECT_EQ(kerned[0].Advance, 9);
    EXPECT_EQ(kerned[1].X, 9);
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
