#include "io/kra/KraGlowFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "fx/EffectGenerators.h"
#include "fx/EffectPipeline.h"
#include "fx/KritaEffectSizes.h"
#include "fx/NoiseGradient.h"
#include "io/kra/KraEffectFit.h"
#include "io/kra/KraLayerStyles.h"

namespace zamo::kra::KraGlowFit {
namespace {

using Bytes = std::vector<uint8_t>;

// The largest size Krita takes.
constexpr float MaxSize = 250;
// The pixels the search may draw in all, a gradient glow's counting four
// times (its colours are sampled for each pixel, twice): a save never
// stalls on a glow, whatever its layer's size (a glow takes 0.1 to 0.75 s
// on one core).
constexpr int64_t Budget = int64_t{1} << 21;
// How far a drawing lies from ours, its far pixels and its levels off each
// weighed by how much of the tolerance a file is held to (1 % of the pixels
// far, 2 levels apart in the mean of the channels) they take: a far pixel
// counts as 600 levels. Fewest far pixels alone would take glows whose
// strength starts over in rings, 12 levels apart, over one 2 levels apart
// with a few more pixels far.
double Weighed(const KraEffectFit::Cost& cost) { return 600.0 * static_cast<double>(cost.first) + cost.second; }

// The places a gradient given to Krita holds stops at: its colours run
// straight between them.
constexpr int Places = 16;

bool IsInner(const LayerEffect& glow) { return glow.Kind() == "InnerGlow"; }

bool HasGradient(const LayerEffect& glow) { return glow.Gradient() && glow.Gradient()->HasColors(); }

// Whether the stops of the glow's gradient can move (a noise gradient has
// none).
bool HasStops(const LayerEffect& glow) {
    return HasGradient(glow) && !glow.Gradient()->Noise && !glow.Gradient()->ColorStops.empty();
}

// A grey ramp in many stops: the grey a pixel is drawn in tells where along
// a gradient it lies.
const GradientDef& Ramp() {
    static const GradientDef ramp = [] {
        GradientDef g;
        for (uint32_t k = 0; k <= 8; ++k) {
            const auto grey = static_cast<uint8_t>(std::lround(255.0 * k / 8));
            g.ColorStops.push_back({k * 512, {grey, grey, grey, 255}});
        }
        g.TransparencyStops = {{0, 255}, {4096, 255}};
        return g;
    }();
    return ramp;
}

// The ramp fading by a level: Krita draws a glow of a gradient that is not
// opaque throughout by the gradient alone, so that each pixel's grey tells
// its place in that drawing.
const GradientDef& FadingRamp() {
    static const GradientDef ramp = [] {
        GradientDef g = Ramp();
        g.TransparencyStops = {{0, 255}, {4096, 254}};
        return g;
    }();
    return ramp;
}

// Where along the ramp each grey lies, 0..1.
const std::array<float, 256>& PlaceOfGrey() {
    static const std::array<float, 256> places = [] {
        std::array<double, 256> sum{}, count{};
        const GradientPtr sampling = NoiseGradient::ForSampling(Ramp());
        for (int t = 0; t <= 4096; ++t) {
            const uint8_t grey = EffectGenerators::SampleGradient(*sampling, static_cast<float>(t) / 4096)[0];
            sum[grey] += t / 4096.0, count[grey] += 1;
        }
        std::array<float, 256> out{};
        int last = -1;
        for (int g = 0; g < 256; ++g) {
            if (count[g] == 0) continue;
            out[g] = static_cast<float>(sum[g] / count[g]);
            for (int k = last + 1; k < g; ++k)
                out[k] = last < 0 ? out[g] : out[last] + (out[g] - out[last]) * (k - last) / (g - last);
            last = g;
        }
        for (int k = last + 1; k < 256; ++k) out[k] = last < 0 ? 0.0f : out[last];
        return out;
    }();
    return places;
}

// Where along its gradient each pixel of a glow lies and how strong it is.
struct Placed {
    std::vector<float> Place;
    Bytes Strength;
};

Bytes AlphaOf(const KraEffectFit::Canvas& canvas) {
    Bytes alpha(static_cast<size_t>(canvas.Width) * canvas.Height);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = canvas.Pixels[4 * i + 3];
    return alpha;
}

Placed PlacedOf(const KraEffectFit::Canvas& canvas, const LayerEffect& glow, const GradientDef& ramp = Ramp()) {
    const size_t n = static_cast<size_t>(canvas.Width) * canvas.Height;
    const Bytes alpha = AlphaOf(canvas);
    EffectGenerators::GlowParams params = EffectPipeline::GlowParamsOf(glow, IsInner(glow));
    params.Gradient = &ramp;
    const Bytes drawn = EffectGenerators::GenerateGlow(alpha, canvas.Width, canvas.Height, {0, 0, 0, 255}, params);
    Placed placed{std::vector<float>(n), Bytes(n)};
    for (size_t i = 0; i < n; ++i) placed.Place[i] = PlaceOfGrey()[drawn[4 * i]], placed.Strength[i] = drawn[4 * i + 3];
    return placed;
}

// The gradient that, run straight from stop to stop where Krita's glow
// places its pixels, gives each the colour ours gives it: at each of the
// places, our gradient where our glow places the pixels Krita's places
// there (weighed by how strong both are).
GradientPtr Moved(const GradientDef& own, const Placed& ours, const Placed& krita) {
    std::array<double, Places + 1> sum{}, weight{};
    for (size_t i = 0; i < ours.Place.size(); ++i) {
        const double w = static_cast<double>(ours.Strength[i]) * krita.Strength[i];
        if (w == 0) continue;
        const auto at = static_cast<size_t>(std::lround(std::clamp(krita.Place[i], 0.0f, 1.0f) * Places));
        sum[at] += w * ours.Place[i], weight[at] += w;
    }
    std::array<float, Places + 1> along{};
    int last = -1;
    for (int k = 0; k <= Places; ++k) {
        if (weight[k] == 0) continue;
        along[k] = static_cast<float>(sum[k] / weight[k]);
        for (int j = last + 1; j < k; ++j)
            along[j] = last < 0 ? along[k] : along[last] + (along[k] - along[last]) * (j - last) / (k - last);
        last = k;
    }
    if (last < 0) return nullptr;
    for (int j = last + 1; j <= Places; ++j) along[j] = along[last];
    const GradientPtr sampling = NoiseGradient::ForSampling(own);
    GradientDef moved = own;
    moved.ColorStops.clear(), moved.TransparencyStops.clear();
    moved.ColorStopMidpoints.clear(), moved.TransparencyStopMidpoints.clear();
    const bool opaque = std::all_of(own.TransparencyStops.begin(), own.TransparencyStops.end(),
                                    [](const GradientTransparencyStop& s) { return s.Opacity == 255; });
    for (int k = 0; k <= Places; ++k) {
        const auto location = static_cast<uint32_t>(k * 4096 / Places);
        moved.ColorStops.push_back({location, EffectGenerators::SampleGradient(*sampling, along[k])});
        if (!opaque)
            moved.TransparencyStops.push_back(
                {location, EffectGenerators::SampleGradientTransparency(*sampling, along[k])});
    }
    return std::make_shared<const GradientDef>(std::move(moved));
}

// Whether Krita is given the glow as a gradient whose opacity carries its
// strength where that comes closer: an inner glow of one colour or of a
// gradient with stops, and an outer glow of one colour.
// (Outer gradient glows so drawn by Krita lay further from ours than the
// model has them: at sizes 12 and 20 by 3 and 18 % more pixels far.)
bool Fades(const LayerEffect& glow) {
    return IsInner(glow) ? !HasGradient(glow) || HasStops(glow) : !HasGradient(glow);
}

// The gradient that, its opacity carrying the strength, gives each pixel of
// Krita's glow, where it places it, the colour and strength our glow gives
// it (on average over the pixels Krita places there, those the layer hides
// left out); clear at its end, which Krita draws where its softer glow does
// not reach.
GradientPtr Faded(std::span<const uint8_t> ours, std::span<const uint8_t> alpha, bool inner, const Placed& krita) {
    constexpr int Steps = 32;
    std::array<double, Steps + 1> strength{}, count{}, weight{};
    std::array<std::array<double, 3>, Steps + 1> color{};
    for (size_t i = 0; i < alpha.size(); ++i) {
        if (inner ? alpha[i] == 0 : alpha[i] == 255) continue;
        const auto at = static_cast<size_t>(std::lround(std::clamp(krita.Place[i], 0.0f, 1.0f) * Steps));
        const double a = ours[4 * i + 3];
        strength[at] += a, count[at] += 1, weight[at] += a;
        for (int c = 0; c < 3; ++c) color[at][c] += a * ours[4 * i + c];
    }
    // Places no pixel lies at take their neighbours' values, in a straight
    // run between them.
    const auto filled = [](std::array<double, Steps + 1> sum, const std::array<double, Steps + 1>& by) {
        std::array<double, Steps + 1> out{};
        int last = -1;
        for (int k = 0; k <= Steps; ++k) {
            if (by[k] == 0) continue;
            out[k] = sum[k] / by[k];
            for (int j = last + 1; j < k; ++j)
                out[j] = last < 0 ? out[k] : out[last] + (out[k] - out[last]) * (j - last) / (k - last);
            last = k;
        }
        for (int j = last + 1; j <= Steps; ++j) out[j] = last < 0 ? 0 : out[last];
        return out;
    };
    if (std::all_of(count.begin(), count.end(), [](double c) { return c == 0; })) return nullptr;
    const auto t = filled(strength, count);
    std::array<std::array<double, Steps + 1>, 3> rgb;
    for (int c = 0; c < 3; ++c) {
        std::array<double, Steps + 1> sum{};
        for (int k = 0; k <= Steps; ++k) sum[k] = color[k][c];
        rgb[c] = filled(sum, weight);
    }
    GradientDef g;
    const auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    for (int k = 0; k <= Steps; ++k) {
        const auto location = static_cast<uint32_t>(k * 4096 / Steps);
        g.ColorStops.push_back({location, {byte(rgb[0][k]), byte(rgb[1][k]), byte(rgb[2][k]), 255}});
        g.TransparencyStops.push_back({location, k == Steps ? uint8_t{0} : byte(t[k])});
    }
    return std::make_shared<const GradientDef>(std::move(g));
}

// The faded gradient run from a fraction of a place earlier (later where
// negative): how Krita draws it where it places pixels that far from where
// the model does.
GradientPtr Shifted(const GradientDef& g, float by) {
    GradientDef out = g;
    const size_t last = g.TransparencyStops.size() - 1;
    for (size_t k = 0; k < last; ++k) {
        const float at = std::clamp(static_cast<float>(k) - by, 0.0f, static_cast<float>(last));
        const auto j = std::min(static_cast<size_t>(at), last - 1);
        const float f = at - static_cast<float>(j);
        const auto mix = [f](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - a) * f));
        };
        out.TransparencyStops[k].Opacity = mix(g.TransparencyStops[j].Opacity, g.TransparencyStops[j + 1].Opacity);
        for (int c = 0; c < 3; ++c)
            out.ColorStops[k].Color[c] = mix(g.ColorStops[j].Color[c], g.ColorStops[j + 1].Color[c]);
    }
    return std::make_shared<const GradientDef>(std::move(out));
}

