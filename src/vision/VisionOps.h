#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vision/MobileSamRunner.h"

namespace zamo {

// Smart selection: the mask of the object under a click or a dragged box,
// and the outlines of a mask for its marching ants. Masks hold one byte per
// pixel, 255 inside and 0 outside.
namespace VisionOps {

using Outline = std::vector<std::pair<int32_t, int32_t>>;

// The segmentation library's mask when it is available and answers, else
// SamFallback's; always width x height bytes. Throws ArgumentError
// ("imgBytes") when the sizes do not match the pixels.
std::vector<uint8_t> RunObjectSegmentTask(const std::string& modelPath, std::span<const uint8_t> imgBytes,
                                          uint32_t width, uint32_t height, std::optional<SegmentPoint> point,
                                          std::optional<SegmentBox> box,
                                          MobileSamRunner& runner = MobileSamRunner::Shared());

// The classical mask: inside a box, the pixels that differ from the box's
// border ring by more than 35 on average (the whole box when none does);
// from a point, the 4-connected flood fill of tolerance 36.
std::vector<uint8_t> SamFallback(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                 std::optional<SegmentPoint> point, std::optional<SegmentBox> box);
// Sets to 255 the pixels 4-connected to (x, y) whose R, G and B each lie
// within the tolerance of the seed's.
void FloodFillMask(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                   std::span<uint8_t> mask, uint8_t tolerance);

// One closed outline (8-connected Moore trace) per island of values above
// 128, in the order their first pixels are met, keeping every step-th point
// and ending on the start; islands of one or two traced points give none.
std::vector<Outline> TraceMooreNeighborIslands(std::span<const uint8_t> mask, uint32_t width, uint32_t height,
                                               int32_t step);

}  // namespace VisionOps

}  // namespace zamo
