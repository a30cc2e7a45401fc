#pragma once

#include <algorithm>
#include <cstdint>

namespace zamo {

// A pixel rectangle from (X0, Y0) inclusive to (X1, Y1) exclusive: the one
// rectangle of the pixel code (dirty tracking, pixel snapshots, composite
// regions, dab bounds, content bounds). Any rectangle whose ends do not lie
// past its starts is empty.
struct PixelRect {
    int32_t X0 = 0;
    int32_t Y0 = 0;
    int32_t X1 = 0;
    int32_t Y1 = 0;

    bool IsEmpty() const { return X0 >= X1 || Y0 >= Y1; }
    // 0 for an empty rectangle; 64-bit, as the ends may lie 2^32 apart.
    int64_t Width() const { return IsEmpty() ? 0 : int64_t{X1} - X0; }
    int64_t Height() const { return IsEmpty() ? 0 : int64_t{Y1} - Y0; }

    // Component-wise minimum of the starts and maximum of the ends.
    PixelRect Union(const PixelRect& other) const {
        return {std::min(X0, other.X0), std::min(Y0, other.Y0), std::max(X1, other.X1), std::max(Y1, other.Y1)};
    }
    // The common part; empty when they do not meet.
    PixelRect Intersect(const PixelRect& other) const {
        return {std::max(X0, other.X0), std::max(Y0, other.Y0), std::min(X1, other.X1), std::min(Y1, other.Y1)};
    }
    // The part inside a width x height grid (a negative side counts as 0).
    PixelRect ClampTo(int32_t width, int32_t height) const {
        return Intersect({0, 0, std::max(width, 0), std::max(height, 0)});
    }
    // Edges computed in 64 bits (offsets added, pads subtracted), each clamped
    // into 0..width and 0..height.
    static PixelRect Clamped(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t width, int64_t height) {
        width = std::clamp<int64_t>(width, 0, INT32_MAX);
        height = std::clamp<int64_t>(height, 0, INT32_MAX);
        return {static_cast<int32_t>(std::clamp<int64_t>(x0, 0, width)),
                static_cast<int32_t>(std::clamp<int64_t>(y0, 0, height)),
                static_cast<int32_t>(std::clamp<int64_t>(x1, 0, width)),
                static_cast<int32_t>(std::clamp<int64_t>(y1, 0, height))};
    }

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace zamo
