#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "fx/EffectGenerators.h"
#include "fx/EffectPipeline.h"
#include "fx/FxHelpers.h"
#include "fx/FxMath.h"

namespace zamo::EffectPipeline {
namespace {

constexpr int32_t MaxSupport = 4096;
// The farthest reach a region is redrawn with.
constexpr int64_t FarthestReach = 1024;

int32_t PlusOne(int32_t v) {
    if (v == INT32_MAX) throw OverflowError();
    return v + 1;
}

int32_t CheckedTimes(int32_t factor, int32_t v) {
    const int64_t product = static_cast<int64_t>(factor) * v;
    if (product > INT32_MAX || product < INT32_MIN) throw OverflowError();
    return static_cast<int32_t>(product);
}

void RaiseAll(EffectPadding& padding, int32_t value) {
    padding.Left = std::max(padding.Left, value);
    padding.Top = std::max(padding.Top, value);
    padding.Right = std::max(padding.Right, value);
    padding.Bottom = std::max(padding.Bottom, value);
}

// v limited from above only: what lies below (negative, NaN) stays for the
// validation to report.
float AtMost(float v, float limit) { return v > limit ? limit : v; }

// A drop shadow's move, blur reach and the margin it asks for.
struct DropShadowGeometry {
    int64_t Dx = 0, Dy = 0, Support = 0;
    EffectPadding Padding;
};

DropShadowGeometry MeasureDropShadow(const LayerEffect& e) {
    ValidateFinite("Angle", e.Angle());
    ValidateNonNegativeFinite("Distance", e.Distance());
    ValidateNonNegativeFinite("Size", e.Size());
    DropShadowGeometry g;
    const float theta = FxMath::Radians(e.Angle());
    g.Dx = CheckedRoundToInt(-std::cos(theta) * e.Distance());
    g.Dy = CheckedRoundToInt(std::sin(theta) * e.Distance());
    g.Support = EffectGenerators::ShadowSupport(e.Kind() == "DropShadow" ? e.Spread() : 0.0f, e.Size());
    g.Padding.Left = CheckedNonNegativeSupport(g.Support - g.Dx);
    g.Padding.Top = CheckedNonNegativeSupport(g.Support - g.Dy);
    g.Padding.Right = CheckedNonNegativeSupport(g.Support + g.Dx);
    g.Padding.Bottom = CheckedNonNegativeSupport(g.Support + g.Dy);
    return g;
}

// Whether the shadow of a side-long run, moved by `move` and blurred by
// `support`, overlaps the run widened by the margins `before` and `after`.
bool Overlaps(int64_t side, int64_t move, int64_t support, int64_t before, int64_t after) {
    return move - support < side + after && side + move + support > -before;
}

// A drop shadow moved farther than the margin (which stops at 4096) lands
// wholly outside the buffer drawn for it: it draws nothing there, so it is
// left out rather than sizing a buffer of its margin.
bool DrawsWithinItsMargin(const LayerEffect& e, int32_t width, int32_t height) {
    if (!e.Enabled() || e.Kind() != "DropShadow") return true;
    try {
        const DropShadowGeometry g = MeasureDropShadow(e);
        return Overlaps(width, g.Dx, g.Support, g.Padding.Left, g.Padding.Right) &&
               Overlaps(height, g.Dy, g.Support, g.Padding.Top, g.Padding.Bottom);
    } catch (const ArgumentError&) {
    } catch (const OverflowError&) {}
    // Values that cannot be measured are reported where they are measured.
    return true;
}

// The reach of passes box blurs approximating a Gaussian of sigma.
int64_t GaussianReach(int32_t passes, float sigma) {
    int64_t reach = 0;
    for (int32_t r : FxHelpers::GetGaussianBoxRadii(passes, sigma)) reach += std::max(0, r);
    return reach;
}

bool Dissolves(const LayerEffect& e) {
    return e.BlendMode() == BlendMode::Dissolve || e.HighlightBlend() == BlendMode::Dissolve ||
           e.ShadowBlend() == BlendMode::Dissolve;
}

// How far one effect's picture depends on the layer around a pixel; none
// for effects that read the whole layer or where it lies.
std::optional<int64_t> EffectReach(const LayerEffect& e, float largestStroke) {
    if (Dissolves(e)) return std::nullopt;
    const std::string& kind = e.Kind();
    ValidateNonNegativeFinite("Size", e.Size());
    const int64_t size = NonNegativeCeiling(e.Size());
    if (kind == "ColorOverlay") return 0;
    if (kind == "DropShadow" || kind == "InnerShadow") {
        // The move as the margin measures it, a pixel more for the
        // generator's own rounding of it.
        const DropShadowGeometry g = MeasureDropShadow(e);
        return std::max(std::abs(g.Dx), std::abs(g.Dy)) + g.Support + 2;
    }
    if (kind == "OuterGlow" || kind == "InnerGlow") {
        const bool gradient = e.Gradient() && e.Gradient()->HasColors();
        // An inner gradient glow runs to the deepest point of the whole layer.
        if (kind == "InnerGlow" && gradient) return std::nullopt;
        // A glow in one colour (or a Krita file's, whose strength follows its
        // softer glow pixel by pixel) reads as far as its own passes do; two
        // pixels more here, as for a smooth relief below, spare the measure
        // its rounding.
        if (kind == "OuterGlow" && (!gradient || e.KritaGlow())) {
            const bool precise = static_cast<int32_t>(e.Technique()) == 1;
            return EffectGenerators::OuterGlowSupport(e.Spread(), e.Size(), precise, e.KritaGlow()) + 2;
        }
        const float sigma = std::max(1.0f, 0.43f * e.Size());
        return size + 4 + GaussianReach(3, sigma) + GaussianReach(3, std::max(1.0f, 0.275f * e.Size()));
    }
    if (kind == "Stroke") {
        if (e.FillType() != StrokeFillType::Color) return std::nullopt;
        return size + 3;
    }
    if (kind == "BevelEmboss") {
        if (e.UseTexture()) return std::nullopt;
        ValidateNonNegativeFinite("Soften", e.Soften());
        if (const std::optional<int64_t> smooth = EmbossRelief::SmoothReliefReach(BevelParamsOf(e))) return *smooth + 2;
        const float extent = std::max(e.Size(), e.Style() == BevelStyle::StrokeEmboss ? largestStroke : 0.0f);
        const int64_t soften = NonNegativeCeiling(e.Soften());
        return 3 * (NonNegativeCeiling(extent) + soften) + 8 +
               GaussianReach(2, std::max(2.0f, std::pow(0.21f * extent, 1.22f))) + GaussianReach(2, 0.43f * e.Soften());
    }
    return std::nullopt;
}

}  // namespace

std::optional<int32_t> RegionReach(const EffectList& effects) {
    const EffectList limited = WithinLimits(effects);
    float largestStroke = 0;
    for (const auto& effect : limited)
        if (effect->Enabled() && effect->Kind() == "Stroke") largestStroke = std::max(largestStroke, effect->Size());
    int64_t reach = 0;
    try {
        for (const auto& effect : limited) {
            if (!effect->Enabled()) continue;
            const std::optional<int64_t> one = EffectReach(*effect, largestStroke);
            if (!one || *one > FarthestReach) return std::nullopt;
            reach = std::max(reach, *one);
        }
    } catch (const ArgumentError&) {
        return std::nullopt;
    } catch (const OverflowError&) {
        return std::nullopt;
    }
    return static_cast<int32_t>(reach);
}

std::optional<int32_t> OwnReach(const LayerEffect& effect) {
    try {
        const std::optional<int64_t> reach = EffectReach(effect, 0.0f);
        if (reach && *reach <= FarthestReach) return static_cast<int32_t>(*reach);
    } catch (const ArgumentError&) {
    } catch (const OverflowError&) {}
    return std::nullopt;
}

EffectList ThatDrawOnLayer(const EffectList& effects, int32_t width, int32_t height) {
    EffectList kept;
    kept.reserve(effects.size());
    for (const auto& effect : effects)
        if (!effect || DrawsWithinItsMargin(*effect, width, height)) kept.push_back(effect);
    return kept;
}

void ValidateFinite(const char* name, float value) {
    if (!std::isfinite(value)) throw ArgumentOutOfRangeError(name, value, "Effect values must be finite.");
}

void ValidateNonNegativeFinite(const char* name, float value) {
    ValidateFinite(name, value);
    if (value < 0.0f) throw ArgumentOutOfRangeError(name, value, "Effect distances and radii must be non-negative.");
}

int32_t CheckedRoundToInt(float value) {
    ValidateFinite("value", value);
    const double r = RoundHalfEven(static_cast<double>(value));
    if (r < -2147483648.0 || r > 2147483648.0)
        throw OverflowError("The effect coordinate exceeds supported dimensions.");
    if (r > 2147483647.0) throw OverflowError();
    return static_cast<int32_t>(r);
}

int32_t NonNegativeCeiling(float value) {
    ValidateNonNegativeFinite("value", value);
    if (value <= 0.0f) return 0;
    if (static_cast<double>(value) > 2147483648.0)
        throw OverflowError("The effect support radius exceeds supported dimensions.");
    const double c = std::ceil(static_cast<double>(value));
    if (c > 2147483647.0) throw OverflowError();
    return static_cast<int32_t>(c);
}

int32_t CheckedNonNegativeSupport(int64_t value) {
    return value <= 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(value, MaxSupport));
}

