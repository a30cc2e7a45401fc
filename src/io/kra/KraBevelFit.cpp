#include "io/kra/KraBevelFit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "io/kra/KraEffectFit.h"

namespace zamo::kra::KraBevelFit {
namespace {

using Bytes = std::vector<uint8_t>;

// The largest size Krita's relief was measured at: past it the model
// strays (an emboss of size 41 on text lies twice as far from Krita's).
constexpr float MaxSize = 20;
// The farthest an outer bevel or an emboss is drawn out from the layer.
constexpr float MaxReach = 256;

class Fit {
public:
    Fit(const LayerEffect& bevel, KraEffectFit::Canvas canvas) : bevel_(bevel), canvas_(std::move(canvas)) {
        own_ = KraEffectFit::Drawn(canvas_, bevel_.CloneWithAngle(bevel_.Angle()));
    }

    // How far Krita's relief of r lies from ours, over white: first the
    // pixels off by more than 8 levels, then the levels they are off by.
    KraEffectFit::Cost Cost(const Relief& r) const {
        auto e = bevel_.CloneWithAngle(bevel_.Angle());
        e->SetSize(r.Size), e->SetDepth(r.Depth), e->SetSoften(r.Soften), e->SetAltitude(r.Altitude);
        e->SetHighlightOpacity(r.HighlightOpacity), e->SetShadowOpacity(r.ShadowOpacity);
        e->SetKritaBevel(true);
        return KraEffectFit::Apart(KraEffectFit::Drawn(canvas_, std::move(e)), own_);
    }

private:
    const LayerEffect& bevel_;
    KraEffectFit::Canvas canvas_;
    Bytes own_;
};

}  // namespace

Relief Of(const LayerEffect& bevel) {
    return {bevel.Size(),         bevel.Depth(), bevel.Soften(), bevel.Altitude(), bevel.HighlightOpacity(),
            bevel.ShadowOpacity()};
}

std::optional<Relief> AsKritaDraws(const LayerEffect& bevel, std::span<const uint8_t> rgba, int32_t width,
                                   int32_t height) {
    if (bevel.Kind() != "BevelEmboss" || !bevel.Enabled() || bevel.KritaBevel() || bevel.UseTexture() ||
        bevel.Style() == BevelStyle::StrokeEmboss || width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * height * 4)
        return std::nullopt;
    const Relief own = Of(bevel);
    if (!(own.Size <= MaxSize) || !std::isfinite(own.Soften)) return std::nullopt;
    const bool inner = bevel.Style() == BevelStyle::InnerBevel;
    const float reach = std::clamp(own.Size + own.Soften, 0.0f, MaxReach);
    const int32_t margin = inner ? 2 : static_cast<int32_t>(std::ceil(reach)) + 2;
    std::optional<KraEffectFit::Canvas> canvas = KraEffectFit::Framed(rgba, width, height, margin);
    if (!canvas) return std::nullopt;
    const Fit fit(bevel, std::move(*canvas));

    // The bevel keeps its size and softening (the shape of its relief);
    // each lighting parameter in turn goes over its steps, from the bevel's
    // own, until none moves. Opacities go in quarters, then in twentieths
    // about the nearest quarter.
    Relief best = own;
    KraEffectFit::Cost bestCost = fit.Cost(best);
    bool moved = false;
    const auto tryValue = [&](float Relief::*field, float v) {
        Relief r = best;
        r.*field = std::clamp(v, 0.0f, field == &Relief::Depth ? 1000.0f : field == &Relief::Altitude ? 90.0f : 1.0f);
        if (r == best) return;
        if (const auto cost = fit.Cost(r); cost < bestCost) best = r, bestCost = cost, moved = true;
    };
    const std::vector<float> depths{1, 10, 25, 50, 75, 100, 150, 200, 300, 500, 1000},
        altitudes = KraEffectFit::Steps(10, 90, 8), quarters = KraEffectFit::Steps(0, 1, 4);
    for (int round = 0; round < 4; ++round) {
        moved = false;
        for (const float v : depths) tryValue(&Relief::Depth, v);
        for (const float v : altitudes) tryValue(&Relief::Altitude, v);
        for (float Relief::*field : {&Relief::HighlightOpacity, &Relief::ShadowOpacity}) {
            for (const float v : quarters) tryValue(field, v);
            const float at = best.*field;
            for (const int k : {-2, -1, 1, 2}) tryValue(field, (std::round(at * 20) + static_cast<float>(k)) / 20);
        }
        if (!moved) break;
    }
    return best;
}

}  // namespace zamo::kra::KraBevelFit
