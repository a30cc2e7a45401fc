/*
 * Compares RoundToByte with a reference that rounds ties to even and then clamps, over a dense
 * sweep and a list of edge values, with NaN checked separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Numerics.h"

namespace zamo {
namespace {

TEST(Numerics, RoundToByteIsRoundHalfEvenThenClamp) {
    const auto reference = [](float v) { return ClampToByte(std::nearbyintf(v)); };
    // Every quarter step over and beyond the byte range, ties included.
    for (float v = -300.0f; v <= 600.0f; v += 0.25f) ASSERT_EQ(RoundToByte(v), reference(v)) << v;
    // The neighbours of a tie must part ways: 254.5 gives 254 but 254.50002 gives 255. Infinities
    // clamp to 0 or 255.
    const float edges[] = {0.49999997f, 0.5f, 0.50000006f, 1.5f, 2.5f, 254.5f, 254.50002f, 254.99998f,
                           255.49998f,  -0.5f, 1e-30f,     -1e-30f, 1e30f, -1e30f,
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float v : edges) EXPECT_EQ(RoundToByte(v), reference(v)) << v;
    EXPECT_EQ(RoundToByte(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToByte(127.5f), 128);
    EXPECT_EQ(RoundToByte(128.5f), 128);
}

}  // namespace
}  // namespace zamo
