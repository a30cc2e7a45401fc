#pragma once

#include <cstdint>
#include <optional>

namespace zamo {

// A small frame model: a duration in frames, a frame rate, the current frame
// and a play range [RangeStart, RangeEnd). Every move keeps the fields
// consistent; there is no wrap-around at either end.
class AnimationTimeline {
public:
    static constexpr int32_t MaxDuration = 1000000;
    static constexpr double MaxFps = 1000;

    float Fps = 30;
    int32_t Duration = 30;
    int32_t CurrentFrame = 0;
    int32_t RangeStart = 0;
    int32_t RangeEnd = 30;

    // A missing value takes 30; a given one is validated (ZamoException).
    static AnimationTimeline Create(std::optional<int64_t> duration = std::nullopt,
                                    std::optional<double> fps = std::nullopt);
    static int32_t ValidateDuration(int64_t duration);
    static float ValidateFps(double fps);

    // Moves the current frame by delta, stopping at the first and last frame.
    void Step(int64_t delta);
    // Restores the invariants: Duration >= 1, a finite positive Fps, the
    // current frame and range start inside the duration, and a range end
    // after the start and within the duration.
    void Clamp();
};

}  // namespace zamo
