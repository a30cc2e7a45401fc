#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "document/PixelRect.h"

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

// A grid of steps 2^-bits fine enough for the window sums of a blur: sums of
// up to taps values on it, each at most bound in magnitude, are whole
// numbers of steps below 2^24, which single precision holds exactly. A
// running sum over such values is then the exact sum of its window whatever
// pixel it started from, so a blurred pixel depends on its window alone and
// a block of a map blurs to the same bits as the whole map gives it.
struct ExactGrid {
    float Scale = 1;  // steps per unit
    float Step = 1;
    float Bound = 0;

    static ExactGrid For(int64_t taps, float bound) {
        ExactGrid grid;
        grid.Bound = bound > 0.0f ? bound : 1.0f;
        const double most = static_cast<double>(std::max<int64_t>(1, taps)) * grid.Bound;
        // The finest grid whose sums stay below 2^24 steps and whose values
        // stay below 2^22 steps, where OnGrid rounds exactly.
        int32_t bits = 24;
        while (bits > -60 && (std::ldexp(most, bits) > 16777216.0 || std::ldexp(double{grid.Bound}, bits) > 4194304.0))
            --bits;
        grid.Scale = std::ldexp(1.0f, bits);
        grid.Step = std::ldexp(1.0f, -bits);
        return grid;
    }

    // v rounded to the nearest step (halves to even); T is a float or lanes
    // of floats. Adding 1.5 x 2^23 leaves no fraction bits to a float below
    // 2^22 in magnitude, so the sum rounds it to a whole number.
    template <typename T>
    ZAMO_SIMD_INLINE T OnGrid(T v) const {
        constexpr float Rounder = 12582912.0f;
        return ((v * Scale + Rounder) - Rounder) * Step;
    }
    // A value of the input on the grid, limited to the bound.
    float Enter(float v) const { return OnGrid(std::clamp(v, -Bound, Bound)); }
};

// Runs body(begin, end) over [0, n) in chunks on several threads, for
// per-pixel loops whose pixels are independent.
template <typename Body>
void ForChunks(size_t n, Body&& body) {
    constexpr int64_t chunk = 65536;
    ParallelFor(
        0, static_cast<int64_t>((n + chunk - 1) / chunk),
        [&](int64_t first, int64_t last) {
            body(static_cast<size_t>(first * chunk), std::min(n, static_cast<size_t>(last * chunk)));
        },
        1);
}

// Runs row(y) for every row of a surface on several threads.
template <typename Row>
void ForRows(int32_t height, int32_t width, Row&& row) {
    ParallelFor(
        0, height,
        [&](int64_t first, int64_t last) {
            for (int64_t y = first; y < last; ++y) row(static_cast<int32_t>(y));
        },
        std::max<int64_t>(1, 32768 / std::max(1, width)));
}

// Runs span(begin, end) over the indices of the pixels of a surface width
// pixels wide holding n, on several threads: all of them, or those within a
// window (inside the surface) only, a row at a time.
template <typename Span>
void ForPixels(size_t n, int32_t width, const std::optional<PixelRect>& window, Span&& span) {
    if (!window) {
        ForChunks(n, span);
        return;
    }
    const auto columns = static_cast<size_t>(window->Width());
    ForRows(static_cast<int32_t>(window->Height()), static_cast<int32_t>(columns), [&](int32_t row) {
        const size_t start =
            static_cast<size_t>(window->Y0 + row) * static_cast<size_t>(width) + static_cast<size_t>(window->X0);
        span(start, start + columns);
    });
}

// Runs block(x0, x1) over blocks of 64 columns on several threads: vertical
// passes walk a block row by row, reading memory in order.
template <typename Block>
void ForColumnBlocks(int32_t width, int32_t height, Block&& block) {
    constexpr int32_t columns = 64;
    const int64_t blocks = (static_cast<int64_t>(width) + columns - 1) / columns;
    ParallelFor(
        0, blocks,
        [&](int64_t first, int64_t last) {
            for (int64_t i = first; i < last; ++i) {
                const int32_t x0 = static_cast<int32_t>(i) * columns;
                block(x0, std::min(width, x0 + columns));
            }
        },
        std::max<int64_t>(1, 32768 / std::max<int64_t>(1, static_cast<int64_t>(height) * columns)));
}

}  // namespace zamo::FxMath
