/*
 * Paints five kinds of dab with a dry, broken texture. Charcoal and the dry brush lay a faint
 * grain base and then scatter marks over it, using values drawn from the generator that
 * Brng::Current() returns, so the order of the draws is part of their look. Crayon tests and
 * writes pixels itself and takes its grain from a hash of the dab position. Sketch joins each dab
 * to the one before through a trail that the caller keeps between calls. Hatch works from its
 * arguments alone and builds its lines out of one-pixel dabs.
 */
#include "brush/BrushStyles.h"

#include <algorithm>
#include <cmath>

#include "brush/Brng.h"
#include "brush/BrushCore.h"
#include "brush/StyleMath.h"
#include "core/Numerics.h"

namespace zamo::BrushStyles {

using StyleMath::Range;

void DrawCharcoalBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                       float pressure, float opacity, float hardness, float angle) {
    const float d = size * pressure;
    // Written as a negated comparison so that a NaN size or pressure is turned away too; d < 0.5f
    // would let it through.
    if (!(d >= 0.5f)) return;
    const float h = std::clamp(hardness, 0.0f, 1.0f);
    DabOps::DrawGrainBrush(target, colour, eraser, x, y, size, pressure, opacity * 0.46f, h * 0.42f, 0.85f, false);
    const StyleMath::Frame f(angle);
    IRng& rng = Brng::Current();

    const int32_t chunks = StyleMath::RoundedCount(d / 7.0f, 4, 12);
    for (int32_t i = 0; i < chunks; ++i) {
        // Each draw has its own statement because C++ leaves the evaluation order of function
        // arguments open; drawing inside the call below could change the sequence of random values
        // between builds.
        const float a = Range(rng, -0.42f, 0.42f);
        const float b = Range(rng, -0.22f, 0.22f);
        const float diameterFactor = Range(rng, 0.28f, 0.62f);
        const float angleOffset = Range(rng, -0.22f, 0.22f);
        const float roundness = Range(rng, 0.28f, 0.58f);
        const float strength = Range(rng, 0.16f, 0.34f);
        DabOps::DrawDabRotated(target, colour, eraser, x + a * d * f.AcrossX + b * d * f.AlongX,
                               y + a * d * f.AcrossY + b * d * f.AlongY, diameterFactor * d, h * 0.5f,
                               angle + angleOffset, roundness, pressure * opacity * strength, nullptr, {});
    }

    const int32_t streaks = StyleMath::RoundedCount(d / 10.0f, 3, 9);
    for (int32_t i = 0; i < streaks; ++i) {
        const float a = rng.NextFloat() - 0.5f;
        const float b = Range(rng, -0.48f, 0.48f);
        const float lengthFactor = Range(rng, 0.08f, 0.28f);
        const float widthFactor = Range(rng, 0.012f, 0.035f);
        const float taper = Range(rng, 0.45f, 0.85f);
        const float strength = Range(rng, 0.18f, 0.42f);
        // The scattered point is where the streak starts, not its middle: it runs from here in the
        // Along direction only.
        const float sx = x + a * d * f.AcrossX + b * d * f.AlongX;
        const float sy = y + a * d * f.AcrossY + b * d * f.AlongY;
        const float length = lengthFactor * d;
        // The floor keeps streaks of small dabs from thinning out to nothing. At d = 10 even the
        // widest factor gives 0.35, so each streak gets 0.45; from d = 37.5 upwards the floor no
        // longer acts.
        const float w = std::max(0.45f, widthFactor * d);
        DabOps::DrawLineSegment(target, colour, eraser, sx, sy, sx + length * f.AlongX, sy + length * f.AlongY, w,
                                w * taper, strength * pressure * opacity);
    }
}

void DrawDryBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                  float pressure, float opacity, float hardness, float angle, float density) {
    const float d = size * pressure;
    if (!(d >= 0.5f)) return;
    // Density changes only the number of streaks, not their length, width or strength.
    const float k = std::clamp(density, 0.35f, 1.5f);
    const float h = std::clamp(hardness, 0.0f, 1.0f);
    DabOps::DrawGrainBrush(target, colour, eraser, x, y, size, pressure, opacity * 0.58f, h * 0.55f, 0.65f, false);
    const StyleMath::Frame f(angle);
    IRng& rng = Brng::Current();

    // At d = 40 and k = 1 this asks for 22 streaks; with k = 1.5 it would be 33, above the limit
    // of 28 passed here.
    const int32_t streaks = StyleMath::RoundedCount(d * 0.55f * k, 6, 28);
    for (int32_t i = 0; i < streaks; ++i) {
        const float a = Range(rng, -0.46f, 0.46f);
        const float b = Range(rng, -0.26f, 0.26f);
        const float lengthFactor = Range(rng, 0.32f, 0.92f);
        const float widthFactor = Range(rng, 0.012f, 0.045f);
        const float strength = Range(rng, 0.22f, 0.58f);
        const float taper = Range(rng, 0.35f, 0.85f);
        const float cx = x + a * d * f.AcrossX;
        const float cy = y + a * d * f.AcrossY;
        const float half = lengthFactor * d * 0.5f;
        // The streak is centred on b * d along the stroke. With d = 100, b = 0.1 and lengthFactor
        // = 0.6, half is 30 and the streak runs from -20 to 40.
        const float from = b * d - half;
        const float to = b * d + half;
        const float w = std::max(0.5f, widthFactor * d);
        DabOps::DrawLineSegment(target, colour, eraser, cx + from * f.AlongX, cy + from * f.AlongY, cx + to * f.AlongX,
                                cy + to * f.AlongY, w, w * taper, strength * pressure * opacity);
    }
}

void DrawCrayonBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                     float pressure, float opacity, float hardness) {
    // Small dabs are not dropped here: the radius never goes below half a pixel. Zero pressure
    // still paints nothing, since pressure also scales the coverage.
    const float r = std::max(0.5f, size * pressure * 0.5f);
    if (!target.IsPaintable() || !StyleMath::Finite(x, y, r)) return;
    const StyleMath::Span columns = StyleMath::ClippedSpan(x - r, x + r, target.Width);
    const StyleMath::Span rows = StyleMath::ClippedSpan(y - r, y + r, target.Height);
    // The solid core is held as a squared radius, and the fade outside it is linear in squared
    // distance, so no square root is needed per pixel. With r = 10 and hardness 0.5 the core ends
    // at 25 and a pixel 8 away gets 1 - (64 - 25) / 75 = 0.48. The small constant keeps the
    // divisor above zero at hardness 1.
    const float inner = (hardness * r) * (hardness * r);
    const float falloff = 1.0f / (r * r - inner + 0.000001f);
    // The grain follows the dab position, so the same dab always looks the same.
    const uint32_t hash = StyleMath::PositionHash(x, y);
    // Falls from 0.26 at zero pressure to 0.08 at full pressure. It stays positive for pressures
    // from 0 to 1, which the division by it below relies on.
    const float threshold = (1.0f - pressure) * 0.18f + 0.08f;

    for (int32_t j = rows.First; j <= rows.Last; ++j) {
        const float dy = static_cast<float>(j) - y;
        for (int32_t i = columns.First; i <= columns.Last; ++i) {
            const float dx = static_cast<float>(i) - x;
            const float d2 = dx * dx + dy * dy;
            if (!(d2 <= r * r)) continue;
            const size_t index = static_cast<size_t>(j) * static_cast<size_t>(target.Width) + static_cast<size_t>(i);
            const float m = StyleMath::MaskFactor(target.Mask, index);
            if (m == 0.0f) continue;
            const float e = d2 <= inner ? 1.0f : std::clamp(1.0f - (d2 - inner) * falloff, 0.0f, 1.0f);
            // Column and row are canvas coordinates, so clipping the dab at an edge does not shift
            // its grain. The unsigned arithmetic may wrap, which is well defined.
            float g =
                BrushCore::GrainUnit(hash + static_cast<uint32_t>(i), hash * 668265263u + static_cast<uint32_t>(j));
            // Below the threshold the paper's pits stay mostly clear.
            g = g < threshold ? std::clamp(g / threshold, 0.0f, 1.0f) : g * 0.65f + 0.35f;
            // The colour's alpha scales the coverage for erasing as well as for painting.
            const float a = static_cast<float>(colour[3]) / 255.0f * (e * opacity * pressure);
            const uint8_t c = RoundToByte(g * a * m * 255.0f);
            StyleMath::WriteCoverage(target.Pixels.data() + index * 4, colour, eraser, c);
        }
    }
}

