#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "document/PixelRect.h"

namespace zamo {

// The bounds of the pixels of a straight RGBA canvas (width × height) whose
// red, green or blue differs from the top-left pixel's; alpha is not
// compared. Absent for an empty canvas, a buffer too short for it, or a
// canvas of one colour.
std::optional<PixelRect> TopLeftColourBounds(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);

}  // namespace zamo
