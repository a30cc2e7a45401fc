#include "composite/RandomByteSource.h"

#include <random>

#include "core/SplitMix64.h"

namespace zamo {
namespace {

// Seeded once per thread from the kernel: tiny state, so every thread can own one.
SplitMix64 ThreadGenerator() {
    std::random_device device;
    return SplitMix64((static_cast<uint64_t>(device()) << 32) ^ device());
}

}  // namespace

uint8_t SystemRandomByteSource::NextByte() {
    thread_local SplitMix64 generator = ThreadGenerator();
    return static_cast<uint8_t>(generator.Next() >> 56);
}

}  // namespace zamo