class Fit {
public:
    Fit(const LayerEffect& glow, KraEffectFit::Canvas canvas) : glow_(glow), canvas_(std::move(canvas)) {
        own_ = KraEffectFit::Drawn(canvas_, glow_.CloneWithAngle(glow_.Angle()));
        if (HasStops(glow_)) ownPlaces_ = PlacedOf(canvas_, glow_);
        if (Fades(glow_))
            ownGlow_ = EffectGenerators::GenerateGlow(AlphaOf(canvas_), canvas_.Width, canvas_.Height, glow_.Color(),
                                                      EffectPipeline::GlowParamsOf(glow_, IsInner(glow_)));
    }

    bool CanFade() const { return !ownGlow_.empty(); }

    // Krita's glow of these parameters given the gradient whose opacity
    // carries our glow's strength where Krita places its pixels, and how
    // far it lies from ours at worst where Krita places them a quarter of a
    // place (two levels of its softer glow) either way of the model: a
    // steep run of the gradient draws far from ours on a small stray (an
    // inner glow of a narrow range drawn 16 pixels far here lay 500 far in
    // Krita's drawing).
    std::pair<Glow, KraEffectFit::Cost> Faded(Glow k) {
        spent_ += 4 * Pixels();
        auto probe = AsKrita(k, nullptr, false);
        k.Gradient =
            KraGlowFit::Faded(ownGlow_, AlphaOf(canvas_), IsInner(glow_), PlacedOf(canvas_, *probe, FadingRamp()));
        if (!k.Gradient) return {std::move(k), {Pixels(), 0}};
        KraEffectFit::Cost worst = Apart(k, true);
        for (const float by : {-0.25f, 0.25f}) {
            Glow stray = k;
            stray.Gradient = Shifted(*k.Gradient, by);
            const KraEffectFit::Cost cost = Apart(stray, true);
            if (Weighed(cost) > Weighed(worst)) worst = cost;
        }
        return {std::move(k), worst};
    }

