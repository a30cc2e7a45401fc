#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "brush/ITipSections.h"
#include "document/Rgba.h"

// Single-dab painting into straight-alpha RGBA buffers, and the per-pixel
// colour arithmetic the brush styles share.
//
// A pixel (column j, row i) is tested at its integer coordinates: dx = j - x,
// dy = i - y, without a half-pixel offset. A dab of radius r touches only
// columns floor(x - r - 0.5) to ceil(x + r + 0.5) and the matching rows,
// clipped to the buffer, so dabs off the buffer draw nothing and never fail.
// Float-to-byte conversions round half to even.
namespace zamo::DabOps {

// Where a dab paints.
struct DabTarget {
    // width x height x 4 bytes, rows top to bottom. A kernel draws nothing when
    // the buffer is shorter or a size is 0 or negative.
    std::span<uint8_t> Pixels;
    int32_t Width = 0;
    int32_t Height = 0;
    // One byte per pixel. Absent: every pixel is selected. A pixel whose byte
    // is 0, or that lies beyond the end of the mask, is never touched; other
    // bytes scale the dab's alpha by byte / 255.
    std::optional<std::span<const uint8_t>> Mask;

    // Width and height positive and the buffer long enough.
    bool IsPaintable() const;
};

// The tip flags a kernel honours.
struct DabFlags {
    bool Aliased = false;
    bool Noise = false;
    bool WetEdges = false;
    bool Square = false;
};

// The stroke state that caps a stroke's alpha however many dabs overlap.
struct StrokeCap {
    // The stroke's maximum alpha, 0..1.
    float Cap = 1.0f;
    // One byte per pixel: the coverage the stroke has reached so far.
    std::span<uint8_t> Coverage;
    // The pixels as they were when the stroke began (width x height x 4); read,
    // never written. Absent means the current pixels serve as base, which only
    // DrawDabRotatedCapped accepts.
    std::optional<std::span<const uint8_t>> Base;
};

using Rgb = std::array<uint8_t, 3>;

// Straight-alpha source-over of one pixel; packed RGBA with R in the low byte.
uint32_t AlphaBlendValues(uint8_t dr, uint8_t dg, uint8_t db, uint8_t da, uint8_t sr, uint8_t sg, uint8_t sb,
                          uint8_t sa);

// One row of a stroke scratch laid over the pixels from before the stroke, in
// Normal mode: where the scratch's alpha times the opacity (0..1) is above 0,
// out gets base with the scratch colour blended over it at that alpha, rounded
// to a byte (AlphaBlendValues); elsewhere out is left as it is. Rows of count
// pixels; out may be neither base nor scratch.
void CompositeScratchRowOver(const uint8_t* base, const uint8_t* scratch, uint8_t* out, int32_t count, float opacity);

// Coverage 0..1 at a distance from the dab centre: full within radius x
// hardness, falling smoothly to 0 at radius + 0.5 over at least one pixel.
float TipFalloff(float distance, float radius, float hardness);

// A round dab.
void DrawDab(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size, float hardness,
             float opacity);

// A round dab, or one shaped by a stamp (side x side coverage bytes; empty for
// none), squashed vertically by roundness when stamped.
void DrawDabWithStamp(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                      float hardness, float opacity, float roundness, std::span<const uint8_t> stamp,
                      const ITipSections* sections, DabFlags flags);

// An elliptical dab rotated by angle (radians). Aliased alone has no effect here.
void DrawDabRotated(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                    float hardness, float angle, float roundness, float opacity, const ITipSections* sections,
                    DabFlags flags);

// DrawDabWithStamp through the stroke cap: each pixel's alpha is recomputed
// from the base, so overlapping dabs never exceed the cap. Without a usable
// coverage buffer and base (absent or short) the cap is ignored and the dab is
// drawn uncapped.
void DrawDabCappedWithStamp(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                            float hardness, float opacity, const StrokeCap& cap, float roundness,
                            std::span<const uint8_t> stamp, const ITipSections* sections, DabFlags flags);

// DrawDabCappedWithStamp with roundness 1, no stamp and no Noise or WetEdges.
void DrawDabCapped(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                   float hardness, float opacity, const StrokeCap& cap, const ITipSections* sections, DabFlags flags);

// DrawDabRotated through the stroke cap (clamped to 0..1). Draws nothing
// without a coverage buffer of width x height bytes, or with a short base.
void DrawDabRotatedCapped(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                          float hardness, float angle, float roundness, float opacity, const StrokeCap& cap,
                          const ITipSections* sections, DabFlags flags);

// A chain of round dabs from (x0, y0) to (x1, y1), sizes interpolated.
void DrawLineSegment(const DabTarget& target, const Rgba& colour, bool erase, float x0, float y0, float x1, float y1,
                     float sizeStart, float sizeEnd, float opacity);

// A stamp sample h (0..1) at pixel (column, row) after the aliased, noise
// and wet-edge flags; seedX and seedY offset the grain of the noise flag.
float ApplySampledTipFlags(int32_t column, int32_t row, bool aliased, bool noise, bool wetEdges, uint32_t seedX,
                           float sample, uint32_t seedY);

// A grain-textured round dab (pencil, noise and texture styles); the grain
// depends only on the dab centre.
void DrawGrainBrush(const DabTarget& target, const Rgba& colour, bool erase, float x, float y, float size,
                    float pressure, float opacity, float hardness, float grainScale, bool woven);

// Value noise 0..1 over the GrainUnit lattice.
float SmoothGrain(float x, float y);
// A cloth-like texture, 0.55..1.
float WovenTexture(float x, float y);

// Pigment-style mixing: a weighted geometric mean in linear light, so a colour
// mixed with its complement darkens instead of greying. t <= 0 gives the first
// colour, t >= 1 the second, and a colour mixed with itself stays itself.
// Packed RGB, R in the low byte.
uint32_t MixPigmentsValues(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2, float t);
// The same over the first three bytes of each colour; a colour shorter than
// three bytes raises ArgumentOutOfRangeError.
Rgb MixPigments(std::span<const uint8_t> a, std::span<const uint8_t> b, float t);

// The alpha-weighted mean colour of the (2 radius + 1)-square window around
// (round(x), round(y)); none when the window holds no visible pixel.
std::optional<Rgb> SampleNeighborhoodColor(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                           int32_t radius, float x, float y);

}  // namespace zamo::DabOps
