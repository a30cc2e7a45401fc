// The point operations, blurs, convolutions and distortions of the core set.
#include <immintrin.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "composite/AdjustmentOps.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"
#include "document/Layer.h"
#include "filter/FilterOps.h"
#include "filter/FilterSupport.h"
#include "filter/RegionFilters.h"

namespace zamo::FilterOps {

namespace {

constexpr float DegreesToRadians = 0.017453292f;

int64_t PixelCount(const Layer& layer) { return static_cast<int64_t>(layer.Width) * layer.Height; }

// One parallel loop over the pixels, each changing only its own colour bytes.
// The pointer is the task's own copy: a byte written through it could
// otherwise be the captured pointer itself, to be read again every pixel.
template <typename PerPixel>
void ForEachPixel(Layer& layer, PerPixel perPixel) {
    uint8_t* const px = layer.Pixels.data();
    ParallelFor(
        0, PixelCount(layer),
        [px, &perPixel](int64_t begin, int64_t end) {
            uint8_t* const p = px;
            for (int64_t i = begin; i < end; ++i) perPixel(p + 4 * i);
        },
        4096);
}

using FilterSupport::ForEachRow;

int32_t ClampIndex(int64_t v, int32_t size) { return static_cast<int32_t>(v < 0 ? 0 : (v >= size ? size - 1 : v)); }

}  // namespace

void ApplyInvert(Layer& layer) {
    // 255 - v of each colour byte, as one exclusive or of the pixel's word
    // (alpha, the high byte, kept), which the loop takes many pixels at a time.
    static_assert(std::endian::native == std::endian::little);
    ForEachPixel(layer, [](uint8_t* p) {
        uint32_t word;
        std::memcpy(&word, p, 4);
        word ^= 0x00FFFFFFu;
        std::memcpy(p, &word, 4);
    });
}

namespace {
uint8_t Luma(const uint8_t* p) { return RoundToByte(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]); }
}  // namespace

void ApplyGrayscale(Layer& layer) {
    ForEachPixel(layer, [](uint8_t* p) { p[0] = p[1] = p[2] = Luma(p); });
}

void ApplyThreshold(Layer& layer, uint8_t threshold) {
    ForEachPixel(layer, [threshold](uint8_t* p) { p[0] = p[1] = p[2] = Luma(p) < threshold ? 0 : 255; });
}

std::array<uint8_t, 256> BrightnessContrastTable(float brightness, float contrast) {
    const float factor = (contrast + 255.0f) * 259.0f / (255.0f * (259.0f - contrast));
    std::array<uint8_t, 256> table;
    for (int v = 0; v < 256; ++v)
        table[v] = RoundToByte(((v / 255.0f + brightness / 255.0f - 0.5f) * factor + 0.5f) * 255.0f);
    return table;
}

void ApplyBrightnessContrast(Layer& layer, float brightness, float contrast) {
    FilterSupport::MapColours(layer, BrightnessContrastTable(brightness, contrast));
}

Hsl RgbToHsl(float r, float g, float b) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float l = (mx + mn) / 2.0f;
    if (mx == mn) return {0.0f, 0.0f, l};
    const float d = mx - mn;
    const float s = l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
    float h;
    if (mx == r)
        h = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (mx == g)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    return {h / 6.0f, s, l};
}

float HueToRgb(float p, float q, float t) {
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (t < 0.16666667f) return p + (q - p) * 6.0f * t;
    if (t < 0.5f) return q;
    if (t < 0.6666667f) return p + (q - p) * (0.6666667f - t) * 6.0f;
    return p;
}

Rgb HslToRgb(float h, float s, float l) {
    if (s == 0.0f) return {l, l, l};
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    return {HueToRgb(p, q, h + 0.33333334f), HueToRgb(p, q, h), HueToRgb(p, q, h - 0.33333334f)};
}

