/*
 * Paints procedural materials as colour functions of pixel position, and swaps the sky of a layer
 * for a registered image. ApplyTexture settles the seed, dispatches on the id and marks the layer
 * dirty, which the texture functions it calls leave to it. Except for rain, which draws streaks
 * one after another, a texture builds a lattice from the seed, then samples it through Vn and Fbm
 * while Fill runs the rows. Sky replacement goes from candidate pixels to the part joined to the
 * top row, then an optional blur, resampling, an optional colour shift and the blend. Registered
 * skies live in one registry behind a mutex.
 */
#include "filter/ProceduralTextures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <random>

#include "core/Numerics.h"
#include "document/Layer.h"
#include "filter/FilterSupport.h"

namespace zamo::ProceduralTextures {

namespace {

using Rgba = std::array<uint8_t, 4>;

// The clamp must come before the cast, since converting a float outside the byte range is
// undefined. The fraction is dropped, so 254.9 gives 254.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }
float Floor(float v) { return std::floor(v); }
float Unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Every pixel from a function of its position, rows in parallel.
template <typename PixelAt>
void Fill(Layer& layer, PixelAt pixelAt) {
    const size_t w = layer.Width;
    uint8_t* px = layer.Pixels.data();
    // Rows run at the same time, so pixelAt may only read what it captures. Each row writes its
    // own bytes, which is why no lock is needed.
    FilterSupport::ForEachRow(layer.Height, [&](int32_t y) {
        for (size_t x = 0; x < w; ++x) {
            const Rgba c = pixelAt(static_cast<float>(x), static_cast<float>(y));
            std::copy(c.begin(), c.end(), px + 4 * (static_cast<size_t>(y) * w + x));
        }
    });
}

// Three octaves carry weights 0.5, 0.25 and 0.125, so the sum reaches at most 0.875 of the largest
// lattice value.
float Tri(const Lattice& l, float a, float b) { return Fbm(l, 3, a, b); }

const JsonValue* Find(std::string_view key, const JsonValue* p) { return FilterSupport::FindKey(key, p); }

// Only a missing key gives the fallback; a value of another kind, or a number that cannot be read
// as a double, goes to a Throw helper. Those helpers must not return, because the value is used
// right after them.
float StrictFloat(std::string_view key, float fallback, const JsonValue* p) {
    const JsonValue* v = Find(key, p);
    if (!v) return fallback;
    if (!v->IsNumber()) FilterSupport::ThrowWrongKind("Number", *v);
    const auto value = v->TryGetDouble();
    if (!value) FilterSupport::ThrowBadNumber();
    return static_cast<float>(*value);
}

uint32_t StrictUInt(std::string_view key, uint32_t fallback, const JsonValue* p) {
    const JsonValue* v = Find(key, p);
    if (!v) return fallback;
    if (!v->IsNumber()) FilterSupport::ThrowWrongKind("Number", *v);
    const auto value = v->TryGetUInt32();
    if (!value) FilterSupport::ThrowBadNumber();
    return *value;
}

// The generator is shared by all callers and is not thread-safe, hence the lock. Dropping the
// lowest of the 32 bits leaves 0 to 2147483647, so a drawn seed is never negative.
int32_t DrawSeed() {
    static std::mutex lock;
    static std::mt19937 shared{std::random_device{}()};
    std::lock_guard guard(lock);
    return static_cast<int32_t>(shared() >> 1);
}

// Lock guards both Images and Next. The images are shared and const, so a replacement that has
// looked one up can read it without the lock.
struct SkyRegistry {
    std::mutex Lock;
    std::map<std::string, std::shared_ptr<const SkyImage>> Images;
    // Only ever counts up, so the token of a forgotten image is not given to a later one.
    uint64_t Next = 1;
};
// A function-local static is built on first use, and the language makes that first use
// thread-safe.
SkyRegistry& Skies() {
    static SkyRegistry registry;
    return registry;
}

}  // namespace

// The generator's sequence is fixed by its seed, so equal seeds give equal lattices. A negative
// seed wraps to unsigned: -1 becomes 4294967295.
Lattice MakeGrid(int32_t seed) {
    std::mt19937 random(static_cast<uint32_t>(seed));
    Lattice lattice(256 * 256);
    for (float& v : lattice) v = FilterSupport::UniformFloat(random);
    return lattice;
}

float Vn(const Lattice& l, float x, float y) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = SaturatingCast<int32_t>(fx), iy = SaturatingCast<int32_t>(fy);
    // The remainder of a negative number is negative in C++, so 256 is added and the remainder
    // taken again: -1 gives 255, whose right neighbour x1 wraps to 0.
    const int32_t x0 = ((ix % 256) + 256) % 256, x1 = (x0 + 1) % 256;
    const int32_t y0 = ((iy % 256) + 256) % 256, y1 = (y0 + 1) % 256;
    const float tx = x - fx, ty = y - fy;
    // This curve has zero slope at 0 and 1, so neighbouring cells join without a visible crease,
    // as plain linear weights would leave.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto at = [&](int32_t row, int32_t col) { return l[static_cast<size_t>(row) * 256 + static_cast<size_t>(col)]; };
    const float top = at(y0, x0) + (at(y0, x1) - at(y0, x0)) * sx;
    const float bottom = at(y1, x0) + (at(y1, x1) - at(y1, x0)) * sx;
    return top + (bottom - top) * sy;
}

