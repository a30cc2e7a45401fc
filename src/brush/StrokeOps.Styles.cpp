// The per-style dispatcher: every brush style lands in its own renderer.

#include <algorithm>
#include <cmath>

#include "brush/Brng.h"
#include "brush/BrushStyles.h"
#include "brush/ColorVary.h"
#include "brush/SprayBrush.h"
#include "brush/StrokeOps.h"
#include "core/Numerics.h"

namespace zamo::StrokeOps {

namespace {

using DabOps::DabFlags;
using DabOps::StrokeCap;

// A dab after the dispatcher's common steps: pressure clamped, colour varied,
// and the diameter and alpha of the plain kernels worked out.
struct Dab {
    // A working copy of the caller's dab whose pressure and colour are adjusted in place. Its raw
    // size and opacity stay available beside the derived values below, because the styles differ
    // in which of the two they need.
    StyleDab In;
    // max(0.1, pressure) x size.
    float Diameter = 0.0f;
    // pressure x opacity.
    float Alpha = 0.0f;

    // DrawPenBrush picks its kernel by whether the coverage in this bundle is empty.
    StrokeCap Cap() const { return {In.Cap, In.StrokeCoverage, In.BaseSnapshot}; }
};

// An elliptical dab of the plain kernel without the tip's sections or flags.
void DrawPlainRotated(const Dab& d, float size, float hardness, float roundness, float alpha) {
    const StyleDab& s = d.In;
    DabOps::DrawDabRotated(s.Target, s.Colour, s.Eraser, s.X, s.Y, size, hardness, s.Angle, roundness, alpha, nullptr,
                           {});
}

// The common fallback for circular dabs: nearly round tips, bitmap tips without a stamp, and the
// smudge and palette knife styles end here. The tip's angle and roundness are not passed on.
void DrawCapped(const Dab& d) {
    const StyleDab& s = d.In;
    DabOps::DrawDabCapped(s.Target, s.Colour, s.Eraser, s.X, s.Y, d.Diameter, s.Hardness, d.Alpha, d.Cap(), s.Sections,
                          s.Flags);
}

// Chooses between two kernels. A nearly circular tip goes to the capped kernel, which is given the
// stroke's coverage directly; an elliptical one goes to the rotated kernel, which is given no cap,
// so its coverage is recorded in a separate step.
void DrawRound(const Dab& d) {
    const StyleDab& s = d.In;
    // The same clamped ratio goes to the kernel and to the coverage mask, so both work on the same
    // ellipse.
    const float roundness = std::clamp(s.Roundness, 0.01f, 1.0f);
    // At this ratio the axes of a 200 pixel dab differ by a tenth of a pixel, so the tip counts as
    // a circle.
    if (roundness >= 0.9995f) {
        DrawCapped(d);
        return;
    }
    DabOps::DrawDabRotated(s.Target, s.Colour, s.Eraser, s.X, s.Y, d.Diameter, s.Hardness, s.Angle, roundness, d.Alpha,
                           s.Sections, s.Flags);
    // An empty buffer means there is nothing to record. The mask is scaled by s.Cap and not by the
    // dab's alpha, so a faint dab does not lower the recorded values.
    if (!s.StrokeCoverage.empty()) {
        AccumulateRotatedStrokeMask(s.StrokeCoverage, s.Target.Width, s.Target.Height, s.Target.Mask, s.X, s.Y,
                                    d.Diameter, s.Hardness, s.Angle, roundness, s.Cap);
    }
}

// Roundness matters only when there is a stamp; without one the dab is a plain circle.
void DrawBitmap(const Dab& d) {
    const StyleDab& s = d.In;
    if (s.BitmapStamp.empty()) {
        DrawCapped(d);
        return;
    }
    DabOps::DrawDabCappedWithStamp(s.Target, s.Colour, s.Eraser, s.X, s.Y, d.Diameter, s.Hardness, d.Alpha, d.Cap(),
                                   s.Roundness, s.BitmapStamp, s.Sections, s.Flags);
}

// Serves Noise, Texture and Pencil, which differ only in the grain scale and the woven switch.
void DrawGrain(const Dab& d, float grainScale, bool woven) {
    const StyleDab& s = d.In;
    DabOps::DrawGrainBrush(s.Target, s.Colour, s.Eraser, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness,
                           grainScale, woven);
}

// Passes the raw size, pressure and opacity because DrawPenBrush multiplies them itself; handing
// over Diameter and Alpha would apply the pressure twice.
void DrawPen(const Dab& d, float roundness) {
    const StyleDab& s = d.In;
    DrawPenBrush(s.Target, s.Colour, s.Eraser, s.X, s.Y, s.Size, s.Pressure, s.Opacity, roundness, s.Angle, d.Cap(),
                 s.Sections, s.Flags);
}

// A narrow, nearly hard nib: hardness moves only within 0.85..1, and roundness stops at 0.45 so
// that the line width keeps depending on the stroke's direction. The diameter has no pressure
// floor: at size 40 and pressure 0.05 it is 2 pixels, where d.Diameter would be 4.
void DrawCalligraphy(const Dab& d) {
    const StyleDab& s = d.In;
    DrawPlainRotated(d, s.Size * s.Pressure, std::clamp(s.Hardness, 0.0f, 1.0f) * 0.15f + 0.85f,
                     std::clamp(s.Roundness, 0.08f, 0.45f), d.Alpha);
}

// Hardness is squeezed into 0.65..1, so 0.5 becomes 0.825. The alpha factor keeps a single dab at
// 72 % even at full pressure and opacity.
void DrawMarker(const Dab& d) {
    const StyleDab& s = d.In;
    DrawPlainRotated(d, s.Size * s.Pressure, std::clamp(s.Hardness, 0.0f, 1.0f) * 0.35f + 0.65f,
                     std::clamp(s.Roundness, 0.25f, 1.0f), d.Alpha * 0.72f);
}

// Always fully soft, whatever the tip's hardness, and at a tenth of the usual alpha, so that tone
// builds up from overlapping dabs. Pressure 0.5 and opacity 0.8 give 0.04.
void DrawAirbrush(const Dab& d) {
    const StyleDab& s = d.In;
    DabOps::DrawDab(s.Target, s.Colour, s.Eraser, s.X, s.Y, s.Size * s.Pressure, 0.0f, d.Alpha * 0.1f);
}

// The dab of the hairy family when its strokes are drawn as dabs.
void DrawHairyDab(const Dab& d, float roundness) {
    const StyleDab& s = d.In;
    // Keeps the random sequence of the hairy family's dab.
    static_cast<void>(Brng::Current().NextFloat());
    // Slightly fainter than a round dab of the same settings; unlike DrawRound, nothing is added
    // to the stroke's coverage here.
    DabOps::DrawDabRotated(s.Target, s.Colour, s.Eraser, s.X, s.Y, d.Diameter, s.Hardness, s.Angle, roundness,
                           d.Alpha * 0.9f, s.Sections, s.Flags);
}

}  // namespace

// Prepares one dab and hands it to a single renderer. It works on a copy, so the clamped pressure
// and varied colour do not reach the caller, while the pixel and coverage buffers behind the spans
// are still the caller's own.
void DrawBrushStyleDab(const StyleDab& dab) {
    Dab d{dab};
    StyleDab& s = d.In;
    s.Pressure = std::clamp(s.Pressure, 0.0f, 1.0f);
    // A NaN pressure passes through the clamp and is stopped here, as are a NaN size and opacity.
    // Returning before the colour step also means that a rejected dab leaves the random generator
    // untouched.
    if (!(s.Pressure > 0.0f) || !(s.Size > 0.0f) || !(s.Opacity > 0.0f) || s.Target.Width <= 0 ||
        s.Target.Height <= 0) {
        return;
    }
    if (s.PerDabVariation && s.ColorAmount > 0.0f) {
        // Uses the calling thread's generator ahead of the renderers, so moving this step would
        // shift any numbers they draw after it.
        s.Colour = ColorVary::VaryColorHsl(s.Colour, Brng::Current(), s.ColorAmount);
    }
    // The floor applies to the diameter alone: size 50 at pressure 0.02 gives 5 pixels instead of
    // 1, while the alpha still shrinks with the full pressure.
    d.Diameter = std::max(0.1f, s.Pressure) * s.Size;
    d.Alpha = s.Pressure * s.Opacity;

    // The procedural styles take the dab's own size and opacity, not the
    // diameter and alpha of the plain kernels.
    const DabOps::DabTarget& T = s.Target;
    const Rgba& C = s.Colour;
    const bool E = s.Eraser;
    // The renderers return nothing, so each return simply ends the dispatch. A style without a
    // case of its own is painted by DrawRound instead of being dropped.
    switch (s.Style) {
        case BrushStyle::Square:
            return BrushStyles::DrawSquareBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness);
        case BrushStyle::Star:
            return BrushStyles::DrawStarBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness, s.Angle,
                                              s.Roundness, s.Density);
        case BrushStyle::Noise: return DrawGrain(d, s.Density, false);
        case BrushStyle::Texture: return DrawGrain(d, s.Density, true);
        case BrushStyle::Spray:
            // The dot count follows the unscaled size, so pressure changes how strong the dots are
            // but not how many are thrown or how far they spread.
            return SprayBrush::DrawSprayBrush(T, SprayBrush::DotCount(s.SprayDensity, s.Size), C, E, s.X, s.Y, s.Size,
                                              s.SprayParticleSize, s.Pressure, s.Opacity, s.Hardness);
        // The grain scale comes from pressure and not from the tip's density: it rises from 0.75
        // towards 1.55, with 1.15 at half pressure.
        case BrushStyle::Pencil: return DrawGrain(d, s.Pressure * 0.8f + 0.75f, false);
        case BrushStyle::Pen: return DrawPen(d, s.Roundness);
        // Only the upper limit differs from the pen: a roundness of 0.8 becomes 0.38, while 0.2 is
        // kept.
        case BrushStyle::InkPen: return DrawPen(d, std::min(0.38f, s.Roundness));
        case BrushStyle::Calligraphy: return DrawCalligraphy(d);
        case BrushStyle::Marker: return DrawMarker(d);
        case BrushStyle::Airbrush: return DrawAirbrush(d);
        case BrushStyle::Oil:
            return BrushStyles::DrawOilBrushOriented(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Angle);
        case BrushStyle::Charcoal:
            return BrushStyles::DrawCharcoalBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness,
                                                  s.Angle);
        case BrushStyle::Leaf:
            return BrushStyles::DrawLeafBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.ColorAmount,
                                              s.Density, s.PerDabVariation);
        case BrushStyle::Rock:
            return BrushStyles::DrawRockBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness);
        case BrushStyle::Meadow:
            return BrushStyles::DrawMeadowBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.ColorAmount,
                                                s.Density, s.PerDabVariation);
        case BrushStyle::Wood:
            return BrushStyles::DrawWoodBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Angle);
        case BrushStyle::Watercolor:
            return BrushStyles::DrawWatercolorBrushWithRng(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness,
                                                           s.Density, Brng::Current());
        case BrushStyle::Sketch:
            // The style needs the caller's point trail and draws nothing without.
            if (s.SketchTrail == nullptr) return;
            return BrushStyles::DrawSketchBrush(T, C, E, *s.SketchTrail, s.X, s.Y, s.Size, s.Pressure, s.Opacity,
                                                s.Hardness);
        case BrushStyle::Hatch:
            return BrushStyles::DrawHatchBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness, s.Angle);
        case BrushStyle::Glow: return BrushStyles::DrawGlowBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity);
        case BrushStyle::Crayon:
            return BrushStyles::DrawCrayonBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness);
        case BrushStyle::WetPaint:
            return BrushStyles::DrawWetpaintBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness);
        case BrushStyle::Clouds:
            return BrushStyles::DrawCloudsBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness);
        case BrushStyle::Dirt:
            return BrushStyles::DrawDirtBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.ColorAmount,
                                              s.Density, s.PerDabVariation);
        case BrushStyle::Tree:
            return BrushStyles::DrawTreeBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness);
        case BrushStyle::Bristle:
            return BrushStyles::DrawBristleBrushOriented(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Angle);
        case BrushStyle::Mixer:
            return BrushStyles::DrawMixerBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness);
        // Takes neither colour nor eraser flag, so the colour variation above has no effect on it.
        case BrushStyle::Blender: return BrushStyles::DrawBlenderBrush(T, s.X, s.Y, s.Size, s.Pressure, s.Opacity);
        case BrushStyle::Bitmap: return DrawBitmap(d);
        case BrushStyle::Hairy:
        case BrushStyle::RoundFan: return DrawHairyDab(d, std::clamp(s.Roundness, 0.25f, 0.75f));
        // The ratio is fixed, so the tip's own roundness is ignored here.
        case BrushStyle::FlatBrush: return DrawHairyDab(d, 0.42f);
        case BrushStyle::Smudge:
        // On this path both styles lay down the dab's colour like a plain round brush.
        case BrushStyle::PaletteKnife: return DrawCapped(d);
        case BrushStyle::DryBrush:
            return BrushStyles::DrawDryBrush(T, C, E, s.X, s.Y, s.Size, s.Pressure, s.Opacity, s.Hardness, s.Angle,
                                             s.Density);
        case BrushStyle::Round:
        case BrushStyle::HardRound:
        case BrushStyle::SoftRound:
        case BrushStyle::Default: break;
    }
    // The round family, and values outside the enumeration.
    DrawRound(d);
}

