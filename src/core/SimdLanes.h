#pragma once

#include <cstdint>
#include <cstring>

#include "core/Simd.h"

// Eight-lane vector types for the kernels built twice (see Simd.h), and the
// per-lane forms of the scalar helpers they share: each lane computes
// exactly what the scalar code computes for its value.
namespace zamo::SimdLanes {

using F8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));
using U8 = uint32_t __attribute__((vector_size(32)));

// Any vector type read from memory and written back, at any alignment.
template <typename V>
ZAMO_SIMD_INLINE V LoadVector(const void* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V>
ZAMO_SIMD_INLINE void StoreVector(void* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

ZAMO_SIMD_INLINE F8 Load(const float* p) {
    F8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

ZAMO_SIMD_INLINE void Store(float* p, F8 v) { std::memcpy(p, &v, sizeof v); }

// RoundToByte of eight floats, kept as floats: clamped into 0..255 (NaN to 0)
// and rounded half to even.
ZAMO_SIMD_INLINE F8 RoundClamped(F8 v) {
    const F8 zero = {};
    const F8 top = zero + 255.0f, magic = zero + 8388608.0f;
    v = v > zero ? (v < top ? v : top) : zero;
    return (v + magic) - magic;
}

// True when every lane of a comparison's result is set.
ZAMO_SIMD_INLINE bool All(I8 mask) {
    int32_t all = -1;
    for (int i = 0; i < 8; ++i) all &= mask[i];
    return all != 0;
}

}  // namespace zamo::SimdLanes
