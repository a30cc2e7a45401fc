#pragma once

#include <cstdint>
#include <span>

#include "document/BlendMode.h"

// The pixel work of the SVG filter chain, on RGBA8 regions (4 bytes a
// pixel, rows top to bottom) that the chain hands over premultiplied. Each
// kernel checks its arguments with fixed messages and keeps no state. The
// vector flag selects the four-lane path; both paths give the same bytes.
namespace zamo::vector {

namespace GaussianBlurKernel {
// Separable blur in place. Pixels outside the region count as transparent
// black, as SVG filters treat them. Below a deviation of 2 the kernel is an
// exact Gaussian of radius ceil(3 sigma); from 2 on, three box blurs of the
// width SVG prescribes, which cost the same at any deviation.
void ApplyCore(std::span<uint8_t> pixels, int32_t width, int32_t height, bool vector, float sigmaX, float sigmaY);
// The radius of the exact kernel for a deviation (0: no blur).
int32_t Radius(float sigma);
}  // namespace GaussianBlurKernel

namespace OffsetKernel {
// destination(x, y) = source(x - dx, y - dy); everything else transparent.
void Apply(std::span<uint8_t> destination, std::span<const uint8_t> source, int32_t width, int32_t height, int32_t dx,
           int32_t dy);
}  // namespace OffsetKernel

namespace FloodKernel {
void ApplyCore(std::span<uint8_t> pixels, int32_t count, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool vector);
}  // namespace FloodKernel

namespace BlendKernel {
// Blends the premultiplied source onto the premultiplied backdrop in place:
// both are unpremultiplied around the straight-alpha blend.
void Apply(std::span<uint8_t> backdrop, std::span<const uint8_t> source, BlendMode mode, float opacity);
}  // namespace BlendKernel

namespace CompositeKernel {
// Porter-Duff: 0 over, 1 in, 2 out, 3 atop, 4 xor; any other operator the
// arithmetic form k1 S D + k2 S + k3 D + k4. Source is the upper image.
void ApplyCore(std::span<uint8_t> destination, std::span<const uint8_t> source, int32_t count, int32_t op, float k1,
               float k2, float k3, float k4, bool vector);
}  // namespace CompositeKernel

namespace ColorMatrixKernel {
void ApplyCore(std::span<uint8_t> pixels, int32_t count, std::span<const float> matrix, bool vector);
}  // namespace ColorMatrixKernel

}  // namespace zamo::vector
