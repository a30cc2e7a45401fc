/*
 * Builds square brush stamps, one byte per pixel, from formulas alone, with no stored image or
 * changing state. Generate picks a builder, the builder hands Stamp a radius and a formula, and
 * Stamp evaluates it row by row.
 */
#include "shell/brush/BrushTipTextures.h"

#include <cmath>

namespace zamo::BrushTipTextures {
namespace {

// Fills the stamp from v(x, y, d), d being the distance from the centre over
// the radius, in single precision.
template <typename Value>
std::vector<uint8_t> Stamp(float radius, Value value) {
    std::vector<uint8_t> bytes(static_cast<size_t>(StampSize * StampSize));
    for (int32_t y = 0; y < StampSize; ++y) {
        for (int32_t x = 0; x < StampSize; ++x) {
            // Measured from the pixel's middle to a centre fixed at 16, the middle of a 32-pixel
            // stamp.
            const float dx = static_cast<float>(x) + 0.5f - 16.0f;
            const float dy = static_cast<float>(y) + 0.5f - 16.0f;
            const float d = std::sqrt(dx * dx + dy * dy) / radius;
            const float v = value(x, y, d);
            const float scaled = std::nearbyint(v * 255.0f);
            // Clamped first, since casting a float outside the byte range is undefined. SoftDot at
            // (15, 15) has d of about 0.053 and gives 253.
            bytes[static_cast<size_t>(y * StampSize + x)] =
                static_cast<uint8_t>(scaled < 0.0f ? 0.0f : (scaled > 255.0f ? 255.0f : scaled));
        }
    }
    return bytes;
}

float Falloff(float d) { return d >= 1.0f ? 0.0f : 1.0f - d * d; }

}  // namespace

float Hash(int32_t x, int32_t y) {
    // Unsigned arithmetic lets the products wrap; signed overflow would be undefined.
    uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    h ^= h >> 16;
    return static_cast<float>(h & 1023u) / 1023.0f;
}

std::vector<uint8_t> SoftDot() {
    return Stamp(13.44f, [](int32_t, int32_t, float d) { return d >= 1.0f ? 0.0f : 1.0f - d * d * (3.0f - 2.0f * d); });
}

std::vector<uint8_t> Chalk() {
    return Stamp(14.72f, [](int32_t x, int32_t y, float d) {
        const float f = Falloff(d);
        const float h = Hash(x, y);
        // Low hashes make the grain: 0.225 leaves 0.2 of the falloff, while anything above 0.45
        // keeps it all.
        return h > 0.45f ? f : (h / 0.45f) * f * 0.4f;
    });
}

std::vector<uint8_t> Canvas() {
    return Stamp(14.72f, [](int32_t x, int32_t y, float d) {
        const float weave =
            std::fabs(0.5f * std::sin(0.9f * static_cast<float>(x)) + 0.5f * std::sin(0.9f * static_cast<float>(y)));
        // The weave lies between 0 and 1, so it dims the falloff to 0.6 at the lowest.
        return (weave * 0.4f + 0.6f) * Falloff(d);
    });
}

std::vector<uint8_t> Generate(BrushTipTextureKind kind) {
    switch (kind) {
        case BrushTipTextureKind::Chalk: return Chalk();
        case BrushTipTextureKind::Canvas: return Canvas();
        default: return SoftDot();
    }
}

}  // namespace zamo::BrushTipTextures
