#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/ImageHeader.h"
#include "io/RgbaImage.h"

namespace zamo::AvifNative {

// Whether the build links libavif (the ZAMO_WITH_AVIF option). The functions
// below exist only then.
inline constexpr bool IsAvailable = ZAMO_WITH_AVIF;

// The codec's work through libavif on memory buffers. Arguments are already
// checked; Decode still refuses inputs shorter than an AVIF file-type box.
RgbaImage Decode(std::span<const uint8_t> bytes);
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height);
// The size, depth and planes libavif parses from the data, checked as Decode
// checks them before decoding.
ImageHeader ReadHeader(std::span<const uint8_t> bytes);

// libavif's name of a result code, or "libavif error <code>" when it has none.
std::string ResultDescription(int32_t result);

}  // namespace zamo::AvifNative
