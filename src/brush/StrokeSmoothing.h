#pragma once

#include <optional>

#include "brush/BrushSections.h"
#include "brush/BrushTip.h"
#include "document/Point3.h"

namespace zamo {

// The stabiliser of one live stroke: filters the pointer samples before they
// reach the stroke pipeline. Either an exponential moving average that does
// not depend on the sample rate, or a pulled string along which the painted
// point trails the pointer at a fixed distance. Pressure is not smoothed.
class StrokeSmoothing {
public:
    // A default section when none is given (enabled, amount 0: inactive);
    // zoom is clamped to 0.01..1000.
    explicit StrokeSmoothing(const BrushSmoothing* settings = nullptr, float zoom = 1.0f);

    // None without a tip or smoothing section, or when the section is off or
    // its amount is 0 or less.
    static std::optional<StrokeSmoothing> ForTip(const BrushTip* tip, float zoom);

    bool Active() const;

    // Filters one sample; time is in seconds on the caller's monotonic clock.
    Point3 Push(float x, float y, float pressure, double time);

    // The catch-up point to the last sample at the end of the stroke, if any.
    std::optional<Point3> Finish();

    BrushSmoothing Settings;
    float Zoom = 1.0f;
    bool HasRaw = false;
    double RawTime = 0.0;
    float RawX = 0.0f;
    float RawY = 0.0f;
    float RawPressure = 0.0f;
    bool HasSmoothed = false;
    float SmoothedX = 0.0f;
    float SmoothedY = 0.0f;
    float SmoothedPressure = 0.0f;

private:
    Point3 Smoothed() const { return {SmoothedX, SmoothedY, SmoothedPressure}; }
};

}  // namespace zamo
