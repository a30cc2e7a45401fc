/*
 * Builds a pseudo-random lattice from the seed and reads smooth gradient noise out of it, octave
 * by octave. Noise and Render both go through Turbulence, which scales the point by the base
 * frequencies and sums Noise2 over the octaves. The lattice is constant once built, so one
 * instance serves every pixel and channel of a Render call. Stitching data lives on the stack of
 * Turbulence and has to be doubled together with the coordinates after each octave.
 */
#include "svg/SvgTurbulence.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zamo::svg::SvgTurbulence {

namespace {

constexpr int BSize = 0x100, BMask = 0xff, PerlinN = 0x1000;
// RandQ and RandR are the quotient and remainder of RandM / RandA, which Random relies on: 16807 *
// 127773 + 2836 = 2147483647.
constexpr int64_t RandM = 2147483647, RandA = 16807, RandQ = 127773, RandR = 2836;

// Brings a seed into 1..RandM - 1: 0 becomes 1, -5 becomes 6. A zero would make Random return
// RandM for ever.
int64_t SetupSeed(int64_t seed) {
    if (seed <= 0) seed = -(seed % (RandM - 1)) + 1;
    if (seed > RandM - 1) seed = RandM - 1;
    return seed;
}

// Computes RandA * seed modulo RandM without the full product. Seed 127773 gives 0 - 2836, which
// is negative and so becomes 2147480811.
int64_t Random(int64_t seed) {
    int64_t result = RandA * (seed % RandQ) - RandR * (seed / RandQ);
    if (result <= 0) result += RandM;
    return result;
}

struct Lattice {
    std::array<int, BSize + BSize + 2> Selector{};
    std::array<std::array<std::array<double, 2>, BSize + BSize + 2>, 4> Gradient{};

