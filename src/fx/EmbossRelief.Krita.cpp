#include <algorithm>
#include <cmath>

#include "core/Numerics.h"
#include "fx/Edt.h"
#include "fx/EffectGenerators.h"
#include "fx/EmbossRelief.h"
#include "fx/FxHelpers.h"
#include "fx/FxMath.h"
#include "fx/GeneratorSupport.h"

namespace zamo::EmbossRelief {
namespace {

using namespace GeneratorSupport;

// Krita's relief, as measured on squares and discs of its own files: the
// height climbs a pixel a pixel from the edge (the edge pixel at none) up to
// the size, steepened by the depth, and is read a row lower than it lies;
// outside the shape it falls from there a pixel a pixel, the first pixel
// out already a pixel down (so that the rim of an outer bevel or emboss is
// shaded from its first pixel), and reaches a pixel further up and to the
// left.
// Slopes are lit far more steeply than their height says and saturate at
// about 100 levels either way; flat ground inside the relief's reach is
// lit as a highlight of its own whatever the altitude. The higher the light
// stands above 30 degrees, the less steeply and the darker its slopes are
// lit (and the lower, the more steeply).
constexpr float Steepness = 9.0f;
constexpr float SlopeLevel = 0.36f;
constexpr float SlopeGain = 1.1f;
constexpr float LevelFall = 0.1f;
constexpr float GainFall = 0.65f;
constexpr float FlatHighlight = 0.385f;
constexpr float Saturation = 0.392f;

// Outside the shape, the softened lighting read `shift` pixels along the
// row (between pixels linearly, up to the borders).
std::vector<float> TowardTheLight(std::vector<float> lighting, std::span<const uint8_t> mask, int32_t width,
                                  int32_t height, float shift) {
    std::vector<float> moved = lighting;
    for (int32_t y = 0; y < height; ++y) {
        const float* row = lighting.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (mask[i]) continue;
            const float at = std::clamp(static_cast<float>(x) + shift, 0.0f, static_cast<float>(width - 1));
            const int32_t x0 = static_cast<int32_t>(at), x1 = std::min(x0 + 1, width - 1);
            const float t = at - static_cast<float>(x0);
            moved[i] = row[x0] * (1 - t) + row[x1] * t;
        }
    }
    return moved;
}

BevelRasters Relief(std::span<const uint8_t> alpha, int32_t width, int32_t height, const BevelParams& p) {
    const size_t n = static_cast<size_t>(width) * height;
    const std::vector<uint8_t> mask = EffectGenerators::BuildCoverageMask(alpha.first(n), 128);
    const std::vector<float> inside = Roots(Edt::EdtInside(mask, width, height));
    const std::vector<float> outside = Roots(Edt::EdtOutside(mask, width, height));
    // Sizes past the layer, softenings and depths past any Krita offers
    // draw as the largest.
    const float size = std::clamp(Finite(p.Size), 0.0f, 4096.0f);
    const float soften = std::clamp(Finite(p.Soften), 0.0f, 64.0f);
    const bool inner = p.Style == BevelStyle::InnerBevel, outer = p.Style == BevelStyle::OuterBevel;
    const float half = inner || outer ? size : size / 2;
    const float slope =
        (p.Direction == Direction::Up ? 1.0f : -1.0f) * std::clamp(Finite(p.Depth), 0.0f, 1000.0f) / 100.0f;
    std::vector<float> heights(n, 0.0f);
    std::vector<uint8_t> drawn(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const float in = std::min(std::max(inside[i] - 1.0f, 0.0f), half);
        const float out = std::max(half - outside[i], 0.0f);
        float h = 0;
        if (mask[i]) {
            h = inner ? in : outer ? size : p.Style == BevelStyle::PillowEmboss ? half - in : half + in;
            drawn[i] = 1;
        } else if (!inner && outside[i] <= half) {
            h = std::min(out, half);
            drawn[i] = 1;
        }
        heights[i] = h * slope;
    }
    // Outside, the relief reaches a pixel further up and to the left.
    if (!inner)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                if (drawn[i] || mask[i]) continue;
                if ((x + 1 < width && drawn[i + 1] == 1) || (y + 1 < height && drawn[i + width] == 1)) drawn[i] = 2;
            }
    const float a = FxMath::Radians(Finite(p.Angle)), e = FxMath::Radians(Finite(p.Altitude));
    const float lx = std::cos(e) * std::cos(a), ly = -std::sin(a) * std::cos(e), lz = std::sin(e);
    const float rise = lz - 0.5f;
    const float level = SlopeLevel - LevelFall * rise, gain = SlopeGain * (1 - GainFall * rise);
    // Heights read a row lower than they lie; none above the first row or
    // past the borders.
    const auto at = [&](int32_t x, int32_t y) {
        return x < 0 || x >= width || y < 1 || y > height ? 0.0f : heights[static_cast<size_t>(y - 1) * width + x];
    };
    const auto shade = [&](int32_t x, int32_t y) {
        const float gx = (at(x + 1, y) - at(x - 1, y)) / 2, gy = (at(x, y + 1) - at(x, y - 1)) / 2;
        if (gx == 0 && gy == 0) return FlatHighlight;
        const float nx = -Steepness * gx, ny = -Steepness * gy;
        const float lit = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1);
        return std::clamp(level + gain * (lit - lz), -Saturation, Saturation);
    };
    // Softening blurs the lighting, not the heights: highlight and shadow
    // run into each other across the ridges, and at the rim they meet the
    // ground around the relief, lit as a flat highlight around an inner
    // bevel (so its shadow fades there and its highlight holds) and not at
    // all around the others. An inner bevel is lit a row below the shape
    // too, where the heights read a row lower still reach, so that its
    // lower rim holds its shadow. The blur is a sampled Gaussian (as
    // Krita's glows are), its sigma 0.3 of a pixel for each of the
    // softening's and 0.3 more. Outside the shape the
    // softened lighting lies toward the light along the rows, by 0.1 of a
    // pixel for each of the softening's (measured on outer bevels and
    // embosses softened by 2 to 12, lit from either side).
    std::vector<float> softened;
    if (soften > 0) {
        softened.assign(n, inner ? FlatHighlight : 0.0f);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (drawn[static_cast<size_t>(y) * width + x] ||
                    (inner && y > 0 && drawn[static_cast<size_t>(y - 1) * width + x]))
                    softened[static_cast<size_t>(y) * width + x] = shade(x, y);
        softened = FxHelpers::SampledGaussianBlurF32(softened, width, height, 0.3f * (soften + 1));
        if (!inner)
            softened = TowardTheLight(std::move(softened), mask, width, height, (lx < 0 ? 0.1f : -0.1f) * soften);
    }
    BevelRasters rasters{std::vector<uint8_t>(n * 4, 0), std::vector<uint8_t>(n * 4, 0)};
    const PixelRect window = p.Within ? p.Within->ClampTo(width, height) : PixelRect{0, 0, width, height};
    for (int32_t y = window.Y0; y < window.Y1; ++y)
        for (int32_t x = window.X0; x < window.X1; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (!drawn[i]) continue;
            const float v = soften > 0 ? softened[i] : shade(x, y);
            const Rgba& color = v > 0 ? p.HighlightColor : p.ShadowColor;
            uint8_t* px = (v > 0 ? rasters.first : rasters.second).data() + 4 * i;
            px[0] = color[0], px[1] = color[1], px[2] = color[2];
            px[3] = RoundToByte(255 * std::abs(v));
        }
    return rasters;
}

