#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "document/Point2.h"

// The geometry of the perspective crop: whether four corners (top-left,
// top-right, bottom-right, bottom-left, either winding) make a usable
// quadrilateral, the upright size it straightens into, and the homography
// that straightens it. No pixels.
namespace zamo::PerspectiveCropOps {

// The shoelace area of the four corners; positive when they run clockwise
// on the y-down canvas.
double SignedArea(std::span<const PointD, 4> corners);

// Four finite corners, every edge at least 1 pixel long, strictly convex
// (no three on a line, no bow tie) and an area above 16 square pixels.
bool TryValidate(std::span<const PointD> corners);

// The mean lengths of the top and bottom edges (width) and of the left and
// right ones (height), rounded half away from zero and held to
// 4..canvas size; none for an unusable quad or a canvas below 4 x 4.
std::optional<std::pair<int32_t, int32_t>> TryGetOutputSize(std::span<const PointD> corners, int32_t canvasWidth,
                                                            int32_t canvasHeight);

// Row-major 3 x 3 with the last entry 1: (x, y) goes to
// ((h0 x + h1 y + h2) / w, (h3 x + h4 y + h5) / w), w = h6 x + h7 y + h8.
using Homography = std::array<double, 9>;

// The mapping that sends corners 0, 1, 2, 3 onto (0, 0), (w, 0), (w, h),
// (0, h); none for an unusable quad.
std::optional<Homography> RectifyingHomography(std::span<const PointD> corners, int32_t width, int32_t height);
PointD Apply(const Homography& h, const PointD& p);
// The inverse map, through the adjugate; none when the map is singular.
std::optional<Homography> Invert(const Homography& m);

}  // namespace zamo::PerspectiveCropOps
