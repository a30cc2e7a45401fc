#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/Point2.h"
#include "document/VectorShape.h"

namespace zamo::vector {

// Traces the dark, sufficiently opaque pixels of an image into filled,
// closed free-path shapes: marching squares on the pixel-corner grid, the
// boundary pieces joined into chains, each chain simplified (Douglas-Peucker).
namespace VectorizeOps {

// A boundary piece inside one grid cell, between two edge midpoints.
struct Segment {
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
};

using Chain = std::vector<PointF>;

// One FreePathShape per ink area, in the order the rows from the top first
// meet its boundary, named "Contour 1", "Contour 2", ..., in the image's
// pixel coordinates. A pixel is ink when its alpha is at least 32 and its
// integer luminance (299 R + 587 G + 114 B) / 1000 is at most threshold; the
// traced boundary runs half a pixel outside the ink with its corners cut at
// 45 degrees. Every boundary closes, also where the ink touches the image
// edge, and the holes of an area are cut into its outline (joined to it by
// a zero-width bridge, winding the other way), so a fill by either rule
// leaves them open. A tolerance above 0.05 simplifies each boundary to that
// many pixels. An image smaller than 2 x 2, or a buffer shorter than
// width x height x 4, gives no shape.
std::vector<VectorShape> ExtractContours(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                         uint8_t threshold, float tolerance);

// Joins segments end to end: each chain starts from the first unused segment
// and grows from its last point only; a closed boundary ends with its first
// point repeated. Chains of two points are dropped.
std::vector<Chain> AssembleLoops(std::span<const Segment> segments);

// round(10 y) in the upper 32 bits, the low 32 bits of round(10 x); halves to
// even, saturated.
int64_t QuantizePoint(float x, float y);

// Keeps the end points and every point farther than epsilon from the chord
// of its sub-range; written without recursion, so a boundary of any length
// is safe.
Chain SimplifyDouglasPeucker(std::span<const PointF> chain, float epsilon);

// Distance from p to the infinite line through a and b; to a when the two
// (nearly) coincide.
float PerpendicularDistance(PointF p, PointF a, PointF b);

}  // namespace VectorizeOps

}  // namespace zamo::vector
