#pragma once

#include <cstdint>

#include "brush/BrushResponseCurve.h"

namespace zamo {

// One brush parameter driven by an input through a response curve. A copy is
// a deep copy: the curve is held by value.
struct BrushDynamic {
    BrushResponseCurve Curve;
    // Random reduction strength, 0..1.
    float Jitter = 0.0f;
    // The input: 0 off, 1 fade, 2 pen pressure, 3 pen tilt, 4 stylus wheel,
    // 5 rotation, 6 initial direction, 7 direction.
    int32_t Control = 0;
    // Dabs over which a fade runs.
    int32_t FadeSteps = 25;
    // The lowest scale the dynamic may produce, 0..1.
    float Minimum = 0.0f;

    bool operator==(const BrushDynamic&) const = default;
};

}  // namespace zamo