namespace {

// Raises the padding to an effect's reach, side by side no farther than the
// room the canvas leaves past the layer (when given): what lies beyond it is
// never shown.
void RaiseWithin(EffectPadding& padding, const EffectPadding& reach, const std::optional<EffectPadding>& room) {
    const EffectPadding within = room.value_or(reach);
    padding.Left = std::max(padding.Left, std::min(reach.Left, within.Left));
    padding.Top = std::max(padding.Top, std::min(reach.Top, within.Top));
    padding.Right = std::max(padding.Right, std::min(reach.Right, within.Right));
    padding.Bottom = std::max(padding.Bottom, std::min(reach.Bottom, within.Bottom));
}

}  // namespace

EffectPadding CalculateEffectPadding(const EffectList& effects, std::optional<EffectPadding> room) {
    EffectPadding padding;
    const EffectList limited = WithinLimits(effects);
    float largestStroke = 0;
    for (const auto& effect : limited)
        if (effect->Enabled() && effect->Kind() == "Stroke") largestStroke = std::max(largestStroke, effect->Size());
    for (const auto& effect : limited) {
        const LayerEffect& e = *effect;
        if (!e.Enabled()) continue;
        const std::string& kind = e.Kind();
        if (kind == "Stroke" && e.Position() != StrokePosition::Inside) {
            ValidateNonNegativeFinite("Size", e.Size());
            const float reach = e.Position() == StrokePosition::Center ? e.Size() * 0.5f : e.Size();
            RaiseAll(padding, PlusOne(NonNegativeCeiling(reach)));
        } else if (kind == "OuterGlow") {
            ValidateNonNegativeFinite("Size", e.Size());
            const int32_t g = e.Size() <= 0.0f ? 0 : std::max(1, CheckedRoundToInt(e.Size() * 0.25f));
            RaiseAll(padding, CheckedTimes(4, g));
        } else if (kind == "DropShadow") {
            RaiseWithin(padding, MeasureDropShadow(e).Padding, room);
        } else if (kind == "BevelEmboss" && (e.Style() == BevelStyle::OuterBevel || e.Style() == BevelStyle::Emboss ||
                                             e.Style() == BevelStyle::PillowEmboss)) {
            ValidateNonNegativeFinite("Size", e.Size());
            ValidateNonNegativeFinite("Soften", e.Soften());
            RaiseAll(padding, PlusOne(NonNegativeCeiling(e.Size() + e.Soften())));
        } else if (kind == "BevelEmboss" && e.Style() == BevelStyle::StrokeEmboss) {
            ValidateNonNegativeFinite("Size", e.Size());
            ValidateNonNegativeFinite("Soften", e.Soften());
            RaiseAll(padding, PlusOne(NonNegativeCeiling(std::max(largestStroke, e.Size()) + e.Soften())));
        } else if (kind == "Extrude3D") {
            ValidateFinite("Angle", e.Angle());
            ValidateNonNegativeFinite("Depth", e.Depth());
            if (e.Depth() <= 0.0f) continue;
            const float depth = static_cast<float>(NonNegativeCeiling(e.Depth()));
            const float theta = FxMath::Radians(e.Angle());
            const int64_t ex = CheckedRoundToInt(std::cos(theta) * depth);
            const int64_t ey = CheckedRoundToInt(std::sin(theta) * depth);
            // Each copy is read from the layer itself, so an extrusion cut
            // at the canvas draws what it draws within it: like a shadow,
            // its margin stops there.
            RaiseWithin(padding,
                        {CheckedNonNegativeSupport(ex), CheckedNonNegativeSupport(ey), CheckedNonNegativeSupport(-ex),
                         CheckedNonNegativeSupport(-ey)},
                        room);
        }
    }
    return padding;
}

