#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "core/Errors.h"
#include "core/Parallel.h"
#include "vector/LabelTestSupport.h"
#include "vector/MixedShapes.h"
#include "vector/ShapeLabels.h"
#include "vector/ShapeOutlines.h"
#include "vector/ShapeRasterizer.h"
#include "vector/VectorLayerRaster.h"
#include "vector/VectorTestSupport.h"

namespace zamo::vector {
namespace {

using test::BlockRenderer;
using test::Boxed;

class ShapeLabelsTest : public ::testing::Test {
protected:
    void SetUp() override { VectorOps::SetSharedTextRenderer(renderer_); }
    void TearDown() override { VectorOps::SetSharedTextRenderer(nullptr); }

    template <typename S>
    static S Labelled(float x1, float y1, float x2, float y2, std::string text, float size = 14,
                      LabelPosition position = LabelPosition::Center) {
        S s = Boxed<S>(x1, y1, x2, y2);
        s.Label.Text = std::move(text);
        s.Label.FontSize = size;
        s.Label.Color = {255, 255, 255, 255};
        s.Label.Position = position;
        return s;
    }

    // The rows and columns the label painted, as (left, top, right, bottom),
    // right and bottom exclusive.
    static std::array<int, 4> Painted(const Layer& layer) {
        std::array<int, 4> box{INT32_MAX, INT32_MAX, -1, -1};
        for (uint32_t y = 0; y < layer.Height; ++y)
            for (uint32_t x = 0; x < layer.Width; ++x)
                if (test::AlphaAt(layer, static_cast<int>(x), static_cast<int>(y)) != 0)
                    box = {std::min(box[0], static_cast<int>(x)), std::min(box[1], static_cast<int>(y)),
                           std::max(box[2], static_cast<int>(x) + 1), std::max(box[3], static_cast<int>(y) + 1)};
        return box;
    }

    std::shared_ptr<BlockRenderer> renderer_ = std::make_shared<BlockRenderer>();
};

TEST_F(ShapeLabelsTest, BandAndSizeFollowTheBox) {
    struct Case {
        const char* Name;
        ShapeBox Box;
        LabelPosition Position;
        float Size;                  // the text size asked for; 0 for no label
        std::array<int, 4> Painted;  // where the block lands on a 300 x 200 layer
    };
    const Case cases[] = {
        // A flat line gets a band of max(16, 14 + 8) = 22 around it, and the
        // full size 14 fits.
        {"line", {0, 50, 100, 50}, LabelPosition::Center, 14, {22, 43, 78, 57}},
        // A box 10 high limits the text to 0.8 x 10.
        {"low box", {0, 0, 100, 10}, LabelPosition::Center, 8, {34, 1, 66, 9}},
        // 0.8 x 4 is below the smallest size.
        {"thin box", {0, 0, 100, 4}, LabelPosition::Center, 0, {}},
        // Top and bottom keep max(2, 0.05 x 100) = 5 from the band's edges.
        {"top", {0, 0, 200, 100}, LabelPosition::Top, 14, {72, 5, 128, 19}},
        {"bottom", {0, 0, 200, 100}, LabelPosition::Bottom, 14, {72, 81, 128, 95}},
        // Under 2 pixels both ways there is no room for a label.
        {"dot", {10, 10, 11.5f, 11.5f}, LabelPosition::Center, 0, {}},
        {"not finite", {0, 0, NAN, 100}, LabelPosition::Center, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        renderer_->Calls = 0;
        auto layer = Layer::NewTransparent("v", 300, 200);
        const VectorShape line = Labelled<LineShape>(c.Box.X1, c.Box.Y1, c.Box.X2, c.Box.Y2, "abcd", 14, c.Position);
        VectorOps::RenderShapeLabel(*layer, line);
        if (c.Size == 0) {
            EXPECT_EQ(renderer_->Calls, 0);
            EXPECT_EQ(test::Painted(*layer), 0);
            EXPECT_FALSE(VectorOps::LabelBounds(line));
            continue;
        }
        EXPECT_EQ(renderer_->LastSize, c.Size);
        EXPECT_EQ(Painted(*layer), c.Painted);
        const std::optional<ShapeBox> bounds = VectorOps::LabelBounds(line);
        ASSERT_TRUE(bounds);
        EXPECT_EQ(*bounds, (ShapeBox{static_cast<float>(c.Painted[0]), static_cast<float>(c.Painted[1]),
                                     static_cast<float>(c.Painted[2]), static_cast<float>(c.Painted[3])}));
    }
}

TEST_F(ShapeLabelsTest, LabelsComposeOverWhatIsThere) {
    auto layer = Layer::NewTransparent("v", 120, 60);
    auto rect = Labelled<RectShape>(10, 10, 110, 50, "ab");
    rect.Fill = true;
    rect.FillColor = {255, 0, 0, 255};
    rect.Color = {255, 0, 0, 255};
    // Labels are neither turned with the shape nor faded with it.
    rect.Opacity = 0.5f;
    auto turned = rect;
    turned.Angle = std::numbers::pi_v<float> / 6;
    for (const RectShape& shape : {rect, turned}) {
        std::fill(layer->Pixels.begin(), layer->Pixels.end(), uint8_t{0});
        VectorOps::RasterizeShape(*layer, shape, {});
        // The block runs from x 46 to 74 and y 23 to 37; its first column is
        // half transparent over the fill.
        const auto at = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * layer->Width + x) * 4;
            return Rgba{layer->Pixels[i], layer->Pixels[i + 1], layer->Pixels[i + 2], layer->Pixels[i + 3]};
        };
        EXPECT_EQ(at(50, 30), (Rgba{255, 255, 255, 255}));
        const Rgba edge = at(46, 30);
        EXPECT_EQ(edge[0], 255);
        EXPECT_GT(edge[1], 140);
        EXPECT_LT(edge[1], 200);
        EXPECT_GT(edge[3], 185);
        EXPECT_LT(edge[3], 200);
        EXPECT_EQ(at(45, 30), at(76, 30));
    }

