#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zamo {

// What the first header of an OpenEXR file declares about its size, read
// from its attributes without the library. OpenEXR sizes its chunk buffers
// from these when it opens a file, so they are checked first.
struct ExrHeaderProbe {
    int32_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    // The uncompressed bytes of one chunk (a block of scanlines, or a tile)
    // over all channels: what OpenEXR allocates to decode it. Saturates.
    uint64_t ChunkBytes = 0;

    enum class Result { NotExr, Damaged, Read };
    // NotExr when the bytes lack OpenEXR's magic number (the library then
    // says what they are); Damaged when the header's attributes do not parse
    // or lack a data window or channels.
    static Result Read(std::span<const uint8_t> bytes, ExrHeaderProbe& probe);
};

}  // namespace zamo
