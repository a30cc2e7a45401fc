/*
 * Combines two filled paths by union, intersection, subtraction or exclusion. Apply flattens both
 * into straight edges that remember their source curve, cuts the edges where they meet, and keeps
 * the pieces that have the result on exactly one side. Those pieces are merged at their ends,
 * chained into closed contours and turned back into lines and curves. The stages must run in that
 * order, because each reads indices into the lists of the one before; the matching distance kEps
 * is shared through a thread-local for the length of a call. Simplify stands apart and merely
 * drops close line nodes.
 */
#include "svg/PathBooleanOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/Errors.h"
#include "svg/PathTransformOps.h"

namespace zamo::svg::PathBooleanOps {

namespace {

constexpr float kBaseEps = 1e-4f;
// The distance within which two points are one: 1e-4, or a few float steps
// at the operands' magnitude when that is more, since crossings computed
// from different edge pairs round apart by about that much. Set by Apply
// for its own call on its own thread.
thread_local float kEps = kBaseEps;

// A vertex of a flattened contour. SegmentIndex points into the curve list shared by both
// operands, or is -1 for a vertex that did not come from a curve; T is the curve parameter there.
struct ContourPoint {
    float X = 0, Y = 0;
    int SegmentIndex = -1;
    float T = 0;
};

// A source curve kept so the result can be rebuilt from it. C2 is set for cubics and empty for
// quadratics.
struct CurveSegment {
    SvgSegmentKind Kind = SvgSegmentKind::Cubic;
    SvgPoint Start, C1;
    std::optional<SvgPoint> C2;
    SvgPoint End;
};

struct Edge {
    ContourPoint A, B;
};

// A directed piece of result boundary from A to B. StartT and EndT belong to A and B, so StartT is
// the larger one when the piece runs against its curve.
struct Fragment {
    SvgPoint A, B;
    int SegmentIndex = -1;
    float StartT = 0, EndT = 0;
};

// S is the position along the edge from 0 to 1 and orders the cuts. P is stored instead of being
// worked out from S, because it may have been moved onto a vertex and must match the other edge's
// point exactly.
struct Cut {
    double S;
    SvgPoint P;
};

// Compares each axis separately, so it tests a square, not a circle. The relation does not carry
// over: a near b and b near c does not make a near c, which is why MergeEndpoints follows chains.
bool Within(SvgPoint a, SvgPoint b) { return std::fabs(a.X - b.X) <= kEps && std::fabs(a.Y - b.Y) <= kEps; }
SvgPoint Lerp(SvgPoint a, SvgPoint b, float t) { return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t}; }
SvgPoint At(const ContourPoint& p) { return {p.X, p.Y}; }
bool IsFinite(SvgPoint p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

int64_t Cell(double v) {
    // Far-out coordinates share the outermost cells: slower, never wrong.
    constexpr double kLimit = 4.0e18;
    // The negated comparisons also catch NaN, and both limits fit in int64_t; converting a double
    // outside that range is undefined. The floor keeps negative values apart: -0.3 falls in cell
    // -1, not 0.
    if (!(v > -kLimit)) return static_cast<int64_t>(-kLimit);
    if (!(v < kLimit)) return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(std::floor(v));
}

// A uniform grid over edge boxes, so the pairwise tests of the operation
// (cuts, coincidence) look only at nearby edges. An edge whose box would
// cover very many cells goes to a short list that every query sees.
class EdgeGrid {
public:
    // Fills the grid with indices into `edges`, which must stay as they are while the grid is in
    // use. Meant to be called once per grid, since the wide list is only added to.
    void Build(const std::vector<Edge>& edges) {
        edges_ = &edges;
        SvgBoundsBuilder box;
        for (const Edge& e : edges) {
            box.Include(At(e.A));
            box.Include(At(e.B));
        }
        const SvgBounds b = box.Result();
        minX_ = b.MinX, minY_ = b.MinY;
        // About four cells per edge: boundaries fill few of them, so the
        // occupied ones stay short.
        const double side = std::max(1.0, std::ceil(std::sqrt(4.0 * static_cast<double>(edges.size()))));
        // 100 edges give a side of 20, so 400 cells. With no edges there is still one cell, which
        // keeps the clamps in Range valid.
        cols_ = rows_ = static_cast<int64_t>(side);
        // The lower limit stops a division by zero when all edges lie on one vertical or
        // horizontal line.
        cellW_ = std::max(static_cast<double>(b.MaxX) - b.MinX, 1e-6) / side;
        cellH_ = std::max(static_cast<double>(b.MaxY) - b.MinY, 1e-6) / side;
        cells_.assign(static_cast<size_t>(cols_ * rows_), {});
        for (size_t i = 0; i < edges.size(); ++i) {
            const Edge& e = edges[i];
            int64_t x0, y0, x1, y1;
            Range(std::min(e.A.X, e.B.X), std::min(e.A.Y, e.B.Y), std::max(e.A.X, e.B.X), std::max(e.A.Y, e.B.Y), x0,
                  y0, x1, y1);
            // The whole box is counted, not just the cells the edge passes through: 8 by 8 cells
            // are still stored, 9 by 8 go to the wide list.
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
                wide_.push_back(static_cast<int>(i));
                continue;
            }
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t x = x0; x <= x1; ++x)
                    cells_[static_cast<size_t>(y * cols_ + x)].push_back(static_cast<int>(i));
        }
        stamp_.assign(edges.size(), 0);
    }

    // Calls f(index) once for every edge that may touch the box, in
    // ascending index order.
    template <class F>
    void Query(float minX, float minY, float maxX, float maxY, F&& f) {
        // The results and stamps are members, reused between queries to save allocation. So `f`
        // must not query the same grid, and one grid cannot serve two threads.
        found_.clear();
        // Raised before use, so the first query runs as 1 and cannot match the initial stamps of
        // 0.
        ++generation_;
        int64_t x0, y0, x1, y1;
        Range(minX, minY, maxX, maxY, x0, y0, x1, y1);
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x)
                for (int i : cells_[static_cast<size_t>(y * cols_ + x)]) Mark(i);
        for (int i : wide_) Mark(i);
        // Cells are visited row by row and the wide list last, so sorting is what gives the
        // ascending order.
        std::sort(found_.begin(), found_.end());
        for (int i : found_) f(i);
    }

