#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/Rgba.h"

namespace zamo {

enum class GradientStyle : uint32_t {
    Linear = 0,
    Radial = 1,
    Angle = 2,
    Reflected = 3,
    Diamond = 4,
};

// Stop locations run from 0 (start) to 4096 (end).
struct GradientColorStop {
    uint32_t Location = 0;
    Rgba Color{};

    friend bool operator==(const GradientColorStop&, const GradientColorStop&) = default;
};

struct GradientTransparencyStop {
    uint32_t Location = 0;
    uint8_t Opacity = 0;

    friend bool operator==(const GradientTransparencyStop&, const GradientTransparencyStop&) = default;
};

// A gradient with colour and transparency stops. The stop lists keep the
// order in which the stops were made; GradientStopOrder::SortedForSampling
// orders them for sampling.
//
// Records and effects hold gradients through GradientPtr and compare them by
// identity; a held gradient is never changed, a change stores a new one.
struct GradientDef {
    std::vector<GradientColorStop> ColorStops;
    // Entry i is the midpoint, in percent, of the span from colour stop i to
    // colour stop i + 1; a missing entry counts as 50.
    std::vector<int32_t> ColorStopMidpoints;
    std::vector<GradientTransparencyStop> TransparencyStops;
    std::vector<int32_t> TransparencyStopMidpoints;
    // Overall midpoint, percent.
    float Midpoint = 0;
    // Degrees.
    float Angle = 0;
    // Percent.
    float Scale = 0;
    // A GradientStyle value.
    uint32_t GradientType = 0;

    // The gradient used where one is required and none is held: opaque black
    // at 0 to opaque white at 4096, no transparency stops.
    static GradientDef BlackToWhite(uint32_t gradientType = 0);
};

using GradientPtr = std::shared_ptr<const GradientDef>;

}  // namespace zamo
