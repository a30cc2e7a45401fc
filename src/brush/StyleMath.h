#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "brush/DabOps.h"
#include "brush/IRng.h"
#include "core/Numerics.h"
#include "document/Rgba.h"

// Small pieces the brush styles, the hairy brush and wet paint share: seeded
// draws in a range, the dab's own frame, the position hash, the selection
// weight of one pixel and the rule for pixels a style writes itself.
namespace zamo::StyleMath {

// The single-precision constants the styles compute with: rounded once to
// float, so every style's pixels come out the same on every build.
constexpr float Pi = 3.1415927f;
constexpr float HalfPi = 1.5707964f;
constexpr float TwoPi = 6.2831855f;

// One draw in [a, b]: a + u (b - a), with b - a rounded to single precision
// first so that seeded runs reproduce to the bit.
inline float Range(IRng& rng, float a, float b) {
    const float span = b - a;
    return a + rng.NextFloat() * span;
}

// Float to a clamped count: rounded half to even, or truncated.
inline int32_t RoundedCount(float v, int32_t lo, int32_t hi) {
    return std::clamp(SaturatingCast<int32_t>(RoundHalfEven(v)), lo, hi);
}
inline int32_t TruncatedCount(float v, int32_t lo, int32_t hi) {
    return std::clamp(SaturatingCast<int32_t>(v), lo, hi);
}

// The unit vectors of a dab angle: along (cos, sin) and across (-sin, cos).
struct Frame {
    float AlongX;
    float AlongY;
    float AcrossX;
    float AcrossY;

    explicit Frame(float angle)
        : AlongX(std::cos(angle)), AlongY(std::sin(angle)), AcrossX(-std::sin(angle)), AcrossY(std::cos(angle)) {}
};

// (bits(x) x 73856093) XOR (bits(y) x 19349663), wrapping at 32 bits: styles
// that look the same wherever a dab lands on the same spot draw from this.
inline uint32_t PositionHash(float x, float y) { return FloatBits(x) * 73856093u ^ FloatBits(y) * 19349663u; }

inline bool Finite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// The selection weight of a pixel: byte / 255, 1 without a mask, and 0 beyond
// the mask's end, so a short mask leaves the rest unselected.
inline float MaskFactor(const std::optional<std::span<const uint8_t>>& mask, size_t index) {
    if (!mask) return 1.0f;
    if (index >= mask->size()) return 0.0f;
    return ByteUnitTable[(*mask)[index]];
}

// Four channels packed as the DabOps value functions return them: R in the
// low byte, then G, B and A.
constexpr uint32_t PackValues(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

// Writes packed channels back to a pixel's four bytes.
inline void StorePacked(uint8_t* pixel, uint32_t packed) {
    pixel[0] = static_cast<uint8_t>(packed);
    pixel[1] = static_cast<uint8_t>(packed >> 8);
    pixel[2] = static_cast<uint8_t>(packed >> 16);
    pixel[3] = static_cast<uint8_t>(packed >> 24);
}

// Blends a colour over a pixel at an alpha byte (straight-alpha source-over).
inline void BlendPixel(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) {
    StorePacked(pixel, DabOps::AlphaBlendValues(pixel[0], pixel[1], pixel[2], pixel[3], r, g, b, alpha));
}

// Writes a coverage byte the way the self-writing styles do: erasing scales
// alpha by 1 - c / 255, painting blends the colour over at alpha c; 0 leaves
// the pixel alone.
inline void WriteCoverage(uint8_t* pixel, const Rgba& colour, bool eraser, uint8_t c) {
    if (c == 0) return;
    if (eraser) {
        pixel[3] =
            RoundToByte(static_cast<float>(pixel[3]) / 255.0f * (1.0f - static_cast<float>(c) / 255.0f) * 255.0f);
        return;
    }
    BlendPixel(pixel, colour[0], colour[1], colour[2], c);
}

// The dab colour mixed the given fraction of the way from the canvas colour
// under (x, y) (its 5 x 5 neighbourhood); the plain colour over transparent
// canvas. The alpha is always the dab colour's.
inline Rgba CanvasMixedColour(const DabOps::DabTarget& target, const Rgba& colour, float x, float y, float fraction) {
    const auto sampled = DabOps::SampleNeighborhoodColor(target.Pixels, target.Width, target.Height, 2, x, y);
    if (!sampled) return colour;
    const DabOps::Rgb mixed = DabOps::MixPigments(*sampled, colour, fraction);
    return {mixed[0], mixed[1], mixed[2], colour[3]};
}

// Inclusive pixel columns or rows from floor(lo) to ceil(hi), clipped to
// [0, limit - 1]; empty when First > Last.
struct Span {
    int32_t First;
    int32_t Last;
};

inline Span ClippedSpan(float lo, float hi, int32_t limit) {
    return {std::max(0, SaturatingCast<int32_t>(std::floor(lo))),
            std::min(limit - 1, SaturatingCast<int32_t>(std::ceil(hi)))};
}

}  // namespace zamo::StyleMath
