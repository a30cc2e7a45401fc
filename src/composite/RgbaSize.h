#pragma once

#include <cstddef>
#include <cstdint>

namespace zamo {

// The bytes of a width x height RGBA image whose size is computed in 32-bit
// arithmetic by the formats and the effect renderer: a negative side or more
// than 2^31 - 1 bytes fails with an overflow error.
size_t CheckedRgbaBytes(int64_t width, int64_t height);

// The same sum of a layer side and two paddings, as a 32-bit size.
int32_t CheckedPaddedSide(int64_t before, int64_t side, int64_t after);

}  // namespace zamo
