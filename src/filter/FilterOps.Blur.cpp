// The Gaussian blur and the unsharp mask built on it.
//
// The blur runs in tiles of columns by rows, each on one thread: the
// horizontal pass of each source row of the tile (plus the kernel's reach)
// goes into a ring of rows held in the cache, and the vertical pass reads the
// ring. Each pass rounds to a byte, so the vertical pass reads the bytes of
// the horizontal one.
//
// Kernels whose weights round to multiples of 2^-15 with a total error of at
// most an eighth of a level (sigma up to about 7) run in fixed point: the
// weights are those integers (the centre takes what makes them sum to 2^15),
// every sum is exact in 32 bits and rounds half up, so folding the two taps
// at the same distance from the centre into one product changes nothing.
// Wider kernels sum their float weights tap by tap in the kernel's order. On
// either path the result is the same to the byte on every SIMD level and for
// every tiling, and each pass is within one level of the real-valued
// weighted sum of its input.
#include <immintrin.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"
#include "document/Layer.h"
#include "filter/FilterOps.h"
#include "filter/RegionFilters.h"
#include "filter/WeighedRows.h"

namespace zamo {

namespace {

using SimdLanes::F8;
using SimdLanes::Load;
using SimdLanes::RoundClamped;
using SimdLanes::Store;
// Floats per register block: four vectors of eight, enough independent sums
// to hide the adder's latency. Rows are padded to a multiple of it, which is
// also a multiple of the fixed-point kernels' sixteen values.
constexpr int32_t Block = 32;
constexpr int32_t WeightBits = 15;

int32_t RoundUp(int32_t v, int32_t step) { return (v + step - 1) / step * step; }

struct GaussianKernel {
    std::vector<float> Taps;
    int32_t K = 1;
    // The fixed-point form, when it is exact enough: per pair p of folded
    // distances (2p, 2p + 1 from the left end, the centre k counted as the
    // fold of itself with itself at half its weight) the two 16-bit weights
    // packed low, high. Empty for the float form.
    std::vector<int32_t> Pairs;
    // The float form's taps for the vertical pass's runs (FloatRowRunImpl):
    // for each row i of a run's 2k + RunRows rows, the tap it is of each
    // output o of the run, i - o, or 0 where it is none.
    std::vector<float> RunTaps;
    // The float form's taps for the horizontal pass (FloatAcrossImpl): for
    // each step s of its 2k + 2 AcrossBlocks - 1 steps, the tap s - 2b of
    // each block b, or 0 where it is none.
    std::vector<float> AcrossTaps;
};

// RunRows neighbouring outputs of the vertical pass at once: out[o] from
// rows o .. o + 2k of `rows`, each summed in the kernel's order as
// FloatRowsImpl sums it, so the values are the same; each row read serves
// every output it is a tap of, which cuts what the pass reads from the ring
// (held in the per-core cache, not the nearest) to a sixth. A row that is
// no tap of an output is left out of its sum. Two vectors of eight values
// per output a step keep twelve independent sums.
constexpr int32_t RunRows = 6;
constexpr int32_t RunVectors = 2;

// The horizontal pass of AcrossRows rows at once, in blocks of AcrossBlocks
// vectors of eight values: value j + 8b + lane of a block at j takes its
// tap t from the row's values at 4t on, so the load of the values at j + 4s
// serves tap s - 2b of every block b, and each tap's weight serves every
// row. Steps where a block has no tap leave it out, as in the runs.
constexpr int32_t AcrossRows = 2;
constexpr int32_t AcrossBlocks = 4;

GaussianKernel MakeKernel(float radius) {
    // NaN counts as the smallest sigma; huge radii are bounded so the kernel
    // cannot exhaust memory.
    const float sigma = std::isnan(radius) || radius < 0.1f ? 0.1f : std::min(radius, FilterOps::MaxGaussianSigma);
    GaussianKernel kernel;
    const int32_t k = kernel.K = std::max(1, static_cast<int32_t>(std::ceil(3.0f * sigma)));
    kernel.Taps.resize(static_cast<size_t>(2 * k + 1));
    float total = 0.0f;
    for (int32_t i = 0; i <= 2 * k; ++i) {
        const float t = static_cast<float>(i - k) / sigma;
        kernel.Taps[i] = std::exp(-0.5f * t * t);
        total += kernel.Taps[i];
    }
    for (float& weight : kernel.Taps) weight /= total;

    // The taps are symmetric: q[i] serves taps i and 2k - i. The centre is
    // even (2^15 less twice the others), or 2^15 - 2 for the tiniest sigmas,
    // so that half of it is a 16-bit weight of the folded centre.
    constexpr int32_t one = 1 << WeightBits;
    std::vector<int32_t> q(static_cast<size_t>(k) + 1);
    int64_t sides = 0;
    for (int32_t i = 0; i < k; ++i) sides += 2 * (q[i] = static_cast<int32_t>(std::lround(kernel.Taps[i] * one)));
    q[k] = std::min<int32_t>(one - 2, static_cast<int32_t>(one - sides));
    double error = 0;
    for (int32_t i = 0; i <= 2 * k; ++i)
        error += std::abs(static_cast<double>(q[std::min(i, 2 * k - i)]) / one - kernel.Taps[i]);
    if (q[k] < 0 || 255.0 * error > 0.125) {
        // Each weight but the centre's is off by at most 2^-16 and the
        // centre by their sum, so this takes 2k > 2^12 / 255: at least 19
        // taps, more than the runs and blocks share out at their ends.
        const int32_t taps = 2 * k + 1;
        assert(taps >= 2 * RunRows && taps >= 2 * (AcrossBlocks - 1));
        // Tap `at` of the kernel, 0 beyond its ends.
        auto tap = [&](int32_t at) { return at >= 0 && at < taps ? kernel.Taps[at] : 0.0f; };
        for (int32_t i = 0; i < taps + RunRows - 1; ++i)
            for (int32_t o = 0; o < RunRows; ++o) kernel.RunTaps.push_back(tap(i - o));
        for (int32_t step = 0; step < taps + 2 * (AcrossBlocks - 1); ++step)
            for (int32_t b = 0; b < AcrossBlocks; ++b) kernel.AcrossTaps.push_back(tap(step - 2 * b));
        return kernel;
    }
    q[k] /= 2;
    q.push_back(0);  // the partner of the last distance when there is none
    for (int32_t i = 0; i <= k; i += 2)
        kernel.Pairs.push_back(
            static_cast<int32_t>(static_cast<uint32_t>(q[i]) | static_cast<uint32_t>(q[i + 1]) << 16));
    return kernel;
}

// out[j] = round(sum over i of rows[i][j] x taps[i]), summed in the order
// i = 0, 1, ..., for j below `values` (a multiple of Block).
ZAMO_SIMD_INLINE void FloatRowsImpl(const float* const* rows, const GaussianKernel& kernel, int32_t values,
                                    float* out) {
    FilterLanes::WeighRows<true>(rows, kernel.Taps.data(), static_cast<int32_t>(kernel.Taps.size()), values, out);
}

void FloatRowsBaseline(const float* const* rows, const GaussianKernel& kernel, int32_t values, float* out) {
    FloatRowsImpl(rows, kernel, values, out);
}
ZAMO_TARGET_AVX2 void FloatRowsAvx2(const float* const* rows, const GaussianKernel& kernel, int32_t values,
                                    float* out) {
    FloatRowsImpl(rows, kernel, values, out);
}

// Sums First..Last of a step each add its values weighed by their tap:
// a[s][v] += x[v] x taps[s].
template <int32_t First, int32_t Last, int32_t Sums, int32_t Values>
ZAMO_SIMD_INLINE void WeighInto(const F8 (&x)[Values], const float* taps, F8 (&a)[Sums][Values]) {
#pragma GCC unroll 6
    for (int32_t s = First; s <= Last; ++s) {
        const float t = taps[s];
        const F8 w = {t, t, t, t, t, t, t, t};
#pragma GCC unroll 2
        for (int32_t v = 0; v < Values; ++v) a[s][v] += x[v] * w;
    }
}

// One step of the horizontal pass: the values at `at` of each row, weighed
// into the sums of blocks First..Last (the blocks it is a tap of), a[b][r].
template <int32_t Rows, int32_t First, int32_t Last>
ZAMO_SIMD_INLINE void AcrossStep(const float* const* in, int32_t at, const float* taps, F8 (&a)[AcrossBlocks][Rows]) {
    F8 x[Rows];
#pragma GCC unroll 2
    for (int32_t r = 0; r < Rows; ++r) x[r] = Load(in[r] + at);
    WeighInto<First, Last>(x, taps, a);
}

// The first steps, which reach the blocks from 0 to step / 2 alone (block b
// starts at step 2b), and the last ones, past the last tap of the blocks
// below (step - taps + 2) / 2.
template <int32_t Rows, int32_t Step = 0>
ZAMO_SIMD_INLINE void AcrossHead(const float* const* in, int32_t j, const float* acrossTaps,
                                 F8 (&a)[AcrossBlocks][Rows]) {
    if constexpr (Step < 2 * (AcrossBlocks - 1)) {
        AcrossStep<Rows, 0, Step / 2>(in, j + 4 * Step, acrossTaps + AcrossBlocks * Step, a);
        AcrossHead<Rows, Step + 1>(in, j, acrossTaps, a);
    }
}
template <int32_t Rows, int32_t Past = 1>
ZAMO_SIMD_INLINE void AcrossTail(const float* const* in, int32_t j, int32_t taps, const float* acrossTaps,
                                 F8 (&a)[AcrossBlocks][Rows]) {
    if constexpr (Past <= 2 * (AcrossBlocks - 1)) {
        const int32_t step = taps - 1 + Past;
        AcrossStep<Rows, (Past + 1) / 2, AcrossBlocks - 1>(in, j + 4 * step, acrossTaps + AcrossBlocks * step, a);
        AcrossTail<Rows, Past + 1>(in, j, taps, acrossTaps, a);
    }
}

// The horizontal pass of `Rows` rows (AcrossRows or 1): out[r][j] =
// round(sum over t of in[r][j + 4t] x taps[t]), summed in the order t = 0,
// 1, ... as FloatRowsImpl sums it, for j below `values` (a multiple of
// Block). Each in[r] holds values + 8k values. A step weighs only the blocks
// it is a tap of: the products the others would add are zeros, which leave
// a sum as it is (the sums start at 0 and are never negative).
template <int32_t Rows>
ZAMO_SIMD_INLINE void FloatAcrossImpl(const float* const* in, const GaussianKernel& kernel, int32_t values,
                                      float* const* out) {
    static_assert(Block % (8 * AcrossBlocks) == 0);
    const float* acrossTaps = kernel.AcrossTaps.data();
    const auto taps = static_cast<int32_t>(kernel.Taps.size());
    for (int32_t j = 0; j < values; j += 8 * AcrossBlocks) {
        F8 a[AcrossBlocks][Rows] = {};
        AcrossHead<Rows>(in, j, acrossTaps, a);
#pragma GCC unroll 1
        for (int32_t step = 2 * (AcrossBlocks - 1); step < taps; ++step)
            AcrossStep<Rows, 0, AcrossBlocks - 1>(in, j + 4 * step, acrossTaps + AcrossBlocks * step, a);
        AcrossTail<Rows>(in, j, taps, acrossTaps, a);
#pragma GCC unroll 2
        for (int32_t r = 0; r < Rows; ++r)
#pragma GCC unroll 4
            for (int32_t b = 0; b < AcrossBlocks; ++b) Store(out[r] + j + 8 * b, RoundClamped(a[b][r]));
    }
}

void FloatAcrossBaseline(const float* const* in, int32_t rows, const GaussianKernel& kernel, int32_t values,
                         float* const* out) {
    if (rows == AcrossRows)
        FloatAcrossImpl<AcrossRows>(in, kernel, values, out);
    else
        FloatAcrossImpl<1>(in, kernel, values, out);
}
ZAMO_TARGET_AVX2 void FloatAcrossAvx2(const float* const* in, int32_t rows, const GaussianKernel& kernel,
                                      int32_t values, float* const* out) {
    if (rows == AcrossRows)
        FloatAcrossImpl<AcrossRows>(in, kernel, values, out);
    else
        FloatAcrossImpl<1>(in, kernel, values, out);
}

// One row of a run weighed into the outputs First..Last (those it is a tap
// of) by its tap of each.
template <int32_t First, int32_t Last>
ZAMO_SIMD_INLINE void RunStep(const float* row, const float* taps, F8 (&a)[RunRows][RunVectors]) {
    F8 x[RunVectors];
#pragma GCC unroll 2
    for (int32_t v = 0; v < RunVectors; ++v) x[v] = Load(row + 8 * v);
    WeighInto<First, Last>(x, taps, a);
}

// Row i of the first RunRows - 1 is a tap of outputs 0..i alone; the row
// `Past` after the last tap of output 0 is one of outputs Past.. alone.
template <int32_t I = 0>
ZAMO_SIMD_INLINE void RunHead(const float* const* rows, int32_t j, const float* runTaps, F8 (&a)[RunRows][RunVectors]) {
    if constexpr (I < RunRows - 1) {
        RunStep<0, I>(rows[I] + j, runTaps + RunRows * I, a);
        RunHead<I + 1>(rows, j, runTaps, a);
    }
}
template <int32_t Past = 1>
ZAMO_SIMD_INLINE void RunTail(const float* const* rows, int32_t j, int32_t taps, const float* runTaps,
                              F8 (&a)[RunRows][RunVectors]) {
    if constexpr (Past < RunRows) {
        const int32_t i = taps - 1 + Past;
        RunStep<Past, RunRows - 1>(rows[i] + j, runTaps + RunRows * i, a);
        RunTail<Past + 1>(rows, j, taps, runTaps, a);
    }
}

// A row is weighed only into the outputs it is a tap of (the float kernels
// have far more than RunRows taps): the zeros the others would add leave a
// sum as it is.
ZAMO_SIMD_INLINE void FloatRowRunImpl(const float* const* rows, const GaussianKernel& kernel, int32_t values,
                                      float* const* out) {
    const float* runTaps = kernel.RunTaps.data();
    const auto taps = static_cast<int32_t>(kernel.Taps.size());
    for (int32_t j = 0; j < values; j += 8 * RunVectors) {
        F8 a[RunRows][RunVectors] = {};
        RunHead(rows, j, runTaps, a);
        // A step at a time: unrolled, the steps would want more registers
        // than there are besides the sums.
#pragma GCC unroll 1
        for (int32_t i = RunRows - 1; i < taps; ++i) RunStep<0, RunRows - 1>(rows[i] + j, runTaps + RunRows * i, a);
        RunTail(rows, j, taps, runTaps, a);
#pragma GCC unroll 6
        for (int32_t o = 0; o < RunRows; ++o)
#pragma GCC unroll 2
            for (int32_t v = 0; v < RunVectors; ++v) Store(out[o] + j + 8 * v, RoundClamped(a[o][v]));
    }
}

void FloatRowRunBaseline(const float* const* rows, const GaussianKernel& kernel, int32_t values, float* const* out) {
    FloatRowRunImpl(rows, kernel, values, out);
}
ZAMO_TARGET_AVX2 void FloatRowRunAvx2(const float* const* rows, const GaussianKernel& kernel, int32_t values,
                                      float* const* out) {
    FloatRowRunImpl(rows, kernel, values, out);
}

// The fixed-point rows: the rows of taps i and 2k - i are added as 16-bit
// values (at most 510), two such folds are interleaved and multiplied by
// their pair of weights into 32-bit sums (pmaddwd), and the sums round to
// (sum + 2^14) >> 15, at most 255 since the weights total 2^15. Unpacking and
// packing both work within 128-bit lanes, so the values come back in order.
// `fold` holds the pointers of the folds, four per pair: the two rows of
// distance 2p, then the two of 2p + 1.
// Two registers' worth of values per step share each pair's pointers and
// weights. `values` is a multiple of Block.
void FixedRowsBaseline(const uint16_t* const* fold, const GaussianKernel& kernel, int32_t values, uint16_t* out) {
    const auto pairs = static_cast<int32_t>(kernel.Pairs.size());
    const __m128i half = _mm_set1_epi32(1 << (WeightBits - 1));
    auto load = [](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    for (int32_t j = 0; j < values; j += 16) {
        __m128i lo0 = _mm_setzero_si128(), hi0 = lo0, lo1 = lo0, hi1 = lo0;
        for (int32_t p = 0; p < pairs; ++p) {
            const uint16_t* const* f = fold + 4 * p;
            const __m128i w = _mm_set1_epi32(kernel.Pairs[p]);
            const __m128i a0 = _mm_add_epi16(load(f[0] + j), load(f[1] + j));
            const __m128i b0 = _mm_add_epi16(load(f[2] + j), load(f[3] + j));
            const __m128i a1 = _mm_add_epi16(load(f[0] + j + 8), load(f[1] + j + 8));
            const __m128i b1 = _mm_add_epi16(load(f[2] + j + 8), load(f[3] + j + 8));
            lo0 = _mm_add_epi32(lo0, _mm_madd_epi16(_mm_unpacklo_epi16(a0, b0), w));
            hi0 = _mm_add_epi32(hi0, _mm_madd_epi16(_mm_unpackhi_epi16(a0, b0), w));
            lo1 = _mm_add_epi32(lo1, _mm_madd_epi16(_mm_unpacklo_epi16(a1, b1), w));
            hi1 = _mm_add_epi32(hi1, _mm_madd_epi16(_mm_unpackhi_epi16(a1, b1), w));
        }
        auto round = [&](__m128i v) { return _mm_srai_epi32(_mm_add_epi32(v, half), WeightBits); };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(round(lo0), round(hi0)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j + 8), _mm_packs_epi32(round(lo1), round(hi1)));
    }
}

ZAMO_TARGET_AVX2 ZAMO_SIMD_INLINE __m256i Load256(const uint16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

ZAMO_TARGET_AVX2 ZAMO_SIMD_INLINE __m256i Rounded256(__m256i sum) {
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(1 << (WeightBits - 1))), WeightBits);
}

ZAMO_TARGET_AVX2 void FixedRowsAvx2(const uint16_t* const* fold, const GaussianKernel& kernel, int32_t values,
                                    uint16_t* out) {
    const auto pairs = static_cast<int32_t>(kernel.Pairs.size());
    for (int32_t j = 0; j < values; j += 32) {
        __m256i lo0 = _mm256_setzero_si256(), hi0 = lo0, lo1 = lo0, hi1 = lo0;
        for (int32_t p = 0; p < pairs; ++p) {
            const uint16_t* const* f = fold + 4 * p;
            const __m256i w = _mm256_set1_epi32(kernel.Pairs[p]);
            const __m256i a0 = _mm256_add_epi16(Load256(f[0] + j), Load256(f[1] + j));
            const __m256i b0 = _mm256_add_epi16(Load256(f[2] + j), Load256(f[3] + j));
            const __m256i a1 = _mm256_add_epi16(Load256(f[0] + j + 16), Load256(f[1] + j + 16));
            const __m256i b1 = _mm256_add_epi16(Load256(f[2] + j + 16), Load256(f[3] + j + 16));
            lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), w));
            hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), w));
            lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), w));
            hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), w));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_packs_epi32(Rounded256(lo0), Rounded256(hi0)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 16),
                            _mm256_packs_epi32(Rounded256(lo1), Rounded256(hi1)));
    }
}

