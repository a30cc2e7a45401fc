// The two blurs of premultiplied values (each colour byte / 255 times alpha
// / 255, alpha / 255): the gaussian, horizontal then vertical with the
// edges repeated, and the box, vertical then horizontal with the window cut
// at the edges. Each output is the sum over its window, in window order, of
// value times weight, in single precision; the vector loops add the same
// products in the same order per value (no contraction), so the result is
// the same to the byte on every SIMD level and for every split into bands.
//
// Both run over a region of the source and read only as far around it as
// the window reaches: bands of the region's rows, each with its own
// premultiplied rows and first pass, so a selection costs its bounds and
// the whole layer needs no grid of its size per pass.
#include <immintrin.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/Parallel.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"
#include "document/Layer.h"
#include "filter/ColorModeOps.h"
#include "filter/FilterOps.h"
#include "filter/RegionFilters.h"
#include "filter/WeighedRows.h"

// GCC's builtins for AVX2 instructions, in the inline helpers that the AVX2
// loops take in. Clang asks for the helper itself to be built for AVX2, so
// there the helpers keep their generic forms, which give the same values.
#if ZAMO_HAS_AVX2_BUILD && !defined(__clang__)
#define ZAMO_AVX2_BUILTINS 1
#else
#define ZAMO_AVX2_BUILTINS 0
#endif

namespace zamo::ColorModeOps {

namespace {

using SimdLanes::F8;
using SimdLanes::I8;
using SimdLanes::Load;
using SimdLanes::LoadVector;
using SimdLanes::Store;
using SimdLanes::StoreVector;
using U8x8 = uint8_t __attribute__((vector_size(8)));
using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U16x16 = uint16_t __attribute__((vector_size(32)));

// Pixels per step of the vector loops: four vectors of two pixels. Rows of
// the first pass are padded to a multiple of it.
constexpr int32_t Block = 8;

int32_t RoundUp(int32_t v, int32_t step) { return (v + step - 1) / step * step; }

// The sums of the gaussian's passes, unrounded (values a multiple of 32).
ZAMO_SIMD_INLINE void WeighImpl(const float* const* rows, const float* weights, int32_t count, size_t n, float* out) {
    FilterLanes::WeighRows<false>(rows, weights, count, static_cast<int32_t>(n), out);
}

// The premultiplied values of `count` pixels: value / 255 times alpha /
// 255, and alpha / 255. Two pixels a vector.
ZAMO_SIMD_INLINE void PremultiplyImpl(const uint8_t* pixels, int32_t count, float* out) {
    const I8 alphaLane = {0, 0, 0, -1, 0, 0, 0, -1};
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const F8 v =
            __builtin_convertvector(__builtin_convertvector(LoadVector<U8x8>(pixels + 4 * i), I8), F8) / 255.0f;
        const F8 a = __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7);
        Store(out + 4 * i, alphaLane ? v : v * a);
    }
    for (; i < count; ++i) {
        const uint8_t* p = pixels + 4 * i;
        const float a = p[3] / 255.0f;
        for (int c = 0; c < 3; ++c) out[4 * i + c] = p[c] / 255.0f * a;
        out[4 * i + 3] = a;
    }
}

// The bytes of `count` premultiplied pixels (see UnpremultiplyGammaPixel),
// four a step in two vectors, narrowed through 16 bits as whole vectors.
ZAMO_SIMD_INLINE I8 UnpremultiplyTwo(const float* values) {
    const I8 alphaLane = {0, 0, 0, -1, 0, 0, 0, -1};
    const F8 g = Load(values);
    const F8 a = __builtin_shufflevector(g, g, 3, 3, 3, 3, 7, 7, 7, 7);
    const F8 colour = a > 0 ? SimdLanes::RoundClamped(g / a * 255.0f) : F8{};
    return __builtin_convertvector(alphaLane ? SimdLanes::RoundClamped(a * 255.0f) : colour, I8);
}

