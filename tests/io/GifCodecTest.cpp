/*
 * Tests the GIF encoder by reading its output back with an independent, stricter parser. ParseGif
 * walks the file from the header through the palette, the optional transparency block and the LZW
 * data, and throws at the first departure from the expected layout. The tests then compare the
 * palette, indices and clear count it returns with the source pixels. One test also decodes the
 * file with the library codec, so that the parser and the encoder cannot merely agree with each
 * other.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <stdexcept>

#include "core/ByteOrder.h"
#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/gif/GifCodec.h"
#include "io/library/LibraryRasterCodec.h"

namespace zamo {
namespace {

using test::Failure;
using Color = std::array<uint8_t, 3>;

// A GIF as a strict reader sees it: the LZW stream must open with a clear
// code, widen codes exactly when the string table fills a width, and end
// with the end code in the last byte of the data.
struct ParsedGif {
    int Width = 0, Height = 0;
    int TableBits = 0;
    std::vector<Color> Palette;
    // Empty when the file has no graphic control extension.
    std::optional<int> Transparent;
    int MinCodeSize = 0;
    int Clears = 0;
    std::vector<uint8_t> Indices;
};

// Throws instead of using a gtest assertion, because ParseGif returns a value and EXPECT_NO_THROW
// has to see its failures.
void Require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

ParsedGif ParseGif(const std::vector<uint8_t>& f) {
    ParsedGif gif;
    // The size check comes first because the 13 bytes of header and screen descriptor are read
    // below without bounds checks.
    Require(f.size() > 13 && std::string(f.begin(), f.begin() + 6) == "GIF89a", "signature");
    gif.Width = LoadU16LE(&f[6]);
    gif.Height = LoadU16LE(&f[8]);
    Require((f[10] & 0x80) != 0 && f[11] == 0 && f[12] == 0, "screen descriptor");
    // The field stores the bit count less one: 0x80 has 0 in its low bits, which means 1 bit and a
    // table of 2 entries.
    gif.TableBits = (f[10] & 7) + 1;
    Require(((f[10] >> 4) & 7) + 1 == gif.TableBits, "colour resolution");
    size_t p = 13;
    for (int i = 0; i < (1 << gif.TableBits); ++i, p += 3) gif.Palette.push_back({f[p], f[p + 1], f[p + 2]});
    // The extension is optional. When present, it may only set the transparent index: the flags
    // byte must be exactly 1 and the delay zero.
    if (f[p] == 0x21) {
        Require(f[p + 1] == 0xF9 && f[p + 2] == 4 && f[p + 3] == 1 && f[p + 4] == 0 && f[p + 5] == 0 && f[p + 7] == 0,
                "graphic control extension");
        gif.Transparent = f[p + 6];
        p += 8;
    }
    Require(f[p] == 0x2C && LoadU16LE(&f[p + 1]) == 0 && LoadU16LE(&f[p + 3]) == 0 &&
                LoadU16LE(&f[p + 5]) == gif.Width && LoadU16LE(&f[p + 7]) == gif.Height && f[p + 9] == 0,
            "image descriptor");
    p += 10;
    gif.MinCodeSize = f[p++];
    std::vector<uint8_t> data;
    // Image data comes in blocks, each led by its length, and a zero length ends them. The at()
    // call throws if the chain runs past the end of the file.
    while (f.at(p) != 0) {
        const size_t n = f[p++];
        data.insert(data.end(), f.begin() + static_cast<std::ptrdiff_t>(p),
                    f.begin() + static_cast<std::ptrdiff_t>(p + n));
        p += n;
    }
    Require(p + 2 == f.size() && f[p + 1] == 0x3B, "terminator and trailer");

    // With a minimum code size of 2, codes 0 to 3 are colours, 4 is clear, 5 is end, and reading
    // starts at 3 bits.
    const int clear = 1 << gif.MinCodeSize, end = clear + 1;
    size_t bit = 0;
    int width = gif.MinCodeSize + 1;
    auto read = [&] {
        Require(bit + static_cast<size_t>(width) <= data.size() * 8, "data ended before the end code");
        int code = 0;
        // Codes are packed from the lowest bit up and may straddle bytes.
        for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        return code;
    };
    std::vector<std::vector<uint8_t>> strings;
    int previous = -1;
    while (true) {
        const int code = read();
        if (code == clear) {
            // Two empty slots stand for the clear and end codes, so that the first string added
            // gets the number clear + 2.
            strings.assign(static_cast<size_t>(clear + 2), {});
            for (int i = 0; i < clear; ++i) strings[static_cast<size_t>(i)] = {static_cast<uint8_t>(i)};
            width = gif.MinCodeSize + 1;
            previous = -1;
            ++gif.Clears;
            continue;
        }
        Require(gif.Clears > 0, "no clear code first");
        if (code == end) break;
        std::vector<uint8_t> entry;
        // The first code after a clear has no predecessor, so it must be a plain colour and adds
        // no string.
        if (previous < 0) {
            Require(code < clear, "first code after a clear");
            entry = strings[static_cast<size_t>(code)];
        } else {
            if (code < static_cast<int>(strings.size())) {
                entry = strings[static_cast<size_t>(code)];
            } else {
                // The one code allowed ahead of the table is the string about to be added. It must
                // be the previous string followed by that string's own first index.
                Require(code == static_cast<int>(strings.size()), "code beyond the table");
                entry = strings[static_cast<size_t>(previous)];
                entry.push_back(entry[0]);
            }
            // A full table of 4096 strings stays as it is, and codes stay at 12 bits until the
            // next clear.
            if (strings.size() < 4096) {
                std::vector<uint8_t> added = strings[static_cast<size_t>(previous)];
                added.push_back(entry[0]);
                strings.push_back(std::move(added));
                // At a minimum code size of 2 the table starts with 6 strings. The second and
                // third data codes bring it to 8, which is 2 to the power of 3, so the next code
                // is read at 4 bits.
                if (strings.size() == (size_t{1} << width) && width < 12) ++width;
            }
        }
        gif.Indices.insert(gif.Indices.end(), entry.begin(), entry.end());
        previous = code;
    }
    // Rounding up allows the unused bits of the last byte but no further byte.
    Require((bit + 7) / 8 == data.size(), "bytes after the end code");
    Require(gif.Indices.size() == static_cast<size_t>(gif.Width) * gif.Height, "pixel count");
    return gif;
}

TEST(GifCodec, OneOpaquePixelIsTheSmallestFile) {
    const std::vector<uint8_t> file = GifCodec::Encode(std::vector<uint8_t>{255, 0, 0, 255}, 1, 1);
    // The codes 4, 0 and 5 at 3 bits each, lowest bit first, set bits 2, 6 and 8 of the stream,
    // which gives the bytes 0x44 and 0x01.
    const std::vector<uint8_t> expected = {
        'G',  'I', 'F',  '8',  '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,  // header, screen: a 2-entry table
        0xFF, 0,   0,    0,    0,   0,                            // red and padding
        0x2C, 0,   0,    0,    0,   1,   0, 1, 0, 0,              // image, no graphic control extension
        2,    2,   0x44, 0x01, 0,                                 // clear, 0, end at 3 bits
        0x3B};
    EXPECT_EQ(file, expected);
}

TEST(GifCodec, FullyTransparentImagesGetOneBlackColourAndTheTransparentIndex) {
    const std::vector<uint8_t> file = GifCodec::Encode(test::Solid(3, 2, {90, 80, 70, 0}), 3, 2);
    const std::vector<uint8_t> gce = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00};
    // The extension starts at byte 19, after 13 bytes of header and screen descriptor and 6 bytes
    // for the two palette entries.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 19, file.begin() + 27), gce);
    const ParsedGif gif = ParseGif(file);
    EXPECT_EQ(gif.Palette, (std::vector<Color>{{0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(gif.Transparent, 1);
    EXPECT_EQ(gif.Indices, std::vector<uint8_t>(6, 1));
}

TEST(GifCodec, AlphaBelow128IsTransparentAndTheRestCountsFully) {
    // The alphas 127 and 128 lie on either side of the limit. The two counted pixels average to
    // 10.5, 20.5 and 30.5, which round up to 11, 21 and 31.
    const std::vector<uint8_t> rgba = {200, 0, 0, 127, 10, 20, 30, 128, 11, 21, 31, 255};
    const ParsedGif gif = ParseGif(GifCodec::Encode(rgba, 3, 1));
    // One key for both counted pixels; its colour the rounded mean.
    EXPECT_EQ(gif.Palette[0], (Color{11, 21, 31}));
    EXPECT_EQ(gif.Transparent, 1);
    EXPECT_EQ(gif.Indices, (std::vector<uint8_t>{1, 0, 0}));
}

TEST(GifCodec, UpTo256KeysGetAnEntryEachWithTheirMeanColour) {
    // 256 keys, each shared by two pixels that differ in the low three bits.
    std::vector<uint8_t> rgba;
    std::map<uint32_t, std::array<uint32_t, 3>> sums;
    for (int k = 0; k < 256; ++k) {
        for (int twin = 0; twin < 2; ++twin) {
            const auto r = static_cast<uint8_t>((k & 7) << 5 | twin * 7), g = static_cast<uint8_t>((k >> 3 & 7) << 5),
                       b = static_cast<uint8_t>((k >> 6) << 6 | twin * 4);
            rgba.insert(rgba.end(), {r, g, b, 255});
        }
    }
    const ParsedGif gif = ParseGif(GifCodec::Encode(rgba, 32, 16));
    EXPECT_EQ(gif.TableBits, 8);
    EXPECT_FALSE(gif.Transparent.has_value());
    // The order of the palette is not prescribed, so pixels are grouped by the index they received
    // and each group is checked against its own mean.
    std::map<int, std::vector<size_t>> pixelsOfIndex;
    for (size_t i = 0; i < gif.Indices.size(); ++i) pixelsOfIndex[gif.Indices[i]].push_back(i);
    ASSERT_EQ(pixelsOfIndex.size(), 256u);
    for (const auto& [index, pixels] : pixelsOfIndex) {
        ASSERT_EQ(pixels.size(), 2u);
        for (size_t c = 0; c < 3; ++c) {
            const int sum = rgba[pixels[0] * 4 + c] + rgba[pixels[1] * 4 + c];
            // Adding 1 before halving rounds halves up: reds of 0 and 7 give 4, blues of 0 and 4
            // give 2.
            EXPECT_EQ(gif.Palette[static_cast<size_t>(index)][c], (1 + sum) / 2);
        }
    }
}

TEST(GifCodec, TransparencyLeavesRoomForItsIndex) {
    std::vector<uint8_t> rgba = test::NoiseImage(40, 20, 3);
    // One transparent pixel is enough to reserve an index. It takes 255, which leaves 0 to 254 for
    // colours.
    rgba[3] = 0;
    const ParsedGif gif = ParseGif(GifCodec::Encode(rgba, 40, 20));
    EXPECT_EQ(gif.TableBits, 8);
    EXPECT_EQ(gif.Transparent, 255);
    EXPECT_EQ(gif.Indices[0], 255);
    for (size_t i = 1; i < gif.Indices.size(); ++i) ASSERT_LT(gif.Indices[i], 255);
}

TEST(GifCodec, OneColourOf4096PixelsNeedsNoSecondClear) {
    // Each code can cover one pixel more than the last, so 90 codes cover 4095 pixels and a 91st
    // the rest. The table stays far below 4096 strings and never needs a restart.
    const ParsedGif gif = ParseGif(GifCodec::Encode(test::Solid(64, 64, {1, 2, 3, 255}), 64, 64));
    EXPECT_EQ(gif.MinCodeSize, 2);
    EXPECT_EQ(gif.Clears, 1);
    EXPECT_EQ(gif.Indices, std::vector<uint8_t>(4096, 0));
}

TEST(GifCodec, TheEndCodeHasTheWidthAReaderExpects) {
    // Red, blue, red: the last data code fills the 3-bit table, so a reader
    // takes the end code at 4 bits.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255};
    const ParsedGif gif = ParseGif(GifCodec::Encode(rgba, 3, 1));
    ASSERT_EQ(gif.Indices.size(), 3u);
    EXPECT_NE(gif.Indices[0], gif.Indices[1]);
    EXPECT_EQ(gif.Indices[0], gif.Indices[2]);
    // Many sizes and contents, so that every width change meets the end.
    for (int w = 1; w <= 70; ++w) {
        const std::vector<uint8_t> noise = test::NoiseImage(w, 3, static_cast<uint32_t>(w));
        EXPECT_NO_THROW(ParseGif(GifCodec::Encode(noise, w, 3))) << w;
    }
}

TEST(GifCodec, LargeImagesRestartTheTableAndDecodeInTheLibraries) {
    std::vector<uint8_t> rgba = test::NoiseImage(300, 200, 11);
    // The step is in bytes, so every 97th pixel gets an alpha of 20, below the limit of 128.
    for (size_t i = 0; i < rgba.size(); i += 4 * 97) rgba[i + 3] = 20;  // scattered transparency
    const std::vector<uint8_t> file = GifCodec::Encode(rgba, 300, 200);
    const ParsedGif gif = ParseGif(file);
    EXPECT_GT(gif.Clears, 1);
    const RgbaImage image = LibraryRasterCodec::Decode(file);
    ASSERT_EQ(image.Width, 300);
    ASSERT_EQ(image.Height, 200);
    for (size_t i = 0; i < gif.Indices.size(); ++i) {
        const uint8_t* px = &image.Rgba[i * 4];
        // The library's pixels are held against the parsed palette and not the source colours,
        // because noise with more colours than the palette has entries cannot come back exactly. A
        // transparent index must also trace back to a source alpha below 128.
        if (gif.Indices[i] == gif.Transparent) {
            ASSERT_EQ(px[3], 0) << i;
            ASSERT_LT(rgba[i * 4 + 3], 128) << i;
        } else {
            const Color& c = gif.Palette[gif.Indices[i]];
            ASSERT_EQ((Color{px[0], px[1], px[2]}), c) << i;
            ASSERT_EQ(px[3], 255) << i;
        }
    }
}

TEST(GifCodec, EncoderChecksDimensionsThenBufferLength) {
    const std::vector<uint8_t> four(4);
    const std::string dims = "argument(): GIF dimensions must be between 1 and 65535.";
    // The 4-byte buffer has the wrong length for these three sizes as well, so getting the
    // dimension message shows that the dimensions are checked first. Only the valid 1 x 2 size
    // reaches the length check, with 1 * 2 * 4 = 8 bytes needed.
    EXPECT_EQ(Failure([&] { GifCodec::Encode(four, 65'536, 1); }), dims);
    EXPECT_EQ(Failure([&] { GifCodec::Encode(four, 1, 0); }), dims);
    EXPECT_EQ(Failure([&] { GifCodec::Encode(four, -3, 1); }), dims);
    EXPECT_EQ(Failure([&] { GifCodec::Encode(four, 1, 2); }),
              "argument(rgba): The RGBA buffer holds 4 bytes but the dimensions need 8.");
}

}  // namespace
}  // namespace zamo
