#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Simd.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRasterizerDetail.h"
#include "svg/SvgSceneRenderer.h"

namespace zamo::svg {
namespace {

struct Render {
    std::shared_ptr<Layer> layer;
    int32_t count = 0;
    Rgba At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * layer->Width + static_cast<size_t>(x)) * 4;
        return {layer->Pixels[i], layer->Pixels[i + 1], layer->Pixels[i + 2], layer->Pixels[i + 3]};
    }
    uint8_t Alpha(int x, int y) const { return At(x, y)[3]; }
};

// The scene's 100 x 100 view box drawn onto a size x size layer.
Render Draw(const std::string& body, uint32_t size = 100) {
    const auto scene =
        SvgSceneParser::Parse("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">" + body + "</svg>",
                              SvgMarkupOrigin::Foreign)
            .Scene;
    const auto f = static_cast<float>(size);
    const auto plan =
        SvgSceneRenderer::BuildPlan(scene.get(), SvgSceneRenderer::BuildPlacementTransform(scene.get(), 0, 0, f, f, 0));
    Render r{Layer::NewVector("t", size, size)};
    r.count = SvgSceneRasterizer::Rasterize(*r.layer, *plan);
    return r;
}

const Rgba Clear{0, 0, 0, 0}, Red{255, 0, 0, 255}, Green{0, 128, 0, 255};

struct Expected {
    int X, Y;
    Rgba Color;
};

void ExpectAt(const Render& r, std::initializer_list<Expected> pixels) {
    for (const auto& p : pixels) EXPECT_EQ(r.At(p.X, p.Y), p.Color) << p.X << "," << p.Y;
}

// A row of paint weighed by its coverage eight pixels at a time is the
// pixel-by-pixel weighing: each covered pixel takes its colour with alpha
// times the paint's alpha times the coverage, rounded; an uncovered one, or
// one whose weight rounds to nothing, keeps its colour bytes with alpha 0;
// and the span of pixels that keep alpha grows to them. Rows of every
// length past the groups of lanes, coverage and paint alphas of 0, 255 and
// between, paint alphas down to where weights vanish, at both levels.
TEST(SvgSceneRasterizerTest, PaintWeighedEightAtATimeIsWeighedPixelByPixel) {
    std::mt19937 random(7);
    const auto byte = [&](int zeroIn, int fullIn) {
        const uint32_t r = random() % 16;
        return static_cast<uint8_t>(r < static_cast<uint32_t>(zeroIn)            ? 0
                                    : r < static_cast<uint32_t>(zeroIn + fullIn) ? 255
                                                                                 : random() % 256);
    };
    for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()})
        for (const float alpha : {1.0f, 0.6f, 0.004f, 0.0f})
            for (const auto& [from, to] : {std::pair{0u, 0u}, {0u, 8u}, {3u, 21u}, {0u, 40u}, {5u, 6u}, {1u, 39u}}) {
                const ScopedSimdLevel pin(level);
                constexpr uint32_t Width = 40;
                std::vector<uint8_t> coverage(Width * 4), paint(Width * 4);
                std::vector<Rgba> colours(to - from);
                for (uint32_t i = 0; i < Width; ++i) coverage[i * 4 + 3] = byte(4, 6);
                for (auto& b : paint) b = static_cast<uint8_t>(random());
                for (auto& c : colours) c = {byte(0, 0), byte(0, 0), byte(0, 0), byte(3, 5)};
                // One pixel weighed as the rasteriser's loop weighs the
                // columns the lanes leave.
                const auto weigh = [&](std::vector<uint8_t>& row, uint32_t col, uint32_t& first, uint32_t& last) {
                    uint8_t* out = row.data() + col * 4;
                    const uint8_t c = coverage[col * 4 + 3];
                    out[3] = 0;
                    if (c == 0) return;
                    Rgba colour = colours[col - from];
                    colour[3] = RoundToByte(static_cast<float>(colour[3]) * alpha * (static_cast<float>(c) / 255.0f));
                    if (colour[3] == 0) return;
                    std::copy(colour.begin(), colour.end(), out);
                    first = std::min(first, col);
                    last = col;
                };
                std::vector<uint8_t> expected = paint;
                uint32_t expectedFirst = Width, expectedLast = 0;
                for (uint32_t col = from; col < to; ++col) weigh(expected, col, expectedFirst, expectedLast);
                uint32_t first = Width, last = 0;
                uint32_t col = SvgSceneRasterizer::Detail::WeighPaintLanes(coverage.data(), colours.data(),
                                                                           paint.data(), from, to, alpha, first, last);
                ASSERT_GE(col, from);
                ASSERT_LE(col, to);
                ASSERT_LT(to - col, 8u) << "the lanes leave no more than a group's worth";
                for (; col < to; ++col) weigh(paint, col, first, last);
                EXPECT_EQ(paint, expected) << "columns " << from << ".." << to << ", alpha " << alpha;
                EXPECT_EQ(first, expectedFirst) << "columns " << from << ".." << to << ", alpha " << alpha;
                EXPECT_EQ(last, expectedLast) << "columns " << from << ".." << to << ", alpha " << alpha;
            }
}