// The weighting of one row set by either form: float values with the
// taps' rows, or 16-bit values with the folds' rows.
struct FloatForm {
    using Value = float;
    // The vertical pass makes RunRows rows at a time (RowRun).
    static constexpr int32_t Run = RunRows;
    // The horizontal pass takes AcrossRows rows at a time (Across).
    static constexpr int32_t Pair = AcrossRows;
    static void Across(const float* const* in, int32_t rows, const GaussianKernel& kernel, int32_t values,
                       float* const* out, std::vector<const float*>&) {
        (ActiveSimdLevel() == SimdLevel::Avx2 ? FloatAcrossAvx2 : FloatAcrossBaseline)(in, rows, kernel, values, out);
    }
    static void Rows(const float* const* rows, const GaussianKernel& kernel, int32_t values, float* out,
                     std::vector<const float*>&) {
        (ActiveSimdLevel() == SimdLevel::Avx2 ? FloatRowsAvx2 : FloatRowsBaseline)(rows, kernel, values, out);
    }
    static void RowRun(const float* const* rows, const GaussianKernel& kernel, int32_t values, float* const* out) {
        (ActiveSimdLevel() == SimdLevel::Avx2 ? FloatRowRunAvx2 : FloatRowRunBaseline)(rows, kernel, values, out);
    }
};

