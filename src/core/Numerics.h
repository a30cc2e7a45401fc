#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace zamo {

// Rounds to the nearest integer, exact ties to even: the rounding every pixel
// formula and stored value of the editor uses unless it says otherwise.
// Relies on the default FE_TONEAREST mode.
inline double RoundHalfEven(double v) { return std::nearbyint(v); }
inline float RoundHalfEven(float v) { return std::nearbyintf(v); }

// Rounds to the nearest integer, exact ties away from zero.
inline double RoundAwayFromZero(double v) { return std::round(v); }
inline float RoundAwayFromZero(float v) { return std::roundf(v); }

// Float to integer, truncating toward zero and saturating at the type's
// limits; NaN gives 0.
template <typename Int, typename Float>
constexpr Int SaturatingCast(Float v) {
    static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
    if (std::isnan(v)) return 0;
    // The limits as floats: max() + 1 is a power of two and exact.
    constexpr Float upper = static_cast<Float>(std::numeric_limits<Int>::max());
    constexpr Float lower = static_cast<Float>(std::numeric_limits<Int>::min());
    if (v >= upper) return std::numeric_limits<Int>::max();
    if (v <= lower) return std::numeric_limits<Int>::min();
    return static_cast<Int>(v);
}

inline int32_t SaturateToInt32(double v) { return SaturatingCast<int32_t>(v); }
inline int64_t SaturateToInt64(double v) { return SaturatingCast<int64_t>(v); }
inline uint32_t SaturateToUInt32(double v) { return SaturatingCast<uint32_t>(v); }

// Clamps to 0..255 and converts, NaN giving 0. The value should already be
// rounded the way the caller needs.
inline uint8_t ClampToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}
inline uint8_t ClampToByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}
inline uint8_t ClampToByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// A blended channel in 0..1 written as a byte: trunc(v * 255 + 0.5) in single
// precision, clamped to the byte range.
inline uint8_t BlendByte(float v) { return ClampToByte(v * 255.0f + 0.5f); }

// byte / 255 in single precision, exactly the quotient a float division
// gives: the double product, rounded once to float, is the correctly rounded
// quotient for every byte value. A multiplication, for per-pixel loops.
inline float ByteToUnit(uint8_t v) { return static_cast<float>(v * (1.0 / 255.0)); }

// ByteToUnit of every byte, for the pixel loops where a lookup is cheaper
// than the conversion: the same division, evaluated once per byte value.
inline constexpr std::array<float, 256> ByteUnitTable = [] {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
    return table;
}();

// A 0..255 float rounded half to even and clamped to a byte. Inline, without
// the library call nearbyintf is on baseline x86-64: pixel loops round several
// times per pixel. Clamping first gives the same byte (0 and 255 are integers),
// and adding then subtracting 2^23 rounds a value in [0, 2^23) half to even.
inline uint8_t RoundToByte(float v) {
    const float clamped = v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
    return static_cast<uint8_t>(static_cast<int32_t>((clamped + 8388608.0f) - 8388608.0f));
}
inline uint8_t RoundToByte(double v) { return ClampToByte(RoundHalfEven(v)); }

// How many of the `pixels` RGBA pixels from `row` on are not opaque (alpha
// below 255). Whole pixels as words (alpha the high byte), eight at a time
// in vectors of words (the compiler left the plain loop scalar), each lane
// counting down by the all-ones of a comparison that holds.
inline uint32_t CountNotOpaque(const uint8_t* row, size_t pixels) {
    using Words = uint32_t __attribute__((vector_size(16)));
    Words down = {};
    size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        Words a, b;
        __builtin_memcpy(&a, row + i * 4, sizeof a);
        __builtin_memcpy(&b, row + i * 4 + sizeof a, sizeof b);
        down += reinterpret_cast<Words>((a >> 24) != 255u) + reinterpret_cast<Words>((b >> 24) != 255u);
    }
    uint32_t count = 0u - (down[0] + down[1] + down[2] + down[3]);
    for (; i < pixels; ++i) {
        uint32_t pixel;
        __builtin_memcpy(&pixel, row + i * 4, 4);
        count += (pixel >> 24) != 255u;
    }
    return count;
}

