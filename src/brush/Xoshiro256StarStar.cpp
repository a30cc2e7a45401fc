/*
 * Turns a 64-bit seed into a repeatable number stream; each successful NextFloat, NextU32 or
 * NextInt consumes one NextU64, so adding or reordering calls changes all later draws.
 */
#include "brush/Xoshiro256StarStar.h"

#include <bit>

#include "core/Errors.h"

namespace zamo {

Xoshiro256StarStar::Xoshiro256StarStar(uint64_t seed) {
    uint64_t z = seed;
    for (uint64_t& word : s_) word = SplitMix64(z);
    // An all-zero state would stay zero and yield only zeros.
    if (s_[0] == 0 && s_[1] == 0 && s_[2] == 0 && s_[3] == 0) s_[0] = 0x9E3779B97F4A7C15ull;
}

uint64_t Xoshiro256StarStar::SplitMix64(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t t = state;
    t = (t ^ (t >> 30)) * 0xBF58476D1CE4E5B9ull;
    t = (t ^ (t >> 27)) * 0x94D049BB133111EBull;
    return t ^ (t >> 31);
}

uint64_t Xoshiro256StarStar::NextU64() {
    const uint64_t result = std::rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    // These updates use each other's results, so their order is part of the algorithm.
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = std::rotl(s_[3], 45);
    return result;
}

float Xoshiro256StarStar::NextFloat() { return UnitFloatFromBits(NextU64()); }

uint32_t Xoshiro256StarStar::NextU32() { return static_cast<uint32_t>(NextU64() >> 32); }

int32_t Xoshiro256StarStar::NextInt(int32_t n) {
    // Throws before drawing, so the state does not advance.
    if (n < 1) throw ArgumentOutOfRangeError("n");
    return static_cast<int32_t>(NextU64() % static_cast<uint64_t>(n));
}

}  // namespace zamo
