#pragma once

#include <cmath>
#include <initializer_list>
#include <memory>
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

// A closed ring of n corner points around (cx, 0), radius 1000 with 97
// waves of 20: a large operand whose edges cross another ring's often.
inline std::shared_ptr<const SvgPathDocument> WavyRing(float cx, int n) {
    std::vector<SvgPathNode> nodes;
    nodes.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = 1000 + 20 * std::sin(a * 97);
        nodes.push_back(
            SvgPathNode::Corner(cx + static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))));
    }
    return DocumentOf({SubPathOf(std::move(nodes), true)});
}

inline bool Same(const SvgSubPath& a, const SvgSubPath& b) { return a.Nodes == b.Nodes && a.Closed == b.Closed; }

}  // namespace zamo::svg::test
