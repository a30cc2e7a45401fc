/*
 * Checks the arithmetic behind a navigator thumbnail. A composite is averaged down to at most 256
 * pixels a side, then placed centred in a control, and the mappings between document and control
 * points both work from that placement. The last test compares a camera's viewport quad before and
 * after a quarter turn.
 */
#include "shell/canvas/NavigatorGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zamo {
namespace {

using namespace NavigatorGeometry;

TEST(NavigatorGeometryTest, ThumbnailsKeepTheProportionsAndAverageTheirBands) {
    const struct {
        uint32_t W, H, ThumbW, ThumbH;
    } cases[] = {{4000, 3000, 256, 192}, {100, 1000, 26, 256},   {1000, 1, 256, 1},
                 {1, 200000, 1, 256},    {3000, 4000, 192, 256}, {200, 100, 200, 100}};
    // The longer side is capped at 256 and the other follows in proportion, rounded but at least
    // 1: 100 x 1000 gives 25.6, so 26. A 200 x 100 picture is not enlarged.
    for (const auto& c : cases) {
        std::vector<uint8_t> rgba(size_t{c.W} * c.H * 4, 200);
        const auto t = BuildThumbnail(rgba, c.W, c.H);
        ASSERT_TRUE(t) << c.W;
        EXPECT_EQ(t->Width, c.ThumbW) << c.W;
        EXPECT_EQ(t->Height, c.ThumbH) << c.W;
        EXPECT_EQ(t->Rgba[0], 200);
    }
    // Stripes of 0 and 255 columns average to their mean; a short composite gives none.
    std::vector<uint8_t> stripes(512 * 2 * 4);
    for (size_t x = 0; x < 512; ++x)
        for (size_t y = 0; y < 2; ++y)
            for (size_t k = 0; k < 4; ++k) stripes[(y * 512 + x) * 4 + k] = x % 2 ? 255 : 0;
    const auto t = BuildThumbnail(stripes, 512, 2);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width, 256u);
    // Each thumbnail pixel covers one column of 0 and one of 255; the mean 127.5 is cut to 127.
    EXPECT_EQ(t->Rgba[0], 127);
    // A tall document is averaged along its height in the same way.
    std::vector<uint8_t> rows(2 * 512 * 4);
    // A row is 2 pixels of 4 bytes, so i / 8 is the row number and whole rows alternate.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = (i / 8) % 2 ? 255 : 0;
    const auto tall = BuildThumbnail(rows, 2, 512);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->Width, 1u);
    EXPECT_EQ(tall->Height, 256u);
    EXPECT_EQ(tall->Rgba[4 * 255], 127);
    EXPECT_FALSE(BuildThumbnail(std::vector<uint8_t>(100), 100, 100));
}

TEST(NavigatorGeometryTest, DestinationAndMappingsRoundTrip) {
    const CanvasRect d = ThumbDestination(200, 120, 1000, 1000);
    EXPECT_EQ(d.X, 44);
    EXPECT_EQ(d.Y, 4);
    EXPECT_EQ(d.Width, 112);
    EXPECT_EQ(d.Height, 112);
    // The scale is 112 / 1000: 500 * 0.112 + 44 = 100 and 250 * 0.112 + 4 = 32.
    const PointD c = DocumentToControl({500, 250}, d, 1000, 1000);
    EXPECT_DOUBLE_EQ(c.X, 100);
    EXPECT_DOUBLE_EQ(c.Y, 32);
    const PointD back = ControlToDocument(c, d, 1000, 1000);
    EXPECT_DOUBLE_EQ(back.X, 500);
    EXPECT_DOUBLE_EQ(back.Y, 250);
    EXPECT_LT(ControlToDocument({0, 0}, d, 1000, 1000).X, 0) << "the margin maps outside the document";
}

TEST(NavigatorGeometryTest, TheViewportQuadTurnsWithTheView) {
    CanvasCamera camera;
    camera.SetDocument(CanvasDocumentSize{1000, 1000}, std::nullopt);
    camera.SetViewport(400, 200);
    camera.SetZoomMode(CanvasCameraMode::Manual);
    camera.SetZoom(1);
    auto quad = ViewportQuad(camera);
    ASSERT_TRUE(quad);
    const double width = (*quad)[1].X - (*quad)[0].X;
    EXPECT_GT(width, 0);
    // Corners 0 and 2 are opposite, so their mean is the centre of the quad.
    EXPECT_TRUE(QuadContains(*quad, {((*quad)[0].X + (*quad)[2].X) / 2, ((*quad)[0].Y + (*quad)[2].Y) / 2}));
    camera.SetViewRotationDeg(90);
    const auto turned = ViewportQuad(camera);
    ASSERT_TRUE(turned);
    // A quarter turn: the view's top edge runs down the document.
    EXPECT_NEAR((*turned)[1].X, (*turned)[0].X, 1e-6);
    // The zoom is unchanged, so the edge keeps its length; abs leaves the direction of the turn
    // open.
    EXPECT_NEAR(std::abs((*turned)[1].Y - (*turned)[0].Y), width, 1e-6);
    // A document step to the right is a screen step down at a quarter turn.
    const PointD step = DocumentDeltaToScreen(camera, 10, 0);
    EXPECT_NEAR(step.X, 0, 1e-9);
    EXPECT_NEAR(std::abs(step.Y), 10 * camera.LogicalScale(), 1e-9);
}

}  // namespace
}  // namespace zamo
