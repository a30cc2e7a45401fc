/*
 * Paints scenery dabs: leaves, grass, stones, earth, clouds and wood grain. Leaves, grass, stones
 * and earth take their shapes from the shared generator behind Brng::Current(), and for all but
 * the stones each element may also get its own colour from it. Clouds and wood use fixed layouts,
 * so equal arguments give equal marks. A leaf dab passes through three levels: placement on a
 * ring, the drawing of one leaf, and a chain of line segments for its outline. The order of the
 * random draws matters throughout, since moving one changes the values that all later ones
 * receive.
 */
#include "brush/BrushStyles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "brush/Brng.h"
#include "brush/ColorVary.h"
#include "brush/StyleMath.h"

namespace zamo::BrushStyles {

using StyleMath::Range;

namespace {

// Each element's own colour: a fresh step of the colour walk (three draws)
// when the variant flag is set, otherwise the dab colour.
Rgba ElementColour(const Rgba& colour, IRng& rng, float amount, bool variant) {
    // The extra draws come from the generator that also shapes the elements, so setting the flag
    // changes the geometry that follows as well as the colours.
    return variant ? ColorVary::VaryColorHsl(colour, rng, amount) : colour;
}

// The lower limit also keeps the result above zero for the callers that divide by it or by its
// square root.
float NatureDensity(float density) { return std::clamp(density, 0.2f, 3.0f); }

}  // namespace

// Pressure acts on the size of the leaves only, not on their opacity. The scale never falls below
// 2, so even a very light dab leaves some.
void DrawLeafBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float amount, float density, bool variant) {
    const float k = NatureDensity(density);
    const float scale = std::max(2.0f, size * pressure);
    IRng& rng = Brng::Current();
    // With a base of 3 and k = 0.2 the product is 0.6, which the floor lifts to 1 before
    // truncation, so there is at least one leaf.
    const int32_t n = SaturatingCast<int32_t>(std::max(1.0f, static_cast<float>(3 + rng.NextInt(4)) * k));
    const float spread = static_cast<float>(std::max(2, n));
    for (int32_t i = 0; i < n; ++i) {
        // Leaves are spaced evenly round the circle and then shifted by up to half a radian. With
        // n = 4 the even positions are 0, 90, 180 and 270 degrees.
        const float phi = (rng.NextFloat() - 0.5f) + static_cast<float>(i) / spread * StyleMath::TwoPi;
        const float distanceFactor = Range(rng, 0.15f, 0.4f);
        const float lengthFactor = Range(rng, 0.22f, 0.42f);
        // The quarter turn added to phi in the call below makes the leaf's tip point away from the
        // dab centre, because DrawLeafShape puts the tip at negative v. Tilt then swings it by up
        // to 0.4 radians either way.
        const float tilt = Range(rng, -0.4f, 0.4f);
        const Rgba leaf = ElementColour(colour, rng, amount, variant);
        // The ring is flattened vertically.
        DrawLeafShape(target, leaf, eraser, x + distanceFactor * scale * std::cos(phi),
                      y + distanceFactor * scale * std::sin(phi) * 0.7f, lengthFactor * scale,
                      phi + tilt + StyleMath::HalfPi, opacity * 0.9f);
    }
}

