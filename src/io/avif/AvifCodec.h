#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/ImageHeader.h"
#include "io/RgbaImage.h"

namespace zamo::AvifCodec {

// AVIF images (".avif") through libavif, an optional part of the build:
// without it both directions fail with "AVIF is not implemented yet."
// (encoding after its argument checks).

// The first image of the file, whatever its depth and subsampling, as 8-bit
// straight RGBA; without an alpha plane alpha is 255. Files of 11 bytes or
// fewer are refused before libavif sees them. Failures are ZamoExceptions
// naming AVIF.
RgbaImage Decode(std::span<const uint8_t> bytes);

// The first image's size, depth, planes and alpha as libavif parses them,
// checked as Decode checks them before it decodes.
ImageHeader ReadHeader(std::span<const uint8_t> bytes);

// 8-bit 4:2:0 full-range YUV tagged BT.709 primaries, sRGB transfer and BT.709
// matrix, with a lossless alpha plane; one encoder thread at speed 8.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height);

}  // namespace zamo::AvifCodec
