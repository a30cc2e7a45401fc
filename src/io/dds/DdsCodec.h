#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/ImageHeader.h"
#include "io/RgbaImage.h"

namespace zamo::DdsCodec {

// DirectDraw Surface files (".dds"). Reading takes the top-level image of a
// plain 2D surface: BC1/BC2/BC3 (DXT1/3/5, also through a DX10 header) and
// uncompressed surfaces described by bit masks (RGB, luminance, alpha only,
// and the DXGI formats R8G8B8A8, R8, A8, B8G8R8A8 and B8G8R8X8). Mipmaps
// after it are ignored; cube maps, volumes, arrays, premultiplied DXT2/DXT4
// and every other format are refused with a ZamoException naming DDS.
RgbaImage Decode(std::span<const uint8_t> bytes);

// The header Decode reads and checks (the data must hold the surface), without
// the pixels: block-compressed surfaces are four channels with alpha and no
// bits per channel, masked ones count their masks. A ZamoException as Decode
// gives for a header it refuses.
ImageHeader ReadHeader(std::span<const uint8_t> bytes);

// An uncompressed 32-bit RGBA surface (R mask 0xFF): a 128-byte header and
// the buffer unchanged, no mipmaps.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height);

}  // namespace zamo::DdsCodec