    int64_t Pixels() const { return int64_t{canvas_.Width} * canvas_.Height; }
    // Whether the search may draw once more (within the share of the budget
    // given it).
    bool CanDraw(double share = 1) const { return static_cast<double>(spent_) < share * Budget; }

    // Krita's glow of these parameters, its gradient's stops moved where
    // they come closest to ours, and how far it lies from ours. While
    // searching, the moved gradient is drawn with this system's runs
    // between its stops, which lie within a level or so of Krita's straight
    // ones and cost a fraction of drawing those.
    std::pair<Glow, KraEffectFit::Cost> Judged(Glow k) {
        spent_ += Pixels() * (ownPlaces_ ? 4 : 1);
        if (ownPlaces_) {
            auto probe = AsKrita(k, nullptr, false);
            k.Gradient = Moved(*glow_.Gradient(), *ownPlaces_, PlacedOf(canvas_, *probe));
        }
        const KraEffectFit::Cost cost = Apart(k, false);
        return {std::move(k), cost};
    }

    // How far Krita's glow of k lies from ours, its gradient run straight
    // from stop to stop as Krita runs it when exact.
    KraEffectFit::Cost Apart(const Glow& k, bool exact) const {
        return KraEffectFit::Apart(KraEffectFit::Drawn(canvas_, AsKrita(k, k.Gradient, exact)), own_);
    }

