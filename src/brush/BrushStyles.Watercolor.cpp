#include "brush/BrushStyles.h"

#include <algorithm>
#include <cmath>

#include "brush/StyleMath.h"

namespace zamo::BrushStyles {

using StyleMath::Range;
using StyleMath::TwoPi;

namespace {

float DensityFactor(float density) { return std::clamp(density, 0.35f, 1.75f); }

// One round dab at a random direction and distance from the centre; the
// direction and distance are the first two draws of every watercolour mark.
void OffsetDab(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float phi, float distance,
               float diameter, float hardness, float opacity) {
    DabOps::DrawDab(target, colour, eraser, x + std::cos(phi) * distance, y + std::sin(phi) * distance, diameter,
                    hardness, opacity);
}

}  // namespace

WatercolorDetails WatercolorDetailCounts(IRng& rng, float diameter, float density) {
    const float k = DensityFactor(density);
    WatercolorDetails details;
    details.Blooms = StyleMath::TruncatedCount(std::ceil(diameter / 24.0f * k), 1, 2);
    details.Specks = StyleMath::TruncatedCount(std::ceil(diameter * 0.0625f * k), 1, 4);
    if (diameter > 25.0f) details.Washes = rng.NextFloat() < 0.3f ? 1 : 0;
    return details;
}

void DrawWatercolorBrushWithRng(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                                float pressure, float opacity, float hardness, float density, IRng& rng) {
    const float d = size * pressure;
    if (!(d >= 0.5f)) return;
    const float k = DensityFactor(density);
    const float alpha = pressure * (opacity * 0.3f) * (k * 0.18f + 0.82f);
    const Rgba pigment = StyleMath::CanvasMixedColour(target, colour, x, y, 0.58f);
    const WatercolorDetails details = WatercolorDetailCounts(rng, d, density);

    // Each value is its own statement: the draws must come in this order.
    {
        const float phi = rng.NextFloat() * TwoPi;
        const float distance = Range(rng, 0.0f, 0.08f) * d;
        const float diameter = Range(rng, 0.95f, 1.1f) * d;
        const float strength = Range(rng, 0.85f, 1.15f);
        OffsetDab(target, pigment, eraser, x, y, phi, distance, diameter, hardness, strength * alpha);
    }
    for (int32_t i = 0; i < details.Blooms; ++i) {
        const float phi = rng.NextFloat() * TwoPi;
        const float distance = Range(rng, 0.25f, 0.65f) * d;
        const float diameter = Range(rng, 0.18f, 0.38f) * d;
        const float bloomOpacity = Range(rng, 0.25f, 0.75f) * alpha;
        const float hardnessFactor = Range(rng, 0.5f, 1.0f);
        OffsetDab(target, pigment, eraser, x, y, phi, distance, diameter, hardnessFactor * hardness, bloomOpacity);
    }
    for (int32_t i = 0; i < details.Specks; ++i) {
        const float phi = rng.NextFloat() * TwoPi;
        const float distance = Range(rng, 0.45f, 1.15f) * d;
        const float diameter = Range(rng, 0.03f, 0.14f) * d;
        const float speckOpacity = Range(rng, 0.4f, 1.3f) * alpha;
        const float speckHardness = Range(rng, 0.0f, 0.4f);
        OffsetDab(target, pigment, eraser, x, y, phi, distance, diameter, speckHardness, speckOpacity);
    }
    for (int32_t i = 0; i < details.Washes; ++i) {
        const float phi = rng.NextFloat() * TwoPi;
        const float distance = Range(rng, 0.5f, 0.9f) * d;
        const float diameter = Range(rng, 0.45f, 0.7f) * d;
        const float strength = Range(rng, 0.15f, 0.35f);
        OffsetDab(target, pigment, eraser, x, y, phi, distance, diameter, 0.0f, alpha * strength);
    }
}

}  // namespace zamo::BrushStyles
