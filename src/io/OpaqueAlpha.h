#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zamo {

// Many writers of 32-bit BMP and TGA files leave the fourth byte of every
// pixel at zero although they mean no alpha at all. When every alpha byte of
// the RGBA buffer is zero, sets them all to 255 and returns true; otherwise
// leaves the buffer unchanged.
bool MakeOpaqueIfAlphaAllZero(std::span<uint8_t> rgba);

// True when a pixel of the RGBA buffer is transparent or half-transparent.
bool HasTransparency(std::span<const uint8_t> rgba);

// True when a pixel that shows (alpha above 0) is no grey: a file of one
// grey channel cannot keep it.
bool ShowsColour(std::span<const uint8_t> rgba);

// The RGBA buffer laid over opaque white, as a file without alpha should
// show it: each colour becomes c * a + 255 * (1 - a), rounded to nearest, and
// every alpha 255. A transparent pixel is white whatever colour it holds.
std::vector<uint8_t> FlattenOntoWhite(std::span<const uint8_t> rgba);

}  // namespace zamo