// Four pixels' values 0..255, two pixels a vector, as sixteen bytes,
// narrowed through 16 bits as whole vectors.
template <bool Wide = false>
ZAMO_SIMD_INLINE void NarrowFour(I8 low, I8 high, uint8_t* out) {
#if ZAMO_AVX2_BUILTINS
    // Under AVX2 the packs work within each half, putting pixels 0 and 2
    // in the low half and 1 and 3 in the high one; one permutation gathers
    // them in order.
    if constexpr (Wide) {
        using S16 = short __attribute__((vector_size(32)));
        const S16 words = reinterpret_cast<S16>(__builtin_ia32_packusdw256(low, high));
        const I8 bytes = reinterpret_cast<I8>(__builtin_ia32_packuswb256(words, words));
        const I8 order = __builtin_ia32_permvarsi256(bytes, I8{0, 4, 1, 5, 0, 4, 1, 5});
        StoreVector(out, __builtin_shufflevector(order, order, 0, 1, 2, 3));
        return;
    }
#endif
    const U16x8 a = __builtin_convertvector(low, U16x8), b = __builtin_convertvector(high, U16x8);
    const U16x16 words = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    StoreVector(out, __builtin_convertvector(words, U8x16));
}

ZAMO_SIMD_INLINE void UnpremultiplyImpl(const float* values, int32_t count, uint8_t* out) {
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        NarrowFour(UnpremultiplyTwo(values + 4 * i), UnpremultiplyTwo(values + 4 * i + 8), out + 4 * i);
    for (; i < count; ++i) {
        const float* v = values + 4 * i;
        UnpremultiplyGammaPixel({v[0], v[1], v[2], v[3]}, out + 4 * i);
    }
}

// The three loops built for each SIMD level.
struct Lanes {
    void (*Weigh)(const float* const*, const float*, int32_t, size_t, float*);
    void (*Premultiply)(const uint8_t*, int32_t, float*);
    void (*Unpremultiply)(const float*, int32_t, uint8_t*);
};

void WeighBaseline(const float* const* rows, const float* weights, int32_t count, size_t n, float* out) {
    WeighImpl(rows, weights, count, n, out);
}
void PremultiplyBaseline(const uint8_t* pixels, int32_t count, float* out) { PremultiplyImpl(pixels, count, out); }
void UnpremultiplyBaseline(const float* values, int32_t count, uint8_t* out) { UnpremultiplyImpl(values, count, out); }
ZAMO_TARGET_AVX2 void WeighAvx2(const float* const* rows, const float* weights, int32_t count, size_t n, float* out) {
    WeighImpl(rows, weights, count, n, out);
}
ZAMO_TARGET_AVX2 void PremultiplyAvx2(const uint8_t* pixels, int32_t count, float* out) {
    PremultiplyImpl(pixels, count, out);
}
ZAMO_TARGET_AVX2 void UnpremultiplyAvx2(const float* values, int32_t count, uint8_t* out) {
    UnpremultiplyImpl(values, count, out);
}

const Lanes& ActiveLanes() {
    static constexpr Lanes baseline{WeighBaseline, PremultiplyBaseline, UnpremultiplyBaseline};
    static constexpr Lanes avx2{WeighAvx2, PremultiplyAvx2, UnpremultiplyAvx2};
    return ActiveSimdLevel() == SimdLevel::Avx2 ? avx2 : baseline;
}

// The premultiplied values of the source row y from column x0 on, `count`
// pixels, each column clamped into the row.
void Premultiply(const Lanes& lanes, ConstRgbaView source, int32_t y, int64_t x0, int32_t count, float* out) {
    const uint8_t* row = source.Row(y, 0, source.Width).data();
    const int64_t w = source.Width;
    // The columns inside the row, then those clamped to either edge.
    const auto inside0 = static_cast<int32_t>(std::clamp<int64_t>(-x0, 0, count));
    const auto inside1 = static_cast<int32_t>(std::clamp<int64_t>(w - x0, inside0, count));
    if (inside1 > inside0) lanes.Premultiply(row + 4 * (x0 + inside0), inside1 - inside0, out + 4 * inside0);
    for (int32_t i = 0; i < inside0; ++i) lanes.Premultiply(row, 1, out + 4 * i);
    for (int32_t i = inside1; i < count; ++i) lanes.Premultiply(row + 4 * (w - 1), 1, out + 4 * i);
}

// A buffer the loops fill whole before reading it.
std::unique_ptr<float[]> Floats(size_t count) { return std::unique_ptr<float[]>(new float[count]); }

