#pragma once

#include <cstdint>
#include <span>

#include "document/BlendIfRanges.h"

// Blend-if: how much of a layer's pixel shows, 0..1, given its own pixel and
// the pixel underneath, by ramps over their luminance and channels.
namespace zamo::BlendIfOps {

// The product of every range's coverage: the gray ranges over the two
// pixels' luminance, then the channel ranges over their R, G, B and A bytes.
// Pixels shorter than four bytes fail with an argument error.
float ComputeContribution(const BlendIfRanges& ranges, std::span<const uint8_t> thisPixel,
                          std::span<const uint8_t> underlyingPixel);

// The rising black ramp times the falling white ramp at value (0..255). The
// two ends of a pair may come in either order; equal ends are a hard step.
float Coverage(const BlendIfRange& range, float value);

// 0.3 R + 0.59 G + 0.11 B over the byte values. Fewer than three bytes fail
// with an argument-out-of-range error.
float Luminance(std::span<const uint8_t> pixel);

}  // namespace zamo::BlendIfOps
