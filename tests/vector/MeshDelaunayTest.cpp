/*
 * Checks the triangulation of a set of pins given as separate x and y arrays; triangles come back
 * as indices into those arrays. Small sets fix the exact triangles and their order, and degenerate
 * sets must give an empty list, not an error. Random sets are checked by property instead: each
 * triangle's circumcircle is computed here and tested against the other pins, and the summed area
 * is compared with that of a convex hull built independently in the test.
 */
#include "vector/MeshDelaunay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/Errors.h"

namespace zamo::vector {
namespace {

using Points = std::vector<float>;

std::vector<MeshTriangle> Mesh(const Points& xs, const Points& ys) { return MeshDelaunay::Triangulate(xs, ys); }

TEST(MeshDelaunayTest, SquareAndCentreGiveTheirTrianglesInOrder) {
    // The four corners lie on one circle, so either diagonal would be a valid Delaunay mesh; the
    // expected list fixes the one from 0 to 2, together with the order of the triangles and of
    // their corners.
    EXPECT_EQ(Mesh({0, 10, 10, 0}, {0, 0, 10, 10}), (std::vector<MeshTriangle>{{1, 0, 2}, {2, 0, 3}}));
    EXPECT_EQ(Mesh({0, 10, 10, 0, 5}, {0, 0, 10, 10, 5}),
              (std::vector<MeshTriangle>{{1, 0, 4}, {2, 1, 4}, {0, 3, 4}, {3, 2, 4}}));
}

TEST(MeshDelaunayTest, ARepeatedPointJoinsNoTriangle) {
    // Pins 2 and 3 are both at (5, 8); the first of them carries the triangle and index 3 appears
    // nowhere.
    EXPECT_EQ(Mesh({0, 10, 5, 5}, {0, 0, 8, 8}), (std::vector<MeshTriangle>{{1, 0, 2}}));
}

TEST(MeshDelaunayTest, DegeneratePinSetsGiveNoTriangle) {
    struct Case {
        const char* name;
        Points xs, ys;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one", {3}, {4}},
        {"two", {0, 10}, {0, 10}},
        {"identical", {7, 7, 7, 7, 7}, {2, 2, 2, 2, 2}},
        {"collinear", {0, 5, 10}, {0, 5, 10}},
        {"collinear many", {0, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Mesh(c.xs, c.ys).empty()) << c.name;
}

TEST(MeshDelaunayTest, CollinearPinsWithOneOffTheLineStillMesh) {
    const std::vector<MeshTriangle> tris = Mesh({0, 5, 10, 5}, {0, 0, 0, 6});
    ASSERT_FALSE(tris.empty());
    for (const MeshTriangle& t : tris) {
        // Four pins have the indices 0 to 3; anything higher would not name a pin.
        EXPECT_LT(t.A, 4);
        EXPECT_LT(t.B, 4);
        EXPECT_LT(t.C, 4);
    }
}

// Every triangle's circumcircle is empty of the other points, and the
// triangles tile the hull (their areas add up to the hull's): no sliver
// along the hull is lost to the super triangle, or the warp would tear there.
TEST(MeshDelaunayTest, RandomPinSetsAreDelaunayAndCoverTheHull) {
    // The fixed seed makes each run repeatable, so the run number in a failure message is enough
    // to find the same pins again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(0, 500);
    for (int run = 0; run < 300; ++run) {
        // Sizes go from 3 to 62 pins, and over the 300 runs each size comes up five times.
        const int n = 3 + run % 60;
        Points xs(n), ys(n);
        for (int i = 0; i < n; ++i) {
            xs[i] = coord(rng);
            ys[i] = coord(rng);
        }
        const std::vector<MeshTriangle> tris = Mesh(xs, ys);
        ASSERT_FALSE(tris.empty());
        double area = 0;
        for (const MeshTriangle& t : tris) {
            const double ax = xs[t.A], ay = ys[t.A], bx = xs[t.B], by = ys[t.B], cx = xs[t.C], cy = ys[t.C];
            area += std::abs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2;
            // Four times the triangle's signed area; it divides both coordinates of the
            // circumcentre (ux, uy) below, which is equally far from all three corners.
            const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
            const double ux =
                ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) /
                d;
            const double uy =
                ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) /
                d;
            const double r2 = (ax - ux) * (ax - ux) + (ay - uy) * (ay - uy);
            for (int i = 0; i < n; ++i) {
                // The triangle's own corners lie on the circle, where rounding could put them
                // slightly inside.
                if (i == t.A || i == t.B || i == t.C) continue;
                // Compares squared distances, and the relative slack of 1e-9 lets a pin that is
                // practically on the circle pass.
                EXPECT_GE((xs[i] - ux) * (xs[i] - ux) + (ys[i] - uy) * (ys[i] - uy), r2 * (1 - 1e-9))
                    << "run " << run << " point " << i << " in " << t.ToString();
            }
        }
        // Monotone-chain hull area.
        std::vector<std::pair<double, double>> p;
        for (int i = 0; i < n; ++i) p.emplace_back(xs[i], ys[i]);
        std::sort(p.begin(), p.end());
        // Each pass adds a point at most once, so twice the number of points is enough room for
        // both chains.
        std::vector<std::pair<double, double>> hull(2 * p.size());
        size_t k = 0;
        // Positive when o, a, b turn left. The loops drop the middle point on a right turn or a
        // straight line, so only true corners stay.
        auto cross = [](auto o, auto a, auto b) {
            return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
        };
        for (size_t i = 0; i < p.size(); ++i) {
            while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
            hull[k++] = p[i];
        }
        // Walks back from the last point for the other side of the hull. `t` keeps this pass from
        // removing points of the first chain, and the walk ends by adding p[0] again, which closes
        // the polygon for the sum below.
        for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
            while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
            hull[k++] = p[i - 1];
        }
        double hullArea = 0;
        // The shoelace sum gives twice the area, hence the division by 2 afterwards. For (0, 0),
        // (10, 0), (0, 10) the hull has four entries with the start repeated, the sum is 100 and
        // the area 50.
        for (size_t i = 0; i + 1 < k; ++i)
            hullArea += hull[i].first * hull[i + 1].second - hull[i + 1].first * hull[i].second;
        EXPECT_NEAR(area, std::abs(hullArea) / 2, 1e-6 * std::abs(hullArea)) << "run " << run;
    }
}

TEST(MeshDelaunayTest, MismatchedArraysAreRefused) {
    try {
        Mesh({0, 1, 2}, {0, 1});
        // Reached only if nothing was thrown, so a silently accepted mismatch fails the test.
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "X and Y coordinate arrays must have the same length.");
    }
}

TEST(MeshDelaunayTest, TriangleTextForm) {
    // The exact text matters because the random test prints triangles in this form when a pin lies
    // inside a circle.
    EXPECT_EQ((MeshTriangle{0, 1, 2}).ToString(), "MeshTriangle { A = 0, B = 1, C = 2 }");
}

}  // namespace
}  // namespace zamo::vector
