#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "core/Errors.h"
#include "core/Simd.h"
#include "fx/Edt.h"
#include "fx/EffectGenerators.h"
#include "fx/EffectPipeline.h"
#include "fx/EmbossRelief.h"
#include "fx/FxTestSupport.h"
#include "fx/SoftEdgeDistance.h"

namespace zamo {
namespace {

using fxtest::AlphaOf;
using fxtest::RectMask;

constexpr Rgba Black{0, 0, 0, 255};
constexpr int W = 40, H = 40;

std::vector<uint8_t> Shifted(const std::vector<uint8_t>& mask, int w, int h, int dx, int dy) {
    std::vector<uint8_t> out(mask.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int tx = x + dx, ty = y + dy;
            if (tx >= 0 && ty >= 0 && tx < w && ty < h)
                out[static_cast<size_t>(tx + w * ty)] = mask[static_cast<size_t>(x + w * y)];
        }
    return out;
}

TEST(ShadowGeneratorTest, AHardShadowIsTheAlphaMovedByTheOffset) {
    const auto mask = RectMask(W, H, 10, 10, 20, 25, 200);
    struct Case {
        float Angle, Distance;
        int Dx, Dy;
    };
    for (const Case c : {Case{90, 10, 0, 10}, Case{0, 10, -10, 0}, Case{120, 8, 4, 7}, Case{180, 3, 3, 0}}) {
        const auto shadow = EffectGenerators::GenerateShadow(mask, W, H, {9, 8, 7, 255}, c.Angle, c.Distance, 0, 0);
        EXPECT_EQ(AlphaOf(shadow), Shifted(mask, W, H, c.Dx, c.Dy)) << c.Angle;
        EXPECT_EQ(shadow[4 * (10 + c.Dx + W * (10 + c.Dy))], 9);
    }
}

TEST(ShadowGeneratorTest, BlurRadiusAndSpread) {
    const auto mask = RectMask(W, H, 15, 15, 25, 25);
    // Size 8 blurs with radius 2: five passes reach 10 pixels.
    const auto blurred = AlphaOf(EffectGenerators::GenerateShadow(mask, W, H, Black, 0, 0, 0, 8));
    EXPECT_GT(blurred[10 + W * 20], 0);
    EXPECT_EQ(blurred[4 + W * 20], 0);
    // The spread grows the shape by its share of the size, hard edged, and
    // the rest of the size blurs it: at 100 the shadow is the square grown by
    // 8 pixels with a one-pixel ramp, rounded at the corners.
    const auto full = AlphaOf(EffectGenerators::GenerateShadow(mask, W, H, Black, 0, 0, 100, 8));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float d = std::hypot(std::max({0, 15 - x, x - 24}), std::max({0, 15 - y, y - 24}));
            const int expected = static_cast<int>(255.0f * std::clamp(8.5f - d, 0.0f, 1.0f));
            EXPECT_NEAR(full[static_cast<size_t>(x + W * y)], expected, 1) << x << ", " << y;
        }
    // At 50 the half level lies on the pixel 4 out, where the unspread
    // shadow of the same size has faded far below it.
    const auto half = AlphaOf(EffectGenerators::GenerateShadow(mask, W, H, Black, 0, 0, 50, 8));
    EXPECT_NEAR(half[11 + W * 20], 128, 12);
    EXPECT_LT(half[10 + W * 20], 100);
    EXPECT_LT(blurred[11 + W * 20], 64);
    EXPECT_EQ(half[4 + W * 20], 0);
}

TEST(ShadowGeneratorTest, AShadowIsTheSameWhateverFrameItIsDrawnInto) {
    // A 6 x 5 mask of uneven values, its shadow drawn into a frame with room
    // for all of it and into frames that cut it, as a canvas edge does:
    // where they overlap the pixels agree, even where the frame holds none
    // of the layer's moved pixels.
    constexpr int Mw = 6, Mh = 5, Margin = 100;
    const auto placed = [&](int x0, int y0, int w, int h) {
        std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
        for (int y = 0; y < Mh; ++y)
            for (int x = 0; x < Mw; ++x)
                mask[static_cast<size_t>(x0 + x + w * (y0 + y))] = static_cast<uint8_t>(40 + 30 * x + 11 * y);
        return mask;
    };
    struct Case {
        float Angle, Distance, Spread, Size;
    };
    struct Frame {
        int X, Y, Width, Height;  // the mask's place in the frame, its size
    };
    const Frame frames[] = {{0, 0, Mw, Mh}, {3, 2, 20, 9}, {40, 1, 50, 12}, {0, 30, 9, 40}};
    for (const Case c : {Case{120, 12, 0, 10}, Case{0, 30, 40, 25}, Case{90, 0, 0, 0}, Case{300, 20, 0, 50}}) {
        SCOPED_TRACE(c.Angle);
        const int bw = Mw + 2 * Margin, bh = Mh + 2 * Margin;
        const auto whole = EffectGenerators::GenerateShadow(placed(Margin, Margin, bw, bh), bw, bh, {9, 8, 7, 255},
                                                            c.Angle, c.Distance, c.Spread, c.Size);
        for (const Frame f : frames) {
            const auto cut = EffectGenerators::GenerateShadow(placed(f.X, f.Y, f.Width, f.Height), f.Width, f.Height,
                                                              {9, 8, 7, 255}, c.Angle, c.Distance, c.Spread, c.Size);
            int differing = 0;
            for (int y = 0; y < f.Height; ++y)
                for (int x = 0; x < f.Width; ++x)
                    differing += std::memcmp(cut.data() + 4 * (x + f.Width * y),
                                             whole.data() + 4 * (x - f.X + Margin + bw * (y - f.Y + Margin)), 4) != 0;
            EXPECT_EQ(differing, 0) << f.X << ", " << f.Y << " in " << f.Width << " x " << f.Height;
        }
    }
}

TEST(ShadowGeneratorTest, APartOfTheFrameIsTheWholeShadowThereAndClearElsewhere) {
    const auto mask = RectMask(W, H, 12, 10, 27, 24);
    const auto whole = EffectGenerators::GenerateShadow(mask, W, H, {9, 8, 7, 255}, 120, 6, 20, 15);
    for (const PixelRect within : {PixelRect{3, 4, 20, 17}, PixelRect{25, 0, W, 9}, PixelRect{-5, -5, 3, 2}}) {
        const auto part = EffectGenerators::GenerateShadow(mask, W, H, {9, 8, 7, 255}, 120, 6, 20, 15, within);
        int differing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool inside = x >= within.X0 && x < within.X1 && y >= within.Y0 && y < within.Y1;
                const uint8_t clear[4] = {0, 0, 0, 0};
                differing +=
                    std::memcmp(part.data() + 4 * (x + W * y), inside ? whole.data() + 4 * (x + W * y) : clear, 4) != 0;
            }
        EXPECT_EQ(differing, 0) << within.X0 << ", " << within.Y0;
    }
}

