#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zamo {

// The argument checks every raster encoder makes, in their shared order:
// each side must lie in 1..maxSide (compared unsigned, so negative values
// fail too), else an ArgumentError with the codec's own sentence; then the
// buffer must hold exactly width x height x 4 bytes (computed in 64 bits),
// else an ArgumentError for "rgba" naming both counts.
void CheckEncoderArguments(std::span<const uint8_t> rgba, int32_t width, int32_t height, uint32_t maxSide,
                           std::string_view dimensionMessage);

}  // namespace zamo
