#pragma once

#include <array>
#include <cstdint>
#include <span>

// Draws a placed graphic's source image into a destination buffer inside the
// quadrilateral where the source's corners land, through a projective map.
// Both buffers are straight-alpha RGBA8; all arithmetic is double precision.
namespace zamo::SmartObjectRenderer {

// Premultiplied colour and alpha, each 0..1.
struct Sample {
    double R = 0, G = 0, B = 0, A = 0;
};

// Maps the source's (0,0), (w,0), (w,h), (0,h) onto the corners
// (x0,y0)..(x3,y3) (top-left, top-right, bottom-right, bottom-left, in
// destination pixels) and composites the source over the destination.
void RenderQuad(std::span<const uint8_t> source, int32_t sourceWidth, int32_t sourceHeight,
                std::span<uint8_t> destination, double x0, double y0, double x1, double y1, double x2, double y2,
                double x3, double y3, int32_t targetWidth, int32_t targetHeight);

// h0..h7 of the map from a destination point (x, y) to the source point
// u = (h0 x + h1 y + h2) / w, v = (h3 x + h4 y + h5) / w, w = h6 x + h7 y + 1.
std::array<double, 8> SolveTargetToSourceHomography(int32_t sourceWidth, int32_t sourceHeight, double x0, double y0,
                                                    double x1, double y1, double x2, double y2, double x3, double y3);

// Bilinear sample at source point (u, v), edge texels repeating.
Sample SamplePremultipliedBilinear(std::span<const uint8_t> source, int32_t sourceWidth, int32_t sourceHeight, double u,
                                   double v);

// Adds one texel, premultiplied and weighted, to the accumulators.
void AccumulateTexel(std::span<const uint8_t> source, size_t byteOffset, double weight, Sample& accumulators);

// Source-over of a premultiplied colour onto the straight-alpha pixel at byteOffset.
void CompositeSourceOver(std::span<uint8_t> destination, size_t byteOffset, double r, double g, double b, double a);

// round(value x 255), halves to even, clamped to a byte (NaN gives 0).
uint8_t Quantize(double value);

}  // namespace zamo::SmartObjectRenderer
