/*
 * Builds big-endian test input in memory through chained calls that append to one byte vector.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zamo::abr::testbytes {

// Big-endian building blocks of synthetic brush files.
struct Out {
    std::vector<uint8_t> b;
    Out& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Out& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Out& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Out& Raw(const std::vector<uint8_t>& bytes) {
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Out& Text(std::string_view s) { return Raw(std::vector<uint8_t>(s.begin(), s.end())); }
    // The count is in characters, with no terminator added. The cast stops sign extension: 0xE9
    // becomes 00 E9.
    Out& Unicode(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        for (const char c : s) U16(static_cast<uint8_t>(c));
        return *this;
    }
    // A four-character key is written with length 0, other keys with their real length.
    Out& Key(std::string_view key) { return U32(key.size() == 4 ? 0 : static_cast<uint32_t>(key.size())).Text(key); }
};

}  // namespace zamo::abr::testbytes