private:
    void Mark(int i) {
        // An edge is filed in each cell its box covers; the stamp lets a query report it once
        // without clearing a set each time.
        if (stamp_[i] == generation_) return;
        stamp_[i] = generation_;
        found_.push_back(i);
    }
    // Turns a box into an inclusive range of cells. Anything outside the grid falls into the
    // border cells, for edges and queries alike, so an overlapping pair still shares a cell.
    void Range(float minX, float minY, float maxX, float maxY, int64_t& x0, int64_t& y0, int64_t& x1,
               int64_t& y1) const {
        auto col = [&](double x) { return std::clamp<int64_t>(Cell((x - minX_) / cellW_), 0, cols_ - 1); };
        auto row = [&](double y) { return std::clamp<int64_t>(Cell((y - minY_) / cellH_), 0, rows_ - 1); };
        x0 = col(minX), x1 = col(maxX), y0 = row(minY), y1 = row(maxY);
    }

    const std::vector<Edge>* edges_ = nullptr;
    double minX_ = 0, minY_ = 0, cellW_ = 1, cellH_ = 1;
    int64_t cols_ = 1, rows_ = 1;
    std::vector<std::vector<int>> cells_;
    std::vector<int> wide_;
    std::vector<uint32_t> stamp_;
    std::vector<int> found_;
    uint32_t generation_ = 0;
};

// Horizontal bands of edges, so that a winding number or crossing count
// only visits the edges whose vertical extent meets the query row.
class WindingIndex {
public:
    void Build(const std::vector<Edge>& edges) {
        edges_ = &edges;
        float lo = INFINITY, hi = -INFINITY;
        for (const Edge& e : edges) {
            lo = std::min({lo, e.A.Y, e.B.Y});
            hi = std::max({hi, e.A.Y, e.B.Y});
        }
        // Leaves the bands empty, which Contains reads as "nothing is inside".
        if (edges.empty()) return;
        minY_ = lo;
        // One band per two edges, between 1 and 65536: 100 edges give 50 bands.
        count_ = static_cast<int64_t>(std::clamp<size_t>(edges.size() / 2, 1, 1 << 16));
        height_ = std::max(static_cast<double>(hi) - lo, 1e-6) / static_cast<double>(count_);
        bands_.assign(static_cast<size_t>(count_), {});
        for (size_t i = 0; i < edges.size(); ++i) {
            const Edge& e = edges[i];
            const int64_t b0 = std::clamp<int64_t>(Band(std::min(e.A.Y, e.B.Y)), 0, count_ - 1);
            const int64_t b1 = std::clamp<int64_t>(Band(std::max(e.A.Y, e.B.Y)), 0, count_ - 1);
            // An edge reaching across more than 65 bands is kept in one list that each lookup
            // visits, instead of being copied into all of them.
            if (b1 - b0 > 64) {
                tall_.push_back(static_cast<int>(i));
                continue;
            }
            for (int64_t b = b0; b <= b1; ++b) bands_[static_cast<size_t>(b)].push_back(static_cast<int>(i));
        }
    }

    // Computed in double: the probes beside an edge lie far closer to it
    // than a float could tell apart.
    bool Contains(SvgFillRule rule, double px, double py) const {
        if (bands_.empty()) return false;
        int winding = 0;
        bool inside = false;
        // Counts an upward edge for ay <= py < by and a downward one for by <= py < ay, so a
        // vertex shared by two edges is not counted twice and horizontal edges do not count. For
        // the square (0,0), (10,0), (10,10), (0,10) and the probe (5,5), the edge at x = 10 gives
        // isLeft = 50 and adds 1, while the edge at x = 0 runs down with isLeft = 50 and adds
        // nothing, so the winding is 1.
        auto visit = [&](const Edge& e) {
            const double ax = e.A.X, ay = e.A.Y, bx = e.B.X, by = e.B.Y;
            if (rule == SvgFillRule::NonZero) {
                const double isLeft = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                if (ay <= py) {
                    if (py < by && isLeft > 0) ++winding;
                } else if (by <= py && isLeft < 0) {
                    --winding;
                }
            } else if ((py < ay) != (py < by) && px < ax + (bx - ax) * (py - ay) / (by - ay)) {
                inside = !inside;
            }
        };
        // Band gives -1 or count_ for rows outside the indexed height, and those rows skip the
        // bands. Build uses the same mapping, clamped to real bands, so edges that span a row are
        // found in that row's band.
        const int64_t band = Band(py);
        if (band >= 0 && band < count_)
            for (int i : bands_[static_cast<size_t>(band)]) visit((*edges_)[i]);
        for (int i : tall_) visit((*edges_)[i]);
        return rule == SvgFillRule::NonZero ? winding != 0 : inside;
    }

private:
    int64_t Band(double y) const { return std::clamp<int64_t>(Cell((y - minY_) / height_), -1, count_); }

    const std::vector<Edge>* edges_ = nullptr;
    double minY_ = 0, height_ = 1;
    int64_t count_ = 0;
    std::vector<std::vector<int>> bands_;
    std::vector<int> tall_;
};

// One input path in its working form. Cuts[i] belongs to Edges[i], and the grid and winding index
// refer to Edges by index and pointer, so after BuildEdges the edge list must not change and the
// operand must not be copied or moved.
struct Operand {
    std::vector<std::vector<ContourPoint>> Contours;
    std::vector<Edge> Edges;
    std::vector<std::vector<Cut>> Cuts;  // per edge
    SvgFillRule Rule = SvgFillRule::NonZero;
    EdgeGrid Grid;
    WindingIndex Winding;
};

// Sums the Bernstein terms. C2 is read without a check for cubics; AppendSegment creates a cubic
// only when both controls are present.
SvgPoint EvaluateCurve(const CurveSegment& c, float s) {
    const float u = 1 - s;
    if (c.Kind == SvgSegmentKind::Cubic) {
        const SvgPoint c2 = *c.C2;
        return {u * u * u * c.Start.X + 3 * u * u * s * c.C1.X + 3 * u * s * s * c2.X + s * s * s * c.End.X,
                u * u * u * c.Start.Y + 3 * u * u * s * c.C1.Y + 3 * u * s * s * c2.Y + s * s * s * c.End.Y};
    }
    return {u * u * c.Start.X + 2 * u * s * c.C1.X + s * s * c.End.X,
            u * u * c.Start.Y + 2 * u * s * c.C1.Y + s * s * c.End.Y};
}

