#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace zamo::HeaderSegments {

// A file's bytes read at offsets, in memory or not. Every read is checked
// against the file's size in 64-bit arithmetic before the reader is asked.
class ByteSource {
public:
    // Copies bytes the file holds.
    using Reader = std::function<void(uint64_t offset, std::span<uint8_t> into)>;

    ByteSource(uint64_t size, Reader read) : size_(size), read_(std::move(read)) {}
    static ByteSource Of(std::span<const uint8_t> bytes);

    bool Holds(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    // False, with nothing read, where the file holds fewer bytes.
    bool Read(uint64_t offset, std::span<uint8_t> into) const {
        if (!Holds(offset, into.size())) return false;
        read_(offset, into);
        return true;
    }

private:
    uint64_t size_;
    Reader read_;
};

// A walk reads at most this many chunks, markers or fill bytes, so a file of
// empty segments costs no more than a real header.
inline constexpr int MaxSteps = 4096;

// A PNG chunk: its type, and where its data starts and how long it is.
struct PngChunk {
    char Type[4] = {};
    uint64_t Offset = 0;
    uint32_t Length = 0;

    bool Is(std::string_view type) const { return type == std::string_view(Type, 4); }
};

// The chunks after the signature, before the first IDAT or IEND. The walk
// ends at a chunk whose header or data the file does not hold, or whose
// length is above 2^31 - 1, as PNG allows no more.
std::vector<PngChunk> PngChunks(const ByteSource& file);

// A JPEG marker segment: its marker code, and where its body (after the
// length field) starts and how long it is.
struct JpegSegment {
    uint8_t Marker = 0;
    uint64_t Offset = 0;
    uint16_t Length = 0;
};

// The marker segments after the start of image, before the scan (SOS) or
// the end of image. Fill bytes and the markers without a length (TEM,
// RST0-7) are stepped over; the walk ends at bytes that are no marker, a
// length below its own two bytes, or a body the file does not hold.
std::vector<JpegSegment> JpegSegments(const ByteSource& file);

}  // namespace zamo::HeaderSegments