// Minimum and maximum that propagate NaN (a NaN operand gives NaN) and order
// -0 below +0, so a NaN setting stays visible instead of silently becoming a
// bound. std::min/std::max do neither.
template <typename Float>
constexpr Float MathMin(Float a, Float b) {
    static_assert(std::is_floating_point_v<Float>);
    if (a != b) return std::isnan(a) ? a : (std::isnan(b) ? b : (a < b ? a : b));
    if (std::isnan(a)) return a;
    return std::signbit(a) ? a : b;
}

template <typename Float>
constexpr Float MathMax(Float a, Float b) {
    static_assert(std::is_floating_point_v<Float>);
    if (a != b) return std::isnan(a) ? a : (std::isnan(b) ? b : (a > b ? a : b));
    if (std::isnan(a)) return a;
    return std::signbit(a) ? b : a;
}

// Clamp that lets a NaN through unchanged and, unlike std::clamp, is defined
// for any bounds (lo wins when lo > hi), since bounds often come from files.
template <typename Float>
constexpr Float MathClamp(Float v, Float lo, Float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// Clamps to 0..1, letting a NaN through as MathClamp does.
constexpr float Clamp01(float v) { return MathClamp(v, 0.0f, 1.0f); }

// Value equality of floats as records use it: two NaNs are equal, and
// -0 equals +0.
template <typename Float>
constexpr bool NanEquals(Float a, Float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// FNV-1a, 64-bit.
class Fnv1a64 {
public:
    static constexpr uint64_t OffsetBasis = 14695981039346656037ull;
    static constexpr uint64_t Prime = 1099511628211ull;

    constexpr Fnv1a64() = default;

    constexpr void Add(uint8_t byte) {
        hash_ ^= byte;
        hash_ *= Prime;
    }
    void Add(std::span<const uint8_t> bytes) {
        for (uint8_t b : bytes) Add(b);
    }
    void Add(std::string_view text) {
        for (char c : text) Add(static_cast<uint8_t>(c));
    }
    // Little-endian byte order for integers.
    template <typename Int>
    constexpr void AddLittleEndian(Int value) {
        static_assert(std::is_integral_v<Int>);
        using U = std::make_unsigned_t<Int>;
        U u = static_cast<U>(value);
        for (size_t i = 0; i < sizeof(Int); ++i) Add(static_cast<uint8_t>(u >> (8 * i)));
    }

    constexpr uint64_t Value() const { return hash_; }

    static uint64_t Hash(std::span<const uint8_t> bytes) {
        Fnv1a64 h;
        h.Add(bytes);
        return h.Value();
    }
    static uint64_t Hash(std::string_view text) {
        Fnv1a64 h;
        h.Add(text);
        return h.Value();
    }

private:
    uint64_t hash_ = OffsetBasis;
};

// The IEEE bit pattern of a float or double.
inline uint32_t FloatBits(float v) {
    uint32_t u;
    static_assert(sizeof u == sizeof v);
    __builtin_memcpy(&u, &v, sizeof u);
    return u;
}
inline uint64_t DoubleBits(double v) {
    uint64_t u;
    static_assert(sizeof u == sizeof v);
    __builtin_memcpy(&u, &v, sizeof u);
    return u;
}

// Checked 64-bit size arithmetic for buffers whose dimensions come from
// outside: returns false when the product overflows or exceeds limit.
bool CheckedMultiply(uint64_t a, uint64_t b, uint64_t& out);
bool CheckedRgbaSize(int64_t width, int64_t height, uint64_t limit, size_t& out);

// The bytes of a width x height RGBA image for the formats and renderers that
// size their buffers in 32-bit arithmetic: a negative side or more than
// 2^31 - 1 bytes fails with an OverflowError.
size_t CheckedRgbaBytes(int64_t width, int64_t height);

}  // namespace zamo
