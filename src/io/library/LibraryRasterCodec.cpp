#include "io/library/LibraryRasterCodec.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/LargeBuffer.h"
#include "core/Numerics.h"
#include "io/DocumentMemory.h"
#include "io/RgbaImageOps.h"
#include "io/library/FormatDecoder.h"
#include "io/library/LibraryRasterCodecLimits.h"
#include "io/png/PngCodec.h"

namespace zamo::LibraryRasterCodec {
namespace {

struct OpenedDecoder {
    LibraryImageFormat Format = LibraryImageFormat::Png;
    std::unique_ptr<FormatDecoder> Decoder;
};

const char* ImageName(LibraryImageFormat format) {
    switch (format) {
        case LibraryImageFormat::Png: return "PNG image";
        case LibraryImageFormat::Jpeg: return "JPEG image";
        case LibraryImageFormat::Gif: return "GIF image";
        case LibraryImageFormat::Webp: return "WebP image";
        case LibraryImageFormat::Bmp: return "BMP image";
    }
    return "image";
}

// Chooses the decoder by the data's signature.
OpenedDecoder OpenDecoder(std::span<const uint8_t> bytes) {
    if (MatchesAt(bytes, 0, PngCodec::Signature)) return {LibraryImageFormat::Png, NewPngDecoder(bytes)};
    if (MatchesAt(bytes, 0, "\xFF\xD8\xFF")) return {LibraryImageFormat::Jpeg, NewJpegDecoder(bytes)};
    if (MatchesAt(bytes, 0, "GIF87a") || MatchesAt(bytes, 0, "GIF89a"))
        return {LibraryImageFormat::Gif, NewGifDecoder(bytes)};
    if (MatchesAt(bytes, 0, "RIFF") && MatchesAt(bytes, 8, "WEBP"))
        return {LibraryImageFormat::Webp, NewWebpDecoder(bytes)};
    if (MatchesAt(bytes, 0, "BM")) return {LibraryImageFormat::Bmp, NewBmpDecoder(bytes)};
    return {};
}

ZamoException DecodeFailure(CodecResult result) {
    return ZamoException("The image could not be decoded (" + std::string(ToString(result)) + ").");
}

// Checks what the header declares, then decodes into pixels allocated for it
// (for a picture shown inside the box, where the decoder can shrink; a box
// side of 0 asks for the whole image).
RgbaImage DecodeOpened(const OpenedDecoder& opened, uint32_t boxWidth, uint32_t boxHeight) {
    const std::unique_ptr<FormatDecoder>& decoder = opened.Decoder;
    if (!decoder || !decoder->ReadHeader()) throw ZamoException("The image format could not be recognised.");
    const uint32_t width = decoder->Width(), height = decoder->Height();
    if (width < 1 || width > MaxSide || height < 1 || height > MaxSide)
        throw ZamoException("The image declares an invalid dimension.");
    // Everything the header declares is checked before the pixels are allocated.
    size_t size = 0;
    if (!CheckedRgbaSize(width, height, std::numeric_limits<int32_t>::max(), size))
        throw ZamoException("The image is too large to decode: it declares " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels.");
    if (!decoder->DataCanHoldImage()) throw ZamoException("The image declares more pixels than its data can hold.");
    // A few bytes can declare a flat canvas of any size, and the libraries
    // find bad pixel data only after allocating for all of it (libwebp's
    // lossless decoder holds a copy of its own): what the image will cost
    // once open is checked against the memory there is first.
    // A picture that turns a quarter fits the box on its other sides.
    const uint16_t orientation = decoder->Orientation();
    const bool turns = orientation >= 5 && orientation <= 8;
    decoder->ReduceToFit(turns ? boxHeight : boxWidth, turns ? boxWidth : boxHeight);
    const uint32_t decodedWidth = decoder->DecodedWidth(), decodedHeight = decoder->DecodedHeight();
    DocumentMemory::Require(ImageName(opened.Format), decodedWidth, decodedHeight,
                            uint64_t{decodedWidth} * decodedHeight);
    if (const CodecResult checked = decoder->CheckData(); checked != CodecResult::Success) throw DecodeFailure(checked);

    RgbaImage image;
    // A picture's worth of fresh pages, faulted in on all cores before the
    // decoder writes its rows.
    image.Rgba = NewLargeBuffer(size_t{decodedWidth} * decodedHeight * 4);
    const CodecResult result = decoder->DecodeInto(image.Rgba.data());
    if (result != CodecResult::Success && result != CodecResult::IncompleteInput) throw DecodeFailure(result);
    image.Width = static_cast<int32_t>(decodedWidth);
    image.Height = static_cast<int32_t>(decodedHeight);
    if (result == CodecResult::IncompleteInput) {
        // Left as stored: the rows that arrived stay rows.
        image.RowsDecoded = static_cast<int32_t>(std::min(decoder->RowsDecoded(), decodedHeight));
    } else if (orientation >= 2 && orientation <= 8) {
        image = RgbaImageOps::Orient(image.Rgba, image.Width, image.Height, orientation);
    }
    return image;
}

}  // namespace

RgbaImage Decode(std::span<const uint8_t> bytes) { return DecodeOpened(OpenDecoder(bytes), 0, 0); }

RgbaImage DecodeToFit(std::span<const uint8_t> bytes, uint32_t boxWidth, uint32_t boxHeight) {
    return DecodeOpened(OpenDecoder(bytes), boxWidth, boxHeight);
}

RgbaImage Decode(const FileReader& file) { return DecodeToFit(file, 0, 0); }

RgbaImage DecodeToFit(const FileReader& file, uint32_t boxWidth, uint32_t boxHeight) {
    std::vector<uint8_t> signature(static_cast<size_t>(std::min<uint64_t>(file.Size(), PngCodec::Signature.size())));
    file.ReadAt(0, signature);
    if (MatchesAt(signature, 0, PngCodec::Signature))
        return DecodeOpened({LibraryImageFormat::Png, NewPngDecoder(file)}, boxWidth, boxHeight);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    file.ReadAt(0, bytes);
    return DecodeToFit(bytes, boxWidth, boxHeight);
}

std::optional<LibraryImageHeader> ReadHeader(std::span<const uint8_t> bytes) {
    const OpenedDecoder opened = OpenDecoder(bytes);
    if (!opened.Decoder || !opened.Decoder->ReadHeader()) return std::nullopt;
    // The size the picture opens at, upright.
    const uint16_t orientation = opened.Decoder->Orientation();
    const bool turns = orientation >= 5 && orientation <= 8;
    const uint32_t width = opened.Decoder->Width(), height = opened.Decoder->Height();
    const StoredSamples samples = opened.Decoder->Samples();
    return LibraryImageHeader{opened.Format,          turns ? height : width, turns ? width : height,
                              samples.BitsPerChannel, samples.Channels,       samples.HasAlpha};
}

}  // namespace zamo::LibraryRasterCodec