    // How far Krita's glow of the glow's own parameters lies from ours, its
    // gradient given as it is without a fit.
    KraEffectFit::Cost Plain(const Glow& own) const {
        GradientPtr given;
        if (own.Gradient) {
            const std::optional<GradientDef> sampled = KraGradientSmoothing::AsKritaDraws(*own.Gradient);
            given = sampled ? std::make_shared<const GradientDef>(*sampled) : own.Gradient;
        }
        return KraEffectFit::Apart(KraEffectFit::Drawn(canvas_, AsKrita(own, given, true)), own_);
    }

private:
    // The glow as this system reads it from a Krita file holding k.
    std::shared_ptr<LayerEffect> AsKrita(const Glow& k, const GradientPtr& gradient, bool exact) const {
        auto e = glow_.CloneWithAngle(glow_.Angle());
        e->SetKritaGlow(true);
        if (IsInner(glow_)) {
            e->SetTechnique(Technique::Smooth);
            e->SetChoke(k.Spread);
        } else {
            e->SetSpread(k.Spread);
        }
        e->SetSize(KritaEffectSizes::AsDrawnHere(glow_.Kind(), k.Size));
        e->SetRange(k.Range);
        e->SetOpacity(k.Opacity);
        if (gradient)
            e->SetGradient(exact ? std::make_shared<const GradientDef>(KraGradientSmoothing::AsDrawnHere(*gradient))
                                 : gradient);
        return e;
    }