// The box blur in exact integer sums. Over a window of premultiplied
// values every weight is the same, so the blurred colour is the window's
// sum of colour x alpha over its sum of alpha, and the blurred alpha the sum
// of alpha over the pixel count: integer sums, kept by running totals
// whatever the radius, and one division each rounded exactly, half to
// even (see RoundedQuotients and FinishImpl). That is the
// real-valued result; the two float passes of the definition round on the
// way and land a level off it where the ratio lies within their error of a
// half. The sums are 32-bit where every window's total fits in 31 bits
// (radius up to 90), else 64-bit; the running totals wrap, as only their
// differences, each a window's total, are read.
using D4 = double __attribute__((vector_size(32)));
using I4 = int64_t __attribute__((vector_size(32)));
using I32x4 = int32_t __attribute__((vector_size(16)));
template <typename Sum>
struct Lanes4Of;
template <>
struct Lanes4Of<uint32_t> {
    using Type = uint32_t __attribute__((vector_size(16)));
};
template <>
struct Lanes4Of<uint64_t> {
    using Type = uint64_t __attribute__((vector_size(32)));
};
template <typename Sum>
using Lanes4 = typename Lanes4Of<Sum>::Type;

// A pixel's colour bytes times its alpha, and its alpha.
template <typename Sum>
ZAMO_SIMD_INLINE Lanes4<Sum> Weighted(const uint8_t* p) {
    using V = Lanes4<Sum>;
    const V v = {p[0], p[1], p[2], p[3]};
    const V alphaLane = {0, 0, 0, static_cast<Sum>(-1)};
    const V a = V{} + static_cast<Sum>(p[3]);
    return (v & alphaLane) | (v * a & ~alphaLane);
}

// Unsigned lanes widened to twice their width, as one instruction each
// under AVX2 (GCC's generic conversion splits them into halves there).
template <bool Wide>
ZAMO_SIMD_INLINE U16x16 Widen(U8x16 v) {
#if ZAMO_AVX2_BUILTINS
    if constexpr (Wide) {
        using C16 = char __attribute__((vector_size(16)));
        return reinterpret_cast<U16x16>(__builtin_ia32_pmovzxbw256(reinterpret_cast<C16>(v)));
    }
#endif
    return __builtin_convertvector(v, U16x16);
}
using U32x8 = uint32_t __attribute__((vector_size(32)));
template <bool Wide>
ZAMO_SIMD_INLINE U32x8 Widen(U16x8 v) {
#if ZAMO_AVX2_BUILTINS
    if constexpr (Wide) {
        using S8 = short __attribute__((vector_size(16)));
        return reinterpret_cast<U32x8>(__builtin_ia32_pmovzxwd256(reinterpret_cast<S8>(v)));
    }
#endif
    return __builtin_convertvector(v, U32x8);
}

// Four pixels' weighted values from 32 bytes at p: the products fit 16
// bits, so the bytes widen to 16-bit lanes, multiply there and widen again,
// two pixels a vector.
template <bool Wide>
ZAMO_SIMD_INLINE std::pair<U32x8, U32x8> WeightedFour(const uint8_t* p) {
    const U16x16 alphaLane = {0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};
    const U16x16 v = Widen<Wide>(LoadVector<U8x16>(p));
    const U16x16 a = __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const U16x16 weighted = (v & alphaLane) | (v * a & ~alphaLane);
    return {Widen<Wide>(U16x8(__builtin_shufflevector(weighted, weighted, 0, 1, 2, 3, 4, 5, 6, 7))),
            Widen<Wide>(U16x8(__builtin_shufflevector(weighted, weighted, 8, 9, 10, 11, 12, 13, 14, 15)))};
}

// columns[4 i + c] plus or minus the weighted values of the row's pixel i.
// Four pixels a step for 32-bit sums.
template <typename Sum, bool Wide>
ZAMO_SIMD_INLINE void AddRowImpl(const uint8_t* row, size_t cols, bool subtract, Sum* columns) {
    using V = Lanes4<Sum>;
    size_t i = 0;
    if constexpr (sizeof(Sum) == 4) {
        for (; i + 4 <= cols; i += 4) {
            const auto [low, high] = WeightedFour<Wide>(row + 4 * i);
            const U32x8 c0 = LoadVector<U32x8>(columns + 4 * i), c1 = LoadVector<U32x8>(columns + 4 * i + 8);
            StoreVector(columns + 4 * i, subtract ? c0 - low : c0 + low);
            StoreVector(columns + 4 * i + 8, subtract ? c1 - high : c1 + high);
        }
    }
    for (; i < cols; ++i) {
        const V c = LoadVector<V>(columns + 4 * i), v = Weighted<Sum>(row + 4 * i);
        StoreVector(columns + 4 * i, subtract ? c - v : c + v);
    }
}