    // The draws form one sequence, so their order is part of the result: the gradients of all four
    // channels first, then the shuffle.
    explicit Lattice(int64_t seed) {
        seed = SetupSeed(seed);
        int i = 0;
        for (int k = 0; k < 4; ++k) {
            for (i = 0; i < BSize; ++i) {
                Selector[static_cast<size_t>(i)] = i;
                auto& g = Gradient[static_cast<size_t>(k)][static_cast<size_t>(i)];
                for (int j = 0; j < 2; ++j) {
                    seed = Random(seed);
                    g[static_cast<size_t>(j)] = static_cast<double>((seed % (BSize + BSize)) - BSize) / BSize;
                }
                const double s = std::sqrt(g[0] * g[0] + g[1] * g[1]);
                // A zero vector stays zero instead of being divided by its length.
                if (s > 0) g[0] /= s, g[1] /= s;
            }
        }
        // i still holds BSize from the last gradient loop, so the shuffle runs from 255 down to 1.
        while (--i) {
            const int k = Selector[static_cast<size_t>(i)];
            seed = Random(seed);
            const auto j = static_cast<size_t>(seed % BSize);
            Selector[static_cast<size_t>(i)] = Selector[j];
            Selector[j] = k;
        }
        // Repeating the start of the tables lets Noise2 add two indices of up to 255 each without
        // masking the sum again.
        for (i = 0; i < BSize + 2; ++i) {
            Selector[static_cast<size_t>(BSize + i)] = Selector[static_cast<size_t>(i)];
            for (size_t k = 0; k < 4; ++k)
                Gradient[k][static_cast<size_t>(BSize + i)] = Gradient[k][static_cast<size_t>(i)];
        }
    }
};

// The tile in lattice cells, and the first cell past its far edge, shifted by PerlinN like the
// coordinates in Noise2.
struct Stitch {
    int Width = 0, Height = 0, WrapX = 0, WrapY = 0;
};

double SCurve(double t) { return t * t * (3. - 2. * t); }
double Lerp(double t, double a, double b) { return a + t * (b - a); }

double Noise2(const Lattice& l, int channel, double vx, double vy, const Stitch* stitch) {
    // The shift keeps coordinates above -PerlinN positive, so that the cast rounds down: -0.25
    // becomes 4095.75, cell 4095 with fraction 0.75.
    double t = vx + PerlinN;
    // Lattice cells are wrapped by the stitch before they are masked.
    int bx0 = static_cast<int>(t), bx1 = bx0 + 1;
    const double rx0 = t - static_cast<int64_t>(t), rx1 = rx0 - 1.0;
    t = vy + PerlinN;
    int by0 = static_cast<int>(t), by1 = by0 + 1;
    const double ry0 = t - static_cast<int64_t>(t), ry1 = ry0 - 1.0;
    if (stitch) {
        if (bx0 >= stitch->WrapX) bx0 -= stitch->Width;
        if (bx1 >= stitch->WrapX) bx1 -= stitch->Width;
        if (by0 >= stitch->WrapY) by0 -= stitch->Height;
        if (by1 >= stitch->WrapY) by1 -= stitch->Height;
    }
    bx0 &= BMask, bx1 &= BMask, by0 &= BMask, by1 &= BMask;
    const auto at = [&](int index) { return l.Selector[static_cast<size_t>(index)]; };
    const int i = at(bx0), j = at(bx1);
    const int b00 = at(i + by0), b10 = at(j + by0), b01 = at(i + by1), b11 = at(j + by1);
    const double sx = SCurve(rx0), sy = SCurve(ry0);
    const auto& g = l.Gradient[static_cast<size_t>(channel)];
    const auto dot = [&](int b, double rx, double ry) {
        const auto& q = g[static_cast<size_t>(b)];
        return rx * q[0] + ry * q[1];
    };
    const double a = Lerp(sx, dot(b00, rx0, ry0), dot(b10, rx1, ry0));
    const double b = Lerp(sx, dot(b01, rx0, ry1), dot(b11, rx1, ry1));
    return Lerp(sy, a, b);
}

double Turbulence(const Lattice& l, const Settings& s, int channel, double x, double y) {
    double fx = s.BaseFrequencyX, fy = s.BaseFrequencyY;
    Stitch stitch;
    const Stitch* stitching = nullptr;
    if (s.StitchTiles && s.TileWidth > 0 && s.TileHeight > 0) {
        // The frequencies move to the nearest that fit whole periods into
        // the tile.
        const auto fit = [](double f, double size) {
            // For size 100 and frequency 0.034 the candidates are 0.03 and 0.04, and 0.03 is
            // nearer by ratio. Below one period lo is 0, so hi is taken.
            if (f == 0) return f;
            const double lo = std::floor(size * f) / size, hi = std::ceil(size * f) / size;
            return lo > 0 && f / lo < hi / f ? lo : hi;
        };
        fx = fit(fx, s.TileWidth);
        fy = fit(fy, s.TileHeight);
        stitch.Width = static_cast<int>(s.TileWidth * fx + 0.5);
        stitch.WrapX = static_cast<int>(s.TileX * fx + PerlinN + stitch.Width);
        stitch.Height = static_cast<int>(s.TileHeight * fy + 0.5);
        stitch.WrapY = static_cast<int>(s.TileY * fy + PerlinN + stitch.Height);
        stitching = &stitch;
    }
    double sum = 0, vx = x * fx, vy = y * fy, ratio = 1;
    for (int octave = 0; octave < s.NumOctaves; ++octave) {
        const double n = Noise2(l, channel, vx, vy, stitching);
        sum += (s.FractalNoise ? n : std::fabs(n)) / ratio;
        vx *= 2, vy *= 2, ratio *= 2;
        if (stitching) {
            stitch.Width += stitch.Width;
            // The wrap holds PerlinN once, and doubling would count it twice: 4099 becomes 4102
            // for a tile at 0 that grows from 3 to 6 cells.
            stitch.WrapX = 2 * stitch.WrapX - PerlinN;
            stitch.Height += stitch.Height;
            stitch.WrapY = 2 * stitch.WrapY - PerlinN;
        }
    }
    return sum;
}

}  // namespace

// Builds a whole lattice for a single point; loops should share one as Render does.
double Noise(const Settings& settings, int channel, double x, double y) {
    const Lattice lattice(settings.Seed);
    return Turbulence(lattice, settings, channel, x, y);
}

// pixels must hold at least width * height * 4 bytes, rows packed without padding.
void Render(std::span<uint8_t> pixels, int32_t width, int32_t height, int32_t originX, int32_t originY,
            const SvgMatrix& layerToUser, const Settings& settings) {
    const Lattice lattice(settings.Seed);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            const SvgPoint p =
                layerToUser.Apply({static_cast<float>(originX + column), static_cast<float>(originY + row)});
            const size_t i = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 4;
            for (int c = 0; c < 4; ++c) {
                double v = Turbulence(lattice, settings, c, p.X, p.Y);
                // Signed noise is centred on zero, so a sum of 0 becomes 0.5 and is stored as 128.
                if (settings.FractalNoise) v = (v + 1) / 2;
                pixels[i + static_cast<size_t>(c)] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            }
        }
}

}  // namespace zamo::svg::SvgTurbulence
