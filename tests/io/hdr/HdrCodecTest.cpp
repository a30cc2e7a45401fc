/*
 * Checks the Radiance codec on small files assembled in memory and the HdrRgbe arithmetic beneath
 * it. HdrFile joins a text header to raw pixel bytes, and the tests follow the order in which such
 * a file is read: header lines, resolution line, then flat or run-length scanlines. Exponent 128
 * is used in most pixel fixtures, since decoded bytes then equal the stored mantissas and expected
 * values can be read straight off the input. Malformed input is matched by its full message, and
 * encoding is checked both byte for byte and by a round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "io/AllocationProbe.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/hdr/HdrCodec.h"
#include "io/hdr/HdrRgbe.h"

namespace zamo {
namespace {

using test::MessageOf;

// With the default empty pixels the result is a bare header, which is enough for faults that are
// found before pixel data is looked at.
std::vector<uint8_t> HdrFile(const std::string& header, const std::vector<uint8_t>& pixels = {}) {
    std::vector<uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// Exponent 128 scales a mantissa m to m / 256, which these mantissas turn
// back into the byte m: six pixels whose red bytes are 16, 32, ... 96.
std::vector<uint8_t> SixPixels() {
    std::vector<uint8_t> pixels;
    // Mantissa 96 decodes to 96 / 256 = 0.375, and 0.375 * 255 = 95.6 rounds back to 96. The red
    // bytes differ, so a misplaced pixel shows up in the result.
    for (uint8_t i = 1; i <= 6; ++i) pixels.insert(pixels.end(), {static_cast<uint8_t>(16 * i), 0, 0, 128});
    return pixels;
}

// Taking one byte in four leaves the red channel in row order, so an expected orientation can be
// written as six numbers.
std::vector<uint8_t> Reds(const RgbaImage& image) {
    std::vector<uint8_t> reds;
    for (size_t i = 0; i < image.Rgba.size(); i += 4) reds.push_back(image.Rgba[i]);
    return reds;
}

TEST(HdrCodec, ResolutionLinesOrientTheScanlines) {
    struct Case {
        const char* Resolution;
        std::vector<uint8_t> Reds;  // rows top to bottom of the 3 x 2 result
    };
    // The first axis named is the one that advances from scanline to scanline, and the second runs
    // within a scanline. With "-X 3 +Y 2" the first stored pair, 16 and 32, fills the rightmost
    // column from the bottom up, so 32 ends the top row and 16 the bottom one. The last case shows
    // that blanks around and between the parts are accepted.
    const Case cases[] = {
        {"-Y 2 +X 3", {16, 32, 48, 64, 80, 96}},
        {"+Y 2 +X 3", {64, 80, 96, 16, 32, 48}},
        {"-Y 2 -X 3", {48, 32, 16, 96, 80, 64}},
        // X first: each scanline of two pixels fills a column top to bottom.
        {"+X 3 -Y 2", {16, 48, 80, 32, 64, 96}},
        {"-X 3 +Y 2", {96, 64, 32, 80, 48, 16}},
        {" \t-Y 2\t+X 3  ", {16, 32, 48, 64, 80, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Resolution);
        const RgbaImage image =
            HdrCodec::Decode(HdrFile("#?RADIANCE\n\n" + std::string(c.Resolution) + "\n", SixPixels()));
        EXPECT_EQ(image.Width, 3);
        EXPECT_EQ(image.Height, 2);
        EXPECT_EQ(Reds(image), c.Reds);
        EXPECT_EQ(image.Rgba[1], 0);
        // The format stores no alpha, so decoded pixels come out opaque.
        EXPECT_EQ(image.Rgba[3], 255);
    }
}

TEST(HdrCodec, HeaderLinesAreReadAsThePictureFormatDefines) {
    const std::vector<uint8_t> pixel = {96, 0, 0, 128};
    // Decodes the same single pixel under different headers, so a change in the result can come
    // only from the header.
    const auto red = [&](const std::string& header) { return HdrCodec::Decode(HdrFile(header, pixel)).Rgba[0]; };
    EXPECT_EQ(red("#?RGBE\n\n-Y 1 +X 1\n"), 96);
    // Keys and values ignore letter case; comments and other keys are skipped;
    // a key with a space before "=" is another key.
    EXPECT_EQ(red("#?RADIANCE\r\nformat= 32-BIT_RLE_RGBE \r\n# EXPOSURE=oops\nFORMAT =x\nGAMMA=2.2\r\n\r\n"
                  "\n  \n-Y 1 +X 1\n"),
              96);
    // EXPOSURE records a factor already applied to the values: reading
    // divides it out, and several lines multiply.
    EXPECT_EQ(red("#?RADIANCE\nEXPOSURE=2\nEXPOSURE=0.5\n\n-Y 1 +X 1\n"), 96);
    // Dividing by 2 gives 0.375 / 2 * 255 = 47.8, which rounds to 48. The spaces, plus sign and
    // exponent must all be accepted by the number parser.
    EXPECT_EQ(red("#?RADIANCE\nEXPOSURE= +2.0E0 \n\n-Y 1 +X 1\n"), 48);
    // Dividing by 0.5 doubles the value: 0.75 * 255 = 191.25, which rounds to 191. The lower-case
    // key has to match too.
    EXPECT_EQ(red("#?RADIANCE\nexposure=.5\n\n-Y 1 +X 1\n"), 191);
    // Exponent 0 is black, and the bytes after the last scanline do not count.
    const RgbaImage black = HdrCodec::Decode(HdrFile("#?RADIANCE\n\n-Y 1 +X 1\n", {200, 200, 200, 0, 1, 2, 3}));
    EXPECT_EQ(black.Rgba, (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST(HdrCodec, MalformedHeadersNameTheirFault) {
    struct Case {
        std::string File;
        std::string Message;
    };
    const std::string sig = "#?RADIANCE\n";
    const std::string res = "Radiance RGBE resolution line ";
    // The files hold no pixels, so each fault must be reported before pixel data is needed. A line
    // with a single space is an error among the header lines, yet lines of blanks are skipped
    // after the empty line that ends them. An axis size of 2147483648 is one more than a signed
    // 32-bit integer holds, and 1e999 exceeds the range of a double. The axes Y and y count as the
    // same one.
    const Case cases[] = {
        {"", "Not a Radiance RGBE image: expected a #?RADIANCE signature line"},
        {"#?RADIANCE \n\n-Y 1 +X 1\n", "Not a Radiance RGBE image: expected a #?RADIANCE signature line"},
        {sig + "FORMAT=32-bit_rle_rgbe\n", "Radiance RGBE header is not terminated by a blank line"},
        {sig + "NOEQUALS\n\n", "Radiance RGBE header line is not KEY=value: 'NOEQUALS'"},
        {sig + "=x\n\n", "Radiance RGBE header line is not KEY=value: '=x'"},
        {sig + " \n\n", "Radiance RGBE header line is not KEY=value: ' '"},
        {sig + "FORMAT= 32-bit_rle_xyze \n\n", "Unsupported Radiance RGBE FORMAT value: '32-bit_rle_xyze'"},
        {sig + "EXPOSURE=0\n\n", "Malformed Radiance RGBE EXPOSURE value: '0'"},
        {sig + "EXPOSURE=-2\n\n", "Malformed Radiance RGBE EXPOSURE value: '-2'"},
        {sig + "EXPOSURE=1e999\n\n", "Malformed Radiance RGBE EXPOSURE value: '1e999'"},
        {sig + "EXPOSURE=inf\n\n", "Malformed Radiance RGBE EXPOSURE value: 'inf'"},
        {sig + "EXPOSURE=+-2\n\n", "Malformed Radiance RGBE EXPOSURE value: '+-2'"},
        {sig + "EXPOSURE=2x\n\n", "Malformed Radiance RGBE EXPOSURE value: '2x'"},
        {sig + "\n \n\t\n", "Radiance RGBE image has no resolution line"},
        {sig + "\nY 2 +X 3\n", res + "lacks an axis sign: 'Y 2 +X 3'"},
        {sig + "\n-Y 2\n", res + "lacks an axis sign: '-Y 2'"},
        {sig + "\n-Y 2 +\n", res + "lacks an axis letter: '-Y 2 +'"},
        {sig + "\n-z 2 +X 3\n", res + "names unknown axis 'z': '-z 2 +X 3'"},
        {sig + "\n-Y +X 3\n", res + "lacks an axis size: '-Y +X 3'"},
        {sig + "\n-Y 2147483648 +X 1\n", res + "axis size overflows: '-Y 2147483648 +X 1'"},
        {sig + "\n-Y 00 +X 1\n", res + "axis size must be positive: '-Y 00 +X 1'"},
        {sig + "\n-Y 2 +X 3 4\n", res + "has trailing data: '-Y 2 +X 3 4'"},
        {sig + "\n-Y 2 +y 3\n", res + "names one axis twice: '-Y 2 +y 3'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(MessageOf([&] { HdrCodec::Decode(HdrFile(c.File)); }), c.Message);
    }
}

// A run-length scanline of eight pixels: its four planes as count bytes and data.
std::vector<uint8_t> RleScanline(const std::vector<std::vector<uint8_t>>& planes) {
    // The marker 2, 2 is followed by the width with its high byte first: 0 * 256 + 8 = 8. Callers
    // may pass fewer than four planes, or damaged ones, as nothing is checked here.
    std::vector<uint8_t> bytes = {2, 2, 0, 8};
    for (const auto& plane : planes) bytes.insert(bytes.end(), plane.begin(), plane.end());
    return bytes;
}

TEST(HdrCodec, RunLengthPlanesDecodeIntoPixels) {
    // A count byte above 128 repeats the next byte count - 128 times, so 136 is a run of 8. Any
    // other nonzero count is the number of literal bytes that follow. Planes come one after
    // another, and one plane may mix both kinds, as blue does.
    const std::vector<uint8_t> scanline = RleScanline({
        {136, 64},                              // red: a run of 8
        {8, 16, 32, 48, 64, 80, 96, 112, 128},  // green: a literal of 8
        {132, 32, 4, 0, 16, 32, 48},            // blue: a run of 4, a literal of 4
        {136, 128},                             // exponent
    });
    const RgbaImage image = HdrCodec::Decode(HdrFile("#?RADIANCE\n\n-Y 1 +X 8\n", scanline));
    ASSERT_EQ(image.Width, 8);
    // Red repeats 64, green steps by 16, and blue holds 32 for four pixels before its literal 0,
    // 16, 32, 48 begins. A mix-up of planes would change the columns.
    const uint8_t expected[8][3] = {{64, 16, 32}, {64, 32, 32}, {64, 48, 32},  {64, 64, 32},
                                    {64, 80, 0},  {64, 96, 16}, {64, 112, 32}, {64, 128, 48}};
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image.Rgba[i * 4], expected[i][0]);
        EXPECT_EQ(image.Rgba[i * 4 + 1], expected[i][1]);
        EXPECT_EQ(image.Rgba[i * 4 + 2], expected[i][2]);
        EXPECT_EQ(image.Rgba[i * 4 + 3], 255);
    }
}

TEST(HdrCodec, ScanlinesOutsideTheRunLengthRulesAreReadFlat) {
    // Seven pixels are too few for planes, even after the 2, 2 marker.
    std::vector<uint8_t> seven = {2, 2, 0, 7};
    // The four marker bytes are themselves the first pixel, so six more complete the seven. Read
    // as RGBE they have exponent 7, a value so small that it rounds to 0.
    for (int i = 0; i < 6; ++i) seven.insert(seven.end(), {96, 0, 0, 128});
    const RgbaImage short_ = HdrCodec::Decode(HdrFile("#?RADIANCE\n\n-Y 1 +X 7\n", seven));
    EXPECT_EQ(short_.Rgba[0], 0);
    EXPECT_EQ(short_.Rgba[4], 96);
    // A length field that disagrees with the width.
    std::vector<uint8_t> mismatch = {2, 2, 0, 9};
    for (int i = 0; i < 7; ++i) mismatch.insert(mismatch.end(), {96, 0, 0, 128});
    const RgbaImage flat = HdrCodec::Decode(HdrFile("#?RADIANCE\n\n-Y 1 +X 8\n", mismatch));
    EXPECT_EQ(flat.Rgba[0], 0);
    // Byte 28 is the red of the eighth pixel, which shows that flat reading carries on to the end
    // of the row.
    EXPECT_EQ(flat.Rgba[28], 96);
}

TEST(HdrCodec, DamagedPixelDataNamesItsFault) {
    const std::string header = "#?RADIANCE\n\n-Y 1 +X 8\n";
    // One complete plane: the count 8 and eight values. It is placed before a cut-off plane to
    // reach the second one, and after a bad count so that data still follows it.
    const std::vector<uint8_t> literal8 = {8, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        std::vector<uint8_t> Pixels;
        const char* Message;
    };
    // A flat row of eight pixels needs 32 bytes, so 31 is one short. Truncation is tried at three
    // points: no next plane, a run without its value, and a literal of 5 with two bytes left. A
    // run of 137 - 128 = 9 exceeds the width, a count of 0 is refused with the literal message,
    // and a literal of 5 fails after one of 4 because just four places remain.
    const Case cases[] = {
        {std::vector<uint8_t>(31, 0), "Radiance RGBE pixel data is truncated"},
        {RleScanline({literal8}), "Radiance RGBE run-length plane is truncated"},
        {RleScanline({literal8, {136}}), "Radiance RGBE run-length plane is truncated"},
        {RleScanline({literal8, {5, 1, 2}}), "Radiance RGBE run-length plane is truncated"},
        {RleScanline({{137, 1}, literal8}), "Radiance RGBE run-length run overflows the scanline"},
        {RleScanline({{0}, literal8}), "Radiance RGBE run-length literal overflows the scanline"},
        {RleScanline({{4, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}}), "Radiance RGBE run-length literal overflows the scanline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(MessageOf([&] { HdrCodec::Decode(HdrFile(header, c.Pixels)); }), c.Message);
    }
}

TEST(HdrCodec, HeadersThatPromiseMoreThanTheDataAreRefusedBeforeAllocating) {
    test::AllocationProbe probe;
    // 20,000 x 20,000 fits the 32-bit buffer limit but needs far more than
    // 64 bytes even as the longest runs.
    EXPECT_EQ(
        MessageOf([] { HdrCodec::Decode(HdrFile("#?RADIANCE\n\n-Y 20000 +X 20000\n", std::vector<uint8_t>(64))); }),
        "Radiance RGBE pixel data is truncated");
    // The image would take 20,000 * 20,000 * 4 = 1.6 billion bytes, which is below 2^31. The
    // longest run covers 127 pixels, so a plane needs 158 runs of two bytes and a row 4 + 4 * 316
    // = 1268 bytes, about 25 MB in total. The bound of 64 KiB proves the refusal came first.
    EXPECT_LT(probe.Largest(), size_t{1} << 16);
    // Here 30,000 * 30,000 * 4 = 3.6 billion exceeds 2^31, and the overflow is reported even
    // though the file has no pixel data at all.
    EXPECT_THROW(HdrCodec::Decode(HdrFile("#?RADIANCE\n\n-Y 30000 +X 30000\n")), OverflowError);
}

TEST(HdrCodec, EncodesTheHeaderTemplateAndFlatQuadruples) {
    const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n";
    // White is 1.0 = 0.5 * 2^1, so the exponent byte is 128 + 1 and each mantissa 0.5 * 256 = 128.
    EXPECT_EQ(HdrCodec::Encode(std::vector<uint8_t>{255, 255, 255, 0}, 1, 1), HdrFile(header, {128, 128, 128, 129}));
    // Black has no usable exponent and is written as four zeros.
    EXPECT_EQ(HdrCodec::Encode(std::vector<uint8_t>{0, 0, 0, 255}, 1, 1), HdrFile(header, {0, 0, 0, 0}));
    // Encode itself ignores alpha: the 9 leaves no trace in either pixel. For 1, 2, 3 the largest
    // value 3 / 255 lies between 2^-7 and 2^-6, so the exponent is 128 - 6 = 122 and the scale
    // 2^14, giving 64.25, 128.5 and 192.75, rounded to 64, 129 and 193.
    const std::vector<uint8_t> twoByOne = HdrCodec::Encode(std::vector<uint8_t>{255, 0, 0, 9, 1, 2, 3, 9}, 2, 1);
    EXPECT_EQ(twoByOne,
              HdrFile("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n", {128, 0, 0, 129, 64, 129, 193, 122}));
}

TEST(HdrCodec, RoundTripKeepsEveryChannelWithinOneStep) {
    // Opaque: a transparent pixel is laid over white before it is written.
    std::vector<uint8_t> rgba = test::NoiseImage(37, 11, 5);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const RgbaImage back = ImageCodecs::LoadRgba(ImageCodecs::EncodeByExtension(rgba, 37, 11, "HDR", nullptr), "hdr");
    ASSERT_EQ(back.Rgba.size(), rgba.size());
    for (size_t i = 0; i < rgba.size(); ++i) {
        if (i % 4 == 3) {
            EXPECT_EQ(back.Rgba[i], 255);
        } else {
            // The channels share the exponent of the largest one, so a small value beside 255
            // loses precision. A 1 there becomes 128 / 255 = 0.502, rounded to mantissa 1, and
            // reads back as 1 / 128 * 255 = 1.99, which is 2.
            EXPECT_NEAR(back.Rgba[i], rgba[i], 1) << "byte " << i;
        }
    }
}

TEST(HdrRgbe, QuantizingClampsAndRoundsHalvesAwayFromZero) {
    EXPECT_EQ(HdrRgbe::QuantizeByte(0.5), 128);
    EXPECT_EQ(HdrRgbe::QuantizeByte(1.5 / 255), 2);
    EXPECT_EQ(HdrRgbe::QuantizeByte(-0.25), 0);
    // NaN fails ordinary comparisons, so it needs its own guarantee of ending at 0 and not in an
    // undefined conversion to a byte.
    EXPECT_EQ(HdrRgbe::QuantizeByte(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(HdrRgbe::QuantizeByte(7.0), 255);
    // The second argument is a divisor: 1.0 / (1 / 512) = 512 is clamped to 255, and 2.5 / 1.0
    // rounds up to 3.
    EXPECT_EQ(HdrRgbe::QuantizeMantissa(1.0, 1.0 / 512), 255);
    EXPECT_EQ(HdrRgbe::QuantizeMantissa(2.5, 1.0), 3);
    EXPECT_EQ(HdrRgbe::MantissaScale(0, 1.0), 0.0);
    // The scale is 2^(137 - 136) / 4 = 0.5. The 136 combines the exponent bias of 128 with the 8
    // bits of the mantissa, and the second argument is the exposure divided out. Exponent 0 is a
    // special case that gives 0.
    EXPECT_EQ(HdrRgbe::MantissaScale(137, 4.0), 0.5);
}

}  // namespace
}  // namespace zamo
