#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace zamo {

// Loads and stores of fixed-width integers in a given byte order. The raw
// forms take a pointer the caller has already bounds-checked; the Try forms
// check offset + width against the span in 64-bit arithmetic and never read
// outside it.

inline uint16_t LoadU16BE(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t LoadU32BE(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint64_t LoadU64BE(const uint8_t* p) { return (uint64_t{LoadU32BE(p)} << 32) | LoadU32BE(p + 4); }
inline uint16_t LoadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32LE(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint64_t LoadU64LE(const uint8_t* p) { return uint64_t{LoadU32LE(p)} | (uint64_t{LoadU32LE(p + 4)} << 32); }

inline void StoreU16BE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void StoreU32BE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
inline void StoreU16LE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32LE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// True when `length` bytes starting at `offset` lie inside a buffer of `size`
// bytes, without overflow.
constexpr bool RangeFits(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

inline bool TryLoadU8(std::span<const uint8_t> s, uint64_t offset, uint8_t& out) {
    if (!RangeFits(offset, 1, s.size())) return false;
    out = s[offset];
    return true;
}
inline bool TryLoadU16BE(std::span<const uint8_t> s, uint64_t offset, uint16_t& out) {
    if (!RangeFits(offset, 2, s.size())) return false;
    out = LoadU16BE(s.data() + offset);
    return true;
}
inline bool TryLoadU32BE(std::span<const uint8_t> s, uint64_t offset, uint32_t& out) {
    if (!RangeFits(offset, 4, s.size())) return false;
    out = LoadU32BE(s.data() + offset);
    return true;
}
inline bool TryLoadU16LE(std::span<const uint8_t> s, uint64_t offset, uint16_t& out) {
    if (!RangeFits(offset, 2, s.size())) return false;
    out = LoadU16LE(s.data() + offset);
    return true;
}
inline bool TryLoadU32LE(std::span<const uint8_t> s, uint64_t offset, uint32_t& out) {
    if (!RangeFits(offset, 4, s.size())) return false;
    out = LoadU32LE(s.data() + offset);
    return true;
}
inline bool TryLoadU64LE(std::span<const uint8_t> s, uint64_t offset, uint64_t& out) {
    if (!RangeFits(offset, 8, s.size())) return false;
    out = LoadU64LE(s.data() + offset);
    return true;
}

// The sub-span [offset, offset + length), or an empty span when it does not fit.
inline std::span<const uint8_t> SubSpan(std::span<const uint8_t> s, uint64_t offset, uint64_t length) {
    if (!RangeFits(offset, length, s.size())) return {};
    return s.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
}

// True when the bytes at `offset` are exactly those of `text` (a signature or
// a chunk type); false when they would run past the end.
inline bool MatchesAt(std::span<const uint8_t> s, uint64_t offset, std::string_view text) {
    const std::span<const uint8_t> field = SubSpan(s, offset, text.size());
    return field.size() == text.size() && std::equal(text.begin(), text.end(), field.begin(),
                                                     [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

}  // namespace zamo
