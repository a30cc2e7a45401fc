/*
 * Checks the functions that turn brush strokes and polygons into hole masks, and the step that
 * closes gaps inside a mask. Masks are row-major with one entry per pixel, so pixel (x, y) sits at
 * y * width + x, and nonzero means hole. Expected results are small enough to count by hand. The
 * polygon test also relies on the gap filling, which the last test exercises on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "vision/InpaintOps.h"
#include "vision/VisionTestSupport.h"

namespace zamo {
namespace {

using InpaintOps::HoleMask;
using InpaintOps::PixelPoint;
using vision_test::CountSet;

TEST(InpaintMasksTest, StrokeMaskSetsDiscsOfTheTruncatedRadiusClippedToTheImage) {
    struct Case {
        const char* Name;
        std::vector<PixelPoint> Points;
        float Radius;
        size_t Expected;
    };
    // A disc of radius 2 holds the offsets with dx * dx + dy * dy <= 4: rows of 1, 3, 5, 3 and 1
    // pixels, 13 in all. Centred on the corner, only the quarter with both offsets nonnegative
    // remains, 3 + 2 + 1 = 6. The radius 1e30 fits no integer type, so it has to be bounded before
    // it is truncated.
    const Case cases[] = {
        {"radius under one marks the points only", {{3, 3}, {10, 4}}, 0.7f, 2},
        {"radius 2.9 is a disc of radius 2", {{8, 8}}, 2.9f, 13},
        {"a disc at the corner is cut", {{0, 0}}, 2.0f, 6},
        {"overlapping discs count once", {{8, 8}, {8, 8}}, 2.0f, 13},
        {"not a number gives the points", {{5, 5}}, std::numeric_limits<float>::quiet_NaN(), 1},
        {"a huge radius fills the image", {{5, 5}}, 1e30f, 16 * 12},
    };
    for (const Case& c : cases) {
        const HoleMask mask = InpaintOps::BuildStrokeMask(c.Points, std::nullopt, 16, 12, c.Radius);
        ASSERT_EQ(mask.size(), 16u * 12) << c.Name;
        EXPECT_EQ(CountSet(mask), c.Expected) << c.Name;
        for (const auto& [x, y] : c.Points) EXPECT_TRUE(mask[y * 16 + x]) << c.Name;
    }
}

TEST(InpaintMasksTest, StrokeMaskHonoursTheLimitAndRefusesAShortOne) {
    const std::vector<PixelPoint> points{{4, 4}};
    std::vector<uint8_t> limit(8 * 8, 0);
    // A limit that is present but all zero blocks the whole stroke, unlike nullopt, which sets no
    // limit.
    EXPECT_EQ(CountSet(InpaintOps::BuildStrokeMask(points, std::span<const uint8_t>(limit), 8, 8, 3)), 0u);
    // This is pixel (5, 4), one step right of the stroke point and inside its disc. The point
    // itself stays blocked, so the limit applies to the centre too.
    limit[4 * 8 + 5] = 255;
    const HoleMask one = InpaintOps::BuildStrokeMask(points, std::span<const uint8_t>(limit), 8, 8, 3);
    EXPECT_EQ(CountSet(one), 1u);
    EXPECT_TRUE(one[4 * 8 + 5]);
    const std::vector<uint8_t> shortLimit(10, 255);
    EXPECT_THROW(InpaintOps::BuildStrokeMask(points, std::span<const uint8_t>(shortLimit), 8, 8, 3), ArgumentError);
}

TEST(InpaintMasksTest, MaskBuildersRefuseSizesBeyondTheLargestLayerBeforeAllocating) {
    const std::vector<PixelPoint> points{{1, 1}, {5, 1}, {3, 5}};
    // The pixel count is 10,000,000,000, which a 32-bit product would wrap to 1,410,065,408; the
    // size check must not rely on such a product.
    EXPECT_THROW(InpaintOps::BuildStrokeMask(points, std::nullopt, 100000, 100000, 2), ArgumentOutOfRangeError);
    EXPECT_THROW(InpaintOps::BuildPolygonMask(points, 100000, 100000), ArgumentOutOfRangeError);
}

TEST(InpaintMasksTest, PolygonMaskFillsTheClosedPathAndWhatItEncloses) {
    // Fewer than three points mark nothing, not even the points.
    EXPECT_EQ(CountSet(InpaintOps::BuildPolygonMask(std::vector<PixelPoint>{{1, 1}, {6, 6}}, 10, 10)), 0u);

    // A rectangle: even-odd on whole pixel coordinates covers x 2..7 of the
    // rows 2..7, the right and bottom vertices included as vertices only.
    const HoleMask box = InpaintOps::BuildPolygonMask(std::vector<PixelPoint>{{2, 2}, {8, 2}, {8, 8}, {2, 8}}, 12, 12);
    for (uint32_t y = 0; y < 12; ++y)
        for (uint32_t x = 0; x < 12; ++x) {
            // The 6 x 6 interior plus three added vertices; the fourth, (2, 2), is already inside.
            const bool inside =
                (x >= 2 && x <= 7 && y >= 2 && y <= 7) || (x == 8 && (y == 2 || y == 8)) || (y == 8 && x == 2);
            EXPECT_EQ(box[y * 12 + x] != 0, inside) << x << "," << y;
        }

    // A five-pointed star drawn in one stroke, a point per pixel of travel:
    // even-odd leaves the pentagon at its centre out, and the enclosed-gap
    // fill puts it back.
    std::vector<PixelPoint> star;
    // Corners lie on a circle of radius 18 around (20, 20), starting at the top and advancing 144
    // degrees, so corner(5) falls on corner(0) and the path closes.
    const auto corner = [](int k) {
        const double a = -M_PI / 2 + k * 4 * M_PI / 5;
        return std::pair{20 + 18 * std::cos(a), 20 + 18 * std::sin(a)};
    };
    for (int k = 0; k < 5; ++k) {
        const auto [x0, y0] = corner(k);
        const auto [x1, y1] = corner(k + 1);
        // An edge is about 34.2 pixels long, so 40 steps leave no gaps. Step 40 is omitted because
        // the next edge starts there.
        for (int s = 0; s < 40; ++s)
            star.emplace_back(static_cast<uint32_t>(std::lround(x0 + (x1 - x0) * s / 40)),
                              static_cast<uint32_t>(std::lround(y0 + (y1 - y0) * s / 40)));
    }
    const HoleMask filled = InpaintOps::BuildPolygonMask(star, 40, 40);
    EXPECT_TRUE(filled[20 * 40 + 20]);
    // Pixel (20, 10) lies in the top arm, outside the central pentagon, so it checks the even-odd
    // fill rather than the gap fill.
    EXPECT_TRUE(filled[10 * 40 + 20]);
    EXPECT_FALSE(filled[2 * 40 + 2]);
}

TEST(InpaintMasksTest, EnclosedHolesAreFilledAndGapsOpenToTheBorderKept) {
    // A ring with a closed inside, and a cup whose inside opens to the top.
    const char* rows[] = {
        "..........", ".####.#.#.", ".#..#.#.#.", ".####.###.", "..........",
    };
    const char* expected[] = {
        "..........", ".####.#.#.", ".####.#.#.", ".####.###.", "..........",
    };
    HoleMask mask(50, 0);
    for (size_t y = 0; y < 5; ++y)
        for (size_t x = 0; x < 10; ++x) mask[y * 10 + x] = rows[y][x] == '#';
    // Works on the mask in place. Only (2, 2) and (3, 2) inside the ring may change; the cup's gap
    // at x = 7 reaches row 0 and stays open.
    InpaintOps::FillEnclosedHoles(mask, 10, 5);
    for (size_t y = 0; y < 5; ++y)
        for (size_t x = 0; x < 10; ++x) EXPECT_EQ(mask[y * 10 + x] != 0, expected[y][x] == '#') << x << "," << y;
}

}  // namespace
}  // namespace zamo
