#include "io/psd/PsdTextEdges.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "composite/CompositePlan.h"
#include "core/Numerics.h"
#include "document/LayerEffect.h"

namespace zamo::psd::PsdTextEdges {
namespace {

// Whether the layer's merged pixels show its own colour at its own alpha:
// no effect draws over its content.
bool ShowsItsOwnColour(const Layer& layer) {
    if (layer.Type != LayerType::Text || !layer.Visible || layer.BlendMode != BlendMode::Normal ||
        layer.Opacity < 0.999f || layer.FillOpacity < 0.999f || layer.ClippingMask)
        return false;
    return std::none_of(layer.Effects.begin(), layer.Effects.end(), [](const auto& e) {
        if (!e || !e->Enabled()) return false;
        const std::string& kind = e->Kind();
        if (kind == "DropShadow" || kind == "OuterGlow") return false;
        return kind != "Stroke" || e->Position() != StrokePosition::Outside;
    });
}

// The misses of the two mixes summed over the edge pixels weighed, and on
// how many of them the gamma mix came nearer the merged colour.
struct Errors {
    double Plain = 0;
    double Gamma = 0;
    int64_t GammaNearer = 0;
    int64_t Count = 0;
};

// The worst channel's distance of the merged colour from the source mixed
// over the backdrop at gamma g (channels 0..1).
double Miss(const uint8_t* source, float a, const uint8_t* backdrop, const uint8_t* merged, double g) {
    double worst = 0;
    for (int c = 0; c < 3; ++c) {
        const double s = std::pow(source[c] / 255.0, g), b = std::pow(backdrop[c] / 255.0, g);
        const double mixed = std::pow(a * s + (1.0 - a) * b, 1.0 / g) * 255.0;
        worst = std::max(worst, std::abs(mixed - merged[c]));
    }
    return worst;
}

void Measure(const Layer& layer, std::span<const uint8_t> merged, int32_t width, int32_t height, int32_t top,
             Errors& errors) {
    const auto w = static_cast<int64_t>(layer.Width), h = static_cast<int64_t>(layer.Height);
    if (layer.Pixels.size() < static_cast<size_t>(w * h * 4)) return;
    const CompositeRows::Origin origin = CompositeRows::LayerOrigin(layer);
    auto alphaAt = [&](int64_t x, int64_t y) -> int {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return layer.Pixels[static_cast<size_t>((y * w + x) * 4 + 3)];
    };
    auto mergedAt = [&](int64_t x, int64_t y) -> const uint8_t* {
        const int64_t cx = x + origin.X, cy = y + origin.Y - top;
        if (cx < 0 || cy < 0 || cx >= width || cy >= height) return nullptr;
        const uint8_t* p = merged.data() + static_cast<size_t>((cy * width + cx) * 4);
        return p[3] == 255 ? p : nullptr;
    };
    constexpr std::array<std::array<int, 2>, 4> Beside{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const uint8_t* px = layer.Pixels.data() + static_cast<size_t>((y * w + x) * 4);
            // Half-covered pixels tell the two mixes apart best.
            if (px[3] < 64 || px[3] > 191) continue;
            const uint8_t* at = mergedAt(x, y);
            if (!at) continue;
            for (const auto& [dx, dy] : Beside) {
                if (alphaAt(x + dx, y + dy) != 0) continue;
                const uint8_t* beside = mergedAt(x + dx, y + dy);
                if (!beside) continue;
                const float a = ByteToUnit(px[3]);
                const double plain = Miss(px, a, beside, at, 1.0), gamma = Miss(px, a, beside, at, AuthoringTextGamma);
                errors.Plain += plain;
                errors.Gamma += gamma;
                errors.GammaNearer += gamma < plain;
                ++errors.Count;
                break;
            }
        }
}

}  // namespace

float MeasureEdgeGamma(const LayerList& layers, std::span<const uint8_t> merged, int32_t width, int32_t height,
                       int32_t top) {
    if (width <= 0 || height <= 0 || merged.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return 1.0f;
    Errors errors;
    for (const auto& layer : layers)
        if (layer && ShowsItsOwnColour(*layer)) Measure(*layer, merged, width, height, top, errors);
    // A few dozen pixels settle it: over a flat backdrop the true mix misses
    // by the merged image's rounding, the other by tens of levels. Where the
    // pixel beside is no fair stand-in for the backdrop (a translucent or
    // banded stroke behind the type) both mixes miss by much, and a few such
    // pixels can outweigh the rest in the sums: the gamma mix also wins where
    // it comes nearer on three in four pixels.
    constexpr int64_t Enough = 16;
    if (errors.Count < Enough) return 1.0f;
    const bool farBetter = errors.Gamma * 2.0 < errors.Plain;
    const bool mostlyNearer = errors.GammaNearer * 4 >= errors.Count * 3;
    return farBetter || mostlyNearer ? AuthoringTextGamma : 1.0f;
}

}  // namespace zamo::psd::PsdTextEdges
