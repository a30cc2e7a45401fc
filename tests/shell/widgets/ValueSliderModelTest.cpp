/*
 * Drives ValueSliderModel without a widget: a model is configured through its public fields, then
 * changed by typing, stepping, or a track fraction, and Value() is read back. Typed text takes
 * effect at CommitEdit, after which editing has ended. The cases pin down grid snapping, clamping,
 * the choice between linear and logarithmic mapping, and number formatting.
 */
#include "shell/widgets/ValueSliderModel.h"

#include <cmath>

#include <gtest/gtest.h>

namespace zamo {
namespace {

ValueSliderModel Linear(double min, double max, double step) {
    ValueSliderModel m;
    m.Minimum = min;
    m.Maximum = max;
    m.Step = step;
    // Set explicitly, since leaving it alone lets the range choose the mapping.
    m.Logarithmic = false;
    return m;
}

void TypeText(ValueSliderModel& m, std::string_view text) {
    for (char c : text) m.Type(c);
    m.CommitEdit();
}

TEST(ValueSliderModel, TypedEntrySnapsToTheGrid) {
    struct Case {
        double min, max, step;
        const char* typed;
        double start, expected;
    };
    // The grid starts at the minimum, and halves go to the even step: 10 in 1..10 by 2 is 4.5
    // steps, so 4, giving 1 + 4 * 2 = 9. Text that is no number keeps the start value.
    const Case cases[] = {
        {0, 100, 1, "12,6", 50, 13}, {0, 100, 1, "2.5", 50, 2}, {0, 100, 1, "abc", 50, 50},
        {0, 100, 1, "-7", 50, 0},    {1, 10, 2, "10", 1, 9},    {0, 100, 0.5, " 1e1 ", 0, 10},
        {0, 100, 1, "", 40, 40},     {0, 100, 1, "1-", 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ValueSliderModel m = Linear(c.min, c.max, c.step);
        m.SetValue(c.start);
        TypeText(m, c.typed);
        EXPECT_EQ(m.Value(), c.expected);
        EXPECT_FALSE(m.IsEditing());
    }
}

TEST(ValueSliderModel, LinearGridAndSteps) {
    ValueSliderModel m = Linear(1, 10, 2);
    EXPECT_EQ(m.ValueFromFraction(1), 9);  // 4.5 steps go to 4
    m.SetValue(9);
    m.StepValue(1);
    EXPECT_EQ(m.Value(), 10);  // 11 clamped
    // 1 + 0.3 * 9 = 3.7 is 1.35 steps, which snaps to 1 step.
    EXPECT_EQ(m.ValueFromFraction(0.3), 3);

    ValueSliderModel still = Linear(0, 100, 0);
    still.SetValue(40);
    still.StepValue(1);
    still.StepValue(-1);
    EXPECT_EQ(still.Value(), 40);

    ValueSliderModel flat = Linear(5, 5, 1);
    // An empty range gives fraction 0 instead of dividing by zero.
    EXPECT_EQ(flat.FractionFromValue(5), 0);
    flat.SetValue(80);
    EXPECT_EQ(flat.Value(), 5);
}

TEST(ValueSliderModel, LogarithmicMapping) {
    ValueSliderModel m;
    m.Minimum = 1;
    m.Maximum = 1000;
    m.Step = 1;
    EXPECT_TRUE(m.IsLogarithmicActive());  // automatic: 1..1000 spans more than 20x
    // Half the track is the geometric middle: sqrt(1000) is about 31.6, snapped to 32.
    EXPECT_EQ(m.ValueFromFraction(0.5), 32);
    m.SetValue(200);
    // Steps grow with the value here: 200 goes to 210, not 201.
    m.StepValue(1);
    EXPECT_EQ(m.Value(), 210);
    EXPECT_NEAR(m.FractionFromValue(1000), 1, 1e-12);

    ValueSliderModel floorModel;
    floorModel.Minimum = 0;
    floorModel.Maximum = 100;
    floorModel.Logarithmic = true;
    floorModel.LogarithmicMinimum = 0.5;
    EXPECT_TRUE(floorModel.IsLogarithmicActive());
    // At or below the floor of 0.5 the value drops to the true minimum, so 0 stays reachable.
    EXPECT_EQ(floorModel.Snap(0.4), 0);
    EXPECT_EQ(floorModel.Snap(0.5), 0);
    EXPECT_EQ(floorModel.ValueFromFraction(0), 0);

    ValueSliderModel noFloor;
    noFloor.Minimum = 0;
    noFloor.Maximum = 100;
    noFloor.Logarithmic = true;
    EXPECT_FALSE(noFloor.IsLogarithmicActive());  // no valid floor: linear

    ValueSliderModel narrow;
    narrow.Minimum = 1;
    narrow.Maximum = 10;
    EXPECT_FALSE(narrow.IsLogarithmicActive());
}

TEST(ValueSliderModel, ReversedRangeDoesNotFail) {
    // The larger end serves as the upper limit, whichever field holds it.
    ValueSliderModel m = Linear(10, 0, 1);
    m.SetValue(50);
    EXPECT_EQ(m.Value(), 10);
    m.StepValue(-1);
    EXPECT_EQ(m.Value(), 9);
    m.SetBoundValue(-20);  // a bound value outside the range is kept
    EXPECT_EQ(m.Value(), -20);
}

TEST(ValueSliderModel, NumberPatterns) {
    // Text rounds halves away from zero, unlike the grid. 1.005 gives 1.01 although its double
    // lies slightly below the half. A 0 digit is kept, a # digit vanishes when it is zero.
    const std::tuple<double, const char*, const char*> cases[] = {
        {12.5, "0", "13"}, {2.25, "0.0", "2.3"},    {3, "0.00", "3.00"},         {3.14159, "0.#", "3.1"},
        {3, "0.##", "3"},  {1.005, "0.##", "1.01"}, {1.23456, "0.###", "1.235"}, {-0.5, "0.0", "-0.5"},
    };
    for (const auto& [value, pattern, text] : cases) EXPECT_EQ(FormatNumberPattern(value, pattern), text) << pattern;
}

}  // namespace
}  // namespace zamo