    const LayerEffect& glow_;
    KraEffectFit::Canvas canvas_;
    Bytes own_;
    std::optional<Placed> ownPlaces_;
    Bytes ownGlow_;
    int64_t spent_ = 0;
};

// The best parameters found from a start: when asked to scan, sizes and
// spreads together over a few steps first (a choke shortens the blur that
// the size lengthens), then each parameter in turn over a few steps and
// about the best of them, in whole sizes and percentages, until none moves
// or the budget is spent.
std::pair<Glow, KraEffectFit::Cost> Descended(Fit& fit, Glow start, float largest, bool inner, bool scan) {
    // A gradient glow keeps its spread: Krita's choked or spread gradient
    // glows lie far from the model (a gradient inner glow from the centre
    // choked by 60 % drew 11 levels apart where the model had it 1.3).
    const bool spreads = !start.Gradient;
    auto [best, bestCost] = fit.Judged(std::move(start));
    const float own = best.Size;
    bool moved = false;
    const Glow from = best;
    if (scan && spreads)
        for (const float m : {0.7f, 0.85f, 1.0f, 1.2f, 1.5f})
            for (const float spread : {0, 20, 40, 60, 80, 100}) {
                Glow k = from;
                k.Size = std::clamp(std::round(own * m), 1.0f, largest), k.Spread = spread;
                if (!fit.CanDraw() || k == from) continue;
                auto [judged, cost] = fit.Judged(std::move(k));
                if (Weighed(cost) < Weighed(bestCost)) best = std::move(judged), bestCost = cost;
            }
    const auto tryValue = [&, &best = best, &bestCost = bestCost](float Glow::*field, float v, float hi) {
        if (!fit.CanDraw() || (field == &Glow::Spread && !spreads)) return;
        Glow k = best;
        k.*field = field == &Glow::Opacity ? std::clamp(std::round(v * 100) / 100, 0.0f, 1.0f)
                                           : std::clamp(std::round(v), field == &Glow::Spread ? 0.0f : 1.0f, hi);
        if (k.*field == best.*field) return;
        auto [judged, cost] = fit.Judged(std::move(k));
        if (Weighed(cost) < Weighed(bestCost)) best = std::move(judged), bestCost = cost, moved = true;
    };
    const auto around = [&, &best = best](float Glow::*field, std::initializer_list<float> offsets, float hi) {
        const float at = best.*field;
        for (const float d : offsets) tryValue(field, at + d, hi);
    };
    for (int round = 0; round < 3 && fit.CanDraw(); ++round) {
        moved = false;
        if (round < 2) {
            for (const float m : {0.5f, 0.7f, 0.85f, 1.0f, 1.2f, 1.5f, 2.0f, 2.5f, 3.0f})
                if (inner || m <= 2) tryValue(&Glow::Size, std::max(1.0f, own * m), largest);
            for (const float v : KraEffectFit::Steps(0, 100, 10)) tryValue(&Glow::Spread, v, 100);
            for (const float v : KraEffectFit::Steps(10, 100, 9)) tryValue(&Glow::Range, v, 100);
        }
        around(&Glow::Size, {-2, -1, 1, 2}, largest);
        around(&Glow::Spread, {-10, -5, -2, -1, 1, 2, 5, 10}, 100);
        around(&Glow::Range, {-10, -5, -2, -1, 1, 2, 5, 10}, 100);
        around(&Glow::Opacity, {-0.2f, -0.1f, -0.05f, -0.02f, 0.02f, 0.05f, 0.1f, 0.2f}, 1);
        if (!moved) break;
    }
    return {std::move(best), bestCost};
}

}  // namespace

Glow Of(const LayerEffect& glow) {
    return {KritaEffectSizes::AsKritaDraws(glow.Kind(), glow.Size()), IsInner(glow) ? glow.Choke() : glow.Spread(),
            glow.Range(), glow.Opacity(), HasGradient(glow) ? glow.Gradient() : nullptr};
}

