/*
 * Builds tile files in memory, decodes them and compares the pixels with values worked out by
 * hand. TileFile writes the text header and the records, Planar and Lzf make the record bodies,
 * and Read chains ParseTileHeader into ParseVersTiles, so decoding is mostly judged by the
 * finished canvas. Four-channel cells are stored blue first and come out red first, which is why
 * expected colours look reversed. The encoder is checked by sending its output back through Read.
 */
#include "io/kra/KraTiles.h"

#include <gtest/gtest.h>

#include <string>

#include "io/LzfCodec.h"

namespace zamo::kra {
namespace {

using Bytes = std::vector<uint8_t>;

// The header says DATA 1 however many records are appended, so tests with several tiles, or none,
// also rely on the reader not trusting that count.
struct TileFile {
    std::string text;
    explicit TileFile(int edge = 64, int pixelSize = 4, const std::string& widthText = "") {
        text = "VERSION 2\nTILEWIDTH " + (widthText.empty() ? std::to_string(edge) : widthText) + "\nTILEHEIGHT " +
               std::to_string(edge) + "\nPIXELSIZE " + std::to_string(pixelSize) + "\nDATA 1\n";
    }
    // A negative declared writes the body's real size. Another value makes the record claim a
    // length its bytes don't have, such as 500 for a three-byte body.
    void Tile(int x, int y, const std::string& compression, const Bytes& body, int declared = -1) {
        text += std::to_string(x) + "," + std::to_string(y) + "," + compression + "," +
                std::to_string(declared < 0 ? body.size() : static_cast<size_t>(declared)) + "\n";
        // Bodies are binary, and appending by iterator keeps their zero bytes, which a C string
        // would end at.
        text.append(body.begin(), body.end());
    }
    Bytes Data() const { return Bytes(text.begin(), text.end()); }
};

// A planar tile whose every cell holds the given stored bytes.
Bytes Planar(int edge, const Bytes& cell) {
    // Cells are split by channel: for edge 32 and {1, 2, 3, 255}, 1024 ones come first, then 1024
    // twos, 1024 threes and 1024 bytes of 255, 4096 in all.
    const size_t plane = static_cast<size_t>(edge * edge);
    Bytes tile(plane * cell.size());
    for (size_t p = 0; p < cell.size(); ++p) std::fill_n(tile.begin() + p * plane, plane, cell[p]);
    return tile;
}

// The leading 1 marks packed data. A leading 0 marks plain planar bytes, as the first test builds
// by hand.
Bytes Lzf(const Bytes& raw) {
    Bytes body{1};
    const Bytes packed = LzfCodec::Compress(raw);
    body.insert(body.end(), packed.begin(), packed.end());
    return body;
}

// Returns an empty vector when the header or the tiles are refused. In both cases *damaged keeps
// the value the caller gave it.
Bytes Read(const Bytes& file, KraTileLayout layout, int w, int h, int x = 0, int y = 0,
           std::optional<Bytes> fill = std::nullopt, bool* damaged = nullptr) {
    const std::optional<KraTileHeader> header = ParseTileHeader(file);
    EXPECT_TRUE(header);
    if (!header) return {};
    // The span borrows from fill, a by-value parameter that outlives the parse. It stays nullopt
    // when there is no default pixel, which differs from a default of zeros.
    std::optional<std::span<const uint8_t>> pixel;
    if (fill) pixel = std::span<const uint8_t>(*fill);
    std::optional<KraTileImage> image = ParseVersTiles(file, *header, layout, w, h, x, y, pixel);
    if (!image) return {};
    if (damaged) *damaged = image->Damaged;
    return image->Pixels;
}

TEST(KraTilesTest, TilesOfOtherSizesAndEncodingsLandWhereTheySay) {
    // 32-pixel tiles; one LZF, one raw behind flag 0, one without compression.
    TileFile file(32);
    file.Tile(0, 0, "LZF", Lzf(Planar(32, {1, 2, 3, 255})));
    Bytes raw{0};
    const Bytes second = Planar(32, {4, 5, 6, 200});
    raw.insert(raw.end(), second.begin(), second.end());
    file.Tile(32, 0, "LZF", raw);
    file.Tile(0, 32, "NONE", Planar(32, {7, 8, 9, 100}));
    const Bytes pixels = Read(file.Data(), KraTileLayout::Bgra8, 64, 64);
    ASSERT_EQ(pixels.size(), 64u * 64 * 4);
    const auto at = [&](int x, int y) {
        return Bytes(pixels.begin() + (y * 64 + x) * 4, pixels.begin() + (y * 64 + x) * 4 + 4);
    };
    EXPECT_EQ(at(5, 5), (Bytes{3, 2, 1, 255}));
    // (40, 31) is in the last row of the second tile and (31, 40) in the last column of the third,
    // so swapped axes or an edge off by one would show.
    EXPECT_EQ(at(40, 31), (Bytes{6, 5, 4, 200}));
    EXPECT_EQ(at(31, 40), (Bytes{9, 8, 7, 100}));
    // No record covers this quarter and no default pixel was given, so it stays transparent black.
    EXPECT_EQ(at(40, 40), (Bytes{0, 0, 0, 0}));
}

// Tiles are unpacked on the thread pool, yet a file that names a place
// twice, or tiles off the grid that overlap, reads as written in order: the
// later record's cells win. A canvas of many tiles keeps every one.
TEST(KraTilesTest, LaterRecordsWinWhereTilesMeetAndManyTilesAllLand) {
    const auto pixelAt = [](const Bytes& pixels, int w, int x, int y) {
        return Bytes(pixels.begin() + (y * w + x) * 4, pixels.begin() + (y * w + x) * 4 + 4);
    };
    TileFile twice(32);
    twice.Tile(0, 0, "LZF", Lzf(Planar(32, {1, 1, 1, 255})));
    twice.Tile(32, 0, "LZF", Lzf(Planar(32, {2, 2, 2, 255})));
    twice.Tile(0, 0, "LZF", Lzf(Planar(32, {3, 3, 3, 255})));
    // Off the grid: over both tiles above.
    twice.Tile(16, 16, "LZF", Lzf(Planar(32, {4, 4, 4, 255})));
    // Enough records on one place for the pool to split them, were it let.
    for (uint8_t v = 10; v < 60; ++v) twice.Tile(32, 32, "LZF", Lzf(Planar(32, {v, v, v, 255})));
    const Bytes pixels = Read(twice.Data(), KraTileLayout::Bgra8, 64, 64);
    // The tile at 16,16 covers 16 to 47 on both axes, so (2, 2) is outside it and shows the second
    // record for 0,0 beating the first.
    EXPECT_EQ(pixelAt(pixels, 64, 2, 2), (Bytes{3, 3, 3, 255}));
    EXPECT_EQ(pixelAt(pixels, 64, 40, 2), (Bytes{2, 2, 2, 255}));
    EXPECT_EQ(pixelAt(pixels, 64, 20, 20), (Bytes{4, 4, 4, 255}));
    // No record names 0,32, so only the off-grid tile reaches this pixel.
    EXPECT_EQ(pixelAt(pixels, 64, 20, 40), (Bytes{4, 4, 4, 255}));
    // Both the off-grid tile and the fifty records at 32,32 cover this pixel; the last of them
    // holds 59.
    EXPECT_EQ(pixelAt(pixels, 64, 40, 40), (Bytes{59, 59, 59, 255}));

    // Each of the 400 tiles stores its column as blue and its row as green, so a lost or misplaced
    // tile gives a wrong colour. Pixel (35, 20) must read {9, 1, 2, 255}.
    TileFile grid(16);
    for (int ty = 0; ty < 20; ++ty)
        for (int tx = 0; tx < 20; ++tx)
            grid.Tile(tx * 16, ty * 16, "LZF",
                      Lzf(Planar(16, {static_cast<uint8_t>(tx), static_cast<uint8_t>(ty), 9, 255})));
    const Bytes many = Read(grid.Data(), KraTileLayout::Bgra8, 320, 320);
    int wrong = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x)
            wrong +=
                pixelAt(many, 320, x, y) != Bytes{9, static_cast<uint8_t>(y / 16), static_cast<uint8_t>(x / 16), 255};
    EXPECT_EQ(wrong, 0);
}

TEST(KraTilesTest, LayoutsConvertToStraightRgba) {
    struct Case {
        const char* what;
        int pixelSize;
        const char* space;
        Bytes stored;
        Bytes rgba;
    };
    // Samples of 16 bits are little-endian: 0x34, 0x12 is 0x1234, which reduces to 0x12. A grey
    // value is copied into all three colour channels and its alpha is kept.
    const Case cases[] = {
        {"16-bit colour keeps the high bytes",
         8,
         "RGBA16",
         {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xFF, 0xFF},
         {0x9A, 0x56, 0x12, 0xFF}},
        {"grey with alpha", 2, "GRAYA", {90, 10}, {90, 90, 90, 10}},
        {"16-bit grey", 4, "GRAYAU16", {0x00, 0x80, 0xFF, 0xFF}, {0x80, 0x80, 0x80, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(LayoutFor(c.pixelSize, c.space), KraTileLayout::Unsupported);
        TileFile file(64, c.pixelSize);
        file.Tile(0, 0, "LZF", Lzf(Planar(64, c.stored)));
        const Bytes pixels = Read(file.Data(), LayoutFor(c.pixelSize, c.space), 2, 1);
        EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), c.rgba);
    }
    // Floating-point data is never read as integers.
    EXPECT_EQ(LayoutFor(8, "GRAYAF32"), KraTileLayout::Unsupported);
    // RGBA16 also has 8 bytes a pixel, so the size alone can't choose the layout; the colour space
    // name has to.
    EXPECT_EQ(LayoutFor(8, "RGBAF16"), KraTileLayout::Unsupported);
    EXPECT_EQ(LayoutFor(16, "RGBAF32"), KraTileLayout::Unsupported);
}

TEST(KraTilesTest, TheLayerOriginShiftsTilesAndTheCanvasCropsThem) {
    TileFile file(64, 1);
    file.Tile(-64, 0, "LZF", Lzf(Planar(64, {77})));
    // The layer origin 64,10 moves the tile from -64,0 to 0,10. It covers columns 0 to 63 and rows
    // 10 to 73, and the canvas cuts it off after row 69.
    const Bytes mask = Read(file.Data(), KraTileLayout::Single8, 100, 70, 64, 10);
    ASSERT_EQ(mask.size(), 100u * 70);
    EXPECT_EQ(mask[10 * 100 + 0], 77);
    EXPECT_EQ(mask[10 * 100 + 63], 77);
    EXPECT_EQ(mask[10 * 100 + 64], 0);
    EXPECT_EQ(mask[9 * 100], 0);
    EXPECT_EQ(mask[69 * 100 + 10], 77);
}

TEST(KraTilesTest, UncoveredAreasTakeTheDefaultPixel) {
    TileFile empty;
    // The default pixel is in stored order, so it goes through the same channel swap as tile
    // cells.
    EXPECT_EQ(Read(empty.Data(), KraTileLayout::Bgra8, 2, 1, 0, 0, Bytes{10, 20, 30, 255}),
              (Bytes{30, 20, 10, 255, 30, 20, 10, 255}));
    // A mask whose default reveals keeps revealing around its tiles.
    TileFile mask(64, 1);
    mask.Tile(64, 0, "LZF", Lzf(Planar(64, {0})));
    const Bytes values = Read(mask.Data(), KraTileLayout::Single8, 100, 1, 0, 0, Bytes{255});
    EXPECT_EQ(values[0], 255);
    // A stored 0 replaces the default of 255; it isn't taken for a missing cell.
    EXPECT_EQ(values[70], 0);
}

TEST(KraTilesTest, DamagedRecordsAreFlaggedAndTheRestPlaced) {
    TileFile file;
    file.Tile(0, 0, "LZF", Lzf(Planar(64, {1, 1, 1, 255})));
    // The shortened body is declared at its shortened size, so the next record is still found and
    // only the unpacking falls short.
    Bytes cut = Lzf(Planar(64, {2, 2, 2, 255}));
    cut.resize(cut.size() / 2);
    file.Tile(64, 0, "LZF", cut);
    // This record claims 500 bytes where the file ends after three.
    file.Tile(0, 64, "LZF", {1, 0, 5}, 500);
    bool damaged = false;
    const Bytes pixels = Read(file.Data(), KraTileLayout::Bgra8, 128, 128, 0, 0, std::nullopt, &damaged);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(pixels[3], 255);
    // Pixel (1, 64) belongs to the third record, and its alpha stays 0.
    EXPECT_EQ(pixels[(64 * 128 + 1) * 4 + 3], 0);
}

TEST(KraTilesTest, HeadersThatWouldSizeHugeTilesAreRefused) {
    // A width of 1073741824 with 64 rows of 4 bytes would ask for 2^38 bytes per tile. 2048 shows
    // that the upper limit lies below that value.
    for (const char* width : {"1073741824", "0", "-64", "2048"}) {
        SCOPED_TRACE(width);
        const Bytes file = TileFile(64, 4, width).Data();
        EXPECT_FALSE(ParseTileHeader(file));
    }
    EXPECT_FALSE(ParseTileHeader(TileFile(64, 3).Data()));
    const std::string noData = "VERSION 2\nTILEWIDTH 64\n";
    EXPECT_FALSE(ParseTileHeader(Bytes(noData.begin(), noData.end())));
    // An unreadable width falls back to 64.
    const std::optional<KraTileHeader> fallback = ParseTileHeader(TileFile(64, 4, "wide").Data());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->TileWidth, 64);
}