// The trail changes only after the size test, so a dab too light to paint leaves it alone and the
// next one joins up with the last dab that did paint. The trail must be empty at the start of a
// stroke, or the first dab is linked to the old end point.
void DrawSketchBrush(const DabTarget& target, const Rgba& colour, bool eraser, SketchTrail& trail, float x, float y,
                     float size, float pressure, float opacity, float hardness) {
    const float d = size * pressure;
    if (!(d >= 0.5f)) return;
    const bool hasPrevious = !trail.empty();
    // Taken as a copy before the push, because afterwards back() is the new point.
    const PointF previous = hasPrevious ? trail.back() : PointF{};
    trail.push_back({x, y});
    if (trail.size() > 2) trail.erase(trail.begin());

    // Pressure is already part of d, so 1 is passed as the pressure and the real one goes into the
    // opacity; otherwise it would shrink the dab twice.
    DabOps::DrawGrainBrush(target, colour, eraser, x, y, std::max(1.0f, d), 1.0f, pressure * opacity * 0.45f, hardness,
                           0.7f, false);
    if (!hasPrevious) return;
    const float dx = x - previous.X;
    const float dy = y - previous.Y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A repeated position has no direction, and the normal below would divide by zero.
    if (!(length > 0.0f)) return;
    const float nx = -dy / length;
    const float ny = dx / length;
    const float startWidth = std::max(0.45f, d * 0.12f);
    const float endWidth = std::max(0.35f, d * 0.08f);
    // Three parallel lines at -0.12 d, 0 and 0.12 d along the normal, with strengths 0.24, 0.32
    // and 0.40 before pressure and opacity, so one side of the stroke is darker.
    for (int32_t k = -1; k <= 1; ++k) {
        const float o = static_cast<float>(k) * d * 0.12f;
        DabOps::DrawLineSegment(target, colour, eraser, previous.X + o * nx, previous.Y + o * ny, x + o * nx,
                                y + o * ny, startWidth, endWidth,
                                (static_cast<float>(k + 1) * 0.08f + 0.24f) * pressure * opacity);
    }
}

void DrawHatchBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                    float pressure, float opacity, float hardness, float angle) {
    if (!(pressure > 0.0f) || !StyleMath::Finite(x, y, size)) return;
    const float d = size * pressure;
    const float r = d * 0.5f;
    const float spacing = d / 5.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // A local point (u along, v across) placed at the dab and turned by the angle.
    const auto worldX = [&](float u, float v) { return x + u * c - v * s; };
    const auto worldY = [&](float u, float v) { return y + u * s + v * c; };
    // In local coordinates each line runs at 45 degrees through (w, -w), so its distance from the
    // centre is |w| times the square root of 2. The outer pair has |w| = 0.3 d and lies 0.42 d
    // out, still inside the circle of radius 0.5 d.
    for (const float step : {-1.5f, -0.5f, 0.5f, 1.5f}) {
        const float w = step * spacing;
        const float x0 = worldX(w - r, -r - w);
        const float y0 = worldY(w - r, -r - w);
        const float x1 = worldX(w + r, r - w);
        const float y1 = worldY(w + r, r - w);
        const float length = std::hypot(x1 - x0, y1 - y0);
        // Truncation makes steps of one pixel or slightly more: d = 20 gives a length of 28.3 and
        // n = 28. The minimum of 1 prevents a division by zero for tiny dabs.
        const int32_t n = std::max(1, SaturatingCast<int32_t>(length));
        for (int32_t k = 0; k <= n; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(n);
            const float px = x0 + (x1 - x0) * t;
            const float py = y0 + (y1 - y0) * t;
            // The lines are as long as the diagonal of the enclosing square, so their ends stick
            // out of the circle and are cut off here.
            if (!(std::hypot(px - x, py - y) < r)) continue;
            DabOps::DrawDab(target, colour, eraser, px, py, 1.0f, hardness, pressure * opacity);
        }
    }
}

}  // namespace zamo::BrushStyles