std::optional<Glow> AsKritaDraws(const LayerEffect& glow, std::span<const uint8_t> rgba, int32_t width,
                                 int32_t height) {
    if ((glow.Kind() != "OuterGlow" && glow.Kind() != "InnerGlow") || !glow.Enabled() || glow.KritaGlow())
        return std::nullopt;
    const Glow own = Of(glow);
    if (!(own.Size >= 0 && own.Size <= MaxSize) || !std::isfinite(own.Spread) || !std::isfinite(own.Range) ||
        !std::isfinite(own.Opacity))
        return std::nullopt;
    const bool inner = IsInner(glow);
    // Sizes from a third of the glow's up to twice it (three times for an
    // inner glow, which may need to reach further in to hold its colours
    // as ours does).
    const float largest = std::min(MaxSize, std::round(std::max(inner ? 3 * own.Size : 2 * own.Size, own.Size + 6)));
    int32_t margin = 2;
    if (!inner) {
        const auto ours = static_cast<int32_t>(std::ceil(1.5f * glow.Size())) + 3;
        const auto krita = static_cast<int32_t>(
            EffectGenerators::OuterGlowSupport(0, KritaEffectSizes::AsDrawnHere(glow.Kind(), largest), false, true));
        margin = std::max(ours, krita) + 2;
    }
    std::optional<KraEffectFit::Canvas> canvas = KraEffectFit::Framed(rgba, width, height, margin);
    if (!canvas) return std::nullopt;
    Fit fit(glow, std::move(*canvas));

    // Given a gradient whose opacity carries the strength, Krita draws its
    // softer glow through any curve: at a full range (which keeps the
    // places in order), from sizes about the glow's own, with no spread or
    // its own, then about the best of them. Searched first, as it most
    // often comes closest.
    std::optional<std::pair<Glow, KraEffectFit::Cost>> faded;
    if (fit.CanFade()) {
        const auto tryFaded = [&](float size, float spread, float range) {
            Glow k = own;
            k.Size = std::clamp(std::round(size), 1.0f, largest), k.Spread = spread, k.Range = range;
            k.Gradient = nullptr;
            // Half the budget at most, so that on a large layer the other
            // search still runs.
            if (!fit.CanDraw(0.5) || (faded && k.Size == faded->first.Size && k.Spread == faded->first.Spread &&
                                      k.Range == faded->first.Range))
                return;
            auto judged = fit.Faded(std::move(k));
            if (!faded || Weighed(judged.second) < Weighed(faded->second)) faded = std::move(judged);
        };
        for (const float m : {0.8f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f})
            for (const float spread : {0.0f, own.Spread}) tryFaded(own.Size * m, spread, 100);
        if (faded) {
            // A narrower range spreads the places over more of the gradient,
            // so that its runs are less steep.
            for (const float range : {80.0f, 65.0f, 55.0f}) tryFaded(faded->first.Size, faded->first.Spread, range);
            const Glow at = faded->first;
            for (const float d : {-2.0f, -1.0f, 1.0f, 2.0f}) tryFaded(at.Size + d, at.Spread, at.Range);
        }
    }

    // From the glow's own parameters (its size whole, as Krita keeps it)
    // and, where Krita would start its strength over past the range, from
    // a full range too, with sizes and spreads scanned together and not.
    Glow start = own;
    start.Size = std::clamp(std::round(own.Size), 1.0f, largest);
    auto found = Descended(fit, start, largest, inner, false);
    if (own.Range < 100) {
        start.Range = 100;
        for (const bool scan : {false, true}) {
            auto other = Descended(fit, start, largest, inner, scan);
            if (Weighed(other.second) < Weighed(found.second)) found = std::move(other);
        }
    }
    if (faded && Weighed(faded->second) < Weighed(fit.Apart(found.first, true))) found = std::move(*faded);
    // Kept only where it draws clearly closer to ours than the glow's own
    // (by a tenth, and as much as a thousandth of the pixels far): Krita's
    // drawing strays from the model by a few levels.
    const double plain = Weighed(fit.Plain(own)), fitted = Weighed(fit.Apart(found.first, true));
    if (!(fitted <= 0.9 * plain && fitted + 0.6 * static_cast<double>(fit.Pixels()) <= plain)) return own;
    Glow best = std::move(found.first);
    return best;
}

}  // namespace zamo::kra::KraGlowFit
