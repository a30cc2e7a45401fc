#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "io/library/CodecResult.h"

namespace zamo {
class FileReader;
}

namespace zamo::LibraryRasterCodec {

// One library decoder over a whole file held in memory (or, for PNG, read
// from disk as it decodes). The dispatch reads
// the header, checks the declared size, allocates the output and then
// decodes into it.
// What a file stores for each pixel, as far as its header says: the bits of
// one stored channel (of the palette index, for a palette picture), the
// stored channels with alpha among them, and whether one of them is alpha.
struct StoredSamples {
    std::optional<int32_t> BitsPerChannel;
    std::optional<int32_t> Channels;
    bool HasAlpha = false;
};

class FormatDecoder {
public:
    virtual ~FormatDecoder() = default;

    // Reads the file up to the image data. False when the data is not a
    // readable file of the format.
    virtual bool ReadHeader() = 0;
    // The declared size, valid after ReadHeader.
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    // After ReadHeader, for a picture that is shown no larger than it fits in
    // boxWidth x boxHeight (aspect kept): a format that can decode at a
    // fraction of its size decodes at the smallest fraction still covering
    // that fitted size, and DecodedWidth/DecodedHeight say what it will give.
    // Formats that cannot keep their size.
    virtual void ReduceToFit(uint32_t boxWidth, uint32_t boxHeight) {
        (void)boxWidth;
        (void)boxHeight;
    }
    // After ReadHeader: the orientation the file's EXIF data gives its stored
    // pixels (1 to 8, 1 upright as stored); the dispatch turns the decoded
    // picture upright.
    virtual uint16_t Orientation() const { return 1; }
    // After ReadHeader: what the file stores per pixel, for the file's
    // information; nothing where the format's header reader does not say.
    virtual StoredSamples Samples() const { return {}; }
    virtual uint32_t DecodedWidth() const { return Width(); }
    virtual uint32_t DecodedHeight() const { return Height(); }
    // False when the file is too small to hold the declared pixels even at
    // the format's best compression.
    virtual bool DataCanHoldImage() const = 0;
    // Before the output is allocated: what the library can check of the image
    // data without it. Success, or the failure DecodeInto would give; most
    // libraries find bad data only as they decode it.
    virtual CodecResult CheckData() { return CodecResult::Success; }
    // Decodes into rgba (DecodedWidth x DecodedHeight x 4 bytes, zeroed). Success, or
    // IncompleteInput with the rows that arrived, or the failure.
    virtual CodecResult DecodeInto(uint8_t* rgba) = 0;
    // After IncompleteInput: how many of the image's rows were decoded in
    // full before the data ran out.
    virtual uint32_t RowsDecoded() const = 0;
};

std::unique_ptr<FormatDecoder> NewPngDecoder(std::span<const uint8_t> bytes);
// Reads the file a piece at a time as it decodes; the file outlives the decoder.
std::unique_ptr<FormatDecoder> NewPngDecoder(const FileReader& file);
std::unique_ptr<FormatDecoder> NewJpegDecoder(std::span<const uint8_t> bytes);
std::unique_ptr<FormatDecoder> NewGifDecoder(std::span<const uint8_t> bytes);
std::unique_ptr<FormatDecoder> NewWebpDecoder(std::span<const uint8_t> bytes);
std::unique_ptr<FormatDecoder> NewBmpDecoder(std::span<const uint8_t> bytes);

}  // namespace zamo::LibraryRasterCodec
