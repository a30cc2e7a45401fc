/*
 * Relights a layer's RGBA pixels in place from the slopes of its height map. The whole-layer entry
 * checks depth and map size, then hands the full rectangle to the rectangle version, which works
 * pixel by pixel. Neighbouring heights are read from the whole map even at a rectangle's edge, so
 * a pixel gets the same light whichever rectangle covers it.
 */
#include "fx/ImpastoRelief.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"
#include "fx/FxMath.h"

namespace zamo::ImpastoRelief {

bool ApplyLayerImpasto(std::span<uint8_t> rgba, int32_t width, int32_t height, std::span<const uint8_t> heightMap,
                       float depth, float angle, float altitude) {
    // Written as a negated comparison so that a NaN depth is turned away too.
    if (!(depth > 0.0f) || heightMap.size() != FxMath::PixelCount(width, height)) return false;
    ApplyImpastoLighting(rgba, width, height, 0, 0, width, depth, angle, altitude, height, heightMap);
    return true;
}

void ApplyImpastoLighting(std::span<uint8_t> rgba, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                          float depth, float angle, float altitude, int32_t y1, std::span<const uint8_t> heightMap) {
    const float strength = std::clamp(depth, 0.0f, 1.0f);
    if (!(strength > 0.0f) || width <= 0 || height <= 0) return;
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(std::span<const uint8_t>(rgba), n * 4, "rgba");
    FxMath::RequireLength(heightMap, n, "heightMap");
    // The rectangle within the layer; negative starts count as 0.
    y0 = std::clamp(y0, 0, height - 1);
    y1 = std::max(std::min(y1, height), y0 + 1);
    x0 = std::clamp(x0, 0, width - 1);
    x1 = std::max(std::min(x1, width), x0 + 1);
    const float az = FxMath::Radians(angle), alt = FxMath::Radians(altitude);
    const float lx = std::cos(az) * std::cos(alt), ly = -std::sin(az) * std::cos(alt);
    // The floor keeps some light from above at low altitudes: at altitude 0 the sine is 0 and 0.1
    // is used.
    const float lz = std::max(0.1f, std::sin(alt));
    const float k = strength * 3.0f / 255.0f;
    auto h = [&](int32_t x, int32_t y) {
        return static_cast<float>(heightMap[static_cast<size_t>(x) + static_cast<size_t>(width) * y]);
    };
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            const float here = h(x, y);
            // A neighbour outside the layer counts as this pixel's own height, so the border makes
            // no false cliff.
            const float hl = x > 0 ? h(x - 1, y) : here, hr = x + 1 < width ? h(x + 1, y) : here;
            const float hu = y > 0 ? h(x, y - 1) : here, hd = y + 1 < height ? h(x, y + 1) : here;
            const float gx = (hr - hl) * k, gy = (hd - hu) * k;
            const float slope = std::sqrt(gx * gx + gy * gy);
            if (slope <= 0.000001f) continue;
            uint8_t* px = rgba.data() + 4 * (static_cast<size_t>(x) + static_cast<size_t>(width) * y);
            if (px[3] == 0) continue;
            const float nx0 = -0.5f * gx, ny0 = -0.5f * gy;
            const float length = std::sqrt(nx0 * nx0 + ny0 * ny0 + 1.0f);
            const float nx = nx0 / length, ny = ny0 / length, nz = 1.0f / length;
            // A dot product of 0.5 is neutral. At strength 1, height 255 and slope 1 or more, a
            // dot product of 1 gives 1.3 and 0 gives 0.7; height 0 keeps a fifth of the change.
            const float f = ((nx * lx + ny * ly + nz * lz) - 0.5f) * strength * 0.6f * (here / 255.0f * 0.8f + 0.2f) *
                                std::min(1.0f, slope) +
                            1.0f;
            for (int c = 0; c < 3; ++c) px[c] = RoundToByte(px[c] * f);
        }
    }
}

}  // namespace zamo::ImpastoRelief
