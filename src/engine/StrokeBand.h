#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zamo {

// The band Stroke Selection paints: the border of a width x height selection
// the stroke's width wide, rounded, one pixel for NaN and widths below one,
// 4096 at most.
std::vector<uint8_t> StrokeBand(std::span<const uint8_t> selection, uint32_t width, uint32_t height, float strokeWidth);

}  // namespace zamo
