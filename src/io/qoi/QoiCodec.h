#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/ImageHeader.h"
#include "io/RgbaImage.h"

namespace zamo::QoiCodec {

// QOI 1.0, always written with 4 channels and the sRGB colour space byte 0;
// each side from 1 to 100,000.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height);

// Reads 3- and 4-channel QOI files. The end marker and anything after the
// last needed chunk are not read; a final run longer than the pixels left is
// cut short.
RgbaImage Decode(std::span<const uint8_t> bytes);

// The 14-byte header Decode reads and checks: 8-bit channels, three or four.
// A ZamoException as Decode gives for a header it refuses.
ImageHeader ReadHeader(std::span<const uint8_t> bytes);

}  // namespace zamo::QoiCodec
