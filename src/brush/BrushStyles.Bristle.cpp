/*
 * Paints a brush as a row of parallel bristle lines, either as a single oriented dab or along a
 * stroke segment. Both take the bristle count from the pressed diameter and the spacing from
 * BristleOffset, so equal diameters give equal lanes. Pressure counts twice: it narrows the band
 * and lowers the opacity.
 */
#include "brush/BrushStyles.h"

#include <algorithm>
#include <cmath>

#include "brush/StyleMath.h"

namespace zamo::BrushStyles {

namespace {

// The across-offset of bristle i of n: the bristles fill a band 0.88 D wide.
float BristleOffset(int32_t i, int32_t n, float d) {
    // Bristles sit at the middle of equal slots: four at diameter 10 run from -3.3 to 3.3.
    return ((static_cast<float>(i) + 0.5f) / static_cast<float>(n) - 0.5f) * d * 0.88f;
}

}  // namespace

int32_t BristleCount(float diameter) { return StyleMath::RoundedCount(diameter / 2.5f, 4, 18); }

void DrawBristleBrushOriented(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                              float pressure, float opacity, float angle) {
    const float d = size * pressure;
    // Written as a negation so that NaN is refused too.
    if (!(d >= 0.5f)) return;
    const int32_t n = BristleCount(d);
    const float width = std::max(0.4f, d / static_cast<float>(n) * 0.42f);
    const StyleMath::Frame f(angle);
    for (int32_t i = 0; i < n; ++i) {
        const float o = BristleOffset(i, n, d);
        // Starts 0.28 d behind the centre and runs 0.56 d, which centres the line on the dab.
        const float sx = x + o * f.AcrossX - 0.28f * d * f.AlongX;
        const float sy = y + o * f.AcrossY - 0.28f * d * f.AlongY;
        // Every bristle ends in a fine tip, whatever the brush size.
        DabOps::DrawLineSegment(target, colour, eraser, sx, sy, sx + 0.56f * d * f.AlongX, sy + 0.56f * d * f.AlongY,
                                width, 0.35f, (static_cast<float>(i % 3) * 0.12f + 0.55f) * pressure * opacity);
    }
}

void DrawBristleSegment(const DabTarget& target, const Rgba& colour, bool eraser, float x0, float y0, float x1,
                        float y1, float size, float pressure, float opacity) {
    const float d = size * pressure;
    if (!(d >= 0.5f)) return;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A segment without length has no across direction, and the divisions below would fail.
    if (!(length > 0.0f)) return;
    const float acrossX = -dy / length;
    const float acrossY = dx / length;
    const int32_t n = BristleCount(d);
    const float width = std::max(0.7f, d / static_cast<float>(n) * 0.72f);
    for (int32_t i = 0; i < n; ++i) {
        const float o = BristleOffset(i, n, d);
        // Opacity cycles through 0.78, 0.86 and 0.94 so neighbouring bristles stay
        // distinguishable.
        DabOps::DrawLineSegment(target, colour, eraser, x0 + o * acrossX, y0 + o * acrossY, x1 + o * acrossX,
                                y1 + o * acrossY, width, width * 0.82f,
                                std::min(1.0f, pressure * opacity * (static_cast<float>(i % 3) * 0.08f + 0.78f)));
    }
}

}  // namespace zamo::BrushStyles
