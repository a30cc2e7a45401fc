/*
 * Turns pointer input into shape edits: the two hit tests name the handle under the pointer, and
 * TransformShape takes that handle with the press and current points and builds the edited shape.
 * Endpoint and resize drags are first turned back into the shape's unrotated frame, while moves
 * and rotations use canvas coordinates directly. Resizing goes through ResizeBounds, which works
 * each axis separately with MoveEdges and then, for a locked aspect, Place. Nothing here keeps
 * state, so each result follows from the shape and points passed in, and a drag that cannot apply
 * gives the input back.
 */
#include "vector/VectorEditOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/Numerics.h"
#include "vector/ShapePoints.h"

namespace zamo::vector::VectorEditOps {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float FifteenDegrees = 0.2617994f;

// These kinds can be dragged by an end point and are excused from the 1-pixel minimum in
// FiniteShapeOrOriginal, because a level or upright line has a box with no height or no width.
bool IsLineLike(const VectorShape& shape) {
    return std::holds_alternative<LineShape>(shape) || std::holds_alternative<ArrowShape>(shape) ||
           std::holds_alternative<ConnectorShape>(shape) || std::holds_alternative<FreePathShape>(shape);
}

bool Finite(const ShapeBox& b) {
    return std::isfinite(b.X1) && std::isfinite(b.Y1) && std::isfinite(b.X2) && std::isfinite(b.Y2);
}

// A corner answers true to one horizontal and one vertical test, so ResizeBounds can treat the
// axes independently; an edge handle moves one axis only.
bool MovesLeft(VectorEditHandle h) {
    return h == VectorEditHandle::TopLeft || h == VectorEditHandle::Left || h == VectorEditHandle::BottomLeft;
}
bool MovesRight(VectorEditHandle h) {
    return h == VectorEditHandle::TopRight || h == VectorEditHandle::Right || h == VectorEditHandle::BottomRight;
}
bool MovesTop(VectorEditHandle h) {
    return h == VectorEditHandle::TopLeft || h == VectorEditHandle::Top || h == VectorEditHandle::TopRight;
}
bool MovesBottom(VectorEditHandle h) {
    return h == VectorEditHandle::BottomLeft || h == VectorEditHandle::Bottom || h == VectorEditHandle::BottomRight;
}

// One axis of a resize: the low edge (left or top) stops a pixel short of
// the high one and the other way round; about the centre the opposite edge
// mirrors the moved one.
void MoveEdges(float& low, float& high, float oldLow, float oldHigh, bool moveLow, bool moveHigh, float delta,
               bool aboutCentre) {
    // The centre comes from the old edges, so it stays fixed while both edges move. The clamp is
    // against the old opposite edge, not the centre: from 0 to 10 with the low edge moved by 6,
    // low becomes 6 and the mirrored high 4, an inverted pair that ResizeBounds has to catch.
    const float centre = (oldLow + oldHigh) / 2.0f;
    if (moveLow) {
        low = std::min(oldLow + delta, oldHigh - 1.0f);
        if (aboutCentre) high = 2.0f * centre - low;
    }
    if (moveHigh) {
        high = std::max(oldHigh + delta, oldLow + 1.0f);
        if (aboutCentre) low = 2.0f * centre - high;
    }
}

// One axis of an aspect-locked resize: the extent of the size ends at the
// old high edge when the low edge moved, starts at the old low edge when the
// high one did, and is centred otherwise or about the centre.
void Place(float& low, float& high, float oldLow, float oldHigh, bool moveLow, bool moveHigh, float size,
           bool aboutCentre) {
    // With old edges 0 and 100 and a size of 60, the result is 40 to 100 when the low edge moved,
    // 0 to 60 when the high one did, and 20 to 80 when centred. The centred case also serves the
    // axis that an edge handle does not touch.
    if (aboutCentre || (!moveLow && !moveHigh)) {
        const float centre = (oldLow + oldHigh) / 2.0f;
        low = centre - size / 2.0f;
        high = centre + size / 2.0f;
    } else if (moveLow) {
        low = oldHigh - size;
        high = oldHigh;
    } else {
        low = oldLow;
        high = oldLow + size;
    }
}

float Distance2(PointF a, PointF b) { return (a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y); }

}  // namespace

