#pragma once

#include "shell/canvas/CanvasInput.h"

namespace zamo {

class PressureCurve;

// Turns one pointer sample into the stroke pressure (0.01 … 1): pens report
// it, touch screens report a contact size or a pressure of their own, and
// mice paint at full pressure. Remembers the last real reading for samples
// that carry none.
class PenPressure {
public:
    // A pen's reading goes through the curve when one is given.
    float ToPressure(const PointerInput& sample, bool pressureSensitivity, const PressureCurve* curve = nullptr);
    // The pressure of a touch contact of that size (larger and smaller
    // dimension), from the area of the ellipse it spans: 0.05 … 1.
    static float CalculateSimulatedPressure(float touchMajor, float touchMinor);

    // The last device reading, stored before clamping.
    float LastPressure() const { return lastPressure_; }

private:
    float lastPressure_ = 1.0f;
};

}  // namespace zamo
