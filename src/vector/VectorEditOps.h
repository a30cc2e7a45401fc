#pragma once

#include "document/VectorShape.h"
#include "document/VectorShapeExtensions.h"

// The geometry of on-canvas shape editing: the handle under the pointer, what
// a drag does to a shape, the 15-degree snap and the change tests. Boxes are
// normalised (left <= right, top <= bottom) in the shape's unrotated frame;
// tolerances are screen pixels divided by the zoom.
namespace zamo::vector::VectorEditOps {

PointF InverseRotateDelta(float dx, float dy, float angle);
PointF InverseRotate(float x, float y, float cx, float cy, float angle);
// In [-pi, pi); 0 for a non-finite angle.
float NormalizeAngle(float angle);
// The nearest multiple of 15 degrees (halves to even), normalised.
float SnapTo15Deg(float angle);
// The normalised box grown by half a positive, finite stroke.
ShapeBox PaintedBounds(const VectorShape& shape);

// Rotate, a resize handle, Move or None for a box at least 1 pixel each way.
VectorEditHandle HitTestHandle(const ShapeBox& box, float angle, PointF point, float zoom);
// StartEndpoint, EndEndpoint, Rotate, Move or None for a line-like shape whose
// end points are given on the canvas.
VectorEditHandle HitTestLineHandle(PointF start, PointF end, float strokeWidth, const ShapeBox& box, PointF point,
                                   float zoom, float angle);
float PointSegmentDistance(PointF point, PointF start, PointF end);

// The box after dragging a resize handle by the delta (in the shape frame),
// optionally keeping its proportions or resizing about its centre; the given
// box when the result would be non-finite or under 1 pixel.
ShapeBox ResizeBounds(VectorEditHandle handle, bool aspectLock, bool aboutCentre, const ShapeBox& box, PointF delta);

// The shape after a drag of the handle from press to current; the shape as
// given when the drag cannot apply or would leave it invalid.
VectorShape TransformShape(VectorEditHandle handle, const VectorShape& shape, bool aspectLock, bool aboutCentre,
                           PointF press, PointF current, bool snap);

bool BoundsChanged(const ShapeBox& a, const ShapeBox& b);
bool AngleChanged(float a, float b);
bool Finite4(PointF a, PointF b);
// The candidate when its bounds are finite and, unless it is line-like, at
// least 1 pixel each way; else the original.
VectorShape FiniteShapeOrOriginal(const VectorShape& candidate, const VectorShape& original);

}  // namespace zamo::vector::VectorEditOps
