/*
 * Offset and StrokeToPath flatten each subpath to points, compute new positions and rebuild the
 * shape from corner nodes, so curves come back as short straight edges. SimplifyRdp and FitCurves
 * keep to the nodes: ProcessRuns cuts out stretches of line nodes, and a callback thins or refits
 * each stretch. Their document versions go through EachSubPath, which takes the single-subpath
 * version as a function pointer. Many tests are written negated, as in !(x > 0), so that NaN lands
 * on the refusing side.
 */
#include "svg/PathOffsetOps.h"

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "core/Errors.h"
#include "svg/PathHitTest.h"
#include "svg/PathStrokeOutliner.h"
#include "svg/PathTransformOps.h"

namespace zamo::svg::PathOffsetOps {

namespace {

using Points = std::vector<SvgPoint>;
using Nodes = std::vector<SvgPathNode>;

bool NearlyEqual(SvgPoint a, SvgPoint b) {
    const float dx = a.X - b.X, dy = a.Y - b.Y;
    return dx * dx + dy * dy <= 1e-12f;
}
float Length(float x, float y) { return std::sqrt(x * x + y * y); }
float Distance(SvgPoint a, SvgPoint b) { return Length(a.X - b.X, a.Y - b.Y); }

// Unit edge direction turned by 90 degrees: the edge (0,0) to (10,0) gives (0,1). An edge of at
// most 1e-6 has no usable direction and yields (0,0), which shifts nothing.
SvgPoint Normal(SvgPoint a, SvgPoint b) {
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    const float l = Length(dx, dy);
    if (l <= 1e-6f) return {0, 0};
    return {-dy / l, dx / l};
}

SvgPoint Normalize(SvgPoint v) {
    const float l = Length(v.X, v.Y);
    if (l <= 1e-6f) return {0, 0};
    return {v.X / l, v.Y / l};
}

// Twice the shoelace area, of which OffsetClosed reads just the sign. The square (0,0), (10,0),
// (10,10), (0,10) gives +200.
float SignedArea(const Points& p) {
    float sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const SvgPoint a = p[i], b = p[(i + 1) % p.size()];
        sum += a.X * b.Y - a.Y * b.X;
    }
    return sum;
}

// Measured to the infinite line through a and b. When the two coincide there is no line, so the
// distance to a is used and a run returning to its start can still be judged.
float PerpendicularDistance(SvgPoint p, SvgPoint a, SvgPoint b) {
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    const float dd = dx * dx + dy * dy;
    if (dd <= 1e-12f) return Distance(p, a);
    return std::fabs(dx * (a.Y - p.Y) - (a.X - p.X) * dy) / std::sqrt(dd);
}

SvgPoint EvaluateCubic(SvgPoint p0, SvgPoint p1, SvgPoint p2, SvgPoint p3, float t) {
    const float u = 1 - t;
    const float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return {b0 * p0.X + b1 * p1.X + b2 * p2.X + b3 * p3.X, b0 * p0.Y + b1 * p1.Y + b2 * p2.Y + b3 * p3.Y};
}

Points Flatten(const SvgSubPath& subPath) {
    Points out;
    // Points that are not finite carry no geometry; keeping them would turn
    // every neighbouring offset point into NaN.
    for (const SvgPoint p : PathHitTest::Flatten(subPath))
        if (std::isfinite(p.X) && std::isfinite(p.Y) && (out.empty() || !NearlyEqual(p, out.back()))) out.push_back(p);
    if (out.size() >= 2 && NearlyEqual(out.back(), out.front())) out.pop_back();
    return out;
}

SvgPoint OffsetVertex(bool isFirst, bool isLast, SvgPoint prev, SvgPoint cur, SvgPoint next, float d) {
    if (isFirst) {
        const SvgPoint n = Normal(cur, next);
        return {cur.X + d * n.X, cur.Y + d * n.Y};
    }
    if (isLast) {
        const SvgPoint n = Normal(prev, cur);
        return {cur.X + d * n.X, cur.Y + d * n.Y};
    }
    const SvgPoint t = Normal(prev, cur), u = Normal(cur, next);
    // The two edges, each shifted by d along its unit normal, meet at cur + d * (t + u) / v. At a
    // right angle with t = (0,1) and u = (-1,0), v is 1 and the shift is (-d, d). Where the path
    // doubles back, v nears 0 and the point would run off to infinity, so the vertex follows the
    // first normal alone.
    const float v = t.X * u.X + t.Y * u.Y + 1;
    if (std::fabs(v) < 0.001f) return {cur.X + d * t.X, cur.Y + d * t.Y};
    return {cur.X + d * (t.X + u.X) / v, cur.Y + d * (t.Y + u.Y) / v};
}

// Detects an inset that went past the middle, where an edge turns round. A 10 by 10 square inset
// by 6 moves (0,0) to (6,6) and (10,0) to (4,6), so that edge runs backwards and the shape counts
// as collapsed. Edges of almost no length have no direction to compare.
bool HasReversedEdge(const Points& input, const Points& offset) {
    const size_t n = input.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const float ax = input[j].X - input[i].X, ay = input[j].Y - input[i].Y;
        const float bx = offset[j].X - offset[i].X, by = offset[j].Y - offset[i].Y;
        if (Length(ax, ay) > 1e-6f && Length(bx, by) > 1e-6f && ax * bx + ay * by < 0) return true;
    }
    return false;
}

