/*
 * Five effects that rewrite a layer's four-byte pixels in place. Each Apply function reads and
 * clamps its parameters first, changes nothing on an empty layer, then computes the pixels, row by
 * row through ForEachRow except in solarize, which is one plain loop. Oil paint and crystallize
 * read other pixels, so they work from a copy of the layer; the other three need only the pixel
 * itself and, for the vignette, its position. Crystallize copies alpha along with the colour,
 * while the rest leave alpha as it was. Dehaze passes each row to DehazeRow, whose wide,
 * four-pixel and single-pixel loops share one running index, so each picks up where the last
 * stopped.
 */
#include "filter/StylizeOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include <emmintrin.h>
#include <immintrin.h>

#include "core/Simd.h"
#include "document/Layer.h"
#include "filter/FilterSupport.h"

namespace zamo::StylizeOps {

namespace {

using FilterSupport::ForEachRow;

// Gives null for an absent key, so the caller can tell "use the fallback" from a value of the
// wrong kind, which is reported here.
const JsonValue* FindNumber(std::string_view key, const JsonValue* parameters) {
    const JsonValue* v = FilterSupport::FindKey(key, parameters);
    if (v && !v->IsNumber()) FilterSupport::ThrowWrongKind("Number", *v);
    return v;
}

// Cuts to the byte range before the cast, since converting an out-of-range float to an integer is
// undefined. The fraction is dropped, not rounded: 254.9 gives 254.
uint8_t TruncByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

int32_t GetInt(std::string_view key, int32_t fallback, const JsonValue* parameters) {
    return FilterSupport::StrictInt32(key, fallback, parameters);
}

// The fallback is used only when the key is absent. A number that can't be read as a double is an
// error, not a reason to fall back.
float GetFloat(std::string_view key, float fallback, const JsonValue* parameters) {
    const JsonValue* v = FindNumber(key, parameters);
    if (!v) return fallback;
    const auto value = v->TryGetDouble();
    if (!value) FilterSupport::ThrowBadNumber();
    return static_cast<float>(*value);
}

int32_t OilPaintRadius(const JsonValue* parameters) { return std::clamp(GetInt("radius", 4, parameters), 1, 30); }

void ApplyOilPaint(Layer& layer, const JsonValue* parameters) {
    const int32_t r = OilPaintRadius(parameters);
    const int32_t levels = std::clamp(GetInt("levels", 20, parameters), 2, 255);
    const int32_t w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    if (w <= 0 || h <= 0) return;
    // The window reads pixels above, below and beside the one being written, and rows may run at
    // once, so the input has to be a copy that no row changes.
    const std::vector<uint8_t> source = layer.Pixels;
    // The bin depends on the pixel alone, so it is found once per pixel
    // rather than once per window that holds it.
    std::vector<uint8_t> bins(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < bins.size(); ++i) {
        const uint8_t* p = source.data() + 4 * i;
        const float intensity = static_cast<float>(p[0] + p[1] + p[2]) / 3.0f / 255.0f;
        // With 20 levels, a pixel of 100, 150, 200 has mean 150, so 150 / 255 x 19 = 11.2 and bin
        // 11. Truncation leaves the top bin, levels - 1, to the very brightest pixels.
        bins[i] = static_cast<uint8_t>(intensity * static_cast<float>(levels - 1));
    }
    uint8_t* out = layer.Pixels.data();
    // Each row slides its window's histogram along: a step right adds one
    // column and drops another, so a pixel costs O(r + levels) instead of
    // O(r^2), with the same counts and sums as a window built afresh.
    ForEachRow(h, [&](int32_t y) {
        // Bins are at most levels - 1, so 254 at the highest, and 256 entries always cover them.
        // The arrays belong to one row, so rows share no counters.
        std::array<int64_t, 256> count{}, sumR{}, sumG{}, sumB{};
        const int32_t y0 = std::max(y - r, 0), y1 = std::min(y + r, h - 1);
        // Adds (sign 1) or removes (sign -1) one column of the window. The row range is already
        // clipped to the layer and stays fixed along the row, so a removal takes out exactly what
        // the addition put in.
        auto column = [&](int32_t x, int64_t sign) {
            for (int32_t yy = y0; yy <= y1; ++yy) {
                const size_t i = static_cast<size_t>(yy) * w + x;
                const uint8_t bin = bins[i];
                const uint8_t* p = source.data() + 4 * i;
                count[bin] += sign, sumR[bin] += sign * p[0], sumG[bin] += sign * p[1], sumB[bin] += sign * p[2];
            }
        };
        // The window for x = 0 is columns 0 to r, cut short on a layer narrower than that.
        for (int32_t x = 0; x <= std::min(r, w - 1); ++x) column(x, 1);
        for (int32_t x = 0; x < w; ++x) {
            // The fullest bin wins, and the strict comparison gives a tie to the darker one. The
            // window always holds the pixel itself, so count[best] is at least 1 and the divisions
            // below can't be by zero.
            int32_t best = 0;
            for (int32_t b = 1; b < levels; ++b)
                if (count[b] > count[best]) best = b;
            uint8_t* o = out + 4 * (static_cast<size_t>(y) * w + x);
            o[0] = static_cast<uint8_t>(sumR[best] / count[best]);
            o[1] = static_cast<uint8_t>(sumG[best] / count[best]);
            o[2] = static_cast<uint8_t>(sumB[best] / count[best]);
            // Moves the window on for x + 1. With r = 4 and x = 10 it covers 6 to 14, so column 6
            // leaves and 15 enters. Both tests skip columns outside the layer, which were never
            // counted.
            if (x - r >= 0) column(x - r, -1);
            if (x + r + 1 < w) column(x + r + 1, 1);
        }
    });
}

void ApplyCrystallize(Layer& layer, const JsonValue* parameters) {
    const int32_t s = std::clamp(GetInt("size", 16, parameters), 4, 128);
    const int32_t w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    if (w <= 0 || h <= 0) return;
    // Rounded up so a partial cell at the right or bottom still gets a seed: width 100 with size
    // 16 makes 7 columns, the last 4 pixels wide.
    const int32_t gw = (w + s - 1) / s, gh = (h + s - 1) / s;
    // Seeds are placed before the parallel pass in one fixed order, so the
    // pattern is the same on every run and any thread count.
    std::mt19937 random(1337);
    auto uniform = [&random] { return FilterSupport::UniformFloat(random); };
    std::vector<std::array<float, 2>> seeds(static_cast<size_t>(gw) * gh);
    for (int32_t row = 0; row < gh; ++row)
        for (int32_t col = 0; col < gw; ++col) {
            // The x draw comes before the y draw; swapping them, or the loops, would change the
            // pattern.
            const float u1 = uniform(), u2 = uniform();
            // A draw between 0 and 1 lands in the middle 80 percent of its cell. For column 2,
            // size 16 and a draw of 0.5, x is (0.4 + 2 + 0.1) x 16 = 40.
            const float sx = (u1 * 0.8f + static_cast<float>(col) + 0.1f) * static_cast<float>(s);
            const float sy = (u2 * 0.8f + static_cast<float>(row) + 0.1f) * static_cast<float>(s);
            // A seed in a partial cell can fall past the edge. The clamp keeps it on a real pixel,
            // which the colour lookup below relies on.
            seeds[static_cast<size_t>(row) * gw + col] = {std::clamp(sx, 0.0f, static_cast<float>(w - 1)),
                                                          std::clamp(sy, 0.0f, static_cast<float>(h - 1))};
        }
    const std::vector<uint8_t> source = layer.Pixels;
    uint8_t* out = layer.Pixels.data();
    ForEachRow(h, [&](int32_t y) {
        const int32_t cy = std::min(y / s, gh - 1);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t cx = std::min(x / s, gw - 1);
            float best = INFINITY;
            std::array<float, 2> winner = seeds[static_cast<size_t>(cy) * gw + cx];
            // Only the pixel's own cell and its neighbours are searched, so the cost per pixel
            // doesn't grow with the number of seeds.
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t gx = cx + dx, gy = cy + dy;
                    if (gx < 0 || gy < 0 || gx >= gw || gy >= gh) continue;
                    const auto& seed = seeds[static_cast<size_t>(gy) * gw + gx];
                    const float ex = static_cast<float>(x) - seed[0], ey = static_cast<float>(y) - seed[1];
                    const float d = ex * ex + ey * ey;
                    // Squared distances order the seeds just as true ones would, without a square
                    // root. On a tie the seed met first stays.
                    if (d < best) best = d, winner = seed;
                }
            const size_t from = static_cast<size_t>(winner[1]) * w + static_cast<size_t>(winner[0]);
            std::copy_n(source.data() + 4 * from, 4, out + 4 * (static_cast<size_t>(y) * w + x));
        }
    });
}