void ApplyHueSaturation(Layer& layer, float hue, float saturation, float lightness) {
    ForEachPixel(layer, [=](uint8_t* p) {
        const Hsl hsl = RgbToHsl(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
        float h = std::fmod(hsl.H + hue / 360.0f, 1.0f);
        if (h < 0.0f) h += 1.0f;
        const float s = Clamp01(hsl.S * saturation);
        const float l = Clamp01(hsl.L + lightness);
        const Rgb rgb = HslToRgb(h, s, l);
        p[0] = RoundToByte(255.0f * rgb.R);
        p[1] = RoundToByte(255.0f * rgb.G);
        p[2] = RoundToByte(255.0f * rgb.B);
    });
}

void ApplyVibrance(Layer& layer, float vibrance) {
    ForEachPixel(layer, [=](uint8_t* p) {
        AdjustmentOps::ApplyVibranceInto(p[0], p[1], p[2], vibrance, std::span<uint8_t>(p, 3));
    });
}

void ApplyExposure(Layer& layer, float exposure) {
    const float factor = std::pow(2.0f, exposure);
    ForEachPixel(layer, [=](uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = RoundToByte(p[c] * factor);
    });
}

void ApplyPosterize(Layer& layer, int32_t levels) {
    const int32_t l = std::clamp(levels, 2, 255);
    const float step = 255.0f / static_cast<float>(l - 1);
    ForEachPixel(layer, [=](uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = RoundToByte(RoundHalfEven(p[c] / step) * step);
    });
}

namespace {

// The box blur's row loops on 32-bit sums, sixteen values at a time in two
// vectors of eight (the baseline build splits each operation in two), each
// lane the arithmetic of the scalar loop: the column sums plus or minus a
// row, the running sums of a row, and the quotients (see BoxBand::Divide).
// Bytes widen to 32 bits and narrow back in steps of 16, which compile to
// whole-vector instructions.
namespace BoxLanes {

using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U16x16 = uint16_t __attribute__((vector_size(32)));
using U32x4 = uint32_t __attribute__((vector_size(16)));
using U32x8 = uint32_t __attribute__((vector_size(32)));
using I32x8 = int32_t __attribute__((vector_size(32)));
using F32x8 = float __attribute__((vector_size(32)));

using SimdLanes::LoadVector;
using SimdLanes::StoreVector;

// Sixteen bytes as two vectors of eight 32-bit values.
ZAMO_SIMD_INLINE void Widen(const uint8_t* p, U32x8& low, U32x8& high) {
    const U16x16 words = __builtin_convertvector(LoadVector<U8x16>(p), U16x16);
    low = __builtin_convertvector(__builtin_shufflevector(words, words, 0, 1, 2, 3, 4, 5, 6, 7), U32x8);
    high = __builtin_convertvector(__builtin_shufflevector(words, words, 8, 9, 10, 11, 12, 13, 14, 15), U32x8);
}

// Two vectors of eight values 0..255 as sixteen bytes.
ZAMO_SIMD_INLINE void Narrow(I32x8 low, I32x8 high, uint8_t* p) {
    const U16x8 a = __builtin_convertvector(low, U16x8), b = __builtin_convertvector(high, U16x8);
    const U16x16 words = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    StoreVector(p, __builtin_convertvector(words, U8x16));
}

ZAMO_SIMD_INLINE void AddRowImpl(uint32_t* col, const uint8_t* row, size_t n, bool subtract) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        U32x8 low, high;
        Widen(row + i, low, high);
        const U32x8 a = LoadVector<U32x8>(col + i), b = LoadVector<U32x8>(col + i + 8);
        StoreVector(col + i, subtract ? a - low : a + low);
        StoreVector(col + i + 8, subtract ? b - high : b + high);
    }
    for (; i < n; ++i) col[i] = subtract ? col[i] - row[i] : col[i] + row[i];
}

// AddRowImpl of `in` and, subtracting, of `out` in one pass over the sums.
ZAMO_SIMD_INLINE void SlideImpl(uint32_t* col, const uint8_t* in, const uint8_t* out, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        U32x8 inLow, inHigh, outLow, outHigh;
        Widen(in + i, inLow, inHigh);
        Widen(out + i, outLow, outHigh);
        StoreVector(col + i, LoadVector<U32x8>(col + i) + inLow - outLow);
        StoreVector(col + i + 8, LoadVector<U32x8>(col + i + 8) + inHigh - outHigh);
    }
    for (; i < n; ++i) col[i] = col[i] + in[i] - out[i];
}

// run[4 (x + 1) + c] = run[4 x + c] + col[4 x + c], for the n values of col.
ZAMO_SIMD_INLINE void RunningSumsImpl(const uint32_t* col, uint32_t* run, size_t n) {
    U32x4 sum = LoadVector<U32x4>(run);
    for (size_t i = 0; i < n; i += 4) {
        sum += LoadVector<U32x4>(col + i);
        StoreVector(run + i + 4, sum);
    }
}

ZAMO_SIMD_INLINE int32_t Quotient(int32_t sum, int32_t count, float estimate) {
    int32_t q = static_cast<int32_t>(static_cast<float>(sum) * estimate);
    const int32_t t = q * count;
    q += (t + count <= sum) - (t > sum);
    return q;
}

ZAMO_SIMD_INLINE I32x8 Quotients(const uint32_t* low, const uint32_t* high, uint32_t rows, float inverse,
                                 const uint32_t* counts, const float* reciprocals) {
    const auto sum = reinterpret_cast<I32x8>(LoadVector<U32x8>(high) - LoadVector<U32x8>(low));
    const auto count = reinterpret_cast<I32x8>(LoadVector<U32x8>(counts) * rows);
    const F32x8 estimate = __builtin_convertvector(sum, F32x8) * (inverse * LoadVector<F32x8>(reciprocals));
    const I32x8 q = __builtin_convertvector(estimate, I32x8);
    const I32x8 t = q * count;
    // Comparisons give -1 where they hold.
    return q - (t + count <= sum) + (t > sum);
}