// Each octave doubles the frequency and halves the weight. The weights sum to 1 - 2^-octaves, for
// instance 0.9375 for four, so the result stays below the largest positive lattice value. Zero or
// fewer octaves give 0.
float Fbm(const Lattice& l, int32_t octaves, float x, float y) {
    float sum = 0, amplitude = 0.5f, frequency = 1;
    for (int32_t i = 0; i < octaves; ++i) {
        sum += amplitude * Vn(l, x * frequency, y * frequency);
        amplitude *= 0.5f;
        frequency *= 2;
    }
    return sum;
}

void ApplyTextureClouds(Layer& layer, int32_t seed, const JsonValue* p) {
    // Both keys are read before the first pixel is written, so a wrong kind leaves the layer as it
    // was.
    const float scale = StrictFloat("scale", 1, p), roughness = StrictFloat("roughness", 0.5f, p);
    // At scale 1 a lattice cell spans about 333 pixels in the first octave; a larger scale makes
    // the features smaller.
    const float f = scale * 0.003f;
    // Roughness adds octaves: 0.5 gives 2 + 4 = 6. The sum is done in 64 bits so that adding 4 to
    // a huge roughness cannot overflow before the cap applies. A roughness of -1 gives no octaves,
    // hence a flat colour.
    const auto octaves =
        static_cast<int32_t>(std::min<int64_t>(SaturatingCast<int32_t>(roughness * 4) + int64_t{4}, MaxOctaves));
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        const float v = Unit(Fbm(l, octaves, x * f, y * f));
        return Rgba{Channel(135 + Floor(120 * v)), Channel(180 + Floor(75 * v)), 255, 255};
    });
}

void ApplyTextureGrass(Layer& layer, int32_t seed) {
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        // The second term changes four times as fast down as across, laying short horizontal
        // streaks over the even noise of the first.
        const float v = Unit(0.7f * Fbm(l, 4, 0.05f * x, 0.05f * y) + 0.3f * Tri(l, 0.2f * x, 0.8f * y));
        return Rgba{Channel(30 + Floor(60 * v)), Channel(100 + Floor(120 * v)), Channel(20 + Floor(40 * v)), 255};
    });
}

void ApplyTextureSand(Layer& layer, int32_t seed) {
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        const float n = Fbm(l, 5, 0.1f * x, 0.1f * y);
        // The noise also enters the phase of the sine, which bends ripples that would otherwise be
        // straight vertical bands about 126 pixels apart.
        const float v = Unit(n + 0.1f * std::sin(0.05f * x + 4 * n));
        return Rgba{Channel(210 + Floor(35 * v)), Channel(180 + Floor(35 * v)), Channel(130 + Floor(30 * v)), 255};
    });
}

void ApplyTextureDirt(Layer& layer, int32_t seed) {
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        const float v = Unit(Fbm(l, 6, 0.08f * x, 0.08f * y));
        return Rgba{Channel(90 + Floor(45 * v)), Channel(60 + Floor(35 * v)), Channel(35 + Floor(25 * v)), 255};
    });
}

void ApplyTextureWater(Layer& layer, int32_t seed) {
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        const float n = Fbm(l, 4, 0.03f * x, 0.03f * y);
        // The product of sine and cosine lies in -1 to 1, and 0.5 + 0.5 * product moves it to 0 to
        // 1. Noise in both phases breaks up the regular grid of crests.
        const float v = Unit(0.5f + 0.5f * std::sin(0.08f * x + 6 * n) * std::cos(0.06f * y + 4 * n));
        return Rgba{Channel(20 + Floor(50 * v)), Channel(100 + Floor(80 * v)), Channel(180 + Floor(75 * v)), 255};
    });
}