// The window moves down a row: columns gain the weighted values of the
// entering row and lose those of the leaving one, in one pass over them.
template <typename Sum, bool Wide>
ZAMO_SIMD_INLINE void SlideImpl(const uint8_t* entering, const uint8_t* leaving, size_t cols, Sum* columns) {
    using V = Lanes4<Sum>;
    size_t i = 0;
    if constexpr (sizeof(Sum) == 4) {
        for (; i + 4 <= cols; i += 4) {
            const auto [inLow, inHigh] = WeightedFour<Wide>(entering + 4 * i);
            const auto [outLow, outHigh] = WeightedFour<Wide>(leaving + 4 * i);
            StoreVector(columns + 4 * i, LoadVector<U32x8>(columns + 4 * i) + inLow - outLow);
            StoreVector(columns + 4 * i + 8, LoadVector<U32x8>(columns + 4 * i + 8) + inHigh - outHigh);
        }
    }
    for (; i < cols; ++i)
        StoreVector(columns + 4 * i,
                    LoadVector<V>(columns + 4 * i) + Weighted<Sum>(entering + 4 * i) - Weighted<Sum>(leaving + 4 * i));
}

// A window's total as doubles, exactly.
template <typename Sum>
ZAMO_SIMD_INLINE D4 ToDoubles(Lanes4<Sum> v) {
    if constexpr (sizeof(Sum) == 4)
        return __builtin_convertvector(reinterpret_cast<I32x4>(v), D4);
    else
        return __builtin_convertvector(v, D4);
}

