#pragma once

#include <cstdint>

#include "io/RgbaImage.h"

namespace zamo {

// Decoders return RGBA buffers whose length fits a signed 32-bit value.
bool FitsDecodedImageLimit(uint64_t width, uint64_t height);

// A zero-filled image of the size, for a decoder to fill once its header has
// been checked against the data; an OverflowError past the limit.
RgbaImage AllocateDecodedImage(uint64_t width, uint64_t height);

}  // namespace zamo
