#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/ImageHeader.h"
#include "io/RgbaImage.h"

namespace zamo::HdrCodec {

// Radiance RGBE pictures (".hdr"), read into and written from 8-bit RGBA.
//
// Reading accepts the "#?RADIANCE" and "#?RGBE" signatures, a KEY=value
// header (FORMAT must be 32-bit_rle_rgbe; EXPOSURE factors multiply and are
// divided out of the pixels), any of the eight orientations of the resolution
// line, and flat or run-length-plane scanlines. Values are clamped to 0..1
// linearly; alpha is 255. Bytes after the last scanline are ignored. A header
// that declares more scanlines than the data can hold is refused before the
// pixels are allocated. Failures are ZamoExceptions naming the format.
RgbaImage Decode(std::span<const uint8_t> bytes);

// The signature, header and resolution line Decode reads and checks: three
// channels sharing an exponent, so no bits per channel. A ZamoException as
// Decode gives for a header it refuses.
ImageHeader ReadHeader(std::span<const uint8_t> bytes);

// A Radiance file with rows top to bottom ("-Y h +X w") and flat scanlines;
// alpha is dropped.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height);

}  // namespace zamo::HdrCodec
