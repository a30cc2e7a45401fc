#pragma once

#include <array>
#include <cstdint>

#include "brush/IRng.h"

namespace zamo {

// The published xoshiro256** generator, seeded through SplitMix64, so a seeded
// brush stroke reproduces bit for bit.
class Xoshiro256StarStar final : public IRng {
public:
    explicit Xoshiro256StarStar(uint64_t seed);

    // The next SplitMix64 output, advancing state.
    static uint64_t SplitMix64(uint64_t& state);

    uint64_t NextU64();
    float NextFloat() override;
    // The upper 32 bits of NextU64.
    uint32_t NextU32() override;
    // NextU64 modulo n.
    int32_t NextInt(int32_t n) override;

    const std::array<uint64_t, 4>& State() const { return s_; }

private:
    std::array<uint64_t, 4> s_;
};

}  // namespace zamo
