/*
 * Checks the filter that steadies a stroke, by pushing a few samples with hand-worked results. A
 * filter carries state from call to call: the first Push sets its position, later ones pull that
 * position towards the sample, either by a moving average over time or by a string of fixed
 * length, and Finish jumps over the gap that is left. The order of the pushes and their times, in
 * seconds, are therefore part of the expected values.
 */
#include <gtest/gtest.h>

#include "brush/StrokeSmoothing.h"

namespace zamo {
namespace {

BrushSmoothing Section(float amount, bool pulledString = false) {
    BrushSmoothing s;
    s.Amount = amount;
    s.PulledString = pulledString;
    return s;
}

TEST(StrokeSmoothing, ForTipNeedsAnEnabledSectionWithAnAmount) {
    BrushTip tip;
    EXPECT_FALSE(StrokeSmoothing::ForTip(&tip, 1));
    EXPECT_FALSE(StrokeSmoothing::ForTip(nullptr, 1));
    BrushSmoothing off = Section(0.5f);
    off.Enabled = false;
    tip.Smoothing = std::make_shared<const BrushSmoothing>(off);
    EXPECT_FALSE(StrokeSmoothing::ForTip(&tip, 1));
    tip.Smoothing = std::make_shared<const BrushSmoothing>(Section(0.5f));
    // The zoom of 5000 is out of range and is clamped to 1000 when the filter is built.
    const std::optional<StrokeSmoothing> filter = StrokeSmoothing::ForTip(&tip, 5000);
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->Active());
    EXPECT_EQ(filter->Zoom, 1000);
}

TEST(StrokeSmoothing, MovingAverageDoesNotDependOnTheSampleRate) {
    const BrushSmoothing half = Section(0.5f);
    StrokeSmoothing filter(&half);
    // The first sample seeds the filter.
    EXPECT_EQ(filter.Push(0, 0, 0.2f, 0), (Point3{0, 0, 0.2f}));
    // One 16 ms frame closes half the gap; the pressure is not smoothed.
    EXPECT_EQ(filter.Push(100, 0, 0.9f, 0.016), (Point3{50, 0, 0.9f}));
    // Two frames close three quarters.
    StrokeSmoothing slow(&half);
    slow.Push(0, 0, 1, 1.0);
    // 32 ms is two frames, so 0.5 x 0.5 of the 100 px gap remains and Y lands on 75. The tolerance
    // absorbs the rounding of 1.032 - 1.0.
    const Point3 p = slow.Push(0, 100, 1, 1.032);
    EXPECT_NEAR(p.Y, 75, 1e-3);

    // 0.99 acts as 0.95; a two-second gap is 64 frames in 64 steps.
    const BrushSmoothing heavy = Section(0.99f);
    StrokeSmoothing capped(&heavy);
    capped.Push(0, 0, 1, 0);
    EXPECT_NEAR(capped.Push(100, 0, 1, 0.016).X, 5, 1e-4);
    // The previous push left a gap of 95. Two seconds would be 125 frames, but the count stops at
    // 64, so the gap shrinks by 0.95 to the power 64.
    EXPECT_NEAR(capped.Push(100, 0, 1, 2.016).X, 100 - 95 * std::pow(0.95, 64), 1e-2);
}

TEST(StrokeSmoothing, RepeatedSamplesConvergeOnlyWithCatchUp) {
    BrushSmoothing noCatchUp = Section(0.5f);
    noCatchUp.CatchUp = false;
    StrokeSmoothing still(&noCatchUp);
    still.Push(0, 0, 1, 0);
    still.Push(10, 0, 1, 0.016);
    // Without catch-up a sample at the same position is dropped whole: the point stays at 5 and
    // even the new pressure of 0.3 is ignored.
    EXPECT_EQ(still.Push(10, 0, 0.3f, 0.032), (Point3{5, 0, 1}));

    const BrushSmoothing catchUp = Section(0.5f);
    StrokeSmoothing moving(&catchUp);
    moving.Push(0, 0, 1, 0);
    moving.Push(10, 0, 1, 0.016);
    EXPECT_EQ(moving.Push(10, 0, 0.3f, 0.032), (Point3{7.5f, 0, 0.3f}));
}

TEST(StrokeSmoothing, PulledStringTrailsAtItsRadius) {
    const BrushSmoothing string = Section(0.2f, true);
    StrokeSmoothing filter(&string);
    filter.Push(0, 0, 1, 0);
    EXPECT_EQ(filter.Push(20, 0, 0.5f, 0.016), (Point3{0, 0, 1}));
    EXPECT_EQ(filter.Push(30, 0, 0.5f, 0.032), (Point3{10, 0, 0.5f}));
    // An amount of 0.2 gives a string of 20 px. From (10, 0) the sample is (30, 40) away, 50 px,
    // so the point moves 30 / 50 of that, by (18, 24).
    EXPECT_EQ(filter.Push(40, 40, 0.7f, 0.048), (Point3{28, 24, 0.7f}));

    // The radius is in screen pixels when it follows the zoom.
    StrokeSmoothing zoomed(&string, 2);
    zoomed.Push(0, 0, 1, 0);
    // At zoom 2 the 20 screen pixels are 10 canvas pixels, so the point stops at 30 - 10.
    EXPECT_EQ(zoomed.Push(30, 0, 1, 0.016), (Point3{20, 0, 1}));
}

TEST(StrokeSmoothing, FinishCatchesUpToTheLastSample) {
    const BrushSmoothing half = Section(0.5f);
    StrokeSmoothing filter(&half);
    filter.Push(0, 0, 1, 0);
    filter.Push(10, 0, 0.4f, 0.016);
    EXPECT_EQ(filter.Finish(), (Point3{10, 0, 0.4f}));
    // Nothing left to catch up.
    EXPECT_FALSE(filter.Finish());

    BrushSmoothing noCatchUp = Section(0.5f);
    noCatchUp.CatchUpOnEnd = false;
    StrokeSmoothing endsShort(&noCatchUp);
    endsShort.Push(0, 0, 1, 0);
    endsShort.Push(10, 0, 1, 0.016);
    // The point is still 5 px short here, but with CatchUpOnEnd off Finish gives no closing point.
    EXPECT_FALSE(endsShort.Finish());
}

TEST(StrokeSmoothing, InactiveFilterPassesSamplesThrough) {
    StrokeSmoothing filter;
    EXPECT_FALSE(filter.Active());
    filter.Push(0, 0, 1, 0);
    EXPECT_EQ(filter.Push(40, 10, 0.5f, 0.016), (Point3{40, 10, 0.5f}));
    EXPECT_FALSE(filter.Finish());
}

}  // namespace
}  // namespace zamo