ZAMO_SIMD_INLINE void DivideImpl(const uint32_t* low, const uint32_t* high, uint32_t rows, float inverse,
                                 const uint32_t* counts, const float* reciprocals, uint8_t* out, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
        Narrow(Quotients(low + i, high + i, rows, inverse, counts + i, reciprocals + i),
               Quotients(low + i + 8, high + i + 8, rows, inverse, counts + i + 8, reciprocals + i + 8), out + i);
    for (; i < n; ++i)
        out[i] = static_cast<uint8_t>(Quotient(static_cast<int32_t>(high[i] - low[i]),
                                               static_cast<int32_t>(rows * counts[i]), inverse * reciprocals[i]));
}

// out = (high - low) x reciprocals, truncated: with each divisor's
// reciprocal raised (see BoxBand::Raised) the float product truncates to the
// exact quotient, so no multiplication puts it right.
ZAMO_SIMD_INLINE void DivideRaisedImpl(const uint32_t* low, const uint32_t* high, const float* reciprocals,
                                       uint8_t* out, size_t n) {
    const auto quotients = [&](size_t i) {
        const auto sum = reinterpret_cast<I32x8>(LoadVector<U32x8>(high + i) - LoadVector<U32x8>(low + i));
        return __builtin_convertvector(__builtin_convertvector(sum, F32x8) * LoadVector<F32x8>(reciprocals + i), I32x8);
    };
    size_t i = 0;
    for (; i + 16 <= n; i += 16) Narrow(quotients(i), quotients(i + 8), out + i);
    for (; i < n; ++i)
        out[i] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(high[i] - low[i]) * reciprocals[i]));
}

void AddRowBaseline(uint32_t* col, const uint8_t* row, size_t n, bool subtract) { AddRowImpl(col, row, n, subtract); }
// The AVX2 forms widen eight bytes to eight sums in one instruction, which
// the vector extensions' conversions above do not compile to.
ZAMO_TARGET_AVX2 ZAMO_SIMD_INLINE __m256i WidenEight(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

ZAMO_TARGET_AVX2 void AddRowAvx2(uint32_t* col, const uint8_t* row, size_t n, bool subtract) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(col + i);
        const __m256i sums = _mm256_loadu_si256(at), values = WidenEight(row + i);
        _mm256_storeu_si256(at, subtract ? _mm256_sub_epi32(sums, values) : _mm256_add_epi32(sums, values));
    }
    for (; i < n; ++i) col[i] = subtract ? col[i] - row[i] : col[i] + row[i];
}
void SlideBaseline(uint32_t* col, const uint8_t* in, const uint8_t* out, size_t n) { SlideImpl(col, in, out, n); }
ZAMO_TARGET_AVX2 void SlideAvx2(uint32_t* col, const uint8_t* in, const uint8_t* out, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(col + i);
        _mm256_storeu_si256(
            at, _mm256_sub_epi32(_mm256_add_epi32(_mm256_loadu_si256(at), WidenEight(in + i)), WidenEight(out + i)));
    }
    for (; i < n; ++i) col[i] = col[i] + in[i] - out[i];
}
void RunningSumsBaseline(const uint32_t* col, uint32_t* run, size_t n) { RunningSumsImpl(col, run, n); }
ZAMO_TARGET_AVX2 void RunningSumsAvx2(const uint32_t* col, uint32_t* run, size_t n) { RunningSumsImpl(col, run, n); }
void DivideBaseline(const uint32_t* low, const uint32_t* high, uint32_t rows, float inverse, const uint32_t* counts,
                    const float* reciprocals, uint8_t* out, size_t n) {
    DivideImpl(low, high, rows, inverse, counts, reciprocals, out, n);
}
ZAMO_TARGET_AVX2 void DivideAvx2(const uint32_t* low, const uint32_t* high, uint32_t rows, float inverse,
                                 const uint32_t* counts, const float* reciprocals, uint8_t* out, size_t n) {
    DivideImpl(low, high, rows, inverse, counts, reciprocals, out, n);
}
void DivideRaisedBaseline(const uint32_t* low, const uint32_t* high, const float* reciprocals, uint8_t* out, size_t n) {
    DivideRaisedImpl(low, high, reciprocals, out, n);
}
// DivideRaisedImpl with the quotients (0..255) packed to bytes in three
// instructions rather than the conversions' masks and permutes.
ZAMO_TARGET_AVX2 ZAMO_SIMD_INLINE __m256i RaisedQuotients(const uint32_t* low, const uint32_t* high,
                                                          const float* reciprocals) {
    const __m256i sum = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(high)),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low)));
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), _mm256_loadu_ps(reciprocals)));
}

