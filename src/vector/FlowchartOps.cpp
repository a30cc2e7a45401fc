/*
 * Computes the geometry of flowcharts as point lists: node outlines, connector routes and the
 * markers at their ends. A route starts by resolving both ends of the connector, each to a port of
 * the shape it is linked to or to the connector's own coordinates, and then joins them in the
 * chosen routing style. Ports are turned by the shape's angle, whereas outlines and detail lines
 * are given for the unrotated box. Nothing is stored between calls, so a route follows the shapes
 * passed in.
 */
#include "vector/FlowchartOps.h"

#include <cmath>
#include <numbers>

#include "document/VectorShapeExtensions.h"
#include "vector/ShapePoints.h"

namespace zamo::vector::FlowchartOps {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

struct Box {
    float L, T, R, B, W, H, Cx, Cy;
};

Box BoxOf(const VectorShape& shape) {
    const ShapeBox b = VectorShapeExtensions::NormalizedBounds(shape);
    return {b.X1, b.Y1, b.X2, b.Y2, b.X2 - b.X1, b.Y2 - b.Y1, (b.X1 + b.X2) / 2.0f, (b.Y1 + b.Y2) / 2.0f};
}

// Goes round the corners from top right through bottom right and bottom left to top left, six
// points each in steps of 15 degrees. A quarter's closing angle is not emitted; the next corner
// starts at that angle about its own centre.
PointList GetRoundedRectPoints(float l, float t, float r, float b, float rho) {
    PointList points;
    points.reserve(24);
    const std::array<PointF, 4> centres{PointF{r - rho, t + rho}, PointF{r - rho, b - rho}, PointF{l + rho, b - rho},
                                        PointF{l + rho, t + rho}};
    for (size_t corner = 0; corner < 4; ++corner) {
        const float start = -Pi / 2.0f + static_cast<float>(corner) * (Pi / 2.0f);
        for (int32_t j = 0; j < 6; ++j) {
            const float a = start + (Pi / 2.0f) * static_cast<float>(j) / 6.0f;
            points.push_back({centres[corner].X + rho * std::cos(a), centres[corner].Y + rho * std::sin(a)});
        }
    }
    return points;
}

// The lower edge runs from right to left as three half waves on a sloping line. In a box from 0 to
// 100 in height it starts at 90 on the right and ends at 100 on the left, where the sine is back
// at zero.
PointList DocumentOutline(const Box& b) {
    const float base = b.B - 0.1f * b.H;
    PointList points{{b.L, b.T}, {b.R, b.T}, {b.R, base}};
    points.reserve(21);
    for (int32_t i = 0; i <= 17; ++i) {
        const float f = static_cast<float>(i) / 17.0f;
        points.push_back({b.R - f * b.W, base + f * 0.1f * b.H + 0.08f * b.H * std::sin(3.0f * Pi * f)});
    }
    return points;
}

// Two half ellipses, the upper from left to right and the lower from right to left, so that
// joining them in order draws the straight sides. Dividing by 19 puts a point on both ends of each
// arc. At height 100 the radius r is 20, and the sides run from 20 to 80 below the top.
PointList DatabaseOutline(const Box& b) {
    const float r = 0.2f * b.H;
    PointList points;
    points.reserve(40);
    for (int32_t i = 0; i < 20; ++i) {
        const float a = Pi + Pi * static_cast<float>(i) / 19.0f;
        points.push_back({b.Cx + std::cos(a) * b.W / 2.0f, b.T + r + std::sin(a) * r});
    }
    for (int32_t j = 0; j < 20; ++j) {
        const float a = Pi * static_cast<float>(j) / 19.0f;
        points.push_back({b.Cx + std::cos(a) * b.W / 2.0f, b.B - r + std::sin(a) * r});
    }
    return points;
}

// The radius m is held to half the width as well as half the height, so the arc never reaches left
// of the centre. A box 100 wide and 60 high gets m = 30: a flat top up to x = 70, then the half
// circle.
PointList DelayOutline(const Box& b) {
    const float m = std::min(b.W / 2.0f, b.H / 2.0f);
    PointList points{{b.L, b.T}, {b.R - m, b.T}};
    points.reserve(15);
    for (int32_t i = 0; i < 12; ++i) {
        const float a = -Pi / 2.0f + Pi * static_cast<float>(i) / 11.0f;
        points.push_back({b.R - m + std::cos(a) * m, b.Cy + std::sin(a) * m});
    }
    points.push_back({b.L, b.B});
    return points;
}

// Steps over at the middle x: (0, 0) to (10, 4) goes through (5, 0) and (5, 4). Ends that already
// share an x or a y, within 0.001, get one straight line, which avoids legs of almost no length.
PointList GenerateOrthogonalRoute(PointF s, PointF t) {
    if (std::fabs(s.X - t.X) >= 0.001f && std::fabs(s.Y - t.Y) >= 0.001f) {
        const float mx = (s.X + t.X) / 2.0f;
        return {s, {mx, s.Y}, {mx, t.Y}, t};
    }
    return {s, t};
}

// A cubic Bézier curve sampled at 17 points. The control points sit about a third and two thirds
// of the way across at the heights of s and t, so the curve leaves and arrives horizontally.
PointList GenerateSmoothRoute(PointF s, PointF t) {
    const PointF p1{s.X + 0.333f * (t.X - s.X), s.Y};
    const PointF p2{s.X + 0.667f * (t.X - s.X), t.Y};
    PointList points;
    points.reserve(17);
    for (int32_t i = 0; i <= 16; ++i) {
        const float u = static_cast<float>(i) / 16.0f;
        const float v = 1.0f - u;
        // The four weights add up to 1; halfway, at u = 0.5, they are 1/8, 3/8, 3/8 and 1/8.
        const float a = v * v * v;
        const float b = 3.0f * v * v * u;
        const float c = 3.0f * v * u * u;
        const float d = u * u * u;
        points.push_back({a * s.X + b * p1.X + c * p2.X + d * t.X, a * s.Y + b * p1.Y + c * p2.Y + d * t.Y});
    }
    // The curve's ends are its end points exactly, whatever the rounding.
    points.front() = s;
    points.back() = t;
    return points;
}

}  // namespace

