/*
 * Sizes RGBA buffers by chained checked products, so a wrapped value never reaches a limit test.
 */
#include "core/Numerics.h"

#include "core/Errors.h"

namespace zamo {

bool CheckedMultiply(uint64_t a, uint64_t b, uint64_t& out) { return !__builtin_mul_overflow(a, b, &out); }

bool CheckedRgbaSize(int64_t width, int64_t height, uint64_t limit, size_t& out) {
    // Must precede the casts, which would turn -1 into 2^64 - 1.
    if (width < 0 || height < 0) return false;
    uint64_t pixels = 0, bytes = 0;
    if (!CheckedMultiply(static_cast<uint64_t>(width), static_cast<uint64_t>(height), pixels)) return false;
    if (!CheckedMultiply(pixels, 4, bytes)) return false;
    if (bytes > limit || bytes > std::numeric_limits<size_t>::max()) return false;
    out = static_cast<size_t>(bytes);
    return true;
}

size_t CheckedRgbaBytes(int64_t width, int64_t height) {
    size_t bytes = 0;
    // 23170 x 23170 gives 2147395600 bytes and passes; 23171 x 23171 throws.
    if (!CheckedRgbaSize(width, height, std::numeric_limits<int32_t>::max(), bytes)) throw OverflowError();
    return bytes;
}

}  // namespace zamo