std::optional<Points> OffsetClosed(const Points& points, float distance) {
    const size_t n = points.size();
    if (n <= 2) return std::nullopt;
    // For a simple ring, Normal points inward when the area is positive and outward when it is
    // negative. Flipping the sign lets a positive distance grow the shape whichever way it winds.
    const float d = SignedArea(points) >= 0 ? -distance : distance;
    Points out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(OffsetVertex(false, false, points[(i + n - 1) % n], points[i], points[(i + 1) % n], d));
    if (out.size() <= 2 || HasReversedEdge(points, out)) return std::nullopt;
    return out;
}

// With no inside to refer to, the sign is used as given: a positive distance moves a line running
// along +x towards +y.
Points OffsetOpen(const Points& points, float distance) {
    const size_t n = points.size();
    Points out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(OffsetVertex(i == 0, i == n - 1, points[i == 0 ? 0 : i - 1], points[i],
                                   points[std::min(i + 1, n - 1)], distance));
    return out;
}

// Splits the nodes into runs of line nodes; `flush` turns a run into the
// nodes that replace it. Nodes ending curves are passed through unchanged.
Nodes ProcessRuns(const Nodes& nodes, const std::function<void(const Nodes&, Nodes&)>& flush) {
    // A run is flushed before the curve node that ends it, which keeps the order, and once more
    // after the loop for trailing lines. The callback therefore gets an empty run when a path
    // starts with a curve or two curves follow each other, and must cope with it.
    Nodes out, run;
    for (const SvgPathNode& n : nodes) {
        if (n.SegmentKind == SvgSegmentKind::Line) {
            run.push_back(n);
            continue;
        }
        flush(run, out);
        run.clear();
        out.push_back(n);
    }
    flush(run, out);
    return out;
}

// Marks the interior nodes of [s, e] that stay: the farthest from the
// chord, then both halves alike. A stack of ranges, so long runs cannot
// exhaust the call stack.
void Reduce(const Nodes& run, size_t s, size_t e, float tolerance, std::vector<char>& keep) {
    std::vector<std::pair<size_t, size_t>> ranges{{s, e}};
    while (!ranges.empty()) {
        const auto [a, b] = ranges.back();
        ranges.pop_back();
        size_t k = 0;
        float best = -1;
        for (size_t i = a + 1; i < b; ++i) {
            const float d = PerpendicularDistance(run[i].Point, run[a].Point, run[b].Point);
            if (d > best) best = d, k = i;
        }
        if (!(best > tolerance)) continue;
        keep[k] = 1;
        // k lies strictly between a and b, so both parts are shorter and the loop ends. Node k
        // serves as the end of one chord and the start of the next.
        ranges.push_back({a, k});
        ranges.push_back({k, b});
    }
}

