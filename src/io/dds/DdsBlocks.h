#pragma once

#include <cstdint>
#include <span>

namespace zamo::DdsBlocks {

// Decoders of the BC1, BC2 and BC3 block-compressed formats (the DXT1, DXT3
// and DXT5 families). Each takes one block and writes its 4 x 4 pixels as
// RGBA, row-major, into a destination of at least 64 bytes. A short block is
// an out-of-range error naming "block", a short destination one naming
// "rgbaBlock".

// 8 bytes: a colour block; c0 <= c1 selects three colours and transparent
// black.
void DecodeBc1(std::span<const uint8_t> block, std::span<uint8_t> rgbaBlock);
// 16 bytes: 4-bit explicit alpha, then a four-colour block.
void DecodeBc2(std::span<const uint8_t> block, std::span<uint8_t> rgbaBlock);
// 16 bytes: two alpha endpoints with 3-bit indices, then a four-colour block.
void DecodeBc3(std::span<const uint8_t> block, std::span<uint8_t> rgbaBlock);

// The colour block of 8 bytes at `block`: two RGB 5:6:5 endpoints and 2-bit
// indices. Four-colour mode when forced or c0 > c1; otherwise entry 2 is the
// midpoint and entry 3 transparent black.
void DecodeColorBlock(const uint8_t* block, uint8_t* rgba, bool forceFourColors);

// One RGB 5:6:5 value widened to 8 bits per channel by bit replication.
void ExpandRgb565(uint16_t color, uint8_t* rgb);

}  // namespace zamo::DdsBlocks
