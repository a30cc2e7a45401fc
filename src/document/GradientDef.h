#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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

// The colour model in which a noise gradient draws its colours.
enum class GradientNoiseModel : uint32_t {
    Rgb = 0,
    Hsb = 1,
    Lab = 2,
};

// A gradient of random colours. The seed fixes them: one seed always gives
// the same gradient. Roughness (0..4096 for 0..100 %) sets how far each
// colour wanders from the one before it. Minimum and Maximum bound the
// model's three channels, in percent of each channel's range; their fourth
// entries bound the opacity when AddTransparency varies it. RestrictColors
// keeps the colours to a saturation that prints.
struct GradientNoise {
    int32_t Seed = 0;
    int32_t Roughness = 2048;
    GradientNoiseModel Model = GradientNoiseModel::Rgb;
    std::array<int32_t, 4> Minimum{0, 0, 0, 0};
    std::array<int32_t, 4> Maximum{100, 100, 100, 100};
    bool RestrictColors = false;
    bool AddTransparency = false;

    friend bool operator==(const GradientNoise&, const GradientNoise&) = default;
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
    // A noise gradient: its colours come from these settings, and the stop
    // lists are not drawn.
    std::optional<GradientNoise> Noise{};

    // Whether the gradient gives colours: a noise gradient, or one with at
    // least one colour stop.
    bool HasColors() const { return Noise.has_value() || !ColorStops.empty(); }

    // The gradient used where one is required and none is held: opaque black
    // at 0 to opaque white at 4096, no transparency stops.
    static GradientDef BlackToWhite(uint32_t gradientType = 0);
};

using GradientPtr = std::shared_ptr<const GradientDef>;

}  // namespace zamo
