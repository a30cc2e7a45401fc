/*
 * Computes noise by hashing the lattice points around a sample together with a seed, then blending
 * or comparing what the hashes select. GetNoise scales the coordinates by Frequency and evaluates
 * the chosen noise once, or once per octave with the seed stepped by one. DomainWarp is a separate
 * step that rewrites the caller's coordinates; GetNoise never calls it, so a caller who wants
 * warped noise runs it first.
 */
#include "filter/FastNoiseLite.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "core/Numerics.h"

namespace zamo {

namespace {

constexpr uint32_t HashMultiplier = 668265261u;
constexpr uint32_t PrimeX = 501125321u, PrimeY = 1136930381u;
// The two belong together: F2 skews a point onto the square lattice and G2 takes a lattice point
// back, which works because (1 + 2 F2)(1 - 2 G2) = 1.
constexpr float F2 = 0.36602542f, G2 = 0.21132487f;
constexpr float SkewSecondSimplex = 0.36602539f;
constexpr float SimplexScale = 99.83685f;
constexpr float CubicScale = 0.44444445f;
constexpr float JitterScale = 0.43701595f;
// Divides by 2^31, which brings any 32-bit signed value into -1 .. 1.
constexpr float ValueScale = 1.0f / 2147483648.0f;

// Wrapping 32-bit arithmetic, done unsigned so overflow is defined.
int32_t Hash(int32_t seed, int32_t xi, int32_t yi) {
    return static_cast<int32_t>((static_cast<uint32_t>(seed) ^ static_cast<uint32_t>(xi) ^ static_cast<uint32_t>(yi)) *
                                HashMultiplier);
}
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t MulPrime(int32_t v, uint32_t prime) { return static_cast<int32_t>(static_cast<uint32_t>(v) * prime); }

float Lerp(float a, float b, float t) { return a + t * (b - a); }
// Passes through b at t = 0 and c at t = 1, with a and d shaping the slopes. It can overshoot: -1,
// 1, 1, -1 gives 1.5 at t = 0.5.
float CubicLerp(float a, float b, float c, float d, float t) {
    const float p = (d - c) - (a - b);
    return t * t * t * p + t * t * ((a - b) - p) + t * (c - a) + b;
}

// The simplex corners shared by the noise and the gradient warp: each corner
// with weight a = 0.5 - dx^2 - dy^2 > 0 hands (a^4, lattice point, offset) to
// contribute.
template <typename Contribute>
void SimplexCorners(float x, float y, float skew, Contribute contribute) {
    const float s = (x + y) * skew;
    const int32_t i = FastNoiseLite::FastFloor(x + s), j = FastNoiseLite::FastFloor(y + s);
    const float u = static_cast<float>(Add(i, j)) * G2;
    // Offset of the point from its first corner, with the corner taken back to unskewed space. For
    // (0.9, 0.2) the corner is (1, 0) and the offset about (0.111, 0.411).
    const float x0 = x - (static_cast<float>(i) - u), y0 = y - (static_cast<float>(j) - u);
    // Picks which of the cell's two triangles holds the point, and so its middle corner. In the
    // example x0 is below y0, so the corners are (1, 0), (1, 1) and (2, 1).
    const int32_t i1 = x0 > y0 ? 1 : 0, j1 = x0 > y0 ? 0 : 1;
    const float x1 = x0 - static_cast<float>(i1) + G2, y1 = y0 - static_cast<float>(j1) + G2;
    const float x2 = x0 - 1 + 2 * G2, y2 = y0 - 1 + 2 * G2;
    auto corner = [&](int32_t ci, int32_t cj, float dx, float dy) {
        const float a = 0.5f - dx * dx - dy * dy;
        if (a > 0) contribute(a * a * a * a, ci, cj, dx, dy);
    };
    corner(i, j, x0, y0);
    corner(Add(i, i1), Add(j, j1), x1, y1);
    corner(Add(i, 1), Add(j, 1), x2, y2);
}

}  // namespace

const std::array<float, 256>& FastNoiseLite::Gradients2D() {
    // Built on first use; the language lets one thread run the initialiser while others wait, so
    // concurrent evaluation needs no lock here.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 128; ++i) {
            const double angle = i * std::numbers::pi / 64;
            t[2 * i] = static_cast<float>(std::cos(angle));
            t[2 * i + 1] = static_cast<float>(std::sin(angle));
        }
        return t;
    }();
    return table;
}