ZAMO_TARGET_AVX2 void DivideRaisedAvx2(const uint32_t* low, const uint32_t* high, const float* reciprocals,
                                       uint8_t* out, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        // Sixteen words, each lane's four of the first eight before its four
        // of the second; put in order, then two bytes a word.
        const __m256i words = _mm256_permute4x64_epi64(
            _mm256_packus_epi32(RaisedQuotients(low + i, high + i, reciprocals + i),
                                RaisedQuotients(low + i + 8, high + i + 8, reciprocals + i + 8)),
            0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)));
    }
    for (; i < n; ++i)
        out[i] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(high[i] - low[i]) * reciprocals[i]));
}

}  // namespace BoxLanes

// The motion streak along a run of n bytes of a row whose samples all lie
// inside the image: out[i] is the sum of at[j][i] over the samples j,
// divided truncating. Sixteen bytes widen to two vectors of eight 32-bit
// sums; the quotient is the float division, exact here: the sums stay below
// 2^24 and a quotient's fraction, at least 1 / samples, lies far above the
// float's spacing near 255.
namespace StreakLanes {

using BoxLanes::F32x8;
using BoxLanes::I32x8;
using BoxLanes::U32x8;

ZAMO_SIMD_INLINE I32x8 Divided(U32x8 sum, F32x8 samples) {
    return __builtin_convertvector(__builtin_convertvector(reinterpret_cast<I32x8>(sum), F32x8) / samples, I32x8);
}

ZAMO_SIMD_INLINE void RunImpl(const uint8_t* const* at, int32_t samples, size_t n, uint8_t* out) {
    const F32x8 count = F32x8{} + static_cast<float>(samples);
    size_t i = 0;
    // Thirty-two bytes a step: four independent sums hide the adds' latency.
    for (; i + 32 <= n; i += 32) {
        U32x8 sums[4] = {};
        for (int32_t j = 0; j < samples; ++j) {
            U32x8 low, high;
            BoxLanes::Widen(at[j] + i, low, high);
            sums[0] += low;
            sums[1] += high;
            BoxLanes::Widen(at[j] + i + 16, low, high);
            sums[2] += low;
            sums[3] += high;
        }
        BoxLanes::Narrow(Divided(sums[0], count), Divided(sums[1], count), out + i);
        BoxLanes::Narrow(Divided(sums[2], count), Divided(sums[3], count), out + i + 16);
    }
    for (; i < n; ++i) {
        uint32_t sum = 0;
        for (int32_t j = 0; j < samples; ++j) sum += at[j][i];
        out[i] = static_cast<uint8_t>(sum / static_cast<uint32_t>(samples));
    }
}

void RunBaseline(const uint8_t* const* at, int32_t samples, size_t n, uint8_t* out) { RunImpl(at, samples, n, out); }
ZAMO_TARGET_AVX2 void RunAvx2(const uint8_t* const* at, int32_t samples, size_t n, uint8_t* out) {
    RunImpl(at, samples, n, out);
}

}  // namespace StreakLanes

// The box blur of a region's rows y0..y1: the sums of each column the
// region's windows span (c0..c1) over the window's rows, kept as the window
// moves down, and along each row the window of columns as the difference of
// two running sums of those (kept in Sum, wrapping: only differences are
// read, and each is a window's total). The running sums are padded with
// zeros before the first column and copies of the last total after the last,
// as far as the region's windows reach past the layer's edges, so every
// window reads the same two places, 2 r + 1 pixels apart.
template <typename Sum>
class BoxBand {
public:
    BoxBand(ConstRgbaView source, PixelRect region, RgbaView out, int64_t r)
        : source_(source),
          out_(out),
          region_(region),
          h_(source.Height),
          r_(r),
          c0_(std::max<int64_t>(region.X0 - r, 0)),
          before_(std::max<int64_t>(0, r - (region.X0 - c0_))),
          after_(std::max<int64_t>(0, region.X1 + r - std::min<int64_t>(region.X1 + r, source.Width))),
          columns_(static_cast<size_t>(4 * (std::min<int64_t>(region.X1 + r, source.Width) - c0_))),
          running_(static_cast<size_t>(4 * (before_ + 1 + after_)) + columns_.size()),
          counts_(static_cast<size_t>(4 * region.Width())) {
        // The columns each window spans, per channel value.
        const int64_t w = source.Width;
        for (int64_t x = region.X0; x < region.X1; ++x)
            for (int c = 0; c < 4; ++c) {
                const size_t i = static_cast<size_t>(4 * (x - region.X0) + c);
                counts_[i] = static_cast<uint32_t>(std::min(x + r + 1, w) - std::max<int64_t>(x - r, 0));
                widest_ = std::max(widest_, counts_[i]);
            }
    }

    // The largest divisor whose raised reciprocal is used: every quotient of
    // a sum of up to that many bytes by each divisor up to 13950 comes out
    // exact (each such sum checked; 13951 is the first that fails), and this
    // takes windows of up to 90 x 90 pixels.
    static constexpr uint32_t RaisedDivisorMost = 8192;

