#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ByteOrder.h"

namespace zamo::test {

// A lossless WebP of 106 bytes whose header declares a 10000 x 10000 canvas,
// followed by pixel data that does not decode.
inline std::vector<uint8_t> HugeLosslessWebp() {
    std::vector<uint8_t> file(106, 0xA5);
    std::memcpy(file.data(), "RIFF", 4);
    StoreU32LE(file.data() + 4, static_cast<uint32_t>(file.size() - 8));
    std::memcpy(file.data() + 8, "WEBPVP8L", 8);
    StoreU32LE(file.data() + 16, static_cast<uint32_t>(file.size() - 20));
    file[20] = 0x2F;
    const uint32_t side = 10000 - 1;
    StoreU32LE(file.data() + 21, side | side << 14);
    return file;
}

}  // namespace zamo::test
