// The Gaussian blur and the unsharp mask built on it.
//
// The blur runs in tiles of columns by rows, each on one thread: the
// horizontal pass of each source row of the tile (plus the kernel's reach)
// goes into a ring of rows held in the cache, and the vertical pass reads the
// ring. Every value is summed tap by tap in the kernel's order as floats and
// rounded to a byte between the passes, so the result is the two-pass
// definition to the byte, on every SIMD level and for every tiling.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"
#include "document/Layer.h"
#include "filter/FilterOps.h"
#include "filter/RegionFilters.h"

namespace zamo {

namespace {

using SimdLanes::F8;
using SimdLanes::Load;
using SimdLanes::RoundClamped;
using SimdLanes::Store;
// Floats per register block: four vectors of eight, enough independent sums
// to hide the adder's latency.
constexpr int32_t Block = 32;

int32_t RoundUp(int32_t v, int32_t step) { return (v + step - 1) / step * step; }

// out[j] = round(sum over i of rows[i][j] x taps[i]), summed in the order
// i = 0, 1, ..., for j below `floats` (a multiple of Block).
ZAMO_SIMD_INLINE void WeightedRows(const float* const* rows, const float* taps, int32_t count, int32_t floats,
                                   float* out) {
    for (int32_t j = 0; j < floats; j += Block) {
        F8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        for (int32_t i = 0; i < count; ++i) {
            const float* p = rows[i] + j;
            const F8 w = F8{} + taps[i];
            a0 += Load(p) * w;
            a1 += Load(p + 8) * w;
            a2 += Load(p + 16) * w;
            a3 += Load(p + 24) * w;
        }
        Store(out + j, RoundClamped(a0));
        Store(out + j + 8, RoundClamped(a1));
        Store(out + j + 16, RoundClamped(a2));
        Store(out + j + 24, RoundClamped(a3));
    }
}

struct GaussianKernel {
    std::vector<float> Taps;
    int32_t K = 1;
};

GaussianKernel MakeKernel(float radius) {
    // NaN counts as the smallest sigma; huge radii are bounded so the kernel
    // cannot exhaust memory.
    const float sigma = std::isnan(radius) || radius < 0.1f ? 0.1f : std::min(radius, FilterOps::MaxGaussianSigma);
    GaussianKernel kernel;
    kernel.K = std::max(1, static_cast<int32_t>(std::ceil(3.0f * sigma)));
    kernel.Taps.resize(static_cast<size_t>(2 * kernel.K + 1));
    float total = 0.0f;
    for (int32_t i = 0; i <= 2 * kernel.K; ++i) {
        const float t = static_cast<float>(i - kernel.K) / sigma;
        kernel.Taps[i] = std::exp(-0.5f * t * t);
        total += kernel.Taps[i];
    }
    for (float& weight : kernel.Taps) weight /= total;
    return kernel;
}

// One thread's buffers, reused from tile to tile.
struct TileScratch {
    std::vector<float> In, Ring, Out;
    std::vector<const float*> Rows;
};

struct TileJob {
    ConstRgbaView Source;
    PixelRect Region;
    RgbaView Destination;
    const GaussianKernel* Kernel;
};

ZAMO_SIMD_INLINE void GaussianTileImpl(const TileJob& job, PixelRect tile, TileScratch& s) {
    const ConstRgbaView& src = job.Source;
    const int32_t k = job.Kernel->K, taps = 2 * k + 1, ringRows = taps;
    const float* weights = job.Kernel->Taps.data();
    const int32_t nx = static_cast<int32_t>(tile.Width()), floats = 4 * nx;
    const int32_t padded = RoundUp(floats, Block);
    s.In.resize(static_cast<size_t>(padded) + 8 * static_cast<size_t>(k));
    s.Ring.resize(static_cast<size_t>(ringRows) * padded);
    s.Out.resize(static_cast<size_t>(padded));
    s.Rows.resize(static_cast<size_t>(taps));

    // The horizontal pass of source row sy into its ring slot: the row's
    // pixels from x0 - k to x1 + k (edge pixels repeated) as floats, then the
    // taps as offsets into them.
    const int32_t lastX = src.Width - 1;
    const int32_t inside0 = std::clamp(tile.X0 - k, 0, lastX), inside1 = std::clamp(tile.X1 + k, 0, src.Width);
    auto horizontal = [&](int32_t sy) __attribute__((always_inline)) {
        const uint8_t* row = src.Pixels.data() + static_cast<size_t>(sy) * src.Stride;
        float* in = s.In.data();
        int32_t t = 0;
        for (; tile.X0 - k + t < 0; ++t)
            for (int c = 0; c < 4; ++c) in[4 * t + c] = row[c];
        const uint8_t* from = row + 4 * static_cast<size_t>(inside0);
        float* to = in + 4 * t;
        const int32_t middle = 4 * (inside1 - inside0);
        for (int32_t j = 0; j < middle; ++j) to[j] = from[j];
        t += inside1 - inside0;
        for (; t < nx + 2 * k; ++t)
            for (int c = 0; c < 4; ++c) in[4 * t + c] = row[4 * lastX + c];
        for (int32_t i = 0; i < taps; ++i) s.Rows[i] = in + 4 * i;
        WeightedRows(s.Rows.data(), weights, taps, padded, s.Ring.data() + static_cast<size_t>(sy % ringRows) * padded);
    };

    const int32_t lastY = src.Height - 1;
    int32_t next = std::max(0, tile.Y0 - k);
    for (int32_t y = tile.Y0; y < tile.Y1; ++y) {
        for (; next <= std::min(lastY, y + k); ++next) horizontal(next);
        for (int32_t i = 0; i < taps; ++i)
            s.Rows[i] = s.Ring.data() + static_cast<size_t>(std::clamp(y + i - k, 0, lastY) % ringRows) * padded;
        WeightedRows(s.Rows.data(), weights, taps, padded, s.Out.data());
        uint8_t* out = job.Destination.Row(y - job.Region.Y0, tile.X0 - job.Region.X0, tile.X1 - job.Region.X0).data();
        for (int32_t j = 0; j < floats; ++j) out[j] = static_cast<uint8_t>(static_cast<int32_t>(s.Out[j]));
    }
}

void GaussianTileBaseline(const TileJob& job, PixelRect tile, TileScratch& s) { GaussianTileImpl(job, tile, s); }
ZAMO_TARGET_AVX2 void GaussianTileAvx2(const TileJob& job, PixelRect tile, TileScratch& s) {
    GaussianTileImpl(job, tile, s);
}

void RunGaussian(const TileJob& job) {
    const PixelRect& region = job.Region;
    if (region.IsEmpty()) return;
    const int32_t k = job.Kernel->K, w = static_cast<int32_t>(region.Width()),
                  h = static_cast<int32_t>(region.Height());
    // Tiles narrow enough that the ring of 2k + 1 float rows stays in the
    // per-core cache.
    const int32_t ringBytes = 16 * (2 * k + 1);
    const int32_t tileWidth = std::min(RoundUp(w, 8), std::clamp(160 * 1024 / ringBytes / 8 * 8, 8, 1024));
    const int32_t bands = (w + tileWidth - 1) / tileWidth;
    // Rows are split only when there are too few bands to share out: each
    // split repeats the horizontal pass of 2k rows.
    const int32_t stripes = StripesForBands(bands, h, std::max(64, 2 * k));
    const bool avx2 = ActiveSimdLevel() == SimdLevel::Avx2;
    ParallelFor(0, static_cast<int64_t>(bands) * stripes, [&](int64_t begin, int64_t end) {
        TileScratch scratch;
        for (int64_t t = begin; t < end; ++t) {
            const int32_t band = static_cast<int32_t>(t % bands), stripe = static_cast<int32_t>(t / bands);
            const PixelRect tile{region.X0 + band * tileWidth, region.Y0 + stripe * h / stripes,
                                 std::min(region.X1, region.X0 + (band + 1) * tileWidth),
                                 region.Y0 + (stripe + 1) * h / stripes};
            if (avx2)
                GaussianTileAvx2(job, tile, scratch);
            else
                GaussianTileBaseline(job, tile, scratch);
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

// One row of bytes that hold the blur become the sharpened bytes; alpha
// (every fourth byte) is the original's. Blocks of 32 bytes: the byte and
// float conversions are plain loops the compiler vectorises with packs.
ZAMO_SIMD_INLINE void SharpenRowImpl(const uint8_t* original, uint8_t* px, int64_t bytes, float amount) {
    using I8 = int32_t __attribute__((vector_size(32)));
    const I8 alpha = {0, 0, 0, -1, 0, 0, 0, -1};
    int64_t j = 0;
    for (; j + Block <= bytes; j += Block) {
        alignas(32) float o[Block], b[Block];
        for (int32_t i = 0; i < Block; ++i) o[i] = original[j + i];
        for (int32_t i = 0; i < Block; ++i) b[i] = px[j + i];
        for (int32_t i = 0; i < Block; i += 8) {
            const F8 of = Load(o + i);
            Store(b + i, alpha ? of : Sharpened(of, Load(b + i), amount));
        }
        for (int32_t i = 0; i < Block; ++i) px[j + i] = static_cast<uint8_t>(static_cast<int32_t>(b[i]));
    }
    for (; j < bytes; ++j) {
        const float v = Sharpened<float>(original[j], px[j], amount);
        px[j] = j % 4 == 3 ? original[j] : static_cast<uint8_t>(static_cast<int32_t>(v));
    }
}

void SharpenRowBaseline(const uint8_t* original, uint8_t* px, int64_t bytes, float amount) {
    SharpenRowImpl(original, px, bytes, amount);
}
ZAMO_TARGET_AVX2 void SharpenRowAvx2(const uint8_t* original, uint8_t* px, int64_t bytes, float amount) {
    SharpenRowImpl(original, px, bytes, amount);
}

// The rows of a region-sized destination that holds the blur become the
// sharpened pixels.
void SharpenRows(ConstRgbaView source, PixelRect region, RgbaView destination, float amount) {
    // NaN sharpens nothing; beyond 1e6 every non-zero difference saturates
    // as it would at infinity.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, -1e6f, 1e6f);
    const auto row = ActiveSimdLevel() == SimdLevel::Avx2 ? SharpenRowAvx2 : SharpenRowBaseline;
    ParallelFor(
        0, region.Height(),
        [&](int64_t begin, int64_t end) {
            for (int64_t y = begin; y < end; ++y)
                row(source.Row(static_cast<int32_t>(region.Y0 + y), region.X0, region.X1).data(),
                    destination.Row(static_cast<int32_t>(y), 0, destination.Width).data(), 4 * region.Width(), amount);
        },
        16);
}

}  // namespace

namespace RegionFilters {

int32_t GaussianReach(float radius) { return MakeKernel(radius).K; }

void GaussianBlur(ConstRgbaView source, PixelRect region, RgbaView destination, float radius) {
    const GaussianKernel kernel = MakeKernel(radius);
    RunGaussian({source, region, destination, &kernel});
}

void UnsharpMask(ConstRgbaView source, PixelRect region, RgbaView destination, float radius, float amount) {
    GaussianBlur(source, region, destination, radius);
    SharpenRows(source, region, destination, amount);
}

}  // namespace RegionFilters

namespace FilterOps {

void ApplyGaussianBlur(Layer& layer, float radius) {
    RegionFilters::FilterWholeLayer(layer, [radius](ConstRgbaView source, PixelRect region, RgbaView out) {
        RegionFilters::GaussianBlur(source, region, out, radius);
    });
}

void ApplyUnsharpMask(Layer& layer, float radius, float amount) {
    RegionFilters::FilterWholeLayer(layer, [radius, amount](ConstRgbaView source, PixelRect region, RgbaView out) {
        RegionFilters::UnsharpMask(source, region, out, radius, amount);
    });
}

}  // namespace FilterOps

}  // namespace zamo