// Works in a local frame with u across the leaf and v along it: tip at -0.55 l, base at 0.55 l,
// end of the stalk at 0.78 l. The blade is filled first so that the outline, midrib and stalk lie
// on top of it.
void DrawLeafShape(const DabTarget& target, const Rgba& colour, bool eraser, float cx, float cy, float length,
                   float angle, float opacity) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float l = length;
    const auto rot = [&](float u, float v) { return PointF{cx + u * c - v * s, cy + u * s + v * c}; };
    const auto segment = [&](PointF a, PointF b, float w0, float w1, float o) {
        DabOps::DrawLineSegment(target, colour, eraser, a.X, a.Y, b.X, b.Y, w0, w1, o);
    };

    // The blade: cross strokes along the midrib, widest in the middle.
    for (int32_t i = 0; i <= 14; ++i) {
        const float t = static_cast<float>(i) / 14.0f;
        const float hw = 0.42f * l * std::sin(t * StyleMath::Pi);
        // Drops the strokes at the two ends, where the sine is practically zero. The next one in,
        // i = 1, already has a half width of about 0.093 l and is kept.
        if (hw < 0.03f * l) continue;
        const float v = -0.55f * l + 1.1f * l * t;
        // In the middle the stroke is 0.189 l wide while neighbouring strokes are only 0.079 l
        // apart, so they overlap and fill the blade.
        segment(rot(-hw, v), rot(hw, v), hw * 0.45f, hw * 0.45f * 0.6f, opacity * 0.65f);
    }
    const PointF tip = rot(0.0f, -0.55f * l);
    const PointF stemEnd = rot(0.0f, 0.55f * l);
    for (const float side : {-1.0f, 1.0f}) {
        // Both sides share the tip and the base; the sign of side mirrors the two points between
        // them.
        const std::array<PointF, 4> outline{tip, rot(side * 0.4f * l, -0.1f * l), rot(side * 0.2f * l, 0.2f * l),
                                            stemEnd};
        DrawCurveChain(target, outline, colour, eraser, 0.015f * l, 0.07f * l, opacity * 0.9f);
    }
    segment(tip, stemEnd, 0.015f * l, 0.035f * l, opacity * 0.75f);
    segment(stemEnd, rot(0.0f, 0.78f * l), 0.04f * l, 0.02f * l, opacity * 0.7f);
}

// Joins the points with straight segments. The width changes by point index, not by distance, and
// each segment ends at the width with which the next begins, so there is no step at a joint. Four
// points going from 0.015 to 0.07 pass through about 0.033 and 0.052.
void DrawCurveChain(const DabTarget& target, std::span<const PointF> points, const Rgba& colour, bool eraser,
                    float startWidth, float endWidth, float opacity) {
    // Fewer than two points form no segment, and without this test size() - 1 would be zero, or
    // wrap round for an empty span.
    if (points.size() < 2) return;
    const float last = static_cast<float>(points.size() - 1);
    const auto lerp = [&](float t) { return endWidth * t + startWidth * (1.0f - t); };
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const PointF& a = points[k];
        const PointF& b = points[k + 1];
        DabOps::DrawLineSegment(target, colour, eraser, a.X, a.Y, b.X, b.Y, lerp(static_cast<float>(k) / last),
                                lerp(static_cast<float>(k + 1) / last), opacity);
    }
}