// Whether any pixel of the mask's border rows and columns is covered.
bool ReachesBorder(std::span<const uint8_t> alpha, int32_t width, int32_t height) {
    const auto covered = [&](int32_t x, int32_t y) { return alpha[static_cast<size_t>(y) * width + x] >= 128; };
    for (int32_t x = 0; x < width; ++x)
        if (covered(x, 0) || covered(x, height - 1)) return true;
    for (int32_t y = 0; y < height; ++y)
        if (covered(0, y) || covered(width - 1, y)) return true;
    return false;
}

}  // namespace

BevelRasters GenerateKritaBevel(std::span<const uint8_t> alpha, int32_t width, int32_t height, const BevelParams& p) {
    const size_t n = CheckedMask(alpha, width, height);
    if (n == 0 || !ReachesBorder(alpha, width, height)) return Relief(alpha, width, height, p);
    // Krita bevels a layer along its own bounds too (one that fills the
    // canvas along the canvas's edges): past them lies clear ground, as far
    // as the relief and its softened lighting read.
    const int32_t m = static_cast<int32_t>(std::ceil(1.5f * std::clamp(Finite(p.Soften), 0.0f, 64.0f))) + 3;
    const int32_t pw = width + 2 * m, ph = height + 2 * m;
    std::vector<uint8_t> padded(static_cast<size_t>(pw) * ph, 0);
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(alpha.begin() + static_cast<ptrdiff_t>(y) * width, width,
                    padded.begin() + static_cast<ptrdiff_t>(y + m) * pw + m);
    BevelParams q = p;
    const PixelRect window = p.Within ? p.Within->ClampTo(width, height) : PixelRect{0, 0, width, height};
    q.Within = PixelRect{window.X0 + m, window.Y0 + m, window.X1 + m, window.Y1 + m};
    const BevelRasters drawn = Relief(padded, pw, ph, q);
    BevelRasters rasters{std::vector<uint8_t>(n * 4), std::vector<uint8_t>(n * 4)};
    for (int32_t y = 0; y < height; ++y) {
        const size_t from = (static_cast<size_t>(y + m) * pw + m) * 4, to = static_cast<size_t>(y) * width * 4;
        std::copy_n(drawn.first.begin() + static_cast<ptrdiff_t>(from), width * 4,
                    rasters.first.begin() + static_cast<ptrdiff_t>(to));
        std::copy_n(drawn.second.begin() + static_cast<ptrdiff_t>(from), width * 4,
                    rasters.second.begin() + static_cast<ptrdiff_t>(to));
    }
    return rasters;
}

}  // namespace zamo::EmbossRelief
