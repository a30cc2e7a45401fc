#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zamo::psd {

// A big-endian writer over a growing memory buffer: the byte layer every PSD
// and PSB writer of the exchange code builds on.
class PsdWriter {
public:
    PsdWriter() { bytes_.reserve(65536); }

    void WriteU8(uint8_t v) { bytes_.push_back(v); }
    // The 16-bit writes keep the low 16 bits of their argument.
    void WriteU16(uint32_t v);
    void WriteI16(int32_t v) { WriteU16(static_cast<uint32_t>(v)); }
    void WriteU32(uint32_t v);
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteU64(uint64_t v);
    void WriteF64(double v);
    void WriteF32(float v);
    void WriteBytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    void WriteZeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    // ASCII bytes, no length and no padding.
    void WriteAscii(std::string_view text);
    // One length byte and at most 255 ASCII characters (others as "?"), zero
    // padded until the total is a multiple of alignment.
    void WritePascalString(std::string_view utf8, int alignment);
    // A 32-bit count of UTF-16 code units, then the units big-endian.
    void WriteUnicodeString(std::string_view utf8);
    // A length of the given width (2, 4 or 8 bytes); a value the field cannot
    // hold fails with "PSD <what> length <v> does not fit ...".
    void WriteSized(uint64_t value, int width, std::string_view what);

    void Reserve(size_t bytes) { bytes_.reserve(bytes); }
    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

    // The PackBits rows of a sample buffer: the row-length table (entries of
    // rowLengthBytes, 2 in PSD and 4 in PSB) followed by the packed rows.
    static std::vector<uint8_t> RleCompressRows(std::span<const uint8_t> samples, uint64_t rowBytes, uint64_t rows,
                                                int rowLengthBytes);

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace zamo::psd
