/*
 * Converts each kind of vector shape into point lists in layer coordinates, and computes the
 * rectangles that shapes cover. OutlinePoints builds a Frame from the shape's box and picks a
 * builder by type; rotation is applied exactly once at most, either by the shared lambda or inside
 * the builder. RenderedBounds measures the outline or the rotated box corners through Extent, and
 * LayerPaintedBounds widens that by the label, or uses the routed path for a connector.
 */
#include "vector/ShapeOutlines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Errors.h"
#include "vector/FlowchartOps.h"
#include "vector/ShapeLabels.h"
#include "vector/ShapePoints.h"
#include "vector/SvgPathBridge.h"
#include "vector/SvgSceneCache.h"

namespace zamo::vector::VectorOps {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The shape's box with its corners put in order, plus the values derived from it. X1 = 30, X2 =
// 10, Y1 = 0, Y2 = 50 give L = 10, R = 30, W = 20, H = 50 and Rho = 10, half the shorter side.
// Fields are initialised in the order they are declared, so W, H and the centre must stay after
// the four edges they read.
struct Frame {
    float L, T, R, B, W, H, Cx, Cy, Rho, Angle;

    explicit Frame(const VectorShapeBase& s)
        : L(std::min(s.X1, s.X2)),
          T(std::min(s.Y1, s.Y2)),
          R(std::max(s.X1, s.X2)),
          B(std::max(s.Y1, s.Y2)),
          W(R - L),
          H(B - T),
          Cx((L + R) / 2.0f),
          Cy((T + B) / 2.0f),
          Rho(std::min(W, H) / 2.0f),
          Angle(s.Angle) {}

    PointF Rotated(float x, float y) const { return RotatePoint(x, y, Cx, Cy, Angle); }
    void Rotate(PointList& points) const {
        for (PointF& p : points) p = Rotated(p.X, p.Y);
    }
};

// n points at angles i * 2pi / n - pi/2 about the centre, radius by index.
template <typename RadiusOf>
PointList Radial(const Frame& f, uint32_t n, RadiusOf radiusOf) {
    PointList points;
    points.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        // The quarter turn back puts point 0 straight above the centre, since y grows downwards;
        // with n = 4 the points run top, right, bottom, left.
        const float a = static_cast<float>(i) * 2.0f * Pi / static_cast<float>(n) - Pi / 2.0f;
        const float r = radiusOf(i);
        points.push_back({f.Cx + r * std::cos(a), f.Cy + r * std::sin(a)});
    }
    return points;
}

// Works from the raw end points, not the ordered box, because the direction from the first to the
// second decides where the head goes. Every point is rotated here, so the caller must not rotate
// the result again.
Outline ArrowOutline(const ArrowShape& s, const Frame& f) {
    const float a = std::atan2(s.Y2 - s.Y1, s.X2 - s.X1);
    const float stroke = s.Stroke * (s.Thick ? 2.5f : 1.8f);
    // The head scales with the stroke: a Stroke of 4 that is not thick gives a shaft 7.2 wide and
    // head sides 21.6 long, and a thick one 10 and 30.
    const float h = 3.0f * stroke;
    const float sixth = 0.5235988f;
    const PointF p = f.Rotated(s.X1, s.Y1);
    const PointF q = f.Rotated(s.X2, s.Y2);
    // The two rear corners of the head lie 30 degrees either side of the line back from the tip,
    // so the head's base is as wide as its sides are long.
    const PointF ha = f.Rotated(s.X2 - std::cos(a + sixth) * h, s.Y2 - std::sin(a + sixth) * h);
    const PointF hc = f.Rotated(s.X2 - std::cos(a - sixth) * h, s.Y2 - std::sin(a - sixth) * h);
    // The shaft ends at the middle of the head's base rather than at the tip, so its square end
    // does not show beside the point.
    const PointF m{(ha.X + hc.X) / 2.0f, (ha.Y + hc.Y) / 2.0f};
    Outline outline;
    const float dx = m.X - p.X;
    const float dy = m.Y - p.Y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // When the tail falls on the middle of the head's base there is no direction to take a normal
    // from, and dividing by the length would give non-finite points; the head is then the whole
    // outline.
    if (len > 1e-6f) {
        const PointF n{(stroke / 2.0f) * (-dy / len), (stroke / 2.0f) * (dx / len)};
        outline.push_back(
            {{p.X + n.X, p.Y + n.Y}, {m.X + n.X, m.Y + n.Y}, {m.X - n.X, m.Y - n.Y}, {p.X - n.X, p.Y - n.Y}});
    }
    outline.push_back({q, ha, hc});
    return outline;
}

