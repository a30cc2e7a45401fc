/*
 * Checks the TGA encoder and decoder byte by byte. The encoder is compared with headers and
 * packets written out by hand, then its output goes back through the decoder. The decoder also
 * gets small files built from an 18-byte header plus pixel data, some well formed and some broken,
 * and a set of stored fixtures with known pixels. Failures are compared as whole strings of error
 * kind and message, so rewording a message or changing the order of the codec's checks shows up
 * here.
 */
#include <gtest/gtest.h>

#include "core/ByteOrder.h"
#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/tga/TgaCodec.h"

namespace zamo {
namespace {

using test::Failure;

// An empty optional leaves the choice to the encoder, which is a different case from passing a
// value that it doesn't recognise.
ImageSaveOptions TgaOptions(std::optional<int32_t> bits, std::optional<int32_t> rle) {
    ImageSaveOptions options;
    options.TgaBitsPerPixel = bits;
    options.TgaRle = rle;
    return options;
}

// Cuts at byte 18, which holds for encoder output because its golden header has a zero ID length
// and no colour map. The file must have at least 18 bytes, or the iterator would pass the end.
std::vector<uint8_t> PixelBytes(const std::vector<uint8_t>& file) { return {file.begin() + 18, file.end()}; }

// An 18-byte header followed by `data`.
std::vector<uint8_t> MakeTga(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
                             const std::vector<uint8_t>& data) {
    // The vector starts zeroed, so ID length, colour map type and colour map length are all 0
    // until a test sets them.
    std::vector<uint8_t> file(18);
    file[2] = type;
    StoreU16LE(&file[12], width);
    StoreU16LE(&file[14], height);
    file[16] = depth;
    file[17] = descriptor;
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// The decoded image is dropped, since what matters is the text of the error.
std::string DecodeFailure(const std::vector<uint8_t>& file) {
    return Failure([&] { TgaCodec::Decode(file); });
}

// Descriptor 0x28 is 0x20, the top-down bit, plus 8 declared alpha bits. At 24 bits the alpha
// count falls to 0 and leaves 0x20. Pixels are stored blue first, so RGBA 1, 2, 3, 4 becomes 3, 2,
// 1, 4.
TEST(TgaCodec, DefaultsToUncompressedThirtyTwoBitTopDown) {
    const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> file = TgaCodec::Encode(rgba, 2, 1, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 18),
              (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28}));
    EXPECT_EQ(PixelBytes(file), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));

    const ImageSaveOptions rgb = TgaOptions(24, std::nullopt);
    const std::vector<uint8_t> packed = TgaCodec::Encode(rgba, 2, 1, &rgb);
    EXPECT_EQ(packed[16], 24);
    EXPECT_EQ(packed[17], 0x20);
    EXPECT_EQ(PixelBytes(packed), (std::vector<uint8_t>{3, 2, 1, 7, 6, 5}));

    // Only 24 and 1 select the other forms.
    const ImageSaveOptions other = TgaOptions(16, 2);
    const std::vector<uint8_t> fallback = TgaCodec::Encode(rgba, 2, 1, &other);
    EXPECT_EQ(fallback[2], 2);
    EXPECT_EQ(fallback[16], 32);
}

