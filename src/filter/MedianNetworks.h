#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/Simd.h"

// The comparison networks behind the 3 x 3 and 5 x 5 medians. A window's
// values are numbered i * S + j for rank i of column j (S = 2R + 1); the
// column network sorts one column (ranks 0..S-1, smallest first), the window
// network takes the S sorted columns of a window to its median, left in
// value Out. Every step works lane by lane, on bytes or on vectors of them.
namespace zamo::MedianNetworks {

// Which results of an exchange are read again.
enum class Keep : uint8_t { Both, Min, Max };

// The smaller of values A and B goes to A, the larger to B.
struct Exchange {
    uint8_t A, B;
    Keep K;
};

template <int R>
struct Network;

// The 3 x 3 window: the median is the middle of the largest of the lows, the
// middle of the middles and the smallest of the highs.
template <>
struct Network<1> {
    static constexpr int Side = 3, Out = 4;
    static constexpr Keep B = Keep::Both, L = Keep::Min, H = Keep::Max;
    static constexpr std::array<Exchange, 3> Column = {{{0, 1, B}, {1, 2, B}, {0, 1, B}}};
    static constexpr std::array<Exchange, 10> Window = {
        {{0, 1, H}, {1, 2, H}, {6, 7, L}, {6, 8, L}, {3, 4, B}, {4, 5, L}, {3, 4, H}, {2, 4, B}, {4, 6, L}, {2, 4, H}}};
};

// The 5 x 5 window. Sorting each row of ranks of the sorted columns leaves a
// table sorted both ways, in which six values lie surely below the median
// and six surely above; the median is the middle of the thirteen others.
// The network sorts the rows, then those thirteen by Batcher's odd-even
// merge, and keeps only the exchanges the median depends on and that
// exchange at all on sorted columns (116 minima and maxima in all).
template <>
struct Network<2> {
    static constexpr int Side = 5, Out = 12;
    static constexpr Keep B = Keep::Both, L = Keep::Min, H = Keep::Max;
    static constexpr std::array<Exchange, 9> Column = {
        {{0, 1, B}, {3, 4, B}, {2, 4, B}, {2, 3, B}, {0, 3, B}, {0, 2, B}, {1, 4, B}, {1, 3, B}, {1, 2, B}}};
    static constexpr std::array<Exchange, 70> Window = {{
        {0, 1, B},   {3, 4, B},   {2, 4, B},   {2, 3, H},   {0, 3, H},   {1, 4, B},   {1, 3, H},   {5, 6, B},
        {8, 9, B},   {7, 9, B},   {7, 8, B},   {5, 8, B},   {5, 7, H},   {6, 9, B},   {6, 8, B},   {6, 7, H},
        {10, 11, B}, {13, 14, B}, {12, 14, B}, {12, 13, B}, {10, 13, B}, {10, 12, H}, {11, 14, L}, {11, 13, B},
        {11, 12, B}, {15, 16, B}, {18, 19, B}, {17, 19, B}, {17, 18, B}, {15, 18, B}, {15, 17, B}, {16, 19, L},
        {16, 18, L}, {16, 17, B}, {20, 21, B}, {23, 24, B}, {22, 24, B}, {22, 23, B}, {20, 23, B}, {20, 22, B},
        {21, 24, L}, {21, 23, L}, {21, 22, L}, {9, 11, B},  {17, 20, B}, {3, 7, B},   {4, 8, B},   {11, 13, L},
        {4, 7, B},   {11, 12, B}, {16, 17, B}, {3, 9, B},   {4, 11, B},  {7, 9, B},   {8, 11, B},  {4, 7, B},
        {8, 9, B},   {11, 12, B}, {20, 21, B}, {3, 15, H},  {4, 16, H},  {7, 17, H},  {8, 20, L},  {9, 21, L},
        {9, 15, H},  {11, 16, L}, {12, 17, L}, {8, 11, H},  {12, 15, L}, {11, 12, H},
    }};
};

template <typename T>
ZAMO_SIMD_INLINE T Min(T x, T y) {
    return x < y ? x : y;
}
template <typename T>
ZAMO_SIMD_INLINE T Max(T x, T y) {
    return x < y ? y : x;
}

template <Exchange E, typename T, size_t N>
ZAMO_SIMD_INLINE void Apply(std::array<T, N>& v, size_t offset) {
    const T a = v[offset + E.A], b = v[offset + E.B];
    if constexpr (E.K != Keep::Max) v[offset + E.A] = Min(a, b);
    if constexpr (E.K != Keep::Min) v[offset + E.B] = Max(a, b);
}

// Runs the steps on v, their value numbers moved by offset; unrolled, so
// that every value is a register.
template <const auto& Steps, typename T, size_t N>
ZAMO_SIMD_INLINE void Run(std::array<T, N>& v, size_t offset = 0) {
    [&]<size_t... I>(std::index_sequence<I...>) __attribute__((always_inline)) { (Apply<Steps[I]>(v, offset), ...); }
    (std::make_index_sequence<Steps.size()>{});
}

}  // namespace zamo::MedianNetworks