void ApplyTextureStone(Layer& layer, int32_t seed) {
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        // One grey between 90 and 190 drives all three channels, with blue five higher for a cool
        // tint.
        const float g = 90 + Floor(100 * Unit(Fbm(l, 6, 0.04f * x, 0.04f * y)));
        return Rgba{Channel(g), Channel(g), Channel(std::min(g + 5, 255.0f)), 255};
    });
}

void ApplyTextureBricks(Layer& layer, int32_t seed) {
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        // Courses repeat every 23 pixels and bricks every 51, the first 3 of each being mortar;
        // odd courses shift by 24 to stagger the joints. At x = 27, y = 30 the course is 1 and (27
        // + 24) % 51 is 0, so mortar; at y = 7 the course is 0 and 27 falls inside a brick.
        const auto ix = static_cast<uint32_t>(x), iy = static_cast<uint32_t>(y);
        const uint32_t shift = (iy / 23) % 2 == 1 ? 24 : 0;
        if (iy % 23 < 3 || (ix + shift) % 51 < 3) return Rgba{180, 180, 175, 255};
        const float v = Tri(l, 0.05f * x, 0.05f * y);
        return Rgba{Channel(160 + Floor(40 * v)), Channel(50 + Floor(25 * v)), Channel(40 + Floor(20 * v)), 255};
    });
}

void ApplyTextureWood(Layer& layer, int32_t seed, float baseR, float baseG, float baseB) {
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        // Noise changes four times as slowly down as across, so the grain runs vertically.
        const float n = Fbm(l, 4, 0.02f * x, 0.005f * y);
        const float v = Unit(0.5f + 0.5f * std::sin(8 * n + 0.08f * x));
        // The base colour, from 0 to 1, sets the darkest tone and the grain adds up to 55. A red
        // base of 0.82 therefore runs from 164 to 219.
        return Rgba{Channel(Floor(200 * baseR + 55 * v)), Channel(Floor(200 * baseG + 55 * v)),
                    Channel(Floor(200 * baseB + 55 * v)), 255};
    });
}

void ApplyTextureMetal(Layer& layer, int32_t seed, float baseR, float baseG, float baseB) {
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        // Changing 80 times as fast down as across stretches the noise into long horizontal
        // streaks.
        const float v = Unit(Fbm(l, 4, 0.005f * x, 0.4f * y));
        return Rgba{Channel(Floor(220 * baseR + 35 * v)), Channel(Floor(220 * baseG + 35 * v)),
                    Channel(Floor(220 * baseB + 35 * v)), 255};
    });
}

void ApplyTextureLinen(Layer& layer, int32_t seed) {
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        // The two sines repeat about every 7.85 pixels along x and y, giving crossed threads
        // between 0.4 and 1 before the noise is added.
        const float v =
            Unit(0.7f + 0.15f * (std::sin(0.8f * x) + std::sin(0.8f * y)) + 0.2f * Tri(l, 0.1f * x, 0.1f * y));
        const float t = Floor(240 * v);
        return Rgba{Channel(std::min(t + 10, 255.0f)), Channel(t), Channel(std::max(t - 15, 0.0f)), 255};
    });
}

void ApplyTextureGlass(Layer& layer, int32_t seed) {
    const Lattice l = MakeGrid(seed);
    Fill(layer, [&](float x, float y) {
        const float v = Unit(Fbm(l, 4, 0.02f * x, 0.02f * y) + 0.2f * Tri(l, 0.2f * x, 0.2f * y));
        // Alpha 220 makes this the one texture here that is not fully opaque.
        return Rgba{Channel(200 + Floor(45 * v)), Channel(220 + Floor(35 * v)), Channel(235 + Floor(20 * v)), 220};
    });
}

