#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "core/SimdLanes.h"
#include "document/Layer.h"
#include "document/PixelBuffer.h"

// The resampling behind the layer transforms: every output pixel is mapped
// back to a source position (canvas pixels, at the integer point) and the
// layer's straight RGBA is interpolated there. Neighbours that fall outside
// the layer count as transparent with the colour of the nearest edge pixel,
// so a transform keeps the layer's last row and column instead of eroding
// them, and edges fade out without a dark fringe.
namespace zamo::LayerResample {

enum class Interpolation : int32_t {
    Bilinear = 0,
    // Keys' cubic convolution with a = -0.75, over a 4 x 4 neighbourhood.
    Bicubic = 1,
};

// The largest side of a transformed layer.
inline constexpr int32_t MaxSide = 16384;

// The canvas rectangle a transform writes: (Left, Top) and its size.
struct OutputRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 1;
    int32_t Height = 1;
};

// The rectangle from floor(min) to ceil(max) + 1 on both axes; none when a
// bound is not finite or a side would exceed MaxSide.
std::optional<OutputRect> OutputRectOf(double minX, double minY, double maxX, double maxY);

// The pixels of a layer as the samplers read them.
struct Source {
    const uint8_t* Pixels = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
};

namespace detail {

// A tap of the neighbourhood: outside the layer it keeps the colour of the
// nearest edge pixel but has no alpha.
[[gnu::always_inline]] inline void Tap(const Source& s, int32_t x, int32_t y, float out[4]) {
    const bool inside = x >= 0 && y >= 0 && x < s.Width && y < s.Height;
    const int32_t cx = std::clamp(x, 0, s.Width - 1);
    const int32_t cy = std::clamp(y, 0, s.Height - 1);
    const uint8_t* p = s.Pixels + (static_cast<size_t>(cy) * static_cast<size_t>(s.Width) + cx) * 4;
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out[3] = inside ? p[3] : 0.0f;
}

// floor for a value the caller has already bounded to the layer's
// neighbourhood; without SSE4.1 std::floor is a library call per pixel.
[[gnu::always_inline]] inline int32_t FloorBounded(float v) {
    const auto t = static_cast<int32_t>(v);
    return v < static_cast<float>(t) ? t - 1 : t;
}

inline bool Reaches(const Source& s, float lx, float ly) {
    return lx >= -1.0f && lx < static_cast<float>(s.Width) && ly >= -1.0f && ly < static_cast<float>(s.Height);
}

// Keys' cubic convolution kernel for a = -0.75 at the four taps around a
// fraction t in [0, 1).
inline void CubicWeights(float t, float w[4]) {
    constexpr float a = -0.75f;
    const auto near = [](float d) { return ((a + 2.0f) * d - (a + 3.0f)) * d * d + 1.0f; };
    const auto far = [](float d) { return ((a * d - 5.0f * a) * d + 8.0f * a) * d - 4.0f * a; };
    w[0] = far(t + 1.0f);
    w[1] = near(t);
    w[2] = near(1.0f - t);
    w[3] = far(2.0f - t);
}

}  // namespace detail

// Straight RGBA at the layer-local position into out (0..255, unrounded);
// false when the position lies a pixel or more outside the layer, where
// nothing of it reaches.
[[gnu::always_inline]] inline bool SampleBilinear(const Source& s, float lx, float ly, float out[4]) {
    if (!detail::Reaches(s, lx, ly)) return false;
    const int32_t x0 = detail::FloorBounded(lx), y0 = detail::FloorBounded(ly);
    const auto flx = static_cast<float>(x0), fly = static_cast<float>(y0);
    const float fx = lx - flx, fy = ly - fly;
    float p00[4], p01[4], p10[4], p11[4];
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < s.Width && y0 + 1 < s.Height) {
        const uint8_t* a = s.Pixels + (static_cast<size_t>(y0) * static_cast<size_t>(s.Width) + x0) * 4;
        const uint8_t* b = a + static_cast<size_t>(s.Width) * 4;
        for (int k = 0; k < 4; ++k) {
            p00[k] = a[k];
            p01[k] = a[k + 4];
            p10[k] = b[k];
            p11[k] = b[k + 4];
        }
    } else {
        detail::Tap(s, x0, y0, p00);
        detail::Tap(s, x0 + 1, y0, p01);
        detail::Tap(s, x0, y0 + 1, p10);
        detail::Tap(s, x0 + 1, y0 + 1, p11);
    }
    const float gx = 1.0f - fx, gy = 1.0f - fy;
    for (int k = 0; k < 4; ++k) out[k] = (p10[k] * gx + p11[k] * fx) * fy + (p00[k] * gx + p01[k] * fx) * gy;
    return true;
}

