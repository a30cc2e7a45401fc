#include "svg/SvgSceneHitTest.h"

#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "svg/PathHitTest.h"

namespace zamo::svg::SvgSceneHitTest {

namespace {

constexpr float kCircle = 0.5522847f;

SvgSubPath Polygon(const std::vector<SvgPoint>& points, bool closed) {
    std::vector<SvgPathNode> nodes;
    nodes.reserve(points.size());
    for (const SvgPoint p : points) nodes.push_back(SvgPathNode::Corner(p.X, p.Y));
    SvgSubPath s;
    s.Nodes = MakeList(std::move(nodes));
    s.Closed = closed;
    return s;
}

SvgSubPath EllipseOutline(float cx, float cy, float rx, float ry) {
    const float kx = kCircle * rx, ky = kCircle * ry;
    SvgSubPath s;
    s.Nodes = MakeList(std::vector<SvgPathNode>{
        SvgPathNode::Smooth(cx, cy - ry, cx - kx, cy - ry, cx + kx, cy - ry),
        SvgPathNode::Smooth(cx + rx, cy, cx + rx, cy - ky, cx + rx, cy + ky),
        SvgPathNode::Smooth(cx, cy + ry, cx + kx, cy + ry, cx - kx, cy + ry),
        SvgPathNode::Smooth(cx - rx, cy, cx - rx, cy + ky, cx - rx, cy - ky),
    });
    s.Closed = true;
    return s;
}

// The local box and outline of a shape; false when it has nothing to hit.
bool Outline(const SvgSceneNode& n, SvgBounds& box, std::vector<SvgSubPath>& outline) {
    switch (n.Kind()) {
        case SvgElementKind::Path: {
            const auto& subPaths = *static_cast<const SvgPathSceneNode&>(n).Path->SubPaths;
            if (subPaths.empty()) return false;
            box = SvgGeometry::GetBounds(subPaths);
            if (box == SvgBounds{}) return false;
            outline = subPaths;
            return true;
        }
        case SvgElementKind::Rect: {
            const auto& r = static_cast<const SvgRectSceneNode&>(n);
            box = {r.X, r.Y, r.X + r.Width, r.Y + r.Height};
            outline = {Polygon(
                {{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}}, true)};
            return true;
        }
        case SvgElementKind::Circle:
        case SvgElementKind::Ellipse: {
            float cx, cy, rx, ry;
            if (n.Kind() == SvgElementKind::Circle) {
                const auto& c = static_cast<const SvgCircleSceneNode&>(n);
                cx = c.CenterX, cy = c.CenterY, rx = ry = std::fabs(c.Radius);
            } else {
                const auto& e = static_cast<const SvgEllipseSceneNode&>(n);
                cx = e.CenterX, cy = e.CenterY, rx = std::fabs(e.RadiusX), ry = std::fabs(e.RadiusY);
            }
            if (rx == 0 || ry == 0) return false;
            box = {cx - rx, cy - ry, cx + rx, cy + ry};
            outline = {EllipseOutline(cx, cy, rx, ry)};
            return true;
        }
        case SvgElementKind::Line: {
            const auto& l = static_cast<const SvgLineSceneNode&>(n);
            box = {std::min(l.X1, l.X2), std::min(l.Y1, l.Y2), std::max(l.X1, l.X2), std::max(l.Y1, l.Y2)};
            outline = {Polygon({{l.X1, l.Y1}, {l.X2, l.Y2}}, false)};
            return true;
        }
        case SvgElementKind::Polyline:
        case SvgElementKind::Polygon: {
            const auto& p = static_cast<const SvgPolySceneNode&>(n);
            if (p.Points->size() < 2) return false;
            SvgBoundsBuilder b;
            for (const SvgPoint q : *p.Points) b.Include(q);
            box = b.Result();
            outline = {Polygon(*p.Points, p.Closed)};
            return true;
        }
        default: return false;
    }
}

// Tests shape `n` at local point p; `tolerance` and the reported distance
// are local lengths.
bool TestGeometry(const SvgSceneNode& n, SvgPoint p, float tolerance, bool& onOutline, float& distance) {
    SvgBounds box;
    std::vector<SvgSubPath> outline;
    if (!Outline(n, box, outline)) return false;
    if (p.X < box.MinX - tolerance || p.X > box.MaxX + tolerance || p.Y < box.MinY - tolerance ||
        p.Y > box.MaxY + tolerance)
        return false;
    const auto segment = PathHitTest::HitTestSegment(outline, p, std::numeric_limits<float>::infinity());
    const float d = segment.Found ? segment.Distance : std::numeric_limits<float>::infinity();
    if (d <= tolerance) {
        onOutline = true;
        distance = d;
        return true;
    }
    if (n.Style.Fill.Kind != SvgPaintKind::None && PathHitTest::FillContains(outline, n.Style.FillRule, p)) {
        onOutline = false;
        distance = 0;
        return true;
    }
    return false;
}

}  // namespace

SvgSceneHit HitTestObject(const std::shared_ptr<const SvgSceneDocument>& document, SvgPoint point, float tolerance) {
    if (!document) throw ArgumentNullError("document");
    SvgSceneHit best;
    if (!std::isfinite(point.X) || !std::isfinite(point.Y)) return best;
    struct Item {
        const SvgSceneNode* node;
        SvgMatrix parent;
        int depth;
    };
    // Pre-order with an explicit stack: only groups hold children and only
    // shapes are tested, so this meets the shapes in document order.
    std::vector<Item> stack{{document->Root.get(), SvgMatrix::Identity(), 0}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const SvgSceneNode& n = *item.node;
        if (!n.Visible || n.AuthoredHidden) continue;
        const SvgMatrix m = item.parent * n.Transform;
        const auto& children = *n.Children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({it->get(), m, item.depth + 1});
        if (!n.HasEditableGeometry()) continue;
        const float det = m.Determinant();
        if (!(std::fabs(det) >= 1e-12f)) continue;
        // The tolerance is a scene length: measure it in the shape's own
        // units through the mean scale of the inverse, and report the
        // distance back in scene units.
        const float scale = std::sqrt(std::fabs(det));
        bool onOutline = false;
        float distance = 0;
        if (!TestGeometry(n, m.Invert().Apply(point), tolerance / scale, onOutline, distance)) continue;
        if (best.Found && best.Depth > item.depth) continue;
        best = {true, n.NodeId, item.depth, onOutline, distance * scale};
    }
    return best;
}

}  // namespace zamo::svg::SvgSceneHitTest
