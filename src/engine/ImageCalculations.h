#pragma once

#include <cstdint>

namespace zamo {

// The channel of another layer that Apply Image blends in.
enum class ApplyImageChannel : int32_t { Rgb = 0, Red = 1, Green = 2, Blue = 3, Alpha = 4 };

// The channel of a source that Calculations reads.
enum class CalculationChannel : int32_t { Red = 0, Green = 1, Blue = 2, Alpha = 3, Gray = 4 };

// Where the grey result of Calculations goes.
enum class CalculationResultTarget : int32_t { Selection = 0, ActiveLayer = 1, NewChannel = 2 };

}  // namespace zamo
