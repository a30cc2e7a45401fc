/*
 * Builds small DDS files in memory, decodes them and compares the pixels, or the error text, with
 * values worked out by hand. The block tests call DdsBlocks directly on single 4x4 blocks. The
 * codec tests go through a chained builder that writes a header field by field, appends pixel
 * bytes and hands the finished buffer to DdsCodec::Decode. Refusals are compared as exact message
 * strings, so rewording an error breaks its test. The last two tests cover the encoder's round
 * trip and fixture files written by ImageMagick.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/dds/DdsBlocks.h"
#include "io/dds/DdsCodec.h"

namespace zamo {
namespace {

using test::MessageOf;

// Packs the first character into the lowest byte, so a little-endian store writes the text in
// reading order: "DDS " becomes 0x20534444 and lands as 44 44 53 20. The parameter takes exactly
// four characters plus the terminator, so a code of another length does not compile. The uint8_t
// casts keep a negative char from being sign-extended.
constexpr uint32_t FourCc(const char (&code)[5]) {
    return uint32_t{static_cast<uint8_t>(code[0])} | (uint32_t{static_cast<uint8_t>(code[1])} << 8) |
           (uint32_t{static_cast<uint8_t>(code[2])} << 16) | (uint32_t{static_cast<uint8_t>(code[3])} << 24);
}

// A 128-byte header (a DX10 one adds 20 bytes) followed by the pixel data.
struct DdsFile {
    // Starts zeroed, so a header field that no call sets reads as 0.
    std::vector<uint8_t> Bytes = std::vector<uint8_t>(128);

    // Fills the header up to the pixel format's size field but chooses no format; a decodable file
    // still needs FourCcFormat, Masked or Dx10. Width comes first in the arguments, while the
    // header stores height first, at offset 12. The flags 0x1007 leave out the pitch bit 0x8, so a
    // test that wants its pitch honoured sets offset 8 again.
    DdsFile(uint32_t width, uint32_t height) {
        Set(0, FourCc("DDS "));
        Set(4, 124);
        Set(8, 0x1007);
        Set(12, height);
        Set(16, width);
        Set(76, 32);
    }
    // Overwrites four bytes in place and returns the same object, which lets calls chain on a
    // temporary within one expression.
    DdsFile& Set(size_t offset, uint32_t value) {
        // Writing past the end grows the buffer with zeros just far enough. Set(140, 0) on a plain
        // 128-byte header therefore gives 144 bytes, four short of a whole DX10 header, which the
        // truncation case relies on.
        if (Bytes.size() < offset + 4) Bytes.resize(offset + 4);
        StoreU32LE(Bytes.data() + offset, value);
        return *this;
    }
    DdsFile& FourCcFormat(const char (&code)[5]) { return Set(80, 0x4).Set(84, FourCc(code)); }
    // The four masks are stored in the order red, green, blue, alpha. Luminance formats reuse the
    // red slot for their mask.
    DdsFile& Masked(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        return Set(80, flags).Set(88, bits).Set(92, r).Set(96, g).Set(100, b).Set(104, a);
    }
    // Each Set extends the file in turn until it is 148 bytes long. The defaults describe a single
    // 2D texture that the decoder accepts, so a test overrides just the field it wants refused.
    // This has to come before Data, because on a file that already holds pixels it would overwrite
    // them.
    DdsFile& Dx10(uint32_t dxgi, uint32_t dimension = 3, uint32_t misc = 0, uint32_t arraySize = 1) {
        return FourCcFormat("DX10").Set(128, dxgi).Set(132, dimension).Set(136, misc).Set(140, arraySize).Set(144, 0);
    }
    // Appends at the current end, so it belongs after the calls that shape the header.
    DdsFile& Data(const std::vector<uint8_t>& data) {
        Bytes.insert(Bytes.end(), data.begin(), data.end());
        return *this;
    }
};

// The index counts pixels, not bytes: index 5 copies bytes 20 to 23. There is no bounds check, so
// the image must hold at least index * 4 + 4 bytes.
std::vector<uint8_t> Pixel(const std::vector<uint8_t>& image, size_t index) {
    return {image.begin() + static_cast<std::ptrdiff_t>(index * 4),
            image.begin() + static_cast<std::ptrdiff_t>(index * 4 + 4)};
}

// c0 = 0x0000 (black) and c1 = 0xFFFF (white), so c0 <= c1, every index 3.
const std::array<uint8_t, 8> ThreeColorBlock = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST(DdsBlocks, Bc1ThreeColorModeGivesTransparentBlackWhereBc2AndBc3StayOpaque) {
    std::array<uint8_t, 64> out{};
    DdsBlocks::DecodeBc1(ThreeColorBlock, out);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 0}));

    // The same colour bits after opaque alpha: four-colour entry 3, 2/3 white.
    std::array<uint8_t, 16> bc2{};
    std::array<uint8_t, 16> bc3{};
    // Each alpha nibble becomes 15, and 15 x 17 = 255.
    for (size_t i = 0; i < 8; ++i) bc2[i] = 0xFF;
    // The remaining alpha bytes stay zero, so each pixel has alpha index 0 and takes this first
    // endpoint.
    bc3[0] = 255;
    // In both formats the colour half starts at byte 8. With c0 black and c1 white, index 3 of the
    // four-colour palette is (0 + 2 x 255) / 3 = 170, although c0 <= c1 would select three colours
    // in BC1.
    for (size_t i = 0; i < 8; ++i) bc2[8 + i] = bc3[8 + i] = ThreeColorBlock[i];
    DdsBlocks::DecodeBc2(bc2, out);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{170, 170, 170, 255}));
    DdsBlocks::DecodeBc3(bc3, out);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{170, 170, 170, 255}));

    // Four-colour BC1 (c0 > c1) with indices 0, 1, 2, 3 in the first row.
    const std::array<uint8_t, 8> fourColor = {0xFF, 0xFF, 0x00, 0x00, 0b11100100, 0, 0, 0};
    // Indices are read from the lowest bits up, so 0b11100100 gives 0, 1, 2, 3 from left to right.
    // Index 2 is (2 x 255 + 0) / 3 = 170 and index 3 is (255 + 2 x 0) / 3 = 85.
    DdsBlocks::DecodeBc1(fourColor, out);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 16),
              (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 170, 170, 170, 255, 85, 85, 85, 255}));
}

TEST(DdsBlocks, Bc3AlphaTablesFollowTheEndpointOrder) {
    struct Case {
        uint8_t A0, A1;
        std::array<uint8_t, 8> Alphas;
    };
    // When A0 > A1, six values are interpolated in sevenths and truncated: (6 x 255 + 0) / 7 gives
    // 218. Otherwise four are interpolated in fifths, 255 / 5 = 51 apart, and entries 6 and 7 are
    // fixed at 0 and 255.
    const Case cases[] = {
        {255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
    };
    for (const Case& c : cases) {
        // Pixel i takes alpha index i % 8: 0,1,...,7,0,1,... packed 3 bits apart.
        std::array<uint8_t, 16> block{c.A0, c.A1};
        uint64_t indices = 0;
        for (uint64_t i = 0; i < 16; ++i) indices |= (i % 8) << (3 * i);
        // Sixteen 3-bit indices make 48 bits, stored as six bytes after the two endpoints with the
        // lowest byte first. Pixel 8 starts at bit 24, which is the beginning of the fourth index
        // byte.
        for (size_t i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
        std::array<uint8_t, 64> out{};
        DdsBlocks::DecodeBc3(block, out);
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(out[i * 4 + 3], c.Alphas[i % 8]) << "pixel " << i;
    }
}

// The low nibble of a byte belongs to the earlier pixel: 0x10 holds 0 then 1, and 0xF2 holds 2
// then 15. Multiplying by 17 maps 15 exactly to 255.
TEST(DdsBlocks, Bc2AlphaIsFourBitsTimesSeventeen) {
    std::array<uint8_t, 16> block{0x10, 0xF2};  // pixels 0..3: 0, 1, 2, 15
    std::array<uint8_t, 64> out{};
    DdsBlocks::DecodeBc2(block, out);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[7], 17);
    EXPECT_EQ(out[11], 34);
    EXPECT_EQ(out[15], 255);
}

TEST(DdsBlocks, ShortBlocksAndDestinationsAreRefused) {
    std::array<uint8_t, 64> out{};
    // One byte short of the 64 that a decoded block takes.
    std::array<uint8_t, 63> small{};
    const std::vector<uint8_t> seven(7), fifteen(15), sixteen(16);
    // Joins the parameter name and message so that one comparison checks both. A call that does
    // not throw yields "no error" and fails the comparison; an unrelated exception type is not
    // caught here and fails the test itself.
    const auto param = [](auto call) {
        try {
            call();
        } catch (const ArgumentOutOfRangeError& e) {
            return e.ParamName() + ": " + e.Message();
        }
        return std::string("no error");
    };
    EXPECT_EQ(param([&] { DdsBlocks::DecodeBc1(seven, out); }), "block: A BC1 block is 8 bytes");
    EXPECT_EQ(param([&] { DdsBlocks::DecodeBc2(fifteen, out); }), "block: A BC2 block is 16 bytes");
    EXPECT_EQ(param([&] { DdsBlocks::DecodeBc3(fifteen, out); }), "block: A BC3 block is 16 bytes");
    // The block has a valid size here, so the refusal can only concern the destination.
    EXPECT_EQ(param([&] { DdsBlocks::DecodeBc3(sixteen, small); }), "rgbaBlock: A decoded 4x4 RGBA block is 64 bytes");
}

TEST(DdsCodec, EdgeBlocksKeepOnlyThePixelsInsideTheImage) {
    // 5 x 3 needs 2 x 1 DXT1 blocks: the first white, the second black.
    const std::vector<uint8_t> blocks = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0x55, 0x55, 0x55, 0x55};
    const RgbaImage image = DdsCodec::Decode(DdsFile(5, 3).FourCcFormat("DXT1").Data(blocks).Bytes);
    ASSERT_EQ(image.Width, 5);
    ASSERT_EQ(image.Height, 3);
    ASSERT_EQ(image.Rgba.size(), 5u * 3 * 4);
    for (size_t y = 0; y < 3; ++y) {
        for (size_t x = 0; x < 5; ++x) {
            // Column 4 is the first column of the second block, whose 0x55 bytes select index 1,
            // black, throughout. Both blocks have c0 > c1, so the black pixels stay opaque.
            const uint8_t value = x < 4 ? 255 : 0;
            EXPECT_EQ(Pixel(image.Rgba, y * 5 + x), (std::vector<uint8_t>{value, value, value, 255})) << x << "," << y;
        }
    }
    // The dropped byte holds the indices of the block's fourth row, which lies outside a
    // 3-pixel-high image. The file is refused all the same, since whole blocks must be present.
    std::vector<uint8_t> fifteen(blocks.begin(), blocks.end() - 1);
    EXPECT_EQ(MessageOf([&] { DdsCodec::Decode(DdsFile(5, 3).FourCcFormat("DXT1").Data(fifteen).Bytes); }),
              "DDS pixel data is truncated");
}

TEST(DdsCodec, MaskedSurfacesExpandTheirChannels) {
    // X1R5G5B5 without the alpha flag: its alpha mask does not count.
    const RgbaImage x1r5g5b5 = DdsCodec::Decode(
        DdsFile(2, 1).Masked(0x40, 16, 0x7C00, 0x03E0, 0x001F, 0x8000).Data({0xFF, 0x7F, 0x10, 0x42}).Bytes);
    // The pixels are 0x7FFF and 0x4210. Each channel of the second is 16 of 31, which expands to
    // 132. The top bit is clear in both, so honouring the alpha mask would have given alpha 0.
    EXPECT_EQ(x1r5g5b5.Rgba, (std::vector<uint8_t>{255, 255, 255, 255, 132, 132, 132, 255}));
    // With the alpha flag, A1R5G5B5's top bit is alpha.
    const RgbaImage a1r5g5b5 =
        DdsCodec::Decode(DdsFile(1, 1).Masked(0x41, 16, 0x7C00, 0x03E0, 0x001F, 0x8000).Data({0x1F, 0x00}).Bytes);
    // The pixel 0x001F has full blue and a clear top bit, hence alpha 0.
    EXPECT_EQ(a1r5g5b5.Rgba, (std::vector<uint8_t>{0, 0, 255, 0}));
    // L8 luminance and A8 alpha only.
    const RgbaImage l8 = DdsCodec::Decode(DdsFile(1, 1).Masked(0x20000, 8, 0xFF, 0, 0, 0).Data({77}).Bytes);
    EXPECT_EQ(l8.Rgba, (std::vector<uint8_t>{77, 77, 77, 255}));
    const RgbaImage a8 = DdsCodec::Decode(DdsFile(1, 1).Masked(0x2, 8, 0, 0, 0, 0).Data({77}).Bytes);
    EXPECT_EQ(a8.Rgba, (std::vector<uint8_t>{0, 0, 0, 77}));
    // 24-bit BGR.
    const RgbaImage bgr =
        DdsCodec::Decode(DdsFile(1, 1).Masked(0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0).Data({1, 2, 3}).Bytes);
    // Read as little-endian, the bytes form 0x030201, so the red mask 0xFF0000 picks out 3.
    EXPECT_EQ(bgr.Rgba, (std::vector<uint8_t>{3, 2, 1, 255}));
    // A full 32-bit mask scales like any other.
    const RgbaImage wide =
        DdsCodec::Decode(DdsFile(1, 1).Masked(0x40, 32, 0xFFFFFFFF, 0, 0, 0).Data({0, 0, 0, 0x80}).Bytes);
    // The pixel is 0x80000000, half of the full mask. Scaling it by 255 goes beyond 32 bits, so
    // this also covers the width of the arithmetic.
    EXPECT_EQ(wide.Rgba[0], 128);
}

TEST(DdsCodec, HeaderPitchIsUsedOnlyWhenItCoversARow) {
    // Two 1-byte pixels per row, rows 3 bytes apart.
    const std::vector<uint8_t> rows = {10, 20, 99, 30, 40, 99};
    const RgbaImage padded =
        DdsCodec::Decode(DdsFile(2, 2).Set(8, 0x100F).Set(20, 3).Masked(0x20000, 8, 0xFF, 0, 0, 0).Data(rows).Bytes);
    // Byte 8 is the red of the first pixel in the second row. A pitch of 3 starts that row at
    // rows[3], which is 30.
    EXPECT_EQ(padded.Rgba[8], 30);
    // A pitch below width x bytes per pixel, or without the pitch flag, is ignored.
    const RgbaImage narrow =
        DdsCodec::Decode(DdsFile(2, 2).Set(8, 0x100F).Set(20, 1).Masked(0x20000, 8, 0xFF, 0, 0, 0).Data(rows).Bytes);
    // A pitch of 1 cannot hold two 1-byte pixels, so the rows are taken as 2 bytes apart and the
    // second starts at rows[2], the 99.
    EXPECT_EQ(narrow.Rgba[8], 99);
    const RgbaImage unflagged =
        DdsCodec::Decode(DdsFile(2, 2).Set(20, 3).Masked(0x20000, 8, 0xFF, 0, 0, 0).Data(rows).Bytes);
    EXPECT_EQ(unflagged.Rgba[8], 99);
}

TEST(DdsCodec, Dx10HeadersSelectTheirDxgiFormat) {
    const std::vector<uint8_t> pixel = {1, 2, 3, 4};
    EXPECT_EQ(DdsCodec::Decode(DdsFile(1, 1).Dx10(28).Data(pixel).Bytes).Rgba, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(DdsCodec::Decode(DdsFile(1, 1).Dx10(87).Data(pixel).Bytes).Rgba, (std::vector<uint8_t>{3, 2, 1, 4}));
    EXPECT_EQ(DdsCodec::Decode(DdsFile(1, 1).Dx10(88).Data(pixel).Bytes).Rgba, (std::vector<uint8_t>{3, 2, 1, 255}));
    EXPECT_EQ(DdsCodec::Decode(DdsFile(1, 1).Dx10(61).Data({9}).Bytes).Rgba, (std::vector<uint8_t>{9, 9, 9, 255}));
    EXPECT_EQ(DdsCodec::Decode(DdsFile(1, 1).Dx10(65).Data({9}).Bytes).Rgba, (std::vector<uint8_t>{0, 0, 0, 9}));
    // Even a 1 x 1 image needs a complete 8-byte block.
    std::vector<uint8_t> bc1(ThreeColorBlock.begin(), ThreeColorBlock.end());
    EXPECT_EQ(Pixel(DdsCodec::Decode(DdsFile(1, 1).Dx10(71).Data(bc1).Bytes).Rgba, 0),
              (std::vector<uint8_t>{0, 0, 0, 0}));
    // The refusal depends on the format number: the four pixel bytes are the same ones that
    // formats 28, 87 and 88 decode above.
    for (uint32_t srgb : {29u, 72u, 75u, 78u, 91u, 93u}) {
        EXPECT_EQ(MessageOf([&] { DdsCodec::Decode(DdsFile(1, 1).Dx10(srgb).Data(pixel).Bytes); }),
                  "DDS DX10 DXGI format is not supported")
            << srgb;
    }
}

TEST(DdsCodec, RefusedFilesNameTheirFault) {
    struct Case {
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    const std::vector<uint8_t> four(4);
    // Completes a header with an otherwise acceptable 32-bit format and the four bytes a 1 x 1
    // image needs, leaving the field changed by the caller as the fault. It takes and returns the
    // file by value, so each case owns its own buffer.
    const auto masked = [](DdsFile file) {
        return file.Masked(0x40, 32, 0xFF, 0xFF00, 0xFF0000, 0).Data(std::vector<uint8_t>(4));
    };
    // Some cases also pin the order of the checks. The 127 zero bytes lack a signature too, yet
    // the length is reported. The final case needs 2 x 2 x 4 = 16 bytes and supplies 15.
    const Case cases[] = {
        {std::vector<uint8_t>(127), "DDS file is truncated: the 128-byte header is incomplete"},
        {masked(DdsFile(1, 1).Set(0, FourCc("DDS!"))).Bytes, "Not a DDS image: expected the 'DDS ' signature"},
        {masked(DdsFile(1, 1).Set(4, 128)).Bytes, "DDS header size field must be 124"},
        {masked(DdsFile(1, 1).Set(76, 24)).Bytes, "DDS pixel format size field must be 32"},
        {masked(DdsFile(0, 1)).Bytes, "DDS surfaces must be at least one pixel wide and tall"},
        {masked(DdsFile(1, 0x80000000u)).Bytes, "DDS surface dimensions exceed the supported range"},
        {masked(DdsFile(1, 1).Set(112, 0x200)).Bytes, "DDS cube-map and volume surfaces are not supported"},
        {masked(DdsFile(1, 1).Set(112, 0x200000)).Bytes, "DDS cube-map and volume surfaces are not supported"},
        {DdsFile(1, 1).FourCcFormat("DX10").Set(140, 0).Bytes,
         "DDS file is truncated: the DX10 extension header is incomplete"},
        {DdsFile(1, 1).Dx10(28, 4).Data(four).Bytes, "DDS DX10 surfaces must be 2D textures"},
        {DdsFile(1, 1).Dx10(28, 3, 0x4).Data(four).Bytes, "DDS cube-map and volume surfaces are not supported"},
        {DdsFile(1, 1).Dx10(28, 3, 0, 2).Data(four).Bytes, "DDS DX10 texture arrays are not supported"},
        {DdsFile(1, 1).FourCcFormat("DXT2").Data(std::vector<uint8_t>(16)).Bytes,
         "DDS premultiplied-alpha DXT2/DXT4 surfaces are not supported"},
        {DdsFile(1, 1).FourCcFormat("DXT4").Data(std::vector<uint8_t>(16)).Bytes,
         "DDS premultiplied-alpha DXT2/DXT4 surfaces are not supported"},
        {DdsFile(1, 1).FourCcFormat("ATI2").Data(std::vector<uint8_t>(16)).Bytes, "DDS FourCC format is not supported"},
        {DdsFile(1, 1).Masked(0x1, 32, 0, 0, 0, 0xFF).Data(four).Bytes,
         "DDS pixel format names no supported color encoding"},
        {DdsFile(1, 1).Masked(0x2, 16, 0, 0, 0, 0).Data(four).Bytes,
         "DDS alpha-only surfaces must be 8 bits per pixel"},
        {DdsFile(1, 1).Masked(0x40, 12, 0xF, 0, 0, 0).Data(four).Bytes,
         "DDS pixel bit counts other than 8/16/24/32 are not supported"},
        {DdsFile(1, 1).Masked(0x20000, 8, 0, 0xFF, 0, 0).Data(four).Bytes,
         "DDS luminance surfaces must name a luminance mask"},
        {DdsFile(1, 1).Masked(0x40, 32, 0, 0, 0, 0xFF).Data(four).Bytes,
         "DDS RGB surfaces must name at least one channel mask"},
        {DdsFile(2, 2).Masked(0x40, 32, 0xFF, 0, 0, 0).Data(std::vector<uint8_t>(15)).Bytes,
         "DDS pixel data is truncated"},
    };
    for (const Case& c : cases) {
        // Adds the expected message to a failure, which identifies the case within the loop.
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(MessageOf([&] { DdsCodec::Decode(c.Bytes); }), c.Message);
    }
    // 40,000 x 40,000 A8 surfaces hold their data in this file's claims only:
    // the size check refuses them before any pixel is allocated.
    EXPECT_EQ(MessageOf([&] { DdsCodec::Decode(DdsFile(40000, 40000).Masked(0x2, 8, 0, 0, 0, 0).Bytes); }),
              "DDS pixel data is truncated");
}

TEST(DdsCodec, EncodesAnUncompressedSurfaceThatReadsBack) {
    const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<uint8_t> file = DdsCodec::Encode(rgba, 2, 2);
    // 128 header bytes plus 2 x 2 pixels of 4 bytes.
    ASSERT_EQ(file.size(), 144u);
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 16, file.end()), rgba);
    const auto u32 = [&](size_t offset) { return LoadU32LE(file.data() + offset); };
    EXPECT_EQ(u32(0), FourCc("DDS "));
    // This is 0x1007 with the pitch bit added; the pitch checked next is 2 pixels x 4 bytes = 8.
    EXPECT_EQ(u32(8), 0x100Fu);
    EXPECT_EQ(u32(20), 8u);
    EXPECT_EQ(u32(80), 0x41u);
    // Red in the lowest byte and alpha in the highest match RGBA byte order in a little-endian
    // word, which is why the pixels are stored unchanged.
    EXPECT_EQ(u32(92), 0xFFu);
    EXPECT_EQ(u32(104), 0xFF000000u);
    EXPECT_EQ(u32(108), 0x1000u);
    // Upper-case "DDS" here and lower-case "dds" below must both reach this codec.
    EXPECT_EQ(ImageCodecs::EncodeByExtension(rgba, 2, 2, "DDS", nullptr), file);
    const RgbaImage back = ImageCodecs::LoadRgba(file, "dds");
    EXPECT_EQ(back.Width, 2);
    EXPECT_EQ(back.Height, 2);
    EXPECT_EQ(back.Rgba, rgba);
}

// ImageMagick's DXT1, DXT5 and uncompressed files of one smooth 8 x 8
// picture, beside the picture's own bytes and ImageMagick's decoding of the
// block files.
TEST(DdsCodec, ImageMagickFilesDecodeWithinTheirFormatsTolerance) {
    const std::vector<uint8_t> source = test::Fixture("dds/smooth-8x8.rgba");
    struct Case {
        const char* File;
        const char* DecodedByImageMagick;
        // Largest allowed difference per byte from the source picture. It allows for what block
        // compression loses, so the uncompressed file gets 0.
        int ColorTolerance;
        int AlphaTolerance;  // -1: opaque (BC1 keeps alpha as 0 or 255; this picture's stays above half)
    };
    const Case cases[] = {{"dds/im-none.dds", nullptr, 0, 0},
                          {"dds/im-dxt5.dds", "dds/im-dxt5-decoded-by-imagemagick.rgba", 6, 4},
                          {"dds/im-dxt1.dds", "dds/im-dxt1-decoded-by-imagemagick.rgba", 6, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const RgbaImage image = DdsCodec::Decode(test::Fixture(c.File));
        // Wrong dimensions end the test here, before the loops index the pixels by the fixtures'
        // sizes.
        ASSERT_EQ(image.Width, 8);
        ASSERT_EQ(image.Height, 8);
        for (size_t i = 0; i < source.size(); ++i) {
            const int difference = std::abs(int{image.Rgba[i]} - int{source[i]});
            // Every fourth byte is alpha and has its own tolerance.
            if (i % 4 != 3) {
                EXPECT_LE(difference, c.ColorTolerance) << "byte " << i;
            } else if (c.AlphaTolerance >= 0) {
                EXPECT_LE(difference, c.AlphaTolerance) << "byte " << i;
            } else {
                EXPECT_EQ(image.Rgba[i], 255) << "byte " << i;
            }
        }
        if (!c.DecodedByImageMagick) continue;
        // The palettes ImageMagick interpolates differ from the format's
        // integer divisions by at most a rounding step.
        const std::vector<uint8_t> oracle = test::Fixture(c.DecodedByImageMagick);
        // Compares two decodings of the same blocks, so compression loss drops out and the limit
        // can be 1 instead of 6. Alpha bytes are included.
        for (size_t i = 0; i < oracle.size(); ++i)
            EXPECT_LE(std::abs(int{image.Rgba[i]} - int{oracle[i]}), 1) << "byte " << i;
    }
}

}  // namespace
}  // namespace zamo
