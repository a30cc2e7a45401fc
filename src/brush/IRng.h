#pragma once

#include <cstdint>

namespace zamo {

// A uniform random source for the brush engine.
class IRng {
public:
    virtual ~IRng() = default;

    // A float in [0, 1), never 1.
    virtual float NextFloat() = 0;
    virtual uint32_t NextU32() = 0;
    // An integer in [0, n); n below 1 raises ArgumentOutOfRangeError.
    virtual int32_t NextInt(int32_t n) = 0;

protected:
    IRng() = default;
    IRng(const IRng&) = default;
    IRng& operator=(const IRng&) = default;
};

// The top 24 bits of a 64-bit draw as a float in [0, 1): every value is
// exactly representable, so the result never rounds up to 1.
inline float UnitFloatFromBits(uint64_t bits) { return static_cast<float>(bits >> 40) * (1.0f / 16777216.0f); }

}  // namespace zamo
