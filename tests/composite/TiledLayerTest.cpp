#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "composite/TiledLayer.h"
#include "core/Errors.h"
#include "core/Parallel.h"

namespace zamo {
namespace {

struct DenseLayer {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;

    DenseLayer(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {}

    uint8_t* At(int32_t x, int32_t y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    void Set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = At(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    void Update(TiledLayer& mirror, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        mirror.UpdateTilesInRegion(pixels, width, x0, y0, x1, y1);
    }
};

std::vector<int64_t> Keys(const TiledLayer& mirror) {
    std::vector<int64_t> keys;
    for (const auto& [key, tile] : mirror.Tiles) keys.push_back(key);
    return keys;
}

TEST(TiledLayer, OnePixelAddsAndRemovesItsTile) {
    DenseLayer layer(1000, 1000);
    TiledLayer mirror = TiledLayer::FromDense(layer.pixels, 1000, 1000);
    EXPECT_TRUE(mirror.Tiles.empty());
    EXPECT_EQ(mirror.Width, 1000);
    EXPECT_EQ(mirror.Height, 1000);

    layer.Set(300, 520, 10, 20, 30, 1);
    layer.Update(mirror, 300, 520, 301, 521);
    EXPECT_EQ(Keys(mirror), std::vector<int64_t>{8'589'934'593});
    const Tile* tile = mirror.Find(1, 2);
    ASSERT_NE(tile, nullptr);
    const size_t at = (static_cast<size_t>(520 - 512) * 256 + (300 - 256)) * 4;
    EXPECT_EQ(tile->Pixels[at + 0], 10);
    EXPECT_EQ(tile->Pixels[at + 3], 1);

    layer.Set(300, 520, 10, 20, 30, 0);
    layer.Update(mirror, 300, 520, 301, 521);
    EXPECT_TRUE(mirror.Tiles.empty());
}

TEST(TiledLayer, ARefreshGivesANewRevisionOnlyToTilesWhoseBytesChanged) {
    // Four tiles refreshed over all of them while one pixel of one changed:
    // that tile alone draws a new revision; a square still without alpha
    // gets no tile; a copy of the mirror keeps the revisions.
    DenseLayer layer(600, 600);
    for (int32_t y = 0; y < 512; ++y)
        for (int32_t x = 0; x < 512; ++x) layer.Set(x, y, 5, 6, 7, 200);
    TiledLayer mirror = TiledLayer::FromDense(layer.pixels, 600, 600);
    ASSERT_EQ(mirror.Tiles.size(), 4u);
    std::vector<uint64_t> before;
    for (const auto& [key, tile] : mirror.Tiles) before.push_back(tile.Revision);
    EXPECT_EQ(std::set<uint64_t>(before.begin(), before.end()).size(), 4u);

    layer.Set(300, 10, 9, 9, 9, 9);
    layer.Update(mirror, 0, 0, 600, 600);
    ASSERT_EQ(mirror.Tiles.size(), 4u);
    std::vector<uint64_t> after;
    for (const auto& [key, tile] : mirror.Tiles) after.push_back(tile.Revision);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_GT(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_EQ(mirror.Find(1, 0)->Pixels[10 * Tile::RowBytes + 44 * 4 + 3], 9);

    const TiledLayer copy = mirror;
    layer.Update(mirror, 0, 0, 600, 600);
    for (const auto& [key, tile] : mirror.Tiles) EXPECT_EQ(tile.Revision, copy.Tiles.at(key).Revision);
}

TEST(TiledLayer, AMirrorMadeInParallelHoldsWhatARefreshOfAnEmptyMirrorMakes) {
    // Six by four squares, the last column and row partial, every third
    // square left empty and one with a single visible pixel in its corner.
    DenseLayer layer(1300, 900);
    for (int32_t y = 0; y < layer.height; ++y) {
        for (int32_t x = 0; x < layer.width; ++x) {
            if ((x / 256 + y / 256 * 6) % 3 == 2) continue;
            layer.Set(x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y),
                      static_cast<uint8_t>((x + y) % 7 == 0 ? 0 : x % 256));
        }
    }
    layer.Set(5 * 256 + 10, 3 * 256 + 5, 1, 2, 3, 4);
    TiledLayer refreshed;
    refreshed.Width = layer.width;
    refreshed.Height = layer.height;
    layer.Update(refreshed, 0, 0, layer.width, layer.height);
    ASSERT_EQ(refreshed.Tiles.size(), 17u);

    for (bool serial : {false, true}) {
        SCOPED_TRACE(serial);
        const ScopedForceSerial mode(serial);
        const TiledLayer mirror = TiledLayer::FromDense(layer.pixels, layer.width, layer.height);
        ASSERT_EQ(Keys(mirror), Keys(refreshed));
        for (const auto& [key, tile] : refreshed.Tiles) {
            const Tile& made = mirror.Tiles.at(key);
            EXPECT_EQ(made.Width, tile.Width);
            EXPECT_EQ(made.Height, tile.Height);
            EXPECT_TRUE(made.Pixels == tile.Pixels) << key;
        }
    }
}

TEST(TiledLayer, EdgeTilesHoldOnlyTheLayersPart) {
    DenseLayer layer(300, 10);
    layer.Set(0, 0, 1, 1, 1, 255);
    for (int32_t x = 256; x < 300; ++x) {
        for (int32_t y = 0; y < 10; ++y) layer.Set(x, y, 9, 8, 7, 200);
    }
    TiledLayer mirror = TiledLayer::FromDense(layer.pixels, 300, 10);
    EXPECT_EQ(Keys(mirror), (std::vector<int64_t>{0, 1}));
    const Tile* right = mirror.Find(1, 0);
    ASSERT_NE(right, nullptr);
    // The right tile holds the 44 x 10 pixels the layer has there, no more;
    // the left one the 256 x 10 of its square.
    EXPECT_EQ(right->Width, 44);
    EXPECT_EQ(right->Height, 10);
    ASSERT_EQ(right->Pixels.size(), 44u * 10 * 4);
    for (size_t i = 3; i < right->Pixels.size(); i += 4) ASSERT_EQ(right->Pixels[i], 200) << i;
    EXPECT_EQ(mirror.Find(0, 0)->Pixels.size(), 256u * 10 * 4);
    EXPECT_EQ(mirror.Find(0, 0)->Pixels[3], 255);
}

TEST(TiledLayer, AOnePixelLayerCostsItsPixelNotASquare) {
    DenseLayer layer(1, 1);
    layer.Set(0, 0, 1, 2, 3, 4);
    TiledLayer mirror = TiledLayer::FromDense(layer.pixels, 1, 1);
    ASSERT_NE(mirror.Find(0, 0), nullptr);
    EXPECT_EQ(mirror.Find(0, 0)->Pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
    // A tile made by a refresh is as small.
    TiledLayer refreshed = TiledLayer::FromDense(std::vector<uint8_t>(300 * 3 * 4), 300, 3);
    layer = DenseLayer(300, 3);
    layer.Set(299, 2, 9, 9, 9, 9);
    layer.Update(refreshed, 299, 2, 300, 3);
    const Tile* edge = refreshed.Find(1, 0);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->Pixels.size(), 44u * 3 * 4);
    EXPECT_EQ(edge->Pixels[(2 * 44 + 43) * 4 + 3], 9);
}

TEST(TiledLayer, TransparentColourMakesNoTileAndVisibleRestKeepsIt) {
    DenseLayer layer(512, 256);
    layer.Set(5, 5, 255, 255, 255, 0);  // colour without alpha
    layer.Set(400, 100, 0, 0, 0, 255);
    TiledLayer mirror = TiledLayer::FromDense(layer.pixels, 512, 256);
    EXPECT_EQ(Keys(mirror), std::vector<int64_t>{1});

    // A transparent part of a tile that still has a visible pixel elsewhere.
    layer.Update(mirror, 256, 0, 300, 50);
    EXPECT_EQ(Keys(mirror), std::vector<int64_t>{1});
}

TEST(TiledLayer, UpdateStaysInsideTheLayer) {
    DenseLayer layer(300, 300);
    TiledLayer mirror = TiledLayer::FromDense(layer.pixels, 300, 300);
    layer.Set(299, 299, 1, 2, 3, 4);
    // x1 and y1 beyond the layer are clipped; a negative origin acts as 0.
    layer.Update(mirror, -50, -50, 5000, 5000);
    EXPECT_EQ(Keys(mirror), std::vector<int64_t>{TiledLayer::KeyOf(1, 1)});
    // An empty rectangle does nothing.
    layer.Set(0, 0, 1, 1, 1, 1);
    layer.Update(mirror, 10, 0, 10, 300);
    layer.Update(mirror, 20, 0, 5, 300);
    EXPECT_EQ(mirror.Tiles.size(), 1u);
    // A dense width smaller than the mirror's limits the columns copied.
    mirror.UpdateTilesInRegion(layer.pixels, 0, 0, 0, 300, 300);
    EXPECT_EQ(mirror.Tiles.size(), 1u);
}

TEST(TiledLayer, ShortBuffersFailWithoutChangingTheMirror) {
    std::vector<uint8_t> shortBuffer(100 * 100 * 4 - 1);
    EXPECT_THROW(TiledLayer::FromDense(shortBuffer, 100, 100), ArgumentOutOfRangeError);
    EXPECT_TRUE(TiledLayer::FromDense({}, 0, 100).Tiles.empty());

    DenseLayer layer(100, 100);
    layer.Set(99, 99, 1, 1, 1, 1);
    TiledLayer mirror = TiledLayer::FromDense(layer.pixels, 100, 100);
    ASSERT_EQ(mirror.Tiles.size(), 1u);
    layer.Set(99, 99, 1, 1, 1, 0);
    EXPECT_THROW(
        mirror.UpdateTilesInRegion(std::span(layer.pixels).first(layer.pixels.size() - 4), 100, 0, 0, 100, 100),
        ArgumentOutOfRangeError);
    EXPECT_EQ(mirror.Tiles.size(), 1u);
    // The rows above the short end are still within reach.
    mirror.UpdateTilesInRegion(std::span(layer.pixels).first(layer.pixels.size() - 4), 100, 0, 0, 100, 99);
    EXPECT_EQ(mirror.Tiles.size(), 1u);
}

}  // namespace
}  // namespace zamo