TEST(KraTilesTest, EncoderListsOnlyTilesWithContent) {
    // 100 x 70 with one opaque pixel in the last tile: one tile at 64,64.
    const Bytes file = EncodeTiles(
        1, 0, 0, 100, 70, [](int64_t x, int64_t y, uint8_t* cell) { cell[0] = x == 99 && y == 69 ? 9 : 0; }, Bytes{0});
    const std::string text(file.begin(), file.end());
    // The match stops before the packed length, which depends on the compressor.
    EXPECT_TRUE(text.starts_with("VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE 1\nDATA 1\n64,64,LZF,"));
    const Bytes back = Read(file, KraTileLayout::Single8, 100, 70);
    EXPECT_EQ(back[69 * 100 + 99], 9);
    // The tile reaches past the canvas to 127,127, but the count covers only the 7000 canvas
    // pixels, of which 6999 must be zero.
    EXPECT_EQ(std::count(back.begin(), back.end(), 0), 100 * 70 - 1);
    // Content means differing from the default pixel, not being nonzero: cells of 255 over a
    // default of 255 list no tile.
    const Bytes none = EncodeTiles(
        1, 0, 0, 10, 10, [](int64_t, int64_t, uint8_t* cell) { cell[0] = 255; }, Bytes{255});
    EXPECT_TRUE(std::string(none.begin(), none.end()).ends_with("DATA 0\n"));
}

}  // namespace
}  // namespace zamo::kra