// Adds the segment that ends at `to`, without its start point, which the contour already holds.
// The kind is read from `to`, the first control from `from`; a curve lacking a control it needs
// becomes a straight line.
void AppendSegment(std::vector<ContourPoint>& contour, std::vector<CurveSegment>& curves, const SvgPathNode& from,
                   const SvgPathNode& to) {
    const bool cubic = to.SegmentKind == SvgSegmentKind::Cubic && from.OutControl && to.InControl;
    const bool quad = to.SegmentKind == SvgSegmentKind::Quadratic && from.OutControl;
    if (!cubic && !quad) {
        contour.push_back({to.Point.X, to.Point.Y, -1, 0});
        return;
    }
    const SvgPoint start = contour.empty() ? from.Point : At(contour.back());
    CurveSegment c{cubic ? SvgSegmentKind::Cubic : SvgSegmentKind::Quadratic, start, *from.OutControl,
                   cubic ? to.InControl : std::nullopt, to.Point};
    // A curve with a coordinate that is not finite is not stored. Its points get index -1, so
    // whatever survives the later filter is treated as straight.
    const bool finite = IsFinite(c.Start) && IsFinite(c.C1) && (!c.C2 || IsFinite(*c.C2)) && IsFinite(c.End);
    const int index = finite ? static_cast<int>(curves.size()) : -1;
    if (finite) curves.push_back(c);
    // Sixteen chords. The step 0.0625 is exact in binary, so the last s is exactly 1 and the last
    // point equals End, which makes the next segment start on the same point.
    for (int j = 1; j <= 16; ++j) {
        const float s = j * 0.0625f;
        const SvgPoint p = EvaluateCurve(c, s);
        contour.push_back({p.X, p.Y, index, index < 0 ? 0 : s});
    }
}

std::vector<ContourPoint> FlattenWithProvenance(const SvgSubPath& subPath, std::vector<CurveSegment>& curves) {
    std::vector<ContourPoint> contour;
    const auto& nodes = *subPath.Nodes;
    if (nodes.empty()) return contour;
    contour.push_back({nodes[0].Point.X, nodes[0].Point.Y, -1, 0});
    for (size_t i = 1; i < nodes.size(); ++i) AppendSegment(contour, curves, nodes[i - 1], nodes[i]);
    const SvgPathNode &last = nodes.back(), &head = nodes[0];
    // The head node's kind describes the segment that closes the path. Only a curved one is added
    // here; a straight one comes from BuildEdges, which joins the last point to the first.
    const bool curvedClose = (head.SegmentKind == SvgSegmentKind::Cubic && last.OutControl && head.InControl) ||
                             (head.SegmentKind == SvgSegmentKind::Quadratic && last.OutControl);
    if (subPath.Closed && nodes.size() >= 2 && curvedClose) AppendSegment(contour, curves, last, head);
    // Points that are not finite carry no geometry.
    std::erase_if(contour, [](const ContourPoint& p) { return !std::isfinite(p.X) || !std::isfinite(p.Y); });
    return contour;
}

void FlattenAll(const SvgPathDocument& document, std::vector<CurveSegment>& curves, Operand& operand) {
    operand.Rule = document.FillRule;
    for (const auto& s : *document.SubPaths) {
        auto contour = FlattenWithProvenance(s, curves);
        // Two points or fewer cannot enclose an area.
        if (contour.size() > 2) operand.Contours.push_back(std::move(contour));
    }
}

void BuildEdges(Operand& operand) {
    for (const auto& contour : operand.Contours)
        for (size_t j = 0; j < contour.size(); ++j) {
            const ContourPoint& a = contour[j];
            // Wraps round to the first point, so open subpaths are closed too, as filling
            // requires.
            const ContourPoint& b = contour[(j + 1) % contour.size()];
            // A curve that closes a contour ends on the head point again; the edge between those
            // equal points is left out, as are other edges of no length.
            if (a.X == b.X && a.Y == b.Y) continue;
            operand.Edges.push_back({a, b});
        }
    // One cut list per edge, so this and both indexes have to wait until the edge list is
    // complete.
    operand.Cuts.assign(operand.Edges.size(), {});
    operand.Grid.Build(operand.Edges);
    operand.Winding.Build(operand.Edges);
}

// T is the position along the first edge and U along the second. The two flags say which edge must
// be split at P.
struct Crossing {
    double T = 0, U = 0;
    SvgPoint P;
    bool CutsFirst = false, CutsSecond = false;
};

// Where edge e crosses edge f. A crossing within the matching distance of
// a vertex is that vertex and does not cut the edge the vertex ends, so
// both boundaries meet at one and the same point.
bool TryCross(const Edge& e, const Edge& f, Crossing& c) {
    const double px = e.A.X, py = e.A.Y, rx = double(e.B.X) - px, ry = double(e.B.Y) - py;
    const double ax = f.A.X, ay = f.A.Y, sx = double(f.B.X) - ax, sy = double(f.B.Y) - ay;
    const double d = rx * sy - ry * sx;
    // Parallel edges have no single crossing. Returning false sends the pair on to the overlap
    // test in CollectCuts.
    if (std::fabs(d) < 1e-12) return false;
    // For (0,0)-(10,0) and (5,-5)-(5,5), d is 100, T is 50 / 100 and U is 50 / 100, so they cross
    // halfway along both, at (5,0).
    c.T = (sy * (ax - px) - sx * (ay - py)) / d;
    c.U = (ry * (ax - px) - rx * (ay - py)) / d;
    // Lets a crossing that rounding pushed just past an end still count; the flags below then keep
    // it from cutting outside the edge.
    constexpr double slack = 1e-9;
    if (c.T < -slack || c.T > 1 + slack || c.U < -slack || c.U > 1 + slack) return false;
    c.P = {static_cast<float>(px + c.T * rx), static_cast<float>(py + c.T * ry)};
    const bool atE = Within(c.P, At(e.A)) || Within(c.P, At(e.B));
    const bool atF = Within(c.P, At(f.A)) || Within(c.P, At(f.B));
    c.CutsFirst = !atE && c.T > 0 && c.T < 1;
    c.CutsSecond = !atF && c.U > 0 && c.U < 1;
    // Takes over the vertex's own coordinates, so that both boundaries carry the same floats
    // there. If vertices of both edges are near, the first edge's is used.
    if (atE)
        c.P = Within(c.P, At(e.A)) ? At(e.A) : At(e.B);
    else if (atF)
        c.P = Within(c.P, At(f.A)) ? At(f.A) : At(f.B);
    // Two edges that meet at a vertex of each need no cut, and the result is false.
    return c.CutsFirst || c.CutsSecond;
}

