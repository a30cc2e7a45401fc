/*
 * Checks the BMP codec from both sides: what Encode writes is compared at fixed header offsets,
 * and TryDecode is fed files built by hand. MakeBmp turns a BmpSpec into such a file without
 * validating it, so contradictory headers are as easy to make as good ones. Decoded reduces a
 * decode to its RGBA bytes, with an empty vector for a declined file. Round trips and fixtures
 * with separately stored pixels then tie the two directions together.
 */
#include <gtest/gtest.h>

#include "core/ByteOrder.h"
#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/bmp/BmpCodec.h"

namespace zamo {
namespace {

using test::Failure;

ImageSaveOptions BmpBits(int32_t bits) {
    ImageSaveOptions options;
    options.BmpBitsPerPixel = bits;
    return options;
}

// A hand-made bitmap: the 14-byte file header, a header of `headerSize`
// bytes with the given fields, the masks (when any) at offset 54, and the
// pixel bytes at `dataOffset` (default: right after header and masks).
struct BmpSpec {
    int32_t HeaderSize = 40;
    int32_t Width = 1;
    // Negative for rows stored top down. The header field takes the two's complement, so -2 is
    // written as 0xFFFFFFFE.
    int32_t Height = 1;
    int16_t Bits = 32;
    uint32_t Compression = 0;
    std::vector<uint32_t> Masks{};
    // Copied as given: row padding and row order are up to the test.
    std::vector<uint8_t> Pixels{};
    int32_t DataOffset = -1;
};

std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
    // The larger of the header's end and the masks' end: 14 + 40 = 54 without masks, 54 + 4 x 4 =
    // 70 with four. A HeaderSize of 12 would end at 26 but still gives 54, which keeps the field
    // stores below inside the vector.
    const size_t masksEnd = 14 + static_cast<size_t>(s.HeaderSize) > 54 + s.Masks.size() * 4
                                ? 14 + static_cast<size_t>(s.HeaderSize)
                                : 54 + s.Masks.size() * 4;
    const size_t offset = s.DataOffset >= 0 ? static_cast<size_t>(s.DataOffset) : masksEnd;
    // Sized from the larger of the two, so a DataOffset inside the header, such as 40, still
    // leaves a complete header: 54 + 4 bytes, with the pixels then copied over bytes 40 to 43.
    std::vector<uint8_t> file(std::max(offset, masksEnd) + s.Pixels.size());
    file[0] = 'B';
    file[1] = 'M';
    StoreU32LE(&file[2], static_cast<uint32_t>(file.size()));
    StoreU32LE(&file[10], static_cast<uint32_t>(offset));
    StoreU32LE(&file[14], static_cast<uint32_t>(s.HeaderSize));
    StoreU32LE(&file[18], static_cast<uint32_t>(s.Width));
    StoreU32LE(&file[22], static_cast<uint32_t>(s.Height));
    StoreU16LE(&file[26], 1);
    StoreU16LE(&file[28], static_cast<uint16_t>(s.Bits));
    StoreU32LE(&file[30], s.Compression);
    for (size_t i = 0; i < s.Masks.size(); ++i) StoreU32LE(&file[54 + i * 4], s.Masks[i]);
    std::copy(s.Pixels.begin(), s.Pixels.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
    return file;
}

// An empty result stands for a declined file, so two declined files compare equal. A test that
// compares two decodes therefore needs a literal expectation as well.
std::vector<uint8_t> Decoded(const std::vector<uint8_t>& file) {
    const std::optional<RgbaImage> image = BmpCodec::TryDecode(file);
    if (!image) return {};
    return image->Rgba;
}

TEST(BmpCodec, WritesTheHeaderAndBottomUpPaddedRows) {
    // 3 x 2 at 24 bits: stride 12 (9 bytes and 3 of padding), 78 bytes.
    const std::vector<uint8_t> rgba = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                       13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    const ImageSaveOptions rgb = BmpBits(24);
    const std::vector<uint8_t> file = BmpCodec::Encode(rgba, 3, 2, &rgb);
    // ASSERT rather than EXPECT: the loads below index up to byte 53 and would run past a shorter
    // vector.
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(LoadU32LE(&file[2]), 78u);
    EXPECT_EQ(LoadU32LE(&file[6]), 0u);
    EXPECT_EQ(LoadU32LE(&file[10]), 54u);
    EXPECT_EQ(LoadU32LE(&file[14]), 40u);
    EXPECT_EQ(LoadU32LE(&file[18]), 3u);
    EXPECT_EQ(LoadU32LE(&file[22]), 2u);
    EXPECT_EQ(LoadU16LE(&file[26]), 1u);
    EXPECT_EQ(LoadU16LE(&file[28]), 24u);
    EXPECT_EQ(LoadU32LE(&file[30]), 0u);
    // The pixel bytes alone: 2 rows x 12 = 24, which is 78 less the 54 bytes of headers.
    EXPECT_EQ(LoadU32LE(&file[34]), 24u);
    EXPECT_EQ(LoadU32LE(&file[38]), 2835u);
    EXPECT_EQ(LoadU32LE(&file[42]), 2835u);
    EXPECT_EQ(LoadU32LE(&file[46]), 0u);
    EXPECT_EQ(LoadU32LE(&file[50]), 0u);
    const std::vector<uint8_t> rows(file.begin() + 54, file.end());
    // The second image row comes first, each pixel as blue, green, red: RGBA 13, 14, 15, 16
    // becomes 15, 14, 13 and its alpha is dropped.
    EXPECT_EQ(rows, (std::vector<uint8_t>{15, 14, 13, 19, 18, 17, 23, 22, 21, 0, 0, 0,  //
                                          3,  2,  1,  7,  6,  5,  11, 10, 9,  0, 0, 0}));
}

// Three bytes padded to a multiple of four take as much room as one 32-bit pixel, so the length
// cannot tell the depths apart. The bit count at offset 28 and the last byte do: alpha 40 or
// padding 0.
TEST(BmpCodec, OnePixelIs58BytesAtEitherDepth) {
    const std::vector<uint8_t> pixel = {10, 20, 30, 40};
    const std::vector<uint8_t> argb = BmpCodec::Encode(pixel, 1, 1, nullptr);
    ASSERT_EQ(argb.size(), 58u);
    EXPECT_EQ(LoadU16LE(&argb[28]), 32u);
    EXPECT_EQ(std::vector<uint8_t>(argb.begin() + 54, argb.end()), (std::vector<uint8_t>{30, 20, 10, 40}));

    const ImageSaveOptions rgb = BmpBits(24);
    const std::vector<uint8_t> packed = BmpCodec::Encode(pixel, 1, 1, &rgb);
    ASSERT_EQ(packed.size(), 58u);
    EXPECT_EQ(LoadU16LE(&packed[28]), 24u);
    EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 54, packed.end()), (std::vector<uint8_t>{30, 20, 10, 0}));
}