TEST(ShadowGeneratorTest, InnerShadowIsTheMovedOutsideInsideTheLayer) {
    std::vector<uint8_t> mask = RectMask(W, H, 5, 5, 30, 30);
    mask[0] = 128;
    const auto plain = AlphaOf(EffectGenerators::GenerateInnerShadow(mask, W, H, Black, 0, 0, 0, 0));
    EXPECT_EQ(plain[0], 63);
    EXPECT_EQ(plain[10 + W * 10], 0);
    // Moved 3 down: the top three rows inside the layer are in shadow.
    const auto moved = AlphaOf(EffectGenerators::GenerateInnerShadow(mask, W, H, Black, 90, 3, 0, 0));
    EXPECT_EQ(moved[10 + W * 7], 255);
    EXPECT_EQ(moved[10 + W * 8], 0);
    // A move far longer than the layer shades it all without growing the work.
    const auto far = AlphaOf(EffectGenerators::GenerateInnerShadow(mask, W, H, Black, 90, 30000, 0, 250));
    EXPECT_EQ(far[10 + W * 10], 255);
}

// A shadow's contour maps its blurred strength as the contour maps 0..1:
// the "Gaussian" contour of layer_params.psd's caption shadow keeps the
// faint rim fainter (a strength of an eighth drops to about a thirtieth)
// and the core near full. A linear contour changes nothing.
TEST(ShadowGeneratorTest, AContourMapsTheBlurredStrength) {
    ContourCurve gaussian{"Gaussian", {}};
    for (const auto& [x, y] :
         {std::pair{0, 0}, {32, 7}, {64, 38}, {96, 101}, {128, 166}, {159, 209}, {191, 235}, {223, 248}, {255, 255}})
        gaussian.Points.push_back({x / 255.0f, y / 255.0f});
    const ContourCurve linear{"Linear", {{0, 0}, {1, 1}}};
    const std::vector<uint8_t> mask = RectMask(W, H, 0, 0, W / 2, H);
    const auto plainDrop = AlphaOf(EffectGenerators::GenerateShadow(mask, W, H, Black, 0, 0, 0, 10));
    const auto plainInner = AlphaOf(EffectGenerators::GenerateInnerShadow(mask, W, H, Black, 0, 0, 0, 10));
    EXPECT_EQ(AlphaOf(EffectGenerators::GenerateShadow(mask, W, H, Black, 0, 0, 0, 10, std::nullopt, &linear)),
              plainDrop);
    EXPECT_EQ(AlphaOf(EffectGenerators::GenerateInnerShadow(mask, W, H, Black, 0, 0, 0, 10, &linear)), plainInner);
    const auto drop =
        AlphaOf(EffectGenerators::GenerateShadow(mask, W, H, Black, 0, 0, 0, 10, std::nullopt, &gaussian));
    const auto inner = AlphaOf(EffectGenerators::GenerateInnerShadow(mask, W, H, Black, 0, 0, 0, 10, &gaussian));
    int rim = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
        EXPECT_NEAR(drop[i], 255.0f * EmbossRelief::ContourLookup(&gaussian, plainDrop[i] / 255.0f), 1) << i;
        EXPECT_NEAR(inner[i], 255.0f * EmbossRelief::ContourLookup(&gaussian, plainInner[i] / 255.0f), 1) << i;
        if (plainDrop[i] <= 20 || plainDrop[i] >= 40) continue;
        ++rim;
        EXPECT_LT(drop[i], plainDrop[i] / 2) << i;
    }
    EXPECT_GT(rim, 0);
}

float Distance(int x, int y, int x0, int y0, int x1, int y1) {
    const int dx = x < x0 ? x0 - x : (x >= x1 ? x - x1 + 1 : 0);
    const int dy = y < y0 ? y0 - y : (y >= y1 ? y - y1 + 1 : 0);
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

TEST(GlowGeneratorTest, PreciseOuterGlowRampsLinearlyFromTheEdge) {
    const auto mask = RectMask(W, H, 15, 15, 25, 25);
    EffectGenerators::GlowParams p;
    p.Precise = true;
    p.Size = 6;
    const auto glow = AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, p));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float d = Distance(x, y, 15, 15, 25, 25);
            const float v = std::clamp(0.5f * (1.0f - (d + 0.5f) / 7.0f), 0.0f, 1.0f);
            EXPECT_NEAR(glow[static_cast<size_t>(x + W * y)], std::floor(255.0f * v), 1.0f) << x << "," << y;
        }
}

TEST(GlowGeneratorTest, SofterAndInnerGlowsOfSizeZero) {
    std::vector<uint8_t> mask = RectMask(W, H, 15, 15, 25, 25);
    mask[3] = 77;
    EffectGenerators::GlowParams outer;
    EXPECT_EQ(AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, outer)), mask);
    EffectGenerators::GlowParams inner;
    inner.Inner = true;
    const auto edge = AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, inner));
    EXPECT_EQ(edge[20 + W * 20], 0);
    inner.Centre = true;
    const auto centre = AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, inner));
    EXPECT_EQ(centre[20 + W * 20], 255);
    EXPECT_EQ(centre[0], 0);
}

