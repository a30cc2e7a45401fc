#include "vector/VectorizeOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace zamo::vector {
namespace {

using Chain = VectorizeOps::Chain;

struct Image {
    int32_t Width, Height;
    std::vector<uint8_t> Rgba;
    Image(int32_t w, int32_t h) : Width(w), Height(h), Rgba(static_cast<size_t>(w) * h * 4, 0) {}
    void Set(int32_t x, int32_t y, uint8_t grey = 0, uint8_t alpha = 255) {
        uint8_t* p = Rgba.data() + (static_cast<size_t>(y) * Width + x) * 4;
        p[0] = p[1] = p[2] = grey;
        p[3] = alpha;
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool ink = true) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) ink ? Set(x, y) : Set(x, y, 0, 0);
    }
};

std::vector<FreePathShape> Trace(const Image& image, float tolerance, uint8_t threshold = 128) {
    std::vector<FreePathShape> paths;
    for (const VectorShape& shape :
         VectorizeOps::ExtractContours(image.Rgba, image.Width, image.Height, threshold, tolerance))
        paths.push_back(std::get<FreePathShape>(shape));
    return paths;
}

Chain Pts(std::initializer_list<std::pair<float, float>> points) {
    Chain chain;
    for (auto [x, y] : points) chain.push_back({x, y});
    return chain;
}

// Coverage of the pixel centre by the shape's even-odd fill, as a
// rasteriser of its points would decide it.
bool Covers(const Chain& pts, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        if ((pts[i].Y > y) != (pts[j].Y > y) &&
            x < (pts[j].X - pts[i].X) * (y - pts[i].Y) / (pts[j].Y - pts[i].Y) + pts[i].X)
            inside = !inside;
    return inside;
}

// The traced boundary runs half a pixel outside the ink, through the centres
// of the pixels next to it: every ink pixel is covered, and every pixel with
// no ink round it is not.
void ExpectCoverageMatchesInk(const Image& image, const std::vector<FreePathShape>& shapes, const std::string& what) {
    const auto ink = [&image](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return false;
        return image.Rgba[(static_cast<size_t>(y) * image.Width + x) * 4 + 3] != 0;
    };
    for (int32_t y = 0; y < image.Height; ++y) {
        for (int32_t x = 0; x < image.Width; ++x) {
            bool nearInk = false;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) nearInk = nearInk || ink(x + dx, y + dy);
            int covering = 0;
            for (const FreePathShape& shape : shapes) covering += Covers(shape.Pts, x + 0.5f, y + 0.5f);
            if (ink(x, y)) {
                EXPECT_EQ(covering, 1) << what << " ink " << x << "," << y;
            } else if (!nearInk) {
                EXPECT_EQ(covering, 0) << what << " clear " << x << "," << y;
            }
        }
    }
}

TEST(VectorizeOpsTest, ASinglePixelTracesItsCutCornerBoundary) {
    Image image(10, 10);
    image.Set(5, 5);
    const std::vector<FreePathShape> exact = Trace(image, 0);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].Pts,
              Pts({{5, 4.5}, {4.5, 5}, {4.5, 6}, {5, 6.5}, {6, 6.5}, {6.5, 6}, {6.5, 5}, {6, 4.5}, {5, 4.5}}));
    const FreePathShape& s = exact[0];
    EXPECT_EQ(s.Name, "Contour 1");
    EXPECT_TRUE(s.Closed);
    EXPECT_TRUE(s.Fill);
    EXPECT_EQ(s.FillColor, (Rgba{40, 40, 40, 255}));
    EXPECT_EQ(s.Color, (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(s.Stroke, 1);
    EXPECT_EQ(s.Opacity, 1);
    EXPECT_EQ(s.Hardness, 1);
    EXPECT_EQ(s.X1, 0);
    EXPECT_EQ(s.X2, 0);

    const std::vector<FreePathShape> simplified = Trace(image, 1.0f);
    ASSERT_EQ(simplified.size(), 1u);
    EXPECT_EQ(simplified[0].Pts, Pts({{5, 4.5}, {4.5, 6}, {6, 6.5}, {6.5, 5}, {5, 4.5}}));
}

TEST(VectorizeOpsTest, ASquareKeepsItsCornersWhenSimplified) {
    Image image(10, 10);
    image.Fill(3, 3, 6, 6);
    const std::vector<FreePathShape> exact = Trace(image, 0);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].Pts.size(), 21u);
    const std::vector<FreePathShape> simplified = Trace(image, 1.0f);
    ASSERT_EQ(simplified.size(), 1u);
    EXPECT_EQ(simplified[0].Pts, Pts({{3, 2.5}, {2.5, 7}, {7, 7.5}, {7.5, 3}, {3, 2.5}}));
}

