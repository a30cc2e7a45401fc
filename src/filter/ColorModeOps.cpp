/*
 * Rewrites a layer's RGBA bytes in place as two-tone, CMY-converted, cloud-noise or
 * gradient-mapped pixels, and supplies premultiplying, kernel and noise helpers. The threshold and
 * gradient paths both reduce a pixel to linear-light luminance first, so their comparisons and
 * stop positions are in linear light, not in stored byte values. Clouds run from one random seed
 * through Fbm, ValueNoise2D and Hash, whose results depend on their arguments alone. The state
 * kept between calls is the seed generator, which a lock guards.
 */
#include "filter/ColorModeOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <utility>

#include "composite/ColorOps.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "document/Layer.h"
#include "filter/FilterOps.h"
#include "filter/FilterSupport.h"

namespace zamo::ColorModeOps {

namespace {

using FilterSupport::ForEachRow;
using FilterSupport::ThrowBadNumber;

const JsonValue* Find(std::string_view key, const JsonValue* parameters) {
    return FilterSupport::FindKey(key, parameters);
}

float Linear(uint8_t v) { return ColorOps::GammaDecode(v / 255.0f); }

// The weights sum to 1, so equal channels give back their own linear value up to rounding. Alpha
// plays no part.
float Luminance(const uint8_t* p) { return 0.2126f * Linear(p[0]) + 0.7152f * Linear(p[1]) + 0.0722f * Linear(p[2]); }

}  // namespace

float GetFloat(std::string_view key, float fallback, const JsonValue* parameters) {
    return FilterSupport::LenientFloat(key, fallback, parameters);
}

// An absent key or a value that is not a number takes the fallback, while a number such as -1
// throws instead of being clamped.
uint32_t GetUInt(std::string_view key, uint32_t fallback, const JsonValue* parameters) {
    const JsonValue* v = Find(key, parameters);
    if (!v || !v->IsNumber()) return fallback;
    const auto value = v->TryGetUInt32();
    if (!value) ThrowBadNumber();
    return *value;
}

bool GetBool(std::string_view key, bool fallback, const JsonValue* parameters) {
    return FilterSupport::LenientBool(key, fallback, parameters);
}

bool ApplyBitmap(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters) {
    const uint32_t threshold = std::min<uint32_t>(GetUInt("threshold", 128, parameters), 255);
    // The threshold is a gamma-encoded byte, so it is decoded once here to be comparable with
    // Luminance, which is linear.
    const float t = ColorOps::GammaDecode(threshold / 255.0f);
    const size_t n = layer.Pixels.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        // An empty mask selects the whole layer; with a mask present, pixels beyond its end are
        // left alone. Any nonzero value selects fully, with no blending.
        if (!mask.empty() && (i >= mask.size() || mask[i] == 0)) continue;
        uint8_t* p = layer.Pixels.data() + 4 * i;
        p[0] = p[1] = p[2] = Luminance(p) >= t ? 255 : 0;
    }
    return true;
}

// Each ink is the complement of a linear-light channel, and the way back encodes the result again.
// Alpha is not written, and the mask follows the same rule as in ApplyBitmap.
bool ApplyCmyk(Layer& layer, std::span<const uint8_t> mask) {
    const size_t n = layer.Pixels.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        if (!mask.empty() && (i >= mask.size() || mask[i] == 0)) continue;
        uint8_t* p = layer.Pixels.data() + 4 * i;
        const float c = std::min(1.0f, 1.0f - Linear(p[0]));
        const float m = std::min(1.0f, 1.0f - Linear(p[1]));
        const float y = std::min(1.0f, 1.0f - Linear(p[2]));
        const auto rgb = ColorOps::LinearToSrgb(1.0f - c, 1.0f - m, 1.0f - y);
        std::copy(rgb.begin(), rgb.end(), p);
    }
    return true;
}

// Weighting by alpha keeps the colour of transparent pixels from bleeding into their neighbours
// when the values are averaged. The colours stay gamma-encoded; trailing bytes short of a full
// pixel are dropped.
std::vector<GammaPixel> PremultiplyGamma(std::span<const uint8_t> pixels) {
    std::vector<GammaPixel> out(pixels.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = pixels.data() + 4 * i;
        const float a = p[3] / 255.0f;
        out[i] = {p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a};
    }
    return out;
}

