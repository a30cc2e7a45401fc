#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "io/OpaqueAlpha.h"

namespace zamo {
namespace {

// The looks for transparency and for colour share a photograph's pixels
// among the cores and stop each share early: the one pixel that answers is
// found wherever it lies, in the first or the last block of a share, and
// the bytes of an unfinished last pixel are no pixel. A clear pixel shows
// no colour, whatever it holds.
TEST(OpaqueAlpha, ThePixelThatAnswersIsFoundWhereverItLies) {
    constexpr size_t Pixels = 1'500'000;
    const struct {
        std::array<uint8_t, 4> Pixel;
        bool Transparent;
        bool Colour;
    } pixels[] = {
        {{200, 200, 200, 254}, true, false},
        {{255, 0, 255, 255}, false, true},
        {{0, 0, 1, 255}, false, true},
        {{255, 0, 0, 0}, true, false},
    };
    const std::optional<size_t> places[] = {std::nullopt, 0, 4095, 4096, 262'143, 262'144, Pixels / 2, Pixels - 1};
    for (const auto& p : pixels) {
        for (const std::optional<size_t> at : places) {
            SCOPED_TRACE(::testing::Message() << int(p.Pixel[0]) << "," << int(p.Pixel[1]) << "," << int(p.Pixel[2])
                                              << "," << int(p.Pixel[3]) << " at " << (at ? int64_t(*at) : -1));
            std::vector<uint8_t> rgba(Pixels * 4, 255);
            if (at) std::memcpy(rgba.data() + *at * 4, p.Pixel.data(), 4);
            for (const size_t unfinished : {0, 3}) {
                rgba.resize(Pixels * 4 + unfinished, 0);
                EXPECT_EQ(HasTransparency(rgba), at && p.Transparent);
                EXPECT_EQ(ShowsColour(rgba), at && p.Colour);
            }
        }
    }
    EXPECT_FALSE(HasTransparency({}));
    EXPECT_FALSE(ShowsColour({}));
}

}  // namespace
}  // namespace zamo