struct Cubic {
    SvgPoint C1, C2;
};

// Fits one cubic to all points by least squares. The end points are fixed and the handles lie
// along the first and last edges, which leaves two unknowns, the handle lengths alpha1 and alpha2.
// Needs at least two points; FitCurves sends four or more.
std::optional<Cubic> TryFitCubic(const Points& p, float tolerance) {
    const size_t n = p.size();
    std::vector<float> u(n, 0);
    // Each point gets its share of the travelled length as curve parameter: steps of 5, 5 and 10
    // become 0, 0.25, 0.5 and 1.
    for (size_t i = 1; i < n; ++i) u[i] = u[i - 1] + Distance(p[i], p[i - 1]);
    const float total = u[n - 1];
    if (!(total > 1e-6f)) return std::nullopt;
    for (float& v : u) v /= total;
    const SvgPoint t1 = Normalize({p[1].X - p[0].X, p[1].Y - p[0].Y});
    const SvgPoint t2 = Normalize({p[n - 2].X - p[n - 1].X, p[n - 2].Y - p[n - 1].Y});
    if ((t1.X == 0 && t1.Y == 0) || (t2.X == 0 && t2.Y == 0)) return std::nullopt;
    float c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    const SvgPoint p0 = p[0], p3 = p[n - 1];
    for (size_t j = 0; j < n; ++j) {
        const float s = u[j], r = 1 - s;
        const float b0 = r * r * r, b1 = 3 * r * r * s, b2 = 3 * r * s * s, b3 = s * s * s;
        const SvgPoint a1{b1 * t1.X, b1 * t1.Y}, a2{b2 * t2.X, b2 * t2.Y};
        c11 += a1.X * a1.X + a1.Y * a1.Y;
        c12 += a1.X * a2.X + a1.Y * a2.Y;
        c22 += a2.X * a2.X + a2.Y * a2.Y;
        const SvgPoint rest{p[j].X - (p0.X * (b0 + b1) + p3.X * (b2 + b3)),
                            p[j].Y - (p0.Y * (b0 + b1) + p3.Y * (b2 + b3))};
        x1 += a1.X * rest.X + a1.Y * rest.Y;
        x2 += a2.X * rest.X + a2.Y * rest.Y;
    }
    const float det = c11 * c22 - c12 * c12;
    if (!(std::fabs(det) >= 1e-9f)) return std::nullopt;
    const float alpha1 = (c22 * x1 - c12 * x2) / det, alpha2 = (c11 * x2 - c12 * x1) / det;
    const float chord = Distance(p3, p0);
    // A negative length would turn a handle back against its edge, and a very long one can swing
    // the curve far out between the points, where the check below does not look. A run ending
    // where it starts has chord 0 and is refused here.
    if (!(alpha1 > 0 && alpha2 > 0 && alpha1 <= 3 * chord && alpha2 <= 3 * chord)) return std::nullopt;
    const Cubic c{{p0.X + alpha1 * t1.X, p0.Y + alpha1 * t1.Y}, {p3.X + alpha2 * t2.X, p3.Y + alpha2 * t2.Y}};
    // Measured at each point's own parameter, not to the nearest spot on the curve, so the check
    // may refuse a close fit but does not accept a point farther off than the tolerance.
    for (size_t j = 1; j + 1 < n; ++j)
        if (!(Distance(p[j], EvaluateCubic(p0, c.C1, c.C2, p3, u[j])) <= tolerance)) return std::nullopt;
    return c;
}

bool BadTolerance(float tolerance) { return !std::isfinite(tolerance) || !(tolerance > 0); }

