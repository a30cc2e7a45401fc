#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/ImageHeader.h"
#include "io/RgbaImage.h"

namespace zamo::ExrCodec {

// OpenEXR images (".exr") through the OpenEXR library, an optional part of
// the build: without it both directions fail with "EXR is not implemented
// yet." (encoding after its argument checks).

// The RGBA channels of the data window, its pixel (xMin, yMin) first; halves
// are clipped to 0..1 and scaled to bytes (v x 255 + 0.5, truncated; NaN and
// negatives 0). Failures are ZamoExceptions naming OpenEXR.
RgbaImage Decode(std::span<const uint8_t> bytes);

// The first header's data window and channels, read and checked as Decode
// checks them before the library opens the data: bits per channel 16 when
// every channel is HALF, else 32.
ImageHeader ReadHeader(std::span<const uint8_t> bytes);

// ZIP-compressed half-float R, G, B, A, with display and data windows from
// (0, 0); each byte b is stored as the half nearest b / 255, linearly.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height);

}  // namespace zamo::ExrCodec
