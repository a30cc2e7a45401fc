#include "svg/SvgSceneHitTest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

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

// Tests shape `n` drawn under the world matrix `m` at the scene point p.
// The tolerance is a scene length: it is measured in the shape's own units
// through the mean scale of the inverse, and the distance is reported back
// in scene units. A collapsed matrix hits nothing.
bool TestShape(const SvgSceneNode& n, const SvgMatrix& m, SvgPoint p, float tolerance, bool& onOutline,
               float& distance) {
    const float det = m.Determinant();
    if (!(std::fabs(det) >= 1e-12f)) return false;
    const float scale = std::sqrt(std::fabs(det));
    if (!TestGeometry(n, m.Invert().Apply(p), tolerance / scale, onOutline, distance)) return false;
    distance *= scale;
    return true;
}

// Instances are picked through what they draw: the referenced node and its
// subtree, placed by the instance, nested instances followed up to the
// depth the renderer follows and never round a cycle.
class InstanceTester {
public:
    InstanceTester(const SvgSceneDocument& document, SvgPoint point, float tolerance)
        : document_(document), point_(point), tolerance_(tolerance) {}

    // The nearest outline distance (or 0 for a fill hit) of the content the
    // instance draws under `world` (the instance's own matrix).
    bool Test(const SvgUseSceneNode& use, const SvgMatrix& world, bool& onOutline, float& distance) {
        chain_.clear();
        found_ = false;
        Follow(use, world, 0);
        if (found_) onOutline = onOutline_, distance = distance_;
        return found_;
    }

private:
    static constexpr int MaxDepth = 32;
    // Nodes one query may visit inside instances: nested instances can
    // multiply what they draw exponentially.
    static constexpr int Budget = 200'000;

    const SvgSceneNode* FindById(const std::string& id) {
        if (!indexed_) {
            indexed_ = true;
            document_.Visit([&](const SvgSceneNode& n) {
                if (n.SvgId) index_.emplace(*n.SvgId, &n);
            });
        }
        const auto it = index_.find(id);
        return it == index_.end() ? nullptr : it->second;
    }

    void Follow(const SvgUseSceneNode& use, const SvgMatrix& world, int depth) {
        if (depth > MaxDepth || use.ReferenceId.empty() || use.ExternalHref) return;
        const SvgSceneNode* target = FindById(use.ReferenceId);
        if (!target || std::find(chain_.begin(), chain_.end(), use.ReferenceId) != chain_.end()) return;
        chain_.push_back(use.ReferenceId);
        // The definition itself may be hidden where it stands (a symbol);
        // what lies inside it is tested as drawn.
        Walk(*target, world * SvgMatrix{1, 0, 0, 1, use.X, use.Y}, depth, true);
        chain_.pop_back();
    }

    void Walk(const SvgSceneNode& n, const SvgMatrix& parent, int depth, bool top) {
        if ((found_ && !onOutline_) || ++visited_ > Budget) return;
        if (n.AuthoredHidden || (!top && !n.Visible)) return;
        const SvgMatrix m = parent * n.Transform;
        for (const auto& child : *n.Children) Walk(*child, m, depth, false);
        if (n.Kind() == SvgElementKind::Use) {
            Follow(static_cast<const SvgUseSceneNode&>(n), m, depth + 1);
            return;
        }
        bool outline = false;
        float d = 0;
        if (!n.HasEditableGeometry() || !TestShape(n, m, point_, tolerance_, outline, d)) return;
        // A fill hit beats every outline hit; of outline hits the nearest.
        if (!found_ || !outline || d < distance_) found_ = true, onOutline_ = outline, distance_ = d;
    }

    const SvgSceneDocument& document_;
    SvgPoint point_;
    float tolerance_;
    bool indexed_ = false;
    std::unordered_map<std::string, const SvgSceneNode*> index_;
    std::vector<std::string> chain_;
    bool found_ = false, onOutline_ = false;
    float distance_ = 0;
    int visited_ = 0;
};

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
    InstanceTester instances(*document, point, tolerance);
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const SvgSceneNode& n = *item.node;
        if (!n.Visible || n.AuthoredHidden) continue;
        const SvgMatrix m = item.parent * n.Transform;
        const auto& children = *n.Children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({it->get(), m, item.depth + 1});
        bool onOutline = false;
        float distance = 0;
        const bool hit = n.Kind() == SvgElementKind::Use
                             ? instances.Test(static_cast<const SvgUseSceneNode&>(n), m, onOutline, distance)
                             : n.HasEditableGeometry() && TestShape(n, m, point, tolerance, onOutline, distance);
        if (!hit || (best.Found && best.Depth > item.depth)) continue;
        best = {true, n.NodeId, item.depth, onOutline, distance};
    }
    return best;
}

}  // namespace zamo::svg::SvgSceneHitTest