// A packet starts with one byte: the high bit marks a run and the low seven bits hold the count
// less one. So 0x81 is a run of 2, 0x02 is 3 raw pixels, and 128 is the most that one packet can
// hold.
TEST(TgaCodec, RunLengthPacketsFollowTheGoldenForms) {
    const ImageSaveOptions rle32 = TgaOptions(std::nullopt, 1);
    const ImageSaveOptions rle24 = TgaOptions(24, 1);

    // Two identical opaque pixels: one run, 23 bytes in all.
    const std::vector<uint8_t> two = TgaCodec::Encode(test::Solid(2, 1, {10, 20, 30, 255}), 2, 1, &rle32);
    EXPECT_EQ(two.size(), 23u);
    EXPECT_EQ(two[2], 10);
    EXPECT_EQ(PixelBytes(two), (std::vector<uint8_t>{0x81, 30, 20, 10, 255}));

    // Three different pixels at 24 bits: one raw packet.
    const std::vector<uint8_t> three = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
    EXPECT_EQ(PixelBytes(TgaCodec::Encode(three, 3, 1, &rle24)),
              (std::vector<uint8_t>{0x02, 3, 2, 1, 6, 5, 4, 9, 8, 7}));

    // 130 identical pixels: runs of 128 and 2.
    const std::vector<uint8_t> runs = PixelBytes(TgaCodec::Encode(test::Solid(130, 1, {1, 2, 3, 4}), 130, 1, &rle32));
    EXPECT_EQ(runs, (std::vector<uint8_t>{0xFF, 3, 2, 1, 4, 0x81, 3, 2, 1, 4}));

    // 129 different pixels: raw packets of 128 and 1.
    std::vector<uint8_t> distinct(129 * 4);
    // Red counts up from 0 to 128, so no two neighbours match and no run can form. Green stays 0
    // at this length.
    for (size_t i = 0; i < 129; ++i) {
        distinct[i * 4] = static_cast<uint8_t>(i);
        distinct[i * 4 + 1] = static_cast<uint8_t>(i >> 8);
        distinct[i * 4 + 3] = 255;
    }
    const std::vector<uint8_t> raw = PixelBytes(TgaCodec::Encode(distinct, 129, 1, &rle24));
    // 128 raw pixels take 1 + 384 bytes and the last pixel 1 + 3, which makes 389. An ASSERT is
    // used because the lines below index into the vector.
    ASSERT_EQ(raw.size(), 1 + 128 * 3 + 1 + 3u);
    EXPECT_EQ(raw[0], 0x7F);
    EXPECT_EQ(raw[1 + 128 * 3], 0x00);
    // The last pixel has red 128, which is stored in third place.
    EXPECT_EQ(std::vector<uint8_t>(raw.end() - 3, raw.end()), (std::vector<uint8_t>{0, 0, 128}));
}

TEST(TgaCodec, RunsCrossRowEndsAndIgnoreAlphaAtTwentyFourBits) {
    // 2 x 2: A B / B C, where the run of B crosses the row end.
    const std::vector<uint8_t> rgba = {1, 1, 1, 255, 2, 2, 2, 255, 2, 2, 2, 255, 3, 3, 3, 255};
    const ImageSaveOptions rle24 = TgaOptions(24, 1);
    EXPECT_EQ(PixelBytes(TgaCodec::Encode(rgba, 2, 2, &rle24)),
              (std::vector<uint8_t>{0x00, 1, 1, 1, 0x81, 2, 2, 2, 0x00, 3, 3, 3}));
    // Pixels that differ only in alpha join one run at 24 bits, not at 32.
    const std::vector<uint8_t> alphas = {5, 6, 7, 0, 5, 6, 7, 255};
    EXPECT_EQ(PixelBytes(TgaCodec::Encode(alphas, 2, 1, &rle24)), (std::vector<uint8_t>{0x81, 7, 6, 5}));
    const ImageSaveOptions rle32 = TgaOptions(32, 1);
    EXPECT_EQ(PixelBytes(TgaCodec::Encode(alphas, 2, 1, &rle32)),
              (std::vector<uint8_t>{0x01, 7, 6, 5, 0, 7, 6, 5, 255}));
}

TEST(TgaCodec, WrittenFilesReadBackInEveryForm) {
    const std::vector<uint8_t> rgba = test::NoiseImage(37, 11, 5);
    // At 24 bits the alpha is not stored, so the decoder can give back nothing but 255. This copy
    // is the expected result for those forms.
    std::vector<uint8_t> opaque = rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    for (const std::optional<int32_t> bits : {std::optional<int32_t>{}, std::optional<int32_t>{24}}) {
        for (const std::optional<int32_t> rle : {std::optional<int32_t>{}, std::optional<int32_t>{1}}) {
            const ImageSaveOptions options = TgaOptions(bits, rle);
            const RgbaImage image = TgaCodec::Decode(TgaCodec::Encode(rgba, 37, 11, &options));
            EXPECT_EQ(image.Width, 37);
            EXPECT_EQ(image.Height, 11);
            EXPECT_EQ(image.Rgba, bits ? opaque : rgba);
        }
    }
    // A flat image compresses into runs and still reads back.
    const std::vector<uint8_t> flat = test::Solid(300, 3, {9, 8, 7, 6});
    const ImageSaveOptions rle = TgaOptions(std::nullopt, 1);
    EXPECT_EQ(TgaCodec::Decode(TgaCodec::Encode(flat, 300, 3, &rle)).Rgba, flat);
}