bool IsPointOnSegment(SvgPoint p, SvgPoint a, SvgPoint b);

// Where edge `e` overlaps a collinear edge, the other's end points that lie
// inside it cut it, so that each shared piece starts and ends alike on both.
void CutAtOverlap(const Edge& e, const Edge& f, std::vector<Cut>& cuts) {
    const double rx = double(e.B.X) - e.A.X, ry = double(e.B.Y) - e.A.Y, rr = rx * rx + ry * ry;
    if (!(rr > 0)) return;
    for (const ContourPoint& q : {f.A, f.B}) {
        const SvgPoint p = At(q);
        // Points at the ends of `e` are skipped, because ClassifyOperand already stops there.
        if (Within(p, At(e.A)) || Within(p, At(e.B)) || !IsPointOnSegment(p, At(e.A), At(e.B))) continue;
        // The position comes from projecting the point on the edge: for (0,0)-(10,0) overlapped by
        // (4,0)-(15,0), the end at 4 gives 40 / 100 = 0.4, and the end at 15 lies outside and cuts
        // nothing.
        cuts.push_back({((p.X - double(e.A.X)) * rx + (p.Y - double(e.A.Y)) * ry) / rr, p});
    }
}

// Edges too close to parallel for a crossing to say where they meet; where
// they overlap, their end points cut each other instead.
bool NearlyParallel(const Edge& e, const Edge& f) {
    const double rx = double(e.B.X) - e.A.X, ry = double(e.B.Y) - e.A.Y;
    const double sx = double(f.B.X) - f.A.X, sy = double(f.B.Y) - f.A.Y;
    // The cross product is |r||s| times the sine of the angle, so the squared test holds for a
    // sine up to 1e-6 whatever the edge lengths.
    const double cross = rx * sy - ry * sx;
    return cross * cross <= 1e-12 * (rx * rx + ry * ry) * (sx * sx + sy * sy);
}

// Every crossing of an edge of `a` with an edge of `b`, computed once and
// given to both. With `a` and `b` the same operand this finds its
// self-crossings, where its own fill can change along an edge.
void CollectCuts(Operand& a, Operand& b) {
    const bool self = &a == &b;
    for (size_t i = 0; i < a.Edges.size(); ++i) {
        const Edge& e = a.Edges[i];
        // The box is widened by the matching distance, so an edge that only just misses this one
        // is still tested.
        b.Grid.Query(std::min(e.A.X, e.B.X) - kEps, std::min(e.A.Y, e.B.Y) - kEps, std::max(e.A.X, e.B.X) + kEps,
                     std::max(e.A.Y, e.B.Y) + kEps, [&](int j) {
                         // Within one operand each pair would come up twice, and an edge would
                         // meet itself; looking only at later edges avoids both.
                         if (self && j <= static_cast<int>(i)) return;
                         const Edge& f = b.Edges[j];
                         Crossing c;
                         if (TryCross(e, f, c)) {
                             if (c.CutsFirst) a.Cuts[i].push_back({c.T, c.P});
                             if (c.CutsSecond) b.Cuts[j].push_back({c.U, c.P});
                         } else if (NearlyParallel(e, f)) {
                             // Run in both directions, since either edge may have an end lying
                             // inside the other.
                             CutAtOverlap(e, f, a.Cuts[i]);
                             CutAtOverlap(f, e, b.Cuts[j]);
                         }
                     });
    }
}

bool IsPointOnSegment(SvgPoint p, SvgPoint a, SvgPoint b) {
    const float ex = b.X - a.X, ey = b.Y - a.Y;
    const float g = ex * ex + ey * ey;
    // An edge of no length is treated as the point `a`.
    if (g <= 0) return Within(p, a);
    const float s = ((p.X - a.X) * ex + (p.Y - a.Y) * ey) / g;
    // Allows a little beyond both ends; Within then measures the distance to the nearest point on
    // the line.
    if (s < -1e-4f || s > 1.0001f) return false;
    return Within(p, {a.X + s * ex, a.Y + s * ey});
}

// Says whether a spot belongs to the result, given its place in each operand. Subtract is not
// symmetric, so callers must pass the first operand's answer first.
bool Evaluate(bool inFirst, bool inSecond, SvgBooleanOp op) {
    switch (op) {
        case SvgBooleanOp::Union: return inFirst || inSecond;
        case SvgBooleanOp::Intersect: return inFirst && inSecond;
        case SvgBooleanOp::Subtract: return inFirst && !inSecond;
        case SvgBooleanOp::Exclude: return inFirst != inSecond;
    }
    return false;
}

double SquaredDistanceToSegment(double px, double py, const Edge& e) {
    const double ax = e.A.X, ay = e.A.Y, vx = double(e.B.X) - ax, vy = double(e.B.Y) - ay;
    const double vv = vx * vx + vy * vy;
    double t = vv > 0 ? ((px - ax) * vx + (py - ay) * vy) / vv : 0;
    // Clamping makes the nearest point an end of the edge when the projection falls outside it.
    t = std::clamp(t, 0.0, 1.0);
    const double dx = px - (ax + t * vx), dy = py - (ay + t * vy);
    return dx * dx + dy * dy;
}

// Whether edge f lies on the very line of edge e (both its ends on it, up
// to rounding): such an edge is on both sides' boundary alike. An edge
// merely near the line is not, and the probes must stay off it.
bool IsAlong(const Edge& f, const Edge& e) {
    const double ax = e.A.X, ay = e.A.Y, vx = double(e.B.X) - ax, vy = double(e.B.Y) - ay;
    const double len = std::hypot(vx, vy);
    if (!(len > 0)) return false;
    // The tolerance grows with the coordinates and the length, because the rounding error of the
    // cross product does too.
    const double tolerance = (std::fabs(ax) + std::fabs(ay) + len + 1) * 1e-9;
    auto off = [&](const ContourPoint& q) { return std::fabs(vx * (q.Y - ay) - vy * (q.X - ax)) / len; };
    return off(f.A) <= tolerance && off(f.B) <= tolerance;
}

