#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace zamo::PngPlainDecoder {

// Up to length bytes of the file from offset on, valid until the next call.
using ReadPiece = std::function<std::span<const uint8_t>(uint64_t offset, size_t length)>;

// The kinds read here, the common ones of photographs: 8-bit RGB without a
// transparent colour and 8-bit RGBA, not interlaced.
bool ReadsKind(int bitDepth, int colorType, bool interlaced, bool transparentColor);

// Decodes the image of a well-formed file of such a kind into rgba (width x
// height x 4 bytes), exactly as libpng gives it (RGB gets an opaque alpha):
// the chunks from the first IDAT on, each with its CRC, the zlib stream with
// its check value (inflated by ISA-L, a piece of the file at a time) and each
// row's filter, then ancillary chunks up to IEND. False, with rgba's bytes
// left undefined, at anything else (a truncated or damaged file, data after
// the stream, a critical chunk it does not know), for libpng to read as it
// reads such a file.
bool Decode(const ReadPiece& read, uint64_t fileSize, uint32_t width, uint32_t height, int channels, uint8_t* rgba);

}  // namespace zamo::PngPlainDecoder
