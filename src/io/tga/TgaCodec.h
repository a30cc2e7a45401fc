#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/ImageHeader.h"
#include "io/ImageSaveOptions.h"
#include "io/RgbaImage.h"

namespace zamo::TgaCodec {

// Truevision TGA, true colour, rows stored top to bottom. TgaBitsPerPixel 24
// selects 24-bit pixels (alpha dropped), anything else 32-bit; TgaRle 1
// selects run-length packets, which may run across row ends.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                            const ImageSaveOptions* options);

// Reads uncompressed and run-length true-colour and greyscale files of 8, 16,
// 24 and 32 bits per pixel, stored either way up. Colour-mapped files are
// refused.
RgbaImage Decode(std::span<const uint8_t> bytes);

// The header Decode reads and checks, without the pixels: 8-bit files are one
// grey channel, 16-bit ones 5 bits a colour channel, and alpha is declared by
// the descriptor's alpha bits on 16- and 32-bit pixels. A ZamoException as
// Decode gives for a header it refuses.
ImageHeader ReadHeader(std::span<const uint8_t> bytes);

}  // namespace zamo::TgaCodec
