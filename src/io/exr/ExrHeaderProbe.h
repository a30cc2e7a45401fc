#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zamo {

// What the first header of an OpenEXR file declares about its size, read
// from its attributes without the library. OpenEXR sizes its chunk buffers
// from these when it opens a file, so they are checked first.
struct ExrHeaderProbe {
    int32_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    // The channel list: how many, whether one is alpha ("A", or a layer's
    // "….A"), and the bits of its widest channel (16 for HALF, else 32).
    int32_t Channels = 0;
    bool HasAlpha = false;
    int32_t BitsPerChannel = 0;
    // The uncompressed bytes of one chunk (a block of scanlines, or a tile)
    // over all channels: what OpenEXR allocates to decode it. Saturates.
    uint64_t ChunkBytes = 0;
    // For a single-part scanline file: the number of chunks (0 for other
    // files), where their offset table starts, the lines of one chunk, and
    // what the size of a chunk's pixels depends on.
    uint64_t ScanlineChunks = 0;
    uint64_t TableOffset = 0;
    uint64_t Lines = 1;
    uint64_t PixelBytes = 0;
    bool Uncompressed = false;
    bool Subsampled = false;

    enum class Result { NotExr, Damaged, Read };
    // NotExr when the bytes lack OpenEXR's magic number (the library then
    // says what they are); Damaged when the header's attributes do not parse
    // or lack a data window or channels.
    static Result Read(std::span<const uint8_t> bytes, ExrHeaderProbe& probe);

    // For a single-part scanline file, what is wrong with the first chunk
    // the offset table gets wrong: a chunk outside the bytes present or
    // inside the header, holding another line, or declaring more data than
    // its pixels (or, raw, other than them). None when every chunk is sound
    // or the file has no such table.
    std::optional<std::string> ChunkTableFault(std::span<const uint8_t> bytes) const;
};

}  // namespace zamo
