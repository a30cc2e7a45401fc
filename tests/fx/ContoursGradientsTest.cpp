/*
 * Checks the lookup tables built from contour curves and the sampling of gradients, against values
 * worked by hand. Curves become evenly spaced tables over 0..1, which are then read with
 * interpolation. Gradients are read directly at a position t, colour and opacity separately but
 * along the same kind of eased curve. The small builders keep each case down to its points or
 * stops.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "document/GradientStopOrder.h"
#include "fx/EffectGenerators.h"
#include "fx/EmbossRelief.h"

namespace zamo {
namespace {

ContourCurve Curve(std::vector<PointF> points) { return ContourCurve{"c", std::move(points)}; }

TEST(ContourCurvesTest, TablesOfSimpleCurves) {
    const auto identity = EmbossRelief::ContourCurveLut(nullptr, 5);
    EXPECT_EQ(identity, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    // The points are listed from right to left on purpose: the table must come out rising all the
    // same.
    const ContourCurve diagonal = Curve({{1, 1}, {0, 0}});
    const auto table = EmbossRelief::ContourCurveLut(&diagonal, 4096);
    EXPECT_TRUE(EmbossRelief::IsLinearContourLut(table));
    EXPECT_FLOAT_EQ(table[2048], 2048.0f / 4095.0f);

    // Two points at one x leave a span of zero width to divide by. The table is flat instead, at
    // the value of the point listed first.
    const ContourCurve sameX = Curve({{0.4f, 0.7f}, {0.4f, 0.1f}});
    for (float v : EmbossRelief::ContourCurveLut(&sameX, 16)) EXPECT_FLOAT_EQ(v, 0.7f);

    const ContourCurve late = Curve({{0.2f, 0.3f}, {1, 1}});
    const auto lateTable = EmbossRelief::ContourCurveLut(&late, 11);
    EXPECT_FLOAT_EQ(lateTable[1], 0.3f);
    EXPECT_FLOAT_EQ(lateTable[2], 0.3f);
    // Entry i of 11 stands for x = i / 10. Before the first point, at 0.2, the curve holds that
    // point's value; entry 6 is (0.6 - 0.2) / 0.8 = 0.5 of the way from 0.3 to 1.
    EXPECT_NEAR(lateTable[6], 0.3f + 0.7f * 0.5f, 1e-6f);
    EXPECT_FALSE(EmbossRelief::IsLinearContourLut(lateTable));

    // Entries are spaced 1 / (size - 1) apart, which has no value for a single entry.
    EXPECT_THROW(EmbossRelief::ContourCurveLut(nullptr, 1), ArgumentOutOfRangeError);
}

TEST(ContourCurvesTest, NaturalSplineThroughThreePoints) {
    // Worked by hand: M1 = -12, so at 0.25 the curve is 0.5 + 4.5 x 0.25 / 6.
    const ContourCurve peak = Curve({{0, 0}, {0.5f, 1}, {1, 0}});
    const auto table = EmbossRelief::ContourCurveLut(&peak, 5);
    EXPECT_NEAR(table[1], 0.6875f, 1e-6f);
    EXPECT_NEAR(table[2], 1.0f, 1e-6f);
    EXPECT_NEAR(table[3], 0.6875f, 1e-6f);
    EXPECT_NEAR(EmbossRelief::ContourLookup(&peak, 0.25f), 0.6875f, 1e-6f);
    EXPECT_FLOAT_EQ(EmbossRelief::ContourLookup(nullptr, 1.7f), 1.0f);
    // Position 0.125 falls halfway between entries 0 and 1, and the table is read linearly there.
    // The spline itself would give about 0.367, not 0.344.
    EXPECT_FLOAT_EQ(EmbossRelief::SampleContourLut(table, 0.125f), (0 + 0.6875f) / 2);
}

// The first midpoint, in percent, governs the only span: 25 puts the even mix a quarter of the way
// along.
GradientDef BlackToWhite(int32_t midpoint) {
    GradientDef g;
    g.ColorStops = {{0, {0, 0, 0, 255}}, {4096, {255, 255, 255, 255}}};
    g.ColorStopMidpoints = {midpoint, 50};
    return g;
}

GradientDef ThreeGreys(uint8_t first, uint8_t middle, uint8_t last) {
    GradientDef g;
    g.ColorStops = {
        {0, {first, first, first, 255}}, {2048, {middle, middle, middle, 255}}, {4096, {last, last, last, 255}}};
    return g;
}

TEST(GradientSamplingTest, ThreeStopsBendTowardsTheSteeperSpanWithinEachSpan) {
    // A grey document's stops 24, 95 and 241: its merged image shows 50.0 and
    // 172.4 halfway along each span (linear mixing gives 59.5 and 168).
    const GradientDef rising = ThreeGreys(24, 95, 241);
    // A cubic fits these values with the mean of both rises, (71 + 146) / 2 = 108.5, as its slope
    // at the middle stop and half a span's rise at the outer ones: 59.5 + (35.5 - 108.5) / 8 =
    // 50.4, and 168 + (108.5 - 73) / 8 = 172.4.
    EXPECT_EQ(EffectGenerators::SampleGradient(rising, 0.25f)[0], 50);
    EXPECT_EQ(EffectGenerators::SampleGradient(rising, 0.5f)[0], 95);
    EXPECT_EQ(EffectGenerators::SampleGradient(rising, 0.75f)[0], 172);
    // A stop between a slight rise and a steep fall: the curve would bulge
    // past the middle stop; it stays between each span's two stops, as a
    // CMYK document's magenta ink does.
    const GradientDef peak = ThreeGreys(240, 245, 0);
    for (const float t : {0.1f, 0.25f, 0.4f}) {
        const uint8_t v = EffectGenerators::SampleGradient(peak, t)[0];
        EXPECT_GE(v, 240) << t;
        EXPECT_LE(v, 245) << t;
    }
    // Unlimited, the same curve would reach 242.5 + (2.5 + 120) / 8 = 257.8 here.
    EXPECT_EQ(EffectGenerators::SampleGradient(peak, 0.25f)[0], 245);
    // Opacities follow the same curve.
    GradientDef fading = ThreeGreys(0, 0, 0);
    fading.TransparencyStops = {{0, 24}, {2048, 95}, {4096, 241}};
    EXPECT_EQ(EffectGenerators::SampleGradientTransparency(fading, 0.25f), 50);
    EXPECT_EQ(EffectGenerators::SampleGradientTransparency(fading, 0.75f), 172);
}

TEST(GradientSamplingTest, EasedMidpointsAndScale) {
    EXPECT_EQ(EffectGenerators::SampleGradient(BlackToWhite(50), 0.5f), (Rgba{128, 128, 128, 255}));
    EXPECT_EQ(EffectGenerators::SampleGradient(BlackToWhite(25), 0.25f), (Rgba{128, 128, 128, 255}));
    EXPECT_EQ(EffectGenerators::SampleGradient(BlackToWhite(50), 0.0f), (Rgba{0, 0, 0, 255}));
    // Two stops ease in and out: the slope at each end is half the span's,
    // 255 x (1.5 f^2 + 0.5 f - f^3) = 51.8 at a quarter.
    const struct {
        int32_t Midpoint;
        float T;
        uint8_t Value;
    } eased[] = {{50, 0.1f, 16}, {50, 0.25f, 52}, {50, 0.75f, 203}, {25, 0.125f, 52}};
    // The midpoint is applied before the easing: with midpoint 25, t = 0.125 becomes 0.125 / 0.5 =
    // 0.25 and gives the same 52 as t = 0.25 with midpoint 50.
    for (const auto& c : eased)
        EXPECT_EQ(EffectGenerators::SampleGradient(BlackToWhite(c.Midpoint), c.T),
                  (Rgba{c.Value, c.Value, c.Value, 255}))
            << c.Midpoint << " " << c.T;
    GradientDef stretched = BlackToWhite(50);
    // Position t is relative to the last stop. Scaled by a fixed 4096 it would read location 2048,
    // a quarter of this span, and give 52.
    stretched.ColorStops[1].Location = 8192;
    // t = 0.5 reads location 4096, the midpoint of the stretched span.
    EXPECT_EQ(EffectGenerators::SampleGradient(stretched, 0.5f), (Rgba{128, 128, 128, 255}));
    // Without stops the gradient is a straight black to white ramp, 0.25 x 255 = 63.75, with no
    // easing (which would give 52), and it is opaque.
    EXPECT_EQ(EffectGenerators::SampleGradient(GradientDef{}, 0.25f), (Rgba{64, 64, 64, 255}));
    EXPECT_EQ(EffectGenerators::SampleGradientTransparency(GradientDef{}, 0.3f), 255);
    GradientDef fading;
    fading.TransparencyStops = {{0, 255}, {4096, 0}};
    EXPECT_EQ(EffectGenerators::SampleGradientTransparency(fading, 0.5f), 128);
    EXPECT_EQ(EffectGenerators::SampleGradientTransparency(fading, 1.5f), 0);
}

TEST(GradientSamplingTest, BilinearReadsInsideTheMapOnly) {
    const std::vector<float> map{0, 10, 20, 30};
    EXPECT_FLOAT_EQ(EffectGenerators::SampleBilinear(map, 2, 2, 0.5f, 0.5f), 15.0f);
    EXPECT_FLOAT_EQ(EffectGenerators::SampleBilinear(map, 2, 2, 1.0f, 0.0f), 10.0f);
    // Beyond the last column or row the result is 0, not the nearest edge value. Exactly on the
    // last column, as in the line above, the value is still read in full, though it has no right
    // neighbour.
    EXPECT_FLOAT_EQ(EffectGenerators::SampleBilinear(map, 2, 2, 1.5f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(EffectGenerators::SampleBilinear(map, 2, 2, -0.1f, 0.0f), 0.0f);
}

}  // namespace
}  // namespace zamo
