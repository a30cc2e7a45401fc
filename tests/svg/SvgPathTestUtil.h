#pragma once

#include <initializer_list>
#include <vector>

#include "svg/SvgPath.h"

namespace zamo::svg::test {

inline SvgSubPath SubPathOf(std::vector<SvgPathNode> nodes, bool closed = false) {
    SvgSubPath s;
    s.Nodes = MakeList(std::move(nodes));
    s.Closed = closed;
    return s;
}

inline SvgSubPath Polyline(std::initializer_list<SvgPoint> points, bool closed = false) {
    std::vector<SvgPathNode> nodes;
    for (const SvgPoint p : points) nodes.push_back(SvgPathNode::Corner(p.X, p.Y));
    return SubPathOf(std::move(nodes), closed);
}

inline SvgSubPath Square(float x, float y, float size) {
    return Polyline({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
}

inline std::shared_ptr<const SvgPathDocument> DocumentOf(std::vector<SvgSubPath> subPaths) {
    auto d = std::make_shared<SvgPathDocument>();
    d->SubPaths = MakeList(std::move(subPaths));
    return d;
}

// A cubic segment from the previous node: node with the given in handle,
// the previous node's out handle set by the caller.
inline SvgPathNode CubicTo(float x, float y, float inX, float inY) {
    return {{x, y}, SvgPoint{inX, inY}, std::nullopt, SvgSegmentKind::Cubic};
}

inline bool Same(const SvgSubPath& a, const SvgSubPath& b) { return a.Nodes == b.Nodes && a.Closed == b.Closed; }

}  // namespace zamo::svg::test