TEST(GlowGeneratorTest, RangeAndGradient) {
    const auto mask = RectMask(W, H, 15, 15, 25, 25);
    EffectGenerators::GlowParams p;
    p.Precise = true;
    p.Size = 6;
    const auto full = AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, p));
    p.Range = 50;
    const auto half = AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, p));
    EXPECT_NEAR(half[12 + W * 20], std::min(255, 2 * full[12 + W * 20]), 2);

    // A two-stop gradient inner glow: the first stop at the border, the last
    // at the deepest point.
    GradientDef g;
    g.ColorStops = {{0, {255, 0, 0, 255}}, {4096, {0, 0, 255, 255}}};
    EffectGenerators::GlowParams inner;
    inner.Inner = true;
    inner.Size = 3;
    inner.Gradient = &g;
    const auto glow = EffectGenerators::GenerateGlow(RectMask(W, H, 15, 15, 26, 26), W, H, Black, inner);
    EXPECT_GT(glow[4 * (15 + W * 20)], 200);
    EXPECT_LT(glow[4 * (15 + W * 20) + 2], 50);
    EXPECT_EQ(glow[4 * (20 + W * 20) + 2], 255);
}

// A glow drawn as Krita draws it starts over from none past its range,
// where this system's holds full; within the range the two agree. An outer
// gradient glow holds out beside a side either way, Krita's as far as its
// softer glow holds, which ends short of this system's off a corner; an
// inner one runs its gradient from the edge as far as its size, clear
// deeper in, where this system's runs to the deepest point.
TEST(GlowGeneratorTest, KritaGlowsStartOverPastTheirRange) {
    const auto mask = RectMask(W, H, 15, 15, 25, 25);
    EffectGenerators::GlowParams p;
    p.Precise = true;
    p.Size = 6;
    const auto full = AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, p));
    p.Range = 25;
    const auto held = AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, p));
    p.KritaGlow = true;
    const auto wrapped = AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, p));
    int within = 0, past = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
        const int t = 4 * full[i];
        if (mask[i] != 0 || (t > 245 && t < 270)) continue;
        if (t <= 245) {
            ++within;
            EXPECT_EQ(wrapped[i], held[i]) << i;
        } else {
            ++past;
            EXPECT_EQ(held[i], 255) << i;
            EXPECT_NEAR(wrapped[i], t - 256, 6) << i;
        }
    }
    EXPECT_GT(within, 0);
    EXPECT_GT(past, 0);

    GradientDef g;
    g.ColorStops = {{0, {255, 0, 0, 255}}, {4096, {0, 0, 255, 255}}};
    p.Precise = false;
    p.Gradient = &g;
    const auto gradient = AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, p));
    p.KritaGlow = false;
    const auto ours = AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, p));
    for (const auto* glow : {&gradient, &ours}) EXPECT_EQ((*glow)[29 + W * 20], 255);
    EXPECT_GT(ours[28 + W * 28], 200);
    // Krita draws it 100 strong there (at range 25 its softer glow over the
    // range holds further out than at 50).
    EXPECT_NEAR(gradient[28 + W * 28], 100, 30);

    const auto square = RectMask(W, H, 4, 4, 36, 36);
    p.Inner = true;
    p.Size = 8;
    p.Range = 100;
    const auto inner = EffectGenerators::GenerateGlow(square, W, H, Black, p);
    p.KritaGlow = true;
    const auto krita = EffectGenerators::GenerateGlow(square, W, H, Black, p);
    const size_t centre = 4 * (20 + W * 20), edge = 4 * (4 + W * 20), in = 4 * (6 + W * 20);
    EXPECT_EQ(inner[centre + 3], 255);
    EXPECT_EQ(krita[centre + 3], 0);
    EXPECT_GT(krita[edge + 3], 200);
    EXPECT_GT(krita[in + 3], 200);
    // Towards the last stop going in.
    EXPECT_GT(krita[edge], krita[in] + 20);
    EXPECT_LT(krita[edge + 2], krita[in + 2] - 20);
}

