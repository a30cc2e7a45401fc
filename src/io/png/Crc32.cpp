#include "io/png/Crc32.h"

#include <zlib.h>

namespace zamo::Crc32 {

uint32_t Append(uint32_t crc, std::span<const uint8_t> data) {
    // zlib computes the same CRC with wide tables; it takes and returns the
    // inverted register.
    uLong value = ~crc & 0xFFFFFFFFu;
    const uint8_t* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const auto n = static_cast<uInt>(left > (1u << 30) ? (1u << 30) : left);
        value = crc32(value, p, n);
        p += n;
        left -= n;
    }
    return ~static_cast<uint32_t>(value);
}

}  // namespace zamo::Crc32