// Each blade is a quadratic Bezier curve from root to tip, drawn as short segments that are pushed
// sideways at random and get thinner and fainter towards the tip.
void DrawMeadowBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                     float pressure, float opacity, float amount, float density, bool variant) {
    const float alpha = pressure * opacity;
    const float scale = std::max(2.0f, size * pressure);
    const float k = NatureDensity(density);
    IRng& rng = Brng::Current();
    // At least two blades: a base of 6 with k = 0.2 gives 1.2, which rounds to 1 and is raised to
    // 2.
    const int32_t blades =
        std::max(2, SaturatingCast<int32_t>(RoundHalfEven(static_cast<float>(6 + rng.NextInt(5)) * k)));
    // Sparse tufts grow taller.
    const float heightScale = 0.2f / k + 1.0f;
    for (int32_t b = 0; b < blades; ++b) {
        // The y axis points down the image, so minus half pi is straight up; a blade leans up to
        // one radian to either side of it.
        const float lean = Range(rng, -1.0f, 1.0f) - StyleMath::HalfPi;
        // The height scale is 2 at k = 0.2, 1.2 at k = 1 and about 1.07 at k = 3.
        const float height = Range(rng, 0.35f, 1.15f) * scale * heightScale;
        const float bend = Range(rng, -0.45f, 0.45f) * height;
        const float strength = Range(rng, 0.55f, 1.0f) * alpha;
        const float rootShift = Range(rng, -0.15f, 0.15f);
        const float ax = std::cos(lean);
        const float ay = std::sin(lean);
        const float nx = std::sin(lean);
        const float ny = -std::cos(lean);
        const float rx = x + rootShift * scale * ax;
        const float ry = y + rootShift * scale * ay;
        // The control point sits halfway up the blade, moved sideways by bend. The curve itself
        // moves only half as far, so its middle leaves the straight line by at most 0.225 of the
        // height.
        const float cx = rx + height / 2.0f * ax + bend * nx;
        const float cy = ry + height / 2.0f * ay + bend * ny;
        const float tx = rx + height * ax;
        const float ty = ry + height * ay;
        const Rgba blade = ElementColour(colour, rng, amount, variant);
        const int32_t segments = StyleMath::TruncatedCount(std::clamp(height * 2.5f, 10.0f, 40.0f), 10, 40);
        float px = rx;
        float py = ry;
        for (int32_t i = 1; i <= segments; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(segments);
            // The phase is drawn anew for each segment, so the offsets jitter from point to point
            // instead of following one smooth wave. They stay within 0.08 of the height.
            const float phase = rng.NextFloat() * StyleMath::Pi;
            const float wobble = std::sin(phase + 4.0f * StyleMath::Pi * t) * height * 0.08f;
            const float wobbleFactor = Range(rng, 0.5f, 1.0f);
            const float u = 1.0f - t;
            const float qx = u * u * rx + 2.0f * u * t * cx + t * t * tx + wobble * wobbleFactor * nx;
            const float qy = u * u * ry + 2.0f * u * t * cy + t * t * ty + wobble * wobbleFactor * ny;
            const float taper = std::clamp(1.0f - 0.95f * t, 0.04f, 1.0f);
            const float width = std::max(0.25f, scale * 0.05f * taper);
            // The tip keeps some strength: there taper is 0.05, which gives a factor of 0.2875.
            DabOps::DrawLineSegment(target, blade, eraser, px, py, qx, qy, width, width * 0.5f,
                                    (taper * 0.75f + 0.25f) * strength);
            // The next segment starts where this one ended, which keeps the blade in one piece.
            px = qx;
            py = qy;
        }
    }
}

void DrawRockBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float hardness) {
    const float d = size * pressure;
    if (!(d >= 0.5f)) return;
    const int32_t stones = StyleMath::RoundedCount(d / 12.0f, 3, 6);
    // Maps hardness to the range 0.75 to 1, so stones have a firm edge even with the softest
    // brush.
    const float stoneHardness = std::clamp(hardness, 0.0f, 1.0f) * 0.25f + 0.75f;
    IRng& rng = Brng::Current();
    for (int32_t i = 0; i < stones; ++i) {
        const float radial = rng.NextFloat();
        const float phi = rng.NextFloat() * StyleMath::TwoPi;
        // A centre may lie 0.5 d out and the stone's radius may be 0.25 d, so stones can reach
        // 0.75 d, beyond the dab's nominal edge.
        const float diameter = Range(rng, 0.2f * d, 0.5f * d);
        const float rotation = rng.NextFloat() * StyleMath::TwoPi;
        const float roundness = Range(rng, 0.45f, 0.78f);
        // sqrt of the radial draw spreads the stones uniformly over the disc.
        const float distance = 0.5f * d * std::sqrt(radial);
        DabOps::DrawDabRotated(target, colour, eraser, x + distance * std::cos(phi), y + distance * std::sin(phi),
                               diameter, stoneHardness, rotation, roundness, pressure * opacity * 0.8f, nullptr, {});
    }
}