TEST(VectorizeOpsTest, WhatCountsAsInk) {
    struct Case {
        const char* name;
        uint8_t grey, alpha, threshold;
        size_t shapes;
    };
    const Case cases[] = {
        {"transparent", 0, 0, 128, 0},
        {"alpha 31", 0, 31, 255, 0},
        {"alpha 32", 0, 32, 128, 1},
        {"brighter than the threshold", 129, 255, 128, 0},
        {"at the threshold", 128, 255, 128, 1},
        {"white at threshold 255", 255, 255, 255, 1},
    };
    for (const Case& c : cases) {
        Image image(8, 8);
        image.Fill(2, 2, 4, 4, false);
        for (int32_t y = 2; y <= 4; ++y)
            for (int32_t x = 2; x <= 4; ++x) image.Set(x, y, c.grey, c.alpha);
        EXPECT_EQ(Trace(image, 1.0f, c.threshold).size(), c.shapes) << c.name;
    }
    // Luminance weighs the channels: pure green (587) is dark at 150, pure
    // blue (114) at 29.
    Image green(4, 4);
    green.Rgba[(5 * 4) + 1] = 255;
    green.Rgba[(5 * 4) + 3] = 255;
    EXPECT_EQ(Trace(green, 0, 149).size(), 1u);
    EXPECT_EQ(Trace(green, 0, 148).size(), 0u);
}

TEST(VectorizeOpsTest, DegenerateImagesGiveNothing) {
    Image wide(5, 1), tall(1, 5), ok(4, 4);
    wide.Fill(0, 0, 4, 0);
    tall.Fill(0, 0, 0, 4);
    ok.Fill(1, 1, 2, 2);
    EXPECT_TRUE(Trace(wide, 1).empty());
    EXPECT_TRUE(Trace(tall, 1).empty());
    EXPECT_TRUE(VectorizeOps::ExtractContours(std::span(ok.Rgba).first(ok.Rgba.size() - 1), 4, 4, 128, 1.0f).empty());
    EXPECT_TRUE(VectorizeOps::ExtractContours({}, 4, 4, 128, 1.0f).empty());
}

TEST(VectorizeOpsTest, SeparateAreasAreNumberedInScanOrder) {
    Image image(20, 20);
    image.Fill(2, 10, 5, 14);  // lower, on the left
    image.Fill(12, 3, 15, 6);  // higher, on the right
    const std::vector<FreePathShape> shapes = Trace(image, 1.0f);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].Name, "Contour 1");
    EXPECT_EQ(shapes[0].Pts.front(), (PointF{12, 2.5f}));
    EXPECT_EQ(shapes[1].Name, "Contour 2");
    EXPECT_EQ(shapes[1].Pts.front(), (PointF{2, 9.5f}));
}

// Ink at the image edge still gives one closed boundary, half a pixel beyond
// the edge, so the fill covers the ink instead of cutting a chord through it.
TEST(VectorizeOpsTest, InkTouchingTheEdgeClosesBeyondIt) {
    Image image(10, 10);
    image.Fill(7, 3, 9, 6);
    const std::vector<FreePathShape> shapes = Trace(image, 0);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].Pts, Pts({{7, 2.5},
                                  {6.5, 3},
                                  {6.5, 4},
                                  {6.5, 5},
                                  {6.5, 6},
                                  {6.5, 7},
                                  {7, 7.5},
                                  {8, 7.5},
                                  {9, 7.5},
                                  {10, 7.5},
                                  {10.5, 7},
                                  {10.5, 6},
                                  {10.5, 5},
                                  {10.5, 4},
                                  {10.5, 3},
                                  {10, 2.5},
                                  {9, 2.5},
                                  {8, 2.5},
                                  {7, 2.5}}));
    ExpectCoverageMatchesInk(image, shapes, "edge block");

    // The whole image as ink: one boundary round it.
    Image full(6, 4);
    full.Fill(0, 0, 5, 3);
    const std::vector<FreePathShape> all = Trace(full, 1.0f);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Pts.front(), all[0].Pts.back());
    ExpectCoverageMatchesInk(full, all, "full");
}

// A ring is one shape whose outline runs round the outside and, through a
// bridge, round the hole: the fill leaves the hole open. An island in the
// hole is a shape of its own.
TEST(VectorizeOpsTest, HolesStayOpenAndIslandsAreShapesOfTheirOwn) {
    Image image(24, 24);
    image.Fill(2, 2, 21, 21);
    image.Fill(6, 6, 17, 17, false);
    image.Fill(10, 10, 13, 13);
    for (float tolerance : {0.0f, 1.0f}) {
        const std::vector<FreePathShape> shapes = Trace(image, tolerance);
        ASSERT_EQ(shapes.size(), 2u) << tolerance;
        EXPECT_EQ(shapes[0].Name, "Contour 1");
        EXPECT_EQ(shapes[1].Name, "Contour 2");
        EXPECT_TRUE(Covers(shapes[1].Pts, 12, 12));
        ExpectCoverageMatchesInk(image, shapes, "tolerance " + std::to_string(tolerance));
    }
}