// Samples a closed curve at 32 even steps. Step 0 is the notch at the top: the cosine terms give
// 13 - 5 - 2 - 1 = 5, so it lies 5/16 of the half height above the centre.
PointList HeartOutline(const Frame& f) {
    PointList points;
    points.reserve(32);
    for (int32_t i = 0; i < 32; ++i) {
        const float t = static_cast<float>(i) * 2.0f * Pi / 32.0f;
        const float s = std::sin(t);
        const float y =
            13.0f * std::cos(t) - 5.0f * std::cos(2.0f * t) - 2.0f * std::cos(3.0f * t) - std::cos(4.0f * t);
        points.push_back({f.Cx + s * s * s * f.W / 2.0f, f.Cy - (f.H / 2.0f) * y / 16.0f});
    }
    return points;
}

// Uses the corners as given, so swapping them mirrors the bolt. From (0, 0) to (100, 100) the
// points before rotation are (68, 0), (100, 28), (32, 45), (68, 55), (0, 72) and (32, 100). They
// come back already rotated.
PointList BoltOutline(const VectorShapeBase& s) {
    const float mx = (s.X1 + s.X2) / 2.0f;
    const float my = (s.Y1 + s.Y2) / 2.0f;
    const float gx = 0.18f * (s.X2 - s.X1);
    const float gy = 0.28f * (s.Y2 - s.Y1);
    const float dy = 0.05f * (s.Y2 - s.Y1);
    PointList points{{mx + gx, s.Y1},    {s.X2, s.Y1 + gy}, {mx - gx, my - dy},
                     {mx + gx, my + dy}, {s.X1, s.Y2 - gy}, {mx - gx, s.Y2}};
    for (PointF& p : points) p = RotatePoint(p.X, p.Y, mx, my, s.Angle);
    return points;
}

// Both bars are as wide as half the shorter side, so they stay equal in a box that is not square:
// 100 x 60 gives a = 15 and bars 30 wide that reach the box edges.
PointList CrossOutline(const Frame& f) {
    const float a = std::min(f.W, f.H) / 4.0f;
    const float cx = f.Cx, cy = f.Cy;
    return {{cx - a, f.T}, {cx + a, f.T}, {cx + a, cy - a}, {f.R, cy - a}, {f.R, cy + a}, {cx + a, cy + a},
            {cx + a, f.B}, {cx - a, f.B}, {cx - a, cy + a}, {f.L, cy + a}, {f.L, cy - a}, {cx - a, cy - a}};
}

// Each axis scales by its own side, so a stretched box stretches the arms. In an 80 x 80 box the
// arms are 20 wide and narrow to a point over their last 12 pixels.
PointList Arrow4Outline(const Frame& f) {
    const float ax = f.W / 8.0f, ay = f.H / 8.0f, tx = 0.15f * f.W, ty = 0.15f * f.H;
    const float cx = f.Cx, cy = f.Cy;
    return {{cx - ax, cy - ay}, {cx - ax, f.T + ty}, {cx, f.T}, {cx + ax, f.T + ty},
            {cx + ax, cy - ay}, {f.R - tx, cy - ay}, {f.R, cy}, {f.R - tx, cy + ay},
            {cx + ax, cy + ay}, {cx + ax, f.B - ty}, {cx, f.B}, {cx - ax, f.B - ty},
            {cx - ax, cy + ay}, {f.L + tx, cy + ay}, {f.L, cy}, {f.L + tx, cy - ay}};
}

