#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "core/Errors.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "document/DocumentTransforms.h"
#include "document/RasterGridOps.h"

namespace zamo {
namespace {

using namespace DocumentTransforms;
using Bytes = std::vector<uint8_t>;

// A document of the given canvas holding exactly the given layers.
std::unique_ptr<Document> WithLayers(int32_t width, int32_t height,
                                     std::initializer_list<std::shared_ptr<Layer>> layers) {
    auto doc = std::make_unique<Document>("d", width, height, true);
    doc->Layers.assign(layers);
    uint64_t id = 100;
    for (const auto& layer : doc->Layers) layer->Id = id++;
    return doc;
}

// A layer whose pixel (x, y) has R = x, G = y, B = 7 and A = 255.
std::shared_ptr<Layer> Ramp(uint32_t width, uint32_t height, float offsetX = 0, float offsetY = 0) {
    Bytes pixels(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 7;
            p[3] = 255;
        }
    auto layer = Layer::WithPixels("ramp", width, height, std::move(pixels), LayerType::Raster);
    layer->OffsetX = offsetX;
    layer->OffsetY = offsetY;
    return layer;
}

Rgba RampPixel(int x, int y) { return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255}; }

// The layer's mask value at a canvas pixel.
uint8_t MaskAt(const Layer& layer, int64_t x, int64_t y) {
    const LayerMaskBounds& b = *layer.MaskBounds;
    if (x < b.Left || x >= b.Right || y < b.Top || y >= b.Bottom) return layer.MaskDefaultColor;
    return (*layer.Mask)[static_cast<size_t>((y - b.Top) * (b.Right - b.Left) + (x - b.Left))];
}

LineShape Line(float x1, float y1, float x2, float y2) {
    LineShape line;
    line.X1 = x1;
    line.Y1 = y1;
    line.X2 = x2;
    line.Y2 = y2;
    return line;
}

void SetMask(Layer& layer, LayerMaskBounds bounds, uint8_t outside) {
    Bytes mask(static_cast<size_t>(bounds.Right - bounds.Left) * (bounds.Bottom - bounds.Top));
    std::iota(mask.begin(), mask.end(), uint8_t{1});
    layer.Mask = std::move(mask);
    layer.MaskBounds = bounds;
    layer.MaskDefaultColor = outside;
}

TEST(DocumentTransformsTest, CanvasSizeShiftsByTheAnchor) {
    struct Case {
        CanvasAnchor Anchor;
        int DX;
        int DY;
    };
    for (const Case& c : {Case{{1, 1}, 10, -10}, Case{{2, 2}, 20, -20}, Case{{0, 0}, 0, 0}, Case{{7, 2}, 0, -20}}) {
        SCOPED_TRACE(c.DX);
        auto doc = WithLayers(100, 100, {Ramp(100, 100)});
        ASSERT_TRUE(ResizeCanvasAnchored(*doc, 120, 80, c.Anchor, true));
        EXPECT_EQ(doc->Width, 120);
        EXPECT_EQ(doc->Height, 80);
        const Layer& layer = *doc->Layers[0];
        EXPECT_EQ(layer.Width, 120u);
        EXPECT_EQ(layer.Height, 80u);
        EXPECT_EQ(layer.Pixels.size(), 120u * 80 * 4);
        for (auto [x, y] : {std::pair{0, 15}, std::pair{0, 0}, std::pair{0, 5}, std::pair{99, 99}, std::pair{50, 40}}) {
            const int nx = x + c.DX;
            const int ny = y + c.DY;
            if (nx >= 0 && ny >= 0 && nx < 120 && ny < 80) {
                EXPECT_EQ(layer.GetPixel(nx, ny), RampPixel(x, y));
            }
        }
        // The new border is transparent.
        if (c.DX > 0) {
            EXPECT_EQ(layer.GetPixel(c.DX - 1, 0), (Rgba{}));
        }
        EXPECT_TRUE(doc->Modified);
        EXPECT_EQ(doc->History.EntryDescription(0), "Canvas Size");
    }
}

TEST(DocumentTransformsTest, CanvasSizeRefusalsAndUnrecordedPreviews) {
    auto doc = WithLayers(100, 100, {Ramp(100, 100)});
    for (auto [w, h] : {std::pair{100, 100}, std::pair{0, 80}, std::pair{-5, 80}, std::pair{40000, 40000}})
        EXPECT_FALSE(ResizeCanvasAnchored(*doc, w, h, {1, 1}, true)) << w;
    EXPECT_EQ(doc->History.EntryCount(), 0);
    EXPECT_EQ(doc->Width, 100);

    const uint64_t counter = doc->ChangeCounter;
    ASSERT_TRUE(ResizeCanvasAnchored(*doc, 50, 60, {0, 0}, false));
    EXPECT_EQ(doc->Width, 50);
    EXPECT_EQ(doc->Layers[0]->Width, 50u);
    EXPECT_FALSE(doc->Modified);
    EXPECT_TRUE(doc->Dirty);
    EXPECT_GT(doc->ChangeCounter, counter);
    EXPECT_EQ(doc->History.EntryCount(), 0);
}

TEST(DocumentTransformsTest, CanvasSizeCarriesMasksMapsShapesAndText) {
    auto raster = Ramp(100, 100);
    SetMask(*raster, {10, 0, 20, 10}, 200);
    raster->Heightmap = Bytes(100 * 100, 3);
    raster->WetnessMap = Bytes(17, 1);
    auto vector = Layer::NewVector("v", 100, 100);
    const LineShape line = Line(95, 95, 99, 99);
    FreePathShape path;
    path.Pts = {{1, 2}, {3, 4}};
    std::get<VectorData>(vector->Data).Shapes = {line, path};
    auto aligned = Layer::NewText("aligned", 100, 100);
    auto placed = Layer::NewText("placed", 30, 20);
    placed->OffsetX = 5;
    auto doc = WithLayers(100, 100, {raster, vector, aligned, placed});
    const auto before = Layer::CloneLayer(*raster);

    ASSERT_TRUE(ResizeCanvasAnchored(*doc, 120, 80, {1, 1}, true));
    // The mask moves with the content: bytes keep their canvas pixels
    // relative to the layer.
    EXPECT_EQ(raster->MaskBounds, (LayerMaskBounds{0, 10, 10, 20}));
    for (int y = 5; y < 25; ++y)
        for (int x = -2; x < 12; ++x) {
            const int nx = x + 10;
            const int ny = y - 10;
            if (ny >= 0) {
                EXPECT_EQ(MaskAt(*raster, nx, ny), MaskAt(*before, x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(raster->Heightmap->size(), 120u * 80);
    EXPECT_EQ((*raster->Heightmap)[0], 0);
    EXPECT_EQ((*raster->Heightmap)[10], 3);
    EXPECT_FALSE(raster->WetnessMap);

    const auto& shapes = std::get<VectorData>(vector->Data).Shapes;
    EXPECT_EQ(std::get<LineShape>(shapes[0]).X1, 105);
    EXPECT_EQ(std::get<LineShape>(shapes[0]).Y2, 89);
    EXPECT_EQ(std::get<FreePathShape>(shapes[1]).Pts[1], (PointF{13, -6}));
    EXPECT_EQ(vector->Width, 120u);

    EXPECT_EQ(aligned->Width, 120u);
    EXPECT_EQ(std::get<TextData>(aligned->Data).X, 10);
    // A text layer that was not laid out on the canvas keeps its pixels and
    // moves.
    EXPECT_EQ(placed->Width, 30u);
    EXPECT_EQ(placed->OffsetX, 15);
    EXPECT_EQ(placed->OffsetY, -10);
    EXPECT_EQ(std::get<TextData>(placed->Data).Y, -10);

    // A mask moved wholly off the new canvas is removed.
    auto off = Ramp(10, 10);
    SetMask(*off, {0, 0, 5, 5}, 0);
    auto small = WithLayers(10, 10, {off});
    ASSERT_TRUE(ResizeCanvasAnchored(*small, 4, 4, {2, 2}, true));
    EXPECT_FALSE(off->Mask);
    EXPECT_FALSE(off->MaskBounds);
}

TEST(DocumentTransformsTest, CropClipsToTheCanvasAndUndoesRepeatedly) {
    auto vector = Layer::NewVector("v", 100, 100);
    const LineShape line = Line(95, 95, 99, 99);
    std::get<VectorData>(vector->Data).Shapes = {line};
    auto doc = WithLayers(100, 100, {Ramp(100, 100), vector});
    for (auto [x, y, w, h] : {std::tuple{100, 0, 5, 5}, std::tuple{0, 100, 5, 5}, std::tuple{-1, 0, 5, 5},
                              std::tuple{0, 0, 0, 5}, std::tuple{0, 0, 5, -5}})
        EXPECT_FALSE(Crop(*doc, x, y, w, h));
    EXPECT_EQ(doc->History.EntryCount(), 0);

    ASSERT_TRUE(Crop(*doc, 90, 90, 50, 50));
    EXPECT_EQ(doc->Width, 10);
    EXPECT_EQ(doc->Height, 10);
    EXPECT_EQ(doc->Layers[0]->GetPixel(0, 0), RampPixel(90, 90));
    const auto& cropped = std::get<LineShape>(std::get<VectorData>(doc->Layers[1]->Data).Shapes[0]);
    EXPECT_EQ((std::array{cropped.X1, cropped.Y1, cropped.X2, cropped.Y2}), (std::array{5.0f, 5.0f, 9.0f, 9.0f}));
    EXPECT_EQ(doc->History.EntryDescription(0), "Crop");

    for (int round = 0; round < 2; ++round) {
        doc->Undo();
        EXPECT_EQ(doc->Width, 100);
        EXPECT_EQ(doc->Layers[0]->Width, 100u);
        EXPECT_EQ(doc->Layers[0]->GetPixel(95, 97), RampPixel(95, 97));
        doc->Redo();
        EXPECT_EQ(doc->Width, 10);
        EXPECT_EQ(doc->Layers[0]->GetPixel(5, 7), RampPixel(95, 97));
    }
}

TEST(DocumentTransformsTest, RevealAllGrowsToEveryLayerOnTheCanvas) {
    auto fits = WithLayers(100, 100, {Ramp(100, 100), Ramp(40, 40, 10, 10)});
    EXPECT_FALSE(RevealAll(*fits));

    // A layer reaching past the left edge: the canvas grows to the left and
    // the content moves right with it.
    auto doc = WithLayers(100, 100, {Ramp(100, 100), Ramp(100, 30, -50, 80)});
    ASSERT_TRUE(RevealAll(*doc));
    EXPECT_EQ(doc->Width, 150);
    EXPECT_EQ(doc->Height, 110);
    EXPECT_EQ(doc->Layers[0]->GetPixel(50, 0), RampPixel(0, 0));
    EXPECT_EQ(doc->Layers[0]->GetPixel(149, 99), RampPixel(99, 99));
    EXPECT_EQ(doc->Layers[1]->GetPixel(0, 80), RampPixel(0, 0));
    EXPECT_EQ(doc->Layers[1]->GetPixel(99, 109), RampPixel(99, 29));
    EXPECT_EQ(doc->History.EntryDescription(0), "Reveal All");
    doc->Undo();
    EXPECT_EQ(doc->Width, 100);
    EXPECT_EQ(doc->Layers[1]->OffsetX, -50);

    // Text and vector layers do not count; a result too large is refused.
    auto text = Layer::NewText("t", 500, 500);
    auto far = Ramp(1, 1, 40000, 40000);
    auto refused = WithLayers(10, 10, {text, far});
    EXPECT_FALSE(RevealAll(*refused));
    far->OffsetX = 3e9f;
    EXPECT_FALSE(RevealAll(*refused));
    EXPECT_EQ(refused->History.EntryCount(), 0);
}

TEST(DocumentTransformsTest, ContentBoundsOnTheCanvas) {
    auto layer = Layer::NewTransparent("l", 10, 10);
    layer->SetPixel(3, 4, {1, 1, 1, 1});
    auto doc = WithLayers(10, 10, {layer});
    EXPECT_EQ(ContentBounds(*doc, 0), (PixelRect{3, 4, 4, 5}));
    EXPECT_FALSE(ContentBounds(*doc, 1));

    // An offset layer's content at its canvas position; off-canvas pixels
    // are not content.
    auto offset = Layer::NewTransparent("o", 10, 10);
    offset->OffsetX = 5;
    offset->OffsetY = -2;
    offset->SetPixel(2, 3, {0, 0, 0, 255});
    offset->SetPixel(9, 0, {0, 0, 0, 255});
    auto mixed = WithLayers(10, 10, {layer, offset});
    EXPECT_EQ(ContentBounds(*mixed, 0), (PixelRect{3, 1, 8, 5}));

    // A text's and a shape's drawn pixels are content where they show: Trim
    // left them out and cut a title or a shape off the canvas.
    auto text = Layer::NewText("t", 4, 4);
    text->OffsetX = 1;
    std::get<TextData>(text->Data).OffsetY = 6;
    text->SetPixel(0, 0, {0, 0, 0, 255});
    auto vector = Layer::NewVector("v", 10, 10);
    vector->SetPixel(9, 9, {0, 0, 0, 255});
    auto drawn = WithLayers(10, 10, {layer, text, vector});
    EXPECT_EQ(ContentBounds(*drawn, 0), (PixelRect{1, 4, 10, 10}));

    // An artboard's background is content where it lies on the canvas; a
    // transparent one is not.
    auto board = Layer::WithPixels("b", 0, 0, {}, LayerType::Group);
    board->ArtboardFrame = ArtboardFrame{-4, 6, 2, 20, ArtboardBackground::Transparent};
    auto boards = WithLayers(10, 10, {layer, board});
    EXPECT_EQ(ContentBounds(*boards, 0), (PixelRect{3, 4, 4, 5}));
    board->ArtboardFrame->Background = ArtboardBackground::White;
    EXPECT_EQ(ContentBounds(*boards, 0), (PixelRect{0, 4, 4, 10}));
}

TEST(DocumentTransformsTest, ImageSizeResamplesBilinearAndNearest) {
    auto two = Layer::NewTransparent("l", 2, 1);
    two->Pixels = {0, 10, 20, 255, 100, 10, 20, 255};
    auto doc = WithLayers(2, 1, {two});
    ASSERT_TRUE(ResizeImage(*doc, 4, 1, true));
    ASSERT_EQ(two->Pixels.size(), 16u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(two->Pixels[static_cast<size_t>(i) * 4], (std::array{0, 25, 75, 100})[static_cast<size_t>(i)]);
        EXPECT_EQ(two->Pixels[static_cast<size_t>(i) * 4 + 1], 10);
    }
    EXPECT_EQ(doc->History.EntryDescription(0), "Image Size");

    auto one = Layer::NewTransparent("l", 1, 1);
    one->Pixels = {9, 8, 7, 6};
    auto nearest = WithLayers(1, 1, {one});
    ASSERT_TRUE(ResizeImage(*nearest, 2, 2, false));
    EXPECT_EQ(one->Pixels, (Bytes{9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6}));

    EXPECT_FALSE(FitsPixelLimit(32768, 16384));
    EXPECT_TRUE(FitsPixelLimit(32767, 16384));
    EXPECT_FALSE(FitsPixelLimit(UINT32_MAX, UINT32_MAX));
    EXPECT_FALSE(ResizeImage(*nearest, 32768, 16384, true));
    EXPECT_FALSE(ResizeImage(*nearest, 2, 2, true));
    EXPECT_FALSE(ResizeImage(*nearest, 0, 2, true));
    EXPECT_EQ(nearest->History.EntryCount(), 1);
}

// A layer's edges move to the nearest pixel of the new canvas; an edge that
// lands exactly on a half pixel goes up, and a layer keeps at least a pixel.
TEST(DocumentTransformsTest, ImageSizeMovesLayerEdgesToTheNearestPixel) {
    const struct {
        int32_t canvas, newCanvas, offset;
        uint32_t width;
        float newOffset;
        uint32_t newWidth;
    } cases[] = {
        {4, 8, 2, 2, 4, 4},  // whole pixels stay whole
        {4, 6, 1, 2, 2, 3},  // 1.5 and 4.5 go up to 2 and 5
        {4, 6, 3, 1, 5, 1},  // 4.5 to 6
        {4, 2, 1, 1, 1, 1},  // 0.5 and 1 both go to 1: still one pixel
        {8, 4, 3, 2, 2, 1},  // 1.5 to 2, 2.5 to 3
    };
    for (const auto& c : cases) {
        auto layer = Layer::NewTransparent("l", c.width, c.width);
        layer->OffsetX = layer->OffsetY = static_cast<float>(c.offset);
        auto doc = WithLayers(c.canvas, c.canvas, {layer});
        ASSERT_TRUE(ResizeImage(*doc, c.newCanvas, c.newCanvas, true));
        EXPECT_EQ(layer->OffsetX, c.newOffset) << c.canvas << " to " << c.newCanvas << " at " << c.offset;
        EXPECT_EQ(layer->OffsetY, c.newOffset);
        EXPECT_EQ(layer->Width, c.newWidth) << c.canvas << " to " << c.newCanvas << " at " << c.offset;
        EXPECT_EQ(layer->Height, c.newWidth);
    }
}

TEST(DocumentTransformsTest, ImageSizeScalesOffsetsMasksMapsAndShapes) {
    auto layer = Ramp(2, 2, 2, 2);
    layer->Heightmap = Bytes{10, 20, 30, 40};
    layer->WetnessMap = Bytes{1, 2};
    SetMask(*layer, {2, 2, 4, 4}, 0);
    auto empty = Layer::NewTransparent("empty", 0, 0);
    auto vector = Layer::NewVector("v", 4, 4);
    RectShape rect;
    rect.X1 = 1;
    rect.Y1 = 2;
    rect.X2 = 3;
    rect.Y2 = 4;
    rect.Stroke = 6;
    FreePathShape path;
    path.Pts = {{2, 4}};
    path.Stroke = 6;
    std::get<VectorData>(vector->Data).Shapes = {rect, path};
    auto doc = WithLayers(4, 4, {layer, empty, vector});

    ASSERT_TRUE(ResizeImage(*doc, 8, 8, false));
    EXPECT_EQ(layer->Width, 4u);
    EXPECT_EQ(layer->OffsetX, 4);
    EXPECT_EQ(layer->OffsetY, 4);
    EXPECT_EQ(layer->GetPixel(7, 7), RampPixel(1, 1));
    EXPECT_EQ(layer->Heightmap, (Bytes{10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40}));
    EXPECT_FALSE(layer->WetnessMap);
    EXPECT_EQ(layer->MaskBounds, (LayerMaskBounds{4, 4, 8, 8}));
    EXPECT_EQ(layer->Mask->size(), 16u);
    EXPECT_EQ(MaskAt(*layer, 7, 7), 4);
    EXPECT_EQ(empty->Width, 0u);
    EXPECT_EQ(vector->Width, 8u);

    const auto& shapes = std::get<VectorData>(vector->Data).Shapes;
    const auto& scaled = std::get<RectShape>(shapes[0]);
    EXPECT_EQ((std::array{scaled.X1, scaled.Y1, scaled.X2, scaled.Y2, scaled.Stroke}),
              (std::array{2.0f, 4.0f, 6.0f, 8.0f, 12.0f}));
    EXPECT_EQ(std::get<FreePathShape>(shapes[1]).Pts[0], (PointF{4, 8}));
    EXPECT_EQ(std::get<FreePathShape>(shapes[1]).Stroke, 6);

    doc->Undo();
    EXPECT_EQ(doc->Width, 4);
    EXPECT_EQ(doc->Layers[0]->OffsetX, 2);
    EXPECT_EQ(doc->Layers[0]->Heightmap->size(), 4u);
    ASSERT_TRUE(ResizeImage(*doc, 2, 2, true));
    const auto& halved = std::get<RectShape>(std::get<VectorData>(doc->Layers[2]->Data).Shapes[0]);
    EXPECT_EQ(halved.Stroke, 3);
    EXPECT_EQ(doc->Layers[0]->Width, 1u);
    EXPECT_EQ(doc->Layers[0]->OffsetX, 1);
}

// A text is laid out again, and drawn at the display's scale, from its data:
// its anchor and measures grow and shrink with its pixels. They stayed as they
// were, so after a halving the canvas drew the text at its old size from its
// shrunk pixels' corner, and an edit laid it out so. A text stretched one way
// is kept as its pixels; undo gives back the text as it was.
TEST(DocumentTransformsTest, ImageSizeScalesATextWithItsPixelsOrKeepsAStretchedOneAsPixels) {
    struct Case {
        const char* Name;
        int32_t Width, Height;
        float X, Y, Size, Tracking, Box;
        bool Editable;
    };
    // A text anchored at (40, 20) on a 100 x 60 canvas, set at 32 px.
    // The anchor scales with the pixels, less the part of the 4-pixel layout
    // margin that shrank with them: 2 pixels for a halving.
    for (const Case& c :
         {Case{"halved", 50, 30, 18, 8, 16, 3, 60, true},
          Case{"in proportion, rounded", 33, 20, 10.526668f, 3.9933338f, 10.613334f, 1.99f, 39.8f, true},
          Case{"stretched", 200, 60, 80, 20, 32, 6, 120, false}}) {
        SCOPED_TRACE(c.Name);
        auto text = Layer::NewText("t", 30, 12);
        text->OffsetX = 36;
        text->OffsetY = 16;
        TextData& data = std::get<TextData>(text->Data);
        data.Text = "Hi";
        data.X = 40;
        data.Y = 20;
        data.Size = 32;
        data.Tracking = 6;
        data.BoxWidth = 120;
        auto doc = WithLayers(100, 60, {text});
        ASSERT_TRUE(ResizeImage(*doc, c.Width, c.Height, true));
        const TextData& scaled = std::get<TextData>(doc->Layers[0]->Data);
        EXPECT_FLOAT_EQ(scaled.X, c.X);
        EXPECT_FLOAT_EQ(scaled.Y, c.Y);
        EXPECT_FLOAT_EQ(scaled.Size, c.Size);
        EXPECT_FLOAT_EQ(scaled.Tracking, c.Tracking);
        EXPECT_FLOAT_EQ(scaled.BoxWidth, c.Box);
        EXPECT_EQ(scaled.IsEditable, c.Editable);
        doc->Undo();
        const TextData& back = std::get<TextData>(doc->Layers[0]->Data);
        EXPECT_EQ((std::tuple{back.X, back.Y, back.Size, back.IsEditable}), (std::tuple{40.0f, 20.0f, 32.0f, true}));
    }
}

// Where the canvas mapping of a kind takes canvas pixel (x, y) of a w x h
// canvas.
std::pair<int64_t, int64_t> Mapped(DocumentTransform kind, int64_t w, int64_t h, int64_t x, int64_t y) {
    switch (kind) {
        case DocumentTransform::Rotate90Clockwise: return {h - 1 - y, x};
        case DocumentTransform::Rotate90CounterClockwise: return {y, w - 1 - x};
        case DocumentTransform::Rotate180: return {w - 1 - x, h - 1 - y};
        case DocumentTransform::FlipHorizontal: return {w - 1 - x, y};
        case DocumentTransform::FlipVertical: return {x, h - 1 - y};
    }
    return {x, y};
}

constexpr DocumentTransform kKinds[] = {DocumentTransform::Rotate90Clockwise,
                                        DocumentTransform::Rotate90CounterClockwise, DocumentTransform::Rotate180,
                                        DocumentTransform::FlipHorizontal, DocumentTransform::FlipVertical};

// The undo entry keeps the layers' old buffers themselves: undo and redo give
// back every byte, for layers with maps, a layer whose buffer is too short to
// hold it and a group.
TEST(DocumentTransformsTest, UndoAndRedoOfWholeDocumentChangesGiveBackEveryByte) {
    struct Bytewise {
        Bytes Pixels;
        std::optional<Bytes> Heightmap;
        uint32_t Width, Height;
        bool operator==(const Bytewise&) const = default;
    };
    const auto snapshot = [](const Document& doc) {
        std::vector<Bytewise> layers;
        for (const auto& layer : doc.Layers)
            layers.push_back({layer->Pixels, layer->Heightmap, layer->Width, layer->Height});
        return layers;
    };
    const std::function<bool(Document&)> changes[] = {
        [](Document& doc) { return TransformDocument(doc, DocumentTransform::Rotate90Clockwise); },
        [](Document& doc) { return TransformDocument(doc, DocumentTransform::FlipVertical); },
        [](Document& doc) { return ResizeImage(doc, 7, 3, true); },
        [](Document& doc) { return ResizeImage(doc, 12, 10, false); },
    };
    for (size_t c = 0; c < std::size(changes); ++c) {
        auto painted = Ramp(5, 4, 1, 1);
        painted->Heightmap = Bytes(20);
        std::iota(painted->Heightmap->begin(), painted->Heightmap->end(), uint8_t{3});
        auto short_ = Ramp(3, 3);
        short_->Pixels.resize(8);
        auto group = std::make_shared<Layer>();
        group->Type = LayerType::Group;
        auto doc = WithLayers(6, 5, {Ramp(6, 5), painted, short_, group});
        const std::vector<Bytewise> before = snapshot(*doc);
        ASSERT_TRUE(changes[c](*doc)) << c;
        const std::vector<Bytewise> after = snapshot(*doc);
        EXPECT_NE(after, before) << c;
        // A turn keeps the short buffer; a resize gives the layer a blank one.
        if (c < 2) {
            EXPECT_EQ(after[2].Pixels, before[2].Pixels) << c;
        }
        doc->Undo();
        EXPECT_EQ(snapshot(*doc), before) << c;
        doc->Redo();
        EXPECT_EQ(snapshot(*doc), after) << c;
        doc->Undo();
        EXPECT_EQ(snapshot(*doc), before) << c;
    }
}

// A 5 x 3 shape whose effect shape and shape stroke share are its pixels'
// red and green (each pixel's own value), so that wherever a change takes a
// pixel its planes must follow.
std::shared_ptr<Layer> ShapeWithPlanes(float offsetX, float offsetY) {
    constexpr uint32_t Width = 5, Height = 3;
    Bytes pixels(Width * Height * 4), shape(Width * Height), share(Width * Height);
    for (size_t i = 0; i < shape.size(); ++i) {
        shape[i] = static_cast<uint8_t>(i * 37 + 11);
        share[i] = static_cast<uint8_t>(250 - i * 13);
        pixels[i * 4] = shape[i];
        pixels[i * 4 + 1] = share[i];
        pixels[i * 4 + 2] = 7;
        pixels[i * 4 + 3] = 255;
    }
    auto layer = Layer::WithPixels("shape", Width, Height, std::move(pixels), LayerType::Raster);
    layer->OffsetX = offsetX;
    layer->OffsetY = offsetY;
    layer->EffectShape = Layer::EffectShapeAlpha{std::make_shared<const Bytes>(shape), layer->ContentGeneration()};
    layer->ShapeStroke = Layer::ShapeStrokeBand{std::make_shared<const Bytes>(share), Rgba{200, 10, 20, 255},
                                                layer->ContentGeneration()};
    return layer;
}

// One channel of every pixel of the layer.
Bytes Channel(const Layer& layer, size_t channel) {
    Bytes values(layer.Pixels.size() / 4);
    for (size_t i = 0; i < values.size(); ++i) values[i] = std::as_const(layer.Pixels)[i * 4 + channel];
    return values;
}

Bytes Plane(std::span<const uint8_t> plane) { return {plane.begin(), plane.end()}; }

// A shape's effect shape and shape stroke are its pixels': every document
// change that moves, turns, cuts or resamples the pixels makes the planes
// anew the same way, and undo and redo give each state its own planes. A
// layer whose planes belonged to older pixels loses them.
TEST(DocumentTransformsTest, EffectPlanesFollowTheirPixelsThroughDocumentChanges) {
    struct Case {
        std::string Name;
        std::function<bool(Document&)> Change;
        bool Kept = true;
    };
    std::vector<Case> cases;
    for (const DocumentTransform kind : kKinds)
        cases.push_back(
            {std::string(DocumentTransformName(kind)), [kind](Document& doc) { return TransformDocument(doc, kind); }});
    // The change a perspective crop makes: new pixels of the same size, with
    // planes made for them or left as they were.
    const auto flipInPlace = [](bool mapPlanes) {
        return [mapPlanes](Document& doc) {
            const auto flip = [](const Layer& layer, std::span<const uint8_t> grid, uint32_t channels) {
                return RasterGridOps::Orient({grid, layer.Width, layer.Height}, channels,
                                             DocumentTransform::FlipHorizontal);
            };
            return ReplaceCanvas(
                doc, doc.Width, doc.Height,
                [&](Layer& layer) -> std::optional<Bytes> {
                    if (mapPlanes) {
                        const Layer::PlaneMap plane = [&](std::span<const uint8_t> p) { return flip(layer, p, 1); };
                        layer.MapEffectPlanes(plane, plane);
                    }
                    Bytes flipped = flip(layer, layer.Pixels, 4);
                    return std::exchange(layer.Pixels, std::move(flipped));
                },
                {[](const PixelRect& r) { return r; }}, "Replace");
        };
    };
    cases.insert(cases.end(), {
                                  {"image size, bilinear", [](Document& doc) { return ResizeImage(doc, 11, 4, true); }},
                                  {"image size, nearest", [](Document& doc) { return ResizeImage(doc, 9, 8, false); }},
                                  {"canvas size",
                                   [](Document& doc) {
                                       return ResizeCanvasAnchored(doc, 8, 4, {1, 1}, true);
                                   }},
                                  {"crop", [](Document& doc) { return Crop(doc, 1, 1, 4, 3); }},
                                  {"reveal all", [](Document& doc) { return RevealAll(doc); }},
                                  {"new pixels with their planes", flipInPlace(true)},
                                  {"new pixels without planes", flipInPlace(false), false},
                                  {"pixels kept",
                                   [](Document& doc) {
                                       return ReplaceCanvas(
                                           doc, doc.Width + 1, doc.Height,
                                           [](Layer&) { return std::optional<Bytes>(); },
                                           {[](const PixelRect& r) { return r; }}, "Replace");
                                   }},
                              });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The shape reaches past the canvas's left edge; the second layer's
        // planes were made for pixels it no longer has.
        auto shape = ShapeWithPlanes(-1, 1);
        auto stale = ShapeWithPlanes(2, 0);
        stale->MarkContentChanged();
        auto doc = WithLayers(6, 5, {shape, stale});
        const Bytes shapeBefore = Plane(shape->CurrentEffectShape());
        const Bytes shareBefore = Plane(shape->CurrentShapeStrokeShare());
        const auto expectOriginal = [&](const char* when) {
            const Layer& layer = *doc->Layers[0];
            EXPECT_EQ(Plane(layer.CurrentEffectShape()), shapeBefore) << when;
            EXPECT_EQ(Plane(layer.CurrentShapeStrokeShare()), shareBefore) << when;
            EXPECT_TRUE(doc->Layers[1]->CurrentEffectShape().empty()) << when;
        };
        const auto expectChanged = [&](const char* when) {
            const Layer& layer = *doc->Layers[0];
            if (!c.Kept) {
                EXPECT_FALSE(layer.EffectShape) << when;
                EXPECT_FALSE(layer.ShapeStroke) << when;
                return;
            }
            EXPECT_EQ(Plane(layer.CurrentEffectShape()), Channel(layer, 0)) << when;
            EXPECT_EQ(Plane(layer.CurrentShapeStrokeShare()), Channel(layer, 1)) << when;
            ASSERT_TRUE(layer.ShapeStroke) << when;
            EXPECT_EQ(layer.ShapeStroke->Color, (Rgba{200, 10, 20, 255})) << when;
            EXPECT_TRUE(doc->Layers[1]->CurrentEffectShape().empty()) << when;
            EXPECT_TRUE(doc->Layers[1]->CurrentShapeStrokeShare().empty()) << when;
        };

        ASSERT_TRUE(c.Change(*doc));
        expectChanged("after the change");
        for (int round = 0; round < 2; ++round) {
            doc->Undo();
            expectOriginal("after undo");
            doc->Redo();
            expectChanged("after redo");
        }
    }
}

TEST(DocumentTransformsTest, RotateClockwiseMovesPixelsAndShapes) {
    auto layer = Ramp(3, 2);
    auto vector = Layer::NewVector("v", 3, 2);
    LineShape line;
    line.X2 = 3;
    line.Angle = 0.25f;
    std::get<VectorData>(vector->Data).Shapes = {line};
    auto doc = WithLayers(3, 2, {layer, vector});
    ASSERT_TRUE(TransformDocument(*doc, DocumentTransform::Rotate90Clockwise));
    EXPECT_EQ(doc->Width, 2);
    EXPECT_EQ(doc->Height, 3);
    EXPECT_EQ(layer->Width, 2u);
    EXPECT_EQ(layer->GetPixel(1, 2), RampPixel(2, 0));
    const auto& turned = std::get<LineShape>(std::get<VectorData>(vector->Data).Shapes[0]);
    EXPECT_EQ((std::array{turned.X1, turned.Y1, turned.X2, turned.Y2}), (std::array{2.0f, 0.0f, 2.0f, 3.0f}));
    EXPECT_EQ(turned.Angle, 0.25f + 1.5707964f);
    EXPECT_EQ(doc->History.EntryDescription(0), "Transform: Rotate90Clockwise");
    doc->Undo();
    EXPECT_EQ(doc->Width, 3);
    EXPECT_EQ(doc->Layers[0]->GetPixel(2, 0), RampPixel(2, 0));

    ASSERT_TRUE(TransformDocument(*doc, DocumentTransform::Rotate180));
    EXPECT_EQ(doc->History.EntryDescription(doc->History.Current()), "Transform: Rotate180");
    EXPECT_FALSE(TransformDocument(*doc, static_cast<DocumentTransform>(9)));
}

TEST(DocumentTransformsTest, FlipsMirrorShapeAngles) {
    struct Case {
        DocumentTransform Kind;
        float Angle;
        PointF Point;
    };
    for (const Case& c : {Case{DocumentTransform::FlipHorizontal, 3.1415927f - 0.5f, {9, 2}},
                          Case{DocumentTransform::FlipVertical, -0.5f, {1, 4}}}) {
        auto vector = Layer::NewVector("v", 10, 6);
        RectShape rect;
        rect.Angle = 0.5f;
        FreePathShape path;
        path.Angle = 0.5f;
        path.Pts = {{1, 2}};
        std::get<VectorData>(vector->Data).Shapes = {rect, path};
        auto doc = WithLayers(10, 6, {vector});
        ASSERT_TRUE(TransformDocument(*doc, c.Kind));
        const auto& shapes = std::get<VectorData>(vector->Data).Shapes;
        EXPECT_EQ(std::get<RectShape>(shapes[0]).Angle, c.Angle);
        EXPECT_EQ(std::get<FreePathShape>(shapes[1]).Angle, 0.5f);
        EXPECT_EQ(std::get<FreePathShape>(shapes[1]).Pts[0], c.Point);
    }
}

TEST(DocumentTransformsTest, ATextTurnsItsAnchorAndAngleWithTheCanvasAndAMirroredOneKeepsItsPixels) {
    struct Case {
        DocumentTransform Kind;
        PointF Anchor;
        float Angle;
        bool Editable;
    };
    // A text anchored at (2, 1) on a 10 x 6 canvas, turned 170 degrees. The
    // anchor lands where the canvas takes its pixel, not its corner: (5, 2),
    // (1, 8) and (8, 5) turned the text about the wrong pixel centre.
    for (const Case& c : {Case{DocumentTransform::Rotate90Clockwise, {4, 2}, -100, true},
                          Case{DocumentTransform::Rotate90CounterClockwise, {1, 7}, 80, true},
                          Case{DocumentTransform::Rotate180, {7, 4}, -10, true},
                          Case{DocumentTransform::FlipHorizontal, {2, 1}, 170, false},
                          Case{DocumentTransform::FlipVertical, {2, 1}, 170, false}}) {
        SCOPED_TRACE(DocumentTransformName(c.Kind));
        auto text = Layer::NewText("t", 4, 3);
        TextData& data = std::get<TextData>(text->Data);
        data.Text = "Hi";
        data.X = 2;
        data.Y = 1;
        data.Angle = 170;
        auto doc = WithLayers(10, 6, {text});
        ASSERT_TRUE(TransformDocument(*doc, c.Kind));
        const TextData& turned = std::get<TextData>(doc->Layers[0]->Data);
        EXPECT_EQ((PointF{turned.X, turned.Y}), c.Anchor);
        EXPECT_FLOAT_EQ(turned.Angle, c.Angle);
        EXPECT_EQ(turned.IsEditable, c.Editable);
        doc->Undo();
        const TextData& back = std::get<TextData>(doc->Layers[0]->Data);
        EXPECT_EQ((std::tuple{back.X, back.Y, back.Angle, back.IsEditable}), (std::tuple{2.0f, 1.0f, 170.0f, true}));
    }
}

TEST(DocumentTransformsTest, LayersOfAnySizeTurnWithTheCanvas) {
    for (DocumentTransform kind : kKinds) {
        SCOPED_TRACE(DocumentTransformName(kind));
        // Larger than the 4 x 3 canvas, reaching past its top-left corner,
        // with a mask and a heightmap; and a small text layer displaced by
        // its layout offsets.
        auto big = Ramp(6, 5, -1, -2);
        SetMask(*big, {-1, 0, 2, 5}, 9);
        Bytes heights(6 * 5);
        std::iota(heights.begin(), heights.end(), uint8_t{0});
        big->Heightmap = heights;
        auto text = Ramp(2, 1, 1, 0);
        text->Type = LayerType::Text;
        text->Data = TextData{};
        std::get<TextData>(text->Data).OffsetY = 1;
        auto doc = WithLayers(4, 3, {big, text});
        const auto bigBefore = Layer::CloneLayer(*big);
        const auto textBefore = Layer::CloneLayer(*text);

        ASSERT_TRUE(TransformDocument(*doc, kind));
        for (const auto& [after, before] :
             {std::pair{big.get(), bigBefore.get()}, std::pair{text.get(), textBefore.get()}}) {
            const auto [ox, oy] = before->CanvasOrigin();
            for (int64_t y = oy; y < oy + before->Height; ++y)
                for (int64_t x = ox; x < ox + before->Width; ++x) {
                    const auto [nx, ny] = Mapped(kind, 4, 3, x, y);
                    EXPECT_EQ(after->GetPixel(static_cast<int32_t>(nx), static_cast<int32_t>(ny)),
                              before->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)))
                        << x << "," << y;
                }
        }
        const int64_t bigX = Layer::WholePixels(big->OffsetX);
        const int64_t bigY = Layer::WholePixels(big->OffsetY);
        for (int64_t y = -3; y < 7; ++y)
            for (int64_t x = -3; x < 7; ++x) {
                const auto [nx, ny] = Mapped(kind, 4, 3, x, y);
                EXPECT_EQ(MaskAt(*big, nx, ny), MaskAt(*bigBefore, x, y)) << x << "," << y;
                const int64_t lx = x + 1;
                const int64_t ly = y + 2;
                if (lx < 0 || ly < 0 || lx >= 6 || ly >= 5) continue;
                EXPECT_EQ((*big->Heightmap)[static_cast<size_t>((ny - bigY) * big->Width + (nx - bigX))],
                          heights[static_cast<size_t>(ly * 6 + lx)]);
            }
        EXPECT_EQ(big->Pixels.size(), 6u * 5 * 4);
        EXPECT_EQ(std::get<TextData>(text->Data).OffsetY, 1);
    }
}

// An artboard's frame that would leave the 32-bit range refuses the change
// before anything moves, as a mask does; a crop clips it to the canvas.
TEST(DocumentTransformsTest, AnArtboardFrameOutOfRangeRefusesTheChange) {
    auto group = Layer::WithPixels("board", 0, 0, {}, LayerType::Group);
    group->IsGroup = true;
    group->ArtboardFrame = ArtboardFrame{INT32_MIN, 0, 2, 2};
    auto ramp = Ramp(4, 3);
    auto doc = WithLayers(4, 3, {ramp, group});
    const Bytes pixels(ramp->Pixels.begin(), ramp->Pixels.end());
    const int32_t entries = doc->History.EntryCount();
    EXPECT_FALSE(TransformDocument(*doc, DocumentTransform::FlipHorizontal));
    EXPECT_FALSE(ResizeImage(*doc, 8, 6, true));
    EXPECT_EQ(doc->Width, 4);
    EXPECT_EQ(doc->History.EntryCount(), entries);
    EXPECT_EQ(Bytes(ramp->Pixels.begin(), ramp->Pixels.end()), pixels);
    EXPECT_EQ(group->ArtboardFrame, (ArtboardFrame{INT32_MIN, 0, 2, 2}));

    ASSERT_TRUE(Crop(*doc, 1, 0, 3, 3));
    EXPECT_EQ(group->ArtboardFrame, (ArtboardFrame{0, 0, 1, 2}));
    ASSERT_TRUE(TransformDocument(*doc, DocumentTransform::FlipHorizontal));
    EXPECT_EQ(group->ArtboardFrame, (ArtboardFrame{2, 0, 3, 2}));

    // So does an artboard of the document's list that would leave it.
    auto plain = WithLayers(4, 3, {Ramp(4, 3)});
    plain->Artboards.back().X = INT32_MIN + 1;
    const int32_t before = plain->History.EntryCount();
    EXPECT_FALSE(TransformDocument(*plain, DocumentTransform::FlipHorizontal));
    EXPECT_FALSE(ResizeImage(*plain, 8, 6, true));
    EXPECT_EQ(plain->History.EntryCount(), before);
    EXPECT_EQ(plain->Artboards.back().X, INT32_MIN + 1);
}

// Guides mark places on the content: every whole-document change takes them
// where it takes the content, in its own undo entry, and undo and redo give
// each state its guides. A document without guides gains none.
TEST(DocumentTransformsTest, GuidesKeepTheirPlaceOnTheContent) {
    constexpr auto V = GuideDirection::Vertical;
    constexpr auto H = GuideDirection::Horizontal;
    struct Case {
        const char* Name;
        std::function<bool(Document&)> Change;
        std::vector<DocumentGuide> After;
    };
    // On the 6 x 5 canvas: a vertical guide 2 from the left edge, a
    // horizontal one 1.5 from the top; a layer reaches 3 left of the canvas
    // and 1 above it.
    const std::vector<DocumentGuide> before = {{2, V}, {1.5, H}};
    const Case cases[] = {
        {"canvas size, centred",
         [](Document& d) {
             return ResizeCanvasAnchored(d, 10, 9, {1, 1}, true);
         },
         {{4, V}, {3.5, H}}},
        {"canvas size, smaller to the bottom right",
         [](Document& d) {
             return ResizeCanvasAnchored(d, 4, 3, {2, 2}, true);
         },
         {{0, V}, {-0.5, H}}},
        {"crop", [](Document& d) { return Crop(d, 1, 1, 4, 3); }, {{1, V}, {0.5, H}}},
        {"reveal all", [](Document& d) { return RevealAll(d); }, {{5, V}, {2.5, H}}},
        {"image size", [](Document& d) { return ResizeImage(d, 12, 10, true); }, {{4, V}, {3, H}}},
        {"image size, unevenly", [](Document& d) { return ResizeImage(d, 3, 10, false); }, {{1, V}, {3, H}}},
        // (x, y) goes to (5 - y, x) on the 5 x 6 canvas.
        {"rotate clockwise",
         [](Document& d) { return TransformDocument(d, DocumentTransform::Rotate90Clockwise); },
         {{2, H}, {3.5, V}}},
        // (x, y) goes to (y, 6 - x).
        {"rotate counter-clockwise",
         [](Document& d) { return TransformDocument(d, DocumentTransform::Rotate90CounterClockwise); },
         {{4, H}, {1.5, V}}},
        {"rotate 180",
         [](Document& d) { return TransformDocument(d, DocumentTransform::Rotate180); },
         {{4, V}, {3.5, H}}},
        {"flip horizontal",
         [](Document& d) { return TransformDocument(d, DocumentTransform::FlipHorizontal); },
         {{4, V}, {1.5, H}}},
        {"flip vertical",
         [](Document& d) { return TransformDocument(d, DocumentTransform::FlipVertical); },
         {{2, V}, {3.5, H}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto doc = WithLayers(6, 5, {Ramp(6, 5), Ramp(2, 2, -3, -1)});
        doc->Guides = DocumentGuides{DefaultGuidesVersion, DefaultGridCycle, DefaultGridCycle, before};
        const int32_t entries = doc->History.EntryCount();
        ASSERT_TRUE(c.Change(*doc));
        EXPECT_EQ(doc->History.EntryCount(), entries + 1);
        ASSERT_TRUE(doc->Guides);
        EXPECT_EQ(doc->Guides->Guides, c.After);
        EXPECT_EQ(doc->Guides->HorizontalGridCycle, DefaultGridCycle);
        doc->Undo();
        EXPECT_EQ(doc->Guides->Guides, before);
        doc->Redo();
        EXPECT_EQ(doc->Guides->Guides, c.After);

        auto plain = WithLayers(6, 5, {Ramp(6, 5), Ramp(2, 2, -3, -1)});
        ASSERT_TRUE(c.Change(*plain));
        EXPECT_FALSE(plain->Guides);
    }
}

// A document's paths (a PSD's saved and working paths) and a PSD layer's
// vector mask hold their knots as fractions of the canvas: every
// whole-document change keeps each point on the content it outlines, in
// pixels, and undo and redo give each state its paths and masks. A crop that
// left them as they were stretched them over the smaller canvas, and the PSD
// saved after it cut the layer by its mask off its place.
TEST(DocumentTransformsTest, PathsKeepTheirPlaceOnTheContent) {
    using Point = std::pair<double, double>;
    struct Case {
        const char* Name;
        std::function<bool(Document&)> Change;
        int32_t Width, Height;
        std::function<Point(Point)> Move;
    };
    // On the 6 x 5 canvas, as in the guides' cases; a layer reaches 3 left
    // of the canvas and 1 above it.
    const Case cases[] = {
        {"canvas size, centred",
         [](Document& d) {
             return ResizeCanvasAnchored(d, 10, 9, {1, 1}, true);
         },
         10, 9,
         [](Point p) {
             return Point{p.first + 2, p.second + 2};
         }},
        {"crop", [](Document& d) { return Crop(d, 1, 1, 4, 3); }, 4, 3,
         [](Point p) {
             return Point{p.first - 1, p.second - 1};
         }},
        {"reveal all", [](Document& d) { return RevealAll(d); }, 9, 6,
         [](Point p) {
             return Point{p.first + 3, p.second + 1};
         }},
        {"image size, unevenly", [](Document& d) { return ResizeImage(d, 3, 10, false); }, 3, 10,
         [](Point p) {
             return Point{p.first / 2, p.second * 2};
         }},
        {"rotate clockwise", [](Document& d) { return TransformDocument(d, DocumentTransform::Rotate90Clockwise); }, 5,
         6,
         [](Point p) {
             return Point{5 - p.second, p.first};
         }},
        {"rotate counter-clockwise",
         [](Document& d) { return TransformDocument(d, DocumentTransform::Rotate90CounterClockwise); }, 5, 6,
         [](Point p) {
             return Point{p.second, 6 - p.first};
         }},
        {"rotate 180", [](Document& d) { return TransformDocument(d, DocumentTransform::Rotate180); }, 6, 5,
         [](Point p) {
             return Point{6 - p.first, 5 - p.second};
         }},
        {"flip horizontal", [](Document& d) { return TransformDocument(d, DocumentTransform::FlipHorizontal); }, 6, 5,
         [](Point p) {
             return Point{6 - p.first, p.second};
         }},
        {"flip vertical", [](Document& d) { return TransformDocument(d, DocumentTransform::FlipVertical); }, 6, 5,
         [](Point p) {
             return Point{p.first, 5 - p.second};
         }},
    };
    // One knot at (2, 1.5) px, its handles at (1, 1) and (3, 2.5).
    const auto knotAt = [](Point anchor, Point preceding, Point leaving, double w, double h) {
        PathKnot k;
        k.AnchorX = anchor.first / w;
        k.AnchorY = anchor.second / h;
        k.PrecedingX = preceding.first / w;
        k.PrecedingY = preceding.second / h;
        k.LeavingX = leaving.first / w;
        k.LeavingY = leaving.second / h;
        return k;
    };
    const Point anchor{2, 1.5}, preceding{1, 1}, leaving{3, 2.5};
    const auto pathsWith = [](const PathKnot& knot) {
        DocumentPath path;
        path.Name = "Outline";
        path.Contours.push_back(PathContour{true, 0, 0, {knot}});
        return DocumentPaths{{path}, "Outline", 1.5};
    };
    const DocumentPaths before = pathsWith(knotAt(anchor, preceding, leaving, 6, 5));
    const auto expectNear = [](const DocumentPaths& actual, const DocumentPaths& expected) {
        ASSERT_EQ(actual.Paths.size(), 1u);
        ASSERT_EQ(actual.Paths[0].Contours.size(), 1u);
        ASSERT_EQ(actual.Paths[0].Contours[0].Knots.size(), 1u);
        const PathKnot& a = actual.Paths[0].Contours[0].Knots[0];
        const PathKnot& e = expected.Paths[0].Contours[0].Knots[0];
        for (auto [x, y] : {std::pair{a.AnchorX, e.AnchorX},
                            {a.AnchorY, e.AnchorY},
                            {a.PrecedingX, e.PrecedingX},
                            {a.PrecedingY, e.PrecedingY},
                            {a.LeavingX, e.LeavingX},
                            {a.LeavingY, e.LeavingY}})
            EXPECT_NEAR(x, y, 1e-12);
        EXPECT_EQ(actual.ClippingPathName, expected.ClippingPathName);
    };
    // The vector mask block of the file: version, flags, the fill rule, a
    // closed contour of one knot; the knot's points y then x in 8.24.
    const auto maskOf = [](const PathKnot& k) {
        std::vector<uint8_t> block(8 + 3 * 26);
        block[3] = 3;
        block[9] = 6;
        block[8 + 26 + 3] = 1;  // one knot
        block[8 + 52 + 1] = 1;  // closed, linked
        const double values[] = {k.PrecedingY, k.PrecedingX, k.AnchorY, k.AnchorX, k.LeavingY, k.LeavingX};
        for (size_t i = 0; i < 6; ++i) {
            const auto v = static_cast<uint32_t>(static_cast<int32_t>(std::lround(values[i] * 16777216.0)));
            for (size_t b = 0; b < 4; ++b) block[8 + 52 + 2 + i * 4 + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
        }
        return block;
    };
    const std::vector<uint8_t> maskBefore = maskOf(before.Paths[0].Contours[0].Knots[0]);
    const auto expectMaskNear = [](const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(std::equal(actual.begin(), actual.begin() + 62, expected.begin()));
        for (size_t i = 0; i < 6; ++i) {
            const auto at = [&](const std::vector<uint8_t>& b) {
                uint32_t v = 0;
                for (size_t k = 0; k < 4; ++k) v = v << 8 | b[62 + i * 4 + k];
                return static_cast<int32_t>(v);
            };
            EXPECT_NEAR(at(actual), at(expected), 1) << "point value " << i;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto masked = Ramp(6, 5);
        masked->PsdRoundTrip.emplace();
        masked->PsdRoundTrip->VectorMask = maskBefore;
        auto doc = WithLayers(6, 5, {masked, Ramp(2, 2, -3, -1)});
        doc->Paths = before;
        ASSERT_TRUE(c.Change(*doc));
        ASSERT_EQ(doc->Width, c.Width);
        ASSERT_EQ(doc->Height, c.Height);
        const PathKnot moved = knotAt(c.Move(anchor), c.Move(preceding), c.Move(leaving), c.Width, c.Height);
        const DocumentPaths after = pathsWith(moved);
        ASSERT_TRUE(doc->Paths);
        expectNear(*doc->Paths, after);
        const auto mask = [&] { return *doc->Layers[0]->PsdRoundTrip->VectorMask; };
        expectMaskNear(mask(), maskOf(moved));
        doc->Undo();
        EXPECT_EQ(doc->Paths, before);
        EXPECT_EQ(mask(), maskBefore);
        doc->Redo();
        expectNear(*doc->Paths, after);
        expectMaskNear(mask(), maskOf(moved));

        auto plain = WithLayers(6, 5, {Ramp(6, 5), Ramp(2, 2, -3, -1)});
        ASSERT_TRUE(c.Change(*plain));
        EXPECT_FALSE(plain->Paths);
    }
}

// Slices mark rectangles of the content for export: every whole-document
// change takes them where it takes the content, and a slice a crop cuts away
// leaves the list; the slice set's bounds keep covering the canvas. Undo and
// redo give each state its slices. The slices were left where they were, so
// after a crop the saved PSD cut the image at the wrong places.
TEST(DocumentTransformsTest, SlicesKeepTheirPlaceOnTheContent) {
    struct Edges {
        int32_t Left, Top, Right, Bottom;
    };
    struct Case {
        const char* Name;
        std::function<bool(Document&)> Change;
        std::vector<std::pair<int32_t, Edges>> After;  // the slices that stay, by id
        Edges Group;
    };
    // On the 6 x 5 canvas, as in the guides' cases: slice 1 at (1, 0)-(3, 3),
    // slice 2 in the top right corner, and slice 3 empty as a file had it.
    const auto sliceAt = [](int32_t id, Edges e) {
        DocumentSlice s;
        s.SliceId = id;
        s.Name = "slice " + std::to_string(id);
        s.Url = "https://example.com/" + std::to_string(id);
        s.Left = e.Left;
        s.Top = e.Top;
        s.Right = e.Right;
        s.Bottom = e.Bottom;
        return s;
    };
    const Edges empty{0, 0, 0, 0};
    const DocumentSlices before{
        6, "slices", 0, 0, 6, 5, {sliceAt(1, {1, 0, 3, 3}), sliceAt(2, {4, 0, 6, 2}), sliceAt(3, empty)}};
    const Case cases[] = {
        {"canvas size, centred",
         [](Document& d) {
             return ResizeCanvasAnchored(d, 10, 9, {1, 1}, true);
         },
         {{1, {3, 2, 5, 5}}, {2, {6, 2, 8, 4}}, {3, empty}},
         {0, 0, 10, 9}},
        {"crop", [](Document& d) { return Crop(d, 1, 1, 3, 3); }, {{1, {0, 0, 2, 2}}, {3, empty}}, {0, 0, 3, 3}},
        {"reveal all",
         [](Document& d) { return RevealAll(d); },
         {{1, {4, 1, 6, 4}}, {2, {7, 1, 9, 3}}, {3, empty}},
         {0, 0, 9, 6}},
        {"image size",
         [](Document& d) { return ResizeImage(d, 12, 10, true); },
         {{1, {2, 0, 6, 6}}, {2, {8, 0, 12, 4}}, {3, empty}},
         {0, 0, 12, 10}},
        {"rotate clockwise",
         [](Document& d) { return TransformDocument(d, DocumentTransform::Rotate90Clockwise); },
         {{1, {2, 1, 5, 3}}, {2, {3, 4, 5, 6}}, {3, empty}},
         {0, 0, 5, 6}},
        {"rotate counter-clockwise",
         [](Document& d) { return TransformDocument(d, DocumentTransform::Rotate90CounterClockwise); },
         {{1, {0, 3, 3, 5}}, {2, {0, 0, 2, 2}}, {3, empty}},
         {0, 0, 5, 6}},
        {"rotate 180",
         [](Document& d) { return TransformDocument(d, DocumentTransform::Rotate180); },
         {{1, {3, 2, 5, 5}}, {2, {0, 3, 2, 5}}, {3, empty}},
         {0, 0, 6, 5}},
        {"flip horizontal",
         [](Document& d) { return TransformDocument(d, DocumentTransform::FlipHorizontal); },
         {{1, {3, 0, 5, 3}}, {2, {0, 0, 2, 2}}, {3, empty}},
         {0, 0, 6, 5}},
        {"flip vertical",
         [](Document& d) { return TransformDocument(d, DocumentTransform::FlipVertical); },
         {{1, {1, 2, 3, 5}}, {2, {4, 3, 6, 5}}, {3, empty}},
         {0, 0, 6, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto doc = WithLayers(6, 5, {Ramp(6, 5), Ramp(2, 2, -3, -1)});
        doc->Slices = before;
        ASSERT_TRUE(c.Change(*doc));
        DocumentSlices after = before;
        after.GroupLeft = c.Group.Left;
        after.GroupTop = c.Group.Top;
        after.GroupRight = c.Group.Right;
        after.GroupBottom = c.Group.Bottom;
        // The slices keep their ids, names and links.
        after.Slices.clear();
        for (const auto& [id, edges] : c.After) after.Slices.push_back(sliceAt(id, edges));
        ASSERT_TRUE(doc->Slices);
        EXPECT_EQ(doc->Slices, after);
        doc->Undo();
        EXPECT_EQ(doc->Slices, before);
        doc->Redo();
        EXPECT_EQ(doc->Slices, after);

        auto plain = WithLayers(6, 5, {Ramp(6, 5), Ramp(2, 2, -3, -1)});
        ASSERT_TRUE(c.Change(*plain));
        EXPECT_FALSE(plain->Slices);
    }
}

TEST(RasterGridOpsTest, BilinearPixelsOfFourChannelsEqualEachChannelResampledAlone) {
    // The four-channel rows take two pixels at a time; every channel must
    // come out as the one-channel kernel gives it, shrinking, growing and
    // with an odd number of columns left for the tail.
    const uint32_t width = 61, height = 23;
    Bytes source(size_t{width} * height * 4);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + i / 97);
    // The four-channel rows at every SIMD level this processor runs.
    for (const auto& [w, h, level] :
         {std::tuple{30u, 11u, DetectedSimdLevel()}, std::tuple{31u, 12u, DetectedSimdLevel()},
          std::tuple{127u, 50u, DetectedSimdLevel()}, std::tuple{1u, 1u, DetectedSimdLevel()},
          std::tuple{127u, 50u, SimdLevel::Baseline}, std::tuple{31u, 12u, SimdLevel::Baseline}}) {
        Bytes rgba(size_t{w} * h * 4);
        {
            const ScopedSimdLevel pin(level);
            RasterGridOps::Resample({source, width, height}, {rgba, w, h}, 4, true);
        }
        for (uint32_t c = 0; c < 4; ++c) {
            Bytes plane(size_t{width} * height), scaled(size_t{w} * h);
            for (size_t i = 0; i < plane.size(); ++i) plane[i] = source[i * 4 + c];
            RasterGridOps::Resample({plane, width, height}, {scaled, w, h}, 1, true);
            for (size_t i = 0; i < scaled.size(); ++i)
                ASSERT_EQ(rgba[i * 4 + c], scaled[i]) << w << "x" << h << ", channel " << c << ", pixel " << i;
        }
    }
}

TEST(RasterGridOpsTest, KernelsCheckTheirBuffersAndSplitRowsExactly) {
    Bytes source(300 * 200 * 4);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + i / 1200);
    for (bool bilinear : {true, false}) {
        Bytes parallel(517 * 333 * 4);
        Bytes serial(parallel.size());
        RasterGridOps::Resample({source, 300, 200}, {parallel, 517, 333}, 4, bilinear);
        {
            ScopedForceSerial force;
            RasterGridOps::Resample({source, 300, 200}, {serial, 517, 333}, 4, bilinear);
        }
        EXPECT_EQ(parallel, serial);
    }

    // Any pixel size: two bytes per pixel of a 3 x 2 grid, every kind.
    const Bytes grid{0, 1, 10, 11, 20, 21, 30, 31, 40, 41, 50, 51};
    for (DocumentTransform kind : kKinds) {
        const Bytes turned = RasterGridOps::Orient({grid, 3, 2}, 2, kind);
        const int64_t width = SwapsAxes(kind) ? 2 : 3;
        for (int64_t y = 0; y < 2; ++y)
            for (int64_t x = 0; x < 3; ++x) {
                const auto [nx, ny] = Mapped(kind, 3, 2, x, y);
                for (int64_t c = 0; c < 2; ++c)
                    EXPECT_EQ(turned[static_cast<size_t>((ny * width + nx) * 2 + c)],
                              grid[static_cast<size_t>((y * 3 + x) * 2 + c)]);
            }
    }

    Bytes small(4);
    EXPECT_THROW(RasterGridOps::Resample({small, 2, 1}, {small, 1, 1}, 4, true), ArgumentError);
    EXPECT_THROW(RasterGridOps::Orient({small, 1, 2}, 4, DocumentTransform::Rotate180), ArgumentError);
    EXPECT_THROW(RasterGridOps::CopyShifted({small, 1, 1}, {small, 2, 1}, 4, 0, 0), ArgumentError);
    EXPECT_THROW(RasterGridOps::Orient({small, 1, 1}, 0, DocumentTransform::Rotate180), ArgumentError);

    // Shifts far outside the destination copy nothing.
    Bytes target(16, 5);
    RasterGridOps::CopyShifted({source, 300, 200}, {target, 2, 2}, 4, INT64_MIN / 2, 0);
    RasterGridOps::CopyShifted({source, 300, 200}, {target, 2, 2}, 4, 0, INT64_MAX / 2);
    EXPECT_EQ(target, Bytes(16, 5));
    RasterGridOps::CopyShifted({source, 300, 200}, {target, 2, 2}, 4, -299, -199);
    EXPECT_EQ(std::vector(target.begin(), target.begin() + 4), std::vector(source.end() - 4, source.end()));
}

}  // namespace
}  // namespace zamo
