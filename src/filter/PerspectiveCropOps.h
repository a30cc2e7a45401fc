#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zamo {

// The geometry of the perspective crop: whether four corners (top-left,
// top-right, bottom-right, bottom-left, either winding, y down) form a usable
// convex quad, the size of the upright rectangle it straightens into, and
// the homography that does the straightening. No pixels.
namespace PerspectiveCropOps {

struct Point {
    double X = 0, Y = 0;
};

struct Size {
    int32_t Width = 0, Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Row-major 3 x 3, last entry 1: (x, y) goes to ((h0 x + h1 y + h2) / w,
// (h3 x + h4 y + h5) / w) with w = h6 x + h7 y + h8.
using Homography = std::array<double, 9>;

double SignedArea(std::span<const Point> corners);
bool TryValidate(std::span<const Point> corners);
// The mean top/bottom and left/right edge lengths, rounded (halves away from
// zero) and clamped to 4 .. the canvas size; nullopt when the quad is not
// usable or the canvas is smaller than 4 on a side.
std::optional<Size> TryGetOutputSize(std::span<const Point> corners, int32_t canvasWidth, int32_t canvasHeight);

// The mapping that sends corners 0, 1, 2, 3 to (0, 0), (w, 0), (w, h), (0, h);
// nullopt when the corners are not usable.
std::optional<Homography> RectifyingHomography(std::span<const Point> corners, int32_t width, int32_t height);
Point Apply(const Homography& h, Point p);

}  // namespace PerspectiveCropOps

}  // namespace zamo
