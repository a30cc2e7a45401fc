#pragma once

#include <cstdint>

namespace zamo {

// The sum of a layer side and two paddings as a 32-bit size, checked the way
// CheckedRgbaBytes checks an image's bytes: a negative part or a sum past
// 2^31 - 1 fails with an overflow error.
int32_t CheckedPaddedSide(int64_t before, int64_t side, int64_t after);

}  // namespace zamo
