#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zamo::SoftEdge {

// For every pixel, the least of len(p, q) - weight(q) / 255 over the pixels
// q of nonzero weight: the distance to an edge that an antialiased pixel
// places inside itself by its coverage (a pixel of weight 255 reaches one
// pixel farther than one of weight 1). len is the shortest walk from q to p
// by steps to the eight neighbours (1 and sqrt 2 long) and to the eight
// pixels a knight's move away (sqrt 5): exact along the axes, the diagonals
// and the knight's lines, and up to about 3 % longer than a straight line
// between them, as the authoring application measures strokes (an inside
// stroke's inner rim on a side 27 degrees off the axes sits where merged
// images show it only so). Two sweeps carry the distances. Only distances
// below reach are wanted: a pixel whose distance is reach or more, or that
// no seed reaches, reads Edt::Unreached.
//
// The rows are worked in bands of bandRows rows (0 picks a size for the
// reach), in parallel, each band swept together with the rows within a
// margin above and below it from which a seed can still come within reach;
// a seed beyond the margin lies too far to win anywhere in the band, so the
// bands give what one sweep over the whole image gives.
std::vector<float> Distance(std::span<const uint8_t> weight, int32_t width, int32_t height, float reach,
                            int32_t bandRows = 0);

}  // namespace zamo::SoftEdge