TEST(BmpCodec, OnlyTwentyFourSelectsThreeBytesPerPixel) {
    const std::vector<uint8_t> pixel = {1, 2, 3, 4};
    struct Case {
        std::optional<int32_t> Bits;
        uint16_t Expected;
    };
    // An unset value, 16 and 8 fall back to 32 bits rather than failing. The null options pointer
    // after the loop is a case of its own, apart from options with nothing set.
    for (const Case c : {Case{std::nullopt, 32}, Case{24, 24}, Case{32, 32}, Case{16, 32}, Case{8, 32}}) {
        ImageSaveOptions options;
        options.BmpBitsPerPixel = c.Bits;
        EXPECT_EQ(LoadU16LE(&BmpCodec::Encode(pixel, 1, 1, &options)[28]), c.Expected);
    }
    EXPECT_EQ(LoadU16LE(&BmpCodec::Encode(pixel, 1, 1, nullptr)[28]), 32u);
}

TEST(BmpCodec, EncoderChecksDimensionsThenBufferLength) {
    // Four bytes suit neither 0 x 1 nor 1 x -1, yet the error names the dimensions. Only the valid
    // 2 x 1, which needs 8 bytes, gets as far as the length error.
    const std::vector<uint8_t> four(4);
    const std::string dims = "argument(): BMP dimensions must be positive and fit in a signed 32-bit value.";
    EXPECT_EQ(Failure([&] { BmpCodec::Encode(four, 0, 1, nullptr); }), dims);
    EXPECT_EQ(Failure([&] { BmpCodec::Encode(four, 1, -1, nullptr); }), dims);
    EXPECT_EQ(Failure([&] { BmpCodec::Encode(four, 2, 1, nullptr); }),
              "argument(rgba): The RGBA buffer holds 4 bytes but the dimensions need 8.");
}

