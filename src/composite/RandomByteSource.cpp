#include "composite/RandomByteSource.h"

#include <random>

namespace zamo {
namespace {

// SplitMix64: tiny state, so every thread can own one.
struct ThreadGenerator {
    uint64_t state;

    ThreadGenerator() {
        std::random_device device;
        state = (static_cast<uint64_t>(device()) << 32) ^ device();
    }

    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

}  // namespace

uint8_t SystemRandomByteSource::NextByte() {
    thread_local ThreadGenerator generator;
    return static_cast<uint8_t>(generator.Next() >> 56);
}

}  // namespace zamo
