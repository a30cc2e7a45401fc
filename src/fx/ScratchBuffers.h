#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The effect passes draw a region through dozens of buffers of its size,
// each alive for a step or two. Fresh ones cost more in page faults than in
// the work done in them, since the allocator hands memory of that size back
// to the system when it is freed; these keep the memory of a few on each
// thread for its next passes instead.
namespace zamo::ScratchBuffers {

// What a new buffer holds: zeros, or whatever it held before, for a caller
// that writes every value.
enum class Contents { Zeros, Any };

// A vector of n values whose memory comes from this thread's kept buffers
// when one is large enough.
std::vector<float> Floats(size_t n, Contents contents = Contents::Zeros);
std::vector<uint8_t> Bytes(size_t n, Contents contents = Contents::Zeros);

// Keeps the vector's memory for this thread's next requests; beyond a few
// buffers and a few dozen megabytes a thread it is freed as before.
void Keep(std::vector<float>&& buffer);
void Keep(std::vector<uint8_t>&& buffer);

}  // namespace zamo::ScratchBuffers