// Truncation rounds towards zero, so negatives step down by one: -1.5 becomes -1, then -2. A
// negative whole number also steps down, -2.0 to -3; in Perlin and value noise the offset is then
// 1 and the fade lands on the same corner. INT32_MIN stays put, as the step would overflow.
int32_t FastNoiseLite::FastFloor(float f) {
    const int32_t t = SaturatingCast<int32_t>(f);
    return f >= 0 ? t : t - (t == INT32_MIN ? 0 : 1);
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t FastNoiseLite::FastRound(float f) { return SaturatingCast<int32_t>(f >= 0 ? f + 0.5f : f - 0.5f); }

// The slope and curvature are zero at t = 0 and t = 1, so neighbouring cells join without a
// visible crease.
float FastNoiseLite::Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// A triangle wave of period 2 for t from 0 up: 2.5 and 3.5 both give 0.5.
float FastNoiseLite::PingPong(float t) {
    t -= std::trunc(t * 0.5f) * 2;
    return t < 1 ? t : 2 - t;
}

float FastNoiseLite::GradCoord(int32_t seed, int32_t xi, int32_t yi, float dx, float dy) {
    int32_t h = Hash(seed, xi, yi);
    // The low bits of a product depend only on the low bits of its inputs, so higher bits are
    // folded in before the index is cut out.
    h ^= h >> 15;
    // The mask leaves an even index up to 254, so k and k + 1 are the cosine and sine of one
    // vector and stay inside the table.
    const int32_t k = h & 254;
    return dx * Gradients2D()[static_cast<size_t>(k)] + dy * Gradients2D()[static_cast<size_t>(k + 1)];
}

float FastNoiseLite::ValCoord(int32_t seed, int32_t xi, int32_t yi) {
    uint32_t h = static_cast<uint32_t>(Hash(seed, xi, yi));
    h *= h;
    // Copies the low 13 bits to the top, where they weigh most in the returned value.
    h ^= h << 19;
    return static_cast<float>(static_cast<int32_t>(h)) * ValueScale;
}

// Each corner contributes its gradient's dot product with the offset from that corner, so the
// noise is 0 at every lattice point.
float FastNoiseLite::SinglePerlin(int32_t seed, float x, float y) const {
    const int32_t x0 = FastFloor(x), y0 = FastFloor(y);
    const float dx = x - static_cast<float>(x0), dy = y - static_cast<float>(y0);
    const int32_t x1 = Add(x0, 1), y1 = Add(y0, 1);
    const float fx = Fade(dx), fy = Fade(dy);
    const float a = Lerp(GradCoord(seed, x0, y0, dx, dy), GradCoord(seed, x1, y0, dx - 1, dy), fx);
    const float b = Lerp(GradCoord(seed, x0, y1, dx, dy - 1), GradCoord(seed, x1, y1, dx - 1, dy - 1), fx);
    return Lerp(a, b, fy);
}

float FastNoiseLite::SingleValue(int32_t seed, float x, float y) const {
    const int32_t x0 = FastFloor(x), y0 = FastFloor(y);
    const float fx = Fade(x - static_cast<float>(x0)), fy = Fade(y - static_cast<float>(y0));
    const int32_t x1 = Add(x0, 1), y1 = Add(y0, 1);
    const float a = Lerp(ValCoord(seed, x0, y0), ValCoord(seed, x1, y0), fx);
    const float b = Lerp(ValCoord(seed, x0, y1), ValCoord(seed, x1, y1), fx);
    return Lerp(a, b, fy);
}

// Blends a 4 by 4 block of lattice values, first along each row and then down the four results; r
// = 1 is the row just above or at the sample.
float FastNoiseLite::SingleValueCubic(int32_t seed, float x, float y) const {
    const int32_t x0 = FastFloor(x), y0 = FastFloor(y);
    const float dx = x - static_cast<float>(x0), dy = y - static_cast<float>(y0);
    float rows[4];
    for (int r = 0; r < 4; ++r) {
        const int32_t yi = Add(y0, r - 1);
        rows[r] = CubicLerp(ValCoord(seed, Add(x0, -1), yi), ValCoord(seed, x0, yi), ValCoord(seed, Add(x0, 1), yi),
                            ValCoord(seed, Add(x0, 2), yi), dx);
    }
    // Each direction can overshoot to 1.5, together 2.25, and the scale is 1 / 2.25, which brings
    // the result back to -1 .. 1.
    return CubicLerp(rows[0], rows[1], rows[2], rows[3], dy) * CubicScale;
}

float FastNoiseLite::SingleSimplex(int32_t seed, float x, float y, float skew) const {
    float sum = 0;
    SimplexCorners(x, y, skew, [&](float weight, int32_t ci, int32_t cj, float dx, float dy) {
        sum += weight * GradCoord(seed, ci, cj, dx, dy);
    });
    return sum * SimplexScale;
}

float FastNoiseLite::SingleCellular(int32_t seed, float x, float y) const {
    const int32_t xr = FastRound(x), yr = FastRound(y);
    float d0 = FLT_MAX, d1 = FLT_MAX;
    int32_t closest = 0;
    const auto& table = Gradients2D();
    // The bounds are compared with != because they may wrap: near INT32_MAX the end is a negative
    // number, and a < test would skip the loop.
    for (int32_t xi = Add(xr, -1); xi != Add(xr, 2); xi = Add(xi, 1))
        for (int32_t yi = Add(yr, -1); yi != Add(yr, 2); yi = Add(yi, 1)) {
            const int32_t h = Hash(seed, MulPrime(xi, PrimeX), MulPrime(yi, PrimeY));
            const size_t k = static_cast<size_t>(h & 254);
            // Vector from the sample to this cell's point, which sits off the lattice point in a
            // hashed direction. A CellularJitter of 0 leaves the points on a regular grid.
            const float vx = (static_cast<float>(xi) - x) + table[k] * CellularJitter * JitterScale;
            const float vy = (static_cast<float>(yi) - y) + table[k + 1] * CellularJitter * JitterScale;
            const float d = vx * vx + vy * vy;
            // Must run before d0 changes, so that a new nearest point pushes the old one into
            // second place. With d0 = 1 and d1 = 4, a d of 2 makes d1 = 2, while a d of 0.5 makes
            // d1 = 1 and then d0 = 0.5.
            d1 = std::max(std::min(d1, d), d0);
            if (d < d0) d0 = d, closest = h;
        }
    if (CellularDistance == CellularDistanceFunction::Euclidean && CellularReturn != CellularReturnType::CellValue) {
        d0 = std::sqrt(d0);
        // Relies on the enum order: Distance2 and everything after it reads d1.
        if (static_cast<int>(CellularReturn) >= static_cast<int>(CellularReturnType::Distance2)) d1 = std::sqrt(d1);
    }
    switch (CellularReturn) {
        case CellularReturnType::CellValue: return static_cast<float>(closest) * ValueScale;
        case CellularReturnType::Distance: return d0 - 1;
        case CellularReturnType::Distance2: return d1 - 1;
        case CellularReturnType::Distance2Add: return (d0 + d1) * 0.5f - 1;
        case CellularReturnType::Distance2Sub: return d1 - d0 - 1;
        case CellularReturnType::Distance2Mul: return d0 * d1 * 0.5f - 1;
        case CellularReturnType::Distance2Div: return d0 / d1 - 1;
    }
    return 0;
}

// Expects coordinates already multiplied by Frequency. A noise type without a case here falls back
// to Perlin.
float FastNoiseLite::GenNoiseSingle(int32_t seed, float x, float y) const {
    switch (Noise) {
        case NoiseType::OpenSimplex2: return SingleSimplex(seed, x, y, F2);
        case NoiseType::OpenSimplex2S: return SingleSimplex(seed, x, y, SkewSecondSimplex);
        case NoiseType::Cellular: return SingleCellular(seed, x, y);
        case NoiseType::ValueCubic: return SingleValueCubic(seed, x, y);
        case NoiseType::Value: return SingleValue(seed, x, y);
        default: return SinglePerlin(seed, x, y);
    }
}

float FastNoiseLite::GetNoise(float x, float y) const {
    x *= Frequency;
    y *= Frequency;
    if (Fractal != FractalType::FBm && Fractal != FractalType::Ridged && Fractal != FractalType::PingPong)
        return GenNoiseSingle(Seed, x, y);
    int32_t seed = Seed;
    float sum = 0, amplitude = 1;
    for (int32_t octave = 0; octave < Octaves; ++octave) {
        const float n = GenNoiseSingle(seed, x, y);
        if (Fractal == FractalType::FBm) {
            sum += n * amplitude;
            // With WeightedStrength 0 the amplitude just shrinks by Gain. With strength 1 and Gain
            // 0.5, n = 0 scales it by 0.25 and n = -1 silences the later octaves. The sum is not
            // normalised: three octaves at Gain 0.5 have amplitudes adding up to 1.75.
            amplitude *= (1 + (std::min(n + 1, 2.0f) * 0.5f - 1) * WeightedStrength) * Gain;
        } else if (Fractal == FractalType::Ridged) {
            // Ridges form where the noise crosses zero: n = 0 gives 1, while n = 1 or -1 gives 0.
            const float g = 1 - std::fabs(n);
            sum += g * g * amplitude;
            amplitude *= (1 + (std::fabs(n) - 1) * WeightedStrength) * Gain;
        } else {
            // With strength 2, n = 0 folds to 0 and adds -1 times the amplitude, while n = -0.5
            // folds to 1 and adds +1 times it.
            const float p = PingPong((n + 1) * PingPongStrength);
            sum += (p - 0.5f) * 2 * amplitude;
            amplitude *= (1 + (p - 1) * WeightedStrength) * Gain;
        }
        // A new seed per octave keeps the layers from repeating the same lattice pattern.
        seed = Add(seed, 1);
        x *= Lacunarity;
        y *= Lacunarity;
    }
    return sum;
}

void FastNoiseLite::SingleDomainWarpSimplexGradient(int32_t seed, float amplitude, float& x, float& y) const {
    float vx = 0, vy = 0;
    const auto& table = Gradients2D();
    SimplexCorners(x * Frequency, y * Frequency, SkewSecondSimplex,
                   [&](float weight, int32_t ci, int32_t cj, float, float) {
                       const size_t v = static_cast<size_t>(Hash(seed, ci, cj) & 63);
                       vx += weight * table[2 * v];
                       vy += weight * table[2 * v + 1];
                   });
    // Frequency only scales the lookup; the displacement is added to the unscaled coordinates.
    x += vx * amplitude;
    y += vy * amplitude;
}

// One gradient-table vector per cell corner, picked by the cellular hash,
// blended with the fade weights of the position inside the cell.
void FastNoiseLite::SingleDomainWarpBasicGrid(int32_t seed, float amplitude, float& x, float& y) const {
    const float px = x * Frequency, py = y * Frequency;
    const int32_t x0 = FastFloor(px), y0 = FastFloor(py);
    const float fx = Fade(px - static_cast<float>(x0)), fy = Fade(py - static_cast<float>(y0));
    const auto& table = Gradients2D();
    auto vector = [&](int32_t xi, int32_t yi) {
        const size_t k = static_cast<size_t>(Hash(seed, MulPrime(xi, PrimeX), MulPrime(yi, PrimeY)) & 254);
        return std::array<float, 2>{table[k], table[k + 1]};
    };
    const auto v00 = vector(x0, y0), v10 = vector(Add(x0, 1), y0);
    const auto v01 = vector(x0, Add(y0, 1)), v11 = vector(Add(x0, 1), Add(y0, 1));
    const float vx = Lerp(Lerp(v00[0], v10[0], fx), Lerp(v01[0], v11[0], fx), fy);
    const float vy = Lerp(Lerp(v00[1], v10[1], fx), Lerp(v01[1], v11[1], fx), fy);
    x += vx * amplitude;
    y += vy * amplitude;
}

void FastNoiseLite::WarpStep(int32_t seed, float amplitude, float& x, float& y) const {
    switch (Warp) {
        case DomainWarpType::OpenSimplex2:
        case DomainWarpType::OpenSimplex2Reduced: SingleDomainWarpSimplexGradient(seed, amplitude, x, y); break;
        case DomainWarpType::BasicGrid: SingleDomainWarpBasicGrid(seed, amplitude, x, y); break;
        default: break;
    }
}

void FastNoiseLite::DomainWarp(float& x, float& y) const {
    if (Fractal != FractalType::FBm && Fractal != FractalType::Ridged && Fractal != FractalType::PingPong) {
        // With the default settings the step is 30 x 0.01 = 0.3 for the basic grid and half that,
        // 0.15, for the simplex warps.
        const float halve = Warp == DomainWarpType::BasicGrid ? 1.0f : 0.5f;
        WarpStep(Seed, WarpAmplitude * Frequency * halve, x, y);
        return;
    }
    int32_t seed = Seed;
    float amplitude = WarpAmplitude * Frequency;
    for (int32_t octave = 0; octave < Octaves; ++octave) {
        WarpStep(seed, amplitude, x, y);
        x *= Lacunarity;
        y *= Lacunarity;
        seed = Add(seed, 1);
        // Gain counts twice, so at 0.5 each octave warps a quarter as far: 0.3, 0.075, 0.01875.
        amplitude *= Gain * Gain;
    }
}

}  // namespace zamo
