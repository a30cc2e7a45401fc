#include "io/kra/KraBevelFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "fx/EffectPipeline.h"

namespace zamo::kra::KraBevelFit {
namespace {

using Bytes = std::vector<uint8_t>;

// The largest layer the fit draws on, in pixels (with its margin).
constexpr int64_t MaxPixels = int64_t{1} << 17;
// The largest size Krita's relief was measured at: past it the model
// strays (an emboss of size 41 on text lies twice as far from Krita's).
constexpr float MaxSize = 20;
// The farthest an outer bevel or an emboss is drawn out from the layer.
constexpr float MaxReach = 256;

uint8_t OverWhite(const uint8_t* px, int c) {
    return static_cast<uint8_t>((px[c] * px[3] + 255 * (255 - px[3]) + 127) / 255);
}

// The layer's pixels within the box of those with some alpha, with a clear
// margin around them: Krita's relief meets the edge of the pixels there.
struct Canvas {
    Bytes Pixels;
    int32_t Width = 0, Height = 0;
};

std::optional<Canvas> Framed(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t margin) {
    int32_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3])
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    if (x0 >= x1) return std::nullopt;
    Canvas c;
    c.Width = x1 - x0 + 2 * margin, c.Height = y1 - y0 + 2 * margin;
    if (int64_t{c.Width} * c.Height > MaxPixels) return std::nullopt;
    c.Pixels.assign(static_cast<size_t>(c.Width) * c.Height * 4, 0);
    for (int32_t y = y0; y < y1; ++y)
        std::copy_n(rgba.begin() + (static_cast<ptrdiff_t>(y) * width + x0) * 4, (x1 - x0) * 4,
                    c.Pixels.begin() + (static_cast<ptrdiff_t>(y - y0 + margin) * c.Width + margin) * 4);
    return c;
}

class Fit {
public:
    Fit(const LayerEffect& bevel, Canvas canvas) : bevel_(bevel), canvas_(std::move(canvas)) {
        own_ = Drawn(bevel_.CloneWithAngle(bevel_.Angle()));
    }

    // How far Krita's relief of r lies from ours, over white: first the
    // pixels off by more than 8 levels, then the levels they are off by.
    std::pair<int64_t, int64_t> Cost(const Relief& r) const {
        auto e = bevel_.CloneWithAngle(bevel_.Angle());
        e->SetSize(r.Size), e->SetDepth(r.Depth), e->SetSoften(r.Soften), e->SetAltitude(r.Altitude);
        e->SetHighlightOpacity(r.HighlightOpacity), e->SetShadowOpacity(r.ShadowOpacity);
        e->SetKritaBevel(true);
        const Bytes krita = Drawn(std::move(e));
        int64_t far = 0, levels = 0;
        for (size_t i = 0; i < krita.size(); i += 4) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(OverWhite(&krita[i], c) - OverWhite(&own_[i], c));
                levels += d, worst = std::max(worst, d);
            }
            far += worst > 8;
        }
        return {far, levels};
    }

private:
    Bytes Drawn(std::shared_ptr<LayerEffect> effect) const {
        const EffectList effects{std::move(effect)};
        return EffectPipeline::ApplyLayerEffectsExpanded(canvas_.Pixels, canvas_.Width, canvas_.Height, effects, {},
                                                         LayerFill(1.0f), std::nullopt, false, nullptr);
    }

    const LayerEffect& bevel_;
    Canvas canvas_;
    Bytes own_;
};

// from, from + step, ... up to to, in count steps.
std::vector<float> Steps(float from, float to, int count) {
    std::vector<float> values;
    for (int k = 0; k <= count; ++k) values.push_back(from + (to - from) * static_cast<float>(k) / count);
    return values;
}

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
    std::optional<Canvas> canvas = Framed(rgba.first(static_cast<size_t>(width) * height * 4), width, height, margin);
    if (!canvas) return std::nullopt;
    const Fit fit(bevel, std::move(*canvas));

    // The bevel keeps its size and softening (the shape of its relief);
    // each lighting parameter in turn goes over its steps, from the bevel's
    // own, until none moves. Opacities go in quarters, then in twentieths
    // about the nearest quarter.
    Relief best = own;
    std::pair<int64_t, int64_t> bestCost = fit.Cost(best);
    bool moved = false;
    const auto tryValue = [&](float Relief::*field, float v) {
        Relief r = best;
        r.*field = std::clamp(v, 0.0f, field == &Relief::Depth ? 1000.0f : field == &Relief::Altitude ? 90.0f : 1.0f);
        if (r == best) return;
        if (const auto cost = fit.Cost(r); cost < bestCost) best = r, bestCost = cost, moved = true;
    };
    const std::vector<float> depths{1, 10, 25, 50, 75, 100, 150, 200, 300, 500, 1000}, altitudes = Steps(10, 90, 8),
                                                                                       quarters = Steps(0, 1, 4);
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
