#pragma once

#include <cstdint>

namespace zamo {

// A small seeded generator (SplitMix64): eight bytes of state, so a caller
// can own one per thread or per draw, and a seed always gives the same run.
class SplitMix64 {
public:
    explicit constexpr SplitMix64(uint64_t seed) : state_(seed) {}

    constexpr uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), from the top 24 bits.
    constexpr float NextUnit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }

private:
    uint64_t state_;
};

}  // namespace zamo