// Krita draws a glow whose gradient is not opaque throughout by the
// gradient alone: the opacity at each pixel's place is its strength (no
// longer faded with its softer glow), and where that glow does not reach it
// draws the gradient's end unless that is opaque. It draws no contour.
TEST(GlowGeneratorTest, KritaGlowsOfAGradientNotOpaqueAreDrawnByItsOpacity) {
    const auto square = RectMask(W, H, 14, 14, 26, 26);
    EffectGenerators::GlowParams p;
    p.KritaGlow = true;
    p.Size = 6;
    GradientDef opaque;
    opaque.ColorStops = {{0, Black}, {4096, Black}};
    const auto gradientOf = [](std::vector<GradientTransparencyStop> stops) {
        GradientDef g;
        g.ColorStops = {{0, Black}, {4096, Black}};
        g.TransparencyStops = std::move(stops);
        return g;
    };
    const size_t near = 13 + W * 20, far = 2 + W * 20, tail = 8 + W * 20;
    // Beside the shape, the place its softer glow gives it (the strength of
    // a rising opacity).
    const GradientDef rising = gradientOf({{0, 0}, {4096, 255}});
    p.Gradient = &rising;
    const auto risen = AlphaOf(EffectGenerators::GenerateGlow(square, W, H, Black, p));
    const float place = risen[near] / 255.0f;
    EXPECT_GT(place, 0.5f);
    EXPECT_LT(place, 0.75f);
    EXPECT_EQ(risen[far], 0);
    const struct {
        const char* What;
        GradientDef Gradient;
        uint8_t Far;
    } cases[] = {
        {"ending faint", gradientOf({{0, 255}, {4096, 18}}), 18},
        {"ending opaque", gradientOf({{0, 128}, {4096, 255}}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        p.Gradient = &c.Gradient;
        const auto drawn = AlphaOf(EffectGenerators::GenerateGlow(square, W, H, Black, p));
        const float first = c.Gradient.TransparencyStops[0].Opacity, last = c.Gradient.TransparencyStops[1].Opacity;
        EXPECT_NEAR(drawn[near], first + (last - first) * place, 2);
        EXPECT_EQ(drawn[far], c.Far);
    }
    // Inside, the deepest pixels lie beyond the softer glow.
    const auto large = RectMask(W, H, 4, 4, 36, 36);
    const GradientDef faint = gradientOf({{0, 255}, {4096, 18}});
    p.Gradient = &faint;
    p.Inner = true;
    const auto inner = AlphaOf(EffectGenerators::GenerateGlow(large, W, H, Black, p));
    EXPECT_EQ(inner[20 + W * 20], 18);
    EXPECT_GT(inner[4 + W * 20], 100);
    // Opaque, it fades out with its softer glow, where a gradient fading by
    // a level holds on.
    p.Inner = false;
    p.Gradient = &opaque;
    EXPECT_LT(AlphaOf(EffectGenerators::GenerateGlow(square, W, H, Black, p))[tail], 128);
    const GradientDef fading = gradientOf({{0, 255}, {4096, 254}});
    p.Gradient = &fading;
    EXPECT_GT(AlphaOf(EffectGenerators::GenerateGlow(square, W, H, Black, p))[tail], 250);

    // A contour changes our glow, not Krita's.
    ContourCurve steep{"Steep", {{0, 0}, {0.5f, 1}, {1, 1}}};
    p.Gradient = nullptr;
    p.Inner = true;
    const auto plain = EffectGenerators::GenerateGlow(square, W, H, Black, p);
    p.Contour = &steep;
    EXPECT_EQ(EffectGenerators::GenerateGlow(square, W, H, Black, p), plain);
    p.KritaGlow = false;
    const auto ours = EffectGenerators::GenerateGlow(square, W, H, Black, p);
    p.Contour = nullptr;
    EXPECT_NE(EffectGenerators::GenerateGlow(square, W, H, Black, p), ours);
}

// Krita takes a glow's choke or spread in whole pixels of its own size (an
// inner glow drawn here at 5 is one of 6.25 there, an outer one at 4 one of
// 5): shares that round to the same pixels draw alike, and one pixel more
// draws otherwise. An outer one reaches no further than its support.
TEST(GlowGeneratorTest, KritaGlowsSpreadByWholePixelsOfTheirSize) {
    const auto mask = RectMask(W, H, 12, 12, 28, 28);
    const auto draw = [&](bool inner, float spread) {
        EffectGenerators::GlowParams p;
        p.Inner = inner;
        p.KritaGlow = true;
        p.Size = inner ? 5 : 4;
        p.Spread = spread;
        return AlphaOf(EffectGenerators::GenerateGlow(mask, W, H, Black, p));
    };
    const struct {
        bool Inner;
        float Spread, Alike, Apart;
    } cases[] = {{true, 9, 14, 30}, {true, 25, 30, 20}, {false, 11, 19, 35}, {false, 50, 55, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Spread);
        const auto glow = draw(c.Inner, c.Spread);
        EXPECT_EQ(glow, draw(c.Inner, c.Alike));
        EXPECT_NE(glow, draw(c.Inner, c.Apart));
    }
    for (const float spread : {0.0f, 40.0f, 100.0f}) {
        const int64_t support = EffectGenerators::OuterGlowSupport(spread, 4, false, true);
        const auto glow = draw(false, spread);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int64_t off = std::max({12 - x, x - 27, 12 - y, y - 27, 0});
                if (off > support) {
                    EXPECT_EQ(glow[static_cast<size_t>(x + W * y)], 0) << x << "," << y;
                }
            }
        EXPECT_GT(glow[static_cast<size_t>(11 + W * 20)], 0);
    }
}

// A softer gradient glow's colour lies half a pixel towards the upper left:
// around a square, the pixel j to the left of it (or above) takes the colour
// of the pixel j - 1 to the right of it (or below), as merged images show.
// Its strength stays centred.
TEST(GlowGeneratorTest, AGradientGlowsColourLiesHalfAPixelTowardsTheUpperLeft) {
    const auto mask = RectMask(W, H, 15, 15, 25, 25);
    GradientDef g;
    g.ColorStops = {{0, {255, 0, 0, 255}}, {4096, {0, 0, 255, 255}}};
    EffectGenerators::GlowParams p;
    p.Size = 10;
    p.Range = 100;
    p.Gradient = &g;
    const auto glow = EffectGenerators::GenerateGlow(mask, W, H, Black, p);
    auto at = [&](int x, int y, int c) { return static_cast<int>(glow[4 * static_cast<size_t>(x + W * y) + c]); };
    for (int j = 1; j <= 5; ++j) {
        SCOPED_TRACE(j);
        for (int c : {0, 2}) {
            EXPECT_NEAR(at(14 - j, 19, c), at(24 + j, 19, c), 1) << "across, channel " << c;
            EXPECT_NEAR(at(19, 14 - j, c), at(19, 24 + j, c), 1) << "down, channel " << c;
        }
        EXPECT_GT(at(14 - j, 19, 0), at(25 + j, 19, 0));
        EXPECT_EQ(at(14 - j, 19, 3), at(25 + j, 19, 3));
    }
}

// A softer outer glow in a gradient keeps its strength out to nearly its
// size, where the gradient's far end lies, and ends there.
TEST(GlowGeneratorTest, AGradientGlowHoldsItsStrengthToNearlyItsSize) {
    constexpr int32_t w = 100, h = 40;
    const auto mask = RectMask(w, h, 10, 0, 30, h);
    GradientDef g;
    g.ColorStops = {{0, {255, 255, 255, 255}}, {4096, {255, 255, 255, 255}}};
    EffectGenerators::GlowParams p;
    p.Size = 20;
    p.Gradient = &g;
    const auto glow = AlphaOf(EffectGenerators::GenerateGlow(mask, w, h, Black, p));
    auto at = [&](int32_t distance) { return int{glow[static_cast<size_t>(30 + distance + w * 20)]}; };
    EXPECT_GT(at(2), 240);
    EXPECT_GT(at(14), 180);
    EXPECT_EQ(at(24), 0);
}

TEST(StrokeGeneratorTest, WidthAndPositionAroundTheEdge) {
    const auto mask = RectMask(W, H, 10, 10, 30, 30);
    auto row = [&](StrokePosition position, float size, float opacity = 1) {
        const auto s = AlphaOf(EffectGenerators::GenerateStroke(mask, W, H, position, Black, size, opacity));
        return std::vector<uint8_t>(s.begin() + W * 20 + 4, s.begin() + W * 20 + 16);
    };
    // Columns 4..15: the edge lies between columns 9 and 10. A stroke of
    // size 3 inside or outside covers three whole pixels, as PSD merged
    // images show.
    EXPECT_EQ(row(StrokePosition::Inside, 3), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0}));
    EXPECT_EQ(row(StrokePosition::Outside, 3), (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(StrokePosition::Outside, 2.5f), (std::vector<uint8_t>{0, 0, 0, 128, 255, 255, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(StrokePosition::Center, 3), (std::vector<uint8_t>{0, 0, 0, 0, 128, 255, 255, 128, 0, 0, 0, 0}));
    EXPECT_EQ(row(StrokePosition::Inside, 0.3f), row(StrokePosition::Inside, 1));
    EXPECT_EQ(row(StrokePosition::Inside, 3, 0.5f), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 128, 128, 128, 0, 0, 0}));
    EXPECT_EQ(EffectGenerators::BuildCoverageMask(std::vector<uint8_t>{127, 128, 0}, 128),
              (std::vector<uint8_t>{0, 255, 0}));
}

