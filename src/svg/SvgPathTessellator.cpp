/*
 * Flattens a path document into polylines in the coordinates of a target rectangle. Tessellate
 * works out one Mapping from the view box and the two corners, and each subpath is then walked
 * node by node with it. Handles are projected before a curve is sampled; the mapping only scales
 * and shifts, so this gives the same curve as sampling first. Each segment starts from the last
 * point already in its polyline.
 */
#include "svg/SvgPathTessellator.h"

#include <cmath>

namespace zamo::svg::SvgPathTessellator {

namespace {

// A view box 0 0 24 24 on the rectangle (10, 10)-(58, 34) has width 48 and height 24, so (12, 12)
// lands on (34, 22). The view box sizes must not be zero; Tessellate sees to that.
struct Mapping {
    float left, top, width, height, minX, minY, vbWidth, vbHeight;
    SvgPoint Project(SvgPoint p) const {
        return {left + (p.X - minX) / vbWidth * width, top + (p.Y - minY) / vbHeight * height};
    }
};

// NaN propagates into the corner, as the rectangle's own NaN would.
float SmallerOf(float a, float b) { return std::isnan(a) || std::isnan(b) ? NAN : (a < b ? a : b); }

// Steps per curve: as many as the path operations flatten with (hit tests,
// stroke to path), so an outline they make draws like the curve it came from.
constexpr int CurveSteps = 16;

// Appends the segment p -> q; false when it is straight.
bool AppendCurve(Polyline& line, const Mapping& m, const SvgPathNode& p, const SvgPathNode& q) {
    // A copy, not a reference: push_back may move the points. The line must already hold the
    // projected p.
    const SvgPoint p0 = line.back();
    if (q.SegmentKind == SvgSegmentKind::Cubic && p.OutControl && q.InControl) {
        const SvgPoint c1 = m.Project(*p.OutControl), c2 = m.Project(*q.InControl), p3 = m.Project(q.Point);
        // Starts at 1 because p0 is already in the line; at i = 16, u is 0 and the piece ends on
        // p3.
        for (int i = 1; i <= CurveSteps; ++i) {
            const float t = static_cast<float>(i) / CurveSteps, u = 1 - t;
            const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            line.push_back({a * p0.X + b * c1.X + c * c2.X + d * p3.X, a * p0.Y + b * c1.Y + c * c2.Y + d * p3.Y});
        }
        return true;
    }
    // A quadratic has a single control point, kept as the out handle of its start node.
    if (q.SegmentKind == SvgSegmentKind::Quadratic && p.OutControl) {
        const SvgPoint c = m.Project(*p.OutControl), p2 = m.Project(q.Point);
        for (int i = 1; i <= CurveSteps; ++i) {
            const float t = static_cast<float>(i) / CurveSteps, u = 1 - t;
            const float a = u * u, b = 2 * u * t, d = t * t;
            line.push_back({a * p0.X + b * c.X + d * p2.X, a * p0.Y + b * c.Y + d * p2.Y});
        }
        return true;
    }
    // Curves that lack a needed handle end here too and are drawn straight.
    return false;
}

Polyline TessellateSubPath(const SvgSubPath& s, bool isLast, bool closing, const Mapping& m) {
    Polyline line;
    const auto& nodes = *s.Nodes;
    if (nodes.empty()) return line;
    line.push_back(m.Project(nodes[0].Point));
    for (size_t i = 1; i < nodes.size(); ++i)
        if (!AppendCurve(line, m, nodes[i - 1], nodes[i])) line.push_back(m.Project(nodes[i].Point));
    // Without closing, the last subpath is closed whatever its own flag says, and the others stay
    // open.
    const bool close = closing ? s.Closed : isLast;
    if (close) {
        const SvgPoint first = line.front();
        if (!(s.Closed && nodes.size() >= 2 && AppendCurve(line, m, nodes.back(), nodes[0]))) line.push_back(first);
    }
    // A single point draws nothing; two make a line that strokes.
    if (line.size() < 2) line.clear();
    return line;
}

}  // namespace

std::vector<Polyline> Tessellate(const SvgPathDocument& document, bool closing, float x1, float y1, float x2,
                                 float y2) {
    Mapping m{};
    m.left = SmallerOf(x1, x2);
    m.top = SmallerOf(y1, y2);
    m.width = std::fabs(x2 - x1);
    m.height = std::fabs(y2 - y1);
    if (m.width < 1) m.width = 1;
    if (m.height < 1) m.height = 1;
    m.minX = document.ViewBox.MinX;
    m.minY = document.ViewBox.MinY;
    // Keeps Project from dividing by zero, and replaces negative sizes as well.
    m.vbWidth = document.ViewBox.Width < 0.001f ? 0.001f : document.ViewBox.Width;
    m.vbHeight = document.ViewBox.Height < 0.001f ? 0.001f : document.ViewBox.Height;
    std::vector<Polyline> result;
    const auto& subPaths = *document.SubPaths;
    for (size_t i = 0; i < subPaths.size(); ++i) {
        Polyline line = TessellateSubPath(subPaths[i], i + 1 == subPaths.size(), closing, m);
        // Empty lines are left out, so an index in the result need not match the subpath's index.
        if (!line.empty()) result.push_back(std::move(line));
    }
    return result;
}

}  // namespace zamo::svg::SvgPathTessellator
