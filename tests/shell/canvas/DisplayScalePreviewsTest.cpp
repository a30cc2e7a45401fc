/*
 * Checks how layer previews rasterised at display scale are turned into an ordered list of bitmaps
 * to draw. Draw asks two providers for text and vector previews at a target scale, makes or reuses
 * a bitmap for each, and places it through a mapping from document to control. The harness stands
 * in for the providers and the bitmap factory and records what was asked for and made, so cache
 * hits show up as calls that did not happen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Errors.h"
#include "shell/canvas/DisplayScalePreviews.h"

namespace zamo {
namespace {

using Pixels = std::shared_ptr<const std::vector<uint8_t>>;

// Each call allocates a new array. Two calls with equal arguments give equal bytes at different
// addresses, which the cache tests rely on.
Pixels Rows(uint32_t w, uint32_t h, uint8_t value = 9) {
    return std::make_shared<const std::vector<uint8_t>>(size_t{w} * h * 4, value);
}

// The default raster scale of 3 equals the harness's default scale 1.5 times device scale 2, so
// such a preview is drawn without stretching.
DisplayLayerPreview Preview(uint64_t id, int32_t index, Pixels pixels, uint32_t w = 4, uint32_t h = 2,
                            float rasterScale = 3) {
    DisplayLayerPreview p;
    p.LayerId = id;
    p.Pixels = std::move(pixels);
    p.Width = w;
    p.Height = h;
    p.CanvasX = 10;
    p.CanvasY = 20;
    p.RasterScale = rasterScale;
    p.LayerIndex = index;
    return p;
}

// Counts the bitmaps made; each bitmap is the layer id it was made for.
struct Harness {
    std::vector<std::vector<uint8_t>> made;
    DisplayScalePreviews previews{[this](std::span<const uint8_t> pixels, uint32_t, uint32_t) {
        made.emplace_back(pixels.begin(), pixels.end());
        return std::static_pointer_cast<const void>(std::make_shared<const size_t>(made.size()));
    }};
    std::vector<float> asked;
    std::vector<DisplayLayerPreview> texts, vectors;

    std::vector<DisplayPreviewDraw> Draw(double scale = 1.5, double device = 2) {
        return previews.Draw(
            scale, device,
            [this](float target) {
                // Noted in the text provider alone, so one Draw adds a single entry.
                asked.push_back(target);
                return texts;
            },
            [this](float) { return vectors; },
            [](float x, float y) {
                // A fixed mapping that ignores the scale passed to Draw: the previews' corner (10,
                // 20) lands at (115, 80).
                return std::optional<PointD>(PointD{x * 1.5 + 100, y * 1.5 + 50});
            });
    }
};

// The bitmap is held as a pointer to void; casting back is valid because the harness made it from
// a size_t.
size_t Serial(const DisplayPreviewDraw& d) { return *static_cast<const size_t*>(d.Bitmap.get()); }

// Each preview's pixels are filled with its layer id, so the first byte identifies it. The layer
// indices are 0 and 3 for text, 2 and 3 for vectors; at index 3, text layer 2 comes before vector
// layer 8.
TEST(DisplayScalePreviewsTest, PreviewsInterleaveInLayerOrderWithTextFirstAtATie) {
    Harness h;
    h.texts = {Preview(1, 0, Rows(4, 2, 1)), Preview(2, 3, Rows(4, 2, 2))};
    h.vectors = {Preview(7, 2, Rows(4, 2, 7)), Preview(8, 3, Rows(4, 2, 8))};
    const std::vector<DisplayPreviewDraw> draws = h.Draw();
    ASSERT_EQ(h.asked, std::vector<float>{3.0f}) << "scale 1.5 at device scale 2";
    ASSERT_EQ(draws.size(), 4u);
    std::vector<uint8_t> order;
    for (const auto& d : draws) order.push_back(h.made[Serial(d) - 1][0]);
    EXPECT_EQ(order, (std::vector<uint8_t>{1, 7, 2, 8}));
    EXPECT_EQ(draws[0].X, 115);
    EXPECT_EQ(draws[0].Y, 80);
    // Rasterised at the asked 3 device pixels per document pixel: 4 x 2
    // pixels cover 4/3 x 2/3 document pixels, 2 x 1 control units at 1.5.
    EXPECT_DOUBLE_EQ(draws[0].DrawWidth, 2);
    EXPECT_DOUBLE_EQ(draws[0].DrawHeight, 1);
}

TEST(DisplayScalePreviewsTest, BitmapsAreKeptPerPixelArrayAndPrunedWithTheirLayer) {
    Harness h;
    const Pixels shared = Rows(4, 2);
    // Text and vector previews share the id 1 here, so one cache keyed by id alone would mix them
    // up.
    h.texts = {Preview(1, 0, shared)};
    h.vectors = {Preview(1, 1, Rows(4, 2), 4, 2, 1.5f)};
    h.Draw();
    ASSERT_EQ(h.made.size(), 2u) << "a text and a vector bitmap for the same id";
    h.Draw();
    EXPECT_EQ(h.made.size(), 2u) << "the same arrays come back: no new bitmap";
    h.texts = {Preview(1, 0, Rows(4, 2))};
    const std::vector<DisplayPreviewDraw> draws = h.Draw();
    EXPECT_EQ(h.made.size(), 3u) << "equal content in a new array makes a new bitmap";
    // The vector preview was rasterised at half the asked scale: twice the size.
    EXPECT_DOUBLE_EQ(draws[1].DrawWidth, 2 * draws[0].DrawWidth);
    EXPECT_EQ(h.previews.TextBitmapCount(), 1u);
    h.texts.clear();
    h.Draw();
    EXPECT_EQ(h.previews.TextBitmapCount(), 0u) << "pruned in the frame the layer disappears";
    EXPECT_EQ(h.previews.VectorBitmapCount(), 1u);
    h.vectors.clear();
    EXPECT_TRUE(h.Draw().empty());
    EXPECT_EQ(h.previews.VectorBitmapCount(), 0u);
}

TEST(DisplayScalePreviewsTest, BadScalesDrawNothingAndBadPreviewsStoreNothing) {
    Harness h;
    h.texts = {Preview(1, 0, Rows(4, 2))};
    h.Draw();
    // A scale that is not positive, or is NaN, ends the call before any pruning, so the bitmap
    // from the good frame is still cached afterwards.
    for (double device : {0.0, -1.0, std::nan("")}) EXPECT_TRUE(h.Draw(1, device).empty());
    EXPECT_TRUE(h.Draw(0, 2).empty());
    EXPECT_EQ(h.previews.TextBitmapCount(), 1u) << "the caches stay as they were";

    Harness bad;
    // 4 x 2 pixels need 32 bytes and the array has 16.
    bad.texts = {Preview(5, 0, Rows(4, 1))};  // one row short
    EXPECT_THROW(bad.Draw(), ArgumentOutOfRangeError);
    // 0x80000000 pixels of 4 bytes make 2^33 bytes, more than 32 bits can hold. The array is too
    // short as well, but the overflow is what gets reported.
    bad.texts = {Preview(5, 0, Rows(1, 1), 0x80000000u, 1)};
    EXPECT_THROW(bad.Draw(), OverflowError);
    EXPECT_EQ(bad.previews.TextBitmapCount(), 0u);
    // Both checks come before the bitmap factory is called, so a refused preview leaves neither a
    // bitmap nor a cache entry.
    EXPECT_TRUE(bad.made.empty());
}

}  // namespace
}  // namespace zamo