void ApplyTextureRain(Layer& layer, int32_t seed) {
    const size_t w = layer.Width, h = layer.Height;
    uint8_t* px = layer.Pixels.data();
    for (size_t i = 0; i < w * h; ++i) std::copy_n(Rgba{40, 50, 65, 255}.begin(), 4, px + 4 * i);
    // Leaves before any position is drawn, since no column or row exists below a bound of zero.
    if (w == 0 || h == 0) return;
    std::mt19937 random(static_cast<uint32_t>(seed));
    // Streaks number 2% of the pixels: a 100 x 100 layer gets 200.
    const auto streaks = static_cast<uint64_t>(std::floor(static_cast<double>(w) * static_cast<double>(h) * 0.02));
    for (uint64_t s = 0; s < streaks; ++s) {
        // All streaks take their draws from one generator in the order x, y, length. Reordering
        // the draws, or running streaks in parallel, would change the picture a seed gives.
        const size_t x0 = FilterSupport::UniformBelow(random, static_cast<uint32_t>(w));
        const size_t y0 = FilterSupport::UniformBelow(random, static_cast<uint32_t>(h));
        const uint32_t length = 8 + FilterSupport::UniformBelow(random, 12);
        for (uint32_t k = 0; k < length; ++k) {
            // A streak moves right one pixel for every three down. Parts past the right or bottom
            // edge are skipped, not wrapped.
            const size_t x = x0 + k / 3, y = y0 + k;
            if (x >= w || y >= h) continue;
            uint8_t* p = px + 4 * (y * w + x);
            p[0] = 180, p[1] = 200, p[2] = 230;
        }
    }
}

void ApplyTexture(Layer& layer, std::string_view id, const JsonValue* parameters) {
    const JsonValue* seedKey = Find("seed", parameters);
    // The seed is settled once, before dispatch; a fresh one is drawn only when the key is not
    // found.
    const int32_t seed = seedKey ? FilterSupport::StrictInt32("seed", 0, parameters) : DrawSeed();
    struct Base {
        std::string_view Id;
        bool Wood;
        float R, G, B;
    };
    static constexpr std::array<Base, 6> bases = {{{"texture_wood_oak", true, 0.82f, 0.65f, 0.44f},
                                                   {"texture_wood_pine", true, 0.93f, 0.82f, 0.58f},
                                                   {"texture_wood_dark", true, 0.35f, 0.22f, 0.14f},
                                                   {"texture_metal_steel", false, 0.75f, 0.77f, 0.80f},
                                                   {"texture_metal_gold", false, 0.95f, 0.78f, 0.25f},
                                                   {"texture_metal_copper", false, 0.85f, 0.53f, 0.38f}}};
    if (id == "texture_clouds")
        ApplyTextureClouds(layer, seed, parameters);
    else if (id == "texture_grass")
        ApplyTextureGrass(layer, seed);
    else if (id == "texture_sand")
        ApplyTextureSand(layer, seed);
    else if (id == "texture_dirt")
        ApplyTextureDirt(layer, seed);
    else if (id == "texture_water")
        ApplyTextureWater(layer, seed);
    else if (id == "texture_rain")
        ApplyTextureRain(layer, seed);
    else if (id == "texture_stone")
        ApplyTextureStone(layer, seed);
    else if (id == "texture_bricks")
        ApplyTextureBricks(layer, seed);
    else if (id == "texture_linen")
        ApplyTextureLinen(layer, seed);
    else if (id == "texture_glass")
        ApplyTextureGlass(layer, seed);
    // These ids do not occur in the chain above, so at most one texture paints the layer.
    for (const Base& base : bases) {
        if (id != base.Id) continue;
        if (base.Wood)
            ApplyTextureWood(layer, seed, base.R, base.G, base.B);
        else
            ApplyTextureMetal(layer, seed, base.R, base.G, base.B);
    }
    layer.Dirty = true;
}

// Hue is in degrees from 0 to 360, saturation and value from 0 to 1 for inputs in 0 to 1. For
// (0.2, 0.5, 1) blue is largest and delta is 0.8, so the hue is 60 * (-0.375 + 4) = 217.5 and the
// saturation 0.8. Near-greys get hue 0 and near-black saturation 0, which avoids dividing by
// almost nothing.
std::array<float, 3> RgbToHsv(float r, float g, float b) {
    const float max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    const float s = max < 0.000001f ? 0 : delta / max;
    float h = 0;
    if (delta >= 0.000001f) {
        if (max == r)
            h = 60 * std::fmod((g - b) / delta, 6.0f);
        else if (max == g)
            h = 60 * ((b - r) / delta + 2);
        else
            h = 60 * ((r - g) / delta + 4);
    }
    // Red-led colours with more blue than green come out negative: (1, 0, 0.5) gives -30, which
    // becomes 330.
    if (h < 0) h += 360;
    return {h, s, max};
}