// The corners go in as given and the points come back rotated about them, so callers use the
// result as it is.
Outline SvgOutline(const SvgShape& s) {
    try {
        Outline outline = SvgPathBridge::ToPoints(s.Svg, 0, s.X1, s.Y1, s.X2, s.Y2);
        RotateSvgPoints(outline, s.X1, s.Y1, s.X2, s.Y2, s.Angle);
        return outline;
    } catch (const FormatError&) {
        // Path text that cannot be parsed counts as a shape without an outline; other kinds of
        // error still reach the caller.
        return {};
    }
}

// A running bounding box. It starts inside out, so the first finite point sets all four sides.
struct Extent {
    float MinX = INFINITY, MinY = INFINITY, MaxX = -INFINITY, MaxY = -INFINITY;
    bool Finite = true;

    void Add(const PointF& p) {
        // The flag is needed because std::min and std::max keep the old value when the new one is
        // NaN; without it a NaN point would vanish from the box unnoticed.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) Finite = false;
        MinX = std::min(MinX, p.X);
        MinY = std::min(MinY, p.Y);
        MaxX = std::max(MaxX, p.X);
        MaxY = std::max(MaxY, p.Y);
    }
    void Add(const Outline& outline) {
        for (const PointList& list : outline)
            for (const PointF& p : list) Add(p);
    }
    // With no points added the minimum is still above the maximum and there is no box. A single
    // point gives a box of zero size, which is valid.
    std::optional<ShapeBox> Box() const {
        if (!Finite || !(MinX <= MaxX) || !(MinY <= MaxY)) return std::nullopt;
        return ShapeBox{MinX, MinY, MaxX, MaxY};
    }
};

}  // namespace