std::shared_ptr<const SvgPathDocument> EachSubPath(const std::shared_ptr<const SvgPathDocument>& document,
                                                   float tolerance, SvgSubPath (*op)(const SvgSubPath&, float)) {
    if (!document) throw ArgumentNullError("document");
    if (BadTolerance(tolerance) || document->SubPaths->empty()) return document;
    return PathTransformOps::MapSubPaths(document, [&](const SvgSubPath& s) { return op(s, tolerance); });
}

SvgSubPath WithNodes(const SvgSubPath& subPath, Nodes nodes) {
    SvgSubPath result = subPath;
    result.Nodes = MakeList(std::move(nodes));
    return result;
}

// Dashes a stroke of this length would be cut into, as the outliner reads
// the pattern (a negative or non-finite entry leaves the stroke solid; an
// odd list repeats once).
double PolylineLength(const Points& points) {
    // Summed in double, because a float total stops growing once the single steps fall below its
    // precision.
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += std::hypot(double(points[i].X) - points[i - 1].X, double(points[i].Y) - points[i - 1].Y);
    return length;
}

}  // namespace

std::shared_ptr<const SvgPathDocument> Offset(const std::shared_ptr<const SvgPathDocument>& document, float distance) {
    if (!document) throw ArgumentNullError("document");
    if (distance == 0 || !std::isfinite(distance)) return document;
    std::vector<SvgSubPath> list;
    for (const auto& s : *document->SubPaths) {
        if (s.NodeCount() <= 1) continue;
        const Points points = Flatten(s);
        if (points.size() <= 1) continue;
        // A collapsed ring comes back as nullopt and is dropped. If no subpath is left at the end,
        // the result is the original document, not an empty one.
        const std::optional<Points> offset = s.Closed ? OffsetClosed(points, distance) : OffsetOpen(points, distance);
        if (!offset || offset->size() <= 1) continue;
        Nodes nodes;
        nodes.reserve(offset->size());
        for (const SvgPoint p : *offset) nodes.push_back(SvgPathNode::Corner(p.X, p.Y));
        list.push_back(WithNodes(s, std::move(nodes)));
    }
    return list.empty() ? document : PathTransformOps::WithSubPaths(*document, std::move(list));
}

std::shared_ptr<const SvgPathDocument> StrokeToPath(const std::shared_ptr<const SvgPathDocument>& document,
                                                    SvgLineCap cap, SvgLineJoin join, std::span<const float> dashArray,
                                                    float width, float miterLimit, float dashOffset) {
    if (!document) throw ArgumentNullError("document");
    if (!std::isfinite(width) || !(width > 0)) return document;
    // The first pass flattens and adds up the dashes of all subpaths, so a refusal comes before
    // any outline is built. The stored pointers refer to entries of the document's own list.
    std::vector<std::pair<const SvgSubPath*, Points>> strokes;
    double dashes = 0;
    for (const auto& s : *document->SubPaths) {
        if (s.NodeCount() <= 1) continue;
        Points points = Flatten(s);
        if (points.size() <= 1) continue;
        // Flatten dropped the repeated closing point. It goes back in here so that the closing
        // edge counts towards the dash length.
        if (s.Closed && !NearlyEqual(points.back(), points.front())) points.push_back(points.front());
        // Too many dashes refuse the whole command.
        dashes += PathStrokeOutliner::DashCount(dashArray, PolylineLength(points));
        if (!(dashes <= PathStrokeOutliner::MaxDashes)) return document;
        strokes.emplace_back(&s, std::move(points));
    }
    std::vector<SvgSubPath> list;
    for (const auto& [source, points] : strokes) {
        const SvgSubPath& s = *source;
        for (const auto& polygon :
             PathStrokeOutliner::BuildOutline(points, s.Closed, cap, join, dashArray, width, miterLimit, dashOffset)) {
            if (polygon.size() <= 2) continue;
            Nodes nodes;
            nodes.reserve(polygon.size());
            for (const SvgPoint p : polygon) nodes.push_back(SvgPathNode::Corner(p.X, p.Y));
            SvgSubPath outline = WithNodes(s, std::move(nodes));
            outline.Closed = true;
            list.push_back(std::move(outline));
        }
    }
    if (list.empty()) return document;
    auto result = PathTransformOps::WithSubPaths(*document, std::move(list));
    if (result->FillRule == SvgFillRule::NonZero) return result;
    // Under even-odd the crossings at inner corners and the overlaps of
    // round joins would show as holes in the outline.
    auto nonZero = std::make_shared<SvgPathDocument>(*result);
    nonZero->FillRule = SvgFillRule::NonZero;
    return nonZero;
}

