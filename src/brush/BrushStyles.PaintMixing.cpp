/*
 * Paints dabs that react to what is already on the canvas. Oil, wet paint and mixer ask
 * CanvasMixedColour for one colour per dab and use it for all marks of that dab, so the call has
 * to come before the first mark. The blender takes no colour at all: it copies a window of the
 * canvas and pulls each pixel towards the mean of its neighbourhood. Oil and wet paint also use
 * the shared random generator.
 */
#include "brush/BrushStyles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/Brng.h"
#include "brush/StyleMath.h"
#include "core/Numerics.h"

namespace zamo::BrushStyles {

using StyleMath::Range;

void DrawOilBrushOriented(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                          float pressure, float opacity, float angle) {
    const float d = size * pressure;
    if (!(d >= 0.5f)) return;
    const Rgba mixed = StyleMath::CanvasMixedColour(target, colour, x, y, 0.72f);
    const int32_t n = StyleMath::RoundedCount(d * 0.25f, 4, 16);
    const float count = static_cast<float>(n);
    // At d = 40 there are 10 bristles, each 2.2 wide with centres 3.28 apart, so canvas shows
    // between them.
    const float width = std::max(d / count * 0.55f, 0.45f);
    const StyleMath::Frame frame(angle);
    IRng& rng = Brng::Current();
    for (int32_t i = 0; i < n; ++i) {
        const float jitter = Range(rng, -0.4f, 0.4f);
        const float lengthFactor = Range(rng, 0.24f, 0.48f);
        const float endWidthFactor = Range(rng, 0.45f, 0.9f);
        const float strength = Range(rng, 0.65f, 1.0f);
        // Spreads the bristles evenly over 0.82 d, symmetric about the centre: d = 16 with n = 4
        // gives -4.92, -1.64, 1.64 and 4.92. The jitter is in pixels and does not grow with the
        // brush.
        const float offset = jitter + d * ((static_cast<float>(i) + 0.5f) / count - 0.5f) * 0.82f;
        const float cx = x + offset * frame.AcrossX;
        const float cy = y + offset * frame.AcrossY;
        const float half = lengthFactor * d / 2.0f;
        DabOps::DrawLineSegment(target, mixed, eraser, cx - half * frame.AlongX, cy - half * frame.AlongY,
                                cx + half * frame.AlongX, cy + half * frame.AlongY, width, width * endWidthFactor,
                                strength * pressure * opacity);
    }
}

void DrawWetpaintBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                       float pressure, float opacity, float hardness) {
    const float d = size * pressure;
    if (!(d >= 0.5f)) return;
    const Rgba mixed = StyleMath::CanvasMixedColour(target, colour, x, y, 0.68f);
    DabOps::DrawDab(target, mixed, eraser, x, y, d, hardness * 0.65f, pressure * opacity * 0.75f);
    // Small dabs get no drips and leave before touching the generator, so they do not advance the
    // random sequence.
    if (!(d > 8.0f)) return;
    IRng& rng = Brng::Current();
    const int32_t drips = rng.NextInt(3);
    // Drips start inside the body of the dab: 0.2 d down and at most 0.35 d sideways is about 0.4
    // d from the centre, within its radius of 0.5 d.
    const float top = y + 0.2f * d;
    for (int32_t i = 0; i < drips; ++i) {
        const float startX = x + Range(rng, -0.35f * d, 0.35f * d);
        const float length = Range(rng, 0.35f, 0.9f) * d;
        const float width = std::max(0.6f, Range(rng, 0.04f, 0.1f) * d);
        const float endX = startX + Range(rng, -width, width);
        // Drips run down the image whatever the dab angle.
        DabOps::DrawLineSegment(target, mixed, eraser, startX, top, endX, top + length, width, width * 0.3f,
                                pressure * opacity * 0.55f);
    }
}

void DrawMixerBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                    float pressure, float opacity, float hardness) {
    if (!(pressure > 0.0f)) return;
    const Rgba mixed = StyleMath::CanvasMixedColour(target, colour, x, y, 0.38f);
    DabOps::DrawDab(target, mixed, eraser, x, y, size * pressure, hardness, pressure * opacity);
}

