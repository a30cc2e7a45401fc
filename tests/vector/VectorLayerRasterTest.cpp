/*
 * Checks that redrawing part of a vector layer leaves the same pixels as redrawing it whole. A
 * partial redraw takes a region, widens it by a margin and by the shapes it meets, clips it to the
 * layer and returns what it redrew, or nothing if there was nothing to do. It updates the layer's
 * existing pixels, so it only gives a right picture on a layer that was fully drawn before. The
 * last test compares a full redraw on many threads with one on a single thread.
 */
#include <gtest/gtest.h>

#include <random>

#include "vector/ShapeRasterizer.h"
#include "vector/VectorLayerRaster.h"
#include "vector/VectorTestSupport.h"

namespace zamo::vector {
namespace {

using VectorOps::RasterizeVectorLayer;
using VectorOps::RasterizeVectorLayerRegion;

// A black-outlined shape of the kind in the box.
template <typename S>
S Boxed(float x1, float y1, float x2, float y2, float stroke = 0) {
    S s = test::Boxed<S>(x1, y1, x2, y2);
    s.Stroke = stroke;
    s.Color = {0, 0, 0, 255};
    return s;
}

// Draws the whole layer before returning it, so later region redraws start from pixels that match
// the shapes.
std::shared_ptr<Layer> VectorLayer(uint32_t w, uint32_t h, std::vector<VectorShape> shapes) {
    auto layer = Layer::NewVector("v", w, h);
    std::get<VectorData>(layer->Data).Shapes = std::move(shapes);
    RasterizeVectorLayer(*layer);
    return layer;
}

TEST(VectorLayerRasterTest, RegionGrowsByItsMarginAndTheShapesItMeets) {
    auto layer = VectorLayer(100, 100, {Boxed<RectShape>(38, 38, 52, 52, 1)});
    // Grown by 8, then to the shape's pad of 9 around its box.
    EXPECT_EQ(RasterizeVectorLayerRegion(*layer, {40, 40, 50, 50}), (VectorRegion{29, 29, 61, 61}));
    auto empty = VectorLayer(100, 100, {});
    // With no shape to meet, only the margin of 8 applies: 40 - 8 = 32 and 50 + 8 = 58. The next
    // two cases clip that result at the layer's edges.
    EXPECT_EQ(RasterizeVectorLayerRegion(*empty, {40, 40, 50, 50}), (VectorRegion{32, 32, 58, 58}));
    EXPECT_EQ(RasterizeVectorLayerRegion(*empty, {0, 0, 5, 5}), (VectorRegion{0, 0, 13, 13}));
    EXPECT_EQ(RasterizeVectorLayerRegion(*empty, {5, 5, 95, 95}), (VectorRegion{0, 0, 100, 100}));
}

TEST(VectorLayerRasterTest, EmptyRegionsAndOtherLayersChangeNothing) {
    auto layer = VectorLayer(100, 100, {Boxed<RectShape>(0, 0, 100, 100)});
    const std::vector<uint8_t> before = layer->Pixels;
    // No width, a start on the right edge of the layer, and left beyond right: each has no pixels
    // to redraw, so the result is empty.
    EXPECT_FALSE(RasterizeVectorLayerRegion(*layer, {30, 30, 30, 60}));
    EXPECT_FALSE(RasterizeVectorLayerRegion(*layer, {100, 0, 200, 10}));
    EXPECT_FALSE(RasterizeVectorLayerRegion(*layer, {60, 60, 40, 80}));
    EXPECT_EQ(layer->Pixels, before);
    auto raster = Layer::NewTransparent("r", 10, 10);
    EXPECT_FALSE(RasterizeVectorLayerRegion(*raster, {0, 0, 5, 5}));
    RasterizeVectorLayer(*raster);
    EXPECT_EQ(raster->Pixels, std::vector<uint8_t>(400, 0));
}

TEST(VectorLayerRasterTest, PadsChainShapesTogether) {
    // Each shape reaches the next only through their pads (stroke 2 + 8).
    auto layer = VectorLayer(200, 40,
                             {Boxed<RectShape>(10, 10, 20, 20, 2), Boxed<RectShape>(35, 10, 45, 20, 2),
                              Boxed<RectShape>(60, 10, 70, 20, 2)});
    // The region grows to 4..22 and meets the first shape, padded to 0..30. That meets the second
    // at 25..55, which meets the third at 50..80, so the right edge ends at 70 + 10 = 80.
    const auto redrawn = RasterizeVectorLayerRegion(*layer, {12, 12, 14, 14});
    ASSERT_TRUE(redrawn);
    EXPECT_EQ(redrawn->Right, 80u);
    EXPECT_EQ(redrawn->Left, 0u);
}

TEST(VectorLayerRasterTest, UnmeasurableShapeRedrawsEverything) {
    SvgShape blank = Boxed<SvgShape>(0, 0, 10, 10);
    auto layer = VectorLayer(100, 100, {blank, Boxed<RectShape>(60, 60, 90, 90)});
    // Grown by its margin the region ends at 12, far from the rectangle at 60, so the full size
    // can only come from the blank shape.
    EXPECT_EQ(RasterizeVectorLayerRegion(*layer, {0, 0, 4, 4}), (VectorRegion{0, 0, 100, 100}));
}

TEST(VectorLayerRasterTest, RegionRedrawMatchesFullRedrawAfterMoves) {
    // Random edits, each redrawn through the region of its old and new
    // bounds as the engine does, must leave what a full redraw gives:
    // arrow heads and connector routes reach beyond the shapes' boxes.
    std::mt19937 random(7);
    // The seed is fixed, but the standard leaves this distribution's algorithm open, so the moves
    // may differ between standard libraries.
    std::uniform_real_distribution<float> offset(-40, 40);
    FlowchartNodeShape node = Boxed<FlowchartNodeShape>(20, 20, 60, 50, 2);
    node.ShapeId.Bytes[0] = 1;
    // Its own box stays at 170..180 while its route starts at the node, so moving the node changes
    // pixels that neither box describes.
    ConnectorShape connector = Boxed<ConnectorShape>(170, 170, 180, 180, 3);
    connector.Source = {node.ShapeId, VectorPortKind::Right};
    // The order matters: the loop skips index 1 as the connector.
    std::vector<VectorShape> shapes{node, connector, Boxed<ArrowShape>(100, 100, 150, 100, 8),
                                    Boxed<CircleShape>(30, 120, 80, 170, 4), Boxed<StarShape>(120, 20, 180, 80, 2)};
    auto layer = VectorLayer(200, 200, shapes);
    for (int step = 0; step < 40; ++step) {
        auto& data = std::get<VectorData>(layer->Data);
        const size_t index = static_cast<size_t>(random() % data.Shapes.size());
        if (index == 1) continue;  // the connector follows the node
        VectorShapeBase& base = ShapeBase(data.Shapes[index]);
        const float dx = offset(random), dy = offset(random);
        // The old bounds must be read before the corners change, or the pixels the shape leaves
        // behind would fall outside the region and stay painted.
        const float oldLeft = std::min(base.X1, base.X2), oldTop = std::min(base.Y1, base.Y2);
        const float oldRight = std::max(base.X1, base.X2), oldBottom = std::max(base.Y1, base.Y2);
        // Each corner is clamped on its own, so a shape pushed against an edge shrinks: x 20..60
        // moved by -40 becomes 0..20.
        base.X1 = std::clamp(base.X1 + dx, 0.0f, 200.0f), base.X2 = std::clamp(base.X2 + dx, 0.0f, 200.0f);
        base.Y1 = std::clamp(base.Y1 + dy, 0.0f, 200.0f), base.Y2 = std::clamp(base.Y2 + dy, 0.0f, 200.0f);
        const float pad = std::max(1.0f, std::fabs(base.Stroke)) + 8;
        // Negative values are raised to 0 first, since converting a negative float to an unsigned
        // integer is undefined. The cast rounds down, which suits left and top; right and bottom
        // add 1 to make up for it.
        const auto whole = [](float v) { return static_cast<uint32_t>(std::max(0.0f, v)); };
        const VectorRegion region{whole(std::min(oldLeft, std::min(base.X1, base.X2)) - pad),
                                  whole(std::min(oldTop, std::min(base.Y1, base.Y2)) - pad),
                                  whole(std::max(oldRight, std::max(base.X1, base.X2)) + pad + 1),
                                  whole(std::max(oldBottom, std::max(base.Y1, base.Y2)) + pad + 1)};
        RasterizeVectorLayerRegion(*layer, region);
        auto full = Layer::NewVector("full", 200, 200);
        // A new layer with the same shapes has no pixels from earlier steps, so it shows what the
        // partial redraws should have added up to.
        full->Data = layer->Data;
        RasterizeVectorLayer(*full);
        // Stops at the first difference, because later steps draw over the same pixels and would
        // only repeat it.
        ASSERT_EQ(layer->Pixels, full->Pixels) << "after step " << step << " moving shape " << index;
    }
}

}  // namespace
}  // namespace zamo::vector

#include "core/Parallel.h"
#include "vector/MixedShapes.h"

namespace zamo::vector {
namespace {

TEST(VectorLayerRasterTest, BandsOnManyThreadsDrawWhatOneThreadDraws) {
    const std::vector<VectorShape> shapes = test::MixedShapes(400, 600, 500);
    auto parallel = VectorLayer(600, 500, shapes);
    // Built by hand, as VectorLayer would already draw it before the single-thread guard is in
    // place.
    auto serial = Layer::NewVector("s", 600, 500);
    std::get<VectorData>(serial->Data).Shapes = shapes;
    {
        // The guard lasts to the end of this block, so it covers just the serial drawing.
        const ScopedForceSerial one;
        RasterizeVectorLayer(*serial);
    }
    EXPECT_EQ(parallel->Pixels, serial->Pixels);
}

}  // namespace
}  // namespace zamo::vector