// The result holds one or more lists, or none when the shape has nothing to outline. Points are
// final layer coordinates.
Outline OutlinePoints(const VectorShape& shape) {
    const VectorShapeBase& base = ShapeBase(shape);
    const Frame f(base);
    const auto rotated = [&](PointList points) {
        f.Rotate(points);
        return Outline{std::move(points)};
    };
    return std::visit(
        [&]<typename S>(const S& s) -> Outline {
            // A connector is only the straight line between its ends here; its routed path is used
            // in LayerPaintedBounds.
            if constexpr (std::is_same_v<S, LineShape> || std::is_same_v<S, ConnectorShape>) {
                return rotated({{s.X1, s.Y1}, {s.X2, s.Y2}});
            } else if constexpr (std::is_same_v<S, RectShape>) {
                // Limiting the radius to half of each side keeps neighbouring corners from
                // overlapping: radius 15 in a 40 x 20 box becomes 10. A radius of zero or less
                // gives plain corners.
                const float r = std::min({s.Radius, f.W / 2.0f, f.H / 2.0f});
                if (r > 0.0f) return rotated(GetRoundedRectPts(f.L, f.T, f.R, f.B, r));
                return rotated({{f.L, f.T}, {f.R, f.T}, {f.R, f.B}, {f.L, f.B}});
            } else if constexpr (std::is_same_v<S, CircleShape>) {
                return rotated(GetEllipsePts(f.Cx, f.Cy, f.W / 2.0f, f.H / 2.0f));
            } else if constexpr (std::is_same_v<S, ArrowShape>) {
                return ArrowOutline(s, f);
            } else if constexpr (std::is_same_v<S, StarShape>) {
                if (s.Points == 0) return {};
                // The limit is applied before doubling, so a huge point count cannot overflow.
                // Five points give ten vertices, the even ones on the outer radius and the odd
                // ones on the inner.
                const uint32_t n = std::min(s.Points, MaxOutlineVertices / 2) * 2;
                const float inner = f.Rho * std::max(0.1f, s.InnerRadius);
                return rotated(Radial(f, n, [&](uint32_t i) { return i % 2 == 0 ? f.Rho : inner; }));
            } else if constexpr (std::is_same_v<S, PolygonShape>) {
                // Fewer than three sides would enclose nothing, so 0, 1 and 2 all become a
                // triangle.
                const uint32_t n = std::clamp(s.Sides, 3u, MaxOutlineVertices);
                return rotated(Radial(f, n, [&](uint32_t) { return f.Rho; }));
            } else if constexpr (std::is_same_v<S, RhombusShape>) {
                return rotated({{f.Cx, f.T}, {f.R, f.Cy}, {f.Cx, f.B}, {f.L, f.Cy}});
            } else if constexpr (std::is_same_v<S, CylinderShape>) {
                // Half the height of each end ellipse. In a box 100 high the ellipses are centred
                // 10 from the top and bottom and so touch its edges, while the body spans 10 to
                // 90.
                const float e = f.H / 10.0f;
                PointList ends = GetEllipsePts(f.Cx, f.T + e, f.W / 2.0f, e);
                const PointList bottom = GetEllipsePts(f.Cx, f.B - e, f.W / 2.0f, e);
                // Both ellipses share the first list, the top one's points before the bottom
                // one's; the body is the second list.
                ends.insert(ends.end(), bottom.begin(), bottom.end());
                PointList body{{f.L, f.T + e}, {f.L, f.B - e}, {f.R, f.B - e}, {f.R, f.T + e}};
                f.Rotate(ends);
                f.Rotate(body);
                return {std::move(ends), std::move(body)};
            } else if constexpr (std::is_same_v<S, HeartShape>) {
                return rotated(HeartOutline(f));
            } else if constexpr (std::is_same_v<S, BubbleShape>) {
                return rotated(GetBubblePts(f.Cx, f.Cy, f.W / 2.0f, f.H / 2.0f));
            } else if constexpr (std::is_same_v<S, GearShape>) {
                // Sixteen alternating radii make eight teeth: with Rho = 50 the points lie at 45
                // and 30 from the centre, and the hub has radius 12.5. The hub stays a list of its
                // own, after the teeth.
                PointList teeth = Radial(f, 16, [&](uint32_t i) { return (i % 2 == 0 ? 0.9f : 0.6f) * f.Rho; });
                PointList hub = GetEllipsePts(f.Cx, f.Cy, 0.25f * f.Rho, 0.25f * f.Rho);
                f.Rotate(teeth);
                f.Rotate(hub);
                return {std::move(teeth), std::move(hub)};
            } else if constexpr (std::is_same_v<S, CrossShape>) {
                return rotated(CrossOutline(f));
            } else if constexpr (std::is_same_v<S, CrescentShape>) {
                return rotated(GetCrescentPts(f.Cx, f.Cy, f.W / 2.0f, f.H / 2.0f));
            } else if constexpr (std::is_same_v<S, BoltShape>) {
                return {BoltOutline(s)};
            } else if constexpr (std::is_same_v<S, Arrow4Shape>) {
                return rotated(Arrow4Outline(f));
            } else if constexpr (std::is_same_v<S, SvgShape>) {
                return SvgOutline(s);
            } else if constexpr (std::is_same_v<S, FreePathShape>) {
                // A path needs two points to have a segment. Its points are returned as stored,
                // without applying the shape's angle.
                if (s.Pts.size() < 2) return {};
                return {s.Pts};
            } else if constexpr (std::is_same_v<S, FlowchartNodeShape>) {
                PointList points = FlowchartOps::FlowchartNodeOutline(s);
                if (points.size() < 3) return {};
                const float mx = (s.X1 + s.X2) / 2.0f;
                const float my = (s.Y1 + s.Y2) / 2.0f;
                for (PointF& p : points) p = RotatePoint(p.X, p.Y, mx, my, s.Angle);
                return {std::move(points)};
            } else {
                // A shape type without a branch above ends here and has an empty outline; a newly
                // added type compiles without any warning of that from this code.
                return {};
            }
        },
        shape);
}

