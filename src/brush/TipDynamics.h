#pragma once

#include <cstdint>
#include <optional>

#include "brush/BrushTip.h"

namespace zamo {

// The enabled dynamics sections of a tip, answering per dab: the input value
// of a dynamic, its curve-shaped and jittered scale, the angle offset, the
// colour-variation amount and what the pen pose changes. Built once per stroke
// call; it points into the tip's sections, so the tip must outlive it.
//
// Every query takes the dab's pressure p, the distance s travelled along the
// stroke in pixels and the spacing step k in pixels. Random draws come from
// the calling thread's brush generator, one NextFloat each where stated.
class TipDynamics {
public:
    TipDynamics() = default;
    // No tip: every section absent.
    explicit TipDynamics(const BrushTip* tip);

    // Each is the tip's section when its Enabled flag is set, else null.
    const BrushShapeDynamics* ShapeDynamics = nullptr;
    const BrushScattering* Scattering = nullptr;
    const BrushColorDynamics* ColorDynamics = nullptr;
    const BrushTransfer* Transfer = nullptr;
    const BrushPose* ActivePose = nullptr;
    // The scattering Count clamped to 1..16; 1 without scattering.
    int32_t ScatterCount = 1;
    bool HasScattering = false;
    bool HasColorDynamics = false;
    bool BothAxes = false;

    // The input value 0..1 of a dynamic.
    float ControllerValue(const BrushDynamic& dynamic, float p, float s, float k) const;
    // The dynamic's curve at its input value.
    float Driven(const BrushDynamic& dynamic, float p, float s, float k) const;
    // Driven times the dynamic's jitter.
    float Amplitude(const BrushDynamic& dynamic, float p, float s, float k) const;
    // A scale 0..1 from the curve, the minimum and, when the dynamic has
    // jitter, one random reduction (one draw).
    float ReduceScale(const BrushDynamic& dynamic, float p, float s, float k) const;

    // The pose pressure when the pose overrides it, else p.
    float EffectivePressure(float p) const;
    // Degrees, when the pose overrides tilt.
    std::optional<float> PoseTiltDegrees() const;
    std::optional<float> PoseTiltHeadingRadians() const;
    // When the pose overrides rotation; clockwise, so negated.
    std::optional<float> PoseRotationRadians() const;
    // The pose rotation when the tip projects, else 0.
    float ProjectionRotationRadians() const;
    // The tilt's squash of the tip when it projects, else 1.
    float ProjectionRoundnessScale() const;
    // The squash of a tilt-controlled size with a tilt scale, else 1.
    float TiltScaleSquash() const;

    // The roundness factor of a dab (draws when the roundness dynamic has
    // jitter).
    float RoundnessScale(float p, float s, float k) const;
    // The angle offset of the angle dynamic in radians (at most one draw).
    float ControlAngleOffset(float p, float s, float k, float heading, float firstHeading) const;
    // ControlAngleOffset plus ProjectionRotationRadians.
    float AngleOffset(float p, float s, float k, float heading, float firstHeading) const;

    struct ColorVariation {
        float Amount = 0.0f;
        // Vary every dab rather than once per stroke.
        bool PerTip = true;
    };
    ColorVariation ColorAmount(float p, float s, float k) const;
};

}  // namespace zamo