// A clip's parts clipped in turn are covered apart and united with the rest
// by their alpha (w + o - w o, rounded), a clip within a clip weighs it
// (w o), and the stencil weighs each pixel's alpha by the result and keeps
// its colour: at the partial coverage of anti-aliased discs, on buffers
// whose pixels run past the groups of lanes.
TEST(SvgSceneRasterizerTest, ClipCoveragesUniteAndIntersectRounded) {
    const auto disc = [](float cx, float cy, float r) {
        std::vector<SvgPoint> points;
        for (int k = 0; k < 40; ++k) {
            const double a = 2 * M_PI * k / 40;
            points.push_back({cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))});
        }
        SvgSceneClipCommand clip;
        clip.Contours = MakeList<SvgPointList>({MakeList(std::move(points))});
        return clip;
    };
    const auto mix = [](unsigned w, unsigned o) { return (w * o + 127) / 255; };
    for (const int32_t width : {5, 16, 23, 37}) {
        constexpr int32_t Height = 9;
        const size_t pixels = static_cast<size_t>(width) * Height;
        // A buffer of varied colours and alphas, some of them 0 and 255.
        std::vector<uint8_t> backdrop(pixels * 4);
        for (size_t i = 0; i < backdrop.size(); ++i)
            backdrop[i] = static_cast<uint8_t>(i % 4 != 3 ? i * 37 : i % 7 == 3 ? 255 : i % 11 == 3 ? 0 : i * 13);
        const auto coverage = [&](const SvgSceneClipCommand& clip) {
            std::vector<uint8_t> opaque(pixels * 4, 255);
            SvgSceneRasterizer::ApplyClipStencil(opaque, width, Height, clip, 0, 0);
            std::vector<unsigned> alpha(pixels);
            for (size_t i = 0; i < pixels; ++i) alpha[i] = opaque[i * 4 + 3];
            return alpha;
        };
        const float w = static_cast<float>(width);
        const SvgSceneClipCommand a = disc(w * 0.35f, 4.3f, 3.7f), b = disc(w * 0.6f, 4.6f, 3.9f),
                                  inner = disc(w * 0.55f, 3.8f, 3.1f);
        const auto ca = coverage(a), cb = coverage(b), ci = coverage(inner);
        // The discs' edges give partial coverage somewhere.
        EXPECT_TRUE(std::any_of(ca.begin(), ca.end(), [](unsigned c) { return c > 0 && c < 255; }));
        SvgSceneClipCommand part = b;
        part.Within = std::make_shared<const SvgSceneClipCommand>(inner);
        SvgSceneClipCommand both = a;
        both.Parts = MakeList<SvgSceneClipCommand>({part});
        std::vector<uint8_t> clipped = backdrop;
        SvgSceneRasterizer::ApplyClipStencil(clipped, width, Height, both, 0, 0);
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned own = mix(cb[i], ci[i]);
            const unsigned united = ca[i] + own - mix(ca[i], own);
            const unsigned alpha = backdrop[i * 4 + 3];
            ASSERT_EQ(clipped[i * 4 + 3], united == 0 ? 0 : mix(united, alpha)) << "pixel " << i << " of " << width;
            for (size_t c = 0; c < 3; ++c) ASSERT_EQ(clipped[i * 4 + c], backdrop[i * 4 + c]);
        }
    }
}

// A row of an image's samples is its pixels' centres sampled one by one:
// magnified, rotated and skewed, reaching past the image's edges (which
// clamp), over transparent and part-transparent pixels, at points too far
// out for a float's whole part (taken one by one), smooth or nearest, in
// rows of every length up to three groups of lanes, at both levels.
TEST(SvgSceneRasterizerTest, ImageRowsGiveTheSamplesOfTheirPixelsOneByOne) {
    auto image = std::make_shared<SvgRasterImage>();
    image->Width = 7;
    image->Height = 5;
    std::mt19937 random(11);
    for (int i = 0; i < image->Width * image->Height; ++i) {
        const uint8_t alpha = i % 5 == 0 ? 0 : i % 3 == 0 ? 255 : static_cast<uint8_t>(random() % 256);
        image->Rgba.insert(image->Rgba.end(), {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                               static_cast<uint8_t>(random()), alpha});
    }
    const SvgMatrix matrices[] = {
        {0.3f, 0, 0, 0.25f, -1.2f, -0.7f},    {0.21f, 0.13f, -0.17f, 0.26f, 2.5f, -1.5f},
        {0.05f, 0, 0.02f, 0.04f, 3.1f, 2.2f}, {1e7f, 0, 0, 1, -4e7f, 0},
        {std::nanf(""), 0, 0, 1, 0, 0},
    };
    for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
        const ScopedSimdLevel pin(level);
        for (const SvgMatrix& m : matrices)
            for (const bool smooth : {true, false}) {
                const SvgImagePaint paint{image, m, smooth};
                for (const int32_t y : {-3, 0, 4, 19})
                    for (size_t count = 0; count <= 25; ++count) {
                        const int32_t x = -6 + static_cast<int32_t>(count);
                        std::vector<Rgba> row(count);
                        SvgSceneRasterizer::Detail::SampleImageRow(paint, x, y, count, row.data());
                        for (size_t k = 0; k < count; ++k) {
                            const float cx = static_cast<float>(x + static_cast<int32_t>(k)) + 0.5f;
                            const float cy = static_cast<float>(y) + 0.5f;
                            ASSERT_EQ(row[k], SvgSceneRasterizer::Detail::SampleImage(paint, m.A * cx + m.C * cy + m.E,
                                                                                      m.B * cx + m.D * cy + m.F))
                                << "matrix " << (&m - matrices) << ", smooth " << smooth << ", level "
                                << static_cast<int>(level) << ", pixel " << k << " of " << count << " at " << x << ", "
                                << y;
                        }
                    }
            }
    }
}

TEST(SvgSceneRasterizerTest, EmptyPlansAndInvisibleGroupsDrawNothing) {
    EXPECT_EQ(Draw("").count, 0);
    const auto hidden = Draw("<g opacity='0'><rect width='50' height='50' fill='red'/></g>");
    EXPECT_EQ(hidden.count, 1);
    EXPECT_EQ(hidden.At(10, 10), Clear);
    auto tooSmall = Layer::NewVector("t", 10, 10);
    tooSmall->Pixels.resize(10);
    EXPECT_THROW(SvgSceneRasterizer::Rasterize(*tooSmall, SvgSceneRenderPlan{}), ArgumentError);
}

