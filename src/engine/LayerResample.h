#pragma once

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

// Straight RGBA at the layer-local position into out (0..255, unrounded);
// false when the position lies a pixel or more outside the layer, where
// nothing of it reaches.
bool SampleBilinear(const Source& source, float lx, float ly, float out[4]);
bool SampleBicubic(const Source& source, float lx, float ly, float out[4]);

// The selection's coverage at a canvas position: 1 without a mask, for an
// empty canvas or a mask shorter than the canvas; 0 outside the canvas.
float SelectionCoverage(std::optional<std::span<const uint8_t>> mask, int32_t canvasWidth, int32_t canvasHeight,
                        float x, float y);

// Fills out (rect.Width x rect.Height RGBA, transparent first) from the layer:
// map(X, Y, sx, sy) gives the canvas source position of the output pixel
// (X, Y) or false to leave it transparent. With a scope, the alpha is
// weighted by the selection's coverage at the source position. Rows run in
// parallel; each pixel depends only on its own position.
template <typename Map>
std::vector<uint8_t> Resample(const Layer& layer, const OutputRect& rect, Interpolation interpolation,
                              std::optional<std::span<const uint8_t>> scope, int32_t canvasWidth, int32_t canvasHeight,
                              Map&& map) {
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
                    const bool inside = interpolation == Interpolation::Bicubic ? SampleBicubic(source, lx, ly, px)
                                                                                : SampleBilinear(source, lx, ly, px);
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

}  // namespace zamo::LayerResample
