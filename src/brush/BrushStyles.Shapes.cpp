/*
 * Paints dabs built from plain shapes: scattered stars, a square and a three-layer glow. None of
 * them uses the random generator; the star dab takes all its variation from a hash of its
 * position, so repeating a dab with the same arguments repeats its layout. Stars share one
 * generated stamp, turned once if needed and then drawn several times at different sizes and hues.
 * The square computes and writes its pixel coverage itself, while the glow is three round dabs on
 * top of each other.
 */
#include "brush/BrushStyles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/BrushCore.h"
#include "brush/BrushTip.h"
#include "brush/ColorVary.h"
#include "brush/StyleMath.h"
#include "core/Numerics.h"

namespace zamo::BrushStyles {

namespace {

// The hash's low 16 bits as a fraction in [0, 1).
float HashFraction(uint32_t h) { return static_cast<float>(h & 0xFFFFu) / 65536.0f; }

// Here roundness sets how much sizes may differ. A fraction of 0.75 with roundness 0.5 gives 1 +
// 0.25 * 2 * 0.5 = 1.25; zero, negative or NaN roundness gives no variation.
float SizeVariation(uint32_t h, float roundness) {
    if (!(roundness > 0.0f)) return 1.0f;
    return std::clamp(1.0f + (HashFraction(h) - 0.5f) * 2.0f * roundness, 0.3f, 2.0f);
}

// The stamp turned by angle about its centre, bilinear; destination texels
// whose source falls outside the stamp (or on its last row or column) stay 0,
// so the arms are never wrapped or smeared.
std::vector<uint8_t> RotateStamp(const std::vector<uint8_t>& stamp, int32_t side, float angle) {
    std::vector<uint8_t> rotated(stamp.size(), 0);
    const float c = static_cast<float>(side) / 2.0f;
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    // The 64-bit indices keep row * side from overflowing on large stamps.
    const auto at = [&](int64_t col, int64_t row) { return static_cast<float>(stamp[row * side + col]); };
    for (int32_t row = 0; row < side; ++row) {
        const float v = static_cast<float>(row) - c;
        for (int32_t col = 0; col < side; ++col) {
            const float u = static_cast<float>(col) - c;
            // Turns each destination texel back to its place in the source. Going the other way,
            // from source to destination, would leave holes after rounding.
            const float sx = u * cs + v * sn + c;
            const float sy = v * cs - u * sn + c;
            const float fx0 = std::floor(sx);
            const float fy0 = std::floor(sy);
            // The limit is side - 2 because the blend also reads the texel one to the right and
            // one below. A stamp with side 1 therefore comes out blank.
            if (!(fx0 >= 0.0f && fy0 >= 0.0f && fx0 <= static_cast<float>(side - 2) &&
                  fy0 <= static_cast<float>(side - 2))) {
                continue;
            }
            const auto x0 = static_cast<int64_t>(fx0);
            const auto y0 = static_cast<int64_t>(fy0);
            const float fx = sx - fx0;
            const float fy = sy - fy0;
            const float top = at(x0, y0) * (1.0f - fx) + at(x0 + 1, y0) * fx;
            const float bottom = at(x0, y0 + 1) * (1.0f - fx) + at(x0 + 1, y0 + 1) * fx;
            rotated[static_cast<size_t>(row) * static_cast<size_t>(side) + static_cast<size_t>(col)] =
                RoundToByte(top * (1.0f - fy) + bottom * fy);
        }
    }
    return rotated;
}

// At least two stars in either case. A density of 1 at d = 50 gives 4; without a density, d = 50
// gives 2 and anything from 80 up gives 4.
int32_t StarCount(float d, float density) {
    if (density > 0.0f) return StyleMath::TruncatedCount(std::clamp(d * 0.08f * density, 2.0f, 6.0f), 2, 6);
    const int32_t m = SaturatingCast<int32_t>(d * 0.05f);
    return m <= 1 ? 2 : std::min(m, 4);
}

// The dab colour with its hue turned by delta degrees; a transparent colour
// is used as it is.
Rgba ShiftHue(const Rgba& colour, float delta) {
    if (colour[3] == 0) return colour;
    const ColorVary::Hsl hsl = ColorVary::RgbToHsl(colour[0], colour[1], colour[2]);
    // The hue stops at the ends of its scale instead of wrapping round: 355 plus 10 gives 360.
    const auto rgb = ColorVary::HslToRgb(std::clamp(hsl.H + delta, 0.0f, 360.0f), hsl.S, hsl.L);
    return {rgb[0], rgb[1], rgb[2], colour[3]};
}

}  // namespace

void DrawStarBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float hardness, float angle, float roundness, float density) {
    if (!target.IsPaintable() || !StyleMath::Finite(x, y, size)) return;
    const uint32_t h = StyleMath::PositionHash(x, y);
    const float t = HashFraction(h);
    const float d = size * pressure * SizeVariation(h, roundness);

    BrushTip tip;
    tip.Style = BrushStyle::Star;
    tip.Size = d / 2.0f;
    tip.Hardness = hardness;
    // Roundness and density of zero or less mean unset and get defaults for the tip, while
    // SizeVariation and StarCount still receive the original values.
    tip.Roundness = roundness > 0.0f ? roundness : 0.22f;
    tip.Density = density > 0.0f ? density : 0.08f;
    std::vector<uint8_t> stamp = BrushCore::GenerateBrushStamp(tip);
    // The stamp is a square with one byte per texel, so its side is the root of its length. An
    // empty stamp gives 0 and skips the rotation.
    const auto side = static_cast<int32_t>(RoundHalfEven(std::sqrt(static_cast<double>(stamp.size()))));
    if (angle != 0.0f && side > 0) stamp = RotateStamp(stamp, side, angle);

    const int32_t n = StarCount(d, density);
    const float psi = t * StyleMath::TwoPi;
    for (int32_t i = 0; i < n; ++i) {
        // Gives each star its own hash; the unsigned product may wrap. For i = 0 it equals the
        // dab's hash.
        const uint32_t hi = h + static_cast<uint32_t>(i) * 668265263u;
        const float si = SizeVariation(hi + 31337u, roundness);
        const float b = d * 0.24f * si;
        // Half the star's size is taken off the radius so that stars stay inside the dab, and the
        // square root spreads them evenly over its area. With d = 100, n = 4 and si = 1, b is 24
        // and the distances run from about 13.4 to 35.5.
        const float ri =
            std::max(0.0f, d / 2.0f - b / 2.0f) * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
        // Each star is turned about 2.4 radians further than the one before, so successive stars
        // do not line up; psi turns the whole pattern per dab.
        const float gamma = static_cast<float>(i) * 2.3999631f + psi;
        // The low byte of the hash becomes a hue shift between -15 and 15 degrees.
        const float delta = (static_cast<float>((hi + 7919u) & 0xFFu) / 255.0f - 0.5f) * 30.0f;
        DabOps::DrawDabWithStamp(target, ShiftHue(colour, delta), eraser, x + std::cos(gamma) * ri,
                                 y + std::sin(gamma) * ri, b, hardness, pressure * opacity * 0.9f, 1.0f, stamp, nullptr,
                                 {});
    }
}

void DrawSquareBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                     float pressure, float opacity, float hardness) {
    if (!(pressure > 0.0f) || !target.IsPaintable() || !StyleMath::Finite(x, y, size)) return;
    const float a = std::max(0.5f, size * pressure * 0.5f);
    const StyleMath::Span columns = StyleMath::ClippedSpan(x - a, x + a, target.Width);
    const StyleMath::Span rows = StyleMath::ClippedSpan(y - a, y + a, target.Height);
    // With a = 10 and hardness 0.6 the solid core reaches 6 and the ramp is 4 wide, so a pixel at
    // distance 8 gets half coverage. The small constant avoids a division by zero at hardness 1.
    const float core = a * hardness;
    const float ramp = a - a * hardness + 0.000001f;
    const auto colourAlpha = static_cast<float>(colour[3]);
    for (int32_t j = rows.First; j <= rows.Last; ++j) {
        const float dy = std::fabs(static_cast<float>(j) - y);
        for (int32_t i = columns.First; i <= columns.Last; ++i) {
            // The larger of the two axis distances gives square contours instead of round ones, in
            // the core as well as in the fading edge.
            const float d = std::max(std::fabs(static_cast<float>(i) - x), dy);
            if (d > a) continue;
            const size_t index = static_cast<size_t>(j) * static_cast<size_t>(target.Width) + static_cast<size_t>(i);
            const float m = StyleMath::MaskFactor(target.Mask, index);
            if (m == 0.0f) continue;
            const float e = d <= core ? 1.0f : std::clamp(1.0f - (d - core) / ramp, 0.0f, 1.0f);
            const uint8_t c = RoundToByte(m * (e * opacity * pressure * colourAlpha / 255.0f) * 255.0f);
            StyleMath::WriteCoverage(target.Pixels.data() + index * 4, colour, eraser, c);
        }
    }
}

// The layers go from wide and soft to small and hard, and the order matters because the core must
// end up on top. At full opacity and pressure their strengths are about 0.16, 0.29 and 0.41.
void DrawGlowBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity) {
    const float d = size * pressure;
    const float alpha = opacity * pressure * 0.45f;
    DabOps::DrawDab(target, colour, eraser, x, y, d, 0.0f, alpha * 0.35f);
    DabOps::DrawDab(target, colour, eraser, x, y, d * 0.65f, 0.25f, alpha * 0.65f);
    // The white-hot core is painted whatever the brush colour; erasing erases it.
    constexpr Rgba White{255, 255, 255, 255};
    DabOps::DrawDab(target, eraser ? colour : White, eraser, x, y, d * 0.25f, 0.85f, alpha * 0.9f);
}

}  // namespace zamo::BrushStyles