TEST(SvgSceneRasterizerTest, DeepGroupNestingStopsOpeningBuffers) {
    EXPECT_EQ(SvgSceneRasterizer::GroupDepthLimit(200, 200), SvgSceneRasterizer::MaxGroupDepth);
    EXPECT_EQ(SvgSceneRasterizer::GroupDepthLimit(4096, 4096), 8);
    EXPECT_EQ(SvgSceneRasterizer::GroupDepthLimit(30000, 20000), 2);
    // Past the limit the content still draws, into the enclosing buffer.
    std::string nested;
    for (int i = 0; i < 40; ++i) nested += "<g opacity='0.99'>";
    nested += "<rect width='50' height='50' fill='red'/>";
    for (int i = 0; i < 40; ++i) nested += "</g>";
    const auto r = Draw(nested);
    EXPECT_EQ(r.count, 1);
    EXPECT_GT(r.Alpha(10, 10), 0);
}

TEST(SvgSceneRasterizerTest, GroupBuffersCoverWhatTheirContentReaches) {
    const auto scene = [](const std::string& body) {
        return SvgSceneParser::Parse(
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">" + body + "</svg>",
                   SvgMarkupOrigin::Foreign)
            .Scene;
    };
    const auto reach = [&](const std::string& body) {
        const auto s = scene(body);
        const auto plan = SvgSceneRenderer::BuildPlan(s.get(), SvgMatrix::Identity());
        return SvgSceneRasterizer::Detail::ReachOf(*(*plan->Nodes)[0]);
    };
    using Box = SvgSceneRasterizer::Detail::PixelBox;
    const auto box = [](const std::optional<Box>& b) {
        return b ? std::make_tuple(b->X0, b->Y0, b->X1, b->Y1) : std::make_tuple(-1, -1, -1, -1);
    };
    EXPECT_EQ(box(reach("<g opacity='0.5'><rect x='900' y='900' width='50' height='50'/></g>")),
              std::make_tuple(899, 899, 952, 952));
    // A stroke reaches out by half its width times the miter limit.
    EXPECT_EQ(box(reach("<g opacity='0.5'><rect x='900' y='900' width='50' height='50' stroke='red' "
                        "stroke-width='4'/></g>")),
              std::make_tuple(891, 891, 960, 960));
    EXPECT_EQ(box(reach("<marker id='m'><rect width='1' height='1'/></marker><g opacity='0.5'>"
                        "<line x2='10' stroke='red' marker-end='url(#m)'/></g>")),
              std::make_tuple(-1, -1, -1, -1));
    EXPECT_EQ(box(reach("<clipPath id='c'><rect width='10' height='10'/></clipPath><g clip-path='url(#c)'>"
                        "<rect width='500' height='500'/></g>")),
              std::make_tuple(-1, -1, 12, 12));
    // Geometry at the end of the integer range keeps its box there.
    EXPECT_EQ(box(reach("<g opacity='0.5'><rect width='2e17' height='10'/></g>")),
              std::make_tuple(-1, -1, INT32_MAX, 12));

    const auto far = Draw("<g opacity='0.5'><rect x='90' y='90' width='5' height='5' fill='red'/></g>", 1000);
    EXPECT_EQ(far.At(920, 920), (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(far.At(890, 920), Clear);
}

// A filter's window reaches past the canvas only on the sides its results
// read from: an offset's result is its input the offset back, a blur reads
// every side; on a turned element the offset runs along the layer's axes.
TEST(SvgSceneRasterizerTest, FilterWindowsReachOnlyTheSidesTheChainReads) {
    const auto window = [](const std::string& primitives, const std::string& transform = "") {
        const auto scene =
            SvgSceneParser::Parse(
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\"><filter id='f' "
                "filterUnits='userSpaceOnUse' x='-3000' y='-3000' width='6000' height='6000'>" +
                    primitives + "</filter><rect width='10' height='10' filter='url(#f)'" + transform + "/></svg>",
                SvgMarkupOrigin::Foreign)
                .Scene;
        const auto plan = SvgSceneRenderer::BuildPlan(scene.get(), SvgMatrix::Identity());
        // The filtered rect, wherever the plan puts it.
        std::function<const SvgSceneFilterCommand*(const SvgRenderNodeList&)> find =
            [&](const SvgRenderNodeList& nodes) -> const SvgSceneFilterCommand* {
            for (const auto& node : *nodes) {
                if (const auto* leaf = dynamic_cast<const SvgSceneLeafRenderNode*>(node.get());
                    leaf && leaf->Item.Filter)
                    return &*leaf->Item.Filter;
                if (const auto* group = dynamic_cast<const SvgSceneGroupRenderNode*>(node.get()))
                    if (const auto* f = group->Filter ? &*group->Filter : find(group->Children)) return f;
            }
            return nullptr;
        };
        const SvgSceneFilterCommand* found = find(plan->Nodes);
        if (!found) {
            ADD_FAILURE() << "no filtered element in " << primitives;
            return std::make_tuple(0, 0, 0, 0);
        }
        auto layer = Layer::NewVector("t", 64, 64);
        const auto& filter = *found;
        const auto w = SvgSceneRasterizer::Detail::FilterWindow(SvgSceneRasterizer::Detail::FilterBox(filter), filter,
                                                                SvgSceneRasterizer::Detail::Canvas(*layer));
        return std::make_tuple(w.X0, w.Y0, w.X1, w.Y1);
    };
    // Each side: the chain's reach, a pixel for the offset's rounding and
    // one for the window's.
    EXPECT_EQ(window("<feOffset dx='500'/>"), std::make_tuple(-502, -2, 66, 66));
    EXPECT_EQ(window("<feOffset dx='-500' dy='-40'/>"), std::make_tuple(-2, -2, 566, 106));
    EXPECT_EQ(window("<feOffset dy='300'/><feOffset dx='-20'/>"), std::make_tuple(-3, -303, 87, 67));
    // Three deviations and four pixels on every side, and the shadow's
    // offset on its own side.
    EXPECT_EQ(window("<feGaussianBlur stdDeviation='10'/>"), std::make_tuple(-35, -35, 99, 99));
    EXPECT_EQ(window("<feDropShadow dx='200' dy='0' stdDeviation='10'/>"), std::make_tuple(-236, -36, 100, 100));
    // rotate(90) turns the element: dx moves right along the layer.
    EXPECT_EQ(window("<feOffset dx='500'/>", " transform='rotate(90)'"), std::make_tuple(-502, -2, 66, 66));
    // A chain that cannot say how far it reads works on the whole region,
    // or, one this large, on the canvas.
    EXPECT_EQ(window("<feMorphology radius='2'/>"), std::make_tuple(0, 0, 64, 64));
}

TEST(SvgSceneRasterizerTest, FillRulesDecideHoles) {
    const std::string square = "M10 10 H90 V90 H10 Z M30 30 V70 H70 V30 Z";
    const auto evenOdd = Draw("<path fill='red' fill-rule='evenodd' d='" + square + "'/>");
    const auto nonZero = Draw("<path fill='red' d='" + square + "'/>");
    const auto sameWay = Draw("<path fill='red' d='M10 10 H90 V90 H10 Z M30 30 H70 V70 H30 Z'/>");
    EXPECT_EQ(evenOdd.At(50, 50), Clear);
    EXPECT_EQ(evenOdd.At(20, 50), Red);
    EXPECT_EQ(nonZero.At(50, 50), Clear);
    EXPECT_EQ(sameWay.At(50, 50), Red);
}

// A contour whose rows lie beyond what an int holds, above or below the
// layer, covers none of it (its rows were converted before they were
// clamped).
TEST(SvgSceneRasterizerTest, AContourFarPastTheLayerFillsNothing) {
    for (const float y : {3.4e9f, -3.4e9f}) {
        const vector::Outline far{{{2, y}, {30, y}, {30, y + 1e8f}, {2, y + 1e8f}}};
        auto layer = Layer::NewVector("t", 32, 32);
        SvgSceneRasterizer::Detail::FillContours(*layer, far, Red, false);
        EXPECT_TRUE(std::all_of(layer->Pixels.begin(), layer->Pixels.end(), [](uint8_t v) { return v == 0; })) << y;
    }
}

// Fills keep their working rows on the thread between calls: what one fill
// draws must not depend on the fills before it, of whatever width or
// colour, nor on one that failed halfway. Rows of vertical edges reuse the
// row above, so a square from the top row also follows one of the same
// edges in another colour.
TEST(SvgSceneRasterizerTest, FillsDoNotInheritEarlierFillsOnTheThread) {
    const vector::Outline wide{{{2.3f, 1.6f}, {290.7f, 4.2f}, {150.1f, 38.9f}}};
    const vector::Outline triangles{{{3.25f, 2.5f}, {36.6f, 9.1f}, {20.4f, 35.7f}}, {{12, 12}, {24, 12}, {18, 22}}};
    const vector::Outline square{{{2.5f, 0}, {20.5f, 0}, {20.5f, 30}, {2.5f, 30}}};
    const Rgba half{0, 0, 255, 128};
    const auto fill = [&](const vector::Outline& outline) {
        auto layer = Layer::NewVector("t", 40, 40);
        SvgSceneRasterizer::Detail::FillContours(*layer, outline, half, true);
        return layer->Pixels;
    };
    for (const auto* later : {&triangles, &square}) {
        std::vector<uint8_t> alone, after;
        std::thread([&] { alone = fill(*later); }).join();
        std::thread([&] {
            auto first = Layer::NewVector("t", 300, 40);
            SvgSceneRasterizer::Detail::FillContours(*first, wide, Red, false);
            SvgSceneRasterizer::Detail::FillContours(*first, square, Red, false);
            auto shortOfPixels = Layer::NewVector("t", 300, 40);
            shortOfPixels->Pixels.resize(300 * 4);
            EXPECT_THROW(SvgSceneRasterizer::Detail::FillContours(*shortOfPixels, wide, Red, false),
                         ArgumentOutOfRangeError);
            after = fill(*later);
        }).join();
        EXPECT_EQ(after, alone) << (later == &square ? "square" : "triangles");
    }
    // The even-odd hole is clear, the body takes the colour, and edge
    // pixels are partly covered.
    const auto drawn = fill(triangles), squared = fill(square);
    const auto alphaAt = [](const std::vector<uint8_t>& pixels, int x, int y) {
        return pixels[(static_cast<size_t>(y) * 40 + x) * 4 + 3];
    };
    EXPECT_EQ(alphaAt(drawn, 18, 15), 0);
    EXPECT_EQ(alphaAt(drawn, 20, 25), 128);
    EXPECT_GT(alphaAt(drawn, 3, 2), 0);
    EXPECT_LT(alphaAt(drawn, 3, 2), 128);
    for (const int y : {0, 15, 29}) {
        EXPECT_EQ(alphaAt(squared, 2, y), 64) << y;
        EXPECT_EQ(alphaAt(squared, 10, y), 128) << y;
        EXPECT_EQ(alphaAt(squared, 20, y), 64) << y;
        EXPECT_EQ(alphaAt(squared, 21, y), 0) << y;
    }
    EXPECT_EQ(alphaAt(squared, 10, 30), 0);
}

// Rows of vertical edges alone make the blends of the row above, until an
// edge ends or another starts within a row: side-by-side rectangles whose
// horizontal edges fall inside rows, one over a half-covered background,
// have every pixel covered by its share of the rectangles' area (the rows
// counted in eighths, as the fill samples them).
TEST(SvgSceneRasterizerTest, RowsOfVerticalEdgesCoverWhatTheRectanglesCover) {
    struct Box {
        float X0, Y0, X1, Y1;
    };
    const std::vector<Box> boxes{{2.25f, 0.5f, 9.75f, 29.375f},
                                 {12.5f, 10.625f, 20.25f, 20.125f},
                                 {22.75f, 3.25f, 30.5f, 8.0f},
                                 {22.75f, 8.0f, 35.25f, 27.875f}};
    vector::Outline outline;
    for (const Box& b : boxes) outline.push_back({{b.X0, b.Y0}, {b.X1, b.Y0}, {b.X1, b.Y1}, {b.X0, b.Y1}});
    const auto covered = [&](int x, int y) {
        double c = 0;
        for (const Box& b : boxes) {
            const double across = std::max(0.0, std::min<double>(b.X1, x + 1) - std::max<double>(b.X0, x));
            int rows = 0;
            for (int sub = 0; sub < 8; ++sub) {
                const double t = y + (sub + 0.5) / 8;
                rows += b.Y0 <= t && t < b.Y1;
            }
            c += across * rows / 8;
        }
        return std::min(1.0, c);
    };
    for (const bool overBackground : {false, true}) {
        auto layer = Layer::NewVector("t", 40, 32);
        if (overBackground)
            for (size_t i = 0; i < layer->Pixels.size(); i += 4) {
                layer->Pixels[i + 2] = 255;
                layer->Pixels[i + 3] = 255;
            }
        SvgSceneRasterizer::Detail::FillContours(*layer, outline, Red, false);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 40; ++x) {
                const double c = covered(x, y);
                const uint8_t* px = layer->Pixels.data() + (static_cast<size_t>(y) * 40 + x) * 4;
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + (overBackground ? " over blue" : ""));
                // Red over clear keeps its coverage as alpha; over opaque
                // blue, it shares the pixel with the blue.
                if (overBackground) {
                    EXPECT_NEAR(px[0], 255 * c, 1.5);
                    EXPECT_NEAR(px[2], 255 * (1 - c), 1.5);
                    EXPECT_EQ(px[3], 255);
                } else {
                    EXPECT_EQ(px[0], c > 0.0005 ? 255 : 0);
                    EXPECT_NEAR(px[3], 255 * c, 1.0);
                }
            }
    }
}

