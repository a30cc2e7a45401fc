/*
 * Turns a polyline into polygons that cover its stroke. BuildOutline closes rings, lets
 * SplitOnDashes cut the line into pieces and passes each to Outliner, which walks the piece along
 * one side and back along the other at half the width, adding joins and caps. An undashed ring
 * normally gives two polygons, one per side, while an open piece or a dash gives at most one.
 * Inner sides of turns are not trimmed, so polygons can cross themselves and need the non-zero
 * fill rule.
 */
#include "svg/PathStrokeOutliner.h"

#include <algorithm>
#include <cmath>

#include "vector/SvgPathBridge.h"

namespace zamo::svg::PathStrokeOutliner {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;

struct Vec {
    float X = 0, Y = 0;
};

Vec Normalize(float x, float y) {
    const float l = std::sqrt(x * x + y * y);
    return l > 0 ? Vec{x / l, y / l} : Vec{};
}

SvgPoint Offset(SvgPoint p, Vec n, float d) { return {p.X + n.X * d, p.Y + n.Y * d}; }

bool NearlyEqual(SvgPoint a, SvgPoint b) { return std::fabs(a.X - b.X) < 1e-4f && std::fabs(a.Y - b.Y) < 1e-4f; }

// Brings an angle into (-Pi, Pi], so -Pi itself becomes +Pi.
float NormalizeAngle(float a) {
    while (a > Pi) a -= TwoPi;
    while (a <= -Pi) a += TwoPi;
    return a;
}

// Adds 15 points on the arc from a to b that passes through m. The end points are left out because
// the callers push them themselves.
void AppendArc(Polygon& out, SvgPoint p, float r, SvgPoint a, SvgPoint b, SvgPoint m) {
    const float a0 = std::atan2(a.Y - p.Y, a.X - p.X), a1 = std::atan2(b.Y - p.Y, b.X - p.X);
    const float am = std::atan2(m.Y - p.Y, m.X - p.X);
    // A half circle can go either way, and m decides. For the cap at the end of a line along +x, a
    // lies at Pi/2, b at -Pi/2 and m at 0: the sweep normalizes to +Pi and mid is -Pi/2, so the
    // sweep becomes -Pi and runs through m.
    float sweep = NormalizeAngle(a1 - a0);
    const float mid = NormalizeAngle(am - a0);
    if (sweep >= 0 && mid < 0) sweep -= TwoPi;
    if (sweep < 0 && mid > 0) sweep += TwoPi;
    for (int i = 1; i <= 15; ++i) {
        const float t = a0 + static_cast<float>(i) / 16.0f * sweep;
        out.push_back({p.X + r * std::cos(t), p.Y + r * std::sin(t)});
    }
}

struct Outliner {
    SvgLineJoin join;
    float h;
    // Largest distance of a miter tip from its vertex, as a multiple of h, which is half the
    // width.
    float limit;

    // A join at P between the segment just walked (dA, nA) and the next one
    // (dB, nB), on side s; earlier/later give the turn in path order.
    void JoinIfOuter(Polygon& out, SvgPoint p, Vec dA, Vec nA, Vec dB, Vec nB, float s, Vec earlier, Vec later) const {
        const float c = earlier.X * later.Y - earlier.Y * later.X;
        const bool leftOuter = c < 0;
        // A negative cross product of the path directions puts the +normal side on the outside of
        // the turn. The inner side gets no join points, as its offset edges overlap there.
        if ((s > 0) != leftOuter) return;
        const SvgPoint b = Offset(p, nA, s * h), cpt = Offset(p, nB, s * h);
        if (join == SvgLineJoin::Miter) {
            const float cross = dA.X * dB.Y - dA.Y * dB.X;
            if (std::fabs(cross) < 1e-9f) return;
            // Where the line through b along dA meets the line through cpt along dB. At a right
            // angle the tip lies 1.41 h from the vertex, so a limit of 4 keeps it and a limit of 1
            // does not. Without a tip, the points the caller pushes before and after form a plain
            // bevel.
            const float t = (dB.Y * (cpt.X - b.X) - dB.X * (cpt.Y - b.Y)) / cross;
            const SvgPoint x{b.X + t * dA.X, b.Y + t * dA.Y};
            if (std::hypot(x.X - p.X, x.Y - p.Y) <= h * limit) out.push_back(x);
        } else if (join == SvgLineJoin::Round) {
            const Vec m = Normalize(nA.X + nB.X, nA.Y + nB.Y);
            const SvgPoint through = (m.X == 0 && m.Y == 0) ? Offset(p, nA, h) : Offset(p, m, s * h);
            AppendArc(out, p, h, b, cpt, through);
        }
    }