[[gnu::always_inline]] inline bool SampleBicubic(const Source& s, float lx, float ly, float out[4]) {
    if (!detail::Reaches(s, lx, ly)) return false;
    const int32_t x0 = detail::FloorBounded(lx), y0 = detail::FloorBounded(ly);
    const auto flx = static_cast<float>(x0), fly = static_cast<float>(y0);
    float wx[4], wy[4];
    detail::CubicWeights(lx - flx, wx);
    detail::CubicWeights(ly - fly, wy);
    const bool interior = x0 >= 1 && y0 >= 1 && x0 + 2 < s.Width && y0 + 2 < s.Height;
    float acc[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        float rowAcc[4] = {0, 0, 0, 0};
        for (int j = 0; j < 4; ++j) {
            float p[4];
            if (interior) {
                const uint8_t* q = s.Pixels + (static_cast<size_t>(y0 - 1 + i) * static_cast<size_t>(s.Width) +
                                               static_cast<size_t>(x0 - 1 + j)) *
                                                  4;
                for (int k = 0; k < 4; ++k) p[k] = q[k];
            } else {
                detail::Tap(s, x0 - 1 + j, y0 - 1 + i, p);
            }
            for (int k = 0; k < 4; ++k) rowAcc[k] += wx[j] * p[k];
        }
        for (int k = 0; k < 4; ++k) acc[k] += wy[i] * rowAcc[k];
    }
    for (int k = 0; k < 4; ++k) out[k] = acc[k];
    return true;
}

// The selection's coverage at a canvas position: 1 without a mask, for an
// empty canvas or a mask shorter than the canvas; 0 outside the canvas.
float SelectionCoverage(std::optional<std::span<const uint8_t>> mask, int32_t canvasWidth, int32_t canvasHeight,
                        float x, float y);

