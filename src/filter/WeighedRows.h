#pragma once

#include <cstdint>

#include "core/Simd.h"
#include "core/SimdLanes.h"

namespace zamo::FilterLanes {

// Sums of `Vectors` vectors of eight values a step.
template <bool Round, int Vectors>
ZAMO_SIMD_INLINE void WeighBlock(const float* const* rows, const float* weights, int32_t count, int32_t j, float* out) {
    using SimdLanes::F8;
    using SimdLanes::Load;
    using SimdLanes::Store;
    F8 a[Vectors] = {};
    for (int32_t i = 0; i < count; ++i) {
        const float* p = rows[i] + j;
        const F8 w = F8{} + weights[i];
        for (int v = 0; v < Vectors; ++v) a[v] += Load(p + 8 * v) * w;
    }
    for (int v = 0; v < Vectors; ++v) Store(out + j + 8 * v, Round ? SimdLanes::RoundClamped(a[v]) : a[v]);
}

// out[j] = the sum over i < count of rows[i][j] x weights[i], added in the
// order i = 0, 1, ..., for j below `values` (a multiple of 32), rounded to a
// byte's value when Round is set: eight vectors of eight a step (four at the
// end), independent sums enough to keep both adders busy through their
// latency. Each lane adds the products the scalar loop would, in its order,
// so every SIMD build gives the same floats.
template <bool Round>
ZAMO_SIMD_INLINE void WeighRows(const float* const* rows, const float* weights, int32_t count, int32_t values,
                                float* out) {
    int32_t j = 0;
    for (; j + 64 <= values; j += 64) WeighBlock<Round, 8>(rows, weights, count, j, out);
    for (; j < values; j += 32) WeighBlock<Round, 4>(rows, weights, count, j, out);
}

}  // namespace zamo::FilterLanes