void ApplyVignette(Layer& layer, const JsonValue* parameters) {
    const float amount = std::clamp(GetFloat("amount", 0.5f, parameters), 0.0f, 1.0f);
    const float radius = std::clamp(GetFloat("radius", 0.8f, parameters), 0.1f, 2.0f);
    const int32_t w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    if (w <= 0 || h <= 0) return;
    const float cx = static_cast<float>(w) * 0.5f, cy = static_cast<float>(h) * 0.5f;
    // The distance at which darkening reaches the full amount. For 800 x 600 and radius 0.8 it is
    // 500 x 0.8 = 400, so with amount 0.5 the top left pixel, 500 away, gets 1 - 1.25 x 0.5 =
    // 0.375 and a 200 becomes 75. It is above zero because the layer isn't empty and radius is at
    // least 0.1.
    const float reach = std::sqrt(cx * cx + cy * cy) * radius;
    uint8_t* px = layer.Pixels.data();
    ForEachRow(h, [&](int32_t y) {
        const float dy = static_cast<float>(y) - cy;
        for (int32_t x = 0; x < w; ++x) {
            const float dx = static_cast<float>(x) - cx;
            const float factor = std::clamp(1.0f - (std::sqrt(dx * dx + dy * dy) / reach) * amount, 0.0f, 1.0f);
            uint8_t* p = px + 4 * (static_cast<size_t>(y) * w + x);
            for (int c = 0; c < 3; ++c) p[c] = TruncByte(static_cast<float>(p[c]) * factor);
        }
    });
}

