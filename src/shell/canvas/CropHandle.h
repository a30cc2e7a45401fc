#pragma once

#include <cstdint>

namespace zamo {

// Which part of the pending crop rectangle lies under a point.
enum class CropHandle : int32_t {
    Outside = 0,
    Inside = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Right = 5,
    BottomRight = 6,
    Bottom = 7,
    BottomLeft = 8,
    Left = 9
};

}  // namespace zamo