TEST(SvgSceneRasterizerTest, StrokesSitOnTheirFillAndCloseTheirFirstCorner) {
    const auto r = Draw("<rect x='20' y='20' width='60' height='60' fill='none' stroke='red' stroke-width='10'/>");
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{16, 16}, {83, 16}, {83, 83}, {16, 83}, {50, 22}})
        EXPECT_EQ(r.At(x, y), Red) << x << "," << y;
    EXPECT_EQ(r.At(50, 50), Clear);
    EXPECT_EQ(r.At(50, 14), Clear);
}

TEST(SvgSceneRasterizerTest, UserSpaceGradientsStayInUserSpaceUnderThePlacement) {
    const std::string body =
        "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' x2='100'>"
        "<stop offset='0' stop-color='#000000'/><stop offset='1' stop-color='#FFFFFF'/></linearGradient>"
        "<rect width='100' height='100' fill='url(#g)'/>";
    const auto r = Draw(body, 200);
    EXPECT_NEAR(r.At(100, 100)[0], 128, 2);
    EXPECT_NEAR(r.At(199, 100)[0], 255, 2);
    EXPECT_NEAR(r.At(0, 100)[0], 0, 2);

    // A horizontal line has no bounding box area for a bounding-box gradient.
    const auto line = Draw(
        "<linearGradient id='h'><stop offset='0' stop-color='red'/>"
        "<stop offset='1' stop-color='blue'/></linearGradient>"
        "<line x1='10' y1='50' x2='90' y2='50' stroke='url(#h)' stroke-width='4'/>");
    EXPECT_EQ(line.At(50, 50), Clear);
}