void ApplySolarize(Layer& layer, const JsonValue* parameters) {
    const int32_t threshold = std::clamp(GetInt("threshold", 128, parameters), 0, 255);
    uint8_t* px = layer.Pixels.data();
    const size_t n = static_cast<size_t>(layer.Width) * layer.Height;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            uint8_t& v = px[4 * i + c];
            // Only values strictly above the threshold are inverted: at 128, 200 becomes 55 and
            // 128 stays. A threshold of 255 changes nothing.
            if (v > threshold) v = static_cast<uint8_t>(255 - v);
        }
}

float DehazeStrength(const JsonValue* parameters) {
    return std::clamp(GetFloat("strength", 0.5f, parameters), 0.0f, 1.0f);
}

namespace {

// The atmospheric light is a fixed level; the dark channel is the pixel's
// own darkest channel, so each pixel depends only on itself.
constexpr float Atmosphere = 220.0f;

#if ZAMO_HAS_AVX2_BUILD
// A channel's dehazed level, (v - b x light) / t cut to 0..255 and truncated.
ZAMO_TARGET_AVX2 inline __m256i DehazedLevel(__m256i v, __m256 b, __m256 t) {
    const __m256 d =
        _mm256_div_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(v), _mm256_mul_ps(b, _mm256_set1_ps(Atmosphere))), t);
    // The cut comes before the conversion, so each 32-bit lane holds 0 to 255 and the caller can
    // shift and combine channels without masking.
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(d, _mm256_setzero_ps()), _mm256_set1_ps(255.0f)));
}

// DehazeRow's four pixels a step eight at a time, by the same operations in
// the same order; returns how many pixels it did.
ZAMO_TARGET_AVX2 size_t DehazeEight(const uint8_t* in, uint8_t* out, size_t count, float strength) {
    const __m256i low = _mm256_set1_epi32(0xff);
    const __m256 scale = _mm256_set1_ps(255.0f), amount = _mm256_set1_ps(strength);
    const __m256 one = _mm256_set1_ps(1.0f), least = _mm256_set1_ps(0.1f);
    size_t i = 0;
    // Stops short of a partial group, leaving up to seven pixels to the caller's narrower loops.
    for (; i + 8 <= count; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * i));
        const __m256i r = _mm256_and_si256(p, low), g = _mm256_and_si256(_mm256_srli_epi32(p, 8), low);
        const __m256i bl = _mm256_and_si256(_mm256_srli_epi32(p, 16), low);
        const __m256 dark =
            _mm256_min_ps(_mm256_cvtepi32_ps(r), _mm256_min_ps(_mm256_cvtepi32_ps(g), _mm256_cvtepi32_ps(bl)));
        const __m256 b = _mm256_mul_ps(_mm256_div_ps(dark, scale), amount);
        // The floor of 0.1 keeps the division finite: white at full strength has b = 1, which
        // would otherwise make t zero.
        const __m256 t = _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(one, b), least), one);
        // The mask shifted right by 8 covers the three colour bytes, so and-not keeps just the top
        // one, alpha, in its place.
        const __m256i alpha = _mm256_andnot_si256(_mm256_srli_epi32(_mm256_set1_epi32(-1), 8), p);
        const __m256i q =
            _mm256_or_si256(_mm256_or_si256(DehazedLevel(r, b, t), _mm256_slli_epi32(DehazedLevel(g, b, t), 8)),
                            _mm256_or_si256(_mm256_slli_epi32(DehazedLevel(bl, b, t), 16), alpha));
        // All eight pixels were loaded before this write, so out may be the same row as in.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), q);
    }
    return i;
}
#endif

}  // namespace

