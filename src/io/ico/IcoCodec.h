#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/RgbaImage.h"

namespace zamo::IcoCodec {

// A single-image icon (type 1) whose image is an 8-bit RGBA PNG; each side
// from 1 to 256, a side of 256 stored as 0 in the directory.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height);

// Decodes the icon's PNG image: the first directory entry when it is a PNG,
// otherwise the largest PNG entry. Icons made only of classic bitmap entries
// are refused.
RgbaImage Decode(std::span<const uint8_t> bytes);

}  // namespace zamo::IcoCodec