void DrawPenBrush(const DabOps::DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                  float pressure, float opacity, float roundness, float angle, const DabOps::StrokeCap& cap,
                  const ITipSections* sections, DabOps::DabFlags flags) {
    // The pen ignores the tip's hardness and the pressure floor of the
    // diameter.
    const float r = std::clamp(roundness, 0.08f, 1.0f);
    // With a coverage buffer the capped kernel receives the stroke's cap; without one the plain
    // kernel paints the same nib uncapped. Pressure scales both width and alpha: size 10, opacity
    // 0.8 and pressure 0.5 give a 5 pixel nib at 0.4.
    if (!cap.Coverage.empty()) {
        DabOps::DrawDabRotatedCapped(target, colour, eraser, x, y, size * pressure, 0.98f, angle, r, opacity * pressure,
                                     cap, sections, flags);
    } else {
        DabOps::DrawDabRotated(target, colour, eraser, x, y, size * pressure, 0.98f, angle, r, opacity * pressure,
                               sections, flags);
    }
}

// Records an elliptical dab in the stroke's coverage buffer without touching any pixel of the
// image. Each byte keeps the larger of its old and new value, so overlapping dabs do not add up
// and their order does not matter.
void AccumulateRotatedStrokeMask(std::span<uint8_t> coverage, int32_t width, int32_t height,
                                 std::optional<std::span<const uint8_t>> mask, float x, float y, float diameter,
                                 float hardness, float angle, float roundness, float opacity) {
    // The loops index the buffer by row and column without another check, so it has to hold a byte
    // for each pixel. The product is taken in size_t because two large int32_t sides could
    // overflow.
    if (width <= 0 || height <= 0 || coverage.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return;
    }
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(diameter)) return;
    roundness = std::clamp(roundness, 0.01f, 1.0f);
    // Even the smallest dab keeps a radius of half a pixel, which also keeps the divisions by r
    // away from zero.
    const float r = std::max(0.5f, diameter * 0.5f);
    const float cosA = std::cos(angle);
    const float sinA = std::sin(angle);
    // The short half-axis: diameter 20 and roundness 0.3 give 3 pixels, against 10 along the
    // angle.
    const float minor = std::max(0.001f, roundness * r);
    // Compared with q, a squared distance in units of the radius, this leaves room for a rim half
    // a pixel beyond the long axis. A radius of 10 gives 1.05 squared, or 1.1025.
    const float limit = ((0.5f + r) / r) * ((0.5f + r) / r);
    // The box is clipped to the target; for a dab wholly outside, the first row or column lies
    // past the last and nothing is visited.
    const int32_t row0 = std::max(0, SaturatingCast<int32_t>(std::floor(y - r - 0.5f)));
    const int32_t row1 = std::min(height - 1, SaturatingCast<int32_t>(std::ceil(y + r + 0.5f)));
    const int32_t column0 = std::max(0, SaturatingCast<int32_t>(std::floor(x - r - 0.5f)));
    const int32_t column1 = std::min(width - 1, SaturatingCast<int32_t>(std::ceil(x + r + 0.5f)));
    for (int32_t i = row0; i <= row1; ++i) {
        const float dy = static_cast<float>(i) - y;
        for (int32_t j = column0; j <= column1; ++j) {
            const float dx = static_cast<float>(j) - x;
            // Turns the offset into the ellipse's own frame, v along the angle and u across it,
            // each divided by its half-axis so that the outline lies at q = 1. With angle 0, r =
            // 10 and minor = 3, an offset of (0, 3) gives u = 1, exactly on the edge.
            const float u = (dy * cosA - dx * sinA) / minor;
            const float v = (dx * cosA + dy * sinA) / r;
            const float q = u * u + v * v;
            if (q > limit) continue;
            const size_t index = static_cast<size_t>(i) * static_cast<size_t>(width) + static_cast<size_t>(j);
            float m = 1.0f;
            if (mask) {
                // Pixels past the end of the mask count as unselected, whereas a missing mask
                // selects everything.
                if (index >= mask->size()) continue;
                m = static_cast<float>((*mask)[index]) / 255.0f;
            }
            // Scaling q back by r lets the circular falloff serve the ellipse: halfway to the edge
            // in any direction q is 0.25, which with r = 10 reads as a distance of 5.
            const float c = DabOps::TipFalloff(std::sqrt(q * (r * r)), r, hardness) * opacity * m * 255.0f;
            coverage[index] = std::max(coverage[index], ClampToByte(c));
        }
    }
}

}  // namespace zamo::StrokeOps
