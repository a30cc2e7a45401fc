#pragma once

#include <array>

#include "vector/VectorTypes.h"

// The point generators the shape outlines, the shape rasteriser, the
// flowchart geometry and the edit geometry share. Angles are radians; a
// positive angle turns clockwise on screen (y down). Non-finite inputs give
// non-finite points; nothing here fails.
namespace zamo::vector::VectorOps {

// The point turned about the centre; exactly the input when the angle is 0.
PointF RotatePoint(float x, float y, float cx, float cy, float angle);

// (min x, min y) and (max x, max y); a NaN in either input gives NaN.
std::array<PointF, 2> NormalizedRect(float x1, float y1, float x2, float y2);

// max(32, ceiling(6 x max(1, rx + ry))) points from 3 o'clock clockwise on
// screen, the first not repeated at the end.
PointList GetEllipsePts(float cx, float cy, float rx, float ry);

// Four quarter arcs of 9 points each, from the top-right corner clockwise.
PointList GetRoundedRectPts(float left, float top, float right, float bottom, float radius);

// An outer arc of 65 points and an inner arc back, 130 points in all.
PointList GetCrescentPts(float cx, float cy, float rx, float ry);

// An ellipse with a tail towards the lower left, 59 points, the last
// repeating the first.
PointList GetBubblePts(float cx, float cy, float rx, float ry);

// Turns every point of every list in place about the box centre.
void RotateSvgPoints(Outline& outline, float x1, float y1, float x2, float y2, float angle);

}  // namespace zamo::vector::VectorOps
