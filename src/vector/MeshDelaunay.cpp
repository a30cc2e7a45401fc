#include "vector/MeshDelaunay.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Errors.h"

namespace zamo::vector {

std::string MeshTriangle::ToString() const {
    return "MeshTriangle { A = " + std::to_string(A) + ", B = " + std::to_string(B) + ", C = " + std::to_string(C) +
           " }";
}

namespace MeshDelaunay {

namespace {

// The edges of the removed triangles, keyed by their unordered vertex pair,
// in the order first added: that order fixes the new triangles' order.
class EdgeTable {
public:
    void Clear() {
        records_.clear();
        index_.clear();
    }

    // The first direction met is kept, and with it the new triangle's
    // orientation.
    void AddDirectedEdge(int32_t from, int32_t to) {
        const auto high = static_cast<uint64_t>(static_cast<uint32_t>(std::max(from, to)));
        const auto low = static_cast<uint64_t>(static_cast<uint32_t>(std::min(from, to)));
        const uint64_t key = (high << 32) | low;
        const auto [it, added] = index_.try_emplace(key, records_.size());
        if (added)
            records_.push_back({from, to, 1});
        else
            ++records_[it->second].Count;
    }

    const std::vector<EdgeRecord>& Records() const { return records_; }

private:
    std::vector<EdgeRecord> records_;
    std::unordered_map<uint64_t, size_t> index_;
};

// Strictly inside: a point on the circle is not. A collinear (degenerate)
// triangle contains nothing.
bool CircumcircleContains(const std::vector<double>& xs, const std::vector<double>& ys, int32_t a, int32_t b, int32_t c,
                          double px, double py) {
    const double ax = xs[static_cast<size_t>(a)], ay = ys[static_cast<size_t>(a)];
    const double bx = xs[static_cast<size_t>(b)], by = ys[static_cast<size_t>(b)];
    const double cx = xs[static_cast<size_t>(c)], cy = ys[static_cast<size_t>(c)];
    const double d = (by - cy) * ax + (cy - ay) * bx + (ay - by) * cx;
    if (std::abs(d) < 1e-9) return false;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = ((by - cy) * a2 + (cy - ay) * b2 + (ay - by) * c2) / (2 * d);
    const double uy = ((bx - ax) * c2 + (ax - cx) * b2 + (cx - bx) * a2) / (2 * d);
    const double r2 = (ax - ux) * (ax - ux) + (ay - uy) * (ay - uy);
    return r2 > (px - ux) * (px - ux) + (py - uy) * (py - uy);
}

double Orientation(const std::vector<double>& xs, const std::vector<double>& ys, int32_t a, int32_t b, int32_t c) {
    const auto i = static_cast<size_t>(a), j = static_cast<size_t>(b), k = static_cast<size_t>(c);
    return (xs[j] - xs[i]) * (ys[k] - ys[i]) - (ys[j] - ys[i]) * (xs[k] - xs[i]);
}

// Whether any of the first n points other than a, b and c lies in the closed
// triangle (a, b, c), given counter-clockwise (positive orientation).
bool TriangleHoldsOtherPoint(const std::vector<double>& xs, const std::vector<double>& ys, int32_t n, int32_t a,
                             int32_t b, int32_t c) {
    for (int32_t p = 0; p < n; ++p) {
        if (p == a || p == b || p == c) continue;
        if (Orientation(xs, ys, a, b, p) >= 0 && Orientation(xs, ys, b, c, p) >= 0 && Orientation(xs, ys, c, a, p) >= 0)
            return true;
    }
    return false;
}

// Dropping the triangles of the super triangle can leave slivers of the
// points' convex hull uncovered, where a finite super triangle cut a hull
// edge: the warp would tear there. The uncovered pockets lie between the
// mesh's boundary and the hull, so each reflex corner of the boundary is an
// ear of a pocket; cutting those ears (when no other point lies in them)
// until none is left fills every pocket.
void FillHullPockets(std::vector<MeshTriangle>& triangles, const std::vector<double>& xs, const std::vector<double>& ys,
                     int32_t n) {
    for (bool added = true; added;) {
        added = false;
        // Directed edges of the triangles, each turned counter-clockwise.
        std::unordered_map<uint64_t, bool> edges;
        const auto key = [](int32_t a, int32_t b) {
            return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
        };
        for (const MeshTriangle& t : triangles) {
            const bool ccw = Orientation(xs, ys, t.A, t.B, t.C) > 0;
            const int32_t b = ccw ? t.B : t.C, c = ccw ? t.C : t.B;
            edges[key(t.A, b)] = edges[key(b, c)] = edges[key(c, t.A)] = true;
        }
        // The boundary runs counter-clockwise round the mesh; a vertex the
        // boundary passes twice (a pinch) is left alone.
        std::unordered_map<int32_t, int32_t> next;
        std::unordered_map<int32_t, int32_t> outgoing;
        std::vector<std::pair<int32_t, int32_t>> boundary;
        for (const auto& [k, unused] : edges) {
            const auto a = static_cast<int32_t>(k >> 32), b = static_cast<int32_t>(k & 0xffffffffu);
            if (edges.contains(key(b, a))) continue;
            boundary.emplace_back(a, b);
            next[a] = b;
            ++outgoing[a];
        }
        // A stable order, so the result does not depend on the hash table.
        std::sort(boundary.begin(), boundary.end());
        for (const auto& [a, b] : boundary) {
            if (outgoing[a] != 1 || outgoing[b] != 1) continue;
            const int32_t c = next[b];
            if (c == a || outgoing[c] != 1) continue;
            // A right turn at b: the triangle (a, b, c) lies outside the mesh.
            if (!(Orientation(xs, ys, a, b, c) < 0)) continue;
            if (TriangleHoldsOtherPoint(xs, ys, n, a, c, b)) continue;
            triangles.push_back({a, c, b});
            added = true;
            break;
        }
    }
}

}  // namespace

std::vector<MeshTriangle> Triangulate(std::span<const float> xs, std::span<const float> ys) {
    if (xs.size() != ys.size()) throw ArgumentError("X and Y coordinate arrays must have the same length.");
    const size_t n = xs.size();
    // The super triangle's vertices take the three indices after the points.
    if (n <= 2 || n > static_cast<size_t>(INT32_MAX - 3)) return {};

    float minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
    for (size_t i = 1; i < n; ++i) {
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    const float d = std::max(maxX - minX, maxY - minY);
    if (!(d > 0)) return {};

    std::vector<double> px(n + 3), py(n + 3);
    for (size_t i = 0; i < n; ++i) {
        px[i] = xs[i];
        py[i] = ys[i];
    }
    const float midX = (maxX - minX) * 0.5f + minX;
    const float midY = (maxY - minY) * 0.5f + minY;
    const double big = 20.0 * d;
    px[n] = midX - big;
    py[n] = midY - big;
    px[n + 1] = midX;
    py[n + 1] = midY + big;
    px[n + 2] = midX + big;
    py[n + 2] = midY - big;

    const auto count = static_cast<int32_t>(n);
    std::vector<MeshTriangle> triangles{{count, count + 1, count + 2}};
    std::vector<size_t> bad;
    EdgeTable edges;
    for (int32_t i = 0; i < count; ++i) {
        const double x = px[static_cast<size_t>(i)], y = py[static_cast<size_t>(i)];
        bad.clear();
        for (size_t t = 0; t < triangles.size(); ++t) {
            const MeshTriangle& tri = triangles[t];
            if (CircumcircleContains(px, py, tri.A, tri.B, tri.C, x, y)) bad.push_back(t);
        }
        if (bad.empty()) continue;

        edges.Clear();
        for (size_t t : bad) {
            const MeshTriangle& tri = triangles[t];
            edges.AddDirectedEdge(tri.A, tri.B);
            edges.AddDirectedEdge(tri.B, tri.C);
            edges.AddDirectedEdge(tri.C, tri.A);
        }
        for (auto it = bad.rbegin(); it != bad.rend(); ++it)
            triangles.erase(triangles.begin() + static_cast<std::ptrdiff_t>(*it));
        for (const EdgeRecord& edge : edges.Records())
            if (edge.Count == 1) triangles.push_back({edge.First, edge.Second, i});
    }

    std::erase_if(triangles, [count](const MeshTriangle& t) { return t.A >= count || t.B >= count || t.C >= count; });
    FillHullPockets(triangles, px, py, count);
    return triangles;
}

}  // namespace MeshDelaunay

}  // namespace zamo::vector
