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

// What Encode cannot keep of an RGBA buffer.
struct PaletteLosses {
    // A pixel is partly transparent: below alpha 128 it becomes clear, from
    // 128 on opaque.
    bool PartialAlpha = false;
    // The colours of the pixels kept do not all get a palette entry of their
    // own, so some are merged with their neighbours.
    bool MergedColors = false;
};
PaletteLosses LossesOf(std::span<const uint8_t> rgba);

}  // namespace zamo::GifCodec
