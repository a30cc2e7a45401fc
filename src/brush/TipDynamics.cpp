/*
 * Works out how the enabled sections of a tip change each dab. A dynamic's input comes from
 * ControllerValue, passes through its curve in Driven, and then feeds an amplitude, a reduction
 * scale or a colour amount. Queries about a section that is off return a neutral value, such as 1
 * for a scale or 0 for an angle. Random draws advance the thread's current generator, so the order
 * and number of calls affect a seeded result.
 */
#include "brush/TipDynamics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/Brng.h"
#include "core/Numerics.h"

namespace zamo {

namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float Pi = std::numbers::pi_v<float>;

template <typename Section>
const Section* IfEnabled(const std::shared_ptr<const Section>& section) {
    return section && section->Enabled ? section.get() : nullptr;
}

// A random turn of up to half a circle either way, scaled by strength.
float RandomTurn(float strength) { return (Brng::Current().NextFloat() - 0.5f) * TwoPi * strength; }

}  // namespace

TipDynamics::TipDynamics(const BrushTip* tip) {
    if (tip == nullptr) return;
    ShapeDynamics = IfEnabled(tip->ShapeDynamics);
    Scattering = IfEnabled(tip->Scattering);
    ColorDynamics = IfEnabled(tip->ColorDynamics);
    Transfer = IfEnabled(tip->Transfer);
    ActivePose = IfEnabled(tip->Pose);
    HasScattering = Scattering != nullptr;
    HasColorDynamics = ColorDynamics != nullptr;
    if (Scattering) {
        ScatterCount = std::clamp(Scattering->Count, 1, 16);
        BothAxes = Scattering->BothAxes;
    }
}

float TipDynamics::ControllerValue(const BrushDynamic& dynamic, float p, float s, float k) const {
    switch (dynamic.Control) {
        case 1: {
            // The fade counts spacing steps: s = 30, k = 10 and 6 fade steps give 3 / 6, so the
            // value is 0.5. A step of 0.1 or less counts as no distance and leaves the value at 1.
            const float f = (k > 0.1f ? s / k : 0.0f) / static_cast<float>(std::max(1, dynamic.FadeSteps));
            return f < 0.0f ? 1.0f : 1.0f - std::min(1.0f, f);
        }
        case 2: return Clamp01(p);
        case 3: {
            const std::optional<float> tilt = PoseTiltDegrees();
            // An upright pen gives 1, 45 degrees gives 0.5 and a flat pen gives 0; without a tilt
            // override the value is a neutral 0.5.
            return tilt ? 1.0f - std::min(1.0f, *tilt / 90.0f) : 0.5f;
        }
        case 4:
            // No stylus wheel input exists.
            return 0.5f;
        case 5: return ActivePose && ActivePose->OverrideRotation ? Clamp01(ActivePose->Rotation / 360.0f) : 0.5f;
        default: return 1.0f;
    }
}

float TipDynamics::Driven(const BrushDynamic& dynamic, float p, float s, float k) const {
    return dynamic.Curve.Evaluate(ControllerValue(dynamic, p, s, k));
}

float TipDynamics::Amplitude(const BrushDynamic& dynamic, float p, float s, float k) const {
    return Driven(dynamic, p, s, k) * Clamp01(dynamic.Jitter);
}

float TipDynamics::ReduceScale(const BrushDynamic& dynamic, float p, float s, float k) const {
    const float d = Driven(dynamic, p, s, k);
    const float m = Clamp01(dynamic.Minimum);
    const float j = Clamp01(dynamic.Jitter);
    float g = 1.0f;
    // Draws only when there is jitter, so a dynamic without it leaves the random sequence
    // untouched.
    if (j > 0.0f) g = 1.0f - Brng::Current().NextFloat() * j;
    // The minimum is a floor that the rest is scaled above: g = 0.8, d = 0.8 and m = 0.25 give 0.8
    // x 0.75 x 0.8 + 0.25 = 0.73.
    return Clamp01(g * (1.0f - m) * d + m);
}

float TipDynamics::EffectivePressure(float p) const {
    return ActivePose && ActivePose->OverridePressure ? Clamp01(ActivePose->Pressure) : p;
}

std::optional<float> TipDynamics::PoseTiltDegrees() const {
    if (!ActivePose || !ActivePose->OverrideTilt) return std::nullopt;
    return std::min(90.0f, std::sqrt(ActivePose->TiltX * ActivePose->TiltX + ActivePose->TiltY * ActivePose->TiltY));
}

