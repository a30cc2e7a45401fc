/*
 * Checks the noise generator on its own and then the filter that paints its output as grey. The
 * generator tests set public fields on one object and sample it again, so settings carry over from
 * one check to the next until a new object is made. Exact values are checked where the mathematics
 * gives them, such as lattice points and zero octaves, and ranges elsewhere. The filter tests
 * compare whole layers built from the same noise, so equal pixels mean equal patterns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "filter/FastNoiseLite.h"
#include "filter/FilterOps.h"
#include "filter/NoisePatternOps.h"

namespace zamo {
namespace {

using Noise = FastNoiseLite;
using test::NoiseLayer;
using test::Params;

// Sample points off and on the lattice, negative ones included.
std::vector<std::pair<float, float>> Points() {
    std::vector<std::pair<float, float>> points;
    // The small cross terms tilt the 80 by 80 grid, so the samples fall at varied places within
    // the cells. At i = j = 0 the point is the origin, a lattice point.
    for (int i = -40; i < 40; ++i)
        for (int j = -40; j < 40; ++j) points.push_back({i * 0.37f + 0.013f * j, j * 0.41f - 0.007f * i});
    return points;
}

TEST(FastNoiseLite, LatticeValues) {
    Noise noise(1234);
    // At frequency 1 the input coordinates are the lattice coordinates themselves.
    noise.Frequency = 1;
    for (int x = -5; x <= 5; ++x)
        for (int y = -5; y <= 5; ++y) {
            noise.Noise = Noise::NoiseType::Perlin;
            // Perlin noise is zero at lattice points, since the offset multiplied with the
            // gradient there is zero.
            EXPECT_EQ(noise.GetNoise(float(x), float(y)), 0.0f) << x << "," << y;
            noise.Noise = Noise::NoiseType::Value;
            // The fast floor takes a negative whole number one cell down, so
            // there the value is reached by a full blend step: equal to a few ulps.
            EXPECT_FLOAT_EQ(noise.GetNoise(float(x), float(y)), Noise::ValCoord(1234, x, y)) << x << "," << y;
        }
    EXPECT_EQ(Noise::FastFloor(-2.0f), -3);  // the fast floor of a negative whole number
    EXPECT_EQ(Noise::FastFloor(2.7f), 2);
    // Halves round away from zero.
    EXPECT_EQ(Noise::FastRound(-2.5f), -3);
    // The wave repeats every 2 and folds at 1: 2.5 wraps to 0.5 and stays, while 1.25 folds to 2 -
    // 1.25 = 0.75.
    EXPECT_EQ(Noise::PingPong(2.5f), 0.5f);
    EXPECT_EQ(Noise::PingPong(1.25f), 0.75f);
    const auto& table = Noise::Gradients2D();
    // The table holds x, y pairs, so entry 32 starts at index 64 and is the unit vector (0, 1).
    EXPECT_NEAR(table[2 * 32], 0.0f, 1e-7);
    EXPECT_FLOAT_EQ(table[2 * 32 + 1], 1.0f);
    // Every value stays in [-1, 1).
    for (int i = -1000; i < 1000; i += 7) {
        const float v = Noise::ValCoord(i * 31, i, -i * 3);
        EXPECT_GE(v, -1.0f);
        EXPECT_LT(v, 1.0f);
    }
}

TEST(FastNoiseLite, FractalBoundsAndZeroOctaves) {
    for (auto type : {Noise::NoiseType::Perlin, Noise::NoiseType::OpenSimplex2, Noise::NoiseType::OpenSimplex2S,
                      Noise::NoiseType::ValueCubic, Noise::NoiseType::Value}) {
        SCOPED_TRACE(static_cast<int>(type));
        Noise noise(7);
        noise.Noise = type;
        noise.Frequency = 0.9f;
        // The start values lie far outside the noise range, so the first sample replaces both.
        float lo = 1e9f, hi = -1e9f;
        for (auto [x, y] : Points()) {
            const float single = noise.GetNoise(x, y);
            EXPECT_LE(std::fabs(single), 1.0f + 1e-3f);
            lo = std::min(lo, single), hi = std::max(hi, single);
        }
        EXPECT_LT(lo, -0.2f);  // not a flat field
        EXPECT_GT(hi, 0.2f);
        noise.Fractal = Noise::FractalType::FBm;
        // 1.75 is 1 + 0.5 + 0.25, the sum of three octaves that each count half as much as the one
        // before.
        for (auto [x, y] : Points()) EXPECT_LE(std::fabs(noise.GetNoise(x, y)), 1.75f + 1e-3f);
        noise.Fractal = Noise::FractalType::Ridged;
        for (auto [x, y] : Points()) {
            const float v = noise.GetNoise(x, y);
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.75f + 1e-3f);
        }
        // With no octaves the sum has no terms, so the result is exactly zero for every fractal
        // type tried here.
        noise.Octaves = 0;
        for (auto fractal : {Noise::FractalType::FBm, Noise::FractalType::Ridged, Noise::FractalType::PingPong}) {
            noise.Fractal = fractal;
            EXPECT_EQ(noise.GetNoise(3.3f, -1.2f), 0.0f);
        }
    }
}

TEST(FastNoiseLite, CellularDistances) {
    Noise noise(99);
    noise.Noise = Noise::NoiseType::Cellular;
    noise.Frequency = 1;
    noise.CellularJitter = 0;  // the feature points are the lattice points
    // The sample sits on a feature point, so its distance is 0; the result of -1 shows that
    // distances are returned shifted down by one.
    EXPECT_EQ(noise.GetNoise(4, -7), -1.0f);
    noise.CellularJitter = 1;
    for (auto [x, y] : Points()) {
        noise.CellularReturn = Noise::CellularReturnType::Distance;
        const float nearest = noise.GetNoise(x, y);
        noise.CellularReturn = Noise::CellularReturnType::Distance2;
        // The second nearest point can never be closer than the nearest. Their quotient therefore
        // lies in 0..1, and in -1..0 after the shift checked below.
        EXPECT_GE(noise.GetNoise(x, y), nearest);
        noise.CellularReturn = Noise::CellularReturnType::Distance2Div;
        const float division = noise.GetNoise(x, y);
        EXPECT_GE(division, -1.0f);
        EXPECT_LE(division, 0.0f);
    }
}

TEST(FastNoiseLite, DomainWarp) {
    for (auto type :
         {Noise::DomainWarpType::None, Noise::DomainWarpType::OpenSimplex2, Noise::DomainWarpType::BasicGrid}) {
        Noise noise(5);
        noise.Warp = type;
        // Each type gets a reason to stand still: None has an amplitude but no warp, the others a
        // warp but no amplitude.
        noise.WarpAmplitude = type == Noise::DomainWarpType::None ? 30.0f : 0.0f;
        float x = 12.5f, y = -3.25f;
        noise.DomainWarp(x, y);
        EXPECT_EQ(x, 12.5f);
        EXPECT_EQ(y, -3.25f);
        // A fractal warp still scales the point by the lacunarity per octave.
        noise.Fractal = Noise::FractalType::FBm;
        noise.DomainWarp(x, y);
        // Three octaves at lacunarity 2 multiply by 8: 12.5 becomes 100 and -3.25 becomes -26.
        EXPECT_EQ(x, 100.0f);
        EXPECT_EQ(y, -26.0f);
    }
    for (auto type : {Noise::DomainWarpType::OpenSimplex2, Noise::DomainWarpType::BasicGrid}) {
        Noise noise(5);
        noise.Warp = type;
        noise.Frequency = 0.05f;
        size_t moved = 0;
        for (auto [x0, y0] : Points()) {
            float x = x0 * 10, y = y0 * 10;
            noise.DomainWarp(x, y);
            // Recomputing x0 * 10 gives the same float as the start value, so the exact comparison
            // counts only points the warp has moved.
            moved += x != x0 * 10 || y != y0 * 10;
            EXPECT_LE(std::fabs(x - x0 * 10), 30.0f);
        }
        EXPECT_GT(moved, Points().size() / 2);
    }
}

TEST(NoisePatternOps, DeterministicGreyPatternsKeepingAlpha) {
    for (const char* p :
         {"null", R"({"seed": 4, "noise_type": "cellular", "fractal_type": "fbm"})",
          R"({"noise_type": "open_simplex2", "domain_warp_type": "basic_grid", "fractal_type": "ridged"})",
          R"({"noise_type": "Perlin", "seed": 77})"}) {
        SCOPED_TRACE(p);
        auto a = NoiseLayer(64, 40, 2), b = NoiseLayer(64, 40, 2);
        const auto source = a->Pixels;
        JsonValue params = Params(p);
        NoisePatternOps::ApplyNoisePattern(*a, &params);
        {
            // Lives only inside this block, so just the second layer is painted serially. Equal
            // pixels then show that splitting the work does not alter the pattern.
            ScopedForceSerial one;
            NoisePatternOps::ApplyNoisePattern(*b, &params);
        }
        EXPECT_EQ(a->Pixels, b->Pixels);
        std::set<uint8_t> greys;
        for (size_t i = 0; i < source.size(); i += 4) {
            ASSERT_EQ(a->Pixels[i], a->Pixels[i + 1]);
            ASSERT_EQ(a->Pixels[i], a->Pixels[i + 2]);
            ASSERT_EQ(a->Pixels[i + 3], source[i + 3]);
            greys.insert(a->Pixels[i]);
        }
        // More than 20 distinct greys rules out a flat image, which would pass all the checks
        // above.
        EXPECT_GT(greys.size(), 20u);
    }
    // A capital P is not a kind: white noise, seeded.
    auto white = NoiseLayer(16, 16), perlin = NoiseLayer(16, 16);
    JsonValue capital = Params(R"({"noise_type": "Perlin"})");
    NoisePatternOps::ApplyNoisePattern(*white, &capital);
    NoisePatternOps::ApplyNoisePattern(*perlin, nullptr);
    EXPECT_NE(white->Pixels, perlin->Pixels);
    // Perlin at scale 10 is smooth: neighbours differ by a few levels.
    for (size_t i = 4; i < 64; i += 4) EXPECT_LE(std::abs(perlin->Pixels[i] - perlin->Pixels[i - 4]), 20);
}

TEST(NoisePatternOps, ParametersAndFlatCases) {
    for (const char* p : {R"({"fractal_type": "fbm", "fractal_octaves": 0})",
                          R"({"fractal_type": "ping_pong", "fractal_octaves": 0, "reverse": true})"}) {
        auto layer = NoiseLayer(8, 8);
        JsonValue params = Params(p);
        NoisePatternOps::ApplyNoisePattern(*layer, &params);
        // Zero noise is the middle of the range, 127.5, which rounds to 128. Reversing must give
        // 128 too; flipping the rounded byte would give 255 - 128 = 127.
        for (size_t i = 0; i < layer->Pixels.size(); i += 4) ASSERT_EQ(layer->Pixels[i], 128) << p;
    }
    auto a = NoiseLayer(20, 20), b = NoiseLayer(20, 20), c = NoiseLayer(20, 20);
    JsonValue stringOctaves = Params(R"({"fractal_type": "fbm", "fractal_octaves": "4"})");
    JsonValue three = Params(R"({"fractal_type": "fbm", "fractal_octaves": 3})");
    NoisePatternOps::ApplyNoisePattern(*a, &stringOctaves);
    NoisePatternOps::ApplyNoisePattern(*b, &three);
    // Octaves given as a string are ignored and the default of 3 applies, without an error.
    EXPECT_EQ(a->Pixels, b->Pixels);
    JsonValue noWarp = Params(R"({"domain_warp_type": "open_simplex2", "domain_warp_amplitude": 0})");
    // This layer already holds a pattern. That does not matter, because the colours are
    // overwritten and only the alpha is kept.
    NoisePatternOps::ApplyNoisePattern(*a, &noWarp);
    NoisePatternOps::ApplyNoisePattern(*c, nullptr);
    EXPECT_EQ(a->Pixels, c->Pixels);

    // A billion octaves would hang the editor; the sum stops at the cap.
    JsonValue huge = Params(R"({"fractal_type": "fbm", "fractal_octaves": 1000000000, "scale": 50})");
    JsonValue capped = Params(R"({"fractal_type": "fbm", "fractal_octaves": 32, "scale": 50})");
    NoisePatternOps::ApplyNoisePattern(*a, &huge);
    NoisePatternOps::ApplyNoisePattern(*b, &capped);
    // Both requests end up at 32 octaves, so the pixels match byte for byte.
    EXPECT_EQ(a->Pixels, b->Pixels);

    // Integer parameters must be written as plain integers: 1e3 is refused although its value is
    // whole. The error has to come before the first pixel is written, as the unchanged layer
    // confirms.
    for (const char* bad : {R"({"fractal_octaves": 2.5})", R"({"seed": 1e3})"}) {
        auto layer = NoiseLayer(4, 4);
        const auto before = layer->Pixels;
        JsonValue params = Params(bad);
        EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, "noise_pattern", {}, &params), FormatError) << bad;
        EXPECT_EQ(layer->Pixels, before);
    }
    auto empty = test::MakeLayer(0, 3, {});
    // A layer of zero width has no pixels, so the dispatcher reports no change and does not fail.
    EXPECT_FALSE(FilterOps::ApplyFilterMasked(*empty, "noise_pattern", {}, nullptr));
}

}  // namespace
}  // namespace zamo