std::vector<uint8_t> SkyCandidates(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, float t) {
    std::vector<uint8_t> candidates(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const auto [h, s, v] = RgbToHsv(rgba[4 * i] / 255.0f, rgba[4 * i + 1] / 255.0f, rgba[4 * i + 2] / 255.0f);
        // A higher tolerance widens every limit. At 0.5 blue means a hue of 135 to 285, saturation
        // above 0.03 and value above 0.175; haze means saturation below 0.305 and value above
        // 0.55.
        const bool blue = h >= 165 - 60 * t && h <= 270 + 30 * t && s > 0.05f - 0.04f * t && v > 0.25f - 0.15f * t;
        // Haze ignores hue, so a white wall passes as readily as a cloud; ConnectedSky then drops
        // what does not reach the top row.
        const bool haze = s < 0.18f + 0.25f * t && v > 0.65f - 0.2f * t;
        candidates[i] = blue || haze ? 255 : 0;
    }
    return candidates;
}

std::vector<uint8_t> ConnectedSky(std::span<const uint8_t> candidates, uint32_t width, uint32_t height) {
    std::vector<uint8_t> sky(candidates.size(), 0);
    // A pixel is marked when it is queued, so the queue never holds a pixel
    // twice (at most one entry per pixel).
    std::vector<uint8_t> queued(candidates.size(), 0);
    std::vector<size_t> queue;
    auto push = [&](size_t i) {
        if (queued[i]) return;
        queued[i] = 1;
        queue.push_back(i);
    };
    // The fill starts from the top row alone. The height test keeps an empty image of nonzero
    // width from reading candidates that do not exist.
    for (size_t x = 0; x < width && height > 0; ++x)
        if (candidates[x]) push(x);
    for (size_t head = 0; head < queue.size(); ++head) {
        const size_t i = queue[head];
        // Neighbours are queued without being tested, so a non-candidate is dropped here and
        // spreads no further.
        if (!candidates[i]) continue;
        sky[i] = 255;
        const size_t x = i % width, y = i / width;
        // Without the column tests the fill would wrap: i - 1 at column 0 is the last pixel of the
        // row above.
        if (x > 0) push(i - 1);
        if (x + 1 < width) push(i + 1);
        if (y > 0) push(i - width);
        if (y + 1 < height) push(i + width);
    }
    return sky;
}

// Blurs rows into b, then columns back into a, at a cost per pixel that does not grow with the
// radius. With radius 1 the samples 255, 0, 0 become 127, 85, 0, because the first window holds
// only two samples.
std::vector<uint8_t> BoxBlurMask(std::span<const uint8_t> mask, uint32_t width, uint32_t height, uint32_t radius) {
    std::vector<uint8_t> a(mask.begin(), mask.end()), b(a.size());
    // One pass along lines of `count` samples `step` apart: a running sum
    // over the window cut at the ends, divided by the samples in it.
    auto pass = [&](const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t lines, size_t count,
                    size_t lineStep, size_t step) {
        const int64_t r = std::min<int64_t>(radius, static_cast<int64_t>(count));
        FilterSupport::ForEachRow(static_cast<int64_t>(lines), [&](int32_t line) {
            const size_t base = static_cast<size_t>(line) * lineStep;
            uint64_t sum = 0;
            int64_t lo = 0, hi = -1;  // the window [lo, hi] held in sum
            for (int64_t i = 0; i < static_cast<int64_t>(count); ++i) {
                // The right end advances before the left, so a sample is added to the unsigned sum
                // before it can be taken out. The window contains i itself, so the divisor is at
                // least 1.
                const int64_t wantLo = std::max<int64_t>(i - r, 0);
                const int64_t wantHi = std::min<int64_t>(i + r, static_cast<int64_t>(count) - 1);
                while (hi < wantHi) sum += in[base + static_cast<size_t>(++hi) * step];
                while (lo < wantLo) sum -= in[base + static_cast<size_t>(lo++) * step];
                out[base + static_cast<size_t>(i) * step] =
                    static_cast<uint8_t>(sum / static_cast<uint64_t>(hi - lo + 1));
            }
        });
    };
    pass(a, b, height, width, width, 1);
    pass(b, a, width, height, 1, width);
    return a;
}

