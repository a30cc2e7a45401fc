#pragma once

#include <cstdint>
#include <span>

// The light of wet paint's relief: each pixel's colour multiplied by a
// factor near 1 from the slope of the layer's height map (one byte per
// pixel) under a directional light. Alpha never changes, pixels never move.
namespace zamo::ImpastoRelief {

// Lights the whole layer and returns true; false and no change when depth
// is not above 0 or the height map is not width x height bytes.
bool ApplyLayerImpasto(std::span<uint8_t> rgba, int32_t width, int32_t height, std::span<const uint8_t> heightMap,
                       float depth, float angle, float altitude);
// Lights the pixels of x0 <= x < x1, y0 <= y < y1 (clamped to the layer) in
// place. Buffers shorter than the layer fail with an argument error.
void ApplyImpastoLighting(std::span<uint8_t> rgba, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                          float depth, float angle, float altitude, int32_t y1, std::span<const uint8_t> heightMap);

}  // namespace zamo::ImpastoRelief
