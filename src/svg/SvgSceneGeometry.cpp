/*
 * Computes axis-aligned boxes by feeding transformed points into a SvgBoundsBuilder. The subtree
 * functions share one walk, Bounds, which carries the accumulated matrix from parent to child; its
 * callers differ in whether invisible leaves count and whether texts are measured through a
 * callback. IncludeLocal supplies the points of a single shape. The boxes cover geometry without
 * strokes, so GetPaintedBounds adds a margin taken from MaxStrokeWidth.
 */
#include "svg/SvgSceneGeometry.h"

#include <cmath>
#include <limits>

namespace zamo::svg::SvgSceneGeometry {

namespace {

using Extent = SvgBoundsBuilder;

void IncludeLocal(const SvgSceneNode& n, const SvgMatrix& m, Extent& e) {
    // All four corners are mapped because two opposite ones no longer span the box under a
    // rotation: a unit square turned by 45 degrees reaches from about -0.71 to 0.71 in x, though
    // (0, 0) and (1, 1) both land on x = 0.
    auto box = [&](float x0, float y0, float x1, float y1) {
        e.Include(m.Apply({x0, y0}));
        e.Include(m.Apply({x1, y0}));
        e.Include(m.Apply({x1, y1}));
        e.Include(m.Apply({x0, y1}));
    };
    switch (n.Kind()) {
        case SvgElementKind::Path:
            for (const auto& s : *static_cast<const SvgPathSceneNode&>(n).Path->SubPaths)
                for (const auto& node : *s.Nodes) {
                    // A Bezier segment lies within the hull of its end and control points, so the
                    // box encloses the curve but can be larger than it.
                    e.Include(m.Apply(node.Point));
                    if (node.InControl) e.Include(m.Apply(*node.InControl));
                    if (node.OutControl) e.Include(m.Apply(*node.OutControl));
                }
            break;
        case SvgElementKind::Rect: {
            const auto& r = static_cast<const SvgRectSceneNode&>(n);
            box(r.X, r.Y, r.X + r.Width, r.Y + r.Height);
            break;
        }
        case SvgElementKind::Circle: {
            const auto& c = static_cast<const SvgCircleSceneNode&>(n);
            const float r = std::fabs(c.Radius);
            box(c.CenterX - r, c.CenterY - r, c.CenterX + r, c.CenterY + r);
            break;
        }
        case SvgElementKind::Ellipse: {
            const auto& c = static_cast<const SvgEllipseSceneNode&>(n);
            const float rx = std::fabs(c.RadiusX), ry = std::fabs(c.RadiusY);
            box(c.CenterX - rx, c.CenterY - ry, c.CenterX + rx, c.CenterY + ry);
            break;
        }
        case SvgElementKind::Line: {
            const auto& l = static_cast<const SvgLineSceneNode&>(n);
            e.Include(m.Apply({l.X1, l.Y1}));
            e.Include(m.Apply({l.X2, l.Y2}));
            break;
        }
        case SvgElementKind::Polyline:
        case SvgElementKind::Polygon:
            for (const auto& p : *static_cast<const SvgPolySceneNode&>(n).Points) e.Include(m.Apply(p));
            break;
        default: break;
    }
}

}  // namespace

namespace {

SvgBounds Bounds(const SvgSceneNode& node, const SvgMatrix& matrix, bool invisibleLeavesCount,
                 const TextBox* textBox = nullptr) {
    Extent e;
    struct Item {
        const SvgSceneNode* node;
        SvgMatrix parent;
    };
    std::vector<Item> stack{{&node, matrix}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        // Content hidden with display:none draws nothing, so it bounds nothing.
        if (item.node->AuthoredHidden) continue;
        // An invisible leaf can still count, but an invisible container drops its whole subtree in
        // both modes.
        if (!item.node->Visible && (!invisibleLeavesCount || item.node->CanHaveChildren())) continue;
        // The parent matrix stands on the left, so a point passes through the node's own transform
        // first and its ancestors' after.
        const SvgMatrix m = item.parent * item.node->Transform;
        if (item.node->HasEditableGeometry()) {
            IncludeLocal(*item.node, m, e);
        } else if (textBox && item.node->Kind() == SvgElementKind::Text) {
            // A box equal to a default SvgBounds stands for no text extent; without the check its
            // corners would be included as real points.
            if (const SvgBounds b = (*textBox)(*item.node); !(b == SvgBounds{}))
                for (const SvgPoint corner : {SvgPoint{b.MinX, b.MinY}, SvgPoint{b.MaxX, b.MinY},
                                              SvgPoint{b.MaxX, b.MaxY}, SvgPoint{b.MinX, b.MaxY}})
                    e.Include(m.Apply(corner));
        }
        const auto& children = *item.node->Children;
        // Pushed last to first, so the first child is popped first and the textBox calls follow
        // document order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({it->get(), m});
    }
    return e.Result();
}

}  // namespace

SvgBounds GetBounds(const SvgSceneNode& node, const SvgMatrix& matrix) { return Bounds(node, matrix, false); }

SvgBounds GetBoundingBox(const SvgSceneNode& node, const SvgMatrix& matrix) { return Bounds(node, matrix, true); }

SvgBounds GetBoundingBox(const SvgSceneNode& node, const SvgMatrix& matrix, const TextBox& textBox) {
    return Bounds(node, matrix, true, &textBox);
}

SvgBounds GetLocalBox(const SvgSceneNode& node) {
    Extent e;
    if (node.HasEditableGeometry()) IncludeLocal(node, SvgMatrix::Identity(), e);
    return e.Result();
}

SvgBounds GetBounds(const SvgSceneDocument& document) { return GetBounds(*document.Root, SvgMatrix::Identity()); }

float MaxStrokeWidth(const SvgSceneDocument& document) {
    // Starting at 0 means a scene without strokes gives 0, and a negative or NaN width loses the
    // comparison below. Groups are read as well as shapes.
    float widest = 0;
    std::vector<const SvgSceneNode*> stack{document.Root.get()};
    while (!stack.empty()) {
        const SvgSceneNode* n = stack.back();
        stack.pop_back();
        if (!n->Visible || n->AuthoredHidden) continue;
        if (n->Style.StrokeWidth > widest) widest = n->Style.StrokeWidth;
        for (const auto& c : *n->Children) stack.push_back(c.get());
    }
    return widest;
}

SvgBounds GetPaintedBounds(const SvgSceneDocument& document, const SvgMatrix& placement) {
    const SvgBounds b = GetBounds(document);
    Extent e;
    e.Include(placement.Apply({b.MinX, b.MinY}));
    e.Include(placement.Apply({b.MaxX, b.MinY}));
    e.Include(placement.Apply({b.MaxX, b.MaxY}));
    e.Include(placement.Apply({b.MinX, b.MaxY}));
    const SvgBounds mapped = e.Result();
    const float s =
        std::max({std::fabs(placement.A), std::fabs(placement.B), std::fabs(placement.C), std::fabs(placement.D)});
    // The width grows with the largest matrix entry but is never scaled down, and 8 is added on
    // top: a widest stroke of 4 gives 4 * 2 + 8 = 16 under a scale of 2, and 4 * 1 + 8 = 12 under
    // a scale of 0.5.
    const float pad = MaxStrokeWidth(document) * std::max(1.0f, s) + 8;
    return {mapped.MinX - pad, mapped.MinY - pad, mapped.MaxX + pad, mapped.MaxY + pad};
}

}  // namespace zamo::svg::SvgSceneGeometry
