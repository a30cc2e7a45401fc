/*
 * Checks how BrushResponseCurve cleans up the points it is given and how it interpolates between
 * them. Input points are filtered, clamped, ordered, merged and lifted until they form a rising
 * curve, from which knots and tangents are built for Evaluate(). The first tests look at the
 * cleaned points, the later ones at the tangents and the evaluated values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/BrushResponseCurve.h"

namespace zamo {
namespace {

using Points = std::vector<BrushCurvePoint>;

TEST(BrushResponseCurve, DefaultIsTheIdentity) {
    const BrushResponseCurve curve;
    EXPECT_TRUE(curve.IsLinear());
    EXPECT_EQ(curve.Points(), BrushResponseCurve::CreateIdentityPoints());
    EXPECT_EQ(curve.Tangents(), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(curve.Count(), 2);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.3f), 0.3f);
    EXPECT_TRUE(BrushResponseCurve::Identity().IsLinear());
}

TEST(BrushResponseCurve, PointsCloserThanTheMergeDistanceCollapseToTheIdentity) {
    // The merge leaves a single point, too few for a curve, so the identity takes its place.
    const BrushResponseCurve curve(Points{{0.5f, 0.2f}, {0.5000001f, 0.9f}});
    EXPECT_EQ(curve.Points(), BrushResponseCurve::CreateIdentityPoints());
    EXPECT_TRUE(curve.IsLinear());
}

TEST(BrushResponseCurve, MergeKeepsTheFirstXAndTheLaterY) {
    const BrushResponseCurve curve(Points{{0.0f, 0.0f}, {0.5f, 0.2f}, {0.5000004f, 0.6f}, {1.0f, 1.0f}});
    EXPECT_EQ(curve.Points(), (Points{{0.0f, 0.0f}, {0.5f, 0.6f}, {1.0f, 1.0f}}));
}

TEST(BrushResponseCurve, FallingOrdinatesAreLiftedToMonotone) {
    const BrushResponseCurve curve(Points{{0.0f, 1.0f}, {1.0f, 0.0f}});
    // Each Y is raised to at least the one before it, so the end at 0 becomes 1 and the curve is
    // flat.
    EXPECT_EQ(curve.Points(), (Points{{0.0f, 1.0f}, {1.0f, 1.0f}}));
    for (float x : {0.0f, 0.25f, 0.5f, 1.0f}) EXPECT_EQ(curve.Evaluate(x), 1.0f) << x;
}

TEST(BrushResponseCurve, NonFinitePointsAreDroppedAndOthersClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const BrushResponseCurve curve(Points{{nan, 0.5f}, {1.0f, 0.1f}, {0.5f, inf}, {-1.0f, 0.25f}, {2.0f, 3.0f}});
    // (1, 0.1) and (2, 3) both clamp to X 1; the later one wins.
    EXPECT_EQ(curve.Points(), (Points{{0.0f, 0.25f}, {1.0f, 1.0f}}));
}

TEST(BrushResponseCurve, KeepsTheSixteenLowestPoints) {
    Points points;
    // Seventeen points are added from the highest down. Sorting has to come before the cut to
    // sixteen, since it is (1, 1), the first one added, that must go.
    for (int i = 16; i >= 0; --i) points.push_back({i / 16.0f, i / 16.0f});
    const BrushResponseCurve curve(points);
    ASSERT_EQ(curve.Points().size(), 16u);
    EXPECT_EQ(curve.Points().front().X, 0.0f);
    EXPECT_EQ(curve.Points().back().X, 15.0f / 16.0f);
    EXPECT_EQ(curve.Count(), 16);
}

TEST(BrushResponseCurve, EvaluatesTheMonotoneHermiteSpline) {
    const BrushResponseCurve curve(Points{{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}});
    EXPECT_FALSE(curve.IsLinear());
    ASSERT_EQ(curve.Count(), 3);
    EXPECT_FLOAT_EQ(curve.Tangents()[0], 1.6f);
    // The segment slopes are 0.8 / 0.5 = 1.6 and 0.2 / 0.5 = 0.4. The ends take the slope of their
    // own segment and the middle the average, 1.0.
    EXPECT_FLOAT_EQ(curve.Tangents()[1], 1.0f);
    EXPECT_FLOAT_EQ(curve.Tangents()[2], 0.4f);
    // Midway through the first segment: (0 + 0.8) / 2 + 0.5 * (1.6 - 1.0) / 8 = 0.4375.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.4375f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.8f);
    EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
}

TEST(BrushResponseCurve, OutOfRangeAndNaNInputsClampToTheEnds) {
    const BrushResponseCurve curve(Points{{0.0f, 0.3f}, {0.6f, 0.4f}, {1.0f, 0.9f}});
    // NaN is treated like an input of 0.
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), curve.Evaluate(0.0f));
    EXPECT_EQ(curve.Evaluate(0.0f), 0.3f);
    EXPECT_EQ(curve.Evaluate(-2.0f), 0.3f);
    EXPECT_EQ(curve.Evaluate(7.0f), 0.9f);
}

TEST(BrushResponseCurve, SteepCurvesNeverOvershoot) {
    // The slopes are 9, 0.4 and about 0.09. Averaging gives 4.7 at the second knot, 11.75 times
    // the middle slope, so that segment must be limited.
    const BrushResponseCurve curve(Points{{0.0f, 0.0f}, {0.1f, 0.9f}, {0.15f, 0.92f}, {1.0f, 1.0f}});
    // The limiter keeps every segment's tangents inside the monotone region.
    const auto& x = curve.KnotX();
    const auto& y = curve.KnotY();
    const auto& m = curve.Tangents();
    for (size_t i = 0; i + 1 < x.size(); ++i) {
        const float d = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        const float a = m[i] / d;
        const float b = m[i + 1] / d;
        // The bound is a circle of radius 3 in slope ratios; the extra 0.0001 allows for float
        // rounding.
        EXPECT_LE(a * a + b * b, 9.0001f) << i;
    }
    float previous = curve.Evaluate(0.0f);
    for (int i = 1; i <= 1000; ++i) {
        const float v = curve.Evaluate(i / 1000.0f);
        EXPECT_GE(v, previous) << i;
        EXPECT_LE(v, 1.0f);
        previous = v;
    }
}

TEST(BrushResponseCurve, SettingPointsRebuildsTheTables) {
    BrushResponseCurve curve;
    curve.SetPoints({{0.0f, 0.5f}, {1.0f, 0.5f}});
    // IsLinear() stands for the identity, not for any straight line: this flat curve is straight
    // and still returns false.
    EXPECT_FALSE(curve.IsLinear());
    EXPECT_EQ(curve.Evaluate(0.7f), 0.5f);
    EXPECT_EQ(curve.Tangents(), (std::vector<float>{0.0f, 0.0f}));
}

}  // namespace
}  // namespace zamo
