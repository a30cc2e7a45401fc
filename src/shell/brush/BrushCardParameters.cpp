/*
 * Converts an engine brush tip into card parameters and decides which of its setting sections are
 * worth keeping. FromTip and WithSectionsFrom both go through TakeSectionsFrom, which drops a
 * section to null when the IsDefault overloads find nothing changed in it. Those overloads compare
 * a neutralised copy with a newly built section, so a field added to a section counts as soon as
 * that section's own equality covers it.
 */
#include "shell/brush/BrushCardParameters.h"

#include <cmath>
#include <numbers>

namespace zamo {
namespace {

// NaN never equals itself, so with a plain == a card holding one would differ even from its own
// copy.
bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A dynamic compared as default: any linear curve counts as the new curve.
BrushDynamic Normalised(const BrushDynamic& dynamic) {
    // Needed because two linear curves may still compare unequal; swapping the whole dynamic for a
    // new one removes that difference before a section is compared.
    return BrushCardParameters::IsDefault(dynamic) ? BrushDynamic{} : dynamic;
}

// Gives the card its own section object instead of a share in the tip's.
template <typename Section>
std::shared_ptr<const Section> Copy(const Section& section) {
    return std::make_shared<const Section>(section);
}

// Sections a card keeps while they are switched on or changed from new.
template <typename Section>
std::shared_ptr<const Section> KeepEnabledOrChanged(const std::shared_ptr<const Section>& section) {
    // Enabled with untouched values is kept, and so is disabled with a changed value; only
    // disabled and untouched gives null. Section is named explicitly because it could not be
    // deduced from a lambda passed as std::function.
    return BrushCardParameters::KeepSection<Section>(
        section, [](const Section& s) { return s.Enabled || !BrushCardParameters::IsDefault(s); }, Copy<Section>);
}

// Sections a card keeps only when they differ from new.
template <typename Section>
std::shared_ptr<const Section> KeepChanged(const std::shared_ptr<const Section>& section) {
    return BrushCardParameters::KeepSection<Section>(
        section, [](const Section& s) { return !BrushCardParameters::IsDefault(s); }, Copy<Section>);
}

}  // namespace

// Since sections and masks compare by pointer, two FromTip results of the same tip are unequal as
// soon as one section or a mask is kept: each call allocates its own. Copies of one instance stay
// equal. A new field has to be added here by hand.
bool BrushCardParameters::operator==(const BrushCardParameters& o) const {
    return SameFloat(Size, o.Size) && SameFloat(Opacity, o.Opacity) && SameFloat(Hardness, o.Hardness) &&
           SameFloat(Spacing, o.Spacing) && SameFloat(Flow, o.Flow) && SameFloat(Angle, o.Angle) &&
           SameFloat(Roundness, o.Roundness) && SameFloat(Jitter, o.Jitter) && SameFloat(Scatter, o.Scatter) &&
           SameFloat(RotationRandom, o.RotationRandom) && SameFloat(Density, o.Density) &&
           ColorVariant == o.ColorVariant && SameFloat(VariantAmount, o.VariantAmount) && TipMask == o.TipMask &&
           TipMaskWidth == o.TipMaskWidth && TipMaskHeight == o.TipMaskHeight && ShapeDynamics == o.ShapeDynamics &&
           Scattering == o.Scattering && Texture == o.Texture && DualBrush == o.DualBrush &&
           ColorDynamics == o.ColorDynamics && Transfer == o.Transfer && Pose == o.Pose && Smoothing == o.Smoothing &&
           Locks == o.Locks && Mixer == o.Mixer && Noise == o.Noise && WetEdges == o.WetEdges && BuildUp == o.BuildUp &&
           SameFloat(BuildUpRate, o.BuildUpRate) && ProtectTexture == o.ProtectTexture &&
           SpacingEnabled == o.SpacingEnabled && FlipX == o.FlipX && FlipY == o.FlipY && Aliased == o.Aliased &&
           Square == o.Square && TimeEnabled == o.TimeEnabled && SameFloat(TimeSizeStart, o.TimeSizeStart) &&
           SameFloat(TimeSizeEnd, o.TimeSizeEnd) && SameFloat(TimeAngleStart, o.TimeAngleStart) &&
           SameFloat(TimeAngleEnd, o.TimeAngleEnd) && BlendMode == o.BlendMode;
}

// Overwrites all ten pointers, with null where the tip has nothing to keep, so no earlier section
// survives. The last three are judged by their values alone, without an Enabled flag.
void BrushCardParameters::TakeSectionsFrom(const BrushTip& tip) {
    ShapeDynamics = KeepEnabledOrChanged(tip.ShapeDynamics);
    Scattering = KeepEnabledOrChanged(tip.Scattering);
    Texture = KeepEnabledOrChanged(tip.Texture);
    DualBrush = KeepEnabledOrChanged(tip.DualBrush);
    ColorDynamics = KeepEnabledOrChanged(tip.ColorDynamics);
    Transfer = KeepEnabledOrChanged(tip.Transfer);
    Pose = KeepEnabledOrChanged(tip.Pose);
    Smoothing = KeepChanged(tip.Smoothing);
    Locks = KeepChanged(tip.Locks);
    Mixer = KeepChanged(tip.Mixer);
}

std::shared_ptr<const BrushCardParameters> BrushCardParameters::FromTip(const BrushTip& tip) {
    auto p = std::make_shared<BrushCardParameters>();
    p->Size = tip.Size;
    // The tip holds fractions where the card holds percentages: an opacity of 0.25 becomes 25.
    // Size, Jitter, Scatter and RotationRandom use the same unit on both sides and are copied as
    // they are.
    p->Opacity = tip.Opacity * 100.0f;
    p->Hardness = tip.Hardness * 100.0f;
    p->Spacing = tip.Spacing * 100.0f;
    p->Flow = tip.Flow * 100.0f;
    p->Roundness = tip.Roundness * 100.0f;
    p->Density = tip.Density * 100.0f;
    p->VariantAmount = tip.VariantAmount * 100.0f;
    // Radians to degrees: pi / 4 becomes 45.
    p->Angle = tip.Angle * 180.0f / std::numbers::pi_v<float>;
    p->Jitter = tip.Jitter;
    p->Scatter = tip.Scatter;
    p->RotationRandom = tip.RotationRandom;
    p->ColorVariant = tip.ColorVariant;
    // An empty mask stays a null pointer, which is how a card says it has no bitmap tip. Otherwise
    // the bytes are copied, so later changes to the tip do not reach the card.
    if (!tip.TipMask.empty()) {
        p->TipMask = std::make_shared<const std::vector<uint8_t>>(tip.TipMask);
    }
    p->TipMaskWidth = tip.TipMaskWidth;
    p->TipMaskHeight = tip.TipMaskHeight;
    p->TakeSectionsFrom(tip);
    p->Noise = tip.Noise;
    p->WetEdges = tip.WetEdges;
    p->BuildUp = tip.BuildUp;
    p->BuildUpRate = tip.BuildUpRate;
    p->ProtectTexture = tip.ProtectTexture;
    p->SpacingEnabled = tip.SpacingEnabled;
    p->FlipX = tip.FlipX;
    p->FlipY = tip.FlipY;
    p->Aliased = tip.Aliased;
    p->Square = tip.Square;
    return p;
}

// Everything outside the ten sections, including the mask, the time dynamics and BlendMode, comes
// from this object, which itself stays unchanged.
std::shared_ptr<const BrushCardParameters> BrushCardParameters::WithSectionsFrom(const BrushTip& tip) const {
    auto copy = std::make_shared<BrushCardParameters>(*this);
    copy->TakeSectionsFrom(tip);
    return copy;
}

bool BrushCardParameters::IsDefault(const BrushDynamic& dynamic) {
    if (!dynamic.Curve.IsLinear()) {
        return false;
    }
    // The curve is already known to be linear, so it is replaced by a new one and only the
    // remaining fields decide.
    BrushDynamic rest = dynamic;
    rest.Curve = BrushResponseCurve();
    return rest == BrushDynamic{};
}

// Testing the pixels first settles a filled pattern without the full comparison.
bool BrushCardParameters::IsDefault(const BrushPattern& pattern) {
    return pattern.Pixels.empty() && pattern == BrushPattern{};
}

bool BrushCardParameters::IsDefault(const BrushShapeDynamics& section) {
    BrushShapeDynamics s = section;
    // The switch is cleared before comparing, so the answer speaks of the values alone;
    // KeepEnabledOrChanged tests Enabled separately. Each dynamic is normalised for the same
    // reason, or a linear curve stored differently would make an untouched section look changed.
    s.Enabled = false;
    s.SizeDynamic = Normalised(s.SizeDynamic);
    s.AngleDynamic = Normalised(s.AngleDynamic);
    s.RoundnessDynamic = Normalised(s.RoundnessDynamic);
    return s == BrushShapeDynamics{};
}

bool BrushCardParameters::IsDefault(const BrushScattering& section) {
    BrushScattering s = section;
    s.Enabled = false;
    s.ScatterDynamic = Normalised(s.ScatterDynamic);
    s.CountDynamic = Normalised(s.CountDynamic);
    return s == BrushScattering{};
}

bool BrushCardParameters::IsDefault(const BrushTexture& section) {
    // A pattern with pixels decides the matter before the section is copied.
    if (!IsDefault(section.Pattern)) {
        return false;
    }
    BrushTexture s = section;
    s.Enabled = false;
    s.DepthDynamic = Normalised(s.DepthDynamic);
    return s == BrushTexture{};
}

bool BrushCardParameters::IsDefault(const DualBrushSettings& section) {
    DualBrushSettings s = section;
    s.Enabled = false;
    return s == DualBrushSettings{};
}

bool BrushCardParameters::IsDefault(const BrushColorDynamics& section) {
    BrushColorDynamics s = section;
    s.Enabled = false;
    s.ForegroundBackgroundDynamic = Normalised(s.ForegroundBackgroundDynamic);
    return s == BrushColorDynamics{};
}

// All four dynamics need normalising; one left out could keep a section alive merely for the form
// of its linear curve.
bool BrushCardParameters::IsDefault(const BrushTransfer& section) {
    BrushTransfer s = section;
    s.Enabled = false;
    s.OpacityDynamic = Normalised(s.OpacityDynamic);
    s.FlowDynamic = Normalised(s.FlowDynamic);
    s.WetnessDynamic = Normalised(s.WetnessDynamic);
    s.MixDynamic = Normalised(s.MixDynamic);
    return s == BrushTransfer{};
}

bool BrushCardParameters::IsDefault(const BrushPose& section) {
    BrushPose s = section;
    s.Enabled = false;
    return s == BrushPose{};
}

// Smoothing, locks and mixer are compared whole, with no field neutralised first, so any
// difference from a new one keeps them.
bool BrushCardParameters::IsDefault(const BrushSmoothing& section) { return section == BrushSmoothing{}; }

bool BrushCardParameters::IsDefault(const BrushSectionLocks& section) { return section == BrushSectionLocks{}; }

bool BrushCardParameters::IsDefault(const BrushMixerSettings& section) { return section == BrushMixerSettings{}; }

}  // namespace zamo
