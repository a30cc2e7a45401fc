/*
 * Checks how a tip's dynamics turn pen input into size, angle, roundness and colour factors. Tips
 * are built with the wanted sections enabled, wrapped in a TipDynamics, and asked for values with
 * a pressure, a distance along the stroke and a dab step. Where jitter matters, the call runs
 * inside Brng::Scoped with a counting generator, so the tests can pin the number of random draws
 * as well as the result. An additional draw would shift the random values that later code gets
 * from the same generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "BrushTestSupport.h"
#include "brush/Brng.h"
#include "brush/TipDynamics.h"

namespace zamo {
namespace {

using testing::CountingRng;

constexpr float Pi = std::numbers::pi_v<float>;

// Leaves all but the control at its default, so the fade cases below depend on the default fade
// length.
BrushDynamic Controlled(int32_t control) {
    BrushDynamic d;
    d.Control = control;
    return d;
}

// A tip whose shape dynamics and pose are enabled and edited.
template <typename Edit>
BrushTip WithShapeAndPose(Edit edit) {
    BrushTip tip;
    BrushShapeDynamics shape;
    shape.Enabled = true;
    BrushPose pose;
    pose.Enabled = true;
    // The edit runs after both sections are enabled and before they are copied into shared const
    // objects, so it can override any field.
    edit(shape, pose);
    tip.ShapeDynamics = std::make_shared<const BrushShapeDynamics>(shape);
    tip.Pose = std::make_shared<const BrushPose>(pose);
    return tip;
}

TEST(TipDynamics, OnlyEnabledSectionsTakePart) {
    BrushTip tip;
    auto scattering = std::make_shared<BrushScattering>();
    scattering->Enabled = true;
    scattering->Count = 40;
    scattering->BothAxes = true;
    tip.Scattering = scattering;
    const TipDynamics dynamics(&tip);
    EXPECT_EQ(dynamics.ShapeDynamics, nullptr);
    EXPECT_EQ(dynamics.Transfer, nullptr);
    EXPECT_TRUE(dynamics.HasScattering);
    EXPECT_FALSE(dynamics.HasColorDynamics);
    // 40 is cut to the upper limit of 16; without a tip the count falls back to one dab, not zero.
    EXPECT_EQ(dynamics.ScatterCount, 16);
    EXPECT_TRUE(dynamics.BothAxes);
    EXPECT_EQ(TipDynamics(nullptr).ScatterCount, 1);
}

TEST(TipDynamics, ControllerValuesFollowTheirInput) {
    const TipDynamics none(nullptr);
    // Fade over 25 dabs of 5 px: gone after 125 px; a step of 0.1 px never fades.
    EXPECT_EQ(none.ControllerValue(Controlled(1), 1, 0, 5), 1);
    // Half of the 125 px fade is used up: 1 - 62.5 / 125.
    EXPECT_EQ(none.ControllerValue(Controlled(1), 1, 62.5f, 5), 0.5f);
    EXPECT_EQ(none.ControllerValue(Controlled(1), 1, 125, 5), 0);
    EXPECT_EQ(none.ControllerValue(Controlled(1), 1, 500, 0.1f), 1);
    // A negative distance counts as the start of the stroke, so the value does not rise above 1.
    EXPECT_EQ(none.ControllerValue(Controlled(1), 1, -10, 5), 1);
    EXPECT_EQ(none.ControllerValue(Controlled(2), 1.7f, 0, 5), 1);
    EXPECT_EQ(none.ControllerValue(Controlled(2), 0.3f, 0, 5), 0.3f);
    // Tilt and rotation without a pose that overrides them sit in the middle.
    EXPECT_EQ(none.ControllerValue(Controlled(3), 1, 0, 5), 0.5f);
    EXPECT_EQ(none.ControllerValue(Controlled(4), 1, 0, 5), 0.5f);
    EXPECT_EQ(none.ControllerValue(Controlled(5), 1, 0, 5), 0.5f);
    // The pressure is 0 here, yet the result is 1: these controls, unknown numbers included, leave
    // the scale alone. Controls 6 and 7 do their work in the angle offset instead.
    for (int32_t control : {0, 6, 7, 99}) EXPECT_EQ(none.ControllerValue(Controlled(control), 0, 0, 5), 1);

    const BrushTip posed = WithShapeAndPose([](BrushShapeDynamics&, BrushPose& pose) {
        pose.OverrideTilt = true;
        pose.TiltX = 30;
        pose.TiltY = 40;
        pose.OverrideRotation = true;
        pose.Rotation = 90;
    });
    const TipDynamics withPose(&posed);
    // The two tilt axes combine by length, sqrt(30 x 30 + 40 x 40) = 50 degrees, and an upright
    // pen gives 1.
    EXPECT_FLOAT_EQ(withPose.ControllerValue(Controlled(3), 1, 0, 5), 1 - 50.0f / 90);
    // Rotation is a share of the full turn, 90 / 360.
    EXPECT_EQ(withPose.ControllerValue(Controlled(5), 1, 0, 5), 0.25f);
}

TEST(TipDynamics, ReduceScaleMixesCurveMinimumAndJitter) {
    const TipDynamics none(nullptr);
    BrushDynamic dynamic = Controlled(2);
    dynamic.Minimum = 0.2f;
    // The minimum is a floor that the control value is spread above: 0.2 + (1 - 0.2) x 0.5 = 0.6.
    EXPECT_FLOAT_EQ(none.ReduceScale(dynamic, 0.5f, 0, 5), 0.6f);
    dynamic.Jitter = 1;
    CountingRng generator;
    const float scale = Brng::Scoped(generator, [&](IRng&) { return none.ReduceScale(dynamic, 1, 0, 5); });
    EXPECT_EQ(generator.Draws, 1);
    EXPECT_GE(scale, 0.2f);
    EXPECT_LE(scale, 1.0f);
    // Amplitude is the jitter times the control value, 1 x 0.5. The minimum of 0.2 plays no part,
    // or this would be 0.6.
    EXPECT_FLOAT_EQ(none.Amplitude(dynamic, 0.5f, 0, 5), 0.5f);
}

TEST(TipDynamics, AngleOffsetFollowsTheStrokeOrThePose) {
    const auto angleTip = [](int32_t control, float jitter) {
        return WithShapeAndPose([&](BrushShapeDynamics& shape, BrushPose& pose) {
            shape.AngleDynamic.Control = control;
            shape.AngleDynamic.Jitter = jitter;
            pose.OverrideRotation = true;
            pose.Rotation = 90;
        });
    };
    // The draw count goes out through a pointer so that one call yields both the angle and the
    // draws. The last two arguments differ, 0.75 and 0.25, to show which of them a control reads.
    const auto offset = [](const BrushTip& tip, int* draws) {
        CountingRng generator;
        const float value =
            Brng::Scoped(generator, [&](IRng&) { return TipDynamics(&tip).ControlAngleOffset(1, 0, 5, 0.75f, 0.25f); });
        *draws = generator.Draws;
        return value;
    };
    int draws = 0;
    // Direction without jitter follows the heading exactly and draws nothing.
    EXPECT_EQ(offset(angleTip(7, 0), &draws), 0.75f);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(offset(angleTip(6, 0), &draws), 0.25f);
    // The pose's 90 degrees come back negated and in radians.
    EXPECT_FLOAT_EQ(offset(angleTip(5, 0), &draws), -Pi / 2);
    const float jittered = offset(angleTip(7, 0.5f), &draws);
    EXPECT_EQ(draws, 1);
    // A jitter of 0.5 spans at most half a turn in total, a quarter to each side of the heading.
    EXPECT_LE(std::fabs(jittered - 0.75f), Pi / 2);
    // Off with no jitter: no offset and no draw.
    EXPECT_EQ(offset(angleTip(0, 0), &draws), 0);
    EXPECT_EQ(draws, 0);

    BrushTip projected = angleTip(0, 0);
    // The tip holds its section as const, so the change is made on a copy that then replaces it.
    // The control stays off, which leaves brush projection as the sole source of the pose's -90
    // degrees.
    auto shape = std::make_shared<BrushShapeDynamics>(*projected.ShapeDynamics);
    shape->BrushProjection = true;
    projected.ShapeDynamics = shape;
    EXPECT_FLOAT_EQ(TipDynamics(&projected).AngleOffset(1, 0, 5, 0, 0), -Pi / 2);
}

TEST(TipDynamics, PoseOverridesPressureAndTiltSquashesTheTip) {
    const BrushTip tip = WithShapeAndPose([](BrushShapeDynamics& shape, BrushPose& pose) {
        pose.OverridePressure = true;
        pose.Pressure = 1.5f;
        pose.OverrideTilt = true;
        pose.TiltX = 60;
        shape.SizeDynamic.Control = 3;
        shape.TiltScale = 1;
        shape.BrushProjection = true;
    });
    const TipDynamics dynamics(&tip);
    EXPECT_EQ(dynamics.EffectivePressure(0.2f), 1);
    EXPECT_EQ(*dynamics.PoseTiltDegrees(), 60);
    EXPECT_EQ(*dynamics.PoseTiltHeadingRadians(), 0);
    // Projection shortens the tip by the cosine of the tilt, cos 60 = 0.5. RoundnessScale below
    // multiplies this with the tilt squash: 0.5 x 0.6667 = 0.3333.
    EXPECT_FLOAT_EQ(dynamics.ProjectionRoundnessScale(), 0.5f);
    EXPECT_FLOAT_EQ(dynamics.TiltScaleSquash(), 1 - 0.5f * 60 / 90);
    EXPECT_FLOAT_EQ(dynamics.RoundnessScale(1, 0, 5), 0.5f * (1 - 0.5f * 60 / 90));

    const TipDynamics none(nullptr);
    EXPECT_EQ(none.EffectivePressure(0.2f), 0.2f);
    EXPECT_FALSE(none.PoseTiltDegrees());
    // Missing sections must yield the neutral factor 1, since the value is a scale.
    EXPECT_EQ(none.RoundnessScale(1, 0, 5), 1);
}

TEST(TipDynamics, ColourAmountIsTheLargestJitterShapedByItsCurve) {
    BrushTip tip;
    auto colour = std::make_shared<BrushColorDynamics>();
    colour->Enabled = true;
    colour->HueJitter = 0.2f;
    colour->BrightnessJitter = 3;
    colour->ApplyPerTip = false;
    colour->ForegroundBackgroundDynamic.Control = 2;
    tip.ColorDynamics = colour;
    const TipDynamics::ColorVariation variation = TipDynamics(&tip).ColorAmount(0.5f, 0, 5);
    // The brightness jitter of 3 is the largest and is clamped to 1 before the pressure of 0.5
    // scales it. Clamping after the product, 1.5, would give 1.
    EXPECT_EQ(variation.Amount, 0.5f);
    EXPECT_FALSE(variation.PerTip);
    EXPECT_EQ(TipDynamics(nullptr).ColorAmount(1, 0, 5).Amount, 0);
}

}  // namespace
}  // namespace zamo