// Multiplies by the transposed rotation matrix, which undoes a turn by the angle. On a shape
// turned by a quarter, a canvas drag of (0, 5) becomes (5, 0) along the shape's own axes.
PointF InverseRotateDelta(float dx, float dy, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {dx * c + dy * s, -dx * s + dy * c};
}

PointF InverseRotate(float x, float y, float cx, float cy, float angle) {
    const PointF d = InverseRotateDelta(x - cx, y - cy, angle);
    return {cx + d.X, cy + d.Y};
}

float NormalizeAngle(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    const float twoPi = 2.0f * Pi;
    // fmod keeps the sign of its dividend, so a negative angle needs the second pass after adding
    // a full turn. For -3pi/2 the steps give -pi/2, then 3pi/2, and finally pi/2.
    float r = std::fmod(angle + Pi, twoPi);
    r = std::fmod(r + twoPi, twoPi);
    return r - Pi;
}

// For 0.4 radians the quotient is about 1.53, which rounds to 2 and gives about 0.5236, or 30
// degrees.
float SnapTo15Deg(float angle) { return NormalizeAngle(RoundHalfEven(angle / FifteenDegrees) * FifteenDegrees); }

ShapeBox PaintedBounds(const VectorShape& shape) {
    ShapeBox box = VectorShapeExtensions::NormalizedBounds(shape);
    const float stroke = ShapeBase(shape).Stroke;
    if (std::isfinite(stroke) && stroke > 0.0f) {
        const float h = stroke / 2.0f;
        box = {box.X1 - h, box.Y1 - h, box.X2 + h, box.Y2 + h};
    }
    return box;
}

VectorEditHandle HitTestHandle(const ShapeBox& box, float angle, PointF point, float zoom) {
    if (!Finite(box) || !std::isfinite(angle) || !std::isfinite(point.X) || !std::isfinite(point.Y))
        return VectorEditHandle::None;
    if (!(box.X2 - box.X1 >= 1.0f) || !(box.Y2 - box.Y1 >= 1.0f)) return VectorEditHandle::None;
    // The floor keeps the divisions below finite when the zoom is zero or negative. At zoom 2 the
    // tolerance is 3.5 canvas pixels and the rotate handle sits 12 above the top edge, so both
    // keep their size on screen.
    const float z = std::max(1e-4f, zoom);
    const float t = 7.0f / z;
    const float cx = (box.X1 + box.X2) / 2.0f;
    const float cy = (box.Y1 + box.Y2) / 2.0f;
    // The pointer is turned back instead of turning the box, so the tests that follow can compare
    // against upright edges.
    const PointF local = InverseRotate(point.X, point.Y, cx, cy, angle);
    if (Distance2(local, {cx, box.Y1 - 24.0f / z}) <= t * t) return VectorEditHandle::Rotate;
    const std::array<std::pair<VectorEditHandle, PointF>, 8> handles{{
        {VectorEditHandle::TopLeft, {box.X1, box.Y1}},
        {VectorEditHandle::Top, {cx, box.Y1}},
        {VectorEditHandle::TopRight, {box.X2, box.Y1}},
        {VectorEditHandle::Left, {box.X1, cy}},
        {VectorEditHandle::Right, {box.X2, cy}},
        {VectorEditHandle::BottomLeft, {box.X1, box.Y2}},
        {VectorEditHandle::Bottom, {cx, box.Y2}},
        {VectorEditHandle::BottomRight, {box.X2, box.Y2}},
    }};
    // The first match wins, so on a box small enough for the squares to overlap, the order of the
    // table decides. The inside test must come last, or Move would hide the inner halves of the
    // handles.
    for (const auto& [handle, at] : handles)
        if (std::fabs(local.X - at.X) <= t && std::fabs(local.Y - at.Y) <= t) return handle;
    if (box.X1 <= local.X && local.X <= box.X2 && box.Y1 <= local.Y && local.Y <= box.Y2) return VectorEditHandle::Move;
    return VectorEditHandle::None;
}