    // 1 / divisor in floats, raised by two units in the last place: a whole
    // quotient k times it stays at least k, and the product of a sum whose
    // quotient is k - 1 / divisor from the next whole number k + 1 stays
    // below k + 1, while 256 such raises are smaller than 1 / divisor.
    static float Raised(uint32_t divisor) {
        // A positive float's next ones up are its bits' next integers.
        return std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f / static_cast<float>(divisor)) + 2);
    }

    void Run(int64_t y0, int64_t y1) {
        std::fill(columns_.begin(), columns_.end(), Sum{0});
        for (int64_t y = std::max<int64_t>(y0 - r_, 0); y <= std::min(y0 + r_, h_ - 1); ++y) AddRow(y, false);
        for (int64_t y = y0; y < y1; ++y) {
            WriteRow(y);
            if (y + 1 == y1) break;
            const bool enters = y + r_ + 1 < h_, leaves = y - r_ >= 0;
            if (enters && leaves) {
                Slide(y + r_ + 1, y - r_);
                continue;
            }
            if (enters) AddRow(y + r_ + 1, false);
            if (leaves) AddRow(y - r_, true);
        }
    }

private:
    const uint8_t* SourceRow(int64_t y) const { return source_.Row(static_cast<int32_t>(y), 0, 0).data() + 4 * c0_; }

    // The window moves down a row: row `in` enters it and row `out` leaves.
    void Slide(int64_t in, int64_t out) {
        const uint8_t* __restrict entering = SourceRow(in);
        const uint8_t* __restrict leaving = SourceRow(out);
        Sum* __restrict col = columns_.data();
        const size_t n = columns_.size();
        if constexpr (std::is_same_v<Sum, uint32_t>) {
            (avx2_ ? BoxLanes::SlideAvx2 : BoxLanes::SlideBaseline)(col, entering, leaving, n);
        } else {
            for (size_t i = 0; i < n; ++i) col[i] = col[i] + entering[i] - leaving[i];
        }
    }

    void AddRow(int64_t y, bool subtract) {
        const uint8_t* __restrict row = SourceRow(y);
        Sum* __restrict col = columns_.data();
        const size_t n = columns_.size();
        if constexpr (std::is_same_v<Sum, uint32_t>) {
            (avx2_ ? BoxLanes::AddRowAvx2 : BoxLanes::AddRowBaseline)(col, row, n, subtract);
        } else if (subtract) {
            for (size_t i = 0; i < n; ++i) col[i] -= row[i];
        } else {
            for (size_t i = 0; i < n; ++i) col[i] += row[i];
        }
    }

    void WriteRow(int64_t y) {
        const size_t pad = static_cast<size_t>(4 * before_), n = columns_.size();
        Sum* run = running_.data();
        const Sum* __restrict col = columns_.data();
        std::fill_n(run, pad + 4, Sum{0});
        if constexpr (std::is_same_v<Sum, uint32_t>)
            (avx2_ ? BoxLanes::RunningSumsAvx2 : BoxLanes::RunningSumsBaseline)(col, run + pad, n);
        else
            for (size_t i = 0; i < n; ++i) run[pad + 4 + i] = run[pad + i] + col[i];
        for (size_t i = 0; i < static_cast<size_t>(4 * after_); ++i) run[pad + 4 + n + i] = run[pad + n + i % 4];
        const auto rows = static_cast<uint32_t>(std::min(y + r_ + 1, h_) - std::max<int64_t>(y - r_, 0));
        // The window of the region's first pixel starts r columns before it.
        const Sum* low = run + 4 * (before_ + region_.X0 - r_ - c0_);
        Divide(low, low + 4 * (2 * r_ + 1), rows, out_.Row(static_cast<int32_t>(y - region_.Y0), 0, out_.Width).data());
    }

    // out = (high - low) / (rows x columns' count), truncated.
    void Divide(const Sum* __restrict low, const Sum* __restrict high, uint32_t rows, uint8_t* __restrict out) {
        const size_t n = counts_.size();
        const uint32_t* __restrict counts = counts_.data();
        if constexpr (std::is_same_v<Sum, uint32_t>) {
            if (uint64_t{rows} * widest_ <= RaisedDivisorMost) {
                // Rows of the same height (all but those within the radius
                // of the top or bottom) share the raised reciprocals.
                if (rows != raisedRows_) {
                    raised_.resize(n);
                    // Most columns' counts are the whole window's width.
                    uint32_t divisor = 0;
                    float reciprocal = 0.0f;
                    for (size_t i = 0; i < n; ++i) {
                        if (rows * counts[i] != divisor) reciprocal = Raised(divisor = rows * counts[i]);
                        raised_[i] = reciprocal;
                    }
                    raisedRows_ = rows;
                }
                (avx2_ ? BoxLanes::DivideRaisedAvx2 : BoxLanes::DivideRaisedBaseline)(low, high, raised_.data(), out,
                                                                                      n);
                return;
            }
            // A float estimate of a quotient of at most 255 is off by less
            // than one, and one multiplication tells which way to put it
            // right; a count's 256 multiples stay below 2^31 on this path.
            if (reciprocals_.empty()) {
                reciprocals_.resize(n);
                for (size_t i = 0; i < n; ++i) reciprocals_[i] = 1.0f / static_cast<float>(counts[i]);
            }
            (avx2_ ? BoxLanes::DivideAvx2 : BoxLanes::DivideBaseline)(low, high, rows, 1.0f / static_cast<float>(rows),
                                                                      counts, reciprocals_.data(), out, n);
        } else {
            // The division in doubles is exact here: the quotient is at most
            // 255 and the count below 2^53 / 255, so its rounding error stays
            // below the distance 1 / count from a fraction to the next whole
            // number, and whole quotients come out exact.
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<uint8_t>(static_cast<double>(high[i] - low[i]) /
                                              static_cast<double>(uint64_t{rows} * counts[i]));
        }
    }

    ConstRgbaView source_;
    RgbaView out_;
    PixelRect region_;
    int64_t h_, r_, c0_, before_, after_;
    bool avx2_ = ActiveSimdLevel() == SimdLevel::Avx2;
    std::vector<Sum> columns_, running_;
    std::vector<uint32_t> counts_;
    // 1 / counts, made when a row first divides by estimates.
    std::vector<float> reciprocals_;
    uint32_t widest_ = 0;
    // The raised reciprocals of rows x counts for the rows count raisedRows_.
    std::vector<float> raised_;
    uint32_t raisedRows_ = 0;
};

}  // namespace

}  // namespace zamo::FilterOps