namespace detail {

// What a tile of the output reads and writes.
struct ResampleJob {
    Source Src;
    OutputRect Rect;
    std::optional<std::span<const uint8_t>> Scope;
    int32_t CanvasWidth = 0, CanvasHeight = 0;
    float OffsetX = 0, OffsetY = 0;
    uint8_t* Out = nullptr;
};

// Output pixel (rect.Left + j, y) of row `row`: transparent where the map or
// the layer gives nothing.
template <bool Cubic, typename Map>
[[gnu::always_inline]] inline void ResamplePixel(const ResampleJob& job, Map& map, uint8_t* row, int32_t j, float y) {
    uint8_t* p = row + static_cast<size_t>(j) * 4;
    float sx = 0, sy = 0;
    float px[4];
    if (!map(static_cast<float>(job.Rect.Left + j), y, sx, sy) ||
        !(Cubic ? SampleBicubic(job.Src, sx - job.OffsetX, sy - job.OffsetY, px)
                : SampleBilinear(job.Src, sx - job.OffsetX, sy - job.OffsetY, px))) {
        std::memset(p, 0, 4);
        return;
    }
    if (job.Scope) {
        const float c = SelectionCoverage(job.Scope, job.CanvasWidth, job.CanvasHeight, sx, sy);
        if (c < 1.0f) px[3] *= c;
    }
    for (int k = 0; k < 4; ++k) p[k] = RoundToByte(px[k]);
}

// CubicWeights of eight fractions.
ZAMO_SIMD_INLINE void CubicWeightLanes(SimdLanes::F8 t, SimdLanes::F8 w[4]) {
    using SimdLanes::F8;
    constexpr float a = -0.75f;
    const auto near = [](F8 d) __attribute__((always_inline)) { return ((a + 2.0f) * d - (a + 3.0f)) * d * d + 1.0f; };
    const auto far = [](F8 d) __attribute__((always_inline)) {
        return ((a * d - 5.0f * a) * d + 8.0f * a) * d - 4.0f * a;
    };
    w[0] = far(t + 1.0f);
    w[1] = near(t);
    w[2] = near(1.0f - t);
    w[3] = far(2.0f - t);
}

// SampleBilinear or SampleBicubic of eight output pixels at once, lane by
// lane the same arithmetic, or eight transparent pixels where none of them
// reaches the layer; false (nothing written) unless the map gives all eight
// and their whole neighbourhoods lie inside the layer or none reaches it.
template <bool Cubic, typename Map>
ZAMO_SIMD_INLINE bool SampleOctet(const ResampleJob& job, Map& map, uint8_t* row, int32_t j, float y) {
    using namespace SimdLanes;
    F8 sx, sy;
    if constexpr (std::is_invocable_r_v<bool, Map&, F8, float, F8&, F8&>) {
        // A map written for lanes as well gives all eight at once, each lane
        // the same arithmetic as one pixel.
        const I8 columns = I8{0, 1, 2, 3, 4, 5, 6, 7} + (job.Rect.Left + j);
        if (!map(__builtin_convertvector(columns, F8), y, sx, sy)) return false;
    } else {
        alignas(32) float xs[8], ys[8];
        bool mapped = true;
        for (int lane = 0; lane < 8; ++lane)
            mapped &= map(static_cast<float>(job.Rect.Left + j + lane), y, xs[lane], ys[lane]);
        if (!mapped) return false;
        sx = Load(xs);
        sy = Load(ys);
    }
    const F8 lx = sx - job.OffsetX, ly = sy - job.OffsetY;
    const auto w = static_cast<float>(job.Src.Width), h = static_cast<float>(job.Src.Height);
    // Within the layer's reach first, so the conversions below are defined.
    const I8 reach = (lx >= -1.0f) & (lx < w) & (ly >= -1.0f) & (ly < h);
    if (!All(reach)) {
        if (!All(~reach)) return false;
        std::memset(row + static_cast<size_t>(j) * 4, 0, 32);
        return true;
    }
    const I8 tx = __builtin_convertvector(lx, I8), ty = __builtin_convertvector(ly, I8);
    const I8 x0 = lx < __builtin_convertvector(tx, F8) ? tx - 1 : tx;
    const I8 y0 = ly < __builtin_convertvector(ty, F8) ? ty - 1 : ty;
    // The taps' columns and rows: -1 .. 2 around (x0, y0) for the cubic, 0 .. 1 for the bilinear.
    constexpr int32_t Before = Cubic ? 1 : 0, Taps = Cubic ? 4 : 2;
    if (!All((x0 >= Before) & (y0 >= Before) & (x0 + (Taps - Before) <= job.Src.Width) &
             (y0 + (Taps - Before) <= job.Src.Height)))
        return false;
    const F8 fx = lx - __builtin_convertvector(x0, F8), fy = ly - __builtin_convertvector(y0, F8);
    const size_t stride = static_cast<size_t>(job.Src.Width) * 4;
    const uint8_t* corners[8];
    for (int lane = 0; lane < 8; ++lane)
        corners[lane] = job.Src.Pixels + static_cast<size_t>(y0[lane] - Before) * stride +
                        static_cast<size_t>(x0[lane] - Before) * 4;
    // Each tap's eight pixels put together in registers: written to memory
    // one by one and read back as a vector, they would wait for the stores.
    const auto word = [](const uint8_t* p) __attribute__((always_inline)) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    U8 taps[Taps][Taps];
    for (int i = 0; i < Taps; ++i)
        for (int t = 0; t < Taps; ++t) {
            const size_t at = static_cast<size_t>(i) * stride + 4 * static_cast<size_t>(t);
            taps[i][t] = U8{word(corners[0] + at), word(corners[1] + at), word(corners[2] + at), word(corners[3] + at),
                            word(corners[4] + at), word(corners[5] + at), word(corners[6] + at), word(corners[7] + at)};
        }
    U8 packed = {};
    for (int k = 0; k < 4; ++k) {
        const auto channel = [k](U8 words) __attribute__((always_inline)) {
            return __builtin_convertvector(reinterpret_cast<I8>((words >> (8 * k)) & 0xFFu), F8);
        };
        F8 v;
        if constexpr (Cubic) {
            F8 wx[4], wy[4];
            CubicWeightLanes(fx, wx);
            CubicWeightLanes(fy, wy);
            v = F8{};
            for (int i = 0; i < 4; ++i) {
                F8 rowAcc = {};
                for (int t = 0; t < 4; ++t) rowAcc += wx[t] * channel(taps[i][t]);
                v += wy[i] * rowAcc;
            }
        } else {
            const F8 gx = 1.0f - fx, gy = 1.0f - fy;
            v = (channel(taps[1][0]) * gx + channel(taps[1][1]) * fx) * fy +
                (channel(taps[0][0]) * gx + channel(taps[0][1]) * fx) * gy;
        }
        packed |= reinterpret_cast<U8>(__builtin_convertvector(RoundClamped(v), I8)) << (8 * k);
    }
    std::memcpy(row + static_cast<size_t>(j) * 4, &packed, sizeof packed);
    return true;
}

// Columns x0..x1 of rows y0..y1 of the output: without a scope eight pixels
// at a time where it can, every other pixel alone.
template <bool Cubic, typename Map>
ZAMO_SIMD_INLINE void ResampleTileImpl(const ResampleJob& job, Map& map, int32_t x0, int32_t x1, int32_t y0,
                                       int32_t y1) {
    for (int32_t i = y0; i < y1; ++i) {
        uint8_t* row = job.Out + static_cast<size_t>(i) * static_cast<size_t>(job.Rect.Width) * 4;
        const auto y = static_cast<float>(job.Rect.Top + i);
        int32_t j = x0;
        if (!job.Scope)
            for (; j + 8 <= x1; j += 8)
                if (!SampleOctet<Cubic>(job, map, row, j, y))
                    for (int32_t k = j; k < j + 8; ++k) ResamplePixel<Cubic>(job, map, row, k, y);
        for (; j < x1; ++j) ResamplePixel<Cubic>(job, map, row, j, y);
    }
}

template <bool Cubic, typename Map>
void ResampleTileBaseline(const ResampleJob& job, Map& map, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    ResampleTileImpl<Cubic>(job, map, x0, x1, y0, y1);
}

template <bool Cubic, typename Map>
ZAMO_TARGET_AVX2 void ResampleTileAvx2(const ResampleJob& job, Map& map, int32_t x0, int32_t x1, int32_t y0,
                                       int32_t y1) {
    ResampleTileImpl<Cubic>(job, map, x0, x1, y0, y1);
}

// Output tiles of 128 rows by 32 columns: whatever the rotation, a tile reads
// a patch of the source that stays in the cache, where a whole output row
// would sweep a diagonal band of it. Tall and narrow, a tile's rows each read
// only a few source rows, and the next output row reads mostly the same
// ones again (a turn of 15 degrees at scale 0.8 resamples about a quarter
// faster than in tiles of 64 rows by 256 columns). Every output pixel is written, so
// the buffer is made without a fill.
template <bool Cubic, typename Map>
PixelBuffer ResampleWith(const Layer& layer, const OutputRect& rect, std::optional<std::span<const uint8_t>> scope,
                         int32_t canvasWidth, int32_t canvasHeight, Map& map) {
    constexpr int32_t TileRows = 128, TileColumns = 32;
    PixelBuffer out = PixelBuffer::ForOverwrite(static_cast<size_t>(rect.Width) * static_cast<size_t>(rect.Height) * 4);
    const ResampleJob job{{layer.Pixels.data(), static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height)},
                          rect,
                          scope,
                          canvasWidth,
                          canvasHeight,
                          layer.OffsetX,
                          layer.OffsetY,
                          out.data()};
    const int64_t across = (rect.Width + TileColumns - 1) / TileColumns;
    const int64_t down = (rect.Height + TileRows - 1) / TileRows;
    const bool avx2 = ActiveSimdLevel() == SimdLevel::Avx2;
    ParallelFor(0, across * down, [&](int64_t begin, int64_t end) {
        for (int64_t t = begin; t < end; ++t) {
            const auto x0 = static_cast<int32_t>(t % across * TileColumns);
            const auto y0 = static_cast<int32_t>(t / across * TileRows);
            const int32_t x1 = std::min(rect.Width, x0 + TileColumns), y1 = std::min(rect.Height, y0 + TileRows);
            if (avx2)
                ResampleTileAvx2<Cubic>(job, map, x0, x1, y0, y1);
            else
                ResampleTileBaseline<Cubic>(job, map, x0, x1, y0, y1);
        }
    });
    return out;
}

}  // namespace detail

// A new rect.Width x rect.Height RGBA buffer resampled from the layer:
// map(X, Y, sx, sy) gives the canvas source position of the output pixel
// (X, Y) or false to make it transparent; a map that also takes
// eight X at once (SimdLanes::F8, and F8 results) is asked for eight. With a scope, the
// alpha is weighted by the selection's coverage at the source position. Rows
// run in parallel; each pixel depends only on its own position.
template <typename Map>
PixelBuffer Resample(const Layer& layer, const OutputRect& rect, Interpolation interpolation,
                     std::optional<std::span<const uint8_t>> scope, int32_t canvasWidth, int32_t canvasHeight,
                     Map&& map) {
    return interpolation == Interpolation::Bicubic
               ? detail::ResampleWith<true>(layer, rect, scope, canvasWidth, canvasHeight, map)
               : detail::ResampleWith<false>(layer, rect, scope, canvasWidth, canvasHeight, map);
}

}  // namespace zamo::LayerResample