// 1 / q to within 1.5 x 2^-12 of its value: the processor's reciprocal
// estimate, eight lanes at once under AVX2 and four at a time below. Its
// bits differ between processors, never by more than that.
template <bool Wide>
ZAMO_SIMD_INLINE F8 ReciprocalEstimates(F8 q) {
#if ZAMO_AVX2_BUILTINS
    if constexpr (Wide) {
        return __builtin_ia32_rcpps256(q);
    } else {
        using F4 = float __attribute__((vector_size(16)));
        const F4 low = __builtin_ia32_rcpps(__builtin_shufflevector(q, q, 0, 1, 2, 3));
        const F4 high = __builtin_ia32_rcpps(__builtin_shufflevector(q, q, 4, 5, 6, 7));
        return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
#else
    return 1.0f / q;
#endif
}

// The quotients p / q of two pixels' window totals rounded to the nearest
// integer, half to even, for 0 <= p < 2^31 and 0 < q < 2^31 / 255 with
// p / q at most 255. p times the estimate of 1 / q lies within 255 x
// (1.5 x 2^-12 + 2^-23) < 0.1 of the real quotient, so rounding it names
// the result or a neighbour, and the remainder of the candidate, exact in
// wrapping 32-bit lanes since it is smaller than 2 q, moves it up or down
// a level, a tie to the even side.
template <bool Wide>
ZAMO_SIMD_INLINE I8 RoundedQuotients(I8 p, I8 q) {
    using SimdLanes::U8;
    const F8 estimate = __builtin_convertvector(p, F8) * ReciprocalEstimates<Wide>(__builtin_convertvector(q, F8));
    const I8 n = __builtin_convertvector(estimate + 0.5f, I8);
    const I8 twice =
        reinterpret_cast<I8>((reinterpret_cast<U8>(p) - reinterpret_cast<U8>(n) * reinterpret_cast<U8>(q)) << 1);
    const I8 odd = (n & 1) != 0;
    const I8 up = twice > q || (twice == q && odd), down = twice < -q || (twice == -q && odd);
    return n - up + down;
}

// The same for p < 2^24 and q < 2^16, in fewer steps. Both convert
// exactly and the float division rounds the real quotient once, by at most
// half a unit in the last place: 2^-17 below 256. A real quotient that is
// not a half lies at least 1 / 2q > 2^-17 from every half, so its float
// stays on the same side of each; one that is a half is a float itself.
// Adding 2^23 then rounds to the integer nearest, half to even.
ZAMO_SIMD_INLINE I8 RoundedSmallQuotients(I8 p, I8 q) {
    const F8 magic = F8{} + 8388608.0f;
    const F8 quotient = __builtin_convertvector(p, F8) / __builtin_convertvector(q, F8);
    return __builtin_convertvector((quotient + magic) - magic, I8);
}

// Two pixels' colour totals over their alpha totals and alpha totals over
// their pixel counts, rounded (32-bit sums; Small where every window's
// totals fit RoundedSmallQuotients).
template <bool Wide, bool Small>
ZAMO_SIMD_INLINE I8 Ratios(I8 p, I8 counts) {
    const I8 alphaLane = {0, 0, 0, -1, 0, 0, 0, -1};
    // No alpha in the window: no colour either, so any divisor gives 0.
    const I8 alpha = __builtin_shufflevector(p, p, 3, 3, 3, 3, 7, 7, 7, 7);
    const I8 q = alphaLane ? counts : (alpha > 1 ? alpha : I8{} + 1);
    if constexpr (Small)
        return RoundedSmallQuotients(p, q);
    else
        return RoundedQuotients<Wide>(p, q);
}

// The output row: running totals of the column sums, then per pixel the
// totals over its window of columns, cut at the row's edges, and the ratios.
template <typename Sum, bool Wide, bool Small>
ZAMO_SIMD_INLINE void FinishImpl(const Sum* columns, Sum* running, size_t cols, int32_t rows, int32_t x0, int32_t r,
                                 int32_t w, int32_t regionX0, int32_t count, uint8_t* out) {
    using V = Lanes4<Sum>;
    V total = {};
    StoreVector(running, total);
    // Two columns a step, the total moving by their sum: half the chain of
    // dependent additions.
    size_t k = 0;
    for (; k + 2 <= cols; k += 2) {
        const V a = LoadVector<V>(columns + 4 * k), b = LoadVector<V>(columns + 4 * k + 4);
        StoreVector(running + 4 * (k + 1), total + a);
        total += a + b;
        StoreVector(running + 4 * (k + 2), total);
    }
    for (; k < cols; ++k) {
        total += LoadVector<V>(columns + 4 * k);
        StoreVector(running + 4 * (k + 1), total);
    }
    // The window's totals and its pixel count.
    const auto window = [&](int32_t i) __attribute__((always_inline)) {
        const int32_t x = regionX0 + i;
        const int32_t left = std::max(0, x - r), right = std::min(w, x + r + 1);
        const V sum = LoadVector<V>(running + 4 * static_cast<size_t>(right - x0)) -
                      LoadVector<V>(running + 4 * static_cast<size_t>(left - x0));
        return std::pair{sum, rows * (right - left)};
    };
    // Pixels i and j, colour over the alpha total and alpha over the count.
    const auto two = [&](int32_t i, int32_t j) __attribute__((always_inline)) {
        const auto [a, countA] = window(i);
        const auto [b, countB] = window(j);
        if constexpr (sizeof(Sum) == 4) {
            const I8 p = reinterpret_cast<I8>(__builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7));
            return Ratios<Wide, Small>(p, I8{countA, countA, countA, countA, countB, countB, countB, countB});
        } else {
            // A ratio of integers below 2^53 rounds exactly in double
            // precision; adding 2^52 rounds it half to even.
            const I4 alphaLane = {0, 0, 0, -1};
            const D4 magic = D4{} + 4503599627370496.0;
            const auto ratio = [&](V sum, int32_t pixels) __attribute__((always_inline)) {
                const D4 d = ToDoubles<Sum>(sum);
                const D4 by = alphaLane ? D4{} + static_cast<double>(pixels) : D4{} + d[3];
                return __builtin_convertvector(d[3] > 0 ? ((d / by) + magic) - magic : D4{}, I32x4);
            };
            const I32x4 x = ratio(a, countA), y = ratio(b, countB);
            return __builtin_shufflevector(x, y, 0, 1, 2, 3, 4, 5, 6, 7);
        }
    };
    int32_t i = 0;
    if constexpr (sizeof(Sum) == 4) {
        // Pixels whose whole window lies inside the row: the same count, and
        // two pixels' totals in one subtraction of neighbouring running totals.
        const int32_t inside0 = std::clamp(r - regionX0, 0, count), inside1 = std::clamp(w - r - regionX0, 0, count);
        for (; i < inside0 && i + 4 <= count; i += 4) NarrowFour<Wide>(two(i, i + 1), two(i + 2, i + 3), out + 4 * i);
        const I8 counts = I8{} + rows * (2 * r + 1);
        const auto inside = [&](int32_t k) __attribute__((always_inline)) {
            using U32x8 = uint32_t __attribute__((vector_size(32)));
            const Sum* left = running + 4 * static_cast<size_t>(regionX0 + k - r - x0);
            const U32x8 sum = LoadVector<U32x8>(left + 4 * static_cast<size_t>(2 * r + 1)) - LoadVector<U32x8>(left);
            return Ratios<Wide, Small>(reinterpret_cast<I8>(sum), counts);
        };
        for (; i + 4 <= inside1; i += 4) NarrowFour<Wide>(inside(i), inside(i + 2), out + 4 * i);
    }
    for (; i + 4 <= count; i += 4) NarrowFour<Wide>(two(i, i + 1), two(i + 2, i + 3), out + 4 * i);
    for (; i < count; ++i) {
        const I8 bytes = two(i, i);
        for (int c = 0; c < 4; ++c) out[4 * i + c] = static_cast<uint8_t>(bytes[c]);
    }
}