void UnpremultiplyGammaToU8(std::span<const GammaPixel> gamma, std::span<uint8_t> pixels, int32_t width,
                            int32_t height) {
    // The product is taken in size_t so that large dimensions do not overflow int32_t. The loop
    // stops at whichever ends first: the dimensions, the gamma values or the bytes.
    const size_t n = std::min(static_cast<size_t>(width) * static_cast<size_t>(height), gamma.size());
    for (size_t i = 0; i < n && 4 * i + 3 < pixels.size(); ++i)
        UnpremultiplyGammaPixel(gamma[i], pixels.data() + 4 * i);
}

void UnpremultiplyGammaPixel(const GammaPixel& g, uint8_t* p) {
    // Testing alpha first avoids a division by zero. For example, R 0.2 with A 0.5 gives 0.4 * 255
    // = 102.
    if (g.A > 0) {
        p[0] = RoundToByte(g.R / g.A * 255.0f);
        p[1] = RoundToByte(g.G / g.A * 255.0f);
        p[2] = RoundToByte(g.B / g.A * 255.0f);
    } else {
        p[0] = p[1] = p[2] = 0;
    }
    p[3] = RoundToByte(g.A * 255.0f);
}

// The half-width covers three sigmas and is at least 1: sigma 1.5 gives ceil(4.5) = 5, so 11 taps.
// Sigma must be above 0 because it divides the tap offsets.
std::pair<std::vector<float>, int32_t> GenerateGaussianKernel(float sigma) {
    const int32_t r = std::max(1, static_cast<int32_t>(std::ceil(3.0f * sigma)));
    std::vector<float> weights(static_cast<size_t>(2 * r + 1));
    float total = 0;
    for (int32_t j = 0; j <= 2 * r; ++j) {
        const float t = static_cast<float>(j - r) / sigma;
        total += weights[j] = std::exp(-0.5f * t * t);
    }
    // Cutting off the tails leaves a sum that is not 1, so dividing by the total keeps a blur from
    // changing overall brightness.
    for (float& w : weights) w /= total;
    return {std::move(weights), r};
}

namespace {

// Maps a lattice point to a repeatable value in 0..1. The arithmetic is unsigned so that overflow
// wraps rather than being undefined.
float Hash(int32_t seed, int32_t x, int32_t y) {
    uint32_t v =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + static_cast<uint32_t>(seed);
    // The cast to signed makes the shift copy the sign bit downwards. An unsigned shift would give
    // a different pattern for the same seed.
    v ^= static_cast<uint32_t>(static_cast<int32_t>(v) >> 13);
    v *= 1274126177u;
    v ^= static_cast<uint32_t>(static_cast<int32_t>(v) >> 16);
    // Scaling is done in double, but narrowing to float can round the largest hashes up to exactly
    // 1.
    return static_cast<float>(v * (1.0 / 4294967296.0));
}

}  // namespace

float ValueNoise2D(int32_t seed, float x, float y) {
    const float flx = std::floor(x), fly = std::floor(y);
    // A plain cast would be undefined for coordinates outside the int32_t range.
    const int32_t xi = SaturateToInt32(flx), yi = SaturateToInt32(fly);
    const float fx = x - flx, fy = y - fly;
    // Smoothstep flattens the slope at lattice lines, so cells join without visible creases: a
    // fraction of 0.25 becomes 0.0625 * 2.5 = 0.15625.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // Lattice neighbours wrap like the hash's own arithmetic.
    const int32_t xn = static_cast<int32_t>(static_cast<uint32_t>(xi) + 1u);
    const int32_t yn = static_cast<int32_t>(static_cast<uint32_t>(yi) + 1u);
    const float h00 = Hash(seed, xi, yi), h10 = Hash(seed, xn, yi), h01 = Hash(seed, xi, yn), h11 = Hash(seed, xn, yn);
    const float top = h00 + (h10 - h00) * sx, bottom = h01 + (h11 - h01) * sx;
    return top + (bottom - top) * sy;
}

float Fbm(int32_t octaves, int32_t seed, float x, float y) {
    float sum = 0, amplitudes = 0, f = 1, a = 1;
    for (int32_t i = 0; i < octaves; ++i) {
        sum += ValueNoise2D(seed, x * f, y * f) * a;
        amplitudes += a;
        f *= 2;
        a *= 0.5f;
    }
    return amplitudes > 0 ? sum / amplitudes : 0;
}