// How far beside a point on edge `e` the inside tests may probe without
// passing over another edge: at most `h`, less where an edge that crosses
// or passes the line comes nearer.
double Clearance(double mx, double my, double h, const Edge& e, Operand& operand, const Edge* self) {
    // The search box keeps the starting distance even while `h` shrinks inside the callback.
    const float r = static_cast<float>(h);
    // Keeps the probe off the line even when another edge passes right through the point; with `h`
    // at 0 both probes would be the same spot.
    const double floor = (std::fabs(mx) + 1.0 + std::fabs(my)) * 1e-10;
    operand.Grid.Query(static_cast<float>(mx) - r, static_cast<float>(my) - r, static_cast<float>(mx) + r,
                       static_cast<float>(my) + r, [&](int j) {
                           const Edge& f = operand.Edges[j];
                           if (&f == self) return;
                           const double dd = SquaredDistanceToSegment(mx, my, f);
                           // An edge at least 2h away would give half its distance, which is h or
                           // more, so it sets no limit. With h = 0.001, an edge 0.0012 away is
                           // nearer than 0.002 and reduces h to 0.0006.
                           if (dd >= 4 * h * h || IsAlong(f, e)) return;
                           h = std::max(std::sqrt(dd) * 0.5, floor);
                       });
    return h;
}

// Splits each edge of `own` at its cuts and tests a spot on both sides of every piece's middle. A
// piece is result boundary exactly when the two sides differ. Needs all CollectCuts passes to be
// finished, since a piece must not change its situation partway along.
void ClassifyOperand(Operand& own, Operand& other, SvgBooleanOp op, bool isFirst, std::vector<Fragment>& fragments) {
    for (size_t i = 0; i < own.Edges.size(); ++i) {
        const Edge& e = own.Edges[i];
        auto& cuts = own.Cuts[i];
        std::sort(cuts.begin(), cuts.end(), [](const Cut& x, const Cut& y) { return x.S < y.S; });
        // Crossings that fall together (within the matching distance) make
        // one stop; the pieces between stops join end to end exactly.
        std::vector<Cut> stops{{0, At(e.A)}};
        for (const Cut& c : cuts)
            if (!Within(c.P, stops.back().P) && !Within(c.P, At(e.B))) stops.push_back(c);
        stops.push_back({1, At(e.B)});
        // Both ends must carry the same curve, otherwise their T values belong to different curves
        // and cannot be interpolated.
        const bool curved = e.A.SegmentIndex >= 0 && e.A.SegmentIndex == e.B.SegmentIndex;
        const double ex = double(e.B.X) - e.A.X, ey = double(e.B.Y) - e.A.Y, elen = std::hypot(ex, ey);
        for (size_t k = 0; k + 1 < stops.size(); ++k) {
            const SvgPoint p = stops[k].P, q = stops[k + 1].P;
            const float dx = q.X - p.X, dy = q.Y - p.Y;
            const float len = std::sqrt(dx * dx + dy * dy);
            // Pieces too short to have a usable direction are left out.
            if (!(len > 1e-9f) || !(elen > 0)) continue;
            const SvgPoint m{(p.X + q.X) * 0.5f, (p.Y + q.Y) * 0.5f};
            // Whether the middle of the piece also lies on an edge of the other operand, within
            // the matching distance.
            bool coincident = false;
            other.Grid.Query(m.X - kEps, m.Y - kEps, m.X + kEps, m.Y + kEps, [&](int j) {
                if (!coincident && IsPointOnSegment(m, At(other.Edges[j].A), At(other.Edges[j].B))) coincident = true;
            });
            // The probes stand on either side of the edge itself (in double,
            // off its exact line), nearer than any other edge.
            const double s = (stops[k].S + stops[k + 1].S) * 0.5;
            const double mx = e.A.X + s * ex, my = e.A.Y + s * ey;
            // Tiny relative to the coordinates, and at most a quarter of the piece, so the probes
            // stay beside this piece and not past its ends.
            double h = std::min((std::fabs(mx) + 1.0 + std::fabs(my)) * 1e-6, 0.25 * len);
            // Both operands can limit the distance. The edge itself is passed as `self` for its
            // own operand, as its distance of zero would otherwise shrink the probe to the floor.
            h = Clearance(mx, my, h, e, own, &e);
            h = Clearance(mx, my, h, e, other, nullptr);
            // The direction turned a quarter left: for an edge along +x this is +y, so `l` names
            // the left probe and `r` the right one.
            const double nx = -ey / elen * h, ny = ex / elen * h;
            const double lx = mx + nx, ly = my + ny, rx = mx - nx, ry = my - ny;
            // Both sides are tested even for the operand's own edge: with overlapping contours
            // under the non-zero rule, both can be inside.
            const bool ownLeft = own.Winding.Contains(own.Rule, lx, ly);
            const bool ownRight = own.Winding.Contains(own.Rule, rx, ry);
            bool otherLeft, otherRight;
            // On a shared boundary the other operand is probed beside it too;
            // its answer on the line itself would be a matter of rounding.
            if (coincident) {
                otherLeft = other.Winding.Contains(other.Rule, lx, ly);
                otherRight = other.Winding.Contains(other.Rule, rx, ry);
            } else {
                // Away from the other boundary its answer is the same on both sides, so one test
                // on the line is enough.
                otherLeft = otherRight = other.Winding.Contains(other.Rule, mx, my);
            }
            const bool resultLeft = isFirst ? Evaluate(ownLeft, otherLeft, op) : Evaluate(otherLeft, ownLeft, op);
            const bool resultRight = isFirst ? Evaluate(ownRight, otherRight, op) : Evaluate(otherRight, ownRight, op);
            // In a union, a piece of one path lying inside the other gives true on both sides and
            // is dropped; in an intersection the same piece gives true and false and is kept.
            if (resultLeft == resultRight) continue;
            Fragment f{p, q, -1, 0, 0};
            if (curved) {
                f.SegmentIndex = e.A.SegmentIndex;
                // Turns the position on the chord into a curve parameter: a chord from T 0.25 to
                // 0.3125 cut at S 0.5 gives 0.28125.
                f.StartT = e.A.T + (e.B.T - e.A.T) * static_cast<float>(stops[k].S);
                f.EndT = e.A.T + (e.B.T - e.A.T) * static_cast<float>(stops[k + 1].S);
            }
            // Every kept fragment has the result on its left.
            if (resultRight) {
                std::swap(f.A, f.B);
                // The parameters turn round with the points; TrimCurveControls reads the direction
                // from their order.
                std::swap(f.StartT, f.EndT);
            }
            fragments.push_back(f);
        }
    }
}

