/*
 * Paints one segment of a bristle brush as a bundle of lanes, each a row of small particles
 * running parallel to the segment. DrawHairySegment draws every lane's reach, sideways offset and
 * strength from a generator seeded for that call, then steps along the lane and hands each
 * particle to SplatParticle. That function fades the particle by its distance from the lane's root
 * and spreads it over the four nearest pixels. The result reports the lane count and the paint
 * used by the lanes that were drawn.
 */
#include "brush/HairyBrush.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "brush/StyleMath.h"
#include "core/Numerics.h"

namespace zamo::HairyBrush {

namespace {

// A 64-bit linear congruential generator with the MMIX constants, reseeded
// for every segment so a segment's bristles depend only on the seed.
class BristleGenerator {
public:
    explicit BristleGenerator(uint64_t seed) : state_(seed) {}

    // A float in [0, 1] with 65,536 levels.
    float NextF() {
        // The multiplication is meant to wrap modulo 2^64. The output comes from the upper half of
        // the state because the low bits of such a generator repeat after short periods.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        const auto u = static_cast<uint32_t>(state_ >> 33);
        return static_cast<float>(u & 0xFFFFu) / 65535.0f;
    }

private:
    uint64_t state_;
};

}  // namespace

SegmentResult DrawHairySegment(const DabOps::DabTarget& target, const Rgba& colour, uint64_t seed, bool erase, float x0,
                               float y0, float x1, float y1, float size, float pressure, float opacity, float hardness,
                               float angle, float load, float depletion, bool followDirection) {
    const float r = std::max(0.5f, size * pressure * 0.5f);
    SegmentResult result;
    // Set before the check for finite geometry, so the early return still reports a lane count.
    result.Lanes = StyleMath::RoundedCount(r / 2.2f, 4, 24);
    // Without finite geometry a lane's particle count would have no bound.
    if (!StyleMath::Finite(x0, y0, r) || !StyleMath::Finite(x1, y1, angle)) return result;
    hardness = std::clamp(hardness, 0.0f, 1.0f);
    depletion = std::clamp(depletion, 0.0f, 1.0f);
    BristleGenerator bristles(seed);

    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    float ux = std::cos(angle);
    float uy = std::sin(angle);
    // A segment of almost no length has no usable direction, and dividing by it would blow up, so
    // the given angle stands.
    if (followDirection && length > 0.0001f) {
        ux = dx / length;
        uy = dy / length;
    }
    // Depletion sets how much the load matters: load 0.25 at depletion 0.8 leaves 0.4, and
    // depletion 0 leaves full paint at any load.
    const float paint = 1.0f - (1.0f - load) * depletion;
    // The roots lie up to a bundle radius behind the particles, so a falloff
    // of fixed reach leaves a large soft brush painting next to nothing on
    // the short segments of a live stroke. Above size 20 the reach grows with
    // the brush; up to it the look is unchanged.
    const float falloffScale = std::max(1.0f, size / 20.0f);
    const auto lanes = static_cast<float>(result.Lanes);

    for (int32_t k = 0; k < result.Lanes; ++k) {
        // Lanes are centred in equal slots across 1.7 radii: four lanes at r = 10 sit at -6.375,
        // -2.125, 2.125 and 6.375.
        const float base = ((static_cast<float>(k) + 0.5f) / lanes - 0.5f) * r * 1.7f;
        // The three random draws per lane keep this order and come before the strength test, so a
        // skipped lane uses up its numbers too and later lanes keep their shape.
        const float reach = (bristles.NextF() * 0.45f + 0.55f) * r;
        const float lateral = (bristles.NextF() - 0.5f) * r * 0.5f + base;
        const float ox = reach * ux - lateral * uy;
        const float oy = reach * uy + lateral * ux;
        // One root serves the whole lane. It sits beside the segment's end, without the forward
        // reach or the random sideways shift.
        const float rootX = x1 - uy * base;
        const float rootY = y1 + ux * base;
        const float strength = (bristles.NextF() * 0.3f + 0.4f) * pressure * opacity * paint;
        if (!(strength > 0.01f)) continue;
        const float sx = x0 + ox;
        const float sy = y0 + oy;
        const float ex = x1 + ox;
        const float ey = y1 + oy;
        // Length 6 with reach 9 gives 4 steps, so five particles 1.5 pixels apart. The minimum of
        // 1 keeps f from dividing by zero.
        const int32_t steps = std::max(1, SaturatingCast<int32_t>(std::ceil(std::min(length, reach) / 1.5f)));
        for (int32_t t = 0; t <= steps; ++t) {
            const float f = static_cast<float>(t) / static_cast<float>(steps);
            // The width factor tapers from 2.2 at the lane's start to 0.6 at its end.
            SplatParticle(target, colour, erase, sx + (ex - sx) * f, sy + (ey - sy) * f, rootX, rootY,
                          (1.0f - f) * 1.6f + 0.6f, strength, hardness, falloffScale);
        }
        // A drawn lane at depletion 0.5 over 51 pixels adds 0.1.
        result.PaintUsed += depletion * length / 255.0f;
    }
    return result;
}

void SplatParticle(const DabOps::DabTarget& target, const Rgba& colour, bool erase, float px, float py, float qx,
                   float qy, float widthFactor, float strength, float hardness, float falloffScale) {
    if (!target.IsPaintable()) return;
    float falloff = 1.0f;
    // Hardness is a switch here: at 1 there is no fade, and any lower value gives the same one.
    if (hardness < 1.0f) {
        const float reach = (3.0f * widthFactor + 1.0f) * falloffScale;
        const float u = std::clamp(std::hypot(px - qx, py - qy) / reach, 0.0f, 1.0f);
        // A smooth curve from 1 at the root to 0 at the reach, passing 0.5 halfway.
        falloff = 1.0f - u * u * (3.0f - 2.0f * u);
    }
    const float v = std::clamp(falloff * strength * widthFactor * 0.5f, 0.0f, 1.0f);
    if (!(v > 0.0f) || !std::isfinite(px) || !std::isfinite(py)) return;

    const float fx0 = std::floor(px);
    const float fy0 = std::floor(py);
    const float fx = px - fx0;
    const float fy = py - fy0;
    const int64_t ix = SaturateToInt64(fx0);
    const int64_t iy = SaturateToInt64(fy0);
    // The order matches the bits of n, bit 0 for the column and bit 1 for the row. A particle at
    // (2.25, 3.5) gives 0.375, 0.125, 0.375 and 0.125, which sum to 1.
    const std::array<float, 4> weights{(1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy, fx * fy};
    const float colourAlpha = static_cast<float>(colour[3]) / 255.0f;
    for (int32_t n = 0; n < 4; ++n) {
        const int64_t cx = ix + (n & 1);
        const int64_t cy = iy + (n >> 1);
        const float weight = weights[static_cast<size_t>(n)];
        if (cx < 0 || cy < 0 || cx >= target.Width || cy >= target.Height || !(weight > 0.0f)) continue;
        const auto index = static_cast<size_t>(cy * target.Width + cx);
        // The mask only admits or refuses a pixel; its factor does not scale the paint.
        if (StyleMath::MaskFactor(target.Mask, index) == 0.0f) continue;
        uint8_t* pixel = target.Pixels.data() + index * 4;
        const float alpha = static_cast<float>(pixel[3]) / 255.0f;
        if (erase) {
            // Erasing lowers alpha alone: the colour bytes stay, and the brush colour's alpha
            // plays no part.
            pixel[3] = RoundToByte(std::max(0.0f, static_cast<float>(pixel[3]) * (1.0f - weight * v)));
            continue;
        }
        const float e = weight * v * colourAlpha;
        const float out = alpha * (1.0f - e) + e;
        // Guards the division below, for a transparent pixel that receives no paint.
        if (!(out > 0.0f)) continue;
        // Each colour is weighted by its share of the resulting alpha. On a transparent pixel the
        // old bytes drop out, as out then equals e.
        for (size_t c = 0; c < 3; ++c) {
            // Truncated toward zero, not rounded.
            pixel[c] = ClampToByte(
                (static_cast<float>(colour[c]) * e + static_cast<float>(pixel[c]) * alpha * (1.0f - e)) / out);
        }
        pixel[3] = RoundToByte(out * 255.0f);
    }
}

}  // namespace zamo::HairyBrush