void ApplyClouds(Layer& layer, const JsonValue* parameters) {
    const int32_t w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    const float scale = GetFloat("scale", 1, parameters);
    const float roughness = GetFloat("roughness", 0.5f, parameters);
    const float rounded = RoundHalfEven((1 - roughness) * 8);
    // Lower roughness means more octaves: the default 0.5 gives 4, while 1 gives 0, which is
    // raised to 1 so that some noise is drawn.
    const int32_t octaves = std::clamp(SaturateToInt32(rounded), 1, MaxCloudOctaves);
    static std::mutex seedLock;
    static std::mt19937 seeds{std::random_device{}()};
    int32_t seed;
    {
        std::lock_guard guard(seedLock);
        // Drawn once per call, before the rows, so that they all sample one continuous noise
        // field. The mask keeps the seed non-negative.
        seed = static_cast<int32_t>(seeds() & 0x7FFFFFFFu);
    }
    uint8_t* px = layer.Pixels.data();
    ForEachRow(h, [&](int32_t y) {
        for (int32_t x = 0; x < w; ++x) {
            // Positions are fractions of the layer's size, so scale is the number of first-octave
            // lattice cells across each side, whatever the resolution.
            const float v =
                Fbm(octaves, seed, (static_cast<float>(x) / w) * scale, scale * (static_cast<float>(y) / h));
            uint8_t* p = px + 4 * (static_cast<size_t>(y) * w + x);
            p[0] = p[1] = p[2] = RoundToByte(v * 255.0f);
            p[3] = 255;
        }
    });
}

// Stops must be sorted by Pos. Outside their range the end stops are returned unchanged, with
// their own Pos; between stops the result carries t as its Pos.
GradientStop LerpGradient(std::span<const GradientStop> stops, float t) {
    if (stops.empty()) return {};
    if (stops.size() == 1 || t <= stops.front().Pos) return stops.front();
    if (t >= stops.back().Pos) return stops.back();
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        const GradientStop &a = stops[i], &b = stops[i + 1];
        if (a.Pos <= t && t <= b.Pos) {
            // Two stops may share a position to form a hard edge, and the check avoids dividing by
            // their zero distance.
            const float f = b.Pos == a.Pos ? 0 : (t - a.Pos) / (b.Pos - a.Pos);
            return {t, a.R + (b.R - a.R) * f, a.G + (b.G - a.G) * f, a.B + (b.B - a.B) * f, a.A + (b.A - a.A) * f};
        }
    }
    return stops.back();
}

void ApplyGradientMap(Layer& layer, const JsonValue* parameters) {
    const bool reverse = GetBool("reverse", false, parameters);
    std::vector<GradientStop> stops;
    if (const JsonValue* list = Find("stops", parameters); list && list->IsArray()) {
        for (const JsonValue& item : list->Items()) {
            if (!item.IsObject()) continue;
            stops.push_back({GetFloat("pos", 0, &item), GetFloat("r", 0, &item), GetFloat("g", 0, &item),
                             GetFloat("b", 0, &item), GetFloat("a", 1, &item)});
        }
    }
    // LerpGradient relies on this order for both its end checks and its segment search.
    std::sort(stops.begin(), stops.end(), [](const GradientStop& a, const GradientStop& b) { return a.Pos < b.Pos; });
    // With no usable stops the map runs from opaque black to opaque white, which turns the layer
    // grey.
    if (stops.empty()) stops = {{0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}};
    const size_t n = layer.Pixels.size() / 4;
    uint8_t* px = layer.Pixels.data();
    ParallelFor(
        0, static_cast<int64_t>(n),
        [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) {
                uint8_t* p = px + 4 * i;
                const float lum = Clamp01(Luminance(p));
                // Stop colours are interpolated in linear light and encoded only afterwards.
                // Reversing mirrors the lookup, so luminance 0.2 reads the gradient at 0.8.
                const GradientStop c = LerpGradient(stops, reverse ? 1 - lum : lum);
                const auto rgb = ColorOps::LinearToSrgb(Clamp01(c.R), Clamp01(c.G), Clamp01(c.B));
                std::copy(rgb.begin(), rgb.end(), p);
                // The stop's alpha replaces the pixel's own rather than multiplying it, so
                // transparent pixels can become opaque.
                p[3] = RoundToByte(c.A * 255.0f);
            }
        },
        4096);
}

}  // namespace zamo::ColorModeOps
