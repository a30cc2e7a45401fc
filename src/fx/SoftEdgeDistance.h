#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zamo::SoftEdge {

// For every pixel, the least of |p - q| - weight(q) / 255 over the pixels q
// of nonzero weight: the distance to an edge that an antialiased pixel
// places inside itself by its coverage (a pixel of weight 255 reaches one
// pixel farther than one of weight 1). Nearest seeds are carried between
// neighbours in two sweeps (vector propagation). Only distances below reach
// are wanted: a pixel whose distance is reach or more, or that no seed
// reaches, reads Edt::Unreached.
//
// The rows are worked in bands of bandRows rows (0 picks a size for the
// reach), in parallel, each band swept together with the rows within a
// margin above and below it from which a seed can still come within reach;
// a seed beyond the margin lies too far to win anywhere in the band, so the
// bands give what one sweep over the whole image gives.
std::vector<float> Distance(std::span<const uint8_t> weight, int32_t width, int32_t height, float reach,
                            int32_t bandRows = 0);

}  // namespace zamo::SoftEdge
