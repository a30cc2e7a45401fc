/*
 * Draws numbers from one 64-bit Mersenne Twister, seeded at construction from two random_device
 * values.
 */
#include "brush/SystemRng.h"

#include "core/Errors.h"

namespace zamo {

namespace {

std::mt19937_64::result_type EntropySeed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

SystemRng::SystemRng() : engine_(EntropySeed()) {}

float SystemRng::NextFloat() { return UnitFloatFromBits(engine_()); }

uint32_t SystemRng::NextU32() { return static_cast<uint32_t>(engine_() >> 32); }

int32_t SystemRng::NextInt(int32_t n) {
    // The distribution's upper bound is inclusive, so n = 1 can only give 0.
    if (n < 1) throw ArgumentOutOfRangeError("n");
    return std::uniform_int_distribution<int32_t>(0, n - 1)(engine_);
}

}  // namespace zamo