namespace zamo {

void RegionFilters::BoxBlur(ConstRgbaView source, PixelRect region, RgbaView destination, uint32_t radius) {
    if (region.IsEmpty()) return;
    const int64_t w = source.Width, h = source.Height;
    if (radius == 0) {
        for (int32_t y = region.Y0; y < region.Y1; ++y) {
            const auto from = source.Row(y, region.X0, region.X1);
            std::copy(from.begin(), from.end(), destination.Row(y - region.Y0, 0, destination.Width).begin());
        }
        return;
    }
    const int64_t r = std::min<int64_t>(radius, std::max(w, h));
    const int64_t rows = region.Height();
    // A band per core, and no more than the pixels are worth: each band sums
    // its first window's rows again.
    const int64_t bands = std::min<int64_t>({CoreCount(), rows, std::max<int64_t>(1, region.Width() * rows / 65536)});
    const auto run = [&](auto sum) {
        ParallelFor(0, bands, [&](int64_t bBegin, int64_t bEnd) {
            FilterOps::BoxBand<decltype(sum)> band(source, region, destination, r);
            for (int64_t b = bBegin; b < bEnd; ++b)
                band.Run(region.Y0 + b * rows / bands, region.Y0 + (b + 1) * rows / bands);
        });
    };
    // The largest window decides the width of the sums.
    const auto largest = static_cast<uint64_t>(std::min(2 * r + 1, w) * std::min(2 * r + 1, h));
    if (256 * largest < (uint64_t{1} << 31))
        run(uint32_t{});
    else
        run(uint64_t{});
}

void RegionFilters::MotionBlur(ConstRgbaView source, PixelRect region, RgbaView destination, int32_t distance,
                               float angle) {
    if (region.IsEmpty()) return;
    const int32_t w = source.Width, h = source.Height;
    const int32_t rw = static_cast<int32_t>(region.Width());
    if (distance <= 1) {
        for (int32_t y = region.Y0; y < region.Y1; ++y) {
            const auto from = source.Row(y, region.X0, region.X1);
            std::copy(from.begin(), from.end(), destination.Row(y - region.Y0, 0, rw).begin());
        }
        return;
    }
    distance = std::min(distance, FilterOps::MaxMotionDistance);
    const int32_t span = distance / 2, half = std::max(1, span), samples = 2 * span + 1;
    const float theta = angle * FilterOps::DegreesToRadians;
    // A non-finite angle has no direction: no streak.
    const int64_t dx = std::isfinite(theta) ? SaturateToInt32(RoundHalfEven(std::cos(theta) * distance)) : 0;
    const int64_t dy = std::isfinite(theta) ? SaturateToInt32(RoundHalfEven(std::sin(theta) * distance)) : 0;
    // Sample j's offset from the pixel; the offsets are symmetric, so the
    // pixels whose samples all lie inside their rows are those at least the
    // largest column offset away from either edge.
    std::vector<int64_t> ox(samples), oy(samples);
    for (int32_t j = 0; j < samples; ++j) {
        ox[j] = (static_cast<int64_t>(j - span) * dx) / half;
        oy[j] = (static_cast<int64_t>(j - span) * dy) / half;
    }
    const int64_t reach = std::abs(ox.front());
    const auto inner0 = static_cast<int32_t>(std::clamp<int64_t>(reach, region.X0, region.X1));
    const auto inner1 = static_cast<int32_t>(std::clamp<int64_t>(w - reach, inner0, region.X1));
    const auto run =
        ActiveSimdLevel() == SimdLevel::Avx2 ? FilterOps::StreakLanes::RunAvx2 : FilterOps::StreakLanes::RunBaseline;
    // Each row costs its samples; a small region runs on the calling thread.
    const int64_t rowsPerTask = std::max<int64_t>(1, (int64_t{1} << 18) / (int64_t{rw} * 4 * samples));
    ParallelFor(
        region.Y0, region.Y1,
        [&](int64_t begin, int64_t end) {
            std::vector<const uint8_t*> rows(samples), at(samples);
            for (auto y = static_cast<int32_t>(begin); y < end; ++y) {
                for (int32_t j = 0; j < samples; ++j)
                    rows[j] = source.Row(FilterOps::ClampIndex(y + oy[j], h), 0, w).data();
                uint8_t* out = destination.Row(y - region.Y0, 0, rw).data();
                // The pixels near the left and right edges clamp each sample.
                const auto edge = [&](int32_t x0, int32_t x1) {
                    for (int32_t x = x0; x < x1; ++x)
                        for (int c = 0; c < 4; ++c) {
                            uint32_t sum = 0;
                            for (int32_t j = 0; j < samples; ++j)
                                sum += rows[j][4 * static_cast<size_t>(FilterOps::ClampIndex(x + ox[j], w)) + c];
                            out[4 * static_cast<size_t>(x - region.X0) + c] =
                                static_cast<uint8_t>(sum / static_cast<uint32_t>(samples));
                        }
                };
                edge(region.X0, inner0);
                if (inner1 > inner0) {
                    for (int32_t j = 0; j < samples; ++j) at[j] = rows[j] + 4 * (inner0 + ox[j]);
                    run(at.data(), samples, 4 * static_cast<size_t>(inner1 - inner0),
                        out + 4 * static_cast<size_t>(inner0 - region.X0));
                }
                edge(inner1, region.X1);
            }
        },
        rowsPerTask);
}

}  // namespace zamo

