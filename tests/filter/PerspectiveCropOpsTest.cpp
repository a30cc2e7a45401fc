/*
 * Checks how four corners and a canvas size become an output size, and which inputs give none. A
 * table drives TryGetOutputSize, with nullopt expected for unusable corners, and SignedArea gets
 * one direct check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filter/PerspectiveCropOps.h"

namespace zamo {
namespace {

using Quad = std::vector<PointD>;
using Size = std::optional<std::pair<int32_t, int32_t>>;

TEST(PerspectiveCropOpsTest, UsableQuadsGiveTheMeanEdgeLengthsHeldToTheCanvas) {
    struct Case {
        const char* Name;
        Quad Corners;
        int32_t Width, Height;
        Size Expected;
    };
    // Width comes from the first and third edges and height from the other two, so listing the
    // left side first swaps 100 x 50 into 50 x 100. The area must exceed 16: 4 x 4 is refused and
    // 5 x 4 passes. A width of 100.5 becomes 101, where rounding to even would give 100.
    const std::vector<Case> cases = {
        {"rectangle", {{10, 10}, {110, 10}, {110, 60}, {10, 60}}, 200, 200, std::make_pair(100, 50)},
        {"listed the other way round", {{10, 10}, {10, 60}, {110, 60}, {110, 10}}, 200, 200, std::make_pair(50, 100)},
        {"two equal corners", {{10, 10}, {10, 10}, {110, 60}, {10, 60}}, 200, 200, std::nullopt},
        {"three on a line", {{0, 0}, {50, 0}, {100, 0}, {0, 60}}, 200, 200, std::nullopt},
        {"bow tie", {{10, 10}, {110, 10}, {10, 60}, {110, 60}}, 200, 200, std::nullopt},
        {"concave", {{10, 10}, {110, 10}, {60, 20}, {10, 60}}, 200, 200, std::nullopt},
        {"area exactly 16", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 200, 200, std::nullopt},
        {"5 x 4", {{0, 0}, {5, 0}, {5, 4}, {0, 4}}, 200, 200, std::make_pair(5, 4)},
        {"2 x 10 raised to 4", {{0, 0}, {2, 0}, {2, 10}, {0, 10}}, 200, 200, std::make_pair(4, 10)},
        {"beyond the canvas", {{-50, -50}, {500, -50}, {500, 300}, {-50, 300}}, 200, 100, std::make_pair(200, 100)},
        {"narrow canvas", {{0, 0}, {50, 0}, {50, 50}, {0, 50}}, 3, 200, std::nullopt},
        {"half away from zero", {{0, 0}, {100.5, 0}, {100.5, 49.5}, {0, 49.5}}, 200, 200, std::make_pair(101, 50)},
        {"not a number", {{NAN, 0}, {50, 0}, {50, 50}, {0, 50}}, 200, 200, std::nullopt},
        {"three corners", {{0, 0}, {50, 0}, {50, 50}}, 200, 200, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PerspectiveCropOps::TryGetOutputSize(c.Corners, c.Width, c.Height), c.Expected) << c.Name;
    const Quad clockwise{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    // The sign follows the corner order: clockwise with y pointing down gives plus 50 for 10 x 5.
    EXPECT_EQ(PerspectiveCropOps::SignedArea(std::span<const PointD, 4>(clockwise.data(), 4)), 50);
}

}  // namespace
}  // namespace zamo