    // Bridges p + h * n, already in the polygon, and p - h * n, which the caller adds next. A butt
    // cap adds nothing and leaves a straight edge.
    void EndCap(Polygon& out, SvgPoint p, Vec d, Vec n, SvgLineCap cap) const {
        if (cap == SvgLineCap::Round) {
            AppendArc(out, p, h, Offset(p, n, h), Offset(p, n, -h), Offset(p, d, h));
        } else if (cap == SvgLineCap::Square) {
            out.push_back({p.X + h * n.X + h * d.X, p.Y + h * n.Y + h * d.Y});
            out.push_back({p.X - h * n.X + h * d.X, p.Y - h * n.Y + h * d.Y});
        }
    }

    void StartCap(Polygon& out, SvgPoint p, Vec d, Vec n, SvgLineCap cap) const {
        if (cap == SvgLineCap::Round) {
            AppendArc(out, p, h, Offset(p, n, -h), Offset(p, n, h), Offset(p, d, -h));
        } else if (cap == SvgLineCap::Square) {
            out.push_back({p.X - h * n.X - h * d.X, p.Y - h * n.Y - h * d.Y});
            out.push_back({p.X + h * n.X - h * d.X, p.Y + h * n.Y - h * d.Y});
        }
    }

    void OpenPiece(std::vector<Polygon>& output, const Polygon& points, SvgLineCap cap) const {
        // Repeated points add segments without a direction; they are passed
        // over, as on closed rings.
        Polygon p;
        for (const SvgPoint q : points)
            if (p.empty() || !(q == p.back())) p.push_back(q);
        if (p.size() == 1 && points.size() >= 2) {
            // A piece of no length still shows its caps, a dot or a square
            // facing along x, as SVG draws a zero-length subpath.
            if (cap != SvgLineCap::Round && cap != SvgLineCap::Square) return;
            const Vec d{1, 0}, n{0, 1};
            Polygon out{Offset(p[0], n, h)};
            EndCap(out, p[0], d, n, cap);
            out.push_back(Offset(p[0], n, -h));
            StartCap(out, p[0], d, n, cap);
            output.push_back(std::move(out));
            return;
        }
        const size_t n = p.size();
        if (n <= 1) return;
        std::vector<Vec> d(n - 1), nn(n - 1);
        for (size_t i = 0; i + 1 < n; ++i) {
            d[i] = Normalize(p[i + 1].X - p[i].X, p[i + 1].Y - p[i].Y);
            nn[i] = {-d[i].Y, d[i].X};
        }
        // Out along the +normal side, round the end, back along the other. From (0,0) to (10,0)
        // with h = 1 and butt caps this gives (0,1), (10,1), (10,-1), (0,-1).
        Polygon out;
        for (size_t i = 0; i + 1 < n; ++i) {
            out.push_back(Offset(p[i], nn[i], h));
            out.push_back(Offset(p[i + 1], nn[i], h));
            if (i + 2 < n) JoinIfOuter(out, p[i + 1], d[i], nn[i], d[i + 1], nn[i + 1], 1, d[i], d[i + 1]);
        }
        EndCap(out, p[n - 1], d[n - 2], nn[n - 2], cap);
        for (size_t i = n - 1; i-- > 0;) {
            out.push_back(Offset(p[i + 1], nn[i], -h));
            out.push_back(Offset(p[i], nn[i], -h));
            if (i > 0) JoinIfOuter(out, p[i], d[i], nn[i], d[i - 1], nn[i - 1], -1, d[i - 1], d[i]);
        }
        StartCap(out, p[0], d[0], nn[0], cap);
        if (out.size() >= 3) output.push_back(std::move(out));
    }

