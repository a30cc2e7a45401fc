#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/Simd.h"
#include "vector/CairoOracle.h"
#include "vector/ScanlineFill.h"
#include "vector/ShapePoints.h"
#include "vector/VectorTestSupport.h"

namespace zamo::vector {
namespace {

using test::AlphaAt;
using test::Alphas;

using VectorOps::BlendPixelPublic;
using VectorOps::BlendRowPublic;
using VectorOps::BlendRunPublic;
using VectorOps::DrawFilledCircleSmooth;
using VectorOps::DrawLine;
using VectorOps::FillContours;
using VectorOps::FillPolygon;

constexpr Rgba Red{255, 0, 0, 255};
constexpr Rgba HalfRed{255, 0, 0, 200};

std::shared_ptr<Layer> Transparent(uint32_t w, uint32_t h) { return Layer::NewTransparent("t", w, h); }

// Rows that hold any painted pixel.
std::vector<int> PaintedRows(const Layer& layer) {
    std::vector<int> rows;
    for (uint32_t y = 0; y < layer.Height; ++y)
        for (uint32_t x = 0; x < layer.Width; ++x)
            if (AlphaAt(layer, static_cast<int>(x), static_cast<int>(y)) != 0) {
                rows.push_back(static_cast<int>(y));
                break;
            }
    return rows;
}

PointList Square(float left, float top, float right, float bottom, bool clockwise = true) {
    PointList p{{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    if (!clockwise) std::swap(p[1], p[3]);
    return p;
}

TEST(ScanlineFillTest, SpanEndsRampOnePixelOutward) {
    // A thin triangle whose row 0 sample line (y + 0.5) meets it between
    // x = 2.4 and x = 5.3.
    const struct {
        float xa, xb;
        std::vector<std::pair<int, uint8_t>> alphas;  // x, expected alpha of HalfRed's 200
    } cases[] = {
        {2.4f, 5.3f, {{1, 0}, {2, 120}, {3, 200}, {4, 200}, {5, 200}, {6, 60}, {7, 0}}},
        {2.4f, 2.4f, {{1, 0}, {2, 120}, {3, 80}, {4, 0}}},
        {2.0f, 2.0f, {{1, 0}, {2, 200}, {3, 0}}},
    };
    for (const auto& c : cases) {
        auto layer = Transparent(10, 1);
        // A parallelogram whose sides are vertical at row 0's sample line.
        const PointList box{{c.xa, -1}, {c.xb, -1}, {c.xb, 2}, {c.xa, 2}};
        FillContours(*layer, std::span(&box, 1), HalfRed, true);
        for (const auto& [x, alpha] : c.alphas)
            EXPECT_EQ(AlphaAt(*layer, x, 0), alpha) << c.xa << ".." << c.xb << " x " << x;
    }
}

TEST(ScanlineFillTest, ContoursSampleRowCentresAndPolygonsRowTops) {
    const PointList square = Square(0.3f, 0.3f, 10.3f, 10.3f);
    auto contours = Transparent(20, 20);
    FillContours(*contours, std::span(&square, 1), Red, false);
    auto polygon = Transparent(20, 20);
    FillPolygon(*polygon, square, Red);
    std::vector<int> zeroToNine, oneToTen;
    for (int y = 0; y <= 9; ++y) zeroToNine.push_back(y);
    for (int y = 1; y <= 10; ++y) oneToTen.push_back(y);
    EXPECT_EQ(PaintedRows(*contours), zeroToNine);
    EXPECT_EQ(PaintedRows(*polygon), oneToTen);
    // Opaque full pixels are the colour exactly.
    EXPECT_EQ(contours->Pixels[(5 * 20 + 5) * 4 + 0], 255);
    EXPECT_EQ(AlphaAt(*contours, 5, 5), 255);
}

TEST(ScanlineFillTest, FillRulesDecideNestedHoles) {
    const struct {
        bool innerClockwise;
        bool evenOdd;
        bool holeFilled;
    } cases[] = {
        {true, true, false},
        {true, false, true},
        {false, true, false},
        {false, false, false},
    };
    for (const auto& c : cases) {
        auto layer = Transparent(20, 20);
        const std::vector<PointList> contours{Square(1, 1, 19, 19), Square(6, 6, 14, 14, c.innerClockwise)};
        FillContours(*layer, contours, Red, c.evenOdd);
        EXPECT_EQ(AlphaAt(*layer, 10, 10) == 255, c.holeFilled) << c.innerClockwise << c.evenOdd;
        EXPECT_EQ(AlphaAt(*layer, 3, 10), 255);
    }
}

TEST(ScanlineFillTest, FillsOnlyTheCoveredPartOfTheLayer) {
    auto layer = Transparent(8, 6);
    const PointList huge = Square(-50, -40.5f, 70.2f, 90);
    FillContours(*layer, std::span(&huge, 1), Red, true);
    for (size_t i = 0; i < layer->Pixels.size(); i += 4) EXPECT_EQ(layer->Pixels[i + 3], 255);
    auto polygon = Transparent(8, 6);
    FillPolygon(*polygon, huge, HalfRed);
    for (size_t i = 0; i < polygon->Pixels.size(); i += 4) EXPECT_EQ(polygon->Pixels[i + 3], 200);

    // A stray write past a row's end would land on the next row's start;
    // past the buffer's end the sanitizer build catches it.
    auto partial = Transparent(8, 6);
    const PointList right = Square(5.5f, -3, 30, 3);
    FillContours(*partial, std::span(&right, 1), Red, false);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(AlphaAt(*partial, x, y) != 0, y < 3 && x >= 5) << x << "," << y;
}

TEST(ScanlineFillTest, DegenerateContoursDrawNothing) {
    const float inf = INFINITY;
    const std::vector<std::vector<PointList>> cases{
        {},
        {{{0, 0}, {10, 10}}},
        {Square(1, 1, 9, 9), {{2, 2}, {5, NAN}, {8, 2}}},
        {Square(1, 1, 9, 9), {{2, 2}, {5, inf}, {8, 2}}},
        {Square(1, 1, 9, 9), {{2, 2}, {NAN, 5}, {8, 2}}},
        {Square(1, 1, 9, 9), {{2, 2}, {-inf, 5}, {8, 2}}},
        {{{1, 1}, {9, 1}, {9, 1}}},  // no height
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto layer = Transparent(10, 10);
        FillContours(*layer, cases[i], Red, false);
        auto polygon = Transparent(10, 10);
        for (const PointList& contour : cases[i]) FillPolygon(*polygon, contour, Red);
        EXPECT_EQ(PaintedRows(*layer), std::vector<int>{}) << "case " << i;
        if (i < 2 || i > 5) {
            EXPECT_EQ(PaintedRows(*polygon), std::vector<int>{}) << "case " << i;
        }
    }
}

TEST(ScanlineFillTest, ShortPixelBufferIsRefused) {
    auto layer = Transparent(10, 10);
    layer->Pixels.resize(10 * 9 * 4);
    const PointList square = Square(0, 0, 10, 10);
    EXPECT_THROW(FillContours(*layer, std::span(&square, 1), Red, true), ArgumentOutOfRangeError);
    EXPECT_THROW(FillPolygon(*layer, square, Red), ArgumentOutOfRangeError);
    EXPECT_THROW(DrawLine(*layer, Red, {}, 0, 0, 5, 5, 2), ArgumentOutOfRangeError);
}

TEST(ScanlineFillTest, BlendPixelComposites) {
    auto layer = Layer::NewBlank("w", 3, 1);
    BlendPixelPublic(*layer, -1, 0, Red);
    BlendPixelPublic(*layer, 3, 0, Red);
    BlendPixelPublic(*layer, 0, 1, Red);
    for (uint8_t byte : layer->Pixels) EXPECT_EQ(byte, 255);
    BlendPixelPublic(*layer, 0, 0, Red);
    EXPECT_EQ((std::vector<uint8_t>(layer->Pixels.begin(), layer->Pixels.begin() + 4)),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    // Half red over white is pink, still opaque.
    BlendPixelPublic(*layer, 1, 0, Rgba{255, 0, 0, 128});
    EXPECT_EQ(layer->Pixels[4 + 1], 127);
    EXPECT_EQ(layer->Pixels[4 + 3], 255);
    auto clear = Transparent(1, 1);
    BlendPixelPublic(*clear, 0, 0, Rgba{9, 9, 9, 0});
    EXPECT_EQ(clear->Pixels, (std::vector<uint8_t>{0, 0, 0, 0}));
}

// A run of one colour and a row of colours are their pixels blended one by
// one, clipped to the layer, whatever the backdrop and the opacities, in
// runs shorter and longer than the row kernels' groups, at both levels.
TEST(ScanlineFillTest, BlendRunAndRowMatchTheirPixelsBlendedOneByOne) {
    const struct {
        int32_t x0, x1, y;
        Rgba color;
    } cases[] = {
        {1, 4, 1, Red},
        {-3, 2, 0, HalfRed},
        {3, 9, 2, Rgba{0, 90, 200, 77}},
        {2, 2, 1, Red},
        {0, 5, 3, Red},
        {0, 5, -1, HalfRed},
        {4, 1, 0, Red},
        {-9, 40, 1, HalfRed},
        {2, 31, 2, Rgba{250, 3, 128, 1}},
        {5, 30, 0, Rgba{9, 9, 9, 0}},
        {0, 37, 2, Rgba{40, 200, 90, 254}},
    };
    const auto backdrop = [] {
        auto layer = Transparent(37, 3);
        for (size_t i = 0; i < layer->Pixels.size(); ++i) {
            // Opaque, transparent and part-covered pixels among the alphas.
            const bool alpha = i % 4 == 3;
            layer->Pixels[i] = static_cast<uint8_t>(alpha && i % 7 < 3 ? 255 : alpha && i % 11 < 3 ? 0 : i * 37);
        }
        return layer;
    };
    for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()})
        for (const auto& c : cases) {
            const ScopedSimdLevel pin(level);
            auto run = backdrop(), row = backdrop(), single = backdrop();
            BlendRunPublic(*run, c.x0, c.x1, c.y, c.color);
            // The row varies the colour and leaves one pixel transparent.
            std::vector<uint8_t> colors;
            for (int32_t x = c.x0; x < c.x1; ++x) {
                Rgba color = c.color;
                color[1] = static_cast<uint8_t>(color[1] + x * 20);
                color[3] = x == 1 ? 0 : static_cast<uint8_t>(color[3] - (x & 1) * 60);
                colors.insert(colors.end(), color.begin(), color.end());
                if (color[3] != 0) BlendPixelPublic(*single, x, c.y, color);
            }
            BlendRowPublic(*row, c.x0, c.y, colors);
            EXPECT_EQ(row->Pixels, single->Pixels) << "row " << c.x0 << ".." << c.x1 << " at " << c.y;
            single = backdrop();
            for (int32_t x = c.x0; x < c.x1; ++x) BlendPixelPublic(*single, x, c.y, c.color);
            EXPECT_EQ(run->Pixels, single->Pixels) << "run " << c.x0 << ".." << c.x1 << " at " << c.y;
        }
}

// Short rows, and rows of any length over pixels all transparent, copy a
// source pixel onto a transparent one: every alpha and level lands there as
// the pixel-by-pixel blend puts it, at both SIMD levels, in rows whose
// length leaves pixels past the last group of lanes. A row with one pixel
// not transparent, within the groups or past them, blends as well.
TEST(ScanlineFillTest, RowsOverTransparentPixelsMatchTheBlend) {
    for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()})
        for (const auto& [width, shown] : {std::pair{7, -1}, {8, -1}, {11, -1}, {40, -1}, {43, -1}, {40, 21}, {43, 42}})
            for (int alpha = 1; alpha < 256; ++alpha) {
                const ScopedSimdLevel pin(level);
                auto row = Transparent(width, 1), single = Transparent(width, 1);
                for (size_t i = 0; i < row->Pixels.size(); ++i)
                    if (i % 4 != 3) row->Pixels[i] = single->Pixels[i] = static_cast<uint8_t>(i * 41 + alpha);
                if (shown >= 0)
                    row->Pixels[4 * static_cast<size_t>(shown) + 3] =
                        single->Pixels[4 * static_cast<size_t>(shown) + 3] = 100;
                std::vector<uint8_t> colors;
                for (int32_t x = 0; x < width; ++x) {
                    // Every fifth pixel of the source transparent too.
                    const Rgba color{static_cast<uint8_t>(alpha * 3 + x * 37), static_cast<uint8_t>(255 - alpha),
                                     static_cast<uint8_t>(x * 40), static_cast<uint8_t>(x % 5 == 4 ? 0 : alpha)};
                    colors.insert(colors.end(), color.begin(), color.end());
                    if (color[3] != 0) BlendPixelPublic(*single, x, 0, color);
                }
                BlendRowPublic(*row, 0, 0, colors);
                ASSERT_EQ(row->Pixels, single->Pixels) << "width " << width << " alpha " << alpha << " shown " << shown;
            }
}

TEST(ScanlineFillTest, SoftDiscFollowsItsHardness) {
    const struct {
        float hardness;
        std::vector<std::pair<int, uint8_t>> alphas;  // distance along the row, alpha of 200
    } cases[] = {
        {0.5f, {{0, 200}, {5, 200}, {6, 160}, {8, 80}, {9, 40}, {10, 0}, {11, 0}}},
        // Hardness above 0.99 acts as 0.99: full to 9.9, then a 2 px ramp
        // cut off at the rim.
        {2.0f, {{9, 200}, {10, 0}}},
    };
    for (const auto& c : cases) {
        auto layer = Transparent(41, 41);
        DrawFilledCircleSmooth(*layer, HalfRed, {}, 20, 20, 10, c.hardness);
        for (const auto& [d, alpha] : c.alphas) {
            EXPECT_EQ(AlphaAt(*layer, 20 + d, 20), alpha) << c.hardness << " at " << d;
            EXPECT_EQ(AlphaAt(*layer, 20, 20 - d), alpha) << c.hardness << " at " << d;
        }
    }
    // 7.5 from the centre: one minus 2.5 over the 5 px ramp.
    auto layer = Transparent(41, 41);
    DrawFilledCircleSmooth(*layer, Rgba{0, 0, 0, 255}, {}, 20.5f, 20, 10, 0.5f);
    EXPECT_EQ(AlphaAt(*layer, 28, 20), 128);
}

TEST(ScanlineFillTest, DiscAtHalfPixelCentrePaintsEveryPixelOnce) {
    // Stepping from a .5 centre by whole offsets and rounding halves to even
    // would skip odd columns and blend even ones twice.
    auto layer = Transparent(20, 20);
    DrawFilledCircleSmooth(*layer, HalfRed, {}, 10.5f, 10.5f, 6, 0.99f);
    for (int x = 6; x <= 15; ++x) EXPECT_EQ(AlphaAt(*layer, x, 10), 200) << x;
}

TEST(ScanlineFillTest, ClipMaskProtectsPixels) {
    auto layer = Transparent(20, 20);
    std::vector<uint8_t> mask(400, 255);
    mask[10 * 20 + 10] = 0;
    mask[10 * 20 + 4] = 0;
    DrawFilledCircleSmooth(*layer, Red, mask, 10, 10, 5, 0.9f);
    DrawLine(*layer, Red, mask, 2, 10, 18, 10, 4);
    EXPECT_EQ(AlphaAt(*layer, 10, 10), 0);
    EXPECT_EQ(AlphaAt(*layer, 4, 10), 0);
    EXPECT_EQ(AlphaAt(*layer, 11, 10), 255);
}

TEST(ScanlineFillTest, LinesAreDiscSweepsCompositedOnce) {
    auto empty = Transparent(20, 20);
    DrawLine(*empty, Red, {}, 5, 5, 5, 5, 6);
    EXPECT_EQ(PaintedRows(*empty), std::vector<int>{});

    // Round ends: the disc at each end point reaches up to the radius.
    VectorOps::SetCurrentHardness(0.99f);
    auto line = Transparent(20, 9);
    DrawLine(*line, Red, {}, 4, 4, 14, 4, 6);
    EXPECT_EQ(AlphaAt(*line, 2, 4), 255);
    EXPECT_EQ(AlphaAt(*line, 16, 4), 255);
    EXPECT_EQ(AlphaAt(*line, 1, 4), 0);
    EXPECT_EQ(AlphaAt(*line, 17, 4), 0);
    EXPECT_EQ(AlphaAt(*line, 9, 6), 255);
    EXPECT_EQ(AlphaAt(*line, 9, 7), 0);

    // A translucent line keeps its alpha inside: no pile-up of discs.
    VectorOps::SetCurrentHardness(1.0f);
    auto translucent = Transparent(30, 10);
    DrawLine(*translucent, Rgba{0, 0, 255, 128}, {}, 3, 5, 27, 5, 4);
    for (int x = 3; x <= 27; ++x)
        for (int y = 4; y <= 6; ++y) EXPECT_EQ(AlphaAt(*translucent, x, y), 128) << x << "," << y;
}

TEST(ScanlineFillTest, HardnessIsPerThread) {
    VectorOps::SetCurrentHardness(0.25f);
    float seen = 0;
    std::thread([&] { seen = VectorOps::CurrentHardness(); }).join();
    EXPECT_EQ(seen, 1.0f);
    EXPECT_EQ(VectorOps::CurrentHardness(), 0.25f);
    VectorOps::SetCurrentHardness(1.0f);
}

TEST(ScanlineFillTest, HugeGeometryStaysBoundedByTheLayer) {
    auto layer = Transparent(100, 100);
    DrawFilledCircleSmooth(*layer, Red, {}, 50, 50, 1e6f, 0.5f);
    DrawLine(*layer, Red, {}, -1e9f, -3e8f, 1e9f, 4e8f, 1e6f);
    DrawLine(*layer, Red, {}, -1e9f, 50, 1e9f, 50, 3);
    EXPECT_EQ(AlphaAt(*layer, 0, 0), 255);
}

TEST(ScanlineFillTest, ContourFillsAgreeWithCairoAwayFromEdges) {
    // Shapes of every slope, nested holes and curves, each against cairo's
    // coverage of the same contours.
    const struct {
        const char* name;
        std::vector<PointList> contours;
        bool evenOdd;
    } cases[] = {
        {"rect", {Square(3.3f, 4.7f, 40.6f, 30.2f)}, false},
        {"triangle", {{{5, 3}, {55, 20}, {12, 45}}}, false},
        {"ellipse", {VectorOps::GetEllipsePts(30, 25, 22.5f, 14.2f)}, false},
        {"ring", {VectorOps::GetEllipsePts(30, 25, 20, 20), VectorOps::GetEllipsePts(30, 25, 9, 9)}, true},
        {"star",
         {{{30, 2}, {36, 20}, {56, 20}, {40, 31}, {46, 48}, {30, 38}, {14, 48}, {20, 31}, {4, 20}, {24, 20}}},
         false},
        {"crescent", {VectorOps::GetCrescentPts(30, 25, 20, 18)}, false},
        {"self-crossing bow tie", {{{5, 5}, {55, 45}, {55, 5}, {5, 45}}}, false},
    };
    for (const auto& c : cases) {
        auto layer = Transparent(60, 50);
        FillContours(*layer, c.contours, Red, c.evenOdd);
        const std::vector<uint8_t> cairo = test::CairoCoverage(60, 50, c.contours, c.evenOdd);
        EXPECT_EQ(test::CountInteriorMismatches(60, 50, Alphas(*layer), cairo), 0) << c.name;
    }
}

}  // namespace
}  // namespace zamo::vector