void ReplaceSky(Layer& layer, const SkyImage& sky, float tolerance, uint32_t feather, bool lightMatch) {
    const uint32_t w = layer.Width, h = layer.Height;
    if (sky.Pixels.empty() || sky.Width == 0 || sky.Height == 0 || w == 0 || h == 0) return;
    // A buffer shorter than its stated size would be read past its end during resampling.
    if (sky.Pixels.size() < static_cast<size_t>(sky.Width) * sky.Height * 4) return;
    std::vector<uint8_t> mask = ConnectedSky(SkyCandidates(layer.Pixels, w, h, tolerance), w, h);
    // Three box blurs in a row come close to a Gaussian, giving a soft edge without the box's
    // straight ramps.
    if (feather > 0)
        for (int i = 0; i < 3; ++i) mask = BoxBlurMask(mask, w, h, feather);
    std::vector<uint8_t> resampled(static_cast<size_t>(w) * h * 4);
    for (uint64_t y = 0; y < h; ++y)
        for (uint64_t x = 0; x < w; ++x) {
            // Takes the nearest lower source pixel, in 64 bits so the product cannot overflow.
            // With a sky 1000 wide and a layer 400 wide, x = 3 reads column 7.
            const uint64_t sx = std::min<uint64_t>(sky.Width * x / w, sky.Width - 1);
            const uint64_t sy = std::min<uint64_t>(y * sky.Height / h, sky.Height - 1);
            std::copy_n(sky.Pixels.data() + 4 * (sy * sky.Width + sx), 4, resampled.data() + 4 * (y * w + x));
        }
    std::array<double, 3> shift{};
    if (lightMatch) {
        std::array<double, 3> layerSum{}, skySum{};
        uint64_t n = 0;
        for (size_t i = 0; i < mask.size(); ++i) {
            // Only pixels at least about half sky count towards the two means.
            if (mask[i] < 128) continue;
            ++n;
            for (int c = 0; c < 3; ++c) layerSum[c] += layer.Pixels[4 * i + c], skySum[c] += resampled[4 * i + c];
        }
        // With no such pixel the shift stays 0 and nothing is divided by zero. Otherwise it is 30%
        // of the gap: means of 100 in the layer and 200 in the new sky give 30.
        if (n > 0)
            for (int c = 0; c < 3; ++c) shift[c] = (skySum[c] / n - layerSum[c] / n) * 0.3;
    }
    uint8_t* px = layer.Pixels.data();
    for (size_t i = 0; i < mask.size(); ++i) {
        const double a = mask[i] / 255.0;
        for (int c = 0; c < 3; ++c) {
            // The shift fades out as the sky takes over. For a layer value of 100, a shift of 30,
            // a sky value of 200 and mask 51, a is 0.2: moved is 124 and the blend 99.2 + 40 gives
            // 139. Alpha is left alone.
            const double moved = std::clamp(px[4 * i + c] + (1 - a) * shift[c], 0.0, 255.0);
            px[4 * i + c] =
                static_cast<uint8_t>(std::clamp(std::floor(moved * (1 - a) + resampled[4 * i + c] * a), 0.0, 255.0));
        }
    }
}

// The registry takes over the pixels and keeps them until ForgetSkyImage is called with the
// returned token, so the caller has to pair the two.
std::string RegisterSkyImage(SkyImage sky) {
    SkyRegistry& registry = Skies();
    std::lock_guard guard(registry.Lock);
    std::string token = "sky-image:" + std::to_string(registry.Next++);
    registry.Images[token] = std::make_shared<const SkyImage>(std::move(sky));
    return token;
}

// An unknown token is ignored. A replacement already running holds its own reference, so its
// pixels outlive the erased entry.
void ForgetSkyImage(const std::string& token) {
    SkyRegistry& registry = Skies();
    std::lock_guard guard(registry.Lock);
    registry.Images.erase(token);
}

void ApplySkyReplacement(Layer& layer, const JsonValue* p) {
    std::string token;
    if (const JsonValue* v = Find("sky_path", p); v && !v->IsNull()) {
        if (!v->IsString()) FilterSupport::ThrowWrongKind("String", *v);
        token = v->GetString();
    }
    const float tolerance = StrictFloat("tolerance", 0.5f, p);
    const uint32_t feather = StrictUInt("feather", 0, p);
    const bool lightMatch = FilterSupport::StrictBool("light_match", false, p);
    // This test comes after all keys are read, so a wrong kind still fails the filter when no sky
    // is named.
    if (token.empty()) return;
    std::shared_ptr<const SkyImage> sky;
    {
        SkyRegistry& registry = Skies();
        std::lock_guard guard(registry.Lock);
        const auto found = registry.Images.find(token);
        // Copying the pointer keeps the image alive once the lock is released, so the slow
        // replacement does not hold up other users of the registry.
        if (found != registry.Images.end()) sky = found->second;
    }
    if (sky) ReplaceSky(layer, *sky, tolerance, feather, lightMatch);
}

}  // namespace zamo::ProceduralTextures
