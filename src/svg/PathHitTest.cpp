/*
 * Answers pointer queries by brute force over a flat path model and keeps the best candidate
 * within the tolerance. Nodes and handles are compared by plain distance, while segments are
 * fetched through PathNodeOps and searched numerically for their closest parameter. Fill tests
 * take another route: Flatten turns each subpath into a polyline, and its edges are then counted
 * against a horizontal ray from the point. EvaluateSegment is the shared curve formula behind both
 * the segment search and the flattening, so the two agree on which segments are straight.
 */
#include "svg/PathHitTest.h"

#include <cmath>
#include <limits>

#include "svg/PathNodeOps.h"

namespace zamo::svg::PathHitTest {

namespace {

bool IsFinite(SvgPoint p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
float Distance(SvgPoint a, SvgPoint b) {
    const float dx = a.X - b.X, dy = a.Y - b.Y;
    return std::sqrt(dx * dx + dy * dy);
}
float Cubic(float p0, float p1, float p2, float p3, float t) {
    const float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

struct Closest {
    float T = 0;
    float Distance = 0;
};

// Projects p onto the line and clamps to the ends. For a=(0,0), b=(10,0), p=(3,4), vv is 100, t is
// 0.3 and the distance 4; p=(12,0) gives 1.2, clamped to 1, distance 2. A near-zero length counts
// as the point a, which avoids dividing by zero.
Closest ClosestOnLine(SvgPoint a, SvgPoint b, SvgPoint p) {
    const float vx = b.X - a.X, vy = b.Y - a.Y;
    const float vv = vx * vx + vy * vy;
    if (vv <= 1e-12f) return {0, Distance(p, a)};
    float t = ((p.X - a.X) * vx + (p.Y - a.Y) * vy) / vv;
    t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
    return {t, Distance(p, {a.X + vx * t, a.Y + vy * t})};
}

Closest ClosestOnSegment(const PathNodeOps::Segment& s, SvgPoint p) {
    // A curve that lacks a control it needs is measured as a straight line, matching the fallback
    // in EvaluateSegment.
    if (s.Kind == SvgSegmentKind::Line || !s.FirstControl || (s.Kind == SvgSegmentKind::Cubic && !s.SecondControl))
        return ClosestOnLine(s.Start, s.End, p);
    auto distanceAt = [&](float t) {
        return Distance(p, EvaluateSegment(s.Kind, s.FirstControl, s.SecondControl, s.Start, s.End, t));
    };
    // A non-finite control already makes this first distance NaN. No later comparison can replace
    // it, and the tolerance test in HitTestSegment then rejects the segment.
    Closest best{0, distanceAt(0)};
    for (int i = 1; i <= 24; ++i) {
        const float t = i / 24.0f;
        const float d = distanceAt(t);
        if (d < best.Distance) best = {t, d};
    }
    float step = 1.0f / 24;
    // Refines around the best of the 25 coarse samples by halving the step. From t=0.5 the first
    // round tries 23/48 and 25/48. All the steps together stay below 1/24, so the search never
    // passes the neighbouring coarse samples.
    for (int i = 0; i < 24; ++i) {
        step *= 0.5f;
        // Both sides are tried from the same centre, even when the first one already improved the
        // best.
        const float t0 = best.T;
        for (float t : {t0 - step, t0 + step}) {
            t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
            const float d = distanceAt(t);
            if (d < best.Distance) best = {t, d};
        }
    }
    return best;
}

void AppendCurve(std::vector<SvgPoint>& out, SvgSegmentKind kind, SvgPoint start, SvgPoint c1,
                 const std::optional<SvgPoint>& c2, SvgPoint end) {
    // Starts at 1 because the caller has already stored the start point; j=16 gives t=1, the
    // segment's end.
    for (int j = 1; j <= 16; ++j) {
        const float t = j / 16.0f;
        out.push_back(EvaluateSegment(kind, c1, c2, start, end, t));
    }
}

// The curve of the segment from `p` to `q` by the flattening rule, if any.
bool CurveOf(const SvgPathNode& p, const SvgPathNode& q) {
    // The kind sits on the segment's end node, but the first control sits on its start node. A
    // quadratic keeps its only control there, so q.InControl is not consulted.
    if (q.SegmentKind == SvgSegmentKind::Cubic) return p.OutControl && q.InControl;
    if (q.SegmentKind == SvgSegmentKind::Quadratic) return p.OutControl.has_value();
    return false;
}

}  // namespace

// Does not clamp t; callers pass 0 to 1. The quadratic (0,0), (10,10), (20,0) at t=0.5 gives
// (10,5).
SvgPoint EvaluateSegment(SvgSegmentKind kind, const std::optional<SvgPoint>& first,
                         const std::optional<SvgPoint>& second, SvgPoint start, SvgPoint end, float t) {
    if (kind == SvgSegmentKind::Cubic && first && second)
        return {Cubic(start.X, first->X, second->X, end.X, t), Cubic(start.Y, first->Y, second->Y, end.Y, t)};
    if (kind == SvgSegmentKind::Quadratic && first) {
        const float u = 1 - t;
        return {u * u * start.X + 2 * u * t * first->X + t * t * end.X,
                u * u * start.Y + 2 * u * t * first->Y + t * t * end.Y};
    }
    return {start.X + (end.X - start.X) * t, start.Y + (end.Y - start.Y) * t};
}

NodeHit HitTestNode(const std::vector<SvgSubPath>& subPaths, bool preferHandles, SvgPoint point, float tolerance) {
    NodeHit best;
    // Written as a negated comparison so that a NaN tolerance is refused along with zero and
    // negative ones.
    if (!IsFinite(point) || !(tolerance > 0)) return best;
    int bestPriority = 2;
    auto consider = [&](SvgPoint c, int sub, int node, SvgNodePart part) {
        if (!IsFinite(c)) return;
        const float d = Distance(c, point);
        if (!(d <= tolerance)) return;
        const bool handle = part != SvgNodePart::Point;
        const int priority = handle == preferHandles ? 0 : 1;
        // Priority matters only at exactly equal distance, as when a handle lies on its own node.
        // Equal priority keeps the earlier candidate.
        if (!best.Found || d < best.Distance || (d == best.Distance && priority < bestPriority)) {
            best = {true, sub, node, part, d};
            bestPriority = priority;
        }
    };
    for (size_t s = 0; s < subPaths.size(); ++s) {
        const auto& nodes = *subPaths[s].Nodes;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const int si = static_cast<int>(s), ni = static_cast<int>(i);
            consider(nodes[i].Point, si, ni, SvgNodePart::Point);
            if (nodes[i].InControl) consider(*nodes[i].InControl, si, ni, SvgNodePart::InControl);
            if (nodes[i].OutControl) consider(*nodes[i].OutControl, si, ni, SvgNodePart::OutControl);
        }
    }
    return best;
}

NodeHit HitTestNode(const SvgPathDocument& document, bool preferHandles, SvgPoint point, float tolerance) {
    return HitTestNode(*document.SubPaths, preferHandles, point, tolerance);
}

SegmentHit HitTestSegment(const std::vector<SvgSubPath>& subPaths, SvgPoint point, float tolerance) {
    SegmentHit best;
    if (!IsFinite(point) || !(tolerance > 0)) return best;
    for (size_t s = 0; s < subPaths.size(); ++s) {
        const int count = PathNodeOps::SegmentCount(subPaths[s]);
        for (int i = 0; i < count; ++i) {
            PathNodeOps::Segment seg;
            // The result can be ignored because i stays below SegmentCount.
            PathNodeOps::TryGetSegment(subPaths[s], i, seg);
            if (!IsFinite(seg.Start) || !IsFinite(seg.End)) continue;
            const Closest c = ClosestOnSegment(seg, point);
            if (c.Distance <= tolerance && (!best.Found || c.Distance < best.Distance))
                best = {true,
                        static_cast<int>(s),
                        i,
                        c.T,
                        c.Distance,
                        EvaluateSegment(seg.Kind, seg.FirstControl, seg.SecondControl, seg.Start, seg.End, c.T)};
        }
    }
    return best;
}

SegmentHit HitTestSegment(const SvgPathDocument& document, SvgPoint point, float tolerance) {
    return HitTestSegment(*document.SubPaths, point, tolerance);
}

std::vector<SvgPoint> Flatten(const SvgSubPath& subPath) {
    const auto& nodes = *subPath.Nodes;
    std::vector<SvgPoint> out;
    if (nodes.empty()) return out;
    out.push_back(nodes[0].Point);
    for (size_t i = 1; i < nodes.size(); ++i) {
        const SvgPathNode &p = nodes[i - 1], &q = nodes[i];
        if (CurveOf(p, q))
            AppendCurve(out, q.SegmentKind, out.back(), *p.OutControl, q.InControl, q.Point);
        else
            out.push_back(q.Point);
    }
    // A straight closing segment adds no point, since FillContains wraps from the last point to
    // the first. Four nodes give 4 points with straight sides, or 20 when only the closing one is
    // curved.
    if (subPath.Closed && nodes.size() >= 2 && CurveOf(nodes.back(), nodes[0]))
        AppendCurve(out, nodes[0].SegmentKind, out.back(), *nodes.back().OutControl, nodes[0].InControl,
                    nodes[0].Point);
    return out;
}

bool FillContains(const std::vector<SvgSubPath>& subPaths, SvgFillRule rule, SvgPoint point) {
    const float px = point.X, py = point.Y;
    int winding = 0;
    bool inside = false;
    for (const auto& subPath : subPaths) {
        const std::vector<SvgPoint> pts = Flatten(subPath);
        if (pts.size() < 3) continue;
        const size_t n = pts.size();
        for (size_t i = 0; i < n; ++i) {
            const SvgPoint a = pts[i], b = pts[(i + 1) % n];
            if (rule == SvgFillRule::NonZero) {
                const float e = (b.X - a.X) * (py - a.Y) - (b.Y - a.Y) * (px - a.X);
                // Each edge covers its lower Y but not its upper one, so a vertex level with the
                // point is not counted twice and horizontal edges drop out. The sign of e keeps
                // only crossings at larger X: for the edge (10,0) to (10,10) and the point (5,5),
                // e is 50 and winding rises by one.
                if (a.Y <= py) {
                    if (py < b.Y && e > 0) ++winding;
                } else if (b.Y <= py && e < 0) {
                    --winding;
                }
            } else if ((py < a.Y) != (py < b.Y)) {
                const float x = a.X + (b.X - a.X) * ((py - a.Y) / (b.Y - a.Y));
                if (px < x) inside = !inside;
            }
        }
    }
    return rule == SvgFillRule::NonZero ? winding != 0 : inside;
}

bool FillContains(const SvgSubPath& subPath, SvgFillRule rule, SvgPoint point) {
    return FillContains(std::vector<SvgSubPath>{subPath}, rule, point);
}

}  // namespace zamo::svg::PathHitTest
