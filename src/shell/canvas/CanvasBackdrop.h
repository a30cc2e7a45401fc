#pragma once

#include <cstdint>

namespace zamo {

// What the canvas shows behind transparent pixels.
enum class CanvasBackdrop : int32_t { Checker = 0, White = 1, Black = 2, Grey = 3 };

}  // namespace zamo
