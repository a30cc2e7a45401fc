/*
 * Lists the header parts of PNG and JPEG files by hopping from one length field to the next,
 * reading only the few bytes that describe each part. Both walks return what they gathered when
 * they meet something they cannot follow, so a damaged file gives a shorter list, not an error.
 */
#include "io/HeaderSegments.h"

#include <array>
#include <climits>
#include <cstring>

#include "core/ByteOrder.h"

namespace zamo::HeaderSegments {

ByteSource ByteSource::Of(std::span<const uint8_t> bytes) {
    // The lambda keeps the span, not a copy, so the memory must outlive the source. It does no
    // bounds check, because Read makes it first.
    return {bytes.size(), [bytes](uint64_t offset, std::span<uint8_t> into) {
                std::memcpy(into.data(), bytes.data() + offset, into.size());
            }};
}

std::vector<PngChunk> PngChunks(const ByteSource& file) {
    std::vector<PngChunk> chunks;
    // Skips the 8-byte signature without checking it. A first chunk of 13 bytes then has its data
    // at 16 and the next chunk starts at 16 + 13 + 4 = 33.
    uint64_t at = 8;
    for (int step = 0; step < MaxSteps; ++step) {
        std::array<uint8_t, 8> header{};
        if (!file.Read(at, header)) break;
        PngChunk chunk;
        std::memcpy(chunk.Type, header.data() + 4, 4);
        chunk.Offset = at + 8;
        chunk.Length = LoadU32BE(header.data());
        if (chunk.Is("IDAT") || chunk.Is("IEND") || chunk.Length > INT32_MAX) break;
        if (!file.Holds(chunk.Offset, chunk.Length)) break;
        chunks.push_back(chunk);
        // The data, then its CRC.
        at = chunk.Offset + chunk.Length + 4;
    }
    return chunks;
}

std::vector<JpegSegment> JpegSegments(const ByteSource& file) {
    std::vector<JpegSegment> segments;
    uint64_t at = 2;
    for (int step = 0; step < MaxSteps; ++step) {
        std::array<uint8_t, 2> marker{};
        if (!file.Read(at, marker) || marker[0] != 0xFF) break;
        const uint8_t code = marker[1];
        if (code == 0xDA || code == 0xD9) break;
        if (code == 0xFF) {
            // Moves one byte only, as the second 0xFF may itself begin the marker.
            ++at;
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            at += 2;
            continue;
        }
        std::array<uint8_t, 2> length{};
        if (!file.Read(at + 2, length)) break;
        const uint16_t declared = LoadU16BE(length.data());
        // The length counts its own two bytes, so a smaller value would wrap in the subtraction
        // below.
        if (declared < 2) break;
        // At offset 2, a declared length of 16 gives a body of 14 bytes at 6, and the next marker
        // is read at 20.
        const JpegSegment segment{code, at + 4, static_cast<uint16_t>(declared - 2)};
        if (!file.Holds(segment.Offset, segment.Length)) break;
        segments.push_back(segment);
        at = segment.Offset + segment.Length;
    }
    return segments;
}

}  // namespace zamo::HeaderSegments
