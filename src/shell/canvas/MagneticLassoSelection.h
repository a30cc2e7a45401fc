#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zamo::MagneticLassoSelection {

// The clicked points traced along the composite's edges into a ring of
// whole canvas pixels; empty when no ring is found (too few points, no
// usable pixels, or a border the tracer refuses).
std::vector<std::pair<uint32_t, uint32_t>> Trace(std::span<const uint8_t> composite, uint32_t width, uint32_t height,
                                                 std::span<const std::pair<uint32_t, uint32_t>> seeds);

}  // namespace zamo::MagneticLassoSelection