SvgSubPath SimplifyRdp(const SvgSubPath& subPath, float tolerance) {
    const size_t minimum = subPath.Closed ? 3 : 2;
    if (BadTolerance(tolerance) || subPath.NodeCount() <= minimum) return subPath;
    const Nodes out = ProcessRuns(*subPath.Nodes, [&](const Nodes& run, Nodes& sink) {
        if (run.size() < 3) {
            sink.insert(sink.end(), run.begin(), run.end());
            return;
        }
        std::vector<char> keep(run.size(), 0);
        // Both ends of a run stay, since a curve or the closing edge may attach there.
        keep.front() = keep.back() = 1;
        Reduce(run, 0, run.size() - 1, tolerance, keep);
        for (size_t i = 0; i < run.size(); ++i)
            if (keep[i]) sink.push_back(run[i]);
    });
    // Nodes are only ever removed, so an equal count means nothing changed. A closed path of four
    // line nodes almost on one line would shrink to two and is returned as it was.
    if (out.size() < minimum || out.size() == subPath.NodeCount()) return subPath;
    return WithNodes(subPath, out);
}

// A run of four or more line nodes becomes its two end nodes joined by one cubic or stays whole;
// it is not split into several curves.
SvgSubPath FitCurves(const SvgSubPath& subPath, float tolerance) {
    if (BadTolerance(tolerance) || subPath.NodeCount() < (subPath.Closed ? 4u : 3u)) return subPath;
    bool replaced = false;
    const Nodes out = ProcessRuns(*subPath.Nodes, [&](const Nodes& run, Nodes& sink) {
        auto copy = [&] { sink.insert(sink.end(), run.begin(), run.end()); };
        if (run.size() < 4) return copy();
        Points points;
        for (const auto& n : run) points.push_back(n.Point);
        float deviation = 0;
        for (size_t i = 1; i + 1 < points.size(); ++i)
            deviation = std::max(deviation, PerpendicularDistance(points[i], points.front(), points.back()));
        if (deviation <= tolerance) return copy();
        const std::optional<Cubic> c = TryFitCubic(points, tolerance);
        if (!c) return copy();
        SvgPathNode first = run.front(), last = run.back();
        // The cubic's first handle sits on the node where it starts, its kind and second handle on
        // the node where it ends. The first node keeps its segment kind, so the line arriving
        // there stays a line.
        first.OutControl = c->C1;
        last.SegmentKind = SvgSegmentKind::Cubic;
        last.InControl = c->C2;
        sink.push_back(first);
        sink.push_back(last);
        replaced = true;
    });
    return replaced ? WithNodes(subPath, out) : subPath;
}

std::shared_ptr<const SvgPathDocument> SimplifyRdp(const std::shared_ptr<const SvgPathDocument>& document,
                                                   float tolerance) {
    return EachSubPath(document, tolerance, &SimplifyRdp);
}

std::shared_ptr<const SvgPathDocument> FitCurves(const std::shared_ptr<const SvgPathDocument>& document,
                                                 float tolerance) {
    return EachSubPath(document, tolerance, &FitCurves);
}

}  // namespace zamo::svg::PathOffsetOps
