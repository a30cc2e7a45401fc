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
using SimdLanes::Load;
using SimdLanes::Store;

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

void WeighBaseline(const float* const* rows, const float* weights, int32_t count, size_t n, float* out) {
    WeighImpl(rows, weights, count, n, out);
}
ZAMO_TARGET_AVX2 void WeighAvx2(const float* const* rows, const float* weights, int32_t count, size_t n, float* out) {
    WeighImpl(rows, weights, count, n, out);
}

void Weigh(const float* const* rows, const float* weights, int32_t count, size_t n, float* out) {
    (ActiveSimdLevel() == SimdLevel::Avx2 ? WeighAvx2 : WeighBaseline)(rows, weights, count, n, out);
}

// The premultiplied values of the source row y from column x0 on, `count`
// pixels, each column clamped into the row.
void Premultiply(ConstRgbaView source, int32_t y, int64_t x0, int32_t count, float* out) {
    static const std::array<float, 256> unit = [] {
        std::array<float, 256> t;
        for (int v = 0; v < 256; ++v) t[v] = static_cast<float>(v) / 255.0f;
        return t;
    }();
    const uint8_t* row = source.Row(y, 0, source.Width).data();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = row + 4 * std::clamp<int64_t>(x0 + i, 0, source.Width - 1);
        const float a = unit[p[3]];
        out[4 * i] = unit[p[0]] * a;
        out[4 * i + 1] = unit[p[1]] * a;
        out[4 * i + 2] = unit[p[2]] * a;
        out[4 * i + 3] = a;
    }
}

void Unpremultiply(const float* values, int32_t count, uint8_t* out) {
    for (int32_t i = 0; i < count; ++i) {
        const float* v = values + 4 * i;
        UnpremultiplyGammaPixel({v[0], v[1], v[2], v[3]}, out + 4 * i);
    }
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
        std::vector<float> padded(values + 8 * static_cast<size_t>(r)), across(values * (last - first)), out(values);
        std::vector<const float*> rows(taps);
        for (int32_t y = first; y < last; ++y) {
            Premultiply(source, y, int64_t{region.X0} - r, static_cast<int32_t>(values / 4) + 2 * r, padded.data());
            for (int32_t j = 0; j < taps; ++j) rows[j] = padded.data() + 4 * static_cast<size_t>(j);
            Weigh(rows.data(), kernel.data(), taps, values, across.data() + (y - first) * values);
        }
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t j = 0; j < taps; ++j)
                rows[j] = across.data() + (std::clamp(y + j - r, 0, h - 1) - first) * values;
            Weigh(rows.data(), kernel.data(), taps, values, out.data());
            Unpremultiply(out.data(), rw, destination.Row(y - region.Y0, 0, rw).data());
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
        std::vector<float> premultiplied(values * (last - first)), down(values), out(4 * static_cast<size_t>(rw));
        std::vector<const float*> rows(2 * static_cast<size_t>(r) + 1);
        std::vector<float> weights(rows.size());
        for (int32_t y = first; y < last; ++y)
            Premultiply(source, y, x0, static_cast<int32_t>(values / 4), premultiplied.data() + (y - first) * values);
        for (int32_t y = y0; y < y1; ++y) {
            const int32_t lo = std::max(0, y - r), hi = std::min(h, y + r + 1);
            for (int32_t i = lo; i < hi; ++i) rows[i - lo] = premultiplied.data() + (i - first) * values;
            std::fill_n(weights.begin(), hi - lo, 1.0f / static_cast<float>(hi - lo));
            Weigh(rows.data(), weights.data(), hi - lo, values, down.data());
            // The pixels near the edges, each over its cut window.
            const auto edge = [&](int32_t from, int32_t to) {
                for (int32_t x = from; x < to; ++x) {
                    const int32_t left = std::max(0, x - r), right = std::min(w, x + r + 1);
                    for (int32_t i = left; i < right; ++i)
                        rows[i - left] = down.data() + 4 * static_cast<size_t>(i - x0);
                    std::fill_n(weights.begin(), right - left, 1.0f / static_cast<float>(right - left));
                    Weigh(rows.data(), weights.data(), right - left, 4,
                          out.data() + 4 * static_cast<size_t>(x - region.X0));
                }
            };
            edge(region.X0, inner0);
            if (inner1 > inner0) {
                for (int32_t i = 0; i <= 2 * r; ++i)
                    rows[i] = down.data() + 4 * static_cast<size_t>(inner0 - r - x0 + i);
                std::fill(weights.begin(), weights.end(), 1.0f / static_cast<float>(2 * r + 1));
                Weigh(rows.data(), weights.data(), 2 * r + 1, 4 * static_cast<size_t>(inner1 - inner0),
                      out.data() + 4 * static_cast<size_t>(inner0 - region.X0));
            }
            edge(inner1, region.X1);
            Unpremultiply(out.data(), rw, destination.Row(y - region.Y0, 0, rw).data());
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
