#pragma once

#include <cstdint>
#include <span>

namespace zamo {

// Many writers of 32-bit BMP and TGA files leave the fourth byte of every
// pixel at zero although they mean no alpha at all. When every alpha byte of
// the RGBA buffer is zero, sets them all to 255 and returns true; otherwise
// leaves the buffer unchanged.
bool MakeOpaqueIfAlphaAllZero(std::span<uint8_t> rgba);

}  // namespace zamo