// Picks the middle of a side of the unrotated box, then turns it about the box's centre by the
// shape's angle. A port value outside the four sides gives the centre itself.
PointF ResolvePort(const VectorShape& shape, VectorPortKind port) {
    const Box b = BoxOf(shape);
    PointF p{b.Cx, b.Cy};
    switch (port) {
        case VectorPortKind::Top: p = {b.Cx, b.T}; break;
        case VectorPortKind::Right: p = {b.R, b.Cy}; break;
        case VectorPortKind::Bottom: p = {b.Cx, b.B}; break;
        case VectorPortKind::Left: p = {b.L, b.Cy}; break;
    }
    return VectorOps::RotatePoint(p.X, p.Y, b.Cx, b.Cy, ShapeBase(shape).Angle);
}

const VectorShape* FindShapeById(std::span<const VectorShape> shapes, const Guid& id) {
    for (const VectorShape& shape : shapes)
        if (ShapeBase(shape).ShapeId == id) return &shape;
    return nullptr;
}

PointF ResolveEndpoint(const ConnectorShape& connector, bool isTarget, std::span<const VectorShape> shapes) {
    const ConnectorEndpoint& end = isTarget ? connector.Target : connector.Source;
    // A default Guid means the end is not linked. A link whose shape is not in the list falls
    // through to the connector's own coordinates, so the end still has a place.
    if (end.TargetShapeId != Guid{})
        if (const VectorShape* shape = FindShapeById(shapes, end.TargetShapeId)) return ResolvePort(*shape, end.Port);
    return isTarget ? PointF{connector.X2, connector.Y2} : PointF{connector.X1, connector.Y1};
}

NearestPort FindNearestPort(std::span<const VectorShape> shapes, float x, float y, const Guid& excludedId,
                            float radius) {
    // Distances are compared squared, which saves the root: with radius 10 the limit is 100, and a
    // port 6 across and 8 down is just accepted.
    float best = radius * radius;
    NearestPort result;
    for (const VectorShape& shape : shapes) {
        if (std::holds_alternative<ConnectorShape>(shape) || std::holds_alternative<FreePathShape>(shape)) continue;
        // A default excludedId excludes nothing, not even a shape whose own id is the default.
        if (excludedId != Guid{} && ShapeBase(shape).ShapeId == excludedId) continue;
        for (const VectorPortKind port :
             {VectorPortKind::Top, VectorPortKind::Right, VectorPortKind::Bottom, VectorPortKind::Left}) {
            const PointF p = ResolvePort(shape, port);
            const float d = (p.X - x) * (p.X - x) + (p.Y - y) * (p.Y - y);
            // Being inclusive, the test lets the later candidate win a tie, so of two ports at the
            // same spot the one from the shape further on in the list is returned.
            if (d <= best) {
                best = d;
                result = {true, &shape, port, p.X, p.Y};
            }
        }
    }
    return result;
}