// Fragment starts hashed on a grid of twice the matching distance, so a
// continuation is found among the starts of the 3 × 3 neighbouring cells.
class StartIndex {
public:
    // Hashes fragments by their start points and keeps only indices, so they are valid just for
    // the list given here.
    explicit StartIndex(const std::vector<Fragment>& fragments) {
        for (size_t i = 0; i < fragments.size(); ++i)
            cells_[Key(Cx(fragments[i].A.X), Cx(fragments[i].A.Y))].push_back(static_cast<int>(i));
    }
    // Hands over candidates, not matches: neighbouring cells reach beyond the matching distance,
    // and different cells can share a key. Callers must check with Within and must tolerate seeing
    // an index twice.
    template <class F>
    void Near(SvgPoint p, F&& f) const {
        const int64_t cx = Cx(p.X), cy = Cx(p.Y);
        for (int64_t y = cy - 1; y <= cy + 1; ++y)
            for (int64_t x = cx - 1; x <= cx + 1; ++x) {
                const auto it = cells_.find(Key(x, y));
                if (it != cells_.end())
                    for (int i : it->second) f(i);
            }
    }

private:
    // The width depends on kEps, so that must not change between building and searching. Points
    // within kEps are at most one cell apart, as a cell is twice that wide.
    static int64_t Cx(float v) { return Cell(static_cast<double>(v) / (2 * kEps)); }
    static uint64_t Key(int64_t x, int64_t y) {
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(y) + 0x632BE59BD9B4E019ull);
    }
    std::unordered_map<uint64_t, std::vector<int>> cells_;
};