// Content that reaches the surface's side (a raster layer's always does) is
// stroked along it: beyond the surface lies nothing.
TEST(StrokeGeneratorTest, ContentAtTheSurfacesSideIsStrokedAlongIt) {
    constexpr int Side = 6;
    const std::vector<uint8_t> full(Side * Side, 255);
    const struct {
        StrokePosition Position;
        float Size;
        std::vector<uint8_t> MiddleRow;
    } cases[] = {
        {StrokePosition::Inside, 2, {255, 255, 0, 0, 255, 255}},
        {StrokePosition::Inside, 1.5f, {255, 128, 0, 0, 128, 255}},
        {StrokePosition::Center, 2, {255, 0, 0, 0, 0, 255}},
        {StrokePosition::Outside, 2, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto alpha = AlphaOf(EffectGenerators::GenerateStroke(full, Side, Side, c.Position, Black, c.Size, 1));
        EXPECT_EQ(std::vector<uint8_t>(alpha.begin() + 3 * Side, alpha.begin() + 4 * Side), c.MiddleRow)
            << static_cast<int>(c.Position) << " " << c.Size;
        EXPECT_EQ(alpha[0], c.MiddleRow[0]) << "the corner";
    }
}

// The soft-edge distance written plainly: every pixel takes every one of
// its sixteen steps (to the eight neighbours and the eight a knight's move
// away, each at its length) over the whole image until nothing changes.
std::vector<float> PlainSoftEdgeSteps(const std::vector<uint8_t>& weight, int32_t width, int32_t height, float reach) {
    std::vector<float> d(weight.size(), Edt::Unreached);
    for (size_t i = 0; i < weight.size(); ++i)
        if (weight[i] != 0) d[i] = -weight[i] / 255.0f;
    const float diagonal = std::sqrt(2.0f), knight = std::sqrt(5.0f);
    const struct {
        int Dx, Dy;
        float Length;
    } steps[] = {{1, 0, 1},        {-1, 0, 1},        {0, 1, 1},         {0, -1, 1},
                 {1, 1, diagonal}, {-1, 1, diagonal}, {1, -1, diagonal}, {-1, -1, diagonal},
                 {1, 2, knight},   {-1, 2, knight},   {1, -2, knight},   {-1, -2, knight},
                 {2, 1, knight},   {-2, 1, knight},   {2, -1, knight},   {-2, -1, knight}};
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (const auto& step : steps) {
                    const int32_t nx = x + step.Dx, ny = y + step.Dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const float candidate = d[static_cast<size_t>(nx) + static_cast<size_t>(width) * ny] + step.Length;
                    float& to = d[static_cast<size_t>(x) + static_cast<size_t>(width) * y];
                    if (candidate < to - 1e-6f) to = candidate, changed = true;
                }
    }
    for (float& v : d) v = v < reach ? v : Edt::Unreached;
    return d;
}

// The two sweeps written plainly over the whole image: forward, each pixel
// takes the steps from the neighbour before it and the rows above; backward,
// from the neighbour after it and the rows below.
std::vector<float> TwoPlainSweeps(const std::vector<uint8_t>& weight, int32_t width, int32_t height, float reach) {
    std::vector<float> d(weight.size(), Edt::Unreached);
    for (size_t i = 0; i < weight.size(); ++i)
        if (weight[i] != 0) d[i] = -weight[i] / 255.0f;
    const float diagonal = 1.41421356f, knight = 2.23606798f;
    const struct {
        int Dx, Dy;
        float Length;
    } ahead[] = {{-1, 0, 1.0f},    {-1, -1, diagonal}, {0, -1, 1.0f},    {1, -1, diagonal},
                 {-2, -1, knight}, {2, -1, knight},    {-1, -2, knight}, {1, -2, knight}};
    auto take = [&](int32_t x, int32_t y, int sign) {
        float& to = d[static_cast<size_t>(x) + static_cast<size_t>(width) * y];
        for (const auto& step : ahead) {
            const int32_t nx = x + sign * step.Dx, ny = y + sign * step.Dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            to = std::min(to, d[static_cast<size_t>(nx) + static_cast<size_t>(width) * ny] + step.Length);
        }
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) take(x, y, 1);
    for (int32_t y = height - 1; y >= 0; --y)
        for (int32_t x = width - 1; x >= 0; --x) take(x, y, -1);
    for (float& v : d) v = v < reach ? v : Edt::Unreached;
    return d;
}