    // A ring whose last point repeats the first: both sides as rings of
    // their own, joined at every vertex, the closing one included.
    void ClosedPiece(std::vector<Polygon>& output, const Polygon& p) const {
        const size_t segments = p.size() - 1;
        std::vector<Vec> d, nn;
        for (size_t i = 0; i < segments; ++i) {
            const Vec v = Normalize(p[i + 1].X - p[i].X, p[i + 1].Y - p[i].Y);
            if (v.X == 0 && v.Y == 0) continue;
            d.push_back(v);
            nn.push_back({-v.Y, v.X});
        }
        // The loops below read starts, d and nn by one shared index, so repeated points are passed
        // over here too.
        std::vector<SvgPoint> starts;
        for (size_t i = 0; i < segments; ++i)
            if (!(p[i + 1].X == p[i].X && p[i + 1].Y == p[i].Y)) starts.push_back(p[i]);
        const size_t m = d.size();
        if (m < 2) {
            OpenPiece(output, p, SvgLineCap::Butt);
            return;
        }
        Polygon left, right;
        for (size_t i = 0; i < m; ++i) {
            const size_t next = (i + 1) % m;
            const SvgPoint end = starts[next];
            left.push_back(Offset(starts[i], nn[i], h));
            left.push_back(Offset(end, nn[i], h));
            JoinIfOuter(left, end, d[i], nn[i], d[next], nn[next], 1, d[i], d[next]);
        }
        // Walked backwards so that this ring winds against the left one: under the non-zero rule
        // the two cancel inside the shape, while the band between them stays filled.
        for (size_t k = m; k-- > 0;) {
            const size_t prev = (k + m - 1) % m;
            const SvgPoint end = k + 1 < m ? starts[k + 1] : starts[0];
            right.push_back(Offset(end, nn[k], -h));
            right.push_back(Offset(starts[k], nn[k], -h));
            JoinIfOuter(right, starts[k], d[k], nn[k], d[prev], nn[prev], -1, d[prev], d[k]);
        }
        output.push_back(std::move(left));
        output.push_back(std::move(right));
    }
};

}  // namespace

// An estimate from lengths alone, made before any cutting; a solid stroke counts as 1. For the
// pattern 5, 3 over a length of 80 it is 80 / 8 * 3 / 2 + 1 = 16.
double DashCount(std::span<const float> dashArray, double length) {
    double total = 0;
    for (const float v : dashArray) {
        if (!std::isfinite(v) || v < 0) return 1;
        total += v;
    }
    if (!(total > 0)) return 1;
    if (dashArray.size() % 2 == 1) total *= 2;
    return length / total * static_cast<double>(dashArray.size() + 1) / 2 + 1;
}

