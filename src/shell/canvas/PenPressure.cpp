/*
 * Picks a stroke pressure by device kind and falls back on the stored last reading when a pen or
 * touch sample brings nothing usable.
 */
#include "shell/canvas/PenPressure.h"

#include <algorithm>
#include <cmath>

#include "brush/PressureCurve.h"

namespace zamo {

float PenPressure::ToPressure(const PointerInput& sample, bool pressureSensitivity, const PressureCurve* curve) {
    // Leaves the stored reading untouched, so switching sensitivity back on resumes from the
    // earlier value.
    if (!pressureSensitivity) return 1.0f;
    float p = sample.Pressure;
    bool isPen = sample.Kind == PointerKind::Pen || sample.Kind == PointerKind::Eraser;
    if (isPen && p > 0) {
        // The raw value is stored and the curve shapes just the result, so LastPressure() is
        // independent of the curve.
        lastPressure_ = p;
        const float shaped = curve ? static_cast<float>(curve->Evaluate(p)) : p;
        return std::clamp(shaped, 0.01f, 1.0f);
    }
    if (sample.Kind == PointerKind::Touch) {
        if (sample.ContactWidth > 1.0 || sample.ContactHeight > 1.0) {
            auto major = static_cast<float>(std::max(sample.ContactWidth, sample.ContactHeight));
            auto minor = static_cast<float>(std::min(sample.ContactWidth, sample.ContactHeight));
            float simulated = CalculateSimulatedPressure(major, minor);
            if (simulated > 0) {
                lastPressure_ = simulated;
                return simulated;
            }
        } else if (p > 0.01f && std::abs(p - 0.5f) > 0.001f) {
            // A touch pressure of 0.5 is what screens without a sensor report.
            lastPressure_ = p;
            return std::clamp(p, 0.05f, 1.0f);
        }
    }
    // A pen reporting 0, or a touch with no contact size and a pressure of 0.5, repeats the stored
    // reading, which starts at 1.
    if (sample.Kind != PointerKind::Mouse) return std::clamp(lastPressure_, 0.01f, 1.0f);
    return 1.0f;
}

float PenPressure::CalculateSimulatedPressure(float touchMajor, float touchMinor) {
    // A 20 x 10 contact spans about 157, giving (157 - 50) / 350, or 0.31; areas of 400 and up
    // give 1.
    float area = (touchMajor * 0.5f) * 3.1415927f * (touchMinor * 0.5f);
    float pressure = (area - 50.0f) / 350.0f;
    if (pressure < 0.05f) return 0.05f;
    if (pressure > 1.0f) return 1.0f;
    return pressure;
}

}  // namespace zamo
