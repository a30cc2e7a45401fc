#include "io/kra/KraBevelFit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "io/kra/KraEffectFit.h"

namespace zamo::kra::KraBevelFit {
namespace {

using Bytes = std::vector<uint8_t>;

// The largest size whose relief Krita draws nearest ours at that size: past
// it (an emboss of size 41 on text) Krita draws nearer at a smaller size,
// softened, so a larger bevel's size and softening are fitted too. Its
// altitude stays its own: past this size the model of Krita's relief
// strays from Krita's away from 30 degrees (an emboss of size 32 on text
// lit from 70 degrees lies 16,567 pixels from Krita's drawing, from 30
// degrees 2,080).
constexpr float MaxSize = 20;
// The farthest an outer bevel or an emboss is drawn out from the layer.
constexpr float MaxReach = 256;
// The largest softening the fit gives a large bevel, and its least depth
// (the model strays at smaller depths too: at 10 % the emboss lay 16,184
// pixels from Krita's drawing).
constexpr float MaxSoften = 16;
constexpr float MinLargeDepth = 75;

class Fit {
public:
    Fit(const LayerEffect& bevel, KraEffectFit::Canvas canvas, const Rgba& backdrop)
        : bevel_(bevel), canvas_(std::move(canvas)), backdrop_(backdrop) {
        own_ = KraEffectFit::Drawn(canvas_, bevel_.CloneWithAngle(bevel_.Angle()));
    }

    // How far Krita's relief of r lies from ours over the backdrop: first the
    // pixels off by more than 8 levels, then the levels they are off by.
    KraEffectFit::Cost Cost(const Relief& r) const {
        auto e = bevel_.CloneWithAngle(bevel_.Angle());
        e->SetSize(r.Size), e->SetDepth(r.Depth), e->SetSoften(r.Soften), e->SetAltitude(r.Altitude);
        e->SetHighlightOpacity(r.HighlightOpacity), e->SetShadowOpacity(r.ShadowOpacity);
        e->SetKritaBevel(true);
        return KraEffectFit::Apart(KraEffectFit::Drawn(canvas_, std::move(e)), own_, backdrop_);
    }

private:
    const LayerEffect& bevel_;
    KraEffectFit::Canvas canvas_;
    Rgba backdrop_;
    Bytes own_;
};

}  // namespace

Relief Of(const LayerEffect& bevel) {
    return {bevel.Size(),         bevel.Depth(), bevel.Soften(), bevel.Altitude(), bevel.HighlightOpacity(),
            bevel.ShadowOpacity()};
}

std::optional<Relief> AsKritaDraws(const LayerEffect& bevel, std::span<const uint8_t> rgba, int32_t width,
                                   int32_t height, const Rgba& backdrop) {
    if (bevel.Kind() != "BevelEmboss" || !bevel.Enabled() || bevel.KritaBevel() || bevel.UseTexture() ||
        bevel.Style() == BevelStyle::StrokeEmboss || width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * height * 4)
        return std::nullopt;
    const Relief own = Of(bevel);
    if (!std::isfinite(own.Size) || !std::isfinite(own.Soften)) return std::nullopt;
    const bool large = own.Size > MaxSize;
    const bool inner = bevel.Style() == BevelStyle::InnerBevel;
    const float reach = std::clamp(own.Size + std::max(own.Soften, large ? MaxSoften : 0.0f), 0.0f, MaxReach);
    const int32_t margin = inner ? 2 : static_cast<int32_t>(std::ceil(reach)) + 2;
    std::optional<KraEffectFit::Canvas> canvas = KraEffectFit::Framed(rgba, width, height, margin);
    if (!canvas) return std::nullopt;
    const Fit fit(bevel, std::move(*canvas), backdrop);

    // A bevel up to MaxSize keeps its size and softening (the shape of its
    // relief); each parameter in turn goes over its steps, from the bevel's
    // own, until none moves. Opacities go in quarters, then in twentieths
    // about the nearest quarter.
    Relief best = own;
    KraEffectFit::Cost bestCost = fit.Cost(best);
    bool moved = false;
    const auto tryValue = [&](float Relief::*field, float v) {
        Relief r = best;
        const bool relief = field == &Relief::Size || field == &Relief::Soften;
        r.*field = relief ? v
                          : std::clamp(v, 0.0f,
                                       field == &Relief::Depth      ? 1000.0f
                                       : field == &Relief::Altitude ? 90.0f
                                                                    : 1.0f);
        if (r == best) return;
        if (const auto cost = fit.Cost(r); cost < bestCost) best = r, bestCost = cost, moved = true;
    };
    const std::vector<float> depths{1, 10, 25, 50, 75, 100, 150, 200, 300, 500, 1000},
        altitudes = KraEffectFit::Steps(10, 90, 8), quarters = KraEffectFit::Steps(0, 1, 4);
    std::vector<float> sizes = KraEffectFit::Steps(own.Size / 2, own.Size, 5),
                       softenings = KraEffectFit::Steps(0, MaxSoften, 4);
    for (float& v : sizes) v = std::round(v);
    for (int round = 0; round < 4; ++round) {
        moved = false;
        if (large) {
            for (const float v : sizes) tryValue(&Relief::Size, v);
            for (const float v : softenings) tryValue(&Relief::Soften, v);
        }
        for (const float v : depths)
            if (!large || v >= MinLargeDepth) tryValue(&Relief::Depth, v);
        if (!large)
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