TEST(BmpCodec, WrittenFilesReadBack) {
    const std::vector<uint8_t> rgba = test::NoiseImage(7, 5, 3);
    EXPECT_EQ(Decoded(BmpCodec::Encode(rgba, 7, 5, nullptr)), rgba);

    // Seven pixels at 24 bits take 21 bytes, so each row has 3 bytes of padding for the reader to
    // skip. The file holds no alpha, hence the expected 255 throughout.
    const ImageSaveOptions rgb = BmpBits(24);
    std::vector<uint8_t> opaque = rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    EXPECT_EQ(Decoded(BmpCodec::Encode(rgba, 7, 5, &rgb)), opaque);
}

TEST(BmpCodec, TopDownAndBottomUpRowsGiveTheSameImage) {
    // 2 x 2 at 24 bits, rows padded to 8 bytes.
    const std::vector<uint8_t> top = {1, 2, 3, 4, 5, 6, 0, 0};
    const std::vector<uint8_t> bottom = {7, 8, 9, 10, 11, 12, 0, 0};
    // A positive height means the last row is stored first, so bottomUp begins with the bottom
    // row; the height of -2 marks the same rows stored top first.
    std::vector<uint8_t> bottomUp = bottom, topDown = top;
    bottomUp.insert(bottomUp.end(), top.begin(), top.end());
    topDown.insert(topDown.end(), bottom.begin(), bottom.end());
    const std::vector<uint8_t> a = Decoded(MakeBmp({.Width = 2, .Height = 2, .Bits = 24, .Pixels = bottomUp}));
    const std::vector<uint8_t> b = Decoded(MakeBmp({.Width = 2, .Height = -2, .Bits = 24, .Pixels = topDown}));
    EXPECT_EQ(a, (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}));
    EXPECT_EQ(a, b);
}

TEST(BmpCodec, BitFieldsSelectTheChannels) {
    const std::vector<uint8_t> pixel = {0x10, 0x20, 0x30, 0x40};  // word 0x40302010
    const std::vector<uint32_t> standard = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    EXPECT_EQ(Decoded(MakeBmp({.Compression = 3, .Masks = standard, .Pixels = pixel})),
              Decoded(MakeBmp({.Pixels = pixel})));
    EXPECT_EQ(Decoded(MakeBmp({.Compression = 3, .Masks = standard, .Pixels = pixel})),
              (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x40}));
    // No alpha mask: opaque.
    EXPECT_EQ(Decoded(MakeBmp({.Compression = 3, .Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, .Pixels = pixel})),
              (std::vector<uint8_t>{0x30, 0x20, 0x10, 255}));
    // Swapped and narrow masks: 10-bit fields scaled to 8 bits with rounding.
    const std::vector<uint8_t> wide = {0xFF, 0x03, 0x00, 0x00};  // blue field 0x3FF, the rest 0
    // The alpha field is two bits wide, both 0, and the result stays 0: an alpha mask is believed
    // even when no pixel has any alpha, unlike the uncompressed files tested further down.
    EXPECT_EQ(
        Decoded(MakeBmp({.Compression = 3, .Masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, .Pixels = wide})),
        (std::vector<uint8_t>{0, 0, 255, 0}));
}

TEST(BmpCodec, ThreeMasksAfterAPlainHeaderLeaveThePixelsAlone) {
    // A 40-byte header with bit fields holds R, G and B masks only; the word
    // after them is the first pixel, not an alpha mask.
    const std::vector<uint8_t> pixel = {0x10, 0x20, 0x30, 0x00};
    // Three masks end at 54 + 3 x 4 = 66, where the pixels start. The four-mask files above have
    // the same 40-byte header, but their pixels start at 70.
    const std::vector<uint8_t> file =
        MakeBmp({.Compression = 3, .Masks = {0x00FF0000, 0x0000FF00, 0x000000FF}, .Pixels = pixel, .DataOffset = 66});
    EXPECT_EQ(Decoded(file), (std::vector<uint8_t>{0x30, 0x20, 0x10, 255}));
}

