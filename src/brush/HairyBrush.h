#pragma once

#include <cstdint>

#include "brush/DabOps.h"
#include "document/Rgba.h"

// The hairy brush styles (Hairy, RoundFan, FlatBrush): every segment between
// two stroke samples is painted as a bundle of bristle lanes, each a short
// streak of sub-pixel particles splatted bilinearly into the target. A
// per-segment generator seeded by the caller makes the same segment always
// give the same bristles; the segment reports the paint it used so a stroke
// can run dry. The selection mask is binary here: a zero byte, or a pixel
// beyond the mask's end, is skipped; any other byte selects fully.
namespace zamo::HairyBrush {

struct SegmentResult {
    // The bristle lanes across the brush: round(R / 2.2) within 4..24, R the
    // bundle radius.
    int32_t Lanes = 0;
    // The paint this segment used: depletion x length / 255 per painted lane.
    float PaintUsed = 0.0f;
};

// Paints the bristles of the segment (x0, y0)-(x1, y1). size is the brush
// diameter, angle (radians) the bristle direction when followDirection is off
// or the segment has no length, load the paint left (1 = full) and depletion
// 0..1 how much an empty brush fades.
SegmentResult DrawHairySegment(const DabOps::DabTarget& target, const Rgba& colour, uint64_t seed, bool erase, float x0,
                               float y0, float x1, float y1, float size, float pressure, float opacity, float hardness,
                               float angle, float load, float depletion, bool followDirection);

// Splats one particle at (px, py) over its four nearest pixels; its strength
// falls off with the distance from the bristle root (qx, qy) unless hardness
// is 1, over 3 x widthFactor + 1 pixels times falloffScale.
void SplatParticle(const DabOps::DabTarget& target, const Rgba& colour, bool erase, float px, float py, float qx,
                   float qy, float widthFactor, float strength, float hardness, float falloffScale = 1.0f);

}  // namespace zamo::HairyBrush