namespace zamo::FilterOps {

void ApplyBoxBlur(Layer& layer, uint32_t radius) {
    const std::optional<ConstRgbaView> source = ConstRgbaView::Tight(
        std::as_const(layer.Pixels), static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height));
    if (radius == 0 || !source || source->Bounds().IsEmpty()) return;
    // Read where they are (a buffer shared with a snapshot is not copied for
    // it); the result replaces them.
    std::vector<uint8_t> out(layer.Pixels.size());
    RegionFilters::BoxBlur(*source, source->Bounds(), *RgbaView::Tight(out, source->Width, source->Height), radius);
    layer.Pixels = std::move(out);
}

void ApplyMotionBlur(Layer& layer, int32_t distance, float angle) {
    if (distance <= 1) return;
    RegionFilters::FilterWholeLayer(layer, [distance, angle](ConstRgbaView source, PixelRect region, RgbaView out) {
        RegionFilters::MotionBlur(source, region, out, distance, angle);
    });
}

void ApplyConvolution3x3(Layer& layer, const Kernel3x3& kernel, float bias) {
    const int32_t w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    const std::vector<uint8_t> source = layer.Pixels;
    uint8_t* out = layer.Pixels.data();
    ForEachRow(h, [&](int32_t y) {
        for (int32_t x = 0; x < w; ++x) {
            float acc[3] = {0, 0, 0};
            for (int j = 0; j < 3; ++j) {
                const size_t sy = static_cast<size_t>(ClampIndex(static_cast<int64_t>(y) + j - 1, h));
                for (int k = 0; k < 3; ++k) {
                    const size_t sx = static_cast<size_t>(ClampIndex(static_cast<int64_t>(x) + k - 1, w));
                    const uint8_t* p = source.data() + 4 * (sy * w + sx);
                    for (int c = 0; c < 3; ++c) acc[c] += p[c] * kernel[j][k];
                }
            }
            uint8_t* dst = out + 4 * (static_cast<size_t>(y) * w + x);
            for (int c = 0; c < 3; ++c) dst[c] = RoundToByte(acc[c] + bias);
        }
    });
}

void ApplySharpen(Layer& layer) { ApplyConvolution3x3(layer, {{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}}, 0); }

void ApplyEmboss(Layer& layer) { ApplyConvolution3x3(layer, {{{-2, -1, 0}, {-1, 1, 1}, {0, 1, 2}}}, 128); }

void ApplyFindEdges(Layer& layer) { ApplyConvolution3x3(layer, {{{-1, -1, -1}, {-1, 8, -1}, {-1, -1, -1}}}, 0); }

