/*
 * Fills a layer with grey noise, one value per pixel written to the three colour bytes.
 * ApplyNoisePattern reads its keys through the getters, turns the names into enum values with
 * Pick, and sets up one Noise object. An unknown noise type takes a short path that draws from a
 * seeded generator in pixel order. Otherwise rows run in parallel over the shared Noise object, so
 * its fields must be set before the row loop starts.
 */
#include "filter/NoisePatternOps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "document/Layer.h"
#include "filter/FastNoiseLite.h"
#include "filter/FilterSupport.h"

namespace zamo::NoisePatternOps {

namespace {

using Noise = FastNoiseLite;

// Compares names exactly, case included, and takes the first match. Names that mean the default,
// such as "none", "euclidean" or "nearest", are absent from the tables below and reach their value
// through the fallback, just as a misspelt name does.
template <typename Enum>
Enum Pick(const std::string& name, std::initializer_list<std::pair<const char*, Enum>> names, Enum fallback) {
    for (const auto& [text, value] : names)
        if (name == text) return value;
    return fallback;
}

// Rounds before clamping, so noise slightly outside 0..1 lands on 0 or 255 rather than wrapping in
// the byte cast. For example 0.4 gives 102, and 1.02 gives 260, held to 255.
uint8_t Grey(float v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v * 255.0f), 0.0f, 255.0f)); }

// Leaves p[3], the alpha byte, as it was.
void Fill(uint8_t* p, uint8_t grey) { p[0] = p[1] = p[2] = grey; }

}  // namespace

float GetFloat(std::string_view key, float fallback, const JsonValue* parameters) {
    return FilterSupport::LenientFloat(key, fallback, parameters);
}

// A missing key or a value that is not a number takes the fallback, but a number that TryGetInt64
// cannot deliver throws instead of falling back quietly.
int64_t GetLong(std::string_view key, int64_t fallback, const JsonValue* parameters) {
    const JsonValue* v = FilterSupport::FindKey(key, parameters);
    if (!v || !v->IsNumber()) return fallback;
    const auto value = v->TryGetInt64();
    if (!value) FilterSupport::ThrowBadNumber();
    return *value;
}

bool GetBool(std::string_view key, bool fallback, const JsonValue* parameters) {
    return FilterSupport::LenientBool(key, fallback, parameters);
}

std::string GetString(std::string_view key, const std::string& fallback, const JsonValue* parameters) {
    return FilterSupport::LenientString(key, fallback, parameters);
}