TEST(StrokeGeneratorTest, SoftEdgesAreStrokedFromWhereTheirCoverageEnds) {
    // A band fading in 0, 64, 191, 255 and out again, five rows tall: each
    // soft pixel places the edge inside itself by its coverage, so an outside
    // stroke reaches past the faintest pixel and an inside stroke covers
    // every pixel that is not fully opaque. The middle row lies beyond the
    // stroke's reach of the band's top and bottom.
    const std::vector<uint8_t> ramp{0, 0, 0, 0, 0, 64, 191, 255, 255, 255, 255, 255, 255, 191, 64, 0, 0, 0, 0, 0};
    constexpr int Wide = 20, Tall = 5;
    std::vector<uint8_t> band;
    for (int y = 0; y < Tall; ++y) band.insert(band.end(), ramp.begin(), ramp.end());
    const struct {
        StrokePosition Position;
        std::vector<uint8_t> Expected;
    } cases[] = {
        {StrokePosition::Outside, {0, 0, 0, 64, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 64, 0, 0, 0}},
        {StrokePosition::Inside, {0, 0, 0, 0, 0, 64, 191, 255, 64, 0, 0, 64, 255, 191, 64, 0, 0, 0, 0, 0}},
        {StrokePosition::Center, {0, 0, 0, 0, 64, 255, 255, 64, 0, 0, 0, 0, 64, 255, 255, 64, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto alpha = AlphaOf(EffectGenerators::GenerateStroke(band, Wide, Tall, c.Position, Black, 2, 1));
        EXPECT_EQ(std::vector<uint8_t>(alpha.begin() + 2 * Wide, alpha.begin() + 3 * Wide), c.Expected)
            << static_cast<int>(c.Position);
    }

    // In two dimensions the distance is carried by steps of their own length
    // to the neighbours and a knight's move away, as the plain steps find it:
    // off the axes and diagonals a little farther than in a straight line.
    constexpr int S = 24;
    std::vector<uint8_t> disc(S * S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float r = std::hypot(x - 11.3f, y - 12.6f);
            disc[x + S * y] = static_cast<uint8_t>(std::clamp(255.0f * (6.0f - r) / 4.0f, 0.0f, 255.0f));
        }
    const auto outside = AlphaOf(EffectGenerators::GenerateStroke(disc, S, S, StrokePosition::Outside, Black, 3, 1));
    const std::vector<float> steps = PlainSoftEdgeSteps(disc, S, S, 1e9f);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            if (disc[x + S * y] == 255) continue;
            const float d = steps[static_cast<size_t>(x + S * y)];
            const int expected = static_cast<int>(std::lround(255.0f * std::clamp(3.0f - d, 0.0f, 1.0f)));
            EXPECT_NEAR(outside[x + S * y], expected, 1) << x << "," << y;
        }
}

// The soft-edge distance worked in bands of rows gives, bit for bit, what one
// sweep over the whole image gives, and that what the plain steps give, on random
// shapes: soft discs, hard blocks and scattered specks, for short and long
// reaches and bands of a few rows up to many; and the one sweep gives the
// bits of the two sweeps written plainly, whichever pixels it leaves out.
TEST(StrokeGeneratorTest, SoftEdgeDistanceInBandsIsTheOneSweepsBitForBit) {
    std::mt19937 random(20261230);
    for (const auto& [width, height] : {std::pair{97, 181}, std::pair{40, 300}, std::pair{211, 53}}) {
        std::vector<uint8_t> shape(static_cast<size_t>(width) * height);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int disc = 0; disc < 12; ++disc) {
            const float cx = unit(random) * width, cy = unit(random) * height, r = 2 + unit(random) * 14;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const float v = 255.0f * std::clamp((r - std::hypot(x - cx, y - cy)) / 3.0f, 0.0f, 1.0f);
                    uint8_t& px = shape[static_cast<size_t>(y) * width + x];
                    px = std::max(px, static_cast<uint8_t>(v));
                }
        }
        for (int block = 0; block < 4; ++block) {
            const int x0 = static_cast<int>(unit(random) * width), y0 = static_cast<int>(unit(random) * height);
            for (int y = y0; y < std::min(height, y0 + 9); ++y)
                for (int x = x0; x < std::min(width, x0 + 13); ++x) shape[static_cast<size_t>(y) * width + x] = 255;
        }
        for (int speck = 0; speck < width * height / 150; ++speck)
            shape[static_cast<size_t>(unit(random) * (shape.size() - 1))] =
                static_cast<uint8_t>(1 + unit(random) * 254);
        std::vector<uint8_t> complement(shape.size());
        for (size_t i = 0; i < shape.size(); ++i) complement[i] = static_cast<uint8_t>(255 - shape[i]);
        // Bands of nothing but seeds and of no seed at all: a third of rows
        // of every weight but 0, a third of clear rows, then the shape.
        std::vector<uint8_t> banded = shape;
        for (size_t i = 0; i < banded.size() / 3; ++i) banded[i] = static_cast<uint8_t>(1 + i % 255);
        std::fill(banded.begin() + static_cast<std::ptrdiff_t>(banded.size() / 3),
                  banded.begin() + static_cast<std::ptrdiff_t>(banded.size() * 2 / 3), uint8_t{0});
        // Seeds along the sides only, as the stroke inside a layer sees it:
        // an inside far from every seed, which the sweeps leave out.
        std::vector<uint8_t> framed(shape.size(), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                    framed[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(255 - (x + y) % 7);

        for (const float reach : {1.0f, 2.5f, 6.0f, 17.0f, 60.0f})
            for (const auto* weight : {&shape, &complement, &banded, &framed}) {
                const std::vector<float> whole = SoftEdge::Distance(*weight, width, height, reach, height);
                ASSERT_TRUE(std::any_of(whole.begin(), whole.end(), [&](float d) { return d > 0 && d < reach; }));
                const std::vector<float> plain = PlainSoftEdgeSteps(*weight, width, height, reach);
                for (size_t i = 0; i < whole.size(); ++i)
                    ASSERT_NEAR(plain[i], whole[i], 1e-4f)
                        << width << "x" << height << ", reach " << reach << ", at " << i;
                const std::vector<float> swept = TwoPlainSweeps(*weight, width, height, reach);
                EXPECT_EQ(std::memcmp(swept.data(), whole.data(), whole.size() * sizeof(float)), 0)
                    << width << "x" << height << ", reach " << reach;
                {
                    const ScopedSimdLevel baseline(SimdLevel::Baseline);
                    const std::vector<float> narrow = SoftEdge::Distance(*weight, width, height, reach, height);
                    EXPECT_EQ(std::memcmp(narrow.data(), whole.data(), whole.size() * sizeof(float)), 0)
                        << width << "x" << height << ", reach " << reach << ", without AVX2";
                }
                for (const int32_t band : {1, 5, 16, 0}) {
                    const std::vector<float> banded = SoftEdge::Distance(*weight, width, height, reach, band);
                    ASSERT_EQ(banded.size(), whole.size());
                    EXPECT_EQ(std::memcmp(banded.data(), whole.data(), whole.size() * sizeof(float)), 0)
                        << width << "x" << height << ", reach " << reach << ", bands of " << band;
                }
            }
    }
}

TEST(ExtrudeGeneratorTest, CopiesMovedAlongTheAngleAndShadedByTheLight) {
    const auto mask = RectMask(10, 10, 4, 4, 6, 6);
    EXPECT_EQ(EffectGenerators::GenerateExtrude3D(mask, 10, 10, {200, 100, 50, 255}, 0, 0, 0, 0, 1),
              std::vector<uint8_t>(400));
    // Depth 0.2 draws one copy moved by (-1, 0) at angle 0, lit from above.
    const auto one = EffectGenerators::GenerateExtrude3D(mask, 10, 10, {200, 100, 50, 255}, 0.2f, 0, 0, 0, 1);
    EXPECT_EQ(AlphaOf(one), Shifted(mask, 10, 10, -1, 0));
    EXPECT_EQ(one[4 * (3 + 10 * 4)], 200);
    const auto side = EffectGenerators::GenerateExtrude3D(mask, 10, 10, {200, 100, 50, 255}, 0.2f, 0, 1, 0, 0);
    EXPECT_EQ(side[4 * (3 + 10 * 4)], 70);  // 0.35 of 200
    EXPECT_EQ(side[4 * (3 + 10 * 4) + 1], 35);
    try {
        EffectGenerators::GenerateExtrude3D(std::vector<uint8_t>(3), 2, 2, {1, 1, 1, 255}, 1, 0, 0, 0, 1);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "The alpha buffer is shorter than the declared dimensions.");
        EXPECT_EQ(e.ParamName(), "alpha");
    }
    // A depth from a file is bounded by the surface: the result is the same
    // as for a depth just past its diagonal.
    EXPECT_EQ(EffectGenerators::GenerateExtrude3D(mask, 10, 10, {1, 2, 3, 255}, 1e7f, 30, 0, 0, 1),
              EffectGenerators::GenerateExtrude3D(mask, 10, 10, {1, 2, 3, 255}, 20, 30, 0, 0, 1));
}