// A filter whose chain says how far its results read works out only the
// part of its region within that reach of the canvas: on a small layer it
// gives the pixels it gives there on a layer that holds its whole region
// (where it works the region out in full), with blurs, offsets and shadows
// bringing in what lies beyond the small layer's edges, pointwise steps
// after them, and chains of filters; a chain it cannot bound (morphology)
// keeps its whole region.
TEST(SvgSceneRasterizerTest, AFilterWorksOutOnlyWhatReachesTheCanvas) {
    const char* filters[] = {
        "<feGaussianBlur stdDeviation='6'/>",
        "<feGaussianBlur stdDeviation='1.5'/>",
        "<feOffset dx='-70' dy='-35'/>",
        "<feDropShadow dx='-60' dy='12' stdDeviation='4' flood-color='blue'/>",
        "<feOffset dx='-50' result='o'/><feGaussianBlur stdDeviation='3'/><feFlood flood-color='lime' "
        "flood-opacity='0.5'/><feComposite in2='o' operator='in'/><feMerge><feMergeNode/><feMergeNode "
        "in='SourceGraphic'/></feMerge>",
        "<feTurbulence baseFrequency='0.05' numOctaves='2'/><feColorMatrix type='saturate' values='0.3'/>",
        "<feMorphology radius='3' operator='dilate'/><feOffset dx='-40'/>",
    };
    for (const char* chain : filters) {
        SCOPED_TRACE(chain);
        const auto scene =
            SvgSceneParser::Parse(
                std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 400'>"
                            "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='300' "
                            "height='300'>") +
                    chain +
                    "</filter><filter id='g'><feOffset dx='-20' dy='-20'/></filter>"
                    "<g filter='url(#g)'><rect x='30' y='10' width='90' height='60' fill='red' "
                    "filter='url(#f)'/><circle cx='150' cy='70' r='30' fill='green' "
                    "filter='url(#f)'/></g><rect x='90' y='45' width='40' height='100' "
                    "fill='#8080FF80' filter='url(#f)'/><rect x='56' y='5' width='200' height='30' fill='black' "
                    "filter='url(#f)'/></svg>",
                SvgMarkupOrigin::Foreign)
                .Scene;
        const auto plan = SvgSceneRenderer::BuildPlan(
            scene.get(), SvgSceneRenderer::BuildPlacementTransform(scene.get(), 0, 0, 400, 400, 0));
        auto small = Layer::NewVector("small", 48, 40), whole = Layer::NewVector("whole", 400, 400);
        SvgSceneRasterizer::Rasterize(*small, *plan);
        SvgSceneRasterizer::Rasterize(*whole, *plan);
        int differ = 0, drawn = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x)
                for (int c = 0; c < 4; ++c) {
                    const uint8_t a = small->Pixels[(static_cast<size_t>(y) * 48 + x) * 4 + c],
                                  b = whole->Pixels[(static_cast<size_t>(y) * 400 + x) * 4 + c];
                    differ += a != b;
                    drawn += c == 3 && b != 0;
                }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(drawn, 0);
    }
}

