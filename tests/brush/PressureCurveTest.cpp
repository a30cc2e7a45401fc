/*
 * Checks how pressure curves are validated, adjusted and evaluated. Create either throws with a
 * message naming the offending point or count, or returns a curve whose levels never fall.
 * Evaluate then maps a pressure to a level, holding the end levels outside the control points and
 * giving 0 for NaN.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "brush/PressureCurve.h"
#include "core/Errors.h"

namespace zamo {
namespace {

using Points = std::vector<PressureCurvePoint>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Turns the outcome into text, so that refused and accepted curves fit in one table.
std::string Refusal(const Points& points) {
    try {
        PressureCurve::Create(points);
    } catch (const ZamoException& e) {
        return e.what();
    }
    return "accepted";
}

TEST(PressureCurve, RefusesBadControlPointsWithTheEditorsMessages) {
    Points seventeen;
    // Points at i / 16 are rising and within range, so their number is the one thing wrong with
    // them.
    for (int i = 0; i < 17; ++i) seventeen.push_back({i / 16.0, i / 16.0});
    const struct {
        Points points;
        const char* message;
    } cases[] = {
        {{{0, 0}, {0.5, 0.8}, {0.4, 0.9}},
         "pressure curve control points must be strictly increasing in x (point 2 has x=0.4)."},
        {{{0, 0}, {0, 1}}, "pressure curve control points must be strictly increasing in x (point 1 has x=0)."},
        {seventeen, "a pressure curve needs 2..16 control points (got 17)."},
        {{{0.5, 0.5}}, "a pressure curve needs 2..16 control points (got 1)."},
        {{{0, 0}, {1.2, 0.5}}, "pressure curve control point 1 must be within 0..1 (got [1.2, 0.5])."},
        {{{0, NaN}, {1, 1}}, "pressure curve control point 0 must have finite coordinates (got [0, NaN])."},
        {{{0, 0}, {1, -std::numeric_limits<double>::infinity()}},
         "pressure curve control point 1 must have finite coordinates (got [1, -Infinity])."},
        {{{0, 0}, {0.25, 1e-7}, {1, 1}}, "accepted"},
    };
    for (const auto& c : cases) EXPECT_EQ(Refusal(c.points), c.message);
}

TEST(PressureCurve, IdentityReturnsItsInput) {
    const PressureCurve curve = PressureCurve::Create(Points{{0, 0}, {1, 1}});
    EXPECT_TRUE(curve.IsIdentity());
    EXPECT_TRUE(PressureCurve::Identity().IsIdentity());
    for (double x : {0.0, 0.3, 0.77, 1.0}) EXPECT_EQ(curve.Evaluate(x), x);
    // Inputs outside 0..1 are held to the nearest end, and NaN counts as no pressure.
    EXPECT_EQ(curve.Evaluate(-2), 0);
    EXPECT_EQ(curve.Evaluate(7), 1);
    EXPECT_EQ(curve.Evaluate(NaN), 0);
}

TEST(PressureCurve, FallingPointsAreLiftedToAFlatLevel) {
    const PressureCurve flat = PressureCurve::Create(Points{{0, 0.5}, {1, 0.2}});
    // The second level, 0.2, is raised to the 0.5 before it, so more pressure never gives less.
    EXPECT_EQ(flat.Points(), (Points{{0, 0.5}, {1, 0.5}}));
    EXPECT_FALSE(flat.IsIdentity());
    for (double x : {0.0, 0.4, 1.0}) EXPECT_EQ(flat.Evaluate(x), 0.5);
}

TEST(PressureCurve, SplineIsMonotoneAndStaysWithinEachSegment) {
    const PressureCurve curve = PressureCurve::Create(Points{{0.1, 0}, {0.3, 0.9}, {0.6, 0.95}, {0.9, 1}});
    // Before the first point at 0.1 its level holds, and after the last at 0.9 the level stays 1.
    EXPECT_EQ(curve.Evaluate(0.05), 0);
    EXPECT_EQ(curve.Evaluate(0.95), 1);
    EXPECT_EQ(curve.Evaluate(0.3), 0.9);
    EXPECT_EQ(curve.Evaluate(NaN), 0);
    double previous = 0;
    for (int i = 0; i <= 100; ++i) {
        const double x = i / 100.0;
        const double y = curve.Evaluate(x);
        EXPECT_GE(y, previous) << x;
        previous = y;
    }
    // Halfway between the points at 0.3 and 0.6 the curve must stay between their levels; an
    // ordinary cubic could overshoot after the steep first rise.
    const double mid = curve.Evaluate(0.45);
    EXPECT_GE(mid, 0.9);
    EXPECT_LE(mid, 0.95);
}

TEST(PressureCurve, PointsCompareNaNAsEqual) {
    // Plain floating-point comparison would call these unequal, since NaN differs from itself.
    EXPECT_EQ((PressureCurvePoint{NaN, 1}), (PressureCurvePoint{NaN, 1}));
    EXPECT_NE((PressureCurvePoint{0, 1}), (PressureCurvePoint{0, 0.5}));
}

}  // namespace
}  // namespace zamo