GradientDef RedToBlue() {
    GradientDef g;
    g.ColorStops = {{0, {255, 0, 0, 255}}, {4096, {0, 0, 255, 255}}};
    g.TransparencyStops = {{0, 255}, {4096, 55}};
    return g;
}

TEST(GradientOverlayTest, LinearGeometryAndTheFillCase) {
    const std::vector<uint8_t> mask(20 * 10, 255);
    const GradientDef g = RedToBlue();
    // Angle 0, scale 100: v = (x - 10) / 20 + 0.5, so x = 0 is the start.
    const auto raster = EffectGenerators::GenerateGradientOverlay(mask, 20, 10, g, false, 0, 100, 0, 0);
    for (int x = 0; x < 20; ++x) {
        const float v = (static_cast<float>(x) - 10.0f) / 20.0f + 0.5f;
        const size_t i = 4 * static_cast<size_t>(x + 20 * 3);
        EXPECT_EQ(raster[i], EffectGenerators::SampleGradient(g, v)[0]) << x;
        EXPECT_EQ(raster[i + 3], EffectGenerators::SampleGradientTransparency(g, v)) << x;
    }
    EXPECT_EQ(raster[0], 255);
    const auto reversed = EffectGenerators::GenerateGradientOverlay(mask, 20, 10, g, true, 0, 100, 0, 0);
    EXPECT_EQ(reversed[2], 255);
    // Angle 90 runs from the bottom to the top.
    const auto vertical = EffectGenerators::GenerateGradientOverlay(mask, 20, 10, g, false, 90, 100, 0, 0);
    EXPECT_EQ(vertical[2], 255);
    EXPECT_GT(vertical[4 * 20 * 9], 200);
}

// With whole-pixel ends the axis runs between floored points: on a 4 x 4
// surface a reflected gradient at 30 degrees ends at (4, 0), so it runs at
// 45 degrees, constant along the diagonals, and reaches its end colour two
// pixels across them; a linear one at 30 degrees over 32 x 32 runs from
// (0, 25) to (32, 6). Without the flag the angle is kept as given.
TEST(GradientOverlayTest, WholePixelEndsTurnTheAxisOntoFlooredPoints) {
    GradientDef g = RedToBlue();
    g.TransparencyStops = {{0, 255}, {4096, 255}};
    const std::vector<uint8_t> small(4 * 4, 255);
    g.GradientType = 3;
    const auto reflected = EffectGenerators::GenerateGradientOverlay(small, 4, 4, g, false, 30, 100, 0, 0, true);
    const auto kept = EffectGenerators::GenerateGradientOverlay(small, 4, 4, g, false, 30, 100, 0, 0);
    auto red = [](const std::vector<uint8_t>& raster, int x, int y) { return raster[4 * size_t(x + 4 * y)]; };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const float v = std::min(1.0f, std::abs(static_cast<float>(x - 2) - static_cast<float>(y - 2)) / 4.0f);
            EXPECT_EQ(red(reflected, x, y), EffectGenerators::SampleGradient(g, v)[0]) << x << "," << y;
        }
    EXPECT_NE(red(kept, 0, 0), red(kept, 1, 1));
    g.GradientType = 0;
    const std::vector<uint8_t> large(32 * 32, 255);
    const auto linear = EffectGenerators::GenerateGradientOverlay(large, 32, 32, g, false, 30, 100, 0, 0, true);
    for (const auto& [x, y] : {std::pair{0, 25}, {32 - 1, 6}, {16, 16}, {5, 9}}) {
        const float along = (32.0f * (static_cast<float>(x) - 16.0f) - 19.0f * (static_cast<float>(y) - 15.5f)) /
                            (32.0f * 32.0f + 19.0f * 19.0f);
        EXPECT_EQ(linear[4 * size_t(x + 32 * y)], EffectGenerators::SampleGradient(g, along + 0.5f)[0])
            << x << "," << y;
    }
}

TEST(SatinGeneratorTest, DifferenceOfMovedCopies) {
    const auto mask = RectMask(W, H, 0, 0, W, H);
    // Whole pixels, size 0: empty except within the distance of the border.
    const auto satin = AlphaOf(EffectGenerators::GenerateSatin(mask, W, H, Black, false, nullptr, 0, 4, 0, true));
    EXPECT_EQ(satin[20 + W * 20], 0);
    EXPECT_EQ(satin[2 + W * 20], 255);
    EXPECT_EQ(satin[4 + W * 20], 0);
    EXPECT_EQ(AlphaOf(EffectGenerators::GenerateSatin(mask, W, H, Black, false, nullptr, 0, 0, 0, true)),
              AlphaOf(EffectGenerators::GenerateSatin(mask, W, H, Black, false, nullptr, 0, 1, 0, true)));
    const auto inverted = AlphaOf(EffectGenerators::GenerateSatin(mask, W, H, Black, true, nullptr, 0, 4, 0, true));
    EXPECT_EQ(inverted[20 + W * 20], 255);
    EXPECT_EQ(inverted[2 + W * 20], 0);
}