// A viewport within a mask, read while the clips are still being gathered,
// is cut to its own box like any other, under a clip id of its own: a clip
// path the document gives that id later keeps its shape.
TEST(SvgSceneRasterizerTest, AViewportInsideAMaskIsCutToItsBox) {
    const auto cut = Draw(
        "<mask id='m'><svg width='50' height='50'><rect width='100' height='100' fill='white'/></svg></mask>"
        "<clipPath id='svg-viewport'><rect x='80' y='80' width='20' height='20'/></clipPath>"
        "<rect width='100' height='100' fill='red' mask='url(#m)'/>"
        "<rect width='100' height='100' fill='green' clip-path='url(#svg-viewport)'/>");
    ExpectAt(cut, {{25, 25, Red}, {75, 25, Clear}, {25, 75, Clear}, {90, 90, Green}, {70, 90, Clear}});
}

TEST(SvgSceneRasterizerTest, ClipsAndMasksWeighTheGroupsAlpha) {
    const auto clip = Draw(
        "<clipPath id='c'><rect width='100' height='20'/><rect y='60' width='100' height='20'/>"
        "</clipPath><clipPath id='none'/>"
        "<rect width='100' height='100' fill='red' clip-path='url(#c)'/>"
        "<rect width='100' height='100' fill='green' clip-path='url(#none)'/>");
    ExpectAt(clip, {{50, 10, Red}, {50, 40, Clear}, {50, 70, Red}, {50, 90, Clear}});

    const auto masks = Draw(
        "<mask id='white'><rect width='100' height='100' fill='white'/></mask>"
        "<mask id='black'><rect width='100' height='100' fill='black'/></mask>"
        "<mask id='alpha' mask-type='alpha'><rect width='100' height='100' fill='black'/></mask>"
        "<mask id='empty'/>"
        "<rect width='25' height='100' fill='red' mask='url(#white)'/>"
        "<rect x='25' width='25' height='100' fill='red' mask='url(#black)'/>"
        "<rect x='50' width='25' height='100' fill='red' mask='url(#alpha)'/>"
        "<rect x='75' width='25' height='100' fill='red' mask='url(#empty)'/>");
    ExpectAt(masks, {{10, 50, Red}, {35, 50, Clear}, {60, 50, Red}, {85, 50, Clear}});

    // A mask drawn with a gradient fades its element out across it.
    const auto fade = Draw(
        "<linearGradient id='g'><stop offset='0' stop-color='white'/>"
        "<stop offset='1' stop-color='black'/></linearGradient>"
        "<mask id='m'><rect width='100' height='100' fill='url(#g)'/></mask>"
        "<rect width='100' height='100' fill='red' mask='url(#m)'/>");
    EXPECT_GT(fade.Alpha(5, 50), 240);
    EXPECT_NEAR(fade.Alpha(50, 50), 128, 4);
    EXPECT_LT(fade.Alpha(95, 50), 15);

    // Each clip shape has its own clip rule; the clip is their union.
    const std::string donut = "d='M0 0H40V40H0Z M10 10H30V30H10Z'";
    const auto rules = Draw("<clipPath id='eo'><path " + donut +
                            " clip-rule='evenodd'/></clipPath><clipPath id='mixed'>"
                            "<path transform='translate(0 50)' " +
                            donut +
                            " clip-rule='evenodd'/>"
                            "<path transform='translate(50 50)' " +
                            donut +
                            "/></clipPath>"
                            "<rect width='40' height='40' fill='red' clip-path='url(#eo)'/>"
                            "<rect y='50' width='100' height='50' fill='red' clip-path='url(#mixed)'/>");
    ExpectAt(rules, {{5, 20, Red}, {20, 20, Clear}, {5, 55, Red}, {20, 70, Clear}, {70, 70, Red}, {45, 70, Clear}});
    // A clip path clipped by another shows their intersection; a cycle of
    // such clips is cut where it closes.
    const auto nested = Draw(
        "<clipPath id='left'><rect width='50' height='100'/></clipPath>"
        "<clipPath id='top' clip-path='url(#left)'><rect width='100' height='50'/></clipPath>"
        "<clipPath id='a' clip-path='url(#b)'><rect width='50' height='100'/></clipPath>"
        "<clipPath id='b' clip-path='url(#a)'><rect y='50' width='100' height='50'/></clipPath>"
        "<rect width='100' height='100' fill='red' clip-path='url(#top)'/>"
        "<rect width='100' height='100' fill='green' clip-path='url(#a)'/>");
    ExpectAt(nested, {{25, 25, Red}, {75, 25, Clear}, {25, 75, Green}, {75, 75, Clear}});

    // Hidden clip shapes add nothing: a clip of hidden shapes hides all.
    const auto hiddenClip = Draw(
        "<clipPath id='h'><rect width='50' height='50' visibility='hidden'/>"
        "<rect x='50' width='50' height='50' style='display:none'/></clipPath>"
        "<rect width='100' height='100' fill='red' clip-path='url(#h)'/>");
    ExpectAt(hiddenClip, {{25, 25, Clear}, {75, 25, Clear}});

    // A mask shows nothing beyond its region: by default a tenth of the
    // geometry's box around it (a thick stroke is cut), or what its own
    // units say.
    const auto regions = Draw(
        "<mask id='d'><rect width='100' height='100' fill='white'/></mask>"
        "<mask id='u' maskUnits='userSpaceOnUse' x='0' y='50' width='50%' height='50'>"
        "<rect width='100' height='100' fill='white'/></mask>"
        "<rect x='20' y='20' width='20' height='20' fill='red' mask='url(#d)'/>"
        "<rect x='20' y='20' width='20' height='20' fill='none' stroke='red' stroke-width='20' mask='url(#d)'/>"
        "<rect y='50' width='100' height='50' fill='red' mask='url(#u)'/>");
    ExpectAt(regions, {{30, 30, Red}, {19, 30, Red}, {17, 30, Clear}, {25, 75, Red}, {75, 75, Clear}});

    // Bounding-box content units are fractions of the clipped element's box
    // (a box without area shows nothing); a clip path's transform moves it.
    const auto units = Draw(
        "<clipPath id='b' clipPathUnits='objectBoundingBox'><rect width='0.5' height='1'/></clipPath>"
        "<clipPath id='t' transform='translate(50 0)'><rect width='10' height='100'/></clipPath>"
        "<mask id='m' maskContentUnits='objectBoundingBox'><rect width='0.5' height='1' fill='white'/></mask>"
        "<rect x='20' width='40' height='20' fill='red' clip-path='url(#b)'/>"
        "<rect y='30' width='100' height='20' fill='red' clip-path='url(#t)'/>"
        "<line x1='0' y1='60' x2='100' y2='60' stroke='red' stroke-width='4' clip-path='url(#b)'/>"
        "<rect x='20' y='80' width='40' height='20' fill='red' mask='url(#m)'/>");
    ExpectAt(units, {{25, 10, Red},
                     {45, 10, Clear},
                     {55, 40, Red},
                     {5, 40, Clear},
                     {50, 60, Clear},
                     {25, 90, Red},
                     {45, 90, Clear}});
}

