#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/Numerics.h"
#include "core/Parallel.h"
#include "document/Layer.h"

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

template <bool Cubic, typename Map>
std::vector<uint8_t> ResampleWith(const Layer& layer, const OutputRect& rect,
                                  std::optional<std::span<const uint8_t>> scope, int32_t canvasWidth,
                                  int32_t canvasHeight, Map& map) {
    std::vector<uint8_t> out(static_cast<size_t>(rect.Width) * static_cast<size_t>(rect.Height) * 4, 0);
    const Source source{layer.Pixels.data(), static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height)};
    const float offsetX = layer.OffsetX, offsetY = layer.OffsetY;
    ParallelFor(
        0, rect.Height,
        [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) {
                uint8_t* row = out.data() + static_cast<size_t>(i) * static_cast<size_t>(rect.Width) * 4;
                const auto y = static_cast<float>(rect.Top + i);
                for (int32_t j = 0; j < rect.Width; ++j) {
                    float sx = 0, sy = 0;
                    if (!map(static_cast<float>(rect.Left + j), y, sx, sy)) continue;
                    float px[4];
                    const float lx = sx - offsetX, ly = sy - offsetY;
                    const bool inside = Cubic ? SampleBicubic(source, lx, ly, px) : SampleBilinear(source, lx, ly, px);
                    if (!inside) continue;
                    if (scope) {
                        const float c = SelectionCoverage(scope, canvasWidth, canvasHeight, sx, sy);
                        if (c < 1.0f) px[3] *= c;
                    }
                    uint8_t* p = row + static_cast<size_t>(j) * 4;
                    for (int k = 0; k < 4; ++k) p[k] = RoundToByte(px[k]);
                }
            }
        },
        8);
    return out;
}

}  // namespace detail

// A new rect.Width x rect.Height RGBA buffer (transparent first) resampled
// from the layer: map(X, Y, sx, sy) gives the canvas source position of the
// output pixel (X, Y) or false to leave it transparent. With a scope, the
// alpha is weighted by the selection's coverage at the source position. Rows
// run in parallel; each pixel depends only on its own position.
template <typename Map>
std::vector<uint8_t> Resample(const Layer& layer, const OutputRect& rect, Interpolation interpolation,
                              std::optional<std::span<const uint8_t>> scope, int32_t canvasWidth, int32_t canvasHeight,
                              Map&& map) {
    return interpolation == Interpolation::Bicubic
               ? detail::ResampleWith<true>(layer, rect, scope, canvasWidth, canvasHeight, map)
               : detail::ResampleWith<false>(layer, rect, scope, canvasWidth, canvasHeight, map);
}

}  // namespace zamo::LayerResample
