#pragma once

#include <cstdint>
#include <span>

namespace zamo::Crc32 {

// The standard CRC-32 of PNG chunks (polynomial 0xEDB88320). Append folds
// the bytes into a running register: start it at 0xFFFFFFFF and invert the
// final value.
uint32_t Append(uint32_t crc, std::span<const uint8_t> data);

}  // namespace zamo::Crc32