struct FixedForm {
    using Value = uint16_t;
    static constexpr int32_t Run = 1;
    static constexpr int32_t Pair = 1;
    // Tap i of a value of the horizontal pass lies 4i values on in the row.
    static void Across(const uint16_t* const* in, int32_t, const GaussianKernel& kernel, int32_t values,
                       uint16_t* const* out, std::vector<const uint16_t*>& fold) {
        Weigh([&](int32_t i) { return in[0] + 4 * i; }, kernel, values, out[0], fold);
    }
    static void Rows(const uint16_t* const* rows, const GaussianKernel& kernel, int32_t values, uint16_t* out,
                     std::vector<const uint16_t*>& fold) {
        Weigh([&](int32_t i) { return rows[i]; }, kernel, values, out, fold);
    }
    template <typename Row>
    static void Weigh(const Row& row, const GaussianKernel& kernel, int32_t values, uint16_t* out,
                      std::vector<const uint16_t*>& fold) {
        const int32_t k = kernel.K;
        fold.resize(4 * kernel.Pairs.size());
        for (size_t d = 0; d < 2 * kernel.Pairs.size(); ++d) {
            // A distance beyond the centre has weight 0: any row will do.
            const int32_t i = std::min(static_cast<int32_t>(d), k);
            fold[2 * d] = row(i);
            fold[2 * d + 1] = row(2 * k - i);
        }
        (ActiveSimdLevel() == SimdLevel::Avx2 ? FixedRowsAvx2 : FixedRowsBaseline)(fold.data(), kernel, values, out);
    }
};

