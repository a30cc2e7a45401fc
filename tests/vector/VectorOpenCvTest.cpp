// The mesh, the triangle warp and the contour simplification against
// OpenCV's own: its Delaunay subdivision, warpAffine and approxPolyDP.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "vector/MeshDelaunay.h"
#include "vector/MeshWarpKernel.h"
#include "vector/VectorizeOps.h"

namespace zamo::vector {
namespace {

using Triple = std::array<int, 3>;

Triple Sorted(int a, int b, int c) {
    Triple t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

// Random points in general position: every triangle OpenCV finds is ours.
// OpenCV's outer triangle is finite too and loses slivers along the hull,
// which ours keeps: ours has the count of a full triangulation, 2n - h - 2
// for h hull points.
TEST(VectorOpenCvTest, TriangulationMatchesOpenCvsDelaunaySubdivision) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> coord(10, 990);
    for (int run = 0; run < 200; ++run) {
        const int n = 3 + run % 120;
        std::vector<float> xs(n), ys(n);
        cv::Subdiv2D subdiv(cv::Rect(0, 0, 1000, 1000));
        std::vector<cv::Point2f> points;
        for (int i = 0; i < n; ++i) {
            xs[i] = coord(rng);
            ys[i] = coord(rng);
            points.emplace_back(xs[i], ys[i]);
        }
        subdiv.insert(points);
        std::vector<cv::Vec6f> cvTriangles;
        subdiv.getTriangleList(cvTriangles);
        const auto indexOf = [&](float x, float y) {
            for (int i = 0; i < n; ++i)
                if (xs[i] == x && ys[i] == y) return i;
            return -1;
        };
        std::set<Triple> expected;
        for (const cv::Vec6f& t : cvTriangles) {
            const int a = indexOf(t[0], t[1]), b = indexOf(t[2], t[3]), c = indexOf(t[4], t[5]);
            // Triangles on OpenCV's own outer vertices are not part of the mesh.
            if (a >= 0 && b >= 0 && c >= 0) expected.insert(Sorted(a, b, c));
        }
        std::set<Triple> ours;
        for (const MeshTriangle& t : MeshDelaunay::Triangulate(xs, ys)) ours.insert(Sorted(t.A, t.B, t.C));

        std::vector<int> hull;
        cv::convexHull(points, hull, false, false);
        EXPECT_EQ(ours.size(), static_cast<size_t>(2 * n - static_cast<int>(hull.size()) - 2)) << "run " << run;
        for (const Triple& t : expected) EXPECT_TRUE(ours.contains(t)) << "run " << run;
    }
}

// One triangle mapped affinely: inside the target triangle every channel is
// within one level of OpenCV's bilinear inverse map, with the edge pixels
// repeated beyond the region. OpenCV rounds sample positions to 1/32 pixel,
// so the image is smooth (at most 2 levels a pixel) for the levels to agree.
TEST(VectorOpenCvTest, ATriangleWarpMatchesWarpAffineInside) {
    const int w = 120, h = 90;
    std::vector<uint8_t> source(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = source.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(2 * x);
            p[1] = static_cast<uint8_t>(2 * y);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = static_cast<uint8_t>(255 - y);
        }
    const std::vector<float> sx{10, 100, 40}, sy{5, 20, 85};
    const std::vector<float> tx{18, 112, 30}, ty{-6, 30, 88};
    const std::vector<int32_t> tris{0, 1, 2};
    std::vector<uint8_t> ours(source.size());
    ASSERT_EQ(MeshWarpKernel::WarpCore(ours, source, w, h, sx, sy, tx, ty, tris, true), 1);

    const cv::Point2f from[3] = {{tx[0], ty[0]}, {tx[1], ty[1]}, {tx[2], ty[2]}};
    const cv::Point2f to[3] = {{sx[0], sy[0]}, {sx[1], sy[1]}, {sx[2], sy[2]}};
    const cv::Mat inverse = cv::getAffineTransform(from, to);
    const cv::Mat in(h, w, CV_8UC4, source.data());
    cv::Mat theirs;
    cv::warpAffine(in, theirs, inverse, in.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);

    int inside = 0, worst = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Strictly inside, a pixel away from every edge.
            bool strictly = true;
            for (int e = 0; e < 3; ++e) {
                const float ax = tx[e], ay = ty[e], bx = tx[(e + 1) % 3], by = ty[(e + 1) % 3];
                const float cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
                strictly = strictly && cross / std::hypot(bx - ax, by - ay) > 1;
            }
            if (!strictly) continue;
            ++inside;
            const uint8_t* o = ours.data() + (static_cast<size_t>(y) * w + x) * 4;
            const cv::Vec4b t = theirs.at<cv::Vec4b>(y, x);
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(o[c]) - int(t[c])));
        }
    }
    EXPECT_GT(inside, 2000);
    EXPECT_LE(worst, 1);
}

// Open polylines with distinct ends: the same infinite-line distance, the
// same split rule and the same first-maximum tie give the same points. The
// points lie off any grid, so no distance sits exactly at epsilon, where the
// two ways of computing it may round apart. OpenCV then makes a second pass
// that also drops a kept point within epsilon / sqrt(2) of the line through
// its kept neighbours: where ours has such a point, OpenCV's points are ours
// less some.
TEST(VectorOpenCvTest, SimplificationMatchesApproxPolyDp) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> coord(0, 40);
    int exact = 0;
    for (int run = 0; run < 300; ++run) {
        std::vector<PointF> chain;
        std::vector<cv::Point2f> curve;
        const int n = 3 + run % 40;
        for (int i = 0; i < n; ++i) {
            const PointF p{coord(rng), coord(rng)};
            chain.push_back(p);
            curve.emplace_back(p.X, p.Y);
        }
        if (chain.front() == chain.back()) continue;
        const float epsilon = 0.5f + static_cast<float>(run % 6);
        std::vector<cv::Point2f> approx;
        cv::approxPolyDP(curve, approx, epsilon, false);
        std::vector<PointF> expected;
        for (const cv::Point2f& p : approx) expected.push_back({p.x, p.y});
        const std::vector<PointF> ours = VectorizeOps::SimplifyDouglasPeucker(chain, epsilon);
        bool secondPassApplies = false;
        for (size_t i = 1; i + 1 < ours.size(); ++i)
            secondPassApplies =
                secondPassApplies || VectorizeOps::PerpendicularDistance(ours[i], ours[i - 1], ours[i + 1]) <=
                                         epsilon * std::sqrt(0.5f) + 1e-4f;
        if (!secondPassApplies) {
            ASSERT_EQ(ours, expected) << "run " << run;
            ++exact;
            continue;
        }
        size_t at = 0;
        for (const PointF& p : ours)
            if (at < expected.size() && expected[at] == p) ++at;
        EXPECT_EQ(at, expected.size()) << "run " << run << ": OpenCV's points in order among ours";
        EXPECT_EQ(expected.front(), ours.front());
        EXPECT_EQ(expected.back(), ours.back());
    }
    EXPECT_GT(exact, 150) << "most runs compare point for point";
}

}  // namespace
}  // namespace zamo::vector
