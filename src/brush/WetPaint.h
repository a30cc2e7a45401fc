#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "brush/DabOps.h"
#include "brush/IWallClock.h"
#include "brush/WetPaintState.h"

// Wet paint: a brush that carries paint (WetPaintState) meets paint still wet
// on the layer. One wet dab drags wet paint along the direction of motion,
// mixes what it picks up into the reservoir and lanes, deposits the brush's
// own colour, raises the layer's wetness map and heightmap, or erases all
// three. The layer's wetness map dries over wall-clock time.
//
// Buffers: the target holds width x height x 4 bytes; the wetness map (one
// byte per pixel, 0 dry, 255 fully wet) holds width x height bytes, and a map
// shorter than that is treated as absent, never indexed past its end. The
// selection mask and the heightmap (paint thickness per pixel) may be
// shorter: pixels beyond their end count as unselected or carry no height.
namespace zamo::WetPaint {

// A copy of the part of the target a dab can sample, taken before the dab
// paints, so the dab never reads its own writes.
struct Snapshot {
    // Width x Height x 4.
    std::vector<uint8_t> Pixels;
    int32_t Width = 0;
    int32_t Height = 0;
    // The snapshot's column and row in the target.
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    // Width x Height, or empty when the target has no wetness map.
    std::vector<uint8_t> Wetness;
};

// The columns and rows that (x, y) and (previousX, previousY) reach within
// radius, clipped to the target; rows are clipped to the end of the source
// arrays and pixels beyond it copy as transparent.
Snapshot SnapshotRegion(std::span<const uint8_t> pixels, std::span<const uint8_t> wetness, int32_t width,
                        int32_t height, float x, float y, float previousX, float previousY, float radius);

// Bilinear, premultiplied sample at target coordinates; pixels outside the
// snapshot count as transparent. Packed RGBA, R in the low byte.
uint32_t SampleSnapshot(const Snapshot& snapshot, float x, float y);

// Bilinear wetness 0..1 at target coordinates; 0 without a wetness copy.
float SampleSnapshotWetness(const Snapshot& snapshot, float x, float y);

// A lane's colour blended with the reservoir by the streak weight (0..1);
// the reservoir when the state has no lanes. Packed RGB, R in the low byte.
uint32_t SelectLaneColorValues(const WetPaintState& state, int32_t lane, float streakWeight);

// One wet dab's parameters, as the stroke pipeline derives them.
struct WetDab {
    float X = 0.0f;
    float Y = 0.0f;
    // The dab's previous position on the stroke; the motion between the two
    // drags the paint.
    float PreviousX = 0.0f;
    float PreviousY = 0.0f;
    // The pipeline's diameter; the wet radius is Diameter x Pressure / 2.
    float Diameter = 0.0f;
    float Pressure = 1.0f;
    float Hardness = 1.0f;
    // How much of the brush colour the dab lays down, 0..1.
    float ColorDeposit = 1.0f;
    float Pickup = 0.0f;
    float Mix = 0.0f;
    float StreakPreservation = 0.0f;
    // Height added per dab, 0..1; nothing without a heightmap.
    float PaintThickness = 0.0f;
    bool Eraser = false;
    // Pickup over dry paint, 0..1 (the mixer and blender styles smear).
    float Smear = 0.0f;
    // Below 0.999 the paint laid per pixel in one stroke is capped at it.
    float Opacity = 1.0f;
};

// Paints one wet dab. Creates the wetness map (width x height, zeroed) when
// it is absent and the state carries wetness, and the state's accumulation
// buffer when the dab is capped.
void ApplyWetPaintDab(const DabOps::DabTarget& target, std::vector<uint8_t>& wetnessMap, std::span<uint8_t> heightmap,
                      WetPaintState& state, const WetDab& dab);

struct WetnessDecay {
    // The time to store as the map's last update, Unix milliseconds.
    int64_t LastUpdate = 0;
    // The share of wetness that remained; 0 when nothing changed.
    float Factor = 0.0f;
};

// Dries the map by the time elapsed since lastUpdate (Unix milliseconds)
// with the given half-life in seconds: every byte is scaled by the remaining
// share, and bytes that would fall below 0.5 become 0. Nothing changes for a
// half-life of 0 or less, an empty map, or no elapsed time.
WetnessDecay DecayWetnessMap(std::span<uint8_t> map, int64_t lastUpdate, float halfLife,
                             const IWallClock& clock = SystemWallClock());

}  // namespace zamo::WetPaint