// End points within the matching distance of each other, directly or
// through a chain of such neighbours, become one point (the first met), so
// that "meets" is the same relation at every junction of a tight cluster
// of crossings. Pieces that shrink to nothing are dropped.
std::vector<Fragment> MergeEndpoints(const std::vector<Fragment>& fragments) {
    // Fragment k owns points 2k (its start) and 2k + 1 (its end); the rebuild below relies on this
    // layout.
    std::vector<SvgPoint> points;
    points.reserve(fragments.size() * 2);
    for (const Fragment& f : fragments) {
        points.push_back(f.A);
        points.push_back(f.B);
    }
    std::vector<int> parent(points.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    // Finds the representative of a group, shortening the parent links on the way so later
    // searches stay quick.
    auto find = [&](int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<Fragment> asPoints;
    asPoints.reserve(points.size());
    // StartIndex looks at A alone, so each point is wrapped as a fragment of its own to be found
    // by it.
    for (const SvgPoint p : points) asPoints.push_back({p, p});
    const StartIndex index(asPoints);
    for (size_t i = 0; i < points.size(); ++i)
        index.Near(points[i], [&](int j) {
            if (!Within(points[i], points[j])) return;
            const int a = find(static_cast<int>(i)), b = find(j);
            // The smaller index becomes the root, which makes the first point met the one kept.
            // With a distance of 0.0001, points at x = 0, 0.00008 and 0.00016 all become 0, though
            // the outer two are too far apart to match directly.
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
        });
    std::vector<Fragment> merged;
    merged.reserve(fragments.size());
    for (size_t k = 0; k < fragments.size(); ++k) {
        Fragment f = fragments[k];
        f.A = points[find(static_cast<int>(2 * k))];
        f.B = points[find(static_cast<int>(2 * k + 1))];
        if (f.A.X == f.B.X && f.A.Y == f.B.Y) continue;
        merged.push_back(f);
    }
    return merged;
}

// Pieces of boundary that lie on one another (shared by both operands, or
// by two edges of one operand) get the same answers on both sides and come
// out as the same directed fragment: one of them is the boundary.
std::vector<Fragment> DropRepeated(const std::vector<Fragment>& fragments) {
    const StartIndex starts(fragments);
    std::vector<char> dropped(fragments.size(), 0);
    for (size_t i = 0; i < fragments.size(); ++i) {
        if (dropped[i]) continue;
        starts.Near(fragments[i].A, [&](int j) {
            // Both ends must agree in the same order, so two pieces running opposite ways are both
            // kept. Among equal ones the earliest stays.
            if (static_cast<size_t>(j) > i && !dropped[j] && Within(fragments[j].A, fragments[i].A) &&
                Within(fragments[j].B, fragments[i].B))
                dropped[j] = 1;
        });
    }
    std::vector<Fragment> kept;
    kept.reserve(fragments.size());
    for (size_t i = 0; i < fragments.size(); ++i)
        if (!dropped[i]) kept.push_back(fragments[i]);
    return kept;
}

// Chooses the unvisited fragment starting at `point` whose turn has the largest sine, which
// favours turning left, the side the result lies on. Heading along +x, a candidate along +y scores
// 1, straight on 0 and along -y -1. Returns -1 when nothing continues or the current piece has no
// length.
int FindNext(const std::vector<Fragment>& fragments, const std::vector<char>& visited, const StartIndex& starts,
             int current, SvgPoint point) {
    const Fragment& c = fragments[current];
    const float dx = c.B.X - c.A.X, dy = c.B.Y - c.A.Y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) return -1;
    const float ux = dx / len, uy = dy / len;
    int best = -1;
    float bestCross = -INFINITY;
    starts.Near(point, [&](int i) {
        if (visited[i] || !Within(fragments[i].A, point)) return;
        const float fx = fragments[i].B.X - fragments[i].A.X, fy = fragments[i].B.Y - fragments[i].A.Y;
        const float fl = std::sqrt(fx * fx + fy * fy);
        if (!(fl > 0)) return;
        const float cross = ux * (fy / fl) - uy * (fx / fl);
        // Equal turns go to the lower index, so the outcome does not depend on the order in which
        // cells are searched.
        if (cross > bestCross || (cross == bestCross && i < best)) {
            bestCross = cross;
            best = i;
        }
    });
    return best;
}

// Walks from each unvisited fragment along FindNext until the walk is back at its start. One walk
// that cannot close fails the whole operation, since a partial outline would fill the wrong area.
bool TryChain(const std::vector<Fragment>& fragments, std::vector<std::vector<int>>& chains,
              std::optional<std::string>& reason) {
    const StartIndex starts(fragments);
    std::vector<char> visited(fragments.size(), 0);
    for (size_t i = 0; i < fragments.size(); ++i) {
        if (visited[i]) continue;
        std::vector<int> chain;
        const SvgPoint start = fragments[i].A;
        int current = static_cast<int>(i);
        while (true) {
            // Stops the walk at a fixed limit, so it must end even if visiting goes wrong.
            if (chain.size() >= fragments.size() + 1) {
                reason = "A boundary walk did not terminate; the arrangement is degenerate";
                return false;
            }
            visited[current] = 1;
            chain.push_back(current);
            if (Within(fragments[current].B, start)) break;
            const int next = FindNext(fragments, visited, starts, current, fragments[current].B);
            if (next < 0) {
                reason = "A boundary fragment had no continuation; the arrangement is not closed";
                return false;
            }
            current = next;
        }
        // One or two fragments enclose no area. They stay marked as visited and are dropped
        // without failing the rest.
        if (chain.size() >= 3) chains.push_back(std::move(chain));
    }
    if (chains.empty()) {
        reason = "No closed contour could be formed";
        return false;
    }
    return true;
}

struct Controls {
    SvgPoint C1;
    std::optional<SvgPoint> C2;
};

// Gives the control points for the part of a curve between two parameters, by splitting it twice
// with de Casteljau's method. The end points are not returned, because the nodes take theirs from
// the fragments.
Controls TrimCurveControls(float t0, float t1, const CurveSegment& curve) {
    const bool forward = t0 <= t1;
    const float lo = std::clamp(std::min(t0, t1), 0.0f, 1.0f), hi = std::clamp(std::max(t0, t1), 0.0f, 1.0f);
    // The upper limit measured on what is left after the first split: for 0.25 to 0.75 it is 0.5 /
    // 0.75, two thirds. At lo = 1 nothing is left, and 0 avoids the division by zero.
    const float u = lo < 1 ? (hi - lo) / (1 - lo) : 0;
    if (curve.Kind == SvgSegmentKind::Cubic) {
        SvgPoint p0 = curve.Start, p1 = curve.C1, p2 = *curve.C2, p3 = curve.End;
        if (lo > 0) {  // the right part from lo
            const SvgPoint p01 = Lerp(p0, p1, lo), p12 = Lerp(p1, p2, lo), p23 = Lerp(p2, p3, lo);
            const SvgPoint p012 = Lerp(p01, p12, lo), p123 = Lerp(p12, p23, lo);
            p0 = Lerp(p012, p123, lo), p1 = p123, p2 = p23;
        }
        if (hi < 1) {  // the left part up to u
            const SvgPoint p01 = Lerp(p0, p1, u), p12 = Lerp(p1, p2, u), p23 = Lerp(p2, p3, u);
            const SvgPoint p012 = Lerp(p01, p12, u), p123 = Lerp(p12, p23, u);
            p1 = p01, p2 = p012, p3 = Lerp(p012, p123, u);
        }
        // A piece walked backwards meets the two controls in the opposite order. The quadratic
        // case below needs no such swap, having just one.
        return forward ? Controls{p1, p2} : Controls{p2, p1};
    }
    SvgPoint p0 = curve.Start, p1 = curve.C1, p2 = curve.End;
    if (lo > 0) {
        const SvgPoint p01 = Lerp(p0, p1, lo), p12 = Lerp(p1, p2, lo);
        p0 = Lerp(p01, p12, lo), p1 = p12;
    }
    if (hi < 1) p1 = Lerp(p0, p1, u);
    return {p1, std::nullopt};
}

// Turns a chain into a closed subpath, joining neighbouring pieces of the same curve into one
// segment again. The chain holds indices into `fragments`, and a fragment's SegmentIndex leads to
// its curve in `curves`.
std::optional<SvgSubPath> BuildSubPath(const std::vector<Fragment>& fragments, const std::vector<int>& chain,
                                       const std::vector<CurveSegment>& curves,
                                       const std::shared_ptr<const SvgStyle>& style) {
    const size_t count = chain.size();
    if (count < 3) return std::nullopt;
    std::vector<SvgPathNode> nodes;
    const SvgPoint first = fragments[chain[0]].A;
    nodes.push_back(SvgPathNode::Corner(first.X, first.Y));
    size_t i = 0;
    while (i < count) {
        const Fragment& f = fragments[chain[i]];
        if (f.SegmentIndex < 0) {
            // The last straight piece adds no node, since closing the subpath draws the line back
            // to the first one.
            if (i + 1 < count) {
                const SvgPoint p = fragments[chain[i + 1]].A;
                nodes.push_back(SvgPathNode::Corner(p.X, p.Y));
            }
            ++i;
            continue;
        }
        size_t j = i;
        // Extends the run while the next fragment comes from the same curve and starts where this
        // one ends, so many chords become one curve from the first StartT to the last EndT.
        while (j + 1 < count && fragments[chain[j + 1]].SegmentIndex == f.SegmentIndex &&
               Within(fragments[chain[j + 1]].A, fragments[chain[j]].B))
            ++j;
        const CurveSegment& curve = curves[f.SegmentIndex];
        const Controls c = TrimCurveControls(f.StartT, fragments[chain[j]].EndT, curve);
        // The last node is where this run starts. There always is one, because the first corner is
        // added before the loop.
        nodes.back().OutControl = c.C1;
        if (j + 1 < count) {
            const SvgPoint p = fragments[chain[j + 1]].A;
            nodes.push_back({p, c.C2, std::nullopt, curve.Kind});
        } else {
            // A curve that ends the chain leads back to the first node, and a node describes the
            // segment arriving at it, so the kind and control go there.
            nodes[0].SegmentKind = curve.Kind;
            nodes[0].InControl = c.C2;
        }
        i = j + 1;
    }
    SvgSubPath s;
    s.Nodes = MakeList(std::move(nodes));
    s.Closed = true;
    s.Style = style;
    return s;
}

// The result is one shape and takes one style: the first that is set among the first path's
// subpaths, or none.
std::shared_ptr<const SvgStyle> FirstStyle(const SvgPathDocument& document) {
    for (const auto& s : *document.SubPaths)
        if (s.Style) return s.Style;
    return nullptr;
}

}  // namespace

