#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "io/ImageSaveOptions.h"
#include "io/RgbaImage.h"

namespace zamo::BmpCodec {

// Uncompressed Windows bitmap, 24 or 32 bits per pixel, rows stored bottom-up
// with a 40-byte header and no colour table. BmpBitsPerPixel 24 selects
// 24-bit output (alpha dropped); any other value, or none, 32-bit with alpha
// in the fourth byte.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                            const ImageSaveOptions* options);

// Reads uncompressed and bit-field 24-bit and 32-bit bitmaps. Any other
// variant, or a file whose header does not hold together, is declined
// (nullopt) without an error so that another decoder can take it.
std::optional<RgbaImage> TryDecode(std::span<const uint8_t> bytes);

// The 8-bit value of the channel that `mask` selects from a pixel word,
// scaled from the mask's width with rounding; 0 for an empty mask.
uint8_t Extract(uint32_t pixel, uint32_t mask);

}  // namespace zamo::BmpCodec