// Bytes to the values of either form and back, sixteen at a time (the
// compiler leaves such loops scalar at this level).
template <typename T>
void Widen(const uint8_t* from, T* to, int32_t count) {
    int32_t j = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; j + 16 <= count; j += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j));
        const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
        if constexpr (std::is_same_v<T, uint16_t>) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j + 8), hi);
        } else {
            const __m128i halves[2] = {lo, hi};
            for (int h = 0; h < 2; ++h) {
                _mm_storeu_ps(to + j + 8 * h, _mm_cvtepi32_ps(_mm_unpacklo_epi16(halves[h], zero)));
                _mm_storeu_ps(to + j + 8 * h + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(halves[h], zero)));
            }
        }
    }
    for (; j < count; ++j) to[j] = from[j];
}

// The values are whole numbers from 0 to 255.
template <typename T>
void Narrow(const T* from, uint8_t* to, int32_t count) {
    int32_t j = 0;
    if constexpr (std::is_same_v<T, uint16_t>) {
        for (; j + 16 <= count; j += 16) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j), _mm_packus_epi16(lo, hi));
        }
    }
    for (; j < count; ++j) to[j] = static_cast<uint8_t>(static_cast<int32_t>(from[j]));
}

// Asks for the cache lines of a row segment that a band reads a few rows
// later: consecutive rows of a band lie a whole image row apart, too far for
// the processor to foresee.
constexpr int32_t PrefetchRows = 6;
void Prefetch(const uint8_t* p, size_t bytes) {
    for (size_t at = 0; at < bytes; at += 64) _mm_prefetch(reinterpret_cast<const char*>(p + at), _MM_HINT_T0);
    if (bytes > 0) _mm_prefetch(reinterpret_cast<const char*>(p + bytes - 1), _MM_HINT_T0);
}

