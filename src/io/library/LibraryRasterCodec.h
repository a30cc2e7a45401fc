#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "io/RgbaImage.h"

namespace zamo {
class FileReader;
}

namespace zamo::LibraryRasterCodec {

// Decodes PNG, JPEG, WebP or GIF data through libpng, libjpeg-turbo, libwebp
// and giflib. The data's own signature chooses the decoder, never a file
// extension. Output is straight RGBA without any colour management; each side
// lies in 1..100,000. Only the first frame of an animated GIF or WebP is
// decoded (a GIF frame placed on its logical screen). A truncated file gives
// the rows that arrived, the rest transparent, and says how many rows were
// decoded in full; other damage is an error.
RgbaImage Decode(std::span<const uint8_t> bytes);
// The same for a picture shown no larger than it fits in boxWidth x
// boxHeight (aspect kept): JPEG decodes at the smallest of 1/8, 1/4 or 1/2
// of its size that still covers the fitted size, in less time and memory;
// the other formats decode whole. A box side of 0 asks for the whole image.
RgbaImage DecodeToFit(std::span<const uint8_t> bytes, uint32_t boxWidth, uint32_t boxHeight);

// Decode of a file on disk, with the same results. A PNG is read a piece at
// a time as it decodes, so its compressed bytes are never held whole beside
// the pixels; other formats are read whole first.
RgbaImage Decode(const FileReader& file);
RgbaImage DecodeToFit(const FileReader& file, uint32_t boxWidth, uint32_t boxHeight);

enum class LibraryImageFormat { Png, Jpeg, Gif, Webp, Bmp };

struct LibraryImageHeader {
    LibraryImageFormat Format = LibraryImageFormat::Png;
    // As declared, not yet checked against any limit.
    uint32_t Width = 0;
    uint32_t Height = 0;
    // What the file stores per pixel where its header says (GIF, WebP and
    // BMP; PNG and JPEG say it in their own header directories): bits of
    // one stored channel, stored channels with alpha among them.
    std::optional<int32_t> BitsPerChannel;
    std::optional<int32_t> Channels;
    bool HasAlpha = false;
};

// Recognises data that Decode reads and reads its header, without decoding
// pixels; nullopt when no decoder recognises it or its header is unreadable.
std::optional<LibraryImageHeader> ReadHeader(std::span<const uint8_t> bytes);

// JPEG at the quality clamped to 1..100 (4:2:0, alpha ignored). Its JFIF
// header records the pixels per inch when given, rounded to a whole number
// in 1..65535, and otherwise only an aspect ratio of 1:1.
std::vector<uint8_t> EncodeJpeg(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t quality,
                                std::optional<double> ppi = std::nullopt);

// WebP, lossless or lossy, at the quality clamped to 1..100. Lossless output
// keeps the colour of fully transparent pixels.
std::vector<uint8_t> EncodeWebp(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t quality,
                                bool lossless);

}  // namespace zamo::LibraryRasterCodec