std::optional<float> TipDynamics::PoseTiltHeadingRadians() const {
    if (!ActivePose || !ActivePose->OverrideTilt) return std::nullopt;
    // An upright pen has no heading. The fixed 0 also keeps atan2 from returning pi for a negative
    // zero.
    if (ActivePose->TiltX == 0.0f && ActivePose->TiltY == 0.0f) return 0.0f;
    return std::atan2(ActivePose->TiltY, ActivePose->TiltX);
}

std::optional<float> TipDynamics::PoseRotationRadians() const {
    if (!ActivePose || !ActivePose->OverrideRotation) return std::nullopt;
    return -std::clamp(ActivePose->Rotation, 0.0f, 360.0f) * Pi / 180.0f;
}

float TipDynamics::ProjectionRotationRadians() const {
    if (!ShapeDynamics || !ShapeDynamics->BrushProjection) return 0.0f;
    return PoseRotationRadians().value_or(0.0f);
}

float TipDynamics::ProjectionRoundnessScale() const {
    if (!ShapeDynamics || !ShapeDynamics->BrushProjection) return 1.0f;
    const std::optional<float> tilt = PoseTiltDegrees();
    if (!tilt || !(*tilt > 0.0f)) return 1.0f;
    // A tilt of 60 degrees halves the roundness. The floor of 0.05 keeps a flat pen, whose cosine
    // is about 0, from collapsing the tip.
    return std::max(0.05f, std::cos(*tilt * Pi / 180.0f));
}

float TipDynamics::TiltScaleSquash() const {
    if (!ShapeDynamics || !(ShapeDynamics->TiltScale > 0.0f) || ShapeDynamics->SizeDynamic.Control != 3) return 1.0f;
    const std::optional<float> tilt = PoseTiltDegrees();
    if (!tilt) return 1.0f;
    // A tilt scale of 1 at 45 degrees gives 1 - 0.5 x 0.5 = 0.75; a scale of 2 at 90 degrees would
    // reach 0 and is held at 0.01.
    return std::clamp(1.0f - std::clamp(ShapeDynamics->TiltScale, 0.0f, 2.0f) * 0.5f * *tilt / 90.0f, 0.01f, 1.0f);
}

float TipDynamics::RoundnessScale(float p, float s, float k) const {
    if (!ShapeDynamics) return 1.0f;
    const float r = ReduceScale(ShapeDynamics->RoundnessDynamic, p, s, k);
    const float q = ProjectionRoundnessScale() * TiltScaleSquash();
    // Without a squash r is returned as it is and may be 0; only a squashed result is held at 0.01
    // or more.
    return q == 1.0f ? r : std::clamp(r * q, 0.01f, 1.0f);
}

float TipDynamics::ControlAngleOffset(float p, float s, float k, float heading, float firstHeading) const {
    if (!ShapeDynamics) return 0.0f;
    const BrushDynamic& dynamic = ShapeDynamics->AngleDynamic;
    const float j = Clamp01(dynamic.Jitter);
    std::optional<float> base;
    if (dynamic.Control == 7) {
        base = heading;
    } else if (dynamic.Control == 6) {
        base = firstHeading;
    } else if (dynamic.Control == 3) {
        base = PoseTiltHeadingRadians();
    } else if (dynamic.Control == 5) {
        base = PoseRotationRadians();
    }
    // A directional control supplies the angle itself, bypassing the curve, and jitter turns
    // around it: jitter 0.5 allows up to 90 degrees either way.
    if (base) return j <= 0.0f ? *base : RandomTurn(j) + *base;
    // The other controls only scale the random turn. Tilt and rotation controls also end up here
    // when the pose does not override them, with an input value of 0.5.
    const float a = Amplitude(dynamic, p, s, k);
    return a <= 0.0f ? 0.0f : RandomTurn(a);
}

float TipDynamics::AngleOffset(float p, float s, float k, float heading, float firstHeading) const {
    return ControlAngleOffset(p, s, k, heading, firstHeading) + ProjectionRotationRadians();
}

TipDynamics::ColorVariation TipDynamics::ColorAmount(float p, float s, float k) const {
    if (!ColorDynamics) return {};
    // The strongest of the three jitters sets the amount, so 0.2, 0.5 and 0.1 count as 0.5.
    const float jitter = std::max({Clamp01(ColorDynamics->HueJitter), Clamp01(ColorDynamics->SaturationJitter),
                                   Clamp01(ColorDynamics->BrightnessJitter)});
    return {Driven(ColorDynamics->ForegroundBackgroundDynamic, p, s, k) * jitter, ColorDynamics->ApplyPerTip};
}

}  // namespace zamo
