#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/ImageHeader.h"
#include "io/ImageSaveOptions.h"
#include "io/RgbaImage.h"

namespace zamo::TiffCodec {

// Each side of a TIFF image read or written.
inline constexpr uint32_t MaxSide = 100'000;

// The first image of a TIFF file (later pages and thumbnails are ignored) as
// straight RGBA; alpha is 255 where the file has none. Associated alpha is
// divided out. Sides must lie in 1..100,000 and the image within 2^31 - 1
// RGBA bytes, checked before anything is allocated; libtiff's own failures
// become "TIFF decode failed: ..." ZamoExceptions.
RgbaImage Decode(std::span<const uint8_t> bytes);

// What the first image directory declares, read and checked as Decode checks
// it before libtiff sees the file; a ZamoException for a directory it refuses
// or that cannot be read.
ImageHeader ReadHeader(std::span<const uint8_t> bytes);

// One image with photometric RGB, orientation top-left, 64 rows per strip and
// no predictor. TiffBitsPerPixel 24 writes three samples without alpha; any
// other value four, the fourth an unassociated alpha. TiffCompression 0 is
// none, 2 Deflate, 3 PackBits, and anything else (or nothing) LZW. A
// ResolutionPpi is recorded as X and Y resolution per inch.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                            const ImageSaveOptions* options);

}  // namespace zamo::TiffCodec