TEST(TgaCodec, EncoderChecksDimensionsThenBufferLength) {
    // Four bytes fit a single pixel. The first three calls have a bad dimension and also a length
    // that doesn't fit, so getting the dimension message proves which check comes first. The last
    // call has valid dimensions and needs 1 x 2 x 4 = 8 bytes.
    const std::vector<uint8_t> four(4);
    const std::string dims = "argument(): TGA dimensions must be between 1 and 65535.";
    EXPECT_EQ(Failure([&] { TgaCodec::Encode(four, 65'536, 1, nullptr); }), dims);
    EXPECT_EQ(Failure([&] { TgaCodec::Encode(four, 1, 0, nullptr); }), dims);
    EXPECT_EQ(Failure([&] { TgaCodec::Encode(four, -1, 1, nullptr); }), dims);
    EXPECT_EQ(Failure([&] { TgaCodec::Encode(four, 1, 2, nullptr); }),
              "argument(rgba): The RGBA buffer holds 4 bytes but the dimensions need 8.");
}

TEST(TgaCodec, BottomUpAndTopDownRowsGiveTheSameImage) {
    const std::vector<uint8_t> top = {1, 2, 3}, bottom = {4, 5, 6};
    // With bit 0x20 clear, the first stored row is the bottom one, so the same image needs its
    // rows in the opposite order.
    std::vector<uint8_t> topDown = top, bottomUp = bottom;
    topDown.insert(topDown.end(), bottom.begin(), bottom.end());
    bottomUp.insert(bottomUp.end(), top.begin(), top.end());
    const RgbaImage a = TgaCodec::Decode(MakeTga(2, 1, 2, 24, 0x20, topDown));
    const RgbaImage b = TgaCodec::Decode(MakeTga(2, 1, 2, 24, 0x00, bottomUp));
    EXPECT_EQ(a.Rgba, (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
    EXPECT_EQ(a.Rgba, b.Rgba);
}

// The third 16-bit pixel is 0x4210, stored low byte first. Each colour field is 16, and repeating
// its top bits gives 16 x 8 + 16 / 4 = 132. Its top bit is clear, so its alpha is 0.
TEST(TgaCodec, DepthDecidesTheConversion) {
    // 8-bit greyscale.
    EXPECT_EQ(TgaCodec::Decode(MakeTga(3, 2, 1, 8, 0x20, {0, 200})).Rgba,
              (std::vector<uint8_t>{0, 0, 0, 255, 200, 200, 200, 255}));
    // 16-bit with one alpha bit declared: 0x7FFF white and clear, 0xFFFF
    // white and opaque; 5-bit fields widened by repeating their top bits.
    EXPECT_EQ(TgaCodec::Decode(MakeTga(2, 3, 1, 16, 0x21, {0xFF, 0x7F, 0xFF, 0xFF, 0x10, 0x42})).Rgba,
              (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 255, 132, 132, 132, 0}));
    // 32-bit with alpha bits declared keeps the stored alpha.
    EXPECT_EQ(TgaCodec::Decode(MakeTga(2, 2, 1, 32, 0x28, {1, 2, 3, 0, 4, 5, 6, 77})).Rgba,
              (std::vector<uint8_t>{3, 2, 1, 0, 6, 5, 4, 77}));
}

// The all-zero rule looks at the whole image. A single used alpha value, such as the 77 in the
// 32-bit case of the test above, is enough for stored zeros to stay transparent.
TEST(TgaCodec, FilesWithoutDeclaredOrUsedAlphaOpenOpaque) {
    // No alpha bits in the descriptor: the top bit and the fourth byte are
    // not alpha.
    EXPECT_EQ(TgaCodec::Decode(MakeTga(2, 1, 1, 16, 0x20, {0xFF, 0x7F})).Rgba,
              (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(TgaCodec::Decode(MakeTga(2, 2, 1, 32, 0x20, {1, 2, 3, 0, 4, 5, 6, 77})).Rgba,
              (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
    // Alpha bits declared but every fourth byte zero.
    EXPECT_EQ(TgaCodec::Decode(MakeTga(2, 2, 1, 32, 0x28, {1, 2, 3, 0, 4, 5, 6, 0})).Rgba,
              (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
}

TEST(TgaCodec, SkipsTheImageIdAndColourMap) {
    // The pixel starts at 18 + 3 ID bytes + 2 entries x 2 bytes = 25. Entries of 15 bits round up
    // to two bytes. Skipping too little would read letters or nines as colour.
    std::vector<uint8_t> file = MakeTga(2, 1, 1, 24, 0x20, {});
    file[0] = 3;              // ID length
    StoreU16LE(&file[5], 2);  // colour map length
    file[7] = 15;             // two bytes per entry
    file.insert(file.end(), {'a', 'b', 'c', 9, 9, 9, 9, 30, 20, 10});
    EXPECT_EQ(TgaCodec::Decode(file).Rgba, (std::vector<uint8_t>{10, 20, 30, 255}));
}

TEST(TgaCodec, MalformedFilesFailWithTheirMessage) {
    std::vector<uint8_t> palette = MakeTga(2, 1, 1, 24, 0, {1, 2, 3});
    palette[1] = 1;
    std::vector<uint8_t> pastEnd = MakeTga(2, 1, 1, 24, 0, {1, 2, 3});
    // The file has 3 bytes after its header, so an ID of 200 bytes can't fit.
    pastEnd[0] = 200;
    struct Case {
        std::vector<uint8_t> File;
        std::string Expected;
    };
    // Each entry has one defect, so the message names the check that caught it. In the RLE
    // entries, 0x81 claims 2 pixels for a 1-pixel image, 0x80 promises a 4-byte pixel but 2 bytes
    // follow, and 0x01 needs 8 bytes but finds 6.
    const Case cases[] = {
        {std::vector<uint8_t>(17), "zamo: TGA is shorter than its 18-byte header."},
        {palette, "zamo: Palette TGA images are not supported."},
        {MakeTga(1, 1, 1, 8, 0, {0}), "zamo: Unsupported TGA image type 1."},
        {MakeTga(9, 1, 1, 8, 0, {0}), "zamo: Unsupported TGA image type 9."},
        {MakeTga(2, 0, 1, 24, 0, {}), "zamo: TGA declares a zero dimension."},
        {MakeTga(2, 1, 1, 15, 0, {1, 2}), "zamo: Unsupported TGA pixel depth 15."},
        {pastEnd, "zamo: TGA header points past the end of the file."},
        {MakeTga(2, 2, 1, 24, 0, {1, 2, 3, 4, 5}), "zamo: TGA pixel data is truncated."},
        {MakeTga(10, 2, 1, 32, 0, {0x00, 1, 2, 3, 4}), "zamo: TGA RLE stream ended before every pixel was written."},
        {MakeTga(10, 1, 1, 32, 0, {0x81, 1, 2, 3, 4}), "zamo: TGA RLE packet overruns the declared dimensions."},
        {MakeTga(10, 2, 1, 32, 0, {0x00, 1, 2, 3, 4, 0x80, 1, 2}), "zamo: TGA RLE packet is truncated."},
        {MakeTga(10, 2, 1, 32, 0, {0x01, 1, 2, 3, 4, 5, 6}), "zamo: TGA raw packet is truncated."},
        // Header bombs: 65535 x 65535 pixels declared with no data.
        {MakeTga(2, 65'535, 65'535, 32, 0, {}), "zamo: TGA pixel data is truncated."},
        {MakeTga(10, 65'535, 65'535, 8, 0, {0xFF, 0}), "zamo: TGA RLE stream ended before every pixel was written."},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeFailure(c.File), c.Expected);
}

TEST(TgaCodec, ImagesBeyondTheBufferLimitOverflow) {
    // 2^29 grey pixels in runs of 128: data enough, but 2^31 RGBA bytes.
    std::vector<uint8_t> runs(size_t{1} << 23);
    for (size_t i = 0; i < runs.size(); i += 2) runs[i] = 0xFF;
    EXPECT_EQ(DecodeFailure(MakeTga(11, 32'768, 16'384, 8, 0, runs)),
              "overflow: Arithmetic operation resulted in an overflow.");
}

// Covers 4 depths, 2 forms and 2 row orders, 16 fixtures in all, with names such as
// tga24-rle-top.tga. The name is added to each message because the loop would otherwise hide which
// file failed.
TEST(TgaCodec, ReadsImageMagickFiles) {
    for (const char* bits : {"8", "16", "24", "32"}) {
        for (const char* form : {"raw", "rle"}) {
            for (const char* origin : {"bottom", "top"}) {
                const std::string name = std::string("tga") + bits + "-" + form + "-" + origin + ".tga";
                const test::CodecFixture fixture = test::LoadCodecFixture(name);
                const RgbaImage image = TgaCodec::Decode(fixture.File);
                EXPECT_EQ(image.Width, 5) << name;
                EXPECT_EQ(image.Height, 3) << name;
                EXPECT_EQ(image.Rgba, fixture.Pixels) << name;
            }
        }
    }
}

}  // namespace
}  // namespace zamo
