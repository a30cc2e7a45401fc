#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace zamo::vector {

// Redraws a region so that every triangle of the source (rest) vertices maps
// affinely onto the same triangle of the target vertices: each pixel inside
// a target triangle samples the source at its preimage (bilinear, straight
// alpha, channels apart); every other pixel keeps its source value.
namespace MeshWarpKernel {

// destination and source hold width x height x 4 RGBA bytes (straight alpha,
// rows top to bottom) and must not overlap; triangles holds three vertex
// indices per triangle, drawn in order, so a later triangle wins on a shared
// edge. vectorised computes four pixels at a time with the same bytes as the
// pixel-by-pixel path. Returns the number of triangles drawn (those of
// near-zero target area, or wholly outside the region, are skipped). Bands
// of rows of a large region are drawn at once on the thread pool; the bytes
// do not depend on it, and the call returns once every triangle is drawn.
//
// Argument errors, checked in this order: ArgumentOutOfRangeError ("width")
// "Region dimensions must be positive."; "Every vertex array must have the
// same length."; "Buffer is smaller than the region." (also for a region
// whose byte count exceeds 2^31 - 1); "Source and destination buffers must
// not overlap."; "Triangle index count must be a multiple of three."; and,
// per triangle once the earlier ones are drawn, "Triangle index out of
// range." ("triangles").
//
// rowsDone, when given, is called with each band of rows [first, end) as soon
// as its bytes in destination are final, on the thread that drew it and at
// once with other bands: a caller can take the rows on while they are still
// in the cache. The bands cover the region once.
int32_t WarpCore(std::span<uint8_t> destination, std::span<const uint8_t> source, int32_t width, int32_t height,
                 std::span<const float> sourceXs, std::span<const float> sourceYs, std::span<const float> targetXs,
                 std::span<const float> targetYs, std::span<const int32_t> triangles, bool vectorised,
                 const std::function<void(int32_t, int32_t)>& rowsDone = {});

// The kernel's byte conversion: nearest, halves away from zero, clamped to
// 0..255.
uint8_t ClampToByte(float v);

}  // namespace MeshWarpKernel

}  // namespace zamo::vector