// `count` values of `buffer` from a cache-line boundary on: a register's
// load from a row then never straddles two lines, and a block of a ring row
// the vertical pass reads is one line, not parts of two.
template <typename T>
T* LineAligned(std::vector<T>& buffer, size_t count) {
    constexpr size_t line = 64;
    buffer.resize(count + line / sizeof(T));
    const auto at = reinterpret_cast<uintptr_t>(buffer.data());
    return buffer.data() + ((line - at % line) % line) / sizeof(T);
}

// One thread's buffers, reused from tile to tile.
template <typename T>
struct TileScratch {
    std::vector<T> In, Ring, Out;
    std::vector<const T*> Rows, Fold;
    std::vector<uint8_t> Bytes;
};

// The blur of the columns x0..x1 of rows y0..y1 on one thread: the
// horizontal pass of each row it reads goes into a ring of 2k + 1 rows, the
// vertical pass reads the ring. fill(sy, in) puts the pixels of source row sy
// from x0 - k to x1 + k (edge pixels repeated) into `in`, one of the rows the
// pass reads next; emit(y, bytes) takes the blurred bytes of row
// y, after every row it needs has been filled.
template <typename Form, typename Fill, typename Emit>
void GaussianTile(const GaussianKernel& kernel, int32_t height, PixelRect tile, TileScratch<typename Form::Value>& s,
                  const Fill& fill, const Emit& emit) {
    // A form that makes several rows at a time keeps as many more, less
    // one, in the ring.
    constexpr int32_t run = Form::Run;
    const int32_t k = kernel.K, taps = 2 * k + 1, ringRows = taps + run - 1;
    const int32_t values = 4 * static_cast<int32_t>(tile.Width());
    const int32_t padded = RoundUp(values, Block);
    using T = typename Form::Value;
    // Form::Pair source rows for the horizontal pass, each from a line on.
    constexpr int32_t pair = Form::Pair;
    const auto inValues = static_cast<size_t>(RoundUp(padded + 8 * k, Block));
    T* const in0 = LineAligned(s.In, inValues * pair);
    T* const ring = LineAligned(s.Ring, static_cast<size_t>(ringRows) * padded);
    T* const result = LineAligned(s.Out, static_cast<size_t>(padded) * run);
    s.Bytes.resize(static_cast<size_t>(values) * run);
    s.Rows.resize(static_cast<size_t>(taps + run - 1));
    const T* in[pair];
    T* across[pair];
    for (int32_t r = 0; r < pair; ++r) in[r] = in0 + r * inValues;

    const int32_t lastY = height - 1;
    int32_t next = std::max(0, tile.Y0 - k);
    for (int32_t y = tile.Y0; y < tile.Y1;) {
        const int32_t made = y + run <= tile.Y1 ? run : 1;
        for (const int32_t last = std::min(lastY, y + made - 1 + k); next <= last;) {
            const int32_t rows = std::min(pair, last + 1 - next);
            for (int32_t r = 0; r < rows; ++r) {
                fill(next + r, in0 + r * inValues);
                across[r] = ring + static_cast<size_t>((next + r) % ringRows) * padded;
            }
            Form::Across(in, rows, kernel, padded, across, s.Fold);
            next += rows;
        }
        // The ring slot of each row the taps read: the rows run on by one
        // or repeat at an edge, so the slot steps without a division.
        int32_t row = std::clamp(y - k, 0, lastY), slot = row % ringRows;
        for (int32_t i = 0; i < taps + made - 1; ++i) {
            const int32_t next = std::clamp(y + i - k, 0, lastY);
            if (next != row) {
                row = next;
                slot = slot + 1 == ringRows ? 0 : slot + 1;
            }
            s.Rows[i] = ring + static_cast<size_t>(slot) * padded;
        }
        if constexpr (run > 1) {
            if (made == run) {
                T* out[run];
                for (int32_t o = 0; o < run; ++o) out[o] = result + static_cast<size_t>(o) * padded;
                Form::RowRun(s.Rows.data(), kernel, padded, out);
                for (int32_t o = 0; o < run; ++o) {
                    uint8_t* bytes = s.Bytes.data() + static_cast<size_t>(o) * values;
                    Narrow(out[o], bytes, values);
                    emit(y + o, bytes);
                }
                y += run;
                continue;
            }
        }
        Form::Rows(s.Rows.data(), kernel, padded, result, s.Fold);
        Narrow(result, s.Bytes.data(), values);
        emit(y, s.Bytes.data());
        ++y;
    }
}