// Two holes side by side in one area, the second found through the first;
// a hole of one area never goes to another.
TEST(VectorizeOpsTest, SeveralHolesJoinTheirOwnArea) {
    Image image(30, 12);
    image.Fill(1, 1, 16, 10);
    image.Fill(3, 3, 6, 8, false);
    image.Fill(9, 3, 13, 8, false);
    image.Fill(20, 1, 27, 10);
    image.Fill(22, 4, 25, 7, false);
    const std::vector<FreePathShape> shapes = Trace(image, 0);
    ASSERT_EQ(shapes.size(), 2u);
    ExpectCoverageMatchesInk(image, shapes, "two areas");
}

TEST(VectorizeOpsTest, AssembleLoopsFollowsSegmentsEitherWay) {
    // The second segment is given backwards; the third starts a chain that
    // grows from its last point only.
    const VectorizeOps::Segment segments[] = {{0, 0, 1, 0}, {2, 0, 1, 0}, {5, 5, 6, 5}, {6, 5, 7, 5}, {9, 9, 9, 10}};
    const std::vector<Chain> chains = VectorizeOps::AssembleLoops(segments);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0], Pts({{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(chains[1], Pts({{5, 5}, {6, 5}, {7, 5}}));
}

TEST(VectorizeOpsTest, PointKeysAndDistances) {
    EXPECT_EQ(VectorizeOps::QuantizePoint(1.5f, 2.5f), (int64_t{25} << 32) | 15);
    EXPECT_EQ(VectorizeOps::QuantizePoint(0.25f, 0), 2);  // 2.5 rounds to even
    EXPECT_EQ(VectorizeOps::QuantizePoint(-0.5f, 0), 0xfffffffb);
    EXPECT_EQ(VectorizeOps::QuantizePoint(0, -0.1f), static_cast<int64_t>(0xffffffff00000000ull));
    EXPECT_EQ(VectorizeOps::QuantizePoint(NAN, 1e30f), (int64_t{INT32_MAX} << 32));

    EXPECT_FLOAT_EQ(VectorizeOps::PerpendicularDistance({3, 4}, {0, 0}, {10, 0}), 4);
    EXPECT_FLOAT_EQ(VectorizeOps::PerpendicularDistance({13, 4}, {0, 0}, {10, 0}), 4);  // the line, not the segment
    EXPECT_FLOAT_EQ(VectorizeOps::PerpendicularDistance({3, 4}, {0, 0}, {0.0001f, 0}), 5);
}

TEST(VectorizeOpsTest, SimplificationKeepsTheFirstFarthestSplit) {
    // Two points equally far: the first wins; then each half on its own.
    const Chain zigzag = Pts({{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}});
    EXPECT_EQ(VectorizeOps::SimplifyDouglasPeucker(zigzag, 1), Pts({{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}}));
    EXPECT_EQ(VectorizeOps::SimplifyDouglasPeucker(zigzag, 2), Pts({{0, 0}, {4, 0}}));
    EXPECT_EQ(VectorizeOps::SimplifyDouglasPeucker(Pts({{0, 0}, {1, 1}}), 5), Pts({{0, 0}, {1, 1}}));
}

// The split written as its definition reads, for comparison.
Chain ReferenceSimplify(std::span<const PointF> p, float e) {
    if (p.size() < 3) return Chain(p.begin(), p.end());
    size_t k = 0;
    float farthest = 0;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const float d = VectorizeOps::PerpendicularDistance(p[i], p.front(), p.back());
        if (d > farthest) {
            farthest = d;
            k = i;
        }
    }
    if (!(farthest > e)) return {p.front(), p.back()};
    Chain left = ReferenceSimplify(p.first(k + 1), e);
    const Chain right = ReferenceSimplify(p.subspan(k), e);
    left.pop_back();
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

TEST(VectorizeOpsTest, SimplificationMatchesTheRecursiveSplit) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(0, 40);
    for (int run = 0; run < 200; ++run) {
        Chain chain(3 + run % 50);
        for (PointF& p : chain) p = {std::round(coord(rng)) / 2, std::round(coord(rng)) / 2};
        const float e = static_cast<float>(run % 7) * 0.5f;
        ASSERT_EQ(VectorizeOps::SimplifyDouglasPeucker(chain, e), ReferenceSimplify(chain, e)) << run;
    }
}

// A spiral splits near one end again and again: written recursively, the
// split would nest about as deep as the chain is long.
TEST(VectorizeOpsTest, ALongSpiralDoesNotExhaustTheStack) {
    Chain spiral;
    for (int i = 0; i < 100000; ++i) {
        const float a = static_cast<float>(i) * 0.01f;
        spiral.push_back({a * std::cos(a), a * std::sin(a)});
    }
    const Chain simplified = VectorizeOps::SimplifyDouglasPeucker(spiral, 0.5f);
    EXPECT_GT(simplified.size(), 100u);
    EXPECT_EQ(simplified.front(), spiral.front());
    EXPECT_EQ(simplified.back(), spiral.back());
}

}  // namespace
}  // namespace zamo::vector
