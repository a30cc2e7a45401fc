#include "io/inspection/ImageContainer.h"

#include "core/ByteOrder.h"
#include "io/library/LibraryRasterCodec.h"

namespace zamo::ImageContainer {
namespace {

// Icons and cursors report their largest image; a side byte of 0 means 256.
std::optional<RecognisedContainer> RecogniseIco(std::span<const uint8_t> bytes) {
    uint16_t reserved = 1, type = 0, count = 0;
    if (!TryLoadU16LE(bytes, 0, reserved) || !TryLoadU16LE(bytes, 2, type) || !TryLoadU16LE(bytes, 4, count) ||
        reserved != 0 || (type != 1 && type != 2) || count == 0 || !RangeFits(6, uint64_t{count} * 16, bytes.size()))
        return std::nullopt;
    RecognisedContainer best{EncodedImageFormat::Ico, 0, 0};
    for (uint64_t entry = 6; entry < 6 + uint64_t{count} * 16; entry += 16) {
        const uint32_t width = bytes[entry] == 0 ? 256 : bytes[entry];
        const uint32_t height = bytes[entry + 1] == 0 ? 256 : bytes[entry + 1];
        if (width * height > best.Width * best.Height) best = {EncodedImageFormat::Ico, width, height};
    }
    return best;
}

EncodedImageFormat FromLibrary(LibraryRasterCodec::LibraryImageFormat format) {
    switch (format) {
        case LibraryRasterCodec::LibraryImageFormat::Png: return EncodedImageFormat::Png;
        case LibraryRasterCodec::LibraryImageFormat::Jpeg: return EncodedImageFormat::Jpeg;
        case LibraryRasterCodec::LibraryImageFormat::Gif: return EncodedImageFormat::Gif;
        case LibraryRasterCodec::LibraryImageFormat::Webp: return EncodedImageFormat::Webp;
        case LibraryRasterCodec::LibraryImageFormat::Bmp: return EncodedImageFormat::Bmp;
    }
    return EncodedImageFormat::Png;
}

}  // namespace

std::optional<RecognisedContainer> Recognise(std::span<const uint8_t> bytes) {
    if (const auto header = LibraryRasterCodec::ReadHeader(bytes))
        return RecognisedContainer{FromLibrary(header->Format), header->Width, header->Height};
    return RecogniseIco(bytes);
}

std::string FormatDisplayName(EncodedImageFormat format) {
    switch (format) {
        case EncodedImageFormat::Bmp: return "BMP";
        case EncodedImageFormat::Gif: return "GIF";
        case EncodedImageFormat::Ico: return "ICO";
        case EncodedImageFormat::Jpeg: return "JPEG";
        case EncodedImageFormat::Png: return "PNG";
        case EncodedImageFormat::Webp: return "WebP";
    }
    return "";
}

}  // namespace zamo::ImageContainer
