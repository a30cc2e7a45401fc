#pragma once

#include <cstdint>

namespace zamo::LibraryRasterCodec {

// Each side of an image the library codecs decode or encode.
inline constexpr uint32_t MaxSide = 100'000;
inline constexpr const char* DimensionMessage = "Raster dimensions must be positive and within the supported range.";

// Encoder qualities are clamped to 1..100.
constexpr int ClampQuality(int32_t quality) { return quality < 1 ? 1 : (quality > 100 ? 100 : quality); }

}  // namespace zamo::LibraryRasterCodec
