/*
 * The reads that move the position go through Take, which checks the range, advances and hands
 * back a pointer into the data; the integer reads then only choose the byte order. PeekU32 makes
 * the same check itself, so it neither moves the position nor fails the reader.
 */
#include "io/ByteReader.h"

#include <bit>

#include "core/ByteOrder.h"

namespace zamo {

const uint8_t* ByteReader::Take(uint64_t count) {
    if (failed_) return nullptr;
    if (!RangeFits(position_, count, data_.size())) {
        // The handler runs before failed_ is set, so one that throws leaves the reader unfailed at
        // its old position, and a caller that catches the error can Seek and read on.
        if (shortRead_) shortRead_(position_, count, data_.size());
        failed_ = true;
        return nullptr;
    }
    const uint8_t* bytes = data_.data() + position_;
    position_ += count;
    return bytes;
}

std::span<const uint8_t> ByteReader::ReadSpan(uint64_t count) {
    const uint8_t* bytes = Take(count);
    return bytes ? std::span<const uint8_t>(bytes, static_cast<size_t>(count)) : std::span<const uint8_t>();
}

uint8_t ByteReader::ReadU8() {
    const uint8_t* p = Take(1);
    return p ? *p : 0;
}

uint16_t ByteReader::ReadU16() {
    const uint8_t* p = Take(2);
    if (!p) return 0;
    return order_ == Order::BigEndian ? LoadU16BE(p) : LoadU16LE(p);
}

uint32_t ByteReader::ReadU32() {
    const uint8_t* p = Take(4);
    if (!p) return 0;
    return order_ == Order::BigEndian ? LoadU32BE(p) : LoadU32LE(p);
}

uint64_t ByteReader::ReadU64() {
    const uint8_t* p = Take(8);
    if (!p) return 0;
    return order_ == Order::BigEndian ? LoadU64BE(p) : LoadU64LE(p);
}

double ByteReader::ReadDouble() { return std::bit_cast<double>(ReadU64()); }

uint32_t ByteReader::PeekU32() const {
    if (failed_ || !RangeFits(position_, 4, data_.size())) return 0;
    const uint8_t* p = data_.data() + position_;
    return order_ == Order::BigEndian ? LoadU32BE(p) : LoadU32LE(p);
}

}  // namespace zamo