// Lays nearly horizontal streaks first and then fine specks over them. Higher density gives more
// of both, but shorter streaks.
void DrawDirtBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float amount, float density, bool variant) {
    const float k = NatureDensity(density);
    const float scale = std::max(2.0f, size * pressure);
    IRng& rng = Brng::Current();

    const int32_t streaks = StyleMath::TruncatedCount(std::clamp(scale * 1.2f * k, 3.0f, 48.0f), 3, 48);
    for (int32_t i = 0; i < streaks; ++i) {
        const float vertical = rng.NextFloat();
        const float horizontal = rng.NextFloat();
        // Dividing by the square root of k partly offsets the higher count: at k = 0.25 the
        // streaks are twice as long as at k = 1.
        const float length = Range(rng, 0.2f, 0.7f) * scale / std::sqrt(k);
        const float x0 = x + (horizontal - 0.5f) * scale * 0.2f - length / 2.0f;
        const float x1 = x0 + length;
        const float slope = Range(rng, -0.08f * scale, 0.08f * scale);
        const float y0 = y + (vertical - 0.5f) * scale * 0.75f;
        const float y1 = y0 + slope;
        const Rgba streak = ElementColour(colour, rng, amount, variant);
        // The inner maximum keeps the upper bound above the lower one on small brushes: at scale =
        // 4 the product is 0.28, less than 0.35.
        const float width = std::max(0.3f, Range(rng, 0.35f, std::max(0.36f, scale * 0.07f)));
        const float strength = Range(rng, 0.35f, 0.9f);
        DabOps::DrawLineSegment(target, streak, eraser, x0, y0, x1, y1, width, width * 0.6f,
                                pressure * opacity * strength);
    }

    const int32_t specks = StyleMath::TruncatedCount(std::clamp(scale * 0.6f * k, 2.0f, 20.0f), 2, 20);
    for (int32_t i = 0; i < specks; ++i) {
        const float a = rng.NextFloat();
        const float b = rng.NextFloat();
        const Rgba speck = ElementColour(colour, rng, amount, variant);
        // Specks stay below a pixel at any brush size.
        const float diameter = Range(rng, 0.3f, 0.9f);
        const float strength = Range(rng, 0.2f, 0.5f);
        DabOps::DrawDab(target, speck, eraser, x + (a - 0.5f) * scale, y + (b - 0.5f) * scale * 0.6f, diameter, 0.5f,
                        pressure * opacity * strength);
    }
}

void DrawCloudsBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                     float pressure, float opacity, float hardness) {
    const float d = size * pressure;
    if (!(d >= 0.5f)) return;
    // Offsets and diameter are fractions of the dab diameter d.
    struct Puff {
        float Dx;
        float Dy;
        float Diameter;
    };
    // The outer puffs reach about 0.57 d to the left and 0.58 d to the right, so the cloud is a
    // little wider than the dab.
    static constexpr std::array<Puff, 4> Puffs{
        {{-0.28f, 0.08f, 0.58f}, {-0.08f, -0.12f, 0.72f}, {0.18f, -0.08f, 0.64f}, {0.34f, 0.10f, 0.48f}}};
    const float puffHardness = std::clamp(hardness, 0.0f, 1.0f) * 0.18f;
    for (const Puff& puff : Puffs) {
        DabOps::DrawDab(target, colour, eraser, x + puff.Dx * d, y + puff.Dy * d, puff.Diameter * d, puffHardness,
                        opacity * pressure * 0.24f);
    }
}

void DrawWoodBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float angle) {
    const float d = size * pressure;
    if (!(d >= 0.5f)) return;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float startWidth = std::max(0.45f, d * 0.035f);
    const float endWidth = std::max(0.3f, d * 0.02f);
    const float half = 0.72f * d;
    // Seven lines, 0.09 d apart and 1.44 d long, so they extend past the dab at both ends.
    for (int32_t i = -3; i <= 3; ++i) {
        const float o = static_cast<float>(i) * d * 0.09f;
        // The wave follows the dab's own y, so the grain changes down the image.
        const float wave = std::sin(y * 0.07f + static_cast<float>(i)) * d * 0.05f;
        // The wave is added at one end and subtracted at the other, so each line tilts about its
        // own middle, which stays at offset o.
        const float v0 = o + wave;
        const float v1 = o - wave;
        // The strength depends on the distance from the middle line: 0.45, 0.6, 0.75 and again
        // 0.45 for |i| = 0 to 3.
        DabOps::DrawLineSegment(target, colour, eraser, x + -half * c - v0 * s, y + -half * s + v0 * c,
                                x + half * c - v1 * s, y + half * s + v1 * c, startWidth, endWidth,
                                pressure * opacity * (static_cast<float>(std::abs(i) % 3) * 0.15f + 0.45f));
    }
}

}  // namespace zamo::BrushStyles
