/*
 * Checks the arithmetic that places guides, artboard frames and labels over the displayed
 * document, and the text of the debug badge. Document coordinates become screen coordinates as
 * origin + value * scale, and the expected numbers are exact because the inputs were chosen to
 * divide evenly.
 */
#include "shell/canvas/CanvasOverlayGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace zamo {
namespace {

// CreateDefault takes just a name and a size, so the position is set afterwards.
Artboard Board(int32_t x, int32_t y, int32_t w, int32_t h) {
    Artboard a = Artboard::CreateDefault("Board", w, h);
    a.X = x;
    a.Y = y;
    return a;
}

// The horizontal guide ends at 10 + 300 * 2 = 610; the vertical one lies at 10 + 25.5 * 2 = 61 and
// ends at 20 + 100 * 2 = 220.
TEST(CanvasOverlayGeometryTest, GuidesSpanTheDisplayedDocumentOnly) {
    auto [a, b] = CanvasOverlayGeometry::GuideOverlaySegment({0, GuideDirection::Horizontal}, 2, 10, 20, 300, 100);
    EXPECT_EQ(a, (PointD{10, 20}));
    EXPECT_EQ(b, (PointD{610, 20}));
    auto [c, d] = CanvasOverlayGeometry::GuideOverlaySegment({25.5, GuideDirection::Vertical}, 2, 10, 20, 300, 100);
    EXPECT_EQ(c, (PointD{61, 20}));
    EXPECT_EQ(d, (PointD{61, 220}));
}

TEST(CanvasOverlayGeometryTest, OnlyTwoOrMoreArtboardsHaveAUnion) {
    std::vector<Artboard> one{Board(0, 0, 800, 600)};
    EXPECT_FALSE(CanvasOverlayGeometry::TryComputeArtboardUnion(one));
    std::vector<Artboard> two{Board(100, 50, 400, 300), Board(-20, 400, 100, 100)};
    // The right edge is max(500, 80) and the bottom max(350, 500), so from (-20, 50) the size is
    // 520 x 450.
    EXPECT_EQ(CanvasOverlayGeometry::TryComputeArtboardUnion(two), (CanvasRect{-20, 50, 520, 450}));
    EXPECT_EQ(CanvasOverlayGeometry::ArtboardScreenRect(two[0], 0.5, 10, 20), (CanvasRect{60, 45, 200, 150}));
}

// Above the frame: 100 - 14 - 4 = 82. For the second frame that would be -8, so the label goes to
// 10 + 4 = 14.
TEST(CanvasOverlayGeometryTest, ALabelAtTheTopEdgeMovesInsideItsFrame) {
    EXPECT_EQ(CanvasOverlayGeometry::ArtboardLabelOrigin({30, 100, 50, 50}, 14), (PointD{32, 82}));
    EXPECT_EQ(CanvasOverlayGeometry::ArtboardLabelOrigin({30, 10, 50, 50}, 14), (PointD{32, 14}));
}

// Zoom and pressure are rounded to two decimals and pan to one, with trailing zeros dropped:
// -40.02 prints as -40.
TEST(CanvasOverlayGeometryTest, TheDebugBadgeNamesBackendZoomModePanAndPressure) {
    EXPECT_EQ(CanvasOverlayGeometry::DebugBadgeText(PreviewBackendKind::Cpu, 1.5, CanvasCameraMode::Manual, 12.34,
                                                    -40.02, 1.0f),
              "backend=Cpu zoom=1.5 mode=Manual pan=(12.3,-40) pressure=1");
    EXPECT_EQ(CanvasOverlayGeometry::DebugBadgeText(std::nullopt, 0.333333, CanvasCameraMode::Fit, 0, 0.05, 0.456f),
              "backend=none zoom=0.33 mode=Fit pan=(0,0.1) pressure=0.46");
}

}  // namespace
}  // namespace zamo
