#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zamo::GifCodec {

// A single-image GIF89a: the colours reduced by median cut over a 15-bit
// histogram to at most 256 entries (255 plus a transparent index when any
// pixel has alpha below 128), no dithering, LZW-compressed. Each side from 1
// to 65,535.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height);

}  // namespace zamo::GifCodec
