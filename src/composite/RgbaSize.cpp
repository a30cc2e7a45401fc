/*
 * Adds three lengths in 64 bits and narrows only a sum that fits.
 */
#include "composite/RgbaSize.h"

#include <limits>

#include "core/Errors.h"

namespace zamo {

int32_t CheckedPaddedSide(int64_t before, int64_t side, int64_t after) {
    constexpr int64_t Max = std::numeric_limits<int32_t>::max();
    // Bounding each part first keeps the 64-bit sum itself from overflowing.
    if (before < 0 || side < 0 || after < 0 || before > Max || side > Max || after > Max) throw OverflowError();
    const int64_t sum = before + side + after;
    if (sum > Max) throw OverflowError();
    return static_cast<int32_t>(sum);
}

}  // namespace zamo
