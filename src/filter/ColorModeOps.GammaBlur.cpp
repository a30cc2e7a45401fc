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
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/Parallel.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"
#include "document/Layer.h"
#include "filter/ColorModeOps.h"
#include "filter/FilterOps.h"
#include "filter/RegionFilters.h"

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

// out[v] = sum over i < count of rows[i][v] x weights[i], added in the order
// of i, for v below n.
ZAMO_SIMD_INLINE void WeighImpl(const float* const* rows, const float* weights, int32_t count, size_t n, float* out) {
    size_t v = 0;
    for (; v + 4 * Block <= n; v += 4 * Block) {
        F8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        for (int32_t i = 0; i < count; ++i) {
            const float* p = rows[i] + v;
            const F8 w = F8{} + weights[i];
            a0 += Load(p) * w;
            a1 += Load(p + 8) * w;
            a2 += Load(p + 16) * w;
            a3 += Load(p + 24) * w;
        }
        Store(out + v, a0);
        Store(out + v + 8, a1);
        Store(out + v + 16, a2);
        Store(out + v + 24, a3);
    }
    for (; v + 8 <= n; v += 8) {
        F8 a = {};
        for (int32_t i = 0; i < count; ++i) a += Load(rows[i] + v) * (F8{} + weights[i]);
        Store(out + v, a);
    }
    for (; v < n; ++v) {
        float a = 0;
        for (int32_t i = 0; i < count; ++i) a += rows[i][v] * weights[i];
        out[v] = a;
    }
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

ZAMO_SIMD_INLINE void UnpremultiplyImpl(const float* values, int32_t count, uint8_t* out) {
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const U16x8 low = __builtin_convertvector(UnpremultiplyTwo(values + 4 * i), U16x8);
        const U16x8 high = __builtin_convertvector(UnpremultiplyTwo(values + 4 * i + 8), U16x8);
        const U16x16 words = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        StoreVector(out + 4 * i, __builtin_convertvector(words, U8x16));
    }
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
        for (int32_t y = first; y < last; ++y) {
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
    // The columns the horizontal windows span, and the pixels whose windows
    // lie whole inside the row (one weight, one contiguous run).
    const int32_t x0 = std::max(0, region.X0 - r), x1 = std::min(w, region.X1 + r);
    const size_t values = 4 * static_cast<size_t>(RoundUp(x1 - x0, Block));
    const int32_t inner0 = std::clamp(r, region.X0, region.X1);
    const int32_t inner1 = std::clamp(w - r, inner0, region.X1);
    ForEachBand(region, r, [&](int32_t y0, int32_t y1) {
        const int32_t first = std::max(0, y0 - r), last = std::min(h, y1 + r);
        const Lanes& lanes = ActiveLanes();
        const auto premultiplied = Floats(values * (last - first)), down = Floats(values),
                   out = Floats(4 * static_cast<size_t>(rw));
        std::vector<const float*> rows(2 * static_cast<size_t>(r) + 1);
        std::vector<float> weights(rows.size());
        for (int32_t y = first; y < last; ++y)
            Premultiply(lanes, source, y, x0, static_cast<int32_t>(values / 4),
                        premultiplied.get() + (y - first) * values);
        for (int32_t y = y0; y < y1; ++y) {
            const int32_t lo = std::max(0, y - r), hi = std::min(h, y + r + 1);
            for (int32_t i = lo; i < hi; ++i) rows[i - lo] = premultiplied.get() + (i - first) * values;
            std::fill_n(weights.begin(), hi - lo, 1.0f / static_cast<float>(hi - lo));
            lanes.Weigh(rows.data(), weights.data(), hi - lo, values, down.get());
            // The pixels near the edges, each over its cut window.
            const auto edge = [&](int32_t from, int32_t to) {
                for (int32_t x = from; x < to; ++x) {
                    const int32_t left = std::max(0, x - r), right = std::min(w, x + r + 1);
                    for (int32_t i = left; i < right; ++i)
                        rows[i - left] = down.get() + 4 * static_cast<size_t>(i - x0);
                    std::fill_n(weights.begin(), right - left, 1.0f / static_cast<float>(right - left));
                    lanes.Weigh(rows.data(), weights.data(), right - left, 4,
                                out.get() + 4 * static_cast<size_t>(x - region.X0));
                }
            };
            edge(region.X0, inner0);
            if (inner1 > inner0) {
                for (int32_t i = 0; i <= 2 * r; ++i)
                    rows[i] = down.get() + 4 * static_cast<size_t>(inner0 - r - x0 + i);
                std::fill(weights.begin(), weights.end(), 1.0f / static_cast<float>(2 * r + 1));
                lanes.Weigh(rows.data(), weights.data(), 2 * r + 1, 4 * static_cast<size_t>(inner1 - inner0),
                            out.get() + 4 * static_cast<size_t>(inner0 - region.X0));
            }
            edge(inner1, region.X1);
            lanes.Unpremultiply(out.get(), rw, destination.Row(y - region.Y0, 0, rw).data());
        }
    });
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
