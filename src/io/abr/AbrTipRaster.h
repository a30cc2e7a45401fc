#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brush/BrushSections.h"
#include "io/abr/AbrFile.h"

namespace zamo::abr {

// A sampled tip as the brush engine takes it: an 8-bit mask (0 no paint, 255
// full paint) of at most 2500 pixels a side, and the tip size (the larger
// side of the sample before it was fitted).
struct AbrSampleTile {
    std::vector<uint8_t> Mask;
    int32_t Width = 0;
    int32_t Height = 0;
    float Edge = 0;

    friend bool operator==(const AbrSampleTile&, const AbrSampleTile&) = default;
};

namespace AbrTipRaster {

inline constexpr int32_t TipCap = 2500;
inline constexpr int32_t TextureCap = 1024;
inline constexpr int64_t MaxPixels = 67108864;

// Never fails: a sample that cannot be converted becomes a 1 px dot. What
// was approximated or replaced is appended to warnings.
AbrSampleTile SampleTile(const AbrSample& sample, std::vector<std::string>& warnings);

// An embedded pattern as a grey texture tile of at most 1024 pixels a side
// (an image-kind pattern), or nothing when it cannot be converted: 1-bit
// planes, a missing channel or palette, or more than MaxPixels pixels.
std::optional<BrushPattern> PatternTile(const AbrPattern& pattern);

// The size scaled down to fit cap on both sides (ties to even, at least 1).
std::pair<int32_t, int32_t> FitSize(int32_t width, int32_t height, int32_t cap);

}  // namespace AbrTipRaster
}  // namespace zamo::abr
