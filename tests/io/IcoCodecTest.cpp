/*
 * Checks the icon codec from both sides: the exact bytes it writes, and which entry it picks or
 * which message it gives when reading. Encoder results are compared with a directory spelled out
 * byte by byte around the PNG codec's own output. Files the encoder does not produce, with several
 * entries or with classic bitmaps, are assembled by hand, and damaged ones are made by overwriting
 * single directory fields of a valid icon.
 */
#include <gtest/gtest.h>

#include "core/ByteOrder.h"
#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/ico/IcoCodec.h"
#include "io/png/PngCodec.h"

namespace zamo {
namespace {

using test::Failure;

// The sizes are only what the directory declares; nothing here checks them against Image.
struct Entry {
    uint8_t Width = 0, Height = 0;
    std::vector<uint8_t> Image;
};

// An icon directory of the entries, their images laid out after it.
std::vector<uint8_t> MakeIco(const std::vector<Entry>& entries) {
    std::vector<uint8_t> file(6 + 16 * entries.size());
    StoreU16LE(&file[2], 1);
    StoreU16LE(&file[4], static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        // Taken afresh for each entry, because the insert below may reallocate the file and leave
        // the pointer dangling.
        uint8_t* e = &file[6 + 16 * i];
        e[0] = entries[i].Width;
        e[1] = entries[i].Height;
        StoreU16LE(e + 6, 32);
        StoreU32LE(e + 8, static_cast<uint32_t>(entries[i].Image.size()));
        // The file's size before the insert is this image's offset: with two entries the first
        // image starts at 6 + 2 * 16 = 38.
        StoreU32LE(e + 12, static_cast<uint32_t>(file.size()));
        file.insert(file.end(), entries[i].Image.begin(), entries[i].Image.end());
    }
    return file;
}

// A classic bitmap entry: a 40-byte DIB header and some pixel bytes.
std::vector<uint8_t> DibEntry() {
    std::vector<uint8_t> dib(40 + 64);
    StoreU32LE(&dib[0], 40);
    return dib;
}

TEST(IcoCodec, WritesOnePngEntry) {
    const std::vector<uint8_t> rgba = test::NoiseImage(5, 3, 2);
    const std::vector<uint8_t> file = IcoCodec::Encode(rgba, 5, 3);
    const std::vector<uint8_t> png = PngCodec::EncodeWithOptions(rgba, 5, 3, nullptr);
    // The PNG's length at byte 14 is filled in below; its offset at byte 18 is 22, straight after
    // the 6-byte header and one 16-byte entry.
    std::vector<uint8_t> expected = {0, 0, 1, 0, 1, 0, 5, 3, 0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    StoreU32LE(&expected[14], static_cast<uint32_t>(png.size()));
    expected.insert(expected.end(), png.begin(), png.end());
    EXPECT_EQ(file, expected);

    // 256 is stored as 0.
    const std::vector<uint8_t> big = IcoCodec::Encode(std::vector<uint8_t>(256 * 256 * 4), 256, 256);
    EXPECT_EQ(big[6], 0);
    EXPECT_EQ(big[7], 0);
}

TEST(IcoCodec, EncoderChecksDimensionsThenBufferLength) {
    const std::string dims = "argument(): ICO output supports images up to 256x256 per icon entry.";
    // This buffer has the right length, so only the width of 257 can be refused. The next two
    // buffers don't match their dimensions, yet the dimension message must win.
    EXPECT_EQ(Failure([] { IcoCodec::Encode(std::vector<uint8_t>(257 * 4), 257, 1); }), dims);
    EXPECT_EQ(Failure([] { IcoCodec::Encode(std::vector<uint8_t>(4), 1, 0); }), dims);
    EXPECT_EQ(Failure([] { IcoCodec::Encode(std::vector<uint8_t>(4), -1, 1); }), dims);
    EXPECT_EQ(Failure([] { IcoCodec::Encode(std::vector<uint8_t>(5), 1, 1); }),
              "argument(rgba): The RGBA buffer holds 5 bytes but the dimensions need 4.");
}

TEST(IcoCodec, ReadsItsPngEntry) {
    const std::vector<uint8_t> rgba = test::NoiseImage(17, 9, 4);
    const RgbaImage image = IcoCodec::Decode(IcoCodec::Encode(rgba, 17, 9));
    EXPECT_EQ(image.Width, 17);
    EXPECT_EQ(image.Height, 9);
    EXPECT_EQ(image.Rgba, rgba);
}

TEST(IcoCodec, ClassicBitmapsFirstOpenFromTheLargestPngEntry) {
    const std::vector<uint8_t> small = test::NoiseImage(16, 16, 1), large = test::NoiseImage(48, 48, 2);
    // The expected entry is neither the first PNG nor the last entry, so taking either of those
    // would fail.
    const std::vector<uint8_t> file = MakeIco({{16, 16, DibEntry()},
                                               {16, 16, PngCodec::EncodeWithOptions(small, 16, 16, nullptr)},
                                               {48, 48, PngCodec::EncodeWithOptions(large, 48, 48, nullptr)},
                                               {32, 32, DibEntry()}});
    const RgbaImage image = IcoCodec::Decode(file);
    EXPECT_EQ(image.Width, 48);
    EXPECT_EQ(image.Rgba, large);

    // A PNG first entry is used as it is, even when a larger one follows.
    const std::vector<uint8_t> pngFirst = MakeIco({{16, 16, PngCodec::EncodeWithOptions(small, 16, 16, nullptr)},
                                                   {48, 48, PngCodec::EncodeWithOptions(large, 48, 48, nullptr)}});
    EXPECT_EQ(IcoCodec::Decode(pngFirst).Width, 16);
}

TEST(IcoCodec, MalformedFilesFailWithTheirMessage) {
    const std::vector<uint8_t> good = IcoCodec::Encode(std::vector<uint8_t>(4), 1, 1);
    // Overwrites bytes of a copy without changing its length, so at plus the patch must stay
    // within the file.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    struct Case {
        std::vector<uint8_t> File;
        std::string Expected;
    };
    // Each patch breaks one rule. 21 bytes is one short of the header and an entry. A length of
    // 0xFFFFFFFF added to offset 22 would wrap to 21 in 32 bits and seem to fit. Offset 21 points
    // into the directory, while 23 pushes the unchanged length one byte past the end. A length of
    // 7 lies inside the file but cannot hold the 8-byte PNG signature, so the entry counts as a
    // bitmap. The last file has no PNG to fall back on.
    const Case cases[] = {
        {std::vector<uint8_t>(good.begin(), good.begin() + 21), "zamo: Invalid ICO file header."},
        {patched(0, {1}), "zamo: Invalid ICO file header."},
        {patched(1, {1}), "zamo: Invalid ICO file header."},
        {patched(2, {2}), "zamo: Invalid ICO file header."},  // a cursor
        {patched(4, {0, 0}), "zamo: ICO file contains no images."},
        {patched(14, {0, 0, 0, 0}), "zamo: ICO image data lies outside the file buffer."},
        {patched(14, {0xFF, 0xFF, 0xFF, 0xFF}), "zamo: ICO image data lies outside the file buffer."},
        {patched(18, {21, 0, 0, 0}), "zamo: ICO image data lies outside the file buffer."},
        {patched(18, {23, 0, 0, 0}), "zamo: ICO image data lies outside the file buffer."},
        {patched(18, {0, 0, 0, 0x80}), "zamo: ICO image data lies outside the file buffer."},
        {patched(14, {7, 0, 0, 0}), "zamo: Legacy BMP-compressed ICO entries are not supported."},
        {MakeIco({{16, 16, DibEntry()}, {32, 32, DibEntry()}}),
         "zamo: Legacy BMP-compressed ICO entries are not supported."},
    };
    for (const Case& c : cases) EXPECT_EQ(Failure([&] { IcoCodec::Decode(c.File); }), c.Expected);
}

}  // namespace
}  // namespace zamo