VectorEditHandle HitTestLineHandle(PointF start, PointF end, float strokeWidth, const ShapeBox& box, PointF point,
                                   float zoom, float angle) {
    if (!Finite4(point, start) || !std::isfinite(end.X) || !std::isfinite(end.Y)) return VectorEditHandle::None;
    const float z = std::max(1e-4f, zoom);
    const float t = 7.0f / z;
    // The end points arrive in canvas coordinates, so the pointer is not turned back here; the
    // rotate handle's position is turned instead. On a very short line the start wins over the
    // end.
    if (Distance2(point, start) <= t * t) return VectorEditHandle::StartEndpoint;
    if (Distance2(point, end) <= t * t) return VectorEditHandle::EndEndpoint;
    const float cx = (box.X1 + box.X2) / 2.0f;
    const float cy = (box.Y1 + box.Y2) / 2.0f;
    const PointF rotate = VectorOps::RotatePoint(cx, box.Y1 - 24.0f / z, cx, cy, angle);
    if (Distance2(point, rotate) <= t * t) return VectorEditHandle::Rotate;
    // A thick line can be grabbed anywhere on its stroke: at zoom 1 a stroke of 40 reaches 20
    // pixels from the axis, while a stroke of 2 still gets the 7-pixel tolerance.
    if (PointSegmentDistance(point, start, end) <= std::max(t, strokeWidth / 2.0f)) return VectorEditHandle::Move;
    return VectorEditHandle::None;
}

float PointSegmentDistance(PointF point, PointF start, PointF end) {
    const float dx = end.X - start.X;
    const float dy = end.Y - start.Y;
    const float length2 = dx * dx + dy * dy;
    // Coinciding ends would make the projection below divide by zero, so the distance to the start
    // is used.
    if (length2 < 1e-12f) return std::sqrt(Distance2(point, start));
    // The clamp keeps the nearest point on the segment. From (0, 0) to (10, 0), the point (13, 4)
    // projects to 1.3, is held at 1, and lies 5 away from the end.
    const float s = std::clamp(((point.X - start.X) * dx + (point.Y - start.Y) * dy) / length2, 0.0f, 1.0f);
    return std::sqrt(Distance2(point, {start.X + s * dx, start.Y + s * dy}));
}

ShapeBox ResizeBounds(VectorEditHandle h, bool aspectLock, bool aboutCentre, const ShapeBox& box, PointF delta) {
    if (!Finite(box) || !std::isfinite(delta.X) || !std::isfinite(delta.Y)) return box;
    const bool left = MovesLeft(h), right = MovesRight(h), top = MovesTop(h), bottom = MovesBottom(h);
    if (!left && !right && !top && !bottom) return box;
    const float k = aboutCentre ? 2.0f : 1.0f;
    ShapeBox r = box;
    MoveEdges(r.X1, r.X2, box.X1, box.X2, left, right, k * delta.X, aboutCentre);
    MoveEdges(r.Y1, r.Y2, box.Y1, box.Y2, top, bottom, k * delta.Y, aboutCentre);
    if (aspectLock) {
        // The ratio comes from the box before the drag; the floors keep a flat or very narrow box
        // from causing a division by zero.
        const float ratio = std::max(1e-4f, (box.X2 - box.X1) / std::max(1.0f, box.Y2 - box.Y1));
        float w = std::max(1.0f, r.X2 - r.X1);
        float hh = std::max(1.0f, r.Y2 - r.Y1);
        // Width leads whenever a side moves, corners included, so a corner's vertical drag is
        // ignored. A 100 by 50 box dragged by (20, 40) at its bottom right becomes 120 wide and
        // therefore 60 high.
        if (left || right)
            hh = std::max(1.0f, w / ratio);
        else
            w = std::max(1.0f, ratio * hh);
        Place(r.X1, r.X2, box.X1, box.X2, left, right, w, aboutCentre);
        Place(r.Y1, r.Y2, box.Y1, box.Y2, top, bottom, hh, aboutCentre);
    }
    // Written as negated comparisons so that a NaN extent fails too. This also rejects the
    // inverted edges that a centred resize without aspect lock can produce.
    if (!Finite(r) || !(r.X2 - r.X1 >= 1.0f) || !(r.Y2 - r.Y1 >= 1.0f)) return box;
    return r;
}