TEST(BmpCodec, UncompressedThirtyTwoBitWithoutAnyAlphaOpensOpaque) {
    const std::vector<uint8_t> twoPixels = {1, 2, 3, 0, 4, 5, 6, 0};
    EXPECT_EQ(Decoded(MakeBmp({.Width = 2, .Pixels = twoPixels})), (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
    // One non-zero alpha byte: the fourth bytes are alpha after all.
    const std::vector<uint8_t> someAlpha = {1, 2, 3, 0, 4, 5, 6, 9};
    // The choice is made for the whole image, not for each pixel: the 9 in the second pixel lets
    // the first keep its 0 instead of becoming 255.
    EXPECT_EQ(Decoded(MakeBmp({.Width = 2, .Pixels = someAlpha})), (std::vector<uint8_t>{3, 2, 1, 0, 6, 5, 4, 9}));
}

TEST(BmpCodec, ExtractScalesEachMaskWidth) {
    // An empty mask gives 0, not 255, so the opaque result for a missing alpha mask is decided
    // outside Extract.
    EXPECT_EQ(BmpCodec::Extract(0x12345678, 0), 0);
    // The field is shifted down before scaling: 0x12345678 & 0x0000FF00 is 0x5600, then 0x56, and
    // an 8-bit field passes unchanged.
    EXPECT_EQ(BmpCodec::Extract(0x12345678, 0x0000FF00), 0x56);
    EXPECT_EQ(BmpCodec::Extract(0x0000001F, 0x0000001F), 255);
    EXPECT_EQ(BmpCodec::Extract(0x00000010, 0x0000001F), 132);  // 16 x 255 / 31 = 131.6
    EXPECT_EQ(BmpCodec::Extract(0x00000001, 0x00000001), 255);
    // All 32 bits: no shift by 32 and no wrapped sum.
    EXPECT_EQ(BmpCodec::Extract(0xFFFFFFFF, 0xFFFFFFFF), 255);
    // 0x80000000 x 255 / 0xFFFFFFFF is just over 127.5 and rounds up to 128; the product on the
    // way does not fit in 32 bits.
    EXPECT_EQ(BmpCodec::Extract(0x80000000, 0xFFFFFFFF), 128);
    EXPECT_EQ(BmpCodec::Extract(0x80000000, 0x80000000), 255);
}

TEST(BmpCodec, DeclinesVariantsItDoesNotRead) {
    const std::vector<uint8_t> pixel(4);
    struct Case {
        const char* Name;
        std::vector<uint8_t> File;
    };
    // A 58-byte file that does decode, as the last line confirms. The cases depart from it in the
    // respect their name gives, so a refusal can be put down to that.
    const std::vector<uint8_t> good = MakeBmp({.Pixels = pixel});
    const std::vector<uint8_t> shortData(good.begin(), good.end() - 1);
    std::vector<uint8_t> notBm = good;
    notBm[1] = 'A';
    std::vector<uint8_t> hugeHeader = good;
    StoreU32LE(&hugeHeader[14], 4000);
    // The height is tried as -100,001 because negative heights are legal and the limit has to
    // apply to the magnitude. The bomb declares 100,000 x 100,000 x 4 = 40,000,000,000 bytes, a
    // size that would wrap in 32 bits and could then seem to fit.
    const Case cases[] = {
        {"8-bit palette", MakeBmp({.Bits = 8, .Pixels = std::vector<uint8_t>(4)})},
        {"12-byte core header", MakeBmp({.HeaderSize = 12, .Pixels = pixel})},
        {"width 100,001", MakeBmp({.Width = 100'001, .Pixels = pixel})},
        {"height -100,001", MakeBmp({.Height = -100'001, .Pixels = pixel})},
        {"height 0", MakeBmp({.Height = 0, .Pixels = pixel})},
        {"run-length compression", MakeBmp({.Compression = 1, .Pixels = pixel})},
        {"offset inside the header", MakeBmp({.Pixels = pixel, .DataOffset = 40})},
        {"pixel data cut short", shortData},
        {"no BM signature", notBm},
        {"header larger than the file", hugeHeader},
        {"shorter than 54 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 53)},
        // 100,000 x 100,000 declared, 4 bytes present: declined without allocating.
        {"header bomb", MakeBmp({.Width = 100'000, .Height = 100'000, .Pixels = pixel})},
    };
    for (const Case& c : cases) EXPECT_FALSE(BmpCodec::TryDecode(c.File).has_value()) << c.Name;
    EXPECT_TRUE(BmpCodec::TryDecode(good).has_value());
}

// The expected pixels come from .rgba files stored beside the bitmaps, so a mistake shared by
// Encode and TryDecode, which a round trip would hide, shows here. At 24 bits a row of 5 pixels is
// 15 bytes plus 1 of padding.
TEST(BmpCodec, ReadsImageMagickFiles) {
    for (const char* name : {"bmp3-24.bmp", "bmp3-32.bmp", "bmp4-24.bmp", "bmp4-32.bmp"}) {
        const test::CodecFixture fixture = test::LoadCodecFixture(name);
        const std::optional<RgbaImage> image = BmpCodec::TryDecode(fixture.File);
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->Width, 5) << name;
        EXPECT_EQ(image->Height, 3) << name;
        EXPECT_EQ(image->Rgba, fixture.Pixels) << name;
    }
}

}  // namespace
}  // namespace zamo
