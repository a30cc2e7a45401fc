#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "io/ImageSaveOptions.h"

namespace zamo::PngCodec {

// The eight bytes every PNG file starts with.
inline constexpr std::string_view Signature{"\x89PNG\r\n\x1A\n", 8};

// The system's own PNG writer. Writes the signature, IHDR, a pHYs when the
// options give a resolution to record, one IDAT holding the whole zlib
// stream (default level and strategy, 15 window bits) and IEND, nothing
// else. Reads PngBitDepth (16 selects 16 bits per sample, else
// 8) and PngColorType (1 RGB, 2 grey, 3 grey with alpha, anything else RGBA)
// from the options; null options mean 8-bit RGBA. Each row takes the filter
// with the least sum of absolute signed bytes, the lower type on ties.
std::vector<uint8_t> EncodeWithOptions(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                       const ImageSaveOptions* options);

// Appends one chunk: its length, type, data, then the CRC of type and data.
void WriteChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data);

// The IHDR colour type of a channel count: 1 gives 0, 2 gives 4, 3 gives 2,
// anything else 6.
uint8_t ColorTypeCode(int channels);

}  // namespace zamo::PngCodec
