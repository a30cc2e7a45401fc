#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "document/PixelRect.h"

namespace zamo {

// The smallest rectangle (exclusive ends, the buffer's own pixels) holding
// every pixel of a width x height RGBA buffer whose alpha exceeds 10, the
// ink of rasterised text; none when no pixel does or the buffer is shorter
// than width x height x 4 bytes.
std::optional<PixelRect> MeasureAlphaBounds(std::span<const uint8_t> pixels, uint32_t width, uint32_t height);

}  // namespace zamo