// Softens the canvas under the dab with a 3 by 3 mean, strongest in the centre and fading to
// nothing at the rim. The outermost rows and columns of the canvas are never changed, because they
// lack neighbours on one side.
void DrawBlenderBrush(const DabTarget& target, float x, float y, float size, float pressure, float opacity) {
    const float r = size * pressure * 0.5f;
    if (!(r >= 0.5f) || !target.IsPaintable() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return;
    // Windows wholly off the canvas must be rejected here; the clamping below would otherwise pull
    // them onto its edge.
    if (x + r + 1.0f < 0.0f || y + r + 1.0f < 0.0f) return;
    const int32_t mx = target.Width - 1;
    const int32_t my = target.Height - 1;
    if (static_cast<float>(mx) < x - r - 1.0f || static_cast<float>(my) < y - r - 1.0f) return;

    // Saturates before clamping, since converting a float outside the integer's range is undefined
    // behaviour.
    const auto bound = [](float v, int32_t limit) { return std::clamp(SaturatingCast<int32_t>(v), 0, limit); };
    // The window is at least a pixel wider than the circle on each side, so the mean has its
    // neighbours. With x = 10 and r = 3 it spans columns 6 to 14, of which 7 to 13 may be written.
    const int32_t x0 = bound(std::floor(x - r - 1.0f), mx);
    const int32_t x1 = bound(std::ceil(x + r + 1.0f), mx);
    const int32_t y0 = bound(std::floor(y - r - 1.0f), my);
    const int32_t y1 = bound(std::ceil(y + r + 1.0f), my);
    if (x0 >= x1 || y0 >= y1) return;

    // Every average reads this copy, so each pixel sees the canvas as it was
    // before the dab. The window's border is only read, never written.
    const size_t windowWidth = static_cast<size_t>(x1 - x0 + 1);
    const size_t rowBytes = windowWidth * 4;
    std::vector<uint8_t> window(rowBytes * static_cast<size_t>(y1 - y0 + 1));
    const size_t stride = static_cast<size_t>(target.Width) * 4;
    for (int32_t j = y0; j <= y1; ++j) {
        const uint8_t* source = target.Pixels.data() + static_cast<size_t>(j) * stride + static_cast<size_t>(x0) * 4;
        std::copy_n(source, rowBytes, window.data() + static_cast<size_t>(j - y0) * rowBytes);
    }

    const float strength = pressure * opacity;
    for (int32_t j = y0 + 1; j < y1; ++j) {
        const float dy = static_cast<float>(j) - y;
        for (int32_t i = x0 + 1; i < x1; ++i) {
            const float dx = static_cast<float>(i) - x;
            const float d = std::sqrt(dx * dx + dy * dy) / r;
            if (!(d <= 1.0f)) continue;
            const size_t index = static_cast<size_t>(j) * static_cast<size_t>(target.Width) + static_cast<size_t>(i);
            // The mask only selects here; it does not weigh the smudge.
            if (StyleMath::MaskFactor(target.Mask, index) == 0.0f) continue;
            // At full strength the blend is 0.55 in the centre, 0.275 halfway out and 0 at the
            // rim.
            const float k = strength * (1.0f - d) * 0.55f;
            uint8_t* pixel = target.Pixels.data() + index * 4;
            const size_t wx = static_cast<size_t>(i - x0);
            const size_t wy = static_cast<size_t>(j - y0);
            // The four channels, alpha included, are averaged independently.
            for (size_t c = 0; c < 4; ++c) {
                int32_t sum = 0;
                for (size_t row = wy - 1; row <= wy + 1; ++row) {
                    const uint8_t* line = window.data() + row * rowBytes;
                    sum += line[(wx - 1) * 4 + c] + line[wx * 4 + c] + line[(wx + 1) * 4 + c];
                }
                const float mean = static_cast<float>(sum) / 9.0f;
                // Blends the old value towards the mean: with k = 0.25, a pixel of 100 and a mean
                // of 200 give 125.
                pixel[c] = RoundToByte(mean * k + static_cast<float>(pixel[c]) * (1.0f - k));
            }
        }
    }
}

}  // namespace zamo::BrushStyles
