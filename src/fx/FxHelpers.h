#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/BlendMode.h"

// The pixel kernels the effect pipeline and the generators share: alpha
// extraction, the blends of a generated effect surface onto a layer or a
// backdrop, the spread gain of alpha masks and the box and Gaussian blurs of
// float fields (row-major, index x + width * y).
//
// Buffers shorter than the pixel count they are given fail with an argument
// error before anything is read or written.
namespace zamo::FxHelpers {

// The alpha bytes of the first n pixels.
std::vector<uint8_t> ExtractAlpha(std::span<const uint8_t> rgba, size_t n);

// Blends every effect pixel whose alpha is not 0 onto the destination pixel
// with the mode, the effect alpha scaled by opacity; pixels whose effect alpha
// is 0 stay exactly as they were. Dissolve draws from a generator seeded per
// call, so the same inputs always give the same pixels, on any thread.
void CompositeEffect(std::span<uint8_t> dst, std::span<const uint8_t> effect, BlendMode mode, size_t n, float opacity);
// The same operation, for the effects that lie inside the layer.
void CompositeInsideEffect(std::span<uint8_t> dst, std::span<const uint8_t> effect, BlendMode mode, size_t n,
                           float opacity);
// As CompositeEffect, except that Color Dodge darkens the dodging colour by
// the opacity and blends it at full opacity.
void CompositeEffectSourceScaled(std::span<uint8_t> dst, std::span<const uint8_t> effect, BlendMode mode, size_t n,
                                 float opacity);
// One pixel: dst at byte offset i blended with effect at byte offset j.
void BlendOne(std::span<uint8_t> dst, size_t i, std::span<const uint8_t> effect, size_t j, BlendMode mode,
              float opacity);

// The spread (or choke) gain in percent, in place: nothing at 0 or below,
// every non-zero value 255 at 100 or above, a / (1 - spread / 100) between.
void ApplySpread(std::span<uint8_t> mask, float spread);

// Separable mean of radius r whose window shrinks at the borders.
std::vector<float> BoxBlurF32(std::span<const float> field, int32_t width, int32_t height, int32_t radius);
// BoxBlurF32 passes times over the field, the same values as calling it
// passes times, without a pair of buffers per pass.
std::vector<float> RepeatedBoxBlurF32(std::vector<float> field, int32_t width, int32_t height, int32_t radius,
                                      int32_t passes);
// The radii of n box passes approximating a Gaussian of sigma.
std::vector<int32_t> GetGaussianBoxRadii(int32_t passes, float sigma);
// The Gaussian approximation by passes box blurs whose window always holds
// 2r + 1 samples, the edge values replicated beyond the borders. The values
// are held on a grid (FxMath::ExactGrid) fine for magnitudes up to bound,
// beyond which they are limited to it: every window is summed exactly and
// each pass's mean rounded to the grid once, so a pixel depends on the
// values within reach of it alone, not on where the field starts, and a
// block blurs to the bits the whole field gives it (the plain float sums
// differ by a few steps of the grid).
std::vector<float> GaussianBoxBlurF32(std::span<const float> field, int32_t width, int32_t height, int32_t passes,
                                      float sigma, float bound = 255.0f);

// The Gaussian of sigma sampled at whole pixels out to SampledGaussianReach
// of each side (weights summing to one), the edge values replicated beyond
// the borders: exact where a few box passes are coarse, at small sigmas,
// and where a small error in a value shows, at the cost of a tap a pixel
// of reach.
std::vector<float> SampledGaussianBlurF32(std::span<const float> field, int32_t width, int32_t height, float sigma);
// ceil(4 sigma), 0 for a sigma that is not positive.
int32_t SampledGaussianReach(float sigma);

// Bytes as floats and back (truncating min(255, v) toward zero): the
// conversions the generators use around their blurs.
std::vector<float> ToFloats(std::span<const uint8_t> bytes);
std::vector<uint8_t> TruncatedBytes(std::span<const float> values);

}  // namespace zamo::FxHelpers
