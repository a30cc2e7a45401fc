#include "brush/BrushStyles.h"

#include <algorithm>
#include <cmath>

#include "brush/StyleMath.h"

namespace zamo::BrushStyles {

using StyleMath::Range;
using StyleMath::TwoPi;

namespace {

float DensityFactor(float density) { return std::clamp(density, 0.35f, 1.75f); }

// The ranges of one kind of mark, as fractions of the working diameter
// (strength as a fraction of the base alpha).
struct MarkRanges {
    float DistanceLo, DistanceHi;
    float DiameterLo, DiameterHi;
    float StrengthLo, StrengthHi;
};

constexpr MarkRanges Pool{0.0f, 0.08f, 0.95f, 1.1f, 0.85f, 1.15f};
constexpr MarkRanges Bloom{0.25f, 0.65f, 0.18f, 0.38f, 0.25f, 0.75f};
constexpr MarkRanges Speck{0.45f, 1.15f, 0.03f, 0.14f, 0.4f, 1.3f};
constexpr MarkRanges Wash{0.5f, 0.9f, 0.45f, 0.7f, 0.15f, 0.35f};

// One round dab in a random direction and at a random distance from the
// centre. Draws direction, distance, diameter and strength in this order,
// then whatever hardness() draws.
template <typename Hardness>
void DrawMark(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float d, float alpha,
              IRng& rng, const MarkRanges& m, Hardness hardness) {
    const float phi = rng.NextFloat() * TwoPi;
    const float distance = Range(rng, m.DistanceLo, m.DistanceHi) * d;
    const float diameter = Range(rng, m.DiameterLo, m.DiameterHi) * d;
    const float strength = Range(rng, m.StrengthLo, m.StrengthHi);
    const float h = hardness();
    DabOps::DrawDab(target, colour, eraser, x + std::cos(phi) * distance, y + std::sin(phi) * distance, diameter, h,
                    strength * alpha);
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

    const auto mark = [&](const MarkRanges& m, auto markHardness) {
        DrawMark(target, pigment, eraser, x, y, d, alpha, rng, m, markHardness);
    };
    mark(Pool, [&] { return hardness; });
    for (int32_t i = 0; i < details.Blooms; ++i) mark(Bloom, [&] { return Range(rng, 0.5f, 1.0f) * hardness; });
    // Speck hardness is absolute, not scaled by the dab's.
    for (int32_t i = 0; i < details.Specks; ++i) mark(Speck, [&] { return Range(rng, 0.0f, 0.4f); });
    for (int32_t i = 0; i < details.Washes; ++i) mark(Wash, [] { return 0.0f; });
}

}  // namespace zamo::BrushStyles