    // Over a transparent pixel the half-transparent edge keeps the label's
    // colour instead of darkening it towards black.
    auto empty = Layer::NewTransparent("v", 120, 60);
    VectorOps::RenderShapeLabel(*empty, Labelled<RectShape>(10, 10, 110, 50, "ab"));
    const size_t i = (30u * empty->Width + 46) * 4;
    EXPECT_EQ((Rgba{empty->Pixels[i], empty->Pixels[i + 1], empty->Pixels[i + 2], empty->Pixels[i + 3]}),
              (Rgba{255, 255, 255, 128}));
}

TEST_F(ShapeLabelsTest, LabelsStayInsideTheLayerAndSurviveRendererFaults) {
    // A label hanging over the corner paints only what overlaps the layer.
    auto layer = Layer::NewTransparent("v", 40, 30);
    VectorOps::RenderShapeLabel(*layer, Labelled<RectShape>(-30, -20, 10, 10, "abcdefgh"));
    EXPECT_EQ(Painted(*layer), (std::array<int, 4>{0, 0, 40, 2}));

    // The renderer failing, or handing back fewer pixels than it says, leaves
    // the shape drawn and the label out.
    for (const bool throws : {true, false}) {
        renderer_->Throws = throws;
        renderer_->ShortPixels = !throws;
        auto drawn = Layer::NewTransparent("v", 40, 30);
        auto rect = Labelled<RectShape>(5, 5, 35, 25, "ab");
        rect.Color = {0, 0, 255, 255};
        rect.Fill = false;
        EXPECT_NO_THROW(VectorOps::RasterizeShape(*drawn, rect, {}));
        EXPECT_GT(test::Painted(*drawn), 0);
        EXPECT_EQ(test::AlphaAt(*drawn, 20, 15), 0);
    }

    // Without a renderer installed labels draw nothing.
    VectorOps::SetSharedTextRenderer(nullptr);
    auto bare = Layer::NewTransparent("v", 40, 30);
    VectorOps::RenderShapeLabel(*bare, Labelled<RectShape>(5, 5, 35, 25, "ab"));
    EXPECT_EQ(test::Painted(*bare), 0);
}

TEST_F(ShapeLabelsTest, RegionRedrawsCoverLabelsWiderThanTheirShape) {
    // A short line with a long label: moving it and redrawing the region the
    // edit names must leave what a full redraw gives.
    auto layer = Layer::NewTransparent("v", 200, 120);
    auto line = Labelled<LineShape>(90, 30, 110, 30, "a long label");
    line.Stroke = 1;
    auto other = Boxed<RectShape>(20, 70, 60, 100);
    other.Stroke = 2;
    layer->Data = VectorData{{line, other}, false};
    VectorOps::RasterizeVectorLayer(*layer);

    auto moved = line;
    moved.Y1 = moved.Y2 = 80;
    auto& shapes = std::get<VectorData>(layer->Data).Shapes;
    const std::optional<ShapeBox> before = VectorOps::LayerPaintedBounds(shapes[0], shapes);
    shapes[0] = moved;
    const std::optional<ShapeBox> after = VectorOps::LayerPaintedBounds(shapes[0], shapes);
    ASSERT_TRUE(before && after);
    EXPECT_LT(before->X1, 90.0f);
    const auto floor = [](float v) { return static_cast<uint32_t>(std::max(0.0f, std::floor(v))); };
    const auto ceil = [](float v) { return static_cast<uint32_t>(std::ceil(v)); };
    VectorOps::RasterizeVectorLayerRegion(
        *layer, {floor(std::min(before->X1, after->X1)), floor(std::min(before->Y1, after->Y1)),
                 ceil(std::max(before->X2, after->X2)), ceil(std::max(before->Y2, after->Y2))});

    auto full = Layer::NewTransparent("v", 200, 120);
    full->Data = layer->Data;
    VectorOps::RasterizeVectorLayer(*full);
    EXPECT_EQ(layer->Pixels, full->Pixels);
}

TEST_F(ShapeLabelsTest, BandsOnManyThreadsDrawLabelsAsOneThreadDoes) {
    // Large labels reach further above and below a flat shape than its
    // stroke pad; every band they cross must draw them.
    std::vector<VectorShape> shapes = test::MixedShapes(120, 600, 500);
    for (size_t i = 0; i < shapes.size(); i += 3) {
        LineShape flat;
        static_cast<VectorShapeBase&>(flat) = ShapeBase(shapes[i]);
        flat.Y2 = flat.Y1;
        flat.Angle = 0;
        shapes[i] = flat;
        FlowchartLabel& label = ShapeBase(shapes[i]).Label;
        label.Text = "label " + std::to_string(i);
        label.FontSize = 40;
        label.Color = {20, 200, 90, 230};
    }
    auto parallel = Layer::NewVector("p", 600, 500);
    auto serial = Layer::NewVector("s", 600, 500);
    std::get<VectorData>(parallel->Data).Shapes = shapes;
    std::get<VectorData>(serial->Data).Shapes = shapes;
    VectorOps::RasterizeVectorLayer(*parallel);
    {
        const ScopedForceSerial one;
        VectorOps::RasterizeVectorLayer(*serial);
    }
    EXPECT_EQ(parallel->Pixels, serial->Pixels);
    EXPECT_GT(renderer_->Calls, 40);
}

}  // namespace
}  // namespace zamo::vector
