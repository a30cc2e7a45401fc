#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "brush/DabOps.h"
#include "document/Point2.h"
#include "document/Rgba.h"

namespace zamo {

// One colour lane across the brush width.
struct LaneState {
    DabOps::Rgb Color{};
};

// The paint a wet brush carries through one stroke: a reservoir colour, a few
// colour lanes across the brush that pick up streaks, and a paint load that
// runs out with distance. Created by the first wet dab of a stroke and
// dropped when the stroke ends.
class WetPaintState {
public:
    // laneCount is clamped to 1..8; the lanes are slightly warmer or cooler
    // copies of the colour, left to right.
    WetPaintState(const Rgba& colour, int32_t laneCount, float wetness);

    // The colour shifted by offset x 40 towards red (and by half that away
    // from green and blue), truncated toward zero.
    static DabOps::Rgb VaryColor(const DabOps::Rgb& colour, float offset);

    // Mixes picked-up paint into the reservoir by mix x amount (clamped to 0..1).
    void MixReservoir(uint8_t r, uint8_t g, uint8_t b, float mix, float amount);

    // Uses up paint over a distance in pixels: distance x rate / 1000, never
    // below empty.
    void Deplete(float distance, float depletionRate);

    DabOps::Rgb Reservoir{};
    // Left to right in dab coordinates.
    std::vector<LaneState> Lanes;
    // The paint laid down per pixel in this stroke (width x height); kept
    // only while the dab opacity is below 0.999. Empty until needed.
    std::vector<uint8_t> Accumulation;
    // Remaining paint: 1 full, never below 0.
    float Load = 1.0f;
    // The wetness the brush deposits, 0..1.
    float Wetness = 0.0f;
    // Where the last spaced dab of the stroke went, in target pixels; the
    // next dab drags paint from there.
    std::optional<PointF> LastDab;
};

}  // namespace zamo