TEST(SvgSceneRasterizerTest, FilterChainsRunInsideTheirRegion) {
    const auto offset = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1'><feOffset dx='3'/></filter>"
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    ExpectAt(offset, {{11, 20, Clear}, {14, 20, Red}, {29, 20, Red}, {31, 20, Clear}});

    // The arithmetic form weighs its inputs: all weights 0 leave nothing,
    // k2 = 1 keeps the first input.
    const auto arithmetic = Draw(
        "<filter id='f'><feComposite in2='SourceGraphic' operator='arithmetic' k2='0'/></filter>"
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(arithmetic.At(20, 20), Clear);
    const auto kept = Draw(
        "<filter id='f'><feFlood flood-color='blue' result='b'/><feComposite in='SourceGraphic' in2='b' "
        "operator='arithmetic' k2='1'/></filter>"
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(kept.At(20, 20), Red);

    const auto flood = Draw(
        "<filter id='f' x='0' y='0' width='2' height='1'><feFlood flood-color='#008000'/>"
        "</filter><rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    ExpectAt(flood, {{20, 20, Green}, {45, 20, Green}, {55, 20, Clear}});
    // Flood colours are read like any colour, their alpha times the opacity.
    const auto functional = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1'>"
        "<feFlood flood-color='rgba(0, 128, 0, 0.5)' flood-opacity='0.5'/></filter>"
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(functional.At(20, 20), (Rgba{0, 128, 0, 64}));

    const auto empty = Draw("<filter id='f'/><rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(empty.At(20, 20), Clear);

    // Named results are read back by later primitives: a shadow of the
    // graphic's alpha under the graphic itself.
    const auto named = Draw(
        "<filter id='f' x='0' y='0' width='2' height='1'>"
        "<feOffset in='SourceAlpha' dx='20' result='shadow'/><feFlood flood-color='#008000'/>"
        "<feComposite in='SourceGraphic' in2='shadow' operator='over'/></filter>"
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    ExpectAt(named, {{20, 20, Red}, {45, 20, Rgba{0, 0, 0, 255}}, {55, 20, Clear}});

    // A filter on a group runs over what its content drew, as one image.
    const auto group = Draw(
        "<filter id='f' x='0' y='0' width='2' height='1'><feOffset dx='10'/></filter>"
        "<g filter='url(#f)'><rect x='10' y='10' width='10' height='10' fill='red'/>"
        "<rect x='20' y='10' width='10' height='10' fill='green'/></g>");
    ExpectAt(group, {{15, 15, Clear}, {25, 15, Red}, {35, 15, Green}, {45, 15, Clear}});

    // Filter functions are chains of their own.
    const auto functions = Draw(
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='opacity(0.5)'/>"
        "<rect x='50' y='10' width='20' height='20' fill='red' filter='invert()'/>");
    ExpectAt(functions, {{20, 20, Rgba{255, 0, 0, 128}}, {60, 20, Rgba{0, 255, 255, 255}}});

    // SourceAlpha is the graphic's alpha in black.
    const auto alpha = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1'><feOffset in='SourceAlpha'/></filter>"
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(alpha.At(20, 20), (Rgba{0, 0, 0, 255}));

    // A region too large for the chain's buffers leaves the item unfiltered.
    const auto huge = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1'><feFlood flood-color='#008000'/></filter>"
        "<rect width='100' height='100' fill='red' filter='url(#f)'/>",
        3000);
    EXPECT_EQ(huge.At(1500, 1500), Red);

    // A blur grows with the placement's scale: 2 user units at twice the size.
    const std::string blur =
        "<filter id='f'><feGaussianBlur stdDeviation='2'/></filter>"
        "<rect x='40' y='40' width='20' height='20' fill='red' filter='url(#f)'/>";
    EXPECT_EQ(Draw(blur, 100).Alpha(37, 50), Draw(blur, 200).Alpha(74, 100));
}

TEST(SvgSceneRasterizerTest, PatternTilesFollowTheUserSpaceOfTheShape) {
    const auto r = Draw(
        "<pattern id='p' width='20' height='20' patternUnits='userSpaceOnUse' viewBox='0 0 10 10'>"
        "<rect width='5' height='5' fill='red'/></pattern>"
        "<g transform='translate(10 5)'><rect width='80' height='80' fill='url(#p)'/></g>");
    ExpectAt(r, {{15, 10, Red}, {35, 10, Red}, {25, 10, Clear}, {15, 20, Clear}, {5, 10, Clear}});
}

TEST(SvgSceneRasterizerTest, PatternStrokesTileTheirOutline) {
    const auto r = Draw(
        "<pattern id='p' width='10' height='10' patternUnits='userSpaceOnUse'>"
        "<rect width='5' height='10' fill='red'/></pattern>"
        "<line x1='0' y1='50' x2='100' y2='50' stroke='url(#p)' stroke-width='4'/>"
        "<line x1='0' y1='80' x2='100' y2='80' stroke='url(#p)' stroke-width='4' stroke-opacity='0.5'/>");
    ExpectAt(r, {{2, 50, Red}, {7, 50, Clear}, {12, 50, Red}, {2, 45, Clear}, {2, 80, Rgba{255, 0, 0, 128}}});
}

TEST(SvgSceneRasterizerTest, BoundingBoxTilesHoldUserSpaceContentAndFollowThePatternTransform) {
    // Tiles of a fifth of the 50-unit box (10 units), their content 5 user
    // units wide, not 5 box widths.
    const auto box = Draw(
        "<pattern id='p' width='0.2' height='0.2'><rect width='5' height='5' fill='red'/>"
        "</pattern><rect x='20' y='20' width='50' height='50' fill='url(#p)'/>");
    ExpectAt(box, {{22, 22, Red}, {27, 22, Clear}, {32, 22, Red}});
    const auto moved = Draw(
        "<pattern id='p' width='20' height='20' patternUnits='userSpaceOnUse' "
        "patternTransform='translate(10 0)'><rect width='10' height='10' fill='red'/></pattern>"
        "<rect width='100' height='100' fill='url(#p)'/>");
    EXPECT_EQ(moved.At(5, 5), Clear);
    EXPECT_EQ(moved.At(15, 5), Red);
}

TEST(SvgSceneRasterizerTest, SymbolsFitTheirViewBoxIntoTheUseAndHideWhatOverflows) {
    const auto r = Draw(
        "<symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10' fill='red'/>"
        "<rect x='10' width='10' height='10' fill='green'/></symbol>"
        "<use href='#s' x='10' y='10' width='20' height='20'/>");
    ExpectAt(r, {{12, 12, Red}, {28, 28, Red}, {8, 20, Clear}, {35, 20, Clear}});
}

// A use draws its target as the target itself would draw: its opacity,
// clip, mask, blend and filter come along, placed where the use puts it.
TEST(SvgSceneRasterizerTest, UsesDrawTheirTargetsWithTheTargetsOwnEffects) {
    const std::string defs =
        "<defs><clipPath id='c'><rect width='5' height='5'/></clipPath>"
        "<mask id='m'><rect width='5' height='10' fill='white'/></mask>"
        "<filter id='f' x='0' y='0' width='2' height='1'><feOffset dx='5'/></filter>"
        "<rect id='faded' width='10' height='10' fill='red' opacity='0.5'/>"
        "<rect id='clipped' width='10' height='10' fill='red' clip-path='url(#c)'/>"
        "<rect id='masked' width='10' height='10' fill='red' mask='url(#m)'/>"
        "<rect id='shifted' width='10' height='10' fill='red' filter='url(#f)'/>"
        "<g id='pair' opacity='0.5'><rect width='10' height='10' fill='red'/>"
        "<rect x='5' width='10' height='10' fill='red'/></g></defs>";
    const struct {
        const char* use;
        std::initializer_list<Expected> pixels;
    } cases[] = {
        {"<use href='#faded' x='20'/>", {{25, 5, {255, 0, 0, 128}}}},
        {"<use href='#clipped' x='20'/>", {{22, 2, Red}, {27, 7, Clear}}},
        {"<use href='#masked' x='20'/>", {{22, 8, Red}, {27, 8, Clear}}},
        {"<use href='#shifted' x='20'/>", {{22, 5, Clear}, {33, 5, Red}}},
        // A group's opacity applies to the group as a whole: the overlap is
        // no darker than the rest.
        {"<use href='#pair' x='20'/>", {{22, 5, {255, 0, 0, 128}}, {27, 5, {255, 0, 0, 128}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        ExpectAt(Draw(defs + c.use), c.pixels);
    }
    // The use's own effects apply over the target's.
    ExpectAt(Draw(defs + "<use href='#clipped' x='20' opacity='0.5'/>"), {{22, 2, {255, 0, 0, 128}}, {27, 7, Clear}});
}

TEST(SvgSceneRasterizerTest, MarkersAreStampedAlongThePath) {
    const std::string marker =
        "<marker id='m' refX='0' refY='1' markerWidth='10' markerHeight='2' markerUnits='userSpaceOnUse' orient='";
    const std::string content = "'><rect width='10' height='2' fill='red'/></marker>";
    const auto autoOriented =
        Draw(marker + "auto" + content +
             "<polyline points='20,20 60,20 60,60' fill='none' stroke='none' marker-start='url(#m)' "
             "marker-mid='url(#m)' marker-end='url(#m)'/>");
    EXPECT_EQ(autoOriented.At(25, 20), Red);  // along +x at the start
    EXPECT_EQ(autoOriented.At(60, 64), Red);  // along +y at the end
    EXPECT_EQ(autoOriented.At(20, 25), Clear);
    const auto down = Draw(marker + "90" + content +
                           "<polyline points='20,20 60,20' fill='none' stroke='black' marker-start='url(#m)'/>");
    EXPECT_EQ(down.At(20, 25), Red);
    EXPECT_EQ(down.At(25, 25), Clear);
    // Content beyond the marker's viewport is cut away.
    const std::string cutMarker =
        "<marker id='m' markerWidth='4' markerHeight='4' refX='2' refY='2' "
        "markerUnits='userSpaceOnUse'><rect x='-20' y='-20' width='40' height='40' fill='red'/>"
        "</marker><line x1='50' y1='50' x2='80' y2='50' stroke='none' marker-start='url(#m)'/>";
    ExpectAt(Draw(cutMarker), {{50, 50, Red}, {55, 50, Clear}, {50, 45, Clear}});
    // User units of a user-space marker grow with the placement.
    ExpectAt(Draw(cutMarker, 200), {{103, 100, Red}, {100, 97, Red}, {106, 100, Clear}});
}

}  // namespace
}  // namespace zamo::svg
