#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "brush/DabOps.h"
#include "document/Rgba.h"

// The spray style: an airbrush that spatters up to a thousand dots per dab at
// random points of a disc, each dot a small precomputed coverage pattern (a
// spray stamp) written straight into the pixels.
//
// Stamps are kept in a process-wide cache keyed by the dot size in quarter
// pixels and the hardness in twentieths: the only state the brush styles
// share between threads (brush previews render on pool threads while the
// canvas paints). The cache is safe for concurrent use, holds at most
// MaxCachedStamps entries and is never cleared; once full, further stamps are
// built on every request. Cached stamps are never modified.
namespace zamo::SprayBrush {

// One pixel of a spray stamp: its offset from the dot centre and coverage.
struct SprayStampPixel {
    int32_t Dx = 0;
    int32_t Dy = 0;
    // 0..1.
    float AlphaFactor = 0.0f;

    bool operator==(const SprayStampPixel&) const = default;
};

using Stamp = std::vector<SprayStampPixel>;

// The cache key: a dot size and hardness quantised.
struct SprayStampKey {
    // Dot diameter in quarter pixels: round(clamp(size, 0, 512) x 4).
    uint16_t DotSize = 0;
    // Hardness in twentieths: round(clamp(hardness, 0, 1) x 20).
    uint8_t Hardness = 0;

    static SprayStampKey For(float dotSize, float hardness);

    bool operator==(const SprayStampKey&) const = default;
};

inline constexpr size_t MaxCachedStamps = 128;
inline constexpr uint32_t MaxDotsPerDab = 1000;

// A new stamp. Dots up to 3 pixels are one pixel at k x 0.7 + 0.3 (k the
// hardness), with its eight neighbours at 30 % of that above 1.2 pixels;
// larger dots are a disc with a hard core of (k / 2 + 1 / 2) of its radius.
Stamp BuildSprayStamp(float dotSize, float hardness);

// The stamp of the quantised pair, from the cache or freshly built.
std::shared_ptr<const Stamp> SprayStamp(float dotSize, float hardness);

// How many stamps the cache holds now.
size_t CachedStampCount();

// The dots one dab throws for a tip's spray density: half of it below a
// brush size of 50 pixels, rising to all of it at 50 and above.
uint32_t DotCount(int32_t sprayDensity, float size);

// Throws min(dotCount, 1000) dots (two draws each: radius, then direction)
// uniformly over a disc whose radius is size, each a stamp of particleSize.
// Dots whose centre falls off the target or outside the selection are lost.
void DrawSprayBrush(const DabOps::DabTarget& target, uint32_t dotCount, const Rgba& colour, bool eraser, float x,
                    float y, float size, float particleSize, float pressure, float opacity, float hardness);

}  // namespace zamo::SprayBrush
