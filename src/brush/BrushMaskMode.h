#pragma once

#include <cstdint>

namespace zamo {

// How a texture or a dual-brush tip is combined with the main tip's coverage.
enum class BrushMaskMode : int32_t {
    Multiply = 0,
    Subtract = 1,
    Darken = 2,
    Overlay = 3,
    ColorDodge = 4,
    ColorBurn = 5,
    LinearBurn = 6,
    HardMix = 7,
    LinearHeight = 8,
    Height = 9,
};

}  // namespace zamo