// The satin blurs the shape first and differences the moved copies after:
// in the middle of a bar thinner than the move both copies hold the same
// blurred tail, so an inverted satin covers it fully there (a blur after
// the difference would carry the copies' edges into it).
TEST(SatinGeneratorTest, TheBlurredShapesCopiesAreDifferenced) {
    const auto bar = RectMask(W, H, 14, 0, 25, H);
    const auto inverted = AlphaOf(EffectGenerators::GenerateSatin(bar, W, H, Black, true, nullptr, 0, 10, 10, true));
    for (const int y : {2, 20, 37}) EXPECT_GE(inverted[19 + W * y], 254) << y;
    const auto satin = AlphaOf(EffectGenerators::GenerateSatin(bar, W, H, Black, false, nullptr, 0, 10, 10, true));
    // At the bar's sides one copy's blurred edge lies on the pixel: about half.
    EXPECT_NEAR(satin[14 + W * 20], 128, 16);
    EXPECT_NEAR(satin[24 + W * 20], 128, 16);
    EXPECT_EQ(satin[10 + W * 20], 0) << "only within the shape";
}

TEST(PatternGeneratorTest, TilesThePatternOverTheShape) {
    const auto mask = RectMask(8, 8, 0, 0, 8, 6, 200);
    const auto grey = EffectPipeline::GeneratePatternOverlay(mask, 8, 8, nullptr, 100, 0, 0, 0);
    EXPECT_EQ((std::vector<uint8_t>(grey.begin(), grey.begin() + 4)), (std::vector<uint8_t>{128, 128, 128, 200}));
    EXPECT_EQ(grey[4 * 63 + 3], 0);
    EffectPixelSource pattern;
    pattern.Width = 2, pattern.Height = 2;
    pattern.Samples = {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 40, 0, 0, 255};
    const auto tiled = EffectPipeline::GeneratePatternOverlay(mask, 8, 8, &pattern, 100, 0, 0, 0);
    EXPECT_EQ(tiled[0], 10);
    EXPECT_EQ(tiled[4], 20);
    EXPECT_EQ(tiled[4 * 8], 30);
    EXPECT_EQ(tiled[4 * 2], 10);
    // Scaled up, each texel lands on its pixel and the pixels between are
    // filtered from the texels either side (wrapping at the tile's edge).
    const auto doubled = EffectPipeline::GeneratePatternOverlay(mask, 8, 8, &pattern, 200, 0, 0, 0);
    EXPECT_EQ(doubled[0], 10);
    EXPECT_EQ(doubled[4], 15);
    EXPECT_EQ(doubled[4 * 2], 20);
    EXPECT_EQ(doubled[4 * 3], 15);
    EXPECT_EQ(doubled[4 * 8], 20);
    EXPECT_EQ(doubled[4 * 9], 25);
    EXPECT_EQ(EffectPipeline::GeneratePatternOverlay(mask, 8, 8, &pattern, 100, 0, 2, 0), tiled);
    pattern.Samples.resize(15);
    EXPECT_EQ(EffectPipeline::GeneratePatternOverlay(mask, 8, 8, &pattern, 100, 0, 0, 0), grey);
}

// A one-texel line at 200 % covers one whole pixel with a half-strength
// pixel either side, at the phase's place, as the authoring application
// draws it; copied at 100 %.
TEST(PatternGeneratorTest, ScaledTilesAreFilteredFromThePhase) {
    const auto mask = RectMask(8, 1, 0, 0, 8, 1);
    EffectPixelSource line;
    line.Width = 4, line.Height = 1;
    line.Samples = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const struct {
        float Scale, OffsetX;
        std::vector<uint8_t> Row;
    } cases[] = {
        {100, 0, {0, 255, 255, 255, 0, 255, 255, 255}},
        {100, 2, {255, 255, 0, 255, 255, 255, 0, 255}},
        {200, 2, {255, 128, 0, 128, 255, 255, 255, 255}},
        {400, 0, {0, 64, 128, 191, 255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        const auto out = EffectPipeline::GeneratePatternOverlay(mask, 8, 1, &line, c.Scale, 0, c.OffsetX, 0);
        std::vector<uint8_t> row;
        for (size_t x = 0; x < 8; ++x) row.push_back(out[4 * x]);
        EXPECT_EQ(row, c.Row) << c.Scale << " % from " << c.OffsetX;
    }
}

TEST(PatternGeneratorTest, TextureReliefIsSeededByItsName) {
    const auto mask = RectMask(32, 32, 0, 0, 32, 32);
    auto relief = [&](std::string_view name, float scale, float depth, float angle, bool invert = false) {
        return EffectPipeline::GenerateTextureRelief(mask, 32, 32, name, invert, nullptr, scale, depth, angle,
                                                     {255, 255, 255, 255}, {0, 0, 0, 255});
    };
    EXPECT_EQ(relief("Bubbles", 100, 100, 30), relief("Bubbles", 100, 100, 120));
    EXPECT_NE(relief("Bubbles", 100, 100, 30), relief("Clouds", 100, 100, 30));
    EXPECT_EQ(relief("Bubbles", 0, 100, 0), relief("Bubbles", 1, 100, 0));
    EXPECT_EQ(relief("Bubbles", 5000, 100, 0), relief("Bubbles", 1000, 100, 0));
    const auto flat = relief("Bubbles", 100, 0, 0);
    EXPECT_EQ(flat.first, std::vector<uint8_t>(32 * 32 * 4));
    EXPECT_EQ(flat.second, std::vector<uint8_t>(32 * 32 * 4));
    const auto plain = relief("Bubbles", 100, 100, 0), inverted = relief("Bubbles", 100, 100, 0, true);
    EXPECT_EQ(AlphaOf(plain.first), AlphaOf(inverted.second));
    const std::vector<uint8_t> texels{1, 2, 3, 4, 5, 6};
    EXPECT_FLOAT_EQ(EffectPipeline::SampleTexture(texels, 3, 2, -1, 0), 3 / 255.0f);
    EXPECT_FLOAT_EQ(EffectPipeline::SampleTexture(texels, 3, 2, 3, 1), 4 / 255.0f);
}

}  // namespace
}  // namespace zamo
