#pragma once

#include <cstdint>
#include <span>

namespace zamo {

// Bytes from the kernel's random source (getrandom), for names and
// identities that must differ between processes: unlike a generator seeded
// once, a forked child never repeats its parent's sequence.
void FillSystemRandom(std::span<uint8_t> bytes);
uint64_t SystemRandomU64();

}  // namespace zamo