void DehazeRow(const uint8_t* in, uint8_t* out, size_t count, float strength) {
    size_t i = 0;
#if ZAMO_HAS_AVX2_BUILD
    // The build flag only says the wide code exists; the processor's level is checked at run time
    // before it is called.
    if (ActiveSimdLevel() == SimdLevel::Avx2) i = DehazeEight(in, out, count, strength);
#endif
    // Four pixels a step, each value by the same operations in the same
    // order as one at a time below (a true division, not a reciprocal), so
    // the same bytes.
    const __m128i low = _mm_set1_epi32(0xff);
    const __m128 scale = _mm_set1_ps(255.0f), amount = _mm_set1_ps(strength), light = _mm_set1_ps(Atmosphere);
    const __m128 one = _mm_set1_ps(1.0f), least = _mm_set1_ps(0.1f), zero = _mm_setzero_ps();
    const auto level = [&](__m128i v, __m128 b, __m128 t) {
        const __m128 d = _mm_div_ps(_mm_sub_ps(_mm_cvtepi32_ps(v), _mm_mul_ps(b, light)), t);
        return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(d, zero), scale));
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i));
        const __m128i r = _mm_and_si128(p, low), g = _mm_and_si128(_mm_srli_epi32(p, 8), low);
        const __m128i bl = _mm_and_si128(_mm_srli_epi32(p, 16), low);
        const __m128 dark = _mm_min_ps(_mm_cvtepi32_ps(r), _mm_min_ps(_mm_cvtepi32_ps(g), _mm_cvtepi32_ps(bl)));
        const __m128 b = _mm_mul_ps(_mm_div_ps(dark, scale), amount);
        const __m128 t = _mm_min_ps(_mm_max_ps(_mm_sub_ps(one, b), least), one);
        const __m128i alpha = _mm_andnot_si128(_mm_srli_epi32(_mm_set1_epi32(-1), 8), p);
        const __m128i q = _mm_or_si128(_mm_or_si128(level(r, b, t), _mm_slli_epi32(level(g, b, t), 8)),
                                       _mm_or_si128(_mm_slli_epi32(level(bl, b, t), 16), alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), q);
    }
    for (; i < count; ++i) {
        const uint8_t* p = in + 4 * i;
        uint8_t* q = out + 4 * i;
        const float dark = static_cast<float>(std::min({p[0], p[1], p[2]}));
        // For 200, 180, 100 at strength 0.5, dark is 100, b is 0.196 and t is 0.804. Red becomes
        // (200 - 43.1) / 0.804 = 195, green 170 and blue 70, so the darkest channel falls most and
        // the haze's grey lifts.
        const float b = dark / 255.0f * strength;
        const float t = std::clamp(1.0f - b, 0.1f, 1.0f);
        const std::array<uint8_t, 4> from{p[0], p[1], p[2], p[3]};
        for (int c = 0; c < 3; ++c) q[c] = TruncByte((static_cast<float>(from[c]) - b * Atmosphere) / t);
        q[3] = from[3];
    }
}

void ApplyDehaze(Layer& layer, const JsonValue* parameters) {
    const float strength = DehazeStrength(parameters);
    const int32_t w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    if (w <= 0 || h <= 0) return;
    uint8_t* px = layer.Pixels.data();
    ForEachRow(h, [&](int32_t y) {
        uint8_t* row = px + 4 * static_cast<size_t>(y) * w;
        DehazeRow(row, row, static_cast<size_t>(w), strength);
    });
}

}  // namespace zamo::StylizeOps