// Column bands narrow enough that the ring of 2k + 1 rows stays in the
// per-core cache, and no wider than `limit`.
template <typename Form>
int32_t BandWidth(const GaussianKernel& kernel, int32_t width, int32_t limit) {
    const int32_t ringBytes = 4 * static_cast<int32_t>(sizeof(typename Form::Value)) * (2 * kernel.K + 1);
    return std::min({RoundUp(width, 8), limit, std::clamp(160 * 1024 / ringBytes / 8 * 8, 8, 1024)});
}

struct TileJob {
    ConstRgbaView Source;
    PixelRect Region;
    RgbaView Destination;
    const GaussianKernel* Kernel;
};

template <typename Form>
void RunGaussian(const TileJob& job) {
    const PixelRect& region = job.Region;
    if (region.IsEmpty()) return;
    const ConstRgbaView& src = job.Source;
    const int32_t k = job.Kernel->K, w = static_cast<int32_t>(region.Width()),
                  h = static_cast<int32_t>(region.Height());
    // As many bands as the cache asks for, of widths in blocks of 8 pixels
    // that differ by one block at most. Where they are enough to go round
    // the threads, their count is rounded up to a multiple of the threads,
    // so that the threads end together (a thread costs what its bands'
    // widths add up to; narrower bands cost little more per pixel).
    const int32_t blocks = (w + 7) / 8;
    const int32_t widest = BandWidth<Form>(*job.Kernel, w, 1024);
    const int32_t least = (w + widest - 1) / widest, threads = PoolThreads();
    const int32_t bands = least < threads ? least : std::min(blocks, RoundUp(least, threads));
    auto bandX = [&](int32_t band) {
        return std::min(region.X1, region.X0 + 8 * static_cast<int32_t>(static_cast<int64_t>(band) * blocks / bands));
    };
    // Rows are split only when there are too few bands to share out: each
    // split repeats the horizontal pass of 2k rows.
    const int32_t stripes = StripesForBands(bands, h, std::max(64, 2 * k));
    ParallelFor(0, static_cast<int64_t>(bands) * stripes, [&](int64_t begin, int64_t end) {
        TileScratch<typename Form::Value> scratch;
        for (int64_t t = begin; t < end; ++t) {
            const int32_t band = static_cast<int32_t>(t % bands), stripe = static_cast<int32_t>(t / bands);
            const PixelRect tile{bandX(band), region.Y0 + stripe * h / stripes, bandX(band + 1),
                                 region.Y0 + (stripe + 1) * h / stripes};
            const int32_t nx = static_cast<int32_t>(tile.Width()), lastX = src.Width - 1;
            const int32_t inside0 = std::clamp(tile.X0 - k, 0, lastX), inside1 = std::clamp(tile.X1 + k, 0, src.Width);
            auto fill = [&](int32_t sy, typename Form::Value* in) {
                const uint8_t* row = src.Pixels.data() + static_cast<size_t>(sy) * src.Stride;
                if (sy + PrefetchRows < src.Height)
                    Prefetch(row + PrefetchRows * src.Stride + 4 * static_cast<size_t>(inside0),
                             4 * static_cast<size_t>(inside1 - inside0));
                int32_t p = 0;
                for (; tile.X0 - k + p < 0; ++p)
                    for (int c = 0; c < 4; ++c) in[4 * p + c] = row[c];
                Widen(row + 4 * static_cast<size_t>(inside0), in + 4 * p, 4 * (inside1 - inside0));
                p += inside1 - inside0;
                for (; p < nx + 2 * k; ++p)
                    for (int c = 0; c < 4; ++c) in[4 * p + c] = row[4 * lastX + c];
            };
            auto emit = [&](int32_t y, const uint8_t* bytes) {
                const auto out = job.Destination.Row(y - region.Y0, tile.X0 - region.X0, tile.X1 - region.X0);
                std::memcpy(out.data(), bytes, out.size());
            };
            GaussianTile<Form>(*job.Kernel, src.Height, tile, scratch, fill, emit);
        }
    });
}

