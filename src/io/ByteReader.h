#pragma once

#include <cstdint>
#include <span>

namespace zamo {

// A bounded cursor over bytes held in memory: big-endian integers (or
// little-endian ones, for the records written that way), floats and views
// of the bytes themselves. Every read is checked against the bytes left in
// 64-bit arithmetic before it touches them.
//
// A read that does not fit is the owner's to answer: the reader calls the
// owner's short-read handler, which throws the format's own error and leaves
// the position where it was. Without a handler (or when the handler returns)
// the reader is failed from then on: every read gives zeros or an empty view
// and moves nothing, so a parse may check Failed() once after a group of
// reads.
class ByteReader {
public:
    // Called with the position, the bytes asked for and the length of the data
    // when they do not fit; throws the format's error.
    using ShortRead = void (*)(uint64_t position, uint64_t count, uint64_t length);
    enum class Order { BigEndian, LittleEndian };

    explicit ByteReader(std::span<const uint8_t> data, ShortRead shortRead = nullptr, Order order = Order::BigEndian)
        : data_(data), shortRead_(shortRead), order_(order) {}

    uint64_t Position() const { return position_; }
    uint64_t Length() const { return data_.size(); }
    // Nothing remains at or past the end.
    uint64_t Remaining() const { return position_ < data_.size() ? data_.size() - position_ : 0; }
    std::span<const uint8_t> Data() const { return data_; }
    bool Failed() const { return failed_; }
    // Any position, past the end too: the next read there is a short one.
    void Seek(uint64_t position) { position_ = position; }

    std::span<const uint8_t> ReadSpan(uint64_t count);
    void Skip(uint64_t count) { ReadSpan(count); }
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    int64_t ReadI64() { return static_cast<int64_t>(ReadU64()); }
    // An IEEE double in the reader's byte order.
    double ReadDouble();
    // The u32 at the position without moving it; 0 when fewer than 4 bytes remain.
    uint32_t PeekU32() const;

    // A reader with this one's handler and byte order over other bytes.
    ByteReader Over(std::span<const uint8_t> bytes) const { return ByteReader(bytes, shortRead_, order_); }
    // A reader over the next `count` bytes, which this one moves past.
    ByteReader Sub(uint64_t count) { return Over(ReadSpan(count)); }

private:
    // The next `count` bytes, or none after a short read.
    const uint8_t* Take(uint64_t count);

    std::span<const uint8_t> data_;
    uint64_t position_ = 0;
    ShortRead shortRead_ = nullptr;
    Order order_ = Order::BigEndian;
    bool failed_ = false;
};

}  // namespace zamo
