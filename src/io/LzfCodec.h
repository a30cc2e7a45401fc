#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zamo::LzfCodec {

// The LZF block format (no header, length or end marker), as the tiles of
// KRA files carry it. Empty input gives empty output.
std::vector<uint8_t> Compress(std::span<const uint8_t> data);

// Decodes into destination from its start and returns the number of bytes
// written. Never fails: it stops, keeping what it wrote, at the first
// instruction that would read past the source, write past the destination or
// reach before the start of the output.
size_t Decompress(std::span<const uint8_t> source, std::span<uint8_t> destination);

}  // namespace zamo::LzfCodec
