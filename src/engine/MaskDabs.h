#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "document/PixelRect.h"
#include "document/Point2.h"

// Round dabs into a byte mask, as the quick mask and a layer mask are
// painted.
namespace zamo::MaskDabs {

// Dabs of radius r from the last point (none: one dab at `to`) to `to`, half
// a radius apart, each pulling the mask's bytes (w x h) it covers toward
// value by its coverage (hardness 1: a hard edge) times opacity. The box the
// dabs touched, within the mask.
PixelRect PaintSegment(std::span<uint8_t> mask, uint32_t w, uint32_t h, uint8_t value, std::optional<PointF> from,
                       PointF to, float r, float hardness, float opacity = 1);

}  // namespace zamo::MaskDabs