void ApplyNoisePattern(Layer& layer, const JsonValue* p) {
    // Keeps the low 32 bits of the 64-bit value, so 4294967297 seeds the same pattern as 1. Every
    // key is read before the first pixel is written, which means a malformed integer fails with
    // the layer unchanged.
    const auto seed = static_cast<int32_t>(static_cast<uint32_t>(GetLong("seed", 0, p)));
    const float scale = GetFloat("scale", 10, p);
    const bool reverse = GetBool("reverse", false, p);
    const std::string noiseType = GetString("noise_type", "perlin", p);
    const std::string fractalType = GetString("fractal_type", "none", p);
    const auto octaves = static_cast<int32_t>(static_cast<uint32_t>(GetLong("fractal_octaves", 3, p)));
    const float lacunarity = GetFloat("fractal_lacunarity", 2, p);
    const float gain = GetFloat("fractal_gain", 0.5f, p);
    const float weighted = GetFloat("fractal_weighted_strength", 0, p);
    const float pingPong = GetFloat("fractal_ping_pong_strength", 2, p);
    const std::string warpType = GetString("domain_warp_type", "none", p);
    const float warpAmplitude = GetFloat("domain_warp_amplitude", 100, p);
    const std::string distance = GetString("cellular_distance_function", "euclidean", p);
    const std::string returnType = GetString("cellular_return_type", "nearest", p);
    const float jitter = GetFloat("cellular_jitter", 1, p);

    const size_t w = layer.Width, h = layer.Height;
    uint8_t* px = layer.Pixels.data();
    Noise noise(seed);
    // Scale is the size of a noise unit in pixels: the default 10 gives a frequency of 0.1. The
    // floor keeps the divisor positive when scale is zero or negative.
    noise.Frequency = 1.0f / std::max(scale, FLT_TRUE_MIN);

    // An unknown kind (any other spelling included) means white noise.
    constexpr auto White = Noise::NoiseType{-1};
    noise.Noise = Pick<Noise::NoiseType>(noiseType,
                                         {{"perlin", Noise::NoiseType::Perlin},
                                          {"open_simplex2", Noise::NoiseType::OpenSimplex2},
                                          {"open_simplex2s", Noise::NoiseType::OpenSimplex2S},
                                          {"cellular", Noise::NoiseType::Cellular},
                                          {"value_cubic", Noise::NoiseType::ValueCubic},
                                          {"value", Noise::NoiseType::Value}},
                                         White);
    // This path returns early, so of the parameters only the seed shapes the result. The same seed
    // and layer size give the same bytes again.
    if (noise.Noise == White) {
        // White noise draws in pixel order, so it stays on one thread.
        std::mt19937 random(static_cast<uint32_t>(seed));
        for (size_t i = 0; i < w * h; ++i) Fill(px + 4 * i, Grey(FilterSupport::UniformFloat(random)));
        return;
    }
    noise.Warp = Pick<Noise::DomainWarpType>(warpType,
                                             {{"open_simplex2", Noise::DomainWarpType::OpenSimplex2},
                                              {"open_simplex2_reduced", Noise::DomainWarpType::OpenSimplex2Reduced},
                                              {"basic_grid", Noise::DomainWarpType::BasicGrid}},
                                             Noise::DomainWarpType::None);
    noise.WarpAmplitude = warpAmplitude;
    noise.Fractal = Pick<Noise::FractalType>(fractalType,
                                             {{"fbm", Noise::FractalType::FBm},
                                              {"ridged", Noise::FractalType::Ridged},
                                              {"ping_pong", Noise::FractalType::PingPong}},
                                             Noise::FractalType::None);
    // Caps the count from above only: 40 becomes 32, while 3 stays 3.
    noise.Octaves = std::min(octaves, MaxOctaves);
    noise.Lacunarity = lacunarity;
    noise.Gain = gain;
    noise.WeightedStrength = weighted;
    noise.PingPongStrength = pingPong;
    noise.CellularDistance =
        Pick<Noise::CellularDistanceFunction>(distance,
                                              {{"euclidean_sq", Noise::CellularDistanceFunction::EuclideanSq},
                                               {"manhattan", Noise::CellularDistanceFunction::Manhattan},
                                               {"hybrid", Noise::CellularDistanceFunction::Hybrid}},
                                              Noise::CellularDistanceFunction::Euclidean);
    noise.CellularReturn = Pick<Noise::CellularReturnType>(returnType,
                                                           {{"cell_value", Noise::CellularReturnType::CellValue},
                                                            {"next_nearest", Noise::CellularReturnType::Distance2},
                                                            {"average", Noise::CellularReturnType::Distance2Add},
                                                            {"difference", Noise::CellularReturnType::Distance2Sub},
                                                            {"product", Noise::CellularReturnType::Distance2Mul},
                                                            {"division", Noise::CellularReturnType::Distance2Div}},
                                                           Noise::CellularReturnType::Distance);
    noise.CellularJitter = jitter;
    // Decided once, ahead of the loop. An amplitude of zero or less skips the warp call for each
    // pixel.
    const bool warp = noise.Warp != Noise::DomainWarpType::None && warpAmplitude > 0;
    // Each pixel is a pure function of its position, so rows run in parallel
    // and give the bytes of the sequential walk.
    FilterSupport::ForEachRow(static_cast<int64_t>(h), [&](int32_t y) {
        for (size_t x = 0; x < w; ++x) {
            // These are fresh copies for each pixel because DomainWarp moves them in place; the
            // byte offset below still uses the unwarped x and y.
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            if (warp) noise.DomainWarp(fx, fy);
            // Maps noise from -1..1 to 0..1: -0.2 becomes 0.4 and is stored as 102, or with
            // reverse becomes 0.6 and is stored as 153.
            float v = (noise.GetNoise(fx, fy) + 1) * 0.5f;
            if (reverse) v = 1 - v;
            // The row offset is computed in size_t, so large layers do not overflow a 32-bit
            // product.
            Fill(px + 4 * (static_cast<size_t>(y) * w + x), Grey(v));
        }
    });
}

}  // namespace zamo::NoisePatternOps