// The unsharp rule: original plus the rounded, amplified detail, clamped.
// Beyond +-1024 the sum saturates either way, and within it adding and
// removing 1.5 x 2^23 rounds half to even.
template <typename V>
ZAMO_SIMD_INLINE V Sharpened(V original, V blurred, float amount) {
    const V low = V{} - 1024.0f, high = V{} + 1024.0f, magic = V{} + 12582912.0f, top = V{} + 255.0f;
    V detail = (original - blurred) * amount;
    detail = detail < low ? low : detail;
    detail = high < detail ? high : detail;
    detail = (detail + magic) - magic;
    V v = original + detail;
    v = v < V{} ? V{} : v;
    return top < v ? top : v;
}

// NaN sharpens nothing; beyond 1e6 every non-zero difference saturates as
// it would at infinity.
float SharpenAmount(float amount) { return std::isnan(amount) ? 0.0f : std::clamp(amount, -1e6f, 1e6f); }

ConstRgbaView Reading(RgbaView view) { return {view.Pixels, view.Width, view.Height, view.Stride}; }

// One row of the sharpened bytes from the original and its blur; alpha
// (every fourth byte) is the original's. `out` may be either input. Blocks of
// 32 bytes: the byte and float conversions are plain loops the compiler
// vectorises with packs.
ZAMO_SIMD_INLINE void SharpenRowImpl(const uint8_t* original, const uint8_t* blurred, uint8_t* out, int64_t bytes,
                                     float amount) {
    using I8 = int32_t __attribute__((vector_size(32)));
    const I8 alpha = {0, 0, 0, -1, 0, 0, 0, -1};
    int64_t j = 0;
    for (; j + Block <= bytes; j += Block) {
        alignas(32) float o[Block], b[Block];
        for (int32_t i = 0; i < Block; ++i) o[i] = original[j + i];
        for (int32_t i = 0; i < Block; ++i) b[i] = blurred[j + i];
        for (int32_t i = 0; i < Block; i += 8) {
            const F8 of = Load(o + i);
            Store(b + i, alpha ? of : Sharpened(of, Load(b + i), amount));
        }
        for (int32_t i = 0; i < Block; ++i) out[j + i] = static_cast<uint8_t>(static_cast<int32_t>(b[i]));
    }
    for (; j < bytes; ++j) {
        const float v = Sharpened<float>(original[j], blurred[j], amount);
        out[j] = j % 4 == 3 ? original[j] : static_cast<uint8_t>(static_cast<int32_t>(v));
    }
}

void SharpenRowBaseline(const uint8_t* original, const uint8_t* blurred, uint8_t* out, int64_t bytes, float amount) {
    SharpenRowImpl(original, blurred, out, bytes, amount);
}
ZAMO_TARGET_AVX2 void SharpenRowAvx2(const uint8_t* original, const uint8_t* blurred, uint8_t* out, int64_t bytes,
                                     float amount) {
    SharpenRowImpl(original, blurred, out, bytes, amount);
}

// The sharpened pixels of the region of `original` from its blur (a view of
// the region's size) into `out` (the same size, or the original itself when
// the region is its whole), which may be either input.
void SharpenRows(ConstRgbaView original, PixelRect region, ConstRgbaView blurred, RgbaView out, float amount) {
    amount = SharpenAmount(amount);
    const auto row = ActiveSimdLevel() == SimdLevel::Avx2 ? SharpenRowAvx2 : SharpenRowBaseline;
    ParallelFor(
        0, region.Height(),
        [&](int64_t begin, int64_t end) {
            for (int64_t y = begin; y < end; ++y) {
                const auto at = static_cast<int32_t>(y);
                row(original.Row(static_cast<int32_t>(region.Y0 + y), region.X0, region.X1).data(),
                    blurred.Row(at, 0, blurred.Width).data(), out.Row(at, 0, out.Width).data(), 4 * region.Width(),
                    amount);
            }
        },
        16);
}

