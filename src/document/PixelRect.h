#pragma once

#include <algorithm>
#include <cstdint>

namespace zamo {

// A pixel rectangle from (X0, Y0) inclusive to (X1, Y1) exclusive, as dirty
// tracking and pixel snapshots use it.
struct PixelRect {
    int32_t X0 = 0;
    int32_t Y0 = 0;
    int32_t X1 = 0;
    int32_t Y1 = 0;

    bool IsEmpty() const { return X0 >= X1 || Y0 >= Y1; }

    // Component-wise minimum of the starts and maximum of the ends.
    PixelRect Union(const PixelRect& other) const {
        return {std::min(X0, other.X0), std::min(Y0, other.Y0), std::max(X1, other.X1), std::max(Y1, other.Y1)};
    }

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace zamo