void ApplyMosaic(Layer& layer, int32_t size) {
    const int64_t w = layer.Width, h = layer.Height;
    if (size < 2) return;
    uint8_t* px = layer.Pixels.data();
    for (int64_t cy = 0; cy < h; cy += size) {
        const int64_t y1 = std::min(cy + size, h);
        for (int64_t cx = 0; cx < w; cx += size) {
            const int64_t x1 = std::min(cx + size, w);
            uint64_t acc[4] = {0, 0, 0, 0};
            for (int64_t y = cy; y < y1; ++y)
                for (int64_t x = cx; x < x1; ++x)
                    for (int c = 0; c < 4; ++c) acc[c] += px[4 * (y * w + x) + c];
            const uint64_t n = static_cast<uint64_t>((y1 - cy) * (x1 - cx));
            for (int64_t y = cy; y < y1; ++y)
                for (int64_t x = cx; x < x1; ++x)
                    for (int c = 0; c < 4; ++c) px[4 * (y * w + x) + c] = static_cast<uint8_t>(acc[c] / n);
        }
    }
}

void ApplyAverage(Layer& layer) {
    const uint64_t n = static_cast<uint64_t>(PixelCount(layer));
    if (n == 0) return;
    uint64_t sum[3] = {0, 0, 0};
    const uint8_t* px = layer.Pixels.data();
    for (uint64_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += px[4 * i + c];
    uint8_t mean[3];
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    uint8_t* out = layer.Pixels.data();
    for (uint64_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) out[4 * i + c] = mean[c];
    layer.Dirty = true;
}

void ApplyAddNoise(Layer& layer, float amount) {
    // Beyond +-255 every draw clamps the same way; saturating keeps NaN at 0.
    const int32_t a = SaturateToInt32(amount);
    if (a < 0) throw ArgumentOutOfRangeError("amount", "The noise amount must not be negative.");
    if (a == 0) return;
    std::mt19937 random(42);
    std::uniform_int_distribution<int32_t> noise(-a, a);
    uint8_t* px = layer.Pixels.data();
    const int64_t n = PixelCount(layer);
    for (int64_t i = 0; i < n; ++i) {
        const int32_t d = noise(random);
        for (int c = 0; c < 3; ++c) px[4 * i + c] = ClampToByte(px[4 * i + c] + d);
    }
}

void SampleBilinear(std::span<const uint8_t> source, int32_t width, int32_t height, uint8_t* destination, float x,
                    float y) {
    const float fxFloor = std::floor(x), fyFloor = std::floor(y);
    const int32_t x0 = ClampIndex(SaturateToInt32(fxFloor), width);
    const int32_t y0 = ClampIndex(SaturateToInt32(fyFloor), height);
    const int32_t x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - fxFloor, fy = y - fyFloor;
    const auto at = [&](int32_t px, int32_t py) { return source.data() + 4 * (static_cast<size_t>(py) * width + px); };
    const uint8_t *p00 = at(x0, y0), *p10 = at(x1, y0), *p01 = at(x0, y1), *p11 = at(x1, y1);
    for (int c = 0; c < 4; ++c)
        destination[c] =
            RoundToByte((p00[c] * (1 - fx) + p10[c] * fx) * (1 - fy) + (p01[c] * (1 - fx) + p11[c] * fx) * fy);
}

namespace {

// Pinch and twirl: pixels inside the inscribed circle sample the source at
// the position the mapping gives; the rest keep their value.
template <typename Map>
void RadialWarp(Layer& layer, Map map) {
    const int32_t w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    const float cx = w * 0.5f, cy = h * 0.5f, radius = std::min(cx, cy);
    const std::vector<uint8_t> source = layer.Pixels;
    uint8_t* out = layer.Pixels.data();
    ForEachRow(h, [&](int32_t y) {
        for (int32_t x = 0; x < w; ++x) {
            const float dx = x - cx, dy = y - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d >= radius) continue;
            float sx, sy;
            map(dx, dy, d, radius, sx, sy);
            SampleBilinear(source, w, h, out + 4 * (static_cast<size_t>(y) * w + x), sx + cx, sy + cy);
        }
    });
}

}  // namespace

void ApplyPinch(Layer& layer, float amount) {
    const float e = amount > 0 ? 2 * amount + 1 : 1 / (1 - 2 * amount);
    RadialWarp(layer, [e](float dx, float dy, float d, float radius, float& sx, float& sy) {
        const float rho = d / radius;
        const float m = rho > 0.0001f ? std::pow(rho, e) / rho : 1.0f;
        sx = dx * m;
        sy = dy * m;
    });
}

void ApplyTwirl(Layer& layer, float angle) {
    RadialWarp(layer, [angle](float dx, float dy, float d, float radius, float& sx, float& sy) {
        const float t = 1 - d / radius;
        const float phi = t * t * angle * DegreesToRadians;
        sx = dx * std::cos(phi) - dy * std::sin(phi);
        sy = dx * std::sin(phi) + dy * std::cos(phi);
    });
}

}  // namespace zamo::FilterOps
