#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/ImageHeader.h"
#include "io/ImageSaveOptions.h"
#include "io/RgbaImage.h"

namespace zamo::PnmCodec {

// Raw portable anymap: PnmKind 1 writes P5 (grey, maximum 255), 2 writes P4
// (bitmap, black below grey 128), anything else or none P6 (colour, maximum
// 255). Alpha is dropped without compositing; each side from 1 to 100,000.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                            const ImageSaveOptions* options);

// Reads every kind from P1 to P6, plain or raw, with 8-bit or 16-bit samples
// scaled to 8 bits; the result is opaque.
RgbaImage Decode(std::span<const uint8_t> bytes);

// The header Decode reads and checks, up to the maximum sample value: one
// channel (grey or bitmap) or three, each of the bits the maximum needs. A
// ZamoException as Decode gives for a header it refuses.
ImageHeader ReadHeader(std::span<const uint8_t> bytes);

}  // namespace zamo::PnmCodec