// Finish for every window, and for windows whose totals are small (see
// RoundedSmallQuotients).
template <typename Sum>
struct BoxLanes {
    using FinishFn = void (*)(const Sum*, Sum*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*);
    void (*AddRow)(const uint8_t*, size_t, bool, Sum*);
    void (*Slide)(const uint8_t*, const uint8_t*, size_t, Sum*);
    FinishFn Finish, FinishSmall;
};

template <typename Sum>
void AddRowBaseline(const uint8_t* row, size_t cols, bool subtract, Sum* columns) {
    AddRowImpl<Sum, false>(row, cols, subtract, columns);
}
template <typename Sum>
void SlideBaseline(const uint8_t* entering, const uint8_t* leaving, size_t cols, Sum* columns) {
    SlideImpl<Sum, false>(entering, leaving, cols, columns);
}
template <typename Sum>
ZAMO_TARGET_AVX2 void SlideAvx2(const uint8_t* entering, const uint8_t* leaving, size_t cols, Sum* columns) {
    SlideImpl<Sum, true>(entering, leaving, cols, columns);
}
template <typename Sum, bool Small>
void FinishBaseline(const Sum* columns, Sum* running, size_t cols, int32_t rows, int32_t x0, int32_t r, int32_t w,
                    int32_t regionX0, int32_t count, uint8_t* out) {
    FinishImpl<Sum, false, Small>(columns, running, cols, rows, x0, r, w, regionX0, count, out);
}
template <typename Sum>
ZAMO_TARGET_AVX2 void AddRowAvx2(const uint8_t* row, size_t cols, bool subtract, Sum* columns) {
    AddRowImpl<Sum, true>(row, cols, subtract, columns);
}
template <typename Sum, bool Small>
ZAMO_TARGET_AVX2 void FinishAvx2(const Sum* columns, Sum* running, size_t cols, int32_t rows, int32_t x0, int32_t r,
                                 int32_t w, int32_t regionX0, int32_t count, uint8_t* out) {
    FinishImpl<Sum, true, Small>(columns, running, cols, rows, x0, r, w, regionX0, count, out);
}

template <typename Sum>
const BoxLanes<Sum>& ActiveBoxLanes() {
    // 64-bit sums are never small.
    constexpr bool narrow = sizeof(Sum) == 4;
    static constexpr BoxLanes<Sum> baseline{AddRowBaseline<Sum>, SlideBaseline<Sum>, FinishBaseline<Sum, false>,
                                            FinishBaseline<Sum, narrow>};
    static constexpr BoxLanes<Sum> avx2{AddRowAvx2<Sum>, SlideAvx2<Sum>, FinishAvx2<Sum, false>,
                                        FinishAvx2<Sum, narrow>};
    return ActiveSimdLevel() == SimdLevel::Avx2 ? avx2 : baseline;
}

