#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Numerics.h"
#include "fx/EffectGenerators.h"
#include "fx/FxMath.h"

namespace zamo::EffectGenerators {
namespace {

// The eased weight of the left stop of a segment [a, b] with midpoint
// fraction mu, at position p: 1 at a, 0.5 at the midpoint, 0 at b. Between
// them, the mean of the linear and the cosine ease: smooth gradients in PSD
// merged images ease less than a cosine.
float SegmentWeight(float p, float a, float b, float mu) {
    const float w = b - a;
    const float m = a + w * mu;
    const float f = p < m ? 0.5f * (p - a) / (m - a) : 0.5f + 0.5f * (p - m) / (b - m);
    if (std::abs(f - 0.5f) < 1e-6f) return 0.5f;
    return 0.5f * (1.0f - f) + 0.5f * (0.5f + 0.5f * std::cos(FxMath::Pi * f));
}

float MidpointFraction(const std::vector<int32_t>& midpoints, size_t i) {
    if (i >= midpoints.size()) return 0.5f;
    return std::clamp(static_cast<float>(midpoints[i]) / 100.0f, 0.01f, 0.99f);
}

// The segment of sorted locations holding p, or none.
template <typename Stops>
std::optional<size_t> FindSegment(const Stops& stops, float p) {
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        if (static_cast<float>(stops[i].Location) <= p && p <= static_cast<float>(stops[i + 1].Location)) return i;
    }
    return std::nullopt;
}

template <typename Stops>
float Scale(const Stops& stops) {
    uint32_t largest = 4096;
    for (const auto& stop : stops) largest = std::max(largest, stop.Location);
    return static_cast<float>(largest);
}

// The value of sorted stops at position p: an end's value outside them, the
// eased mix of a segment's two stops inside it. Locations are whole
// numbers, so a segment is either empty or at least one unit wide.
template <typename Stops, typename Value, typename Mix>
auto SampleStops(const Stops& stops, const std::vector<int32_t>& midpoints, float p, Value&& value, Mix&& mix) {
    if (stops.size() == 1 || !(p > static_cast<float>(stops.front().Location))) return value(stops.front());
    if (p >= static_cast<float>(stops.back().Location)) return value(stops.back());
    const std::optional<size_t> segment = FindSegment(stops, p);
    if (!segment) return value(stops.back());
    const size_t i = *segment;
    const float a = static_cast<float>(stops[i].Location);
    const float b = static_cast<float>(stops[i + 1].Location);
    if (b - a < 1e-4f) return value(stops[i]);
    return mix(stops[i], stops[i + 1], SegmentWeight(p, a, b, MidpointFraction(midpoints, i)));
}

}  // namespace

Rgba SampleGradient(const GradientDef& gradient, float t) {
    const auto& stops = gradient.ColorStops;
    if (stops.empty()) {
        const uint8_t g = RoundToByte(255.0f * t);
        return {g, g, g, 255};
    }
    return SampleStops(
        stops, gradient.ColorStopMidpoints, Scale(stops) * t, [](const auto& stop) { return stop.Color; },
        [](const auto& left, const auto& right, float e) {
            Rgba colour{};
            for (size_t c = 0; c < 4; ++c)
                colour[c] = RoundToByte(static_cast<float>(left.Color[c]) * e +
                                        static_cast<float>(right.Color[c]) * (1.0f - e));
            return colour;
        });
}

uint8_t SampleGradientTransparency(const GradientDef& gradient, float t) {
    const auto& stops = gradient.TransparencyStops;
    if (stops.empty()) return 255;
    return SampleStops(
        stops, gradient.TransparencyStopMidpoints, Scale(stops) * std::clamp(t, 0.0f, 1.0f),
        [](const auto& stop) { return stop.Opacity; },
        [](const auto& left, const auto& right, float e) {
            return RoundToByte(static_cast<float>(left.Opacity) * e + static_cast<float>(right.Opacity) * (1.0f - e));
        });
}

float SampleBilinear(std::span<const float> map, int32_t width, int32_t height, float x, float y) {
    if (!(x >= 0.0f) || !(y >= 0.0f) || x > static_cast<float>(width - 1) || y > static_cast<float>(height - 1))
        return 0;
    FxMath::RequireLength(map, FxMath::PixelCount(width, height), "map");
    const int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
    const int32_t x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto v = [&](int32_t px, int32_t py) { return map[static_cast<size_t>(px) + static_cast<size_t>(width) * py]; };
    return (1.0f - fy) * ((1.0f - fx) * v(x0, y0) + fx * v(x1, y0)) + fy * ((1.0f - fx) * v(x0, y1) + fx * v(x1, y1));
}

}  // namespace zamo::EffectGenerators
