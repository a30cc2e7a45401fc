#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/ImageHeader.h"
#include "io/RgbaImage.h"

namespace zamo::ExrNative {

// Whether the build links OpenEXR (the ZAMO_WITH_EXR option). The functions
// below exist only then.
inline constexpr bool IsAvailable = ZAMO_WITH_EXR;

// The codec's work through OpenEXR's RGBA interface over memory streams
// (nothing touches the file system). Arguments are already checked.
RgbaImage Decode(std::span<const uint8_t> bytes);
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height);
// The first header as Decode reads and checks it before OpenEXR opens the data.
ImageHeader ReadHeader(std::span<const uint8_t> bytes);

}  // namespace zamo::ExrNative