VectorShape TransformShape(VectorEditHandle handle, const VectorShape& shape, bool aspectLock, bool aboutCentre,
                           PointF press, PointF current, bool snap) {
    const float dx = current.X - press.X;
    const float dy = current.Y - press.Y;
    // The press point needs no test of its own, since a non-finite press makes dx or dy
    // non-finite.
    if (!std::isfinite(current.X) || !std::isfinite(current.Y) || !std::isfinite(dx) || !std::isfinite(dy))
        return shape;
    const VectorShapeBase& base = ShapeBase(shape);
    switch (handle) {
        case VectorEditHandle::None: return shape;
        case VectorEditHandle::Move:
            return FiniteShapeOrOriginal(VectorShapeExtensions::ApplyHandle(shape, VectorEditHandle::Move, dx, dy),
                                         shape);
        case VectorEditHandle::StartEndpoint:
        case VectorEditHandle::EndEndpoint: {
            if (!IsLineLike(shape)) return shape;
            const PointF d = InverseRotateDelta(dx, dy, base.Angle);
            const bool start = handle == VectorEditHandle::StartEndpoint;
            const VectorShape moved = VectorShapeExtensions::WithCoordsDirect(
                shape, start ? base.X1 + d.X : base.X1, start ? base.Y1 + d.Y : base.Y1,
                start ? base.X2 : base.X2 + d.X, start ? base.Y2 : base.Y2 + d.Y);
            return FiniteShapeOrOriginal(moved, shape);
        }
        case VectorEditHandle::Rotate: {
            if (std::holds_alternative<FreePathShape>(shape)) return shape;
            const ShapeBox b = VectorShapeExtensions::NormalizedBounds(shape);
            const float cx = (b.X1 + b.X2) / 2.0f;
            const float cy = (b.Y1 + b.Y2) / 2.0f;
            const float a0 = std::atan2(press.Y - cy, press.X - cx);
            const float a1 = std::atan2(current.Y - cy, current.X - cx);
            // Normalising the difference keeps the turn short across the seam of atan2: from 3.0
            // to -3.0 the raw difference is -6.0, but the turn is about 0.28.
            const float turned = base.Angle + NormalizeAngle(a1 - a0);
            // Snapping applies to the total angle, not to the turn, so a shape that started off
            // the 15-degree grid lands on it.
            const float angle = snap ? SnapTo15Deg(turned) : NormalizeAngle(turned);
            if (!std::isfinite(angle)) return shape;
            return VectorShapeExtensions::WithAngle(shape, angle);
        }
        default: {
            const ShapeBox b =
                ResizeBounds(handle, aspectLock, aboutCentre, VectorShapeExtensions::NormalizedBounds(shape),
                             InverseRotateDelta(dx, dy, base.Angle));
            return FiniteShapeOrOriginal(VectorShapeExtensions::WithBounds(shape, b.X1, b.Y1, b.X2, b.Y2), shape);
        }
    }
}

bool BoundsChanged(const ShapeBox& a, const ShapeBox& b) {
    return std::fabs(a.X1 - b.X1) > 1e-4f || std::fabs(a.Y1 - b.Y1) > 1e-4f || std::fabs(a.X2 - b.X2) > 1e-4f ||
           std::fabs(a.Y2 - b.Y2) > 1e-4f;
}

// Both sides are normalised first, so 0.5 and 0.5 plus a full turn do not count as a change.
bool AngleChanged(float a, float b) { return std::fabs(NormalizeAngle(a) - NormalizeAngle(b)) > 1e-4f; }

bool Finite4(PointF a, PointF b) {
    return std::isfinite(a.X) && std::isfinite(a.Y) && std::isfinite(b.X) && std::isfinite(b.Y);
}

VectorShape FiniteShapeOrOriginal(const VectorShape& candidate, const VectorShape& original) {
    const ShapeBox b = VectorShapeExtensions::NormalizedBounds(candidate);
    if (!Finite(b)) return original;
    if (IsLineLike(candidate)) return candidate;
    return b.X2 - b.X1 >= 1.0f && b.Y2 - b.Y1 >= 1.0f ? candidate : original;
}

}  // namespace zamo::vector::VectorEditOps
