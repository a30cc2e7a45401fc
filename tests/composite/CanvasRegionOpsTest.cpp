#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composite/CanvasRegionOps.h"
#include "core/Errors.h"
#include "document/Rgba.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// The four bytes of canvas pixel (x, y) of a canvas width pixels wide.
Rgba PixelAt(const Bytes& rgba, int32_t width, int32_t x, int32_t y) {
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// The name an argument error of call gives, or "" when it throws none.
template <typename Call>
std::string RefusedParameter(Call&& call) {
    try {
        call();
    } catch (const ArgumentError& e) {
        return e.ParamName();
    }
    return "";
}

TEST(CanvasRegionOpsTest, CopyingAndClearingRegionsClampToTheCanvas) {
    const Bytes source(3 * 2 * 4, 5);
    Bytes target(3 * 2 * 4, 0);
    CanvasRegionOps::CopyRegion(source, target, 3, 2, -4, 1, 99, 99);
    EXPECT_EQ(PixelAt(target, 3, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(PixelAt(target, 3, 0, 1), (Rgba{5, 5, 5, 5}));
    EXPECT_EQ(PixelAt(target, 3, 2, 1), (Rgba{5, 5, 5, 5}));
    CanvasRegionOps::ClearRegion(target, 3, 2, 2, 0, 3, 2);
    EXPECT_EQ(PixelAt(target, 3, 2, 1), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(PixelAt(target, 3, 1, 1), (Rgba{5, 5, 5, 5}));
    CanvasRegionOps::ClearRegion(target, 3, 2, 2, 2, 1, 1);
    EXPECT_EQ(PixelAt(target, 3, 1, 1), (Rgba{5, 5, 5, 5}));
}

// A buffer shorter than the canvas is refused by name, and nothing is
// written to the other one.
TEST(CanvasRegionOpsTest, ShortBuffersAreRefusedByName) {
    const Bytes full(3 * 2 * 4, 5);
    Bytes shortBuffer(3 * 2 * 4 - 4, 7);
    Bytes target(3 * 2 * 4, 0);
    EXPECT_EQ(RefusedParameter([&] { CanvasRegionOps::ClearRegion(shortBuffer, 3, 2, 0, 0, 1, 1); }), "buffer");
    EXPECT_EQ(RefusedParameter([&] { CanvasRegionOps::CopyRegion(shortBuffer, target, 3, 2, 0, 0, 3, 2); }), "source");
    EXPECT_EQ(RefusedParameter([&] { CanvasRegionOps::CopyRegion(full, shortBuffer, 3, 2, 0, 0, 3, 2); }),
              "destination");
    EXPECT_EQ(RefusedParameter([&] { CanvasRegionOps::RequireCanvasBuffer(shortBuffer, 3, 2, "output"); }), "output");
    EXPECT_EQ(target, Bytes(3 * 2 * 4, 0));
    EXPECT_EQ(shortBuffer, Bytes(3 * 2 * 4 - 4, 7));
}

}  // namespace
}  // namespace zamo