std::vector<Polygon> SplitOnDashes(const Polygon& points, std::span<const float> dashArray, float dashOffset,
                                   bool& dashed) {
    dashed = false;
    // A negative or non-finite entry makes the whole pattern invalid and the
    // stroke solid, as SVG has it; zeros stay (zero-length dashes still
    // get their caps).
    std::vector<float> pattern;
    for (const float v : dashArray) {
        if (!std::isfinite(v) || v < 0) return {points};
        pattern.push_back(v);
    }
    if (pattern.empty()) return {points};
    // Entries with an even index are dashes, the others gaps. That holds from one period to the
    // next only if their number is even, so 5 becomes 5, 5.
    if (pattern.size() % 2 == 1) {
        const size_t n = pattern.size();
        for (size_t i = 0; i < n; ++i) pattern.push_back(pattern[i]);
    }
    float total = 0;
    for (const float v : pattern) total += v;
    // An all-zero pattern would never advance along the path in the loop below.
    if (!(total > 0)) return {points};
    double length = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        length += std::hypot(double(points[i + 1].X) - points[i].X, double(points[i + 1].Y) - points[i].Y);
    if (!(DashCount(dashArray, length) <= MaxDashes)) return {points};
    dashed = true;
    // Reduces the offset to one period, then walks to the entry it falls in. With 5, 3 and an
    // offset of 6, phase ends at 1 inside the gap, so the path opens with 2 units of gap; an
    // offset of -1 wraps to 7.
    float phase = std::isfinite(dashOffset) ? std::fmod(dashOffset, total) : 0.0f;
    if (phase < 0) phase += total;
    size_t k = 0;
    // Rounding can leave a sliver of the phase after a whole period; one
    // more period at most uses it up.
    for (size_t n = 0; n < 2 * pattern.size() && phase > 0 && phase >= pattern[k]; ++n) {
        phase -= pattern[k];
        k = (k + 1) % pattern.size();
    }
    // Positions along a segment in double: a float sum of short steps
    // stops moving far along a long segment.
    double remaining = std::max(0.0f, pattern[k] - phase);
    std::vector<Polygon> result;
    Polygon dash;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const SvgPoint a = points[i], b = points[i + 1];
        const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
        const double len = std::hypot(dx, dy);
        if (!(len > 0)) continue;
        const auto at = [&](double t) {
            return SvgPoint{static_cast<float>(a.X + dx * t), static_cast<float>(a.Y + dy * t)};
        };
        double s = 0;
        // A step stops at the end of the segment or of the pattern entry, whichever comes first.
        // The dash is not cleared between segments, so it can bend round corners. A zero entry
        // takes a step of 0 and just moves k on.
        while (s < len) {
            const double step = remaining < len - s ? remaining : len - s;
            if (k % 2 == 0) {
                if (dash.empty()) dash.push_back(at(s / len));
                dash.push_back(at((s + step) / len));
            }
            remaining -= step;
            if (remaining <= 1e-6f) {
                // A dash of no length points along its segment, so that its
                // caps have a direction.
                if (k % 2 == 0 && dash.size() >= 2 && dash.front() == dash.back())
                    dash.back() = {static_cast<float>(dash.back().X + dx / len * 1e-3),
                                   static_cast<float>(dash.back().Y + dy / len * 1e-3)};
                if (k % 2 == 0 && dash.size() >= 2) result.push_back(dash);
                dash.clear();
                k = (k + 1) % pattern.size();
                remaining = pattern[k];
            }
            s += step;
        }
    }
    // The path may end inside a dash: 5, 3 over a length of 10 gives 0 to 5 in the loop and 8 to
    // 10 here.
    if (k % 2 == 0 && dash.size() >= 2) result.push_back(std::move(dash));
    return result;
}

std::vector<Polygon> BuildOutline(std::span<const SvgPoint> points, bool closed, SvgLineCap cap, SvgLineJoin join,
                                  std::span<const float> dashArray, float width, float miterLimit, float dashOffset) {
    std::vector<Polygon> output;
    if (points.size() < 2 || !(width > 0) || !std::isfinite(width)) return output;
    // Miter limits below 1 are raised to 1, and non-finite ones become 4, the SVG default.
    const Outliner o{join, width * 0.5f, std::isfinite(miterLimit) ? (miterLimit < 1 ? 1.0f : miterLimit) : 4.0f};
    Polygon list(points.begin(), points.end());
    const bool ring = closed && list.size() > 2;
    if (ring && !NearlyEqual(list.back(), list.front())) list.push_back(list.front());
    bool dashed = false;
    auto pieces = SplitOnDashes(list, dashArray, dashOffset, dashed);
    for (const auto& piece : pieces) {
        // Dashes of a ring are open pieces with caps. One that would run across the ring's start
        // is cut in two there.
        if (ring && !dashed)
            o.ClosedPiece(output, piece);
        else
            o.OpenPiece(output, piece, cap);
    }
    return output;
}

// Adapter to the plain types of the vector side. Cap and join are cast unchecked, so both sides
// must number them alike; values matching no case act as butt and bevel.
std::vector<vector::PointList> OutlineForVector(std::span<const PointF> points, bool closed, int32_t cap, int32_t join,
                                                std::span<const float> dashes, float width, float miterLimit,
                                                float dashOffset) {
    Polygon line;
    line.reserve(points.size());
    for (const PointF p : points) line.push_back({p.X, p.Y});
    std::vector<vector::PointList> out;
    for (const Polygon& polygon : BuildOutline(line, closed, static_cast<SvgLineCap>(cap),
                                               static_cast<SvgLineJoin>(join), dashes, width, miterLimit, dashOffset)) {
        vector::PointList& outline = out.emplace_back();
        outline.reserve(polygon.size());
        for (const SvgPoint p : polygon) outline.push_back({p.X, p.Y});
    }
    return out;
}

// The bridge receives a plain function pointer, so this has to run before strokes are outlined
// through it.
void InstallForVector() { vector::SvgPathBridge::SetStrokeOutliner(&OutlineForVector); }

}  // namespace zamo::svg::PathStrokeOutliner
