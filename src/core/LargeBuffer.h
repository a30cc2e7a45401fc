#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Byte buffers of layer size. A fresh buffer of a few megabytes costs more in
// page faults than in the bytes written into it; where the system gives huge
// pages on request, a large buffer asks for them before its first byte is
// touched, so a 48 MB layer takes a few dozen faults instead of twelve
// thousand. Smaller buffers are plain vectors.

namespace zamo {

// A vector of bytes filled with fill.
std::vector<uint8_t> NewLargeBuffer(size_t bytes, uint8_t fill = 0);
// A vector holding a copy of the bytes.
std::vector<uint8_t> CopyLargeBuffer(std::span<const uint8_t> bytes);
// Bytes left unset, for a writer that sets every one of them before anything
// reads them: a large block gets its huge pages as the buffers above do,
// without the fill over them.
std::unique_ptr<uint8_t[]> NewLargeBlock(size_t bytes);

}  // namespace zamo
