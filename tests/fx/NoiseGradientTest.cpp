#include "fx/NoiseGradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "fx/EffectPipeline.h"
#include "fx/FxTestSupport.h"

namespace zamo {
namespace {

GradientNoise Noise(int32_t seed, int32_t roughness = 4096) {
    GradientNoise noise;
    noise.Seed = seed;
    noise.Roughness = roughness;
    return noise;
}

int Chroma(const Rgba& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

// The largest change of any channel from one stop to the next.
int LargestStep(const GradientDef& g) {
    int largest = 0;
    for (size_t i = 1; i < g.ColorStops.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(g.ColorStops[i].Color[c] - g.ColorStops[i - 1].Color[c]));
    return largest;
}

// A document that stores a noise gradient draws the same colours whenever
// it is opened: the stops are fixed by the seed alone, here and on any other
// machine, and a negative seed is a seed like any other.
TEST(NoiseGradientTest, TheSeedFixesTheColours) {
    const GradientDef first = NoiseGradient::Stops(Noise(2126732, 2048));
    EXPECT_EQ(NoiseGradient::Stops(Noise(2126732, 2048)).ColorStops, first.ColorStops);
    ASSERT_EQ(first.ColorStops.size(), 13u);
    EXPECT_EQ(first.ColorStops[0], (GradientColorStop{0, {66, 138, 95, 255}}));
    EXPECT_EQ(first.ColorStops[5], (GradientColorStop{1706, {4, 188, 155, 255}}));
    EXPECT_EQ(first.ColorStops[12], (GradientColorStop{4096, {3, 91, 72, 255}}));
    EXPECT_NE(NoiseGradient::Stops(Noise(2126733, 2048)).ColorStops, first.ColorStops);
    EXPECT_NE(NoiseGradient::Stops(Noise(-2126732, 2048)).ColorStops, first.ColorStops);
    EXPECT_EQ(NoiseGradient::Stops(Noise(-7)).ColorStops, NoiseGradient::Stops(Noise(-7)).ColorStops);
}

// Rough gradients break into many narrow bands with large jumps; smooth
// ones run through a few colours in small steps. Stops are evenly spaced
// from one end to the other.
TEST(NoiseGradientTest, RoughnessSetsTheBandsAndTheirSteps) {
    const struct {
        int32_t Roughness;
        size_t Stops;
    } cases[] = {{0, 3}, {-50, 3}, {1024, 5}, {2048, 13}, {4096, 41}, {9000, 41}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Roughness);
        const GradientDef g = NoiseGradient::Stops(Noise(11, c.Roughness));
        ASSERT_EQ(g.ColorStops.size(), c.Stops);
        EXPECT_EQ(g.ColorStops.front().Location, 0u);
        EXPECT_EQ(g.ColorStops.back().Location, 4096u);
        for (size_t i = 1; i < g.ColorStops.size(); ++i)
            EXPECT_NEAR(g.ColorStops[i].Location - g.ColorStops[i - 1].Location, 4096.0 / (c.Stops - 1), 1.0);
    }
    int smoothest = 0, roughest = 0;
    for (int32_t seed = 1; seed <= 20; ++seed) {
        smoothest = std::max(smoothest, LargestStep(NoiseGradient::Stops(Noise(seed, 0))));
        roughest = std::max(roughest, LargestStep(NoiseGradient::Stops(Noise(seed, 4096))));
    }
    EXPECT_LE(smoothest, 90) << "a smooth gradient moves at most about a third of a channel at a time";
    EXPECT_GT(roughest, 200);
}

// Every channel stays inside the range the settings give it, in each
// colour model; ranges given the wrong way round are taken in order.
TEST(NoiseGradientTest, ColoursStayWithinTheirRanges) {
    const struct {
        const char* Name;
        GradientNoiseModel Model;
        std::array<int32_t, 4> Minimum, Maximum;
        std::function<bool(const Rgba&)> Holds;
    } cases[] = {
        {"RGB without red, little green, full blue",
         GradientNoiseModel::Rgb,
         {0, 20, 100, 0},
         {0, 30, 100, 100},
         [](const Rgba& c) { return c[0] == 0 && c[1] >= 51 && c[1] <= 77 && c[2] == 255; }},
        {"RGB range given backwards",
         GradientNoiseModel::Rgb,
         {80, 0, 0, 0},
         {20, 100, 100, 100},
         [](const Rgba& c) { return c[0] >= 51 && c[0] <= 204; }},
        {"RGB out-of-range percents",
         GradientNoiseModel::Rgb,
         {-40, 0, 0, 0},
         {0, 250, 100, 100},
         [](const Rgba& c) { return c[0] == 0; }},
        {"HSB without saturation is grey",
         GradientNoiseModel::Hsb,
         {0, 0, 40, 0},
         {100, 0, 60, 100},
         [](const Rgba& c) { return c[0] == c[1] && c[1] == c[2] && c[0] >= 102 && c[0] <= 153; }},
        {"HSB at hue 0, full saturation and brightness is red",
         GradientNoiseModel::Hsb,
         {0, 100, 100, 0},
         {0, 100, 100, 100},
         [](const Rgba& c) {
             return c == Rgba{255, 0, 0, 255};
         }},
        {"HSB hues of a sixth of the circle, full",
         GradientNoiseModel::Hsb,
         {0, 100, 100, 0},
         {16, 100, 100, 100},
         [](const Rgba& c) { return c[0] == 255 && c[2] == 0; }},
        {"Lab at no lightness is black",
         GradientNoiseModel::Lab,
         {0, 50, 50, 0},
         {0, 50, 50, 100},
         [](const Rgba& c) {
             return std::max({c[0], c[1], c[2]}) <= 1;
         }},
        {"Lab at full lightness, neutral, is white",
         GradientNoiseModel::Lab,
         {100, 50, 50, 0},
         {100, 50, 50, 100},
         [](const Rgba& c) {
             return std::min({c[0], c[1], c[2]}) >= 253;
         }},
        {"Lab with b at its top is yellow",
         GradientNoiseModel::Lab,
         {60, 50, 100, 0},
         {90, 50, 100, 100},
         [](const Rgba& c) { return c[0] > c[2] + 100 && c[1] > c[2] + 100; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int32_t seed : {1, 2, 99, -4}) {
            GradientNoise noise = Noise(seed);
            noise.Model = c.Model, noise.Minimum = c.Minimum, noise.Maximum = c.Maximum;
            const GradientDef g = NoiseGradient::Stops(noise);
            ASSERT_FALSE(g.ColorStops.empty());
            for (const GradientColorStop& stop : g.ColorStops)
                EXPECT_TRUE(c.Holds(stop.Color))
                    << seed << ": " << int(stop.Color[0]) << ',' << int(stop.Color[1]) << ',' << int(stop.Color[2]);
        }
    }
}

// Restricted colours keep to a chroma that prints (their largest and
// smallest channels at most 70 % of the range apart) at about the same
// lightness; unrestricted ones reach the full range.
TEST(NoiseGradientTest, RestrictedColoursPrint) {
    int widest = 0;
    for (int32_t seed = 1; seed <= 10; ++seed) {
        GradientNoise noise = Noise(seed);
        const GradientDef free = NoiseGradient::Stops(noise);
        noise.RestrictColors = true;
        const GradientDef restricted = NoiseGradient::Stops(noise);
        ASSERT_EQ(restricted.ColorStops.size(), free.ColorStops.size());
        for (size_t i = 0; i < free.ColorStops.size(); ++i) {
            const Rgba a = free.ColorStops[i].Color, b = restricted.ColorStops[i].Color;
            widest = std::max(widest, Chroma(a));
            EXPECT_LE(Chroma(b), 180);
            auto luma = [](const Rgba& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; };
            EXPECT_NEAR(luma(a), luma(b), 1.5);
        }
    }
    EXPECT_GT(widest, 230);
}

// Added transparency gives every colour stop an opacity within the fourth
// range; the colours stay those of the opaque gradient.
TEST(NoiseGradientTest, AddedTransparencyVariesOnlyTheOpacity) {
    GradientNoise noise = Noise(5);
    noise.Minimum[3] = 20, noise.Maximum[3] = 60;
    const GradientDef opaque = NoiseGradient::Stops(noise);
    EXPECT_TRUE(opaque.TransparencyStops.empty());
    noise.AddTransparency = true;
    const GradientDef clear = NoiseGradient::Stops(noise);
    EXPECT_EQ(clear.ColorStops, opaque.ColorStops);
    ASSERT_EQ(clear.TransparencyStops.size(), clear.ColorStops.size());
    std::set<uint8_t> opacities;
    for (size_t i = 0; i < clear.TransparencyStops.size(); ++i) {
        EXPECT_EQ(clear.TransparencyStops[i].Location, clear.ColorStops[i].Location);
        EXPECT_GE(clear.TransparencyStops[i].Opacity, 51);
        EXPECT_LE(clear.TransparencyStops[i].Opacity, 153);
        opacities.insert(clear.TransparencyStops[i].Opacity);
    }
    EXPECT_GT(opacities.size(), 10u);
}

TEST(NoiseGradientTest, SamplingTakesTheNoiseStopsWithTheSourcesGeometry) {
    GradientDef noisy;
    noisy.Noise = Noise(3, 2048);
    noisy.ColorStops = {{0, {1, 2, 3, 255}}};
    noisy.GradientType = static_cast<uint32_t>(GradientStyle::Radial);
    noisy.Angle = 30, noisy.Scale = 80, noisy.Midpoint = 40;
    const GradientPtr sampled = NoiseGradient::ForSampling(noisy);
    EXPECT_EQ(sampled->ColorStops, NoiseGradient::Stops(*noisy.Noise).ColorStops);
    EXPECT_EQ(sampled->GradientType, noisy.GradientType);
    EXPECT_EQ(sampled->Angle, 30);
    EXPECT_EQ(sampled->Scale, 80);
    EXPECT_EQ(sampled->Midpoint, 40);
    // Any other gradient is sampled as it is, sorted where it needs it.
    const GradientDef sorted = GradientDef::BlackToWhite();
    EXPECT_EQ(NoiseGradient::ForSampling(sorted).get(), &sorted);
    GradientDef unsorted;
    unsorted.ColorStops = {{4096, {255, 255, 255, 255}}, {0, {0, 0, 0, 255}}};
    EXPECT_EQ(NoiseGradient::ForSampling(unsorted)->ColorStops.front().Location, 0u);
}

// Every effect that samples a gradient draws a noise gradient's colours,
// though the gradient holds no stops of its own: a stroke, an overlay and a
// glow each show many colours, none of them the effect's own colour.
TEST(NoiseGradientTest, EffectsDrawANoiseGradientThatHoldsNoStops) {
    constexpr int W = 40, H = 40;
    auto gradient = std::make_shared<GradientDef>();
    gradient->Noise = Noise(2126732, 4096);
    gradient->GradientType = static_cast<uint32_t>(GradientStyle::Radial);
    const Rgba own{255, 0, 255, 255};
    auto configure = [&](LayerEffect& e) {
        e.SetGradient(gradient);
        e.SetColor(own);
        e.SetSize(6);
        e.SetFillType(StrokeFillType::Gradient);
    };
    const auto square = fxtest::RgbaOf(fxtest::RectMask(W, H, 10, 10, 30, 30), {0, 0, 0, 255});
    for (const char* kind : {"Stroke", "GradientOverlay", "InnerGlow", "OuterGlow"}) {
        SCOPED_TRACE(kind);
        const auto effects = fxtest::List({fxtest::Effect(kind, configure)});
        const auto out = EffectPipeline::ApplyLayerEffectsCore(square, W, H, effects, false, false, 1, nullptr);
        std::set<std::array<uint8_t, 3>> colours;
        for (size_t i = 0; i < out.size(); i += 4) {
            if (out[i + 3] < 128) continue;
            const std::array<uint8_t, 3> c{out[i], out[i + 1], out[i + 2]};
            EXPECT_NE(c, (std::array<uint8_t, 3>{own[0], own[1], own[2]}));
            if (c != std::array<uint8_t, 3>{0, 0, 0}) colours.insert(c);
        }
        EXPECT_GT(colours.size(), 8u);
    }
}

}  // namespace
}  // namespace zamo