EffectList WithinLimits(const EffectList& effects) {
    EffectList limited;
    limited.reserve(effects.size());
    for (const auto& effect : effects) {
        if (!effect) continue;
        const LayerEffect& e = *effect;
        const bool extrude = e.Kind() == "Extrude3D";
        const float depthLimit = extrude ? 4096.0f : 1000.0f;
        const bool within = !(e.Size() > 250.0f) && !(e.Distance() > 30000.0f) && !(e.Spread() > 100.0f) &&
                            !(e.Choke() > 100.0f) && !(e.Range() > 100.0f) && !(e.Soften() > 16.0f) &&
                            !(e.Depth() > depthLimit);
        if (within) {
            limited.push_back(effect);
            continue;
        }
        std::shared_ptr<LayerEffect> copy = e.CloneWithAngle(e.Angle());
        copy->SetSize(AtMost(e.Size(), 250.0f));
        copy->SetDistance(AtMost(e.Distance(), 30000.0f));
        copy->SetSpread(AtMost(e.Spread(), 100.0f));
        copy->SetChoke(AtMost(e.Choke(), 100.0f));
        copy->SetRange(AtMost(e.Range(), 100.0f));
        copy->SetSoften(AtMost(e.Soften(), 16.0f));
        copy->SetDepth(AtMost(e.Depth(), depthLimit));
        limited.push_back(std::move(copy));
    }
    return limited;
}

}  // namespace zamo::EffectPipeline