// Returns null with `reason` set when there is no result to give, and throws only for a missing
// document. The view box, size, fill rule and style of the result come from `first`.
std::shared_ptr<const SvgPathDocument> Apply(const std::shared_ptr<const SvgPathDocument>& first,
                                             const std::shared_ptr<const SvgPathDocument>& second, SvgBooleanOp op,
                                             std::optional<std::string>& reason) {
    if (!first) throw ArgumentNullError("first");
    if (!second) throw ArgumentNullError("second");
    reason.reset();
    // Shared by both operands, so a fragment's SegmentIndex means the same curve whichever path it
    // came from.
    std::vector<CurveSegment> curves;
    Operand a, b;
    FlattenAll(*first, curves, a);
    FlattenAll(*second, curves, b);
    // A union or exclusion with one empty side carries on, and so does subtracting an empty path;
    // those come out as the other path's outline.
    const bool emptyA = a.Contours.empty(), emptyB = b.Contours.empty();
    if (emptyA && emptyB) {
        reason = "Neither path encloses an area";
        return nullptr;
    }
    if (op == SvgBooleanOp::Subtract && emptyA) {
        reason = "The first path encloses no area";
        return nullptr;
    }
    if (op == SvgBooleanOp::Intersect && (emptyA || emptyB)) {
        reason = "One path encloses no area, so the intersection is empty";
        return nullptr;
    }
    float magnitude = 0;
    for (const Operand* o : {&a, &b})
        for (const auto& contour : o->Contours)
            for (const ContourPoint& p : contour) magnitude = std::max({magnitude, std::fabs(p.X), std::fabs(p.Y)});
    // Restores the base distance on every way out, including exceptions, so a later call on this
    // thread does not inherit a wide one. At a magnitude of 1000 the distance is about 0.00095; up
    // to roughly 100 the base value applies.
    struct Scope {
        explicit Scope(float eps) { kEps = eps; }
        ~Scope() { kEps = kBaseEps; }
    } scope(std::max(kBaseEps, magnitude * 8 * std::numeric_limits<float>::epsilon()));
    BuildEdges(a);
    BuildEdges(b);
    // Needs the grids from BuildEdges. All three passes come before the first ClassifyOperand,
    // because a crossing found here adds cuts to both operands.
    CollectCuts(a, b);
    CollectCuts(a, a);
    CollectCuts(b, b);
    std::vector<Fragment> fragments;
    ClassifyOperand(a, b, op, true, fragments);
    ClassifyOperand(b, a, op, false, fragments);
    // Merging comes first, so that pieces lying on one another already share exact end points when
    // repeats are looked for.
    fragments = DropRepeated(MergeEndpoints(fragments));
    if (fragments.empty()) {
        reason = "The operation leaves no area";
        return nullptr;
    }
    std::vector<std::vector<int>> chains;
    if (!TryChain(fragments, chains, reason)) return nullptr;
    const auto style = FirstStyle(*first);
    std::vector<SvgSubPath> subPaths;
    for (const auto& chain : chains)
        if (auto s = BuildSubPath(fragments, chain, curves, style)) subPaths.push_back(std::move(*s));
    if (subPaths.empty()) {
        reason = "The operation produced no usable contour";
        return nullptr;
    }
    auto result = std::make_shared<SvgPathDocument>();
    result->ViewBox = first->ViewBox;
    result->Width = first->Width;
    result->Height = first->Height;
    result->FillRule = first->FillRule;
    result->SubPaths = MakeList(std::move(subPaths));
    return result;
}

// Drops line nodes closer than the tolerance to the last node kept, and returns the subpath as
// given when nothing goes or too few nodes would remain. Nodes ending a curve pass the loop
// untouched, since their controls depend on them.
SvgSubPath Simplify(const SvgSubPath& subPath, float tolerance) {
    const size_t minimum = subPath.Closed ? 3 : 2;
    const auto& nodes = *subPath.Nodes;
    if (!std::isfinite(tolerance) || !(tolerance > 0) || nodes.size() <= minimum) return subPath;
    auto distance = [](SvgPoint a, SvgPoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); };
    std::vector<SvgPathNode> kept{nodes[0]};
    for (size_t i = 1; i < nodes.size(); ++i) {
        const SvgPathNode& n = nodes[i];
        // Measures from the last kept node, not the previous one, so small steps add up: at x = 0,
        // 0.4, 0.8 and 1.2 with tolerance 1, the middle two go and 1.2 stays.
        if (n.SegmentKind != SvgSegmentKind::Line || kept.back().SegmentKind != SvgSegmentKind::Line ||
            distance(n.Point, kept.back().Point) >= tolerance)
            kept.push_back(n);
    }
    // On a closed subpath the last node is also a neighbour of the first. More than three nodes
    // are required, so at least three remain.
    if (subPath.Closed && kept.size() > 3 && distance(kept.back().Point, kept[0].Point) < tolerance) kept.pop_back();
    if (kept.size() < minimum || kept.size() == nodes.size()) return subPath;
    SvgSubPath result = subPath;
    result.Nodes = MakeList(std::move(kept));
    return result;
}

std::shared_ptr<const SvgPathDocument> Simplify(const std::shared_ptr<const SvgPathDocument>& document,
                                                float tolerance) {
    if (!document) throw ArgumentNullError("document");
    // A tolerance that is NaN, infinite, zero or negative gives back the very document passed in.
    if (!std::isfinite(tolerance) || !(tolerance > 0)) return document;
    return PathTransformOps::MapSubPaths(document, [&](const SvgSubPath& s) { return Simplify(s, tolerance); });
}

}  // namespace zamo::svg::PathBooleanOps
