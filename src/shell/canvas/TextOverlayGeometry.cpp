/*
 * Stateless geometry for the text frame on the canvas: it places the rotation handle, decides what
 * a press grabs and turns a drag into a new placement. The corner arrays run top-left, top-right,
 * bottom-right, bottom-left; edges are read as i to i + 1 and opposite corners as i + 2, so
 * another order would break both. ComputeTextTransform reads only the values fixed in the session,
 * so repeated moves do not add up.
 */
#include "shell/canvas/TextOverlayGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zamo::TextOverlayGeometry {

namespace {

// The sign tells on which side of the line a-b the point lies, and zero means on it: a (0,0), b
// (10,0), p (5,5) gives 50.
double Cross(PointD a, PointD b, PointD p) { return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X); }

PointD Mid(PointD a, PointD b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

int32_t CornerOf(TextTransformHandle handle) {
    switch (handle) {
        case TextTransformHandle::TopLeft: return 0;
        case TextTransformHandle::TopRight: return 1;
        case TextTransformHandle::BottomRight: return 2;
        case TextTransformHandle::BottomLeft: return 3;
        default: return -1;
    }
}

}  // namespace

PointD GetTextRotateHandlePoint(PointD topLeft, PointD topRight, PointD topCenter, PointD frameCenter) {
    const double dx = topRight.X - topLeft.X, dy = topRight.Y - topLeft.Y;
    // The floor of 1 avoids a division by zero when the two top corners coincide.
    const double len = std::max(1.0, std::hypot(dx, dy));
    PointD n{dy / len, -dx / len};
    // A negative dot product means the normal points towards the centre, as in a mirrored frame,
    // so it is turned round.
    if (n.X * (topCenter.X - frameCenter.X) + n.Y * (topCenter.Y - frameCenter.Y) < 0) n = {-n.X, -n.Y};
    return {topCenter.X + TextRotateOffsetPx * n.X, topCenter.Y + TextRotateOffsetPx * n.Y};
}

bool IsPointInsideConvexQuad(PointD point, std::span<const PointD> corners) {
    // Takes the side of the first edge that counts, so both windings work and a mirrored quad
    // needs no reordering.
    int sign = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const double c = Cross(corners[i], corners[(i + 1) % corners.size()], point);
        if (std::fabs(c) < 0.001) continue;
        const int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

double DistanceToSegment(PointD point, PointD start, PointD end) {
    const double dx = end.X - start.X, dy = end.Y - start.Y;
    const double lengthSquared = dx * dx + dy * dy;
    // Start and end coincide: the projection below would divide by zero.
    if (lengthSquared <= std::numeric_limits<double>::denorm_min())
        return std::hypot(point.X - start.X, point.Y - start.Y);
    // Clamping keeps the nearest point on the segment: from (0,0) to (10,0), the point (13,4) has
    // t = 1.3, cut to 1, and the distance is 5.
    const double t = std::clamp(((point.X - start.X) * dx + (point.Y - start.Y) * dy) / lengthSquared, 0.0, 1.0);
    return std::hypot(point.X - (start.X + t * dx), point.Y - (start.Y + t * dy));
}

TextTransformHandle HitTestTextTransform(PointD pointer, const std::array<PointD, 4>& corners, PointD rotateCenter) {
    static constexpr TextTransformHandle CornerHandles[] = {TextTransformHandle::TopLeft, TextTransformHandle::TopRight,
                                                            TextTransformHandle::BottomRight,
                                                            TextTransformHandle::BottomLeft};
    for (size_t i = 0; i < corners.size(); ++i)
        if (std::fabs(pointer.X - corners[i].X) <= TextHandleHalfPx &&
            std::fabs(pointer.Y - corners[i].Y) <= TextHandleHalfPx)
            return CornerHandles[i];
    // Compared squared, without a root: 56.25 is 7.5 times 7.5.
    const double rx = pointer.X - rotateCenter.X, ry = pointer.Y - rotateCenter.Y;
    if (rx * rx + ry * ry <= 56.25) return TextTransformHandle::Rotate;
    for (size_t i = 0; i < corners.size(); ++i)
        if (DistanceToSegment(pointer, corners[i], corners[(i + 1) % corners.size()]) <= 6)
            return TextTransformHandle::Move;
    return TextTransformHandle::None;
}

PointD GetTextScaleHandle(const std::array<PointD, 4>& corners, TextTransformHandle handle) {
    const int32_t i = CornerOf(handle);
    return i < 0 ? Mid(corners[0], corners[2]) : corners[static_cast<size_t>(i)];
}

PointD GetTextScaleAnchor(const std::array<PointD, 4>& corners, TextTransformHandle handle) {
    const int32_t i = CornerOf(handle);
    // Two steps round the frame is the opposite corner: TopRight is 1, so the anchor is 3,
    // BottomLeft.
    return i < 0 ? Mid(corners[0], corners[2]) : corners[static_cast<size_t>((i + 2) % 4)];
}

PointD MapTextOverlayPoint(PointD point, PointD sourceCenter, PointD targetCenter, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    const double dx = point.X - sourceCenter.X, dy = point.Y - sourceCenter.Y;
    return {targetCenter.X + c * dx - s * dy, targetCenter.Y + s * dx + c * dy};
}

TextPlacement ComputeTextTransform(const TextTransformSession& session, PointD pointer, KeyModifiers modifiers) {
    TextPlacement out{session.X, session.Y, session.Size, session.Angle};
    switch (session.Handle) {
        case TextTransformHandle::Move:
            out.X += static_cast<float>(pointer.X - session.StartDocument.X);
            out.Y += static_cast<float>(pointer.Y - session.StartDocument.Y);
            break;
        case TextTransformHandle::Rotate: {
            // The session's starting angle is subtracted, so a grab away from the handle's middle
            // does not make the text jump.
            const double now = std::atan2(pointer.Y - session.Center.Y, pointer.X - session.Center.X);
            out.Angle += static_cast<float>((now - session.RotationRadians) * 180 / std::numbers::pi);
            // Snaps the resulting angle, not the turn: 37 degrees becomes 30 and 38 becomes 45.
            if (HasAny(modifiers, KeyModifiers::Shift)) out.Angle = std::nearbyint(out.Angle / 15) * 15;
            break;
        }
        case TextTransformHandle::TopLeft:
        case TextTransformHandle::TopRight:
        case TextTransformHandle::BottomRight:
        case TextTransformHandle::BottomLeft: {
            const double vx = session.ScaleHandle.X - session.ScaleAnchor.X;
            const double vy = session.ScaleHandle.Y - session.ScaleAnchor.Y;
            // Divided by the diagonal's squared length, this is 1 at the grabbed corner. With the
            // anchor at (0,0) and the corner at (100,50), a pointer at (200,100) gives 25000 /
            // 12500 = 2, so size 24 becomes 48.
            const double dot = (pointer.X - session.ScaleAnchor.X) * vx + (pointer.Y - session.ScaleAnchor.Y) * vy;
            const auto factor = std::max(0.02f, static_cast<float>(dot / std::max(1.0, vx * vx + vy * vy)));
            out.Size = std::clamp(factor * session.Size, 1.0f, 512.0f);
            break;
        }
        case TextTransformHandle::None: break;
    }
    return out;
}

}  // namespace zamo::TextOverlayGeometry