// The region's rows cut into bands for the pool: each band's first pass
// also covers the reach above and below it, so bands are at least twice the
// reach tall, and a region with little work is one band.
int32_t Bands(PixelRect region, int64_t reach) {
    const int64_t rows = region.Height();
    const int64_t work = rows * region.Width() * (2 * reach + 1);
    const int64_t byRows = rows / std::max<int64_t>(32, 2 * reach);
    return static_cast<int32_t>(std::clamp<int64_t>(std::min(byRows, work / (1 << 18)), 1, 4 * CoreCount()));
}

template <typename BandFn>
void ForEachBand(PixelRect region, int64_t reach, BandFn band) {
    const int32_t bands = Bands(region, reach);
    const int64_t rows = region.Height();
    ParallelFor(0, bands, [&](int64_t first, int64_t last) {
        for (int64_t b = first; b < last; ++b)
            band(static_cast<int32_t>(region.Y0 + b * rows / bands),
                 static_cast<int32_t>(region.Y0 + (b + 1) * rows / bands));
    });
}

float GammaBlurSigma(const JsonValue* parameters) {
    const float sigma = GetFloat("radius", 2, parameters);
    return std::isnan(sigma) || sigma < 0.1f ? 0.1f : std::min(sigma, FilterOps::MaxGaussianSigma);
}

// The box radius, or none for one that leaves the layer unchanged.
std::optional<uint32_t> GammaBoxRadius(const JsonValue* parameters) {
    const uint32_t radius = GetUInt("radius", 3, parameters);
    if (radius == 0 || radius > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return radius;
}

void CopyRegion(ConstRgbaView source, PixelRect region, RgbaView destination) {
    for (int32_t y = region.Y0; y < region.Y1; ++y) {
        const auto from = source.Row(y, region.X0, region.X1);
        std::copy(from.begin(), from.end(), destination.Row(y - region.Y0, 0, destination.Width).begin());
    }
}

}  // namespace

int64_t GaussianBlurGammaReach(const JsonValue* parameters) {
    return GenerateGaussianKernel(GammaBlurSigma(parameters)).second;
}

int64_t BoxBlurGammaReach(const JsonValue* parameters) { return GammaBoxRadius(parameters).value_or(0); }

void GaussianBlurGammaRegion(ConstRgbaView source, PixelRect region, RgbaView destination,
                             const JsonValue* parameters) {
    const auto [kernel, r] = GenerateGaussianKernel(GammaBlurSigma(parameters));
    if (region.IsEmpty()) return;
    const int32_t h = source.Height, rw = static_cast<int32_t>(region.Width());
    const int32_t taps = 2 * r + 1;
    const size_t values = 4 * static_cast<size_t>(RoundUp(rw, Block));
    ForEachBand(region, r, [&, &kernel = kernel, r = r](int32_t y0, int32_t y1) {
        // The horizontal pass of the rows the band's vertical windows span,
        // each from its row premultiplied with the reach on both sides.
        const int32_t first = std::max(0, y0 - r), last = std::min(h, y1 + r);
        const Lanes& lanes = ActiveLanes();
        const auto padded = Floats(values + 8 * static_cast<size_t>(r)), across = Floats(values * (last - first)),
                   out = Floats(values);
        std::vector<const float*> rows(taps);
        for (int32_t y = first; y < std::min<int64_t>(last, first + RegionFilters::RowsAhead); ++y)
            RegionFilters::PrefetchRow(source, y, std::max(0, region.X0 - r), std::min(source.Width, region.X1 + r));
        for (int32_t y = first; y < last; ++y) {
            if (y + RegionFilters::RowsAhead < last)
                RegionFilters::PrefetchRow(source, y + RegionFilters::RowsAhead, std::max(0, region.X0 - r),
                                           std::min(source.Width, region.X1 + r));
            Premultiply(lanes, source, y, int64_t{region.X0} - r, static_cast<int32_t>(values / 4) + 2 * r,
                        padded.get());
            for (int32_t j = 0; j < taps; ++j) rows[j] = padded.get() + 4 * static_cast<size_t>(j);
            lanes.Weigh(rows.data(), kernel.data(), taps, values, across.get() + (y - first) * values);
        }
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t j = 0; j < taps; ++j)
                rows[j] = across.get() + (std::clamp(y + j - r, 0, h - 1) - first) * values;
            lanes.Weigh(rows.data(), kernel.data(), taps, values, out.get());
            lanes.Unpremultiply(out.get(), rw, destination.Row(y - region.Y0, 0, rw).data());
        }
    });
}

