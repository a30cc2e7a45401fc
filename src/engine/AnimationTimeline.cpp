/*
 * Keeps a frame counter and play range consistent. Create validates what the caller gives and Step
 * moves the frame, and both finish in Clamp, which repairs the public fields whatever was written
 * to them.
 */
#include "engine/AnimationTimeline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace zamo {

namespace {

// Numbers as the messages print them: shortest digits, "NaN", and the
// infinity sign.
std::string MessageNumber(double v) {
    if (std::isinf(v)) return v > 0 ? "\u221E" : "-\u221E";
    return FormatDisplay(v);
}

}  // namespace

int32_t AnimationTimeline::ValidateDuration(int64_t duration) {
    if (duration < 1 || duration > MaxDuration)
        throw ZamoException("`duration` must be a whole number of frames from 1 to " + std::to_string(MaxDuration) +
                            ", got " + std::to_string(duration) + ".");
    return static_cast<int32_t>(duration);
}

float AnimationTimeline::ValidateFps(double fps) {
    // The finite test comes first so that NaN and infinity are refused with the same message as
    // numbers out of range.
    if (!std::isfinite(fps) || !(fps > 0) || fps > MaxFps)
        throw ZamoException("`fps` must be a number above 0 and at most " + MessageNumber(MaxFps) + ", got " +
                            MessageNumber(fps) + ".");
    return static_cast<float>(fps);
}

AnimationTimeline AnimationTimeline::Create(std::optional<int64_t> duration, std::optional<double> fps) {
    AnimationTimeline timeline;
    timeline.Duration = duration ? ValidateDuration(*duration) : 30;
    timeline.Fps = fps ? ValidateFps(*fps) : 30.0f;
    // The default range end of 30 would not fit another duration, so the range is set to cover the
    // whole timeline.
    timeline.RangeEnd = timeline.Duration;
    timeline.Clamp();
    return timeline;
}

void AnimationTimeline::Step(int64_t delta) {
    const int64_t current = std::max<int32_t>(CurrentFrame, 0);
    const int64_t last = Duration > 0 ? int64_t{Duration} - 1 : 0;
    int64_t next;
    if (delta < 0) {
        // Compared as magnitudes, so the most negative delta cannot overflow.
        const uint64_t magnitude = static_cast<uint64_t>(-(delta + 1)) + 1;
        next = magnitude < static_cast<uint64_t>(current) ? current - static_cast<int64_t>(magnitude) : 0;
    } else {
        // Comparing with the distance left avoids overflow in the sum. At frame 28 of 30, a delta
        // of 5 exceeds the 1 left and gives 29.
        next = delta >= last - current ? last : current + delta;
    }
    CurrentFrame = static_cast<int32_t>(std::clamp<int64_t>(next, 0, last));
    Clamp();
}

void AnimationTimeline::Clamp() {
    // Duration is repaired first because the limits below use it. With Duration 10, a range of 12
    // to 5 becomes 9 to 10.
    if (Duration <= 0) Duration = 1;
    if (!std::isfinite(Fps) || !(Fps > 0)) Fps = 30;
    CurrentFrame = std::clamp(CurrentFrame, 0, Duration - 1);
    RangeStart = std::clamp(RangeStart, 0, Duration - 1);
    RangeEnd = std::min(Duration, std::max(RangeEnd, RangeStart + 1));
}

}  // namespace zamo