// A whole view blurred in place, and sharpened against its original bytes
// when `sharpen` is set, in column bands with no image-sized scratch. Each
// band reads the k pixels beyond either side of it from a copy taken before
// any band writes (its neighbours overwrite them), its own pixels from the
// view: a row is written only after the last row the band reads below it,
// so what a band reads of its own is still the original. The values are
// those of the tiles.
// Returns false, leaving the view alone, where the copies beside the bands
// would be wider than the bands themselves.
template <typename Form>
bool BlurInPlace(RgbaView view, const GaussianKernel& kernel, std::optional<float> sharpen) {
    const int32_t k = kernel.K, w = view.Width, h = view.Height;
    const int32_t threads = CoreCount();
    const int32_t bandWidth = BandWidth<Form>(kernel, w, std::max(8, RoundUp((w + threads - 1) / threads, 8)));
    if (2 * k > bandWidth) return false;
    const int32_t bands = (w + bandWidth - 1) / bandWidth;
    // Per row and band: the k pixels left of the band, then the k right of
    // it, with the view's edge pixels repeated.
    const size_t haloRow = 8 * static_cast<size_t>(k);
    const std::unique_ptr<uint8_t[]> halos(new uint8_t[static_cast<size_t>(h) * bands * haloRow]);
    ParallelFor(
        0, h,
        [&](int64_t begin, int64_t end) {
            for (auto y = static_cast<int32_t>(begin); y < end; ++y) {
                const uint8_t* row = view.Row(y, 0, w).data();
                for (int32_t band = 0; band < bands; ++band) {
                    uint8_t* halo = halos.get() + (static_cast<size_t>(y) * bands + band) * haloRow;
                    const int32_t x0 = band * bandWidth, x1 = std::min(w, x0 + bandWidth);
                    for (int32_t p = 0; p < k; ++p) {
                        std::memcpy(halo + 4 * p, row + 4 * std::max(0, x0 - k + p), 4);
                        std::memcpy(halo + 4 * (k + p), row + 4 * std::min(w - 1, x1 + p), 4);
                    }
                }
            }
        },
        64);
    const float amount = sharpen.value_or(0.0f);
    const auto sharpenRow = ActiveSimdLevel() == SimdLevel::Avx2 ? SharpenRowAvx2 : SharpenRowBaseline;
    ParallelFor(0, bands, [&](int64_t begin, int64_t end) {
        TileScratch<typename Form::Value> scratch;
        for (auto band = static_cast<int32_t>(begin); band < end; ++band) {
            const PixelRect tile{band * bandWidth, 0, std::min(w, (band + 1) * bandWidth), h};
            const int32_t values = 4 * static_cast<int32_t>(tile.Width());
            auto fill = [&](int32_t sy, typename Form::Value* in) {
                const uint8_t* halo = halos.get() + (static_cast<size_t>(sy) * bands + band) * haloRow;
                const uint8_t* own = view.Row(sy, tile.X0, tile.X1).data();
                if (sy + PrefetchRows < h)
                    Prefetch(view.Row(sy + PrefetchRows, tile.X0, tile.X1).data(), static_cast<size_t>(values));
                Widen(halo, in, 4 * k);
                Widen(own, in + 4 * k, values);
                Widen(halo + 4 * k, in + 4 * k + values, 4 * k);
            };
            auto emit = [&](int32_t y, const uint8_t* bytes) {
                uint8_t* out = view.Row(y, tile.X0, tile.X1).data();
                if (sharpen)
                    sharpenRow(out, bytes, out, values, amount);
                else
                    std::memcpy(out, bytes, static_cast<size_t>(values));
            };
            GaussianTile<Form>(kernel, h, tile, scratch, fill, emit);
        }
    });
    return true;
}

// The whole layer blurred (and sharpened) in place where the bands allow,
// else through a scratch copy by the region form.
void BlurLayer(Layer& layer, float radius, std::optional<float> sharpen) {
    const std::optional<RgbaView> view =
        RgbaView::Tight(layer.Pixels, static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height));
    if (!view || view->Bounds().IsEmpty()) return;
    const GaussianKernel kernel = MakeKernel(radius);
    const std::optional<float> amount = sharpen ? std::optional(SharpenAmount(*sharpen)) : std::nullopt;
    if (kernel.Pairs.empty() ? BlurInPlace<FloatForm>(*view, kernel, amount)
                             : BlurInPlace<FixedForm>(*view, kernel, amount))
        return;
    RegionFilters::FilterWholeLayer(layer, [&](ConstRgbaView source, PixelRect region, RgbaView out) {
        if (sharpen)
            RegionFilters::UnsharpMask(source, region, out, radius, *sharpen);
        else
            RegionFilters::GaussianBlur(source, region, out, radius);
    });
}

}  // namespace

namespace RegionFilters {

int32_t GaussianReach(float radius) { return MakeKernel(radius).K; }

void GaussianBlur(ConstRgbaView source, PixelRect region, RgbaView destination, float radius) {
    const GaussianKernel kernel = MakeKernel(radius);
    if (kernel.Pairs.empty())
        RunGaussian<FloatForm>({source, region, destination, &kernel});
    else
        RunGaussian<FixedForm>({source, region, destination, &kernel});
}

void UnsharpMask(ConstRgbaView source, PixelRect region, RgbaView destination, float radius, float amount) {
    GaussianBlur(source, region, destination, radius);
    SharpenRows(source, region, Reading(destination), destination, amount);
}

}  // namespace RegionFilters

namespace FilterOps {

void ApplyGaussianBlur(Layer& layer, float radius) { BlurLayer(layer, radius, std::nullopt); }

void ApplyUnsharpMask(Layer& layer, float radius, float amount) { BlurLayer(layer, radius, amount); }

}  // namespace FilterOps

}  // namespace zamo