void BoxBlurGammaRegion(ConstRgbaView source, PixelRect region, RgbaView destination, const JsonValue* parameters) {
    const std::optional<uint32_t> radius = GammaBoxRadius(parameters);
    if (region.IsEmpty()) return;
    if (!radius) return CopyRegion(source, region, destination);
    const int32_t w = source.Width, h = source.Height, rw = static_cast<int32_t>(region.Width());
    // A window wider than the image is the whole row or column either way.
    const int32_t r = static_cast<int32_t>(std::min<uint32_t>(*radius, static_cast<uint32_t>(std::max(w, h))));
    // The columns the horizontal windows span.
    const int32_t x0 = std::max(0, region.X0 - r), x1 = std::min(w, region.X1 + r);
    const auto cols = static_cast<size_t>(x1 - x0);
    const auto largest =
        static_cast<uint64_t>(std::min(2 * int64_t{r} + 1, int64_t{w}) * std::min(2 * int64_t{r} + 1, int64_t{h}));
    // Colour totals below 2^24 and alpha totals below 2^16.
    const bool small = 255 * 255 * largest < (uint64_t{1} << 24) && 255 * largest < (uint64_t{1} << 16);
    const auto run = [&](auto zero) {
        using Sum = decltype(zero);
        ForEachBand(region, r, [&](int32_t y0, int32_t y1) {
            const BoxLanes<Sum>& lanes = ActiveBoxLanes<Sum>();
            const auto finish = small ? lanes.FinishSmall : lanes.Finish;
            // Per column, the sums over the rows of the current vertical
            // window; along a row, their running totals after a zero pixel.
            const std::unique_ptr<Sum[]> columns(new Sum[4 * cols]()), running(new Sum[4 * (cols + 1)]);
            int32_t top = std::max(0, y0 - r), bottom = top;
            RegionFilters::PrefetchArea(source, {x0, top, x1, std::min(h, y1 + r)});
            for (int32_t y = y0; y < y1; ++y) {
                const int32_t lo = std::max(0, y - r), hi = std::min(h, y + r + 1);
                for (int64_t ahead = bottom + RegionFilters::RowsAhead; ahead < hi + RegionFilters::RowsAhead; ++ahead)
                    RegionFilters::PrefetchRow(source, ahead, x0, x1);
                for (; bottom < hi && top < lo; ++bottom, ++top)
                    lanes.Slide(source.Row(bottom, x0, x1).data(), source.Row(top, x0, x1).data(), cols, columns.get());
                for (; bottom < hi; ++bottom)
                    lanes.AddRow(source.Row(bottom, x0, x1).data(), cols, false, columns.get());
                for (; top < lo; ++top) lanes.AddRow(source.Row(top, x0, x1).data(), cols, true, columns.get());
                finish(columns.get(), running.get(), cols, hi - lo, x0, r, w, region.X0, rw,
                       destination.Row(y - region.Y0, 0, rw).data());
            }
        });
    };
    if (255 * 255 * largest < (uint64_t{1} << 31))
        run(uint32_t{});
    else
        run(uint64_t{});
}

void ApplyGaussianBlurGamma(Layer& layer, const JsonValue* parameters) {
    RegionFilters::FilterWholeLayer(layer, [parameters](ConstRgbaView source, PixelRect region, RgbaView out) {
        GaussianBlurGammaRegion(source, region, out, parameters);
    });
}

void ApplyBoxBlurGamma(Layer& layer, const JsonValue* parameters) {
    if (!GammaBoxRadius(parameters)) return;
    RegionFilters::FilterWholeLayer(layer, [parameters](ConstRgbaView source, PixelRect region, RgbaView out) {
        BoxBlurGammaRegion(source, region, out, parameters);
    });
}

}  // namespace zamo::ColorModeOps
