/*
 * Checks PnmCodec in both directions: RGBA pixels to raw PNM files, and plain and raw PNM files
 * back to RGBA. Expected files are a text header plus literal bytes, and expected pixels are short
 * lists, so the encoder cases and most decoder cases do not lean on each other. A round trip then
 * joins the two halves, and stored fixtures hold the decoder against complete files. Failures are
 * compared as whole strings, which pins the exact wording.
 */
#include <gtest/gtest.h>

#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/pnm/PnmCodec.h"

namespace zamo {
namespace {

using test::Bytes;
using test::Failure;

// Sample bytes go in data because a string_view made from a literal stops at its first zero byte,
// so a zero sample in header would cut the file short.
std::vector<uint8_t> Concat(std::string_view header, std::initializer_list<uint8_t> data) {
    std::vector<uint8_t> file = Bytes(header);
    file.insert(file.end(), data);
    return file;
}

// Gives the form the decoder uses for grey and bitmap pixels: Grey({0, 255}) is the 8 bytes 0, 0,
// 0, 255, 255, 255, 255, 255.
std::vector<uint8_t> Grey(std::initializer_list<uint8_t> values) {
    std::vector<uint8_t> rgba;
    for (const uint8_t v : values) rgba.insert(rgba.end(), {v, v, v, 255});
    return rgba;
}

// Width and height are dropped, so cases using this compare pixel bytes only.
std::vector<uint8_t> Decoded(const std::vector<uint8_t>& file) { return PnmCodec::Decode(file).Rgba; }

// Callers keep the result in a named variable because Encode takes the options by pointer.
ImageSaveOptions Kind(int32_t kind) {
    ImageSaveOptions options;
    options.PnmKind = kind;
    return options;
}

TEST(PnmCodec, WritesRawColourGreyOrBitmapByKind) {
    // The first pixel has alpha 0 yet keeps its colour in the file: alpha is dropped, not blended.
    // Greys 127 and 128 sit on either side of the bitmap threshold.
    const std::vector<uint8_t> rgba = {200, 100, 50, 0, 127, 127, 127, 255, 128, 128, 128, 255};
    EXPECT_EQ(PnmCodec::Encode(rgba, 3, 1, nullptr),
              Concat("P6\n3 1\n255\n", {200, 100, 50, 127, 127, 127, 128, 128, 128}));
    // An unknown kind is no error; 0, 3 and -1 give the same colour file as null options.
    for (const int32_t other : {0, 3, -1}) {
        const ImageSaveOptions colour = Kind(other);
        EXPECT_EQ(PnmCodec::Encode(rgba, 3, 1, &colour), PnmCodec::Encode(rgba, 3, 1, nullptr));
    }
    // Y = (299 R + 587 G + 114 B + 500) / 1000: 200, 100, 50 gives 124.
    const ImageSaveOptions grey = Kind(1);
    // 59800 + 58700 + 5700 + 500 = 124700, which integer division turns into 124. The weights add
    // up to 1000, so the equal channels of 127 and 128 come through unchanged.
    EXPECT_EQ(PnmCodec::Encode(rgba, 3, 1, &grey), Concat("P5\n3 1\n255\n", {124, 127, 128}));
    // Black below grey 128; each row starts on a new byte.
    const ImageSaveOptions bitmap = Kind(2);
    // Greys 124 and 127 become set bits and 128 a clear one, filled from the top bit down: 110,
    // then five padding zeros.
    EXPECT_EQ(PnmCodec::Encode(rgba, 3, 1, &bitmap), Concat("P4\n3 1\n", {0b1100'0000}));
    // Nine pixels need two bytes a row, the second holding one pixel and seven padding bits. Pixel
    // (8, 1) is therefore the top bit of the fourth byte.
    std::vector<uint8_t> nine = test::Solid(9, 2, {255, 255, 255, 255});
    std::fill(nine.begin(), nine.begin() + 4, 0);  // (0, 0) black
    std::fill(nine.end() - 4, nine.end(), 0);      // (8, 1) black
    EXPECT_EQ(PnmCodec::Encode(nine, 9, 2, &bitmap), Concat("P4\n9 2\n", {0x80, 0x00, 0x00, 0x80}));
}

TEST(PnmCodec, EncoderChecksDimensionsThenBufferLength) {
    // Four bytes fit none of the sizes below, so the first two cases also show the order of the
    // checks: with the length tested first, 100,001 x 1 would give the other message.
    const std::vector<uint8_t> four(4);
    const std::string dims = "argument(): PNM dimensions must be positive and within the supported range.";
    EXPECT_EQ(Failure([&] { PnmCodec::Encode(four, 100'001, 1, nullptr); }), dims);
    EXPECT_EQ(Failure([&] { PnmCodec::Encode(four, 0, 1, nullptr); }), dims);
    EXPECT_EQ(Failure([&] { PnmCodec::Encode(four, 3, 1, nullptr); }),
              "argument(rgba): The RGBA buffer holds 4 bytes but the dimensions need 12.");
}

TEST(PnmCodec, WrittenFilesReadBack) {
    const std::vector<uint8_t> rgba = test::NoiseImage(13, 6, 9);
    std::vector<uint8_t> opaque = rgba;
    // PNM stores no alpha, so the decoder fills in 255 and the expected copy must do the same.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    EXPECT_EQ(Decoded(PnmCodec::Encode(rgba, 13, 6, nullptr)), opaque);
    const ImageSaveOptions grey = Kind(1);
    const std::vector<uint8_t> greyRead = Decoded(PnmCodec::Encode(rgba, 13, 6, &grey));
    for (size_t i = 0; i < greyRead.size(); i += 4) {
        const uint8_t* p = &rgba[i];
        // The largest sum is 255 * 1000 + 500, which still gives 255, so the cast loses nothing.
        const auto y = static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
        // ASSERT_EQ ends the test at the first wrong pixel, where EXPECT_EQ could report up to 78
        // of them.
        ASSERT_EQ(std::vector<uint8_t>(greyRead.begin() + i, greyRead.begin() + i + 4),
                  (std::vector<uint8_t>{y, y, y, 255}));
    }
}

TEST(PnmCodec, ReadsHeadersWithCommentsAndWhitespace) {
    const std::vector<uint8_t> pixel = {10, 20, 30, 255};
    EXPECT_EQ(Decoded(Concat("P6\n1 1\n255\n", {10, 20, 30})), pixel);
    EXPECT_EQ(Decoded(Concat("P6\n# made by hand\n1 1\n255\n", {10, 20, 30})), pixel);
    // A comment may touch the magic, and tab, vertical tab and form feed separate values just as a
    // space does.
    EXPECT_EQ(Decoded(Concat("P6#c\n1\t1\v\f255 ", {10, 20, 30})), pixel);
    // Latin-1 white space: next line and no-break space.
    EXPECT_EQ(Decoded(Concat("P6\x85"
                             "1\xA0"
                             "1 255\n",
                             {10, 20, 30})),
              pixel);
    // Anything after the last pixel is ignored.
    EXPECT_EQ(Decoded(Concat("P6 1 1 255\n", {10, 20, 30, 99, 99})), pixel);
}

TEST(PnmCodec, RawHeadersEndInExactlyOneWhitespaceByte) {
    // The carriage return is the one skipped byte; the line feed after it is
    // the first sample.
    EXPECT_EQ(Decoded(Concat("P5\n2 1\n255\r", {'\n', 5})), Grey({10, 5}));
    // Width 2 takes the line feed and the 7, and the 9 is left over. Skipping the carriage return
    // and line feed as a pair would give 7 and 5 instead.
    EXPECT_EQ(Decoded(Concat("P5 2 1 255\r\n", {7, 5, 9})), Grey({'\n', 7}));
}

TEST(PnmCodec, ScalesSamplesToEightBits) {
    // 16-bit big-endian samples: 0x00FF scales to 1, 0xFFFF to 255.
    EXPECT_EQ(Decoded(Concat("P5 2 1 65535 ", {0x00, 0xFF, 0xFF, 0xFF})), Grey({1, 255}));
    // 32768 * 255 / 65535 is about 127.502 and 32767 * 255 / 65535 about 127.498, so these
    // neighbours round to different results.
    EXPECT_EQ(Decoded(Concat("P5 2 1 65535 ", {0x80, 0x00, 0x7F, 0xFF})), Grey({128, 127}));
    EXPECT_EQ(Decoded(Bytes("P2 2 1 15 0 15")), Grey({0, 255}));
    // Values above the maximum come out as 255.
    EXPECT_EQ(Decoded(Bytes("P2 3 1 15 8 16 4000000000")), Grey({136, 255, 255}));
    EXPECT_EQ(Decoded(Bytes("P3 1 1 255 1 # between values\n 2 300")), (std::vector<uint8_t>{1, 2, 255, 255}));
    // A maximum above 255 makes each sample two bytes. 0x01F4 is 500 of 1000, or 127.5, which
    // rounds up to 128.
    EXPECT_EQ(Decoded(Concat("P6 1 1 1000 ", {0x01, 0xF4, 0x00, 0x00, 0x03, 0xE8})),
              (std::vector<uint8_t>{128, 0, 255, 255}));
}

// A bitmap 1 is black and 0 is white, the reverse of grey samples, where larger is brighter.
TEST(PnmCodec, ReadsBitmapsAsBlackAndWhite) {
    EXPECT_EQ(Decoded(Bytes("P1 3 1 1 0 1")), Grey({0, 255, 0}));
    // Plain bitmap pixels are single characters; white space is optional.
    EXPECT_EQ(Decoded(Bytes("P1 3 1\n101")), Grey({0, 255, 0}));
    EXPECT_EQ(Decoded(Bytes("P1 2 2\n01\n1#x\n0")), Grey({255, 0, 0, 255}));
    EXPECT_EQ(Decoded(Bytes("P1\n4 1\n0101 9 9")), Grey({255, 0, 255, 0}));
    // Raw: 10 pixels from the first 10 bits of two bytes.
    EXPECT_EQ(Decoded(Concat("P4\n10 1\n", {0b1010'0000, 0b0100'0000})),
              Grey({0, 255, 0, 255, 255, 255, 255, 255, 255, 0}));
    // Each row starts on its own byte and uses its top three bits, 010 and then 100. Reading six
    // bits on end would take the second row from the padding.
    EXPECT_EQ(Decoded(Concat("P4 3 2\n", {0b0100'0000, 0b1000'0000})), Grey({255, 0, 255, 0, 255, 255}));
}

TEST(PnmCodec, MalformedFilesFailWithTheirMessage) {
    struct Case {
        std::vector<uint8_t> File;
        std::string Expected;
    };
    // Several cases sit one step past a limit. 4294967296 is 2^32 and fails as a number, while
    // 65536 parses and fails the range check. A maximum of 256 needs two bytes a sample, so one
    // byte is truncated; a 9 x 2 raw bitmap needs four bytes and gets three.
    const Case cases[] = {
        {Bytes(""), "zamo: PNM header ended unexpectedly."},
        {Bytes("P6 1 1"), "zamo: PNM header ended unexpectedly."},
        {Bytes("P7 1 1 255\n"), "zamo: Unsupported PNM magic 'P7'."},
        {Bytes("p6 1 1 255\n"), "zamo: Unsupported PNM magic 'p6'."},
        {Bytes("P66 1 1 255\n"), "zamo: Unsupported PNM magic 'P66'."},
        {Bytes("P6 +1 1 255\n"), "zamo: PNM header value '+1' is not a non-negative integer."},
        {Bytes("P6 1 1e2 255\n"), "zamo: PNM header value '1e2' is not a non-negative integer."},
        {Bytes("P6 1 1 4294967296\n"), "zamo: PNM header value '4294967296' is not a non-negative integer."},
        {Bytes("P6 1 \xE9 255\n"), "zamo: PNM header value '?' is not a non-negative integer."},
        {Bytes("P6 0 1 255\nabc"), "zamo: PNM declares an invalid dimension."},
        {Bytes("P6 1 100001 255\nabc"), "zamo: PNM declares an invalid dimension."},
        {Bytes("P6 1 1 0\nabc"), "zamo: PNM declares an invalid maximum sample value."},
        {Bytes("P6 1 1 65536\nabc"), "zamo: PNM declares an invalid maximum sample value."},
        {Bytes("P6 1 1 255"), "zamo: PNM binary data is missing."},
        {Bytes("P6 1 1 255\n"), "zamo: PNM binary data is missing."},
        {Bytes("P6 1 1 255\nab"), "zamo: PNM binary data is truncated."},
        {Bytes("P5 1 1 256\na"), "zamo: PNM binary data is truncated."},
        {Bytes("P4 9 2\nabc"), "zamo: PNM binary data is truncated."},
        {Bytes("P3 1 1 255 1 2"), "zamo: PNM header ended unexpectedly."},
        {Bytes("P2 2 1 255 1 x"), "zamo: PNM header value 'x' is not a non-negative integer."},
        {Bytes("P1 2 1 1 x"), "zamo: PNM header value 'x' is not a non-negative integer."},
        {Bytes("P1 3 1 1 0 "), "zamo: PNM header ended unexpectedly."},
        // Header bombs: far more pixels than the data can hold.
        {Bytes("P6 65536 32768 255\n"), "zamo: PNM binary data is missing."},
        {Bytes("P4 100000 100000\nxy"), "zamo: PNM binary data is truncated."},
        {Bytes("P1 100000 100000\n0"), "zamo: PNM header ended unexpectedly."},
    };
    for (const Case& c : cases) EXPECT_EQ(Failure([&] { PnmCodec::Decode(c.File); }), c.Expected);
}

TEST(PnmCodec, ReadsImageMagickFiles) {
    for (const char* name : {"p1.pbm", "p2.pgm", "p3.ppm", "p4.pbm", "p5.pgm", "p6.ppm", "p5-16.pgm", "p6-16.ppm"}) {
        const test::CodecFixture fixture = test::LoadCodecFixture(name);
        const RgbaImage image = PnmCodec::Decode(fixture.File);
        // The name is streamed into each message because all fixtures share these lines.
        EXPECT_EQ(image.Width, 5) << name;
        EXPECT_EQ(image.Height, 3) << name;
        EXPECT_EQ(image.Rgba, fixture.Pixels) << name;
    }
}

}  // namespace
}  // namespace zamo
