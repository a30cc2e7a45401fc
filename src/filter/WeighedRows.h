#pragma once

#include <cstdint>

#include "core/Simd.h"
#include "core/SimdLanes.h"

namespace zamo::FilterLanes {

// out[j] = the sum over i < count of rows[i][j] x weights[i], added in the
// order i = 0, 1, ..., for j below `values` (a multiple of 32), rounded to a
// byte's value when Round is set: four vectors of eight a step, enough
// independent sums to hide the adder's latency. Each lane adds the products
// the scalar loop would, in its order, so every SIMD build gives the same
// floats.
template <bool Round>
ZAMO_SIMD_INLINE void WeighRows(const float* const* rows, const float* weights, int32_t count, int32_t values,
                                float* out) {
    using SimdLanes::F8;
    using SimdLanes::Load;
    using SimdLanes::Store;
    for (int32_t j = 0; j < values; j += 32) {
        F8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        for (int32_t i = 0; i < count; ++i) {
            const float* p = rows[i] + j;
            const F8 w = F8{} + weights[i];
            a0 += Load(p) * w;
            a1 += Load(p + 8) * w;
            a2 += Load(p + 16) * w;
            a3 += Load(p + 24) * w;
        }
        if constexpr (Round) {
            a0 = SimdLanes::RoundClamped(a0);
            a1 = SimdLanes::RoundClamped(a1);
            a2 = SimdLanes::RoundClamped(a2);
            a3 = SimdLanes::RoundClamped(a3);
        }
        Store(out + j, a0);
        Store(out + j + 8, a1);
        Store(out + j + 16, a2);
        Store(out + j + 24, a3);
    }
}

}  // namespace zamo::FilterLanes
