#pragma once

#include <cstdint>
#include <span>

#include "core/Json.h"

namespace zamo {

class Layer;

// Haar wavelet denoising of R, G and B: an orthonormal 2-D Haar transform
// over a few levels, soft thresholding of the detail coefficients, and the
// inverse transform. Alpha is never changed.
namespace WaveletOps {

// "scales" (1..5, default 2) and "strength" (0..1, default 0.5): a number
// that does not fit its kind keeps the default, another kind fails.
void ApplyWaveletDenoise(Layer& layer, const JsonValue* parameters);

// Denoises the buffer in place; levels and strength are not clamped. Nothing
// happens below 2 x 2 or when strength is not above 0.
void DenoiseRgba(std::span<uint8_t> rgba, int32_t width, int32_t height, int32_t levels, float strength);

// The levels the size allows, up to the request: one, plus one per halving
// while both sides stay at least 4.
int32_t LevelCount(int32_t width, int32_t height, int32_t levels);

// One level in place on the top-left width x height region of a plane whose
// rows are stride floats apart. An odd last column or row is left out.
void ForwardHaar2D(std::span<float> plane, int32_t stride, int32_t width, int32_t height);
void InverseHaar2D(std::span<float> plane, int32_t stride, int32_t width, int32_t height);
// Soft-thresholds every coefficient of the top-left width x height region
// outside its top-left approximation block.
void SoftThresholdDetailBands(std::span<float> plane, int32_t stride, int32_t width, int32_t height,
                              int32_t approximationWidth, int32_t approximationHeight, float threshold);

}  // namespace WaveletOps

}  // namespace zamo
