/*
 * Checks that a timeline is created within its limits, stepped without leaving its frames and
 * repaired by Clamp. Create refuses bad values with an exception, while Clamp silently replaces
 * them, which suits fields that were set directly. Frames count from 0, so the last one is
 * Duration - 1, whereas RangeEnd may equal Duration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "engine/AnimationTimeline.h"

namespace zamo {
namespace {

TEST(AnimationTimeline, DefaultsToThirtyFramesAtThirtyFps) {
    const AnimationTimeline t = AnimationTimeline::Create();
    EXPECT_EQ(t.Duration, 30);
    EXPECT_EQ(t.Fps, 30.0f);
    EXPECT_EQ(t.CurrentFrame, 0);
    EXPECT_EQ(t.RangeStart, 0);
    EXPECT_EQ(t.RangeEnd, 30);
    // A rate of 1000 is the highest one accepted; the refusals below start just above it.
    const AnimationTimeline u = AnimationTimeline::Create(120, 1000);
    EXPECT_EQ(u.Duration, 120);
    EXPECT_EQ(u.RangeEnd, 120);
    EXPECT_EQ(u.Fps, 1000.0f);
}

TEST(AnimationTimeline, CreationRefusesValuesOutOfRangeWithExactMessages) {
    // Returns the exception's text, or a marker when nothing was thrown, so a missing refusal
    // shows up as a readable mismatch.
    const auto message = [](auto create) {
        try {
            create();
        } catch (const ZamoException& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const std::string durationText = "`duration` must be a whole number of frames from 1 to 1000000, got ";
    const std::string fpsText = "`fps` must be a number above 0 and at most 1000, got ";
    EXPECT_EQ(message([] { AnimationTimeline::Create(0); }), durationText + "0.");
    EXPECT_EQ(message([] { AnimationTimeline::Create(1000001); }), durationText + "1000001.");
    EXPECT_EQ(message([] { AnimationTimeline::Create(-5); }), durationText + "-5.");
    // An absent duration takes its default, which leaves the rate as the only value that can be
    // refused.
    EXPECT_EQ(message([] { AnimationTimeline::Create(std::nullopt, 0); }), fpsText + "0.");
    EXPECT_EQ(message([] { AnimationTimeline::Create(std::nullopt, 1000.5); }), fpsText + "1000.5.");
    EXPECT_EQ(message([] { AnimationTimeline::Create(std::nullopt, -2.5); }), fpsText + "-2.5.");
    EXPECT_EQ(message([] { AnimationTimeline::Create(std::nullopt, NAN); }), fpsText + "NaN.");
    EXPECT_EQ(message([] { AnimationTimeline::Create(std::nullopt, INFINITY); }), fpsText + "\u221E.");
}

TEST(AnimationTimeline, StepStopsAtBothEnds) {
    struct Case {
        int32_t From;
        int64_t Delta;
        int32_t Expected;
    };
    // The start frame is brought into range before the delta is added: -4 becomes 0, and 0 + 2
    // gives 2, where adding first would give -2 and end at 0. The extreme 64-bit deltas must stop
    // at an end and not wrap around.
    for (const Case& c : {Case{29, 1, 29}, Case{0, -1, 0}, Case{5, 100, 29}, Case{5, -3, 2}, Case{5, -5, 0},
                          Case{5, std::numeric_limits<int64_t>::min(), 0},
                          Case{5, std::numeric_limits<int64_t>::max(), 29}, Case{-4, 2, 2}, Case{7, 0, 7}}) {
        AnimationTimeline t = AnimationTimeline::Create();
        t.CurrentFrame = c.From;
        t.Step(c.Delta);
        EXPECT_EQ(t.CurrentFrame, c.Expected) << c.From << " + " << c.Delta;
    }
}

TEST(AnimationTimeline, ClampRestoresTheInvariants) {
    AnimationTimeline t;
    // Each field starts out of range. Duration is settled first in effect, as the frame and range
    // limits depend on it: with a duration of 1, frame 9 can only become 0.
    t.Duration = -3;
    t.Fps = NAN;
    t.CurrentFrame = 9;
    t.RangeStart = 4;
    t.RangeEnd = -1;
    t.Clamp();
    EXPECT_EQ(t.Duration, 1);
    EXPECT_EQ(t.Fps, 30.0f);
    EXPECT_EQ(t.CurrentFrame, 0);
    EXPECT_EQ(t.RangeStart, 0);
    EXPECT_EQ(t.RangeEnd, 1);
    t.Duration = 10;
    t.RangeStart = 6;
    t.RangeEnd = 3;
    t.Clamp();
    // An end at or before the start is moved to start + 1, here 6 + 1 = 7, so the range keeps at
    // least one frame.
    EXPECT_EQ(t.RangeEnd, 7);
}

}  // namespace
}  // namespace zamo
