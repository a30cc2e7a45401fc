#include "io/kra/KraTextEdges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "composite/CompositeOps.h"

namespace zamo::kra::KraTextEdges {
namespace {

using Bytes = std::vector<uint8_t>;

// The canvas with the layer alone drawn over `beneath`.
Bytes DrawnOver(const Layer& layer, std::span<const uint8_t> beneath, int32_t width, int32_t height) {
    Bytes out(beneath.begin(), beneath.end());
    CompositeOps::CompositeTiledIntoRangeCore({Layer::CloneLayer(layer)}, {}, width, height, 0, 0, width, height, out,
                                              0, 1);
    return out;
}

// The layer mixing plainly, its pixels' alphas those given.
std::shared_ptr<Layer> Plain(const Layer& layer, const Bytes& alphas) {
    auto plain = Layer::CloneLayer(layer);
    plain->TextEdgeGamma = 1;
    for (size_t i = 0; i < alphas.size(); ++i) plain->Pixels[i * 4 + 3] = alphas[i];
    plain->MarkContentChanged();
    plain->EffectCache.Invalidate();
    return plain;
}

}  // namespace

std::optional<Bytes> AsKritaMixes(const Layer& layer, std::span<const uint8_t> beneath, int32_t width, int32_t height) {
    if (layer.Type != LayerType::Text || layer.TextEdgeGamma == 1.0f || !std::isfinite(layer.TextEdgeGamma) ||
        layer.ClippingMask || !layer.Visible || width <= 0 || height <= 0)
        return std::nullopt;
    const size_t count = static_cast<size_t>(layer.Width) * layer.Height;
    if (layer.Pixels.size() != count * 4 || beneath.size() != static_cast<size_t>(width) * height * 4)
        return std::nullopt;
    auto own = Layer::CloneLayer(layer);
    own->ParentId.reset();
    Bytes alphas(count);
    for (size_t i = 0; i < count; ++i) alphas[i] = layer.Pixels[i * 4 + 3];
    const Bytes target = DrawnOver(*own, beneath, width, height);
    // Each partly covered pixel's mix is taken as running straight with its
    // alpha, at the slope between the plain mix at its alpha and at half.
    Bytes halved = alphas;
    for (uint8_t& a : halved)
        if (a > 0 && a < 255) a /= 2;
    const Bytes whole = DrawnOver(*Plain(*own, alphas), beneath, width, height);
    const Bytes half = DrawnOver(*Plain(*own, halved), beneath, width, height);
    const auto [ox, oy] = layer.CanvasOrigin();
    Bytes fitted = alphas;
    bool changed = false;
    for (size_t i = 0; i < count; ++i) {
        const int a = alphas[i], b = halved[i];
        if (a == 0 || a == 255 || a == b) continue;
        const int64_t x = ox + static_cast<int64_t>(i % layer.Width), y = oy + static_cast<int64_t>(i / layer.Width);
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const size_t at = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
        if (target[at + 3] != 255 || whole[at + 3] != 255 || half[at + 3] != 255) continue;
        double slope[3], miss[3];
        for (size_t c = 0; c < 3; ++c) {
            slope[c] = (static_cast<double>(whole[at + c]) - half[at + c]) / (a - b);
            miss[c] = static_cast<double>(whole[at + c]) - target[at + c];
        }
        const auto worst = [&](int alpha) {
            double w = 0;
            for (size_t c = 0; c < 3; ++c) w = std::max(w, std::abs(miss[c] + (alpha - a) * slope[c]));
            return w;
        };
        // The alpha whose worst channel lies nearest, by half a level at
        // least, the nearest to its own among those as near; a partly
        // covered pixel stays partly covered.
        int best = a;
        double least = worst(a);
        for (int alpha = 1; alpha < 255; ++alpha) {
            const double w = worst(alpha);
            if (w < least - 0.5 || (w < least + 1e-9 && std::abs(alpha - a) < std::abs(best - a)))
                best = alpha, least = w;
        }
        if (best == a) continue;
        fitted[i] = static_cast<uint8_t>(best);
        changed = true;
    }
    if (!changed) return std::nullopt;
    Bytes pixels = layer.Pixels;
    for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = fitted[i];
    return pixels;
}

}  // namespace zamo::kra::KraTextEdges
