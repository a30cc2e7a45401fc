/*
 * Pins down the errors of the EXR and AVIF codecs: which argument an encoder complains about
 * first, and what a build lacking a library answers. The first test gives both encoders the same
 * bad calls; the second chooses its expectations at compile time from the IsAvailable constants.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Errors.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/avif/AvifCodec.h"
#include "io/avif/AvifNative.h"
#include "io/exr/ExrCodec.h"
#include "io/exr/ExrNative.h"

namespace zamo {
namespace {

using test::MessageOf;

// The parameter and message of the argument error a call throws.
template <typename Call>
std::string ArgumentErrorOf(Call&& call) {
    // Only ArgumentError is caught; an exception of another type leaves the helper and fails the
    // test.
    try {
        call();
    } catch (const ArgumentError& e) {
        return e.ParamName() + ": " + e.Message();
    }
    return "no argument error";
}

// EXR and AVIF share their encoders' argument checks, made before the
// library is asked for anything, so they hold with or without it.
TEST(LibraryCodecArguments, AreCheckedInOrderBeforeTheLibrary) {
    using Encoder = std::vector<uint8_t> (*)(std::span<const uint8_t>, int32_t, int32_t);
    struct Case {
        Encoder Encode;
        const char* Noun;
    };
    for (const Case& c : {Case{ExrCodec::Encode, "OpenEXR images"}, Case{AvifCodec::Encode, "AVIF images"}}) {
        SCOPED_TRACE(c.Noun);
        // Four bytes suit only a 1 x 1 image, so the buffer is wrong in every call below, yet it
        // is named only once the sides pass.
        const std::vector<uint8_t> four(4);
        EXPECT_EQ(ArgumentErrorOf([&] { c.Encode(four, 0, 0); }),
                  "width: " + std::string(c.Noun) + " must be at least one pixel wide");
        EXPECT_EQ(ArgumentErrorOf([&] { c.Encode(four, 1, 0); }),
                  "height: " + std::string(c.Noun) + " must be at least one pixel tall");
        // Sides count as unsigned 32-bit numbers: -1 is 4,294,967,295.
        EXPECT_EQ(ArgumentErrorOf([&] { c.Encode(four, -1, 1); }), "width: Image dimensions overflow the 32-bit buffer size");
        // 23171 x 23171 x 4 is 2,147,580,964, just above the signed 32-bit maximum of
        // 2,147,483,647; a side of 23170 would stay below it.
        EXPECT_EQ(ArgumentErrorOf([&] { c.Encode(four, 23171, 23171); }),
                  "width: Image dimensions overflow the 32-bit buffer size");
        EXPECT_EQ(ArgumentErrorOf([&] { c.Encode(four, 2, 1); }),
                  "rgba: Pixel buffer must be exactly width * height * 4 bytes (8), got 4");
    }
}

TEST(LibraryCodecArguments, BuildsWithoutTheLibrariesSayTheFormatIsNotImplemented) {
    // The four bytes match 1 x 1, so the encode calls have no argument error to report first.
    const std::vector<uint8_t> pixel(4), five(5);
    // Outside a template the branch not taken is still compiled, so these calls must build with
    // the library too.
    if constexpr (!ExrNative::IsAvailable) {
        EXPECT_EQ(MessageOf([&] { ExrCodec::Decode(five); }), "EXR is not implemented yet.");
        EXPECT_EQ(MessageOf([&] { ImageCodecs::EncodeByExtension(pixel, 1, 1, "exr", nullptr); }),
                  "EXR is not implemented yet.");
    }
    if constexpr (!AvifNative::IsAvailable) {
        // Availability comes before the length check.
        EXPECT_EQ(MessageOf([&] { AvifCodec::Decode(five); }), "AVIF is not implemented yet.");
        EXPECT_EQ(MessageOf([&] { ImageCodecs::EncodeByExtension(pixel, 1, 1, "avif", nullptr); }),
                  "AVIF is not implemented yet.");
    }
    // With only one library missing, its block has run and the test counts as passed, not skipped.
    if constexpr (ExrNative::IsAvailable && AvifNative::IsAvailable) GTEST_SKIP() << "both libraries are built in";
}

}  // namespace
}  // namespace zamo