// Gives no value when there is nothing to measure or a coordinate is not finite, so callers must
// not read that as an empty rectangle at the origin.
std::optional<ShapeBox> RenderedBounds(const VectorShape& shape) {
    Extent extent;
    if (const auto* svg = std::get_if<SvgShape>(&shape)) {
        // The flattened path and, for a shape with a scene, what the
        // placed scene paints.
        extent.Add(SvgOutline(*svg));
        if (const std::optional<ShapeBox> scene = ScenePaintedBounds(*svg)) {
            // Two opposite corners are enough to widen the extent by the whole scene rectangle.
            extent.Add(PointF{scene->X1, scene->Y1});
            extent.Add(PointF{scene->X2, scene->Y2});
        }
        return extent.Box();
    }
    if (const auto* path = std::get_if<FreePathShape>(&shape)) {
        // Unlike the outline, this accepts a path of one point and gives it a box of zero size.
        for (const PointF& p : path->Pts) extent.Add(p);
        return extent.Box();
    }
    const ShapeBox box = VectorShapeExtensions::NormalizedBounds(shape);
    if (!std::isfinite(box.X1) || !std::isfinite(box.Y1) || !std::isfinite(box.X2) || !std::isfinite(box.Y2))
        return std::nullopt;
    // The box corners are rotated and enclosed in an upright rectangle: a 100 x 20 box at the
    // origin turned by a quarter covers x 40 to 60 and y -40 to 60.
    const Frame f(ShapeBase(shape));
    if (std::holds_alternative<BubbleShape>(shape)) {
        PointList points = GetBubblePts(f.Cx, f.Cy, f.W / 2.0f, f.H / 2.0f);
        f.Rotate(points);
        extent.Add(Outline{std::move(points)});
        return extent.Box();
    }
    for (const PointF& corner : {PointF{f.L, f.T}, PointF{f.R, f.T}, PointF{f.R, f.B}, PointF{f.L, f.B}})
        extent.Add(f.Rotated(corner.X, corner.Y));
    // An arrow's head reaches sideways past its box; a region redraw that
    // left it out would leave stale head pixels behind.
    if (std::holds_alternative<ArrowShape>(shape)) extent.Add(OutlinePoints(shape));
    return extent.Box();
}

// Covers the shape together with its label. The other shapes are passed on for routing and matter
// only for a connector.
std::optional<ShapeBox> LayerPaintedBounds(const VectorShape& shape, std::span<const VectorShape> shapes) {
    std::optional<ShapeBox> box;
    if (const auto* connector = std::get_if<ConnectorShape>(&shape)) {
        ShapeBox route{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const PointF& p : FlowchartOps::GenerateConnectorRoute(*connector, shapes)) {
            // One bad route point discards the whole result, label included, rather than giving a
            // box that covers only part of the route.
            if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return std::nullopt;
            route = {std::min(route.X1, p.X), std::min(route.Y1, p.Y), std::max(route.X2, p.X),
                     std::max(route.Y2, p.Y)};
        }
        // The longest marker (the diamond at size 12) reaches 14.4 behind its
        // tip.
        constexpr float Marker = 14.4f;
        // The margin goes on all four sides because a marker may point in any direction: a route
        // from x = 10 to 50 gives -4.4 to 64.4.
        box = ShapeBox{route.X1 - Marker, route.Y1 - Marker, route.X2 + Marker, route.Y2 + Marker};
    } else {
        box = RenderedBounds(shape);
    }
    if (!box) return std::nullopt;
    // The label is not clipped to the shape, so long text on a narrow shape can widen the box on
    // both sides.
    if (const std::optional<ShapeBox> label = LabelBounds(shape))
        box = ShapeBox{std::min(box->X1, label->X1), std::min(box->Y1, label->Y1), std::max(box->X2, label->X2),
                       std::max(box->Y2, label->Y2)};
    return box;
}

}  // namespace zamo::vector::VectorOps
