#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "brush/BrushTip.h"

// Small stateless helpers every brush path shares: square coverage stamps
// (side x side bytes, rows top to bottom) for the round, square, star and
// bitmap tips, the random offset and angle of a dab, and a per-pixel hash
// noise. Stamp pixels are measured from the centre side / 2 without a
// half-pixel offset.
namespace zamo::BrushCore {

// The largest stamp side; larger tips are drawn by scaling a stamp this big.
constexpr int32_t MaxStampSide = 2048;

struct Offset {
    float X = 0.0f;
    float Y = 0.0f;
};

// The stamp of a tip: side ceil(2 x Size) (at most MaxStampSide), shaped by
// its style. A Bitmap tip whose TipMask holds fewer bytes than TipMaskWidth x
// TipMaskHeight raises ArgumentOutOfRangeError once a sample falls beyond it.
std::vector<uint8_t> GenerateBrushStamp(const BrushTip& tip);

// The generators below return an empty stamp for a side of 0 or less and
// raise ArgumentOutOfRangeError for a side above MaxStampSide.
std::vector<uint8_t> GenerateRoundStamp(int32_t side, float centre, float radius, float hardness);
std::vector<uint8_t> GenerateSquareStamp(int32_t side, float centre, float radius, float hardness);
// A four-pointed star with its points on the axes.
std::vector<uint8_t> GenerateStarStamp(int32_t side, float centre, float radius, float hardness, float sharpness,
                                       float minimumRadiusFraction);
// The mask rotated (radians) and mirrored onto a stamp of the given side.
std::vector<uint8_t> TransformBitmapToStamp(std::span<const uint8_t> mask, int32_t maskWidth, int32_t maskHeight,
                                            int32_t side, bool flipX, bool flipY, float angle);
// The mask scaled to the stamp side, nearest neighbour.
std::vector<uint8_t> ScaleBitmapToStamp(std::span<const uint8_t> mask, int32_t maskWidth, int32_t maskHeight,
                                        int32_t side);

// A fixed-length offset (amount x size x 0.5) in a random direction; no draw
// when amount <= 0.
Offset JitterOffset(float amount, float size);
// As JitterOffset with length amount x size x 0.3.
Offset ScatterOffset(float amount, float size);

// The tip angle, or the stroke direction when DrawingAngle is set, plus the
// random rotation (one draw when RotationRandom > 0). Radians.
float EffectiveDabAngle(const BrushTip& tip, float directionX, float directionY);
// The same from the three settings it reads, for callers without a tip.
float EffectiveDabAngle(float angle, float rotationRandom, bool drawingAngle, float directionX, float directionY);

// Hash noise in [0, 1] with 1,024 levels; depends only on (x, y).
float GrainUnit(uint32_t x, uint32_t y);

// Carries the previous tip's texture over to a newly chosen tip when the
// previous one protects it and both have textures enabled.
BrushTip& ApplyProtectedTexture(BrushTip& newTip, const BrushTip* previousTip);

}  // namespace zamo::BrushCore
