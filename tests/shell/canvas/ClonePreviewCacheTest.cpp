/*
 * Exercises the cached square image that previews what a clone brush would paint. A source whose
 * red and green bytes encode x and y lets a test read back which source pixel a preview pixel was
 * sampled from. The Generation counter then tells a rebuilt image from a reused one, which the
 * pixels alone could not show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/canvas/ClonePreviewCache.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// 64 x 32: each pixel's red is its x, green its y, blue 7, alpha 255.
Bytes Ramp(uint32_t w = 64, uint32_t h = 32) {
    Bytes pixels(size_t{w} * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // The cast keeps the low byte of x, so in a source wider than 256 pixels red repeats;
            // the 1200-wide test masks its expected value with 0xFF for that reason.
            uint8_t* p = &pixels[(size_t{y} * w + x) * 4];
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 7, p[3] = 255;
        }
    return pixels;
}

CloneConfig Brush(float size, bool mirrorX = false) {
    CloneConfig c;
    c.Size = size;
    c.MirrorX = mirrorX;
    return c;
}

// The preview is square, so its edge length is also the row stride.
const uint8_t* PixelAt(const Bytes& image, int32_t edge, int32_t row, int32_t column) {
    return &image[(size_t(row) * edge + column) * 4];
}

// The brush size is rounded up to whole pixels and held within 2 to 256: 9.5 gives 10, 0.2 gives 2
// and 1000 gives 256.
TEST(ClonePreviewCacheTest, EdgeFollowsTheBrushWithinTwoAnd256) {
    const Bytes source = Ramp();
    struct Case {
        float size;
        int32_t edge;
    };
    for (const Case& c : {Case{1, 2}, Case{0.2f, 2}, Case{9.5f, 10}, Case{1000, 256}}) {
        ClonePreviewCache cache;
        const Bytes* image = cache.GetOrCreate(source, 64, 32, {32, 16}, Brush(c.size));
        ASSERT_TRUE(image) << c.size;
        EXPECT_EQ(cache.Edge(), c.edge) << c.size;
        EXPECT_EQ(image->size(), size_t(c.edge) * c.edge * 4) << c.size;
    }
    // A 1000 brush steps 1000 / 256 source pixels per preview pixel: the
    // first column samples 127.5 steps left of the anchor.
    ClonePreviewCache cache;
    const Bytes& big = *cache.GetOrCreate(Ramp(1200, 4), 1200, 4, {600, 2}, Brush(1000));
    const float step = 1000.0f / 256;
    // The step is 3.90625, so column 0 samples 600 - 127.5 * 3.90625 = 101.95, rounded to 102.
    EXPECT_EQ(PixelAt(big, 256, 127, 0)[0],
              static_cast<uint8_t>(static_cast<int>(std::nearbyint(600 - 127.5f * step)) & 0xFF));
    // An empty source or a zero width gives a null pointer, so callers have to check before
    // dereferencing.
    EXPECT_EQ(cache.GetOrCreate({}, 64, 32, {1, 1}, Brush(4)), nullptr);
    EXPECT_EQ(cache.GetOrCreate(source, 0, 32, {1, 1}, Brush(4)), nullptr);
}

TEST(ClonePreviewCacheTest, MirrorXFlipsAboutTheAnchorAndOffImagePixelsAreClear) {
    const Bytes source = Ramp();
    ClonePreviewCache plain, mirrored;
    // These are copies, not references: the mirrored cache builds a new image later in the test,
    // and b must keep the earlier one.
    const Bytes a = *plain.GetOrCreate(source, 64, 32, {20, 10}, Brush(9));
    const Bytes b = *mirrored.GetOrCreate(source, 64, 32, {20, 10}, Brush(9));
    EXPECT_EQ(a, b) << "mirror off on both";
    const Bytes m = *mirrored.GetOrCreate(source, 64, 32, {20, 10}, Brush(9, true));
    // With nine columns the centre is column 4, which maps to itself; column 0 pairs with column
    // 8.
    for (int32_t j = 0; j < 9; ++j) EXPECT_EQ(PixelAt(m, 9, 4, j)[0], PixelAt(a, 9, 4, 8 - j)[0]) << j;
    EXPECT_EQ(PixelAt(a, 9, 4, 4)[0], 20) << "the centre is the anchor";

    // Anchored on the left edge: the left half samples outside.
    ClonePreviewCache edge;
    const Bytes e = *edge.GetOrCreate(source, 64, 32, {0, 10}, Brush(9));
    // Column 0 samples x = 0 - 4, outside the source, and comes out with alpha and red both 0.
    // Column 4 samples x = 0 and is opaque.
    EXPECT_EQ(PixelAt(e, 9, 4, 0)[3], 0);
    EXPECT_EQ(PixelAt(e, 9, 4, 0)[0], 0);
    EXPECT_EQ(PixelAt(e, 9, 4, 4)[3], 255) << "the hard core keeps its alpha";
}

TEST(ClonePreviewCacheTest, RebuildsOnlyWhenTheKeyOrASampledRedOrBlueByteChanges) {
    Bytes source = Ramp();
    ClonePreviewCache cache;
    const Bytes* first = cache.GetOrCreate(source, 64, 32, {20, 10}, Brush(9));
    const uint64_t generation = cache.Generation();
    // (20.4, 9.6) rounds to (20, 10), the same key as before, so even the pointer is the same.
    EXPECT_EQ(cache.GetOrCreate(source, 64, 32, {20.4f, 9.6f}, Brush(9)), first);
    EXPECT_EQ(cache.Generation(), generation) << "the same rounded anchor reuses the image";
    // Green bytes and pixels between the sampled grid do not enter the checksum.
    source[(10 * 64 + 20) * 4 + 1] = 99;
    source[(11 * 64 + 20) * 4 + 0] = 99;
    cache.GetOrCreate(source, 64, 32, {20, 10}, Brush(9));
    EXPECT_EQ(cache.Generation(), generation);
    // The sampled grid starts at anchor - radius (ceil 4.5 = 5): (15, 5).
    source[(5 * 64 + 15) * 4 + 2] = 99;
    // The key has not changed, so the altered blue byte of a sampled pixel is the sole cause of
    // this rebuild.
    cache.GetOrCreate(source, 64, 32, {20, 10}, Brush(9));
    EXPECT_EQ(cache.Generation(), generation + 1);
    cache.GetOrCreate(source, 64, 32, {20, 10}, Brush(9, true));
    EXPECT_EQ(cache.Generation(), generation + 2);
    // Key and source bytes both match the last call; Invalidate alone forces the next call to
    // build again.
    cache.Invalidate();
    cache.GetOrCreate(source, 64, 32, {20, 10}, Brush(9, true));
    EXPECT_EQ(cache.Generation(), generation + 3);
}

}  // namespace
}  // namespace zamo