// Points follow the edge in order, without repeating the first at the end; whoever draws the
// outline has to close it.
PointList FlowchartNodeOutline(const FlowchartNodeShape& node) {
    const Box b = BoxOf(node);
    switch (node.Kind) {
        // Half the shorter side as radius makes the two short ends full half circles, a pill
        // shape.
        case FlowchartNodeKind::StartEnd: return GetRoundedRectPoints(b.L, b.T, b.R, b.B, std::min(b.W, b.H) / 2.0f);
        case FlowchartNodeKind::Decision: return {{b.Cx, b.T}, {b.R, b.Cy}, {b.Cx, b.B}, {b.L, b.Cy}};
        case FlowchartNodeKind::InputOutput: {
            const float s = 0.15f * b.W;
            return {{b.L + s, b.T}, {b.R, b.T}, {b.R - s, b.B}, {b.L, b.B}};
        }
        case FlowchartNodeKind::Document: return DocumentOutline(b);
        case FlowchartNodeKind::Database: return DatabaseOutline(b);
        case FlowchartNodeKind::ManualInput: {
            const float s = 0.15f * b.H;
            return {{b.L + s, b.T}, {b.R - s, b.T}, {b.R, b.B}, {b.L, b.B}};
        }
        case FlowchartNodeKind::Preparation: {
            const float s = 0.2f * b.W;
            return {{b.L + s, b.T}, {b.R - s, b.T}, {b.R, b.Cy}, {b.R - s, b.B}, {b.L + s, b.B}, {b.L, b.Cy}};
        }
        case FlowchartNodeKind::Delay: return DelayOutline(b);
        case FlowchartNodeKind::Display: {
            const float s = 0.1f * b.W;
            return {{b.L + s, b.T}, {b.R, b.T}, {b.R - s, b.B}, {b.L, b.B}};
        }
        case FlowchartNodeKind::OffPageConnector: {
            const float y = b.B - 0.35f * b.H;
            return {{b.L, b.T}, {b.R, b.T}, {b.R, y}, {b.Cx, b.B}, {b.L, y}};
        }
        // Both kinds share the plain rectangle below; GetFlowchartDetailLines supplies the inner
        // lines that tell PredefinedProcess apart.
        case FlowchartNodeKind::Process:
        case FlowchartNodeKind::PredefinedProcess: break;
    }
    return {{b.L, b.T}, {b.R, b.T}, {b.R, b.B}, {b.L, b.B}};
}

// Two upright lines a fifth of the width in from each side: x = 40 and 160 for a box from 0 to
// 200. Like the outline, they ignore the shape's angle.
std::vector<DetailLine> GetFlowchartDetailLines(const FlowchartNodeShape& node) {
    if (node.Kind != FlowchartNodeKind::PredefinedProcess) return {};
    const Box b = BoxOf(node);
    const float left = b.L + 0.2f * b.W;
    const float right = b.R - 0.2f * b.W;
    return {{left, b.T, left, b.B}, {right, b.T, right, b.B}};
}

// Points run from source to target, and a routing other than the two cases gives the straight
// line.
PointList GenerateConnectorRoute(const ConnectorShape& connector, std::span<const VectorShape> shapes) {
    const PointF s = ResolveEndpoint(connector, false, shapes);
    const PointF t = ResolveEndpoint(connector, true, shapes);
    switch (connector.Routing) {
        case ConnectorRoutingKind::Orthogonal: return GenerateOrthogonalRoute(s, t);
        case ConnectorRoutingKind::Smooth: return GenerateSmoothRoute(s, t);
    }
    return {s, t};
}

PointList GenerateMarker(ConnectorMarkerKind kind, float tipX, float tipY, float dirX, float dirY, float size) {
    if (kind != ConnectorMarkerKind::OpenArrow && kind != ConnectorMarkerKind::FilledArrow &&
        kind != ConnectorMarkerKind::Diamond)
        return {};
    const float len = std::sqrt(dirX * dirX + dirY * dirY);
    // Without a usable direction there is no marker. The negated form rejects a NaN length too,
    // and the division below never sees a length near zero.
    if (!(len >= 1e-6f)) return {};
    const PointF u{dirX / len, dirY / len};
    const PointF n{-u.Y, u.X};
    const PointF tip{tipX, tipY};
    // Places a point by its distance back from the tip and to the side, both in units of size.
    // With the tip at (100, 50), direction (1, 0) and size 10, at(0.8, 0.5) is (92, 55).
    const auto at = [&](float along, float across) {
        return PointF{tip.X - along * size * u.X + across * size * n.X,
                      tip.Y - along * size * u.Y + across * size * n.Y};
    };
    switch (kind) {
        // The open arrow is a stroke with the tip in the middle; the other two start at the tip
        // and go round an outline. The filled arrow's third point, only 0.32 back, notches its
        // rear edge.
        case ConnectorMarkerKind::OpenArrow: return {at(0.8f, 0.5f), tip, at(0.8f, -0.5f)};
        case ConnectorMarkerKind::FilledArrow: return {tip, at(0.8f, 0.5f), at(0.32f, 0), at(0.8f, -0.5f)};
        // Only Diamond gets here, as the first test has returned for other kinds.
        default: return {tip, at(0.6f, 0.4f), at(1.2f, 0), at(0.6f, -0.4f)};
    }
}

}  // namespace zamo::vector::FlowchartOps
