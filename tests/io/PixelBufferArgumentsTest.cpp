/*
 * Feeds the raw-pixel encoders and the library-backed decoders bad or tiny input and compares the
 * failure text, so both the wording and the order of the checks are pinned. One table drives four
 * encoders through the same calls, with a flag for the two ways they treat negative and very large
 * sizes. The second test splits on whether the EXR and AVIF libraries are there, and looks at one
 * decode and one encode message for each format.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Errors.h"
#include "io/CodecTestSupport.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/avif/AvifCodec.h"
#include "io/avif/AvifNative.h"
#include "io/dds/DdsCodec.h"
#include "io/exr/ExrCodec.h"
#include "io/exr/ExrNative.h"
#include "io/hdr/HdrCodec.h"

namespace zamo {
namespace {

using test::MessageOf;

// The HDR, DDS, EXR and AVIF encoders share their argument checks, made
// before any library is asked for anything, so they hold with or without it.
TEST(PixelBufferArguments, EncodersCheckTheirArgumentsInOrder) {
    using Encoder = std::vector<uint8_t> (*)(std::span<const uint8_t>, int32_t, int32_t);
    struct Case {
        Encoder Encode;
        std::string Noun;
        bool NegativeOverflows;  // else sides count as unsigned 32-bit numbers
    };
    const Case cases[] = {{HdrCodec::Encode, "Radiance RGBE images", true},
                          {DdsCodec::Encode, "DDS surfaces", true},
                          {ExrCodec::Encode, "OpenEXR images", false},
                          {AvifCodec::Encode, "AVIF images", false}};
    const std::vector<uint8_t> four(4);
    const std::string tooLarge = "argument(width): Image dimensions overflow the 32-bit buffer size";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Noun);
        // Both sides are wrong here and the width is the one reported, so it is looked at first.
        EXPECT_EQ(test::Failure([&] { c.Encode(four, 0, -1); }),
                  "argument(width): " + c.Noun + " must be at least one pixel wide");
        // The text does not name the exception type, so the type is asked for separately.
        EXPECT_THROW(c.Encode(four, 0, 1), ArgumentOutOfRangeError);
        EXPECT_EQ(test::Failure([&] { c.Encode(four, 1, 0); }),
                  "argument(height): " + c.Noun + " must be at least one pixel tall");
        EXPECT_THROW(c.Encode(four, 1, 0), ArgumentOutOfRangeError);
        // Minus one is not reported as zero is. Read as unsigned it is 4294967295, and four bytes
        // for each such pixel cannot fit 32 bits.
        EXPECT_EQ(test::Failure([&] { c.Encode(four, -1, 1); }),
                  c.NegativeOverflows ? "overflow: Arithmetic operation resulted in an overflow." : tooLarge);
        // 23171 x 23171 x 4 is 2147580964, just past the signed 32-bit limit of 2147483647. HDR
        // and DDS still go on to compare lengths; EXR and AVIF stop at the limit.
        EXPECT_EQ(test::Failure([&] { c.Encode(four, 23171, 23171); }),
                  c.NegativeOverflows ? "argument(rgba): Pixel buffer must be exactly width * height * 4 bytes "
                                        "(2147580964), got 4"
                                      : tooLarge);
        EXPECT_EQ(test::Failure([&] { c.Encode(four, 2, 1); }),
                  "argument(rgba): Pixel buffer must be exactly width * height * 4 bytes (8), got 4");
    }
}

// Without its library a format says it is not implemented; with it, five
// bytes reach the reader, which refuses them with its own error.
TEST(PixelBufferArguments, AFormatWithoutItsLibrarySaysItIsNotImplementedAndWithItTheReaderAnswers) {
    // Four bytes are a whole 1 x 1 image, so the encode calls below have matching arguments.
    const std::vector<uint8_t> pixel(4), five(5);
    const auto check = [&](bool available, const std::string& decodeMessage, const std::string& encodeMessage,
                           const std::string& notImplemented) {
        if (available) {
            EXPECT_FALSE(decodeMessage.empty());
            EXPECT_NE(decodeMessage, notImplemented);
            EXPECT_NE(encodeMessage, notImplemented);
        } else {
            EXPECT_EQ(decodeMessage, notImplemented);
            EXPECT_EQ(encodeMessage, notImplemented);
        }
    };
    // Availability comes before the length check.
    check(ExrNative::IsAvailable, MessageOf([&] { ExrCodec::Decode(five); }),
          MessageOf([&] { ImageCodecs::EncodeByExtension(pixel, 1, 1, "exr", nullptr); }),
          "EXR is not implemented yet.");
    check(AvifNative::IsAvailable, MessageOf([&] { AvifCodec::Decode(five); }),
          MessageOf([&] { ImageCodecs::EncodeByExtension(pixel, 1, 1, "avif", nullptr); }),
          "AVIF is not implemented yet.");
}

}  // namespace
}  // namespace zamo
