#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Errors.h"
#include "core/Numerics.h"

// Small numeric helpers shared by the effect kernels and generators.
namespace zamo::FxMath {

// Angles convert with this single-precision pi, so that rendered pixels do
// not depend on how a platform rounds its own constant.
inline constexpr float Pi = 3.1415927f;

inline float Radians(float degrees) { return degrees * Pi / 180.0f; }

// Round half to even, saturated to 32 bits.
inline int32_t RoundToInt(float v) { return SaturatingCast<int32_t>(RoundHalfEven(v)); }

// width x height as a count, refusing negative sides and products past
// 2^31 - 1 like the buffers sized from them.
inline size_t PixelCount(int64_t width, int64_t height) {
    if (width < 0 || height < 0 || (height != 0 && width > INT32_MAX / height)) throw OverflowError();
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Fails with an argument error unless the buffer holds at least count items.
template <typename T>
void RequireLength(std::span<T> buffer, size_t count, const char* param) {
    if (buffer.size() < count) throw ArgumentError("The buffer is shorter than the declared dimensions.", param);
}

}  // namespace zamo::FxMath
