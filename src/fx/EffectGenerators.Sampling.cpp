#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/Numerics.h"
#include "fx/EffectGenerators.h"
#include "fx/FxMath.h"

namespace zamo::EffectGenerators {
namespace {

// Where p lies in a segment [a, b] with midpoint fraction mu, as a fraction
// that is one half at the midpoint.
float SegmentFraction(float p, float a, float b, float mu) {
    const float m = a + (b - a) * mu;
    return p < m ? 0.5f * (p - a) / (m - a) : 0.5f + 0.5f * (p - m) / (b - m);
}

float MidpointFraction(const std::vector<int32_t>& midpoints, size_t i) {
    if (i >= midpoints.size()) return 0.5f;
    return std::clamp(static_cast<float>(midpoints[i]) / 100.0f, 0.01f, 0.99f);
}

// The first segment of sorted locations holding p, or none: the one that
// ends at the first stop at or past p, found by halving (a gradient that a
// file or a smoothing pass gives thousands of stops is sampled often).
template <typename Stops>
std::optional<size_t> FindSegment(const Stops& stops, float p) {
    if (stops.size() < 2) return std::nullopt;
    const auto first = std::partition_point(stops.begin(), stops.end(),
                                            [&](const auto& stop) { return static_cast<float>(stop.Location) < p; });
    const auto at = static_cast<size_t>(first - stops.begin());
    if (at == stops.size()) return std::nullopt;
    if (at > 0) return at - 1;
    return static_cast<float>(stops.front().Location) <= p ? std::optional<size_t>(0) : std::nullopt;
}

template <typename Stops>
float Scale(const Stops& stops) {
    uint32_t largest = 4096;
    for (const auto& stop : stops) largest = std::max(largest, stop.Location);
    return static_cast<float>(largest);
}

// The values of sorted stops at position p, N channels each: an end's
// values outside them, inside a smooth curve through the stops. Each span is
// a cubic whose slope at a stop is the mean of the slopes of the spans on
// either side of it, a flat span counting beyond each end and across a
// zero-width span, and the curve never leaves the range of the span's two
// stops: two stops ease in and out, and a stop between a rise and a steeper
// one bends the curve towards the steeper side, as the authoring
// application's smooth gradients run (grey, RGB and CMYK merged images of
// three-stop fills). Locations are whole numbers, so a segment is either
// empty or at least one unit wide.
template <size_t N, typename Stops, typename Value>
std::array<float, N> SampleStops(const Stops& stops, const std::vector<int32_t>& midpoints, float p, Value&& value) {
    std::array<float, N> out{};
    auto whole = [&](const auto& stop) {
        for (size_t c = 0; c < N; ++c) out[c] = value(stop, c);
        return out;
    };
    if (stops.size() == 1 || !(p > static_cast<float>(stops.front().Location))) return whole(stops.front());
    if (p >= static_cast<float>(stops.back().Location)) return whole(stops.back());
    const std::optional<size_t> segment = FindSegment(stops, p);
    if (!segment) return whole(stops.back());
    const size_t i = *segment;
    const float a = static_cast<float>(stops[i].Location);
    const float b = static_cast<float>(stops[i + 1].Location);
    if (b - a < 1e-4f) return whole(stops[i]);
    const float w = b - a;
    // The slope of span j in channel c, per unit of location.
    auto slope = [&](size_t j, size_t c) {
        if (j + 1 >= stops.size()) return 0.0f;
        const float span = static_cast<float>(stops[j + 1].Location) - static_cast<float>(stops[j].Location);
        return span < 1e-4f ? 0.0f : (value(stops[j + 1], c) - value(stops[j], c)) / span;
    };
    const float f = SegmentFraction(p, a, b, MidpointFraction(midpoints, i));
    const float f2 = f * f, f3 = f2 * f;
    const float h00 = 2 * f3 - 3 * f2 + 1, h10 = f3 - 2 * f2 + f, h01 = 3 * f2 - 2 * f3, h11 = f3 - f2;
    for (size_t c = 0; c < N; ++c) {
        const float from = value(stops[i], c), to = value(stops[i + 1], c), here = slope(i, c);
        const float left = 0.5f * ((i > 0 ? slope(i - 1, c) : 0.0f) + here);
        const float right = 0.5f * (here + slope(i + 1, c));
        const float v = h00 * from + h10 * w * left + h01 * to + h11 * w * right;
        out[c] = std::clamp(v, std::min(from, to), std::max(from, to));
    }
    return out;
}

}  // namespace

Rgba SampleGradient(const GradientDef& gradient, float t) {
    const auto& stops = gradient.ColorStops;
    if (stops.empty()) {
        const uint8_t g = RoundToByte(255.0f * t);
        return {g, g, g, 255};
    }
    const std::array<float, 4> v =
        SampleStops<4>(stops, gradient.ColorStopMidpoints, Scale(stops) * t,
                       [](const auto& stop, size_t c) { return static_cast<float>(stop.Color[c]); });
    return {RoundToByte(v[0]), RoundToByte(v[1]), RoundToByte(v[2]), RoundToByte(v[3])};
}

uint8_t SampleGradientTransparency(const GradientDef& gradient, float t) {
    const auto& stops = gradient.TransparencyStops;
    if (stops.empty()) return 255;
    return RoundToByte(SampleStops<1>(stops, gradient.TransparencyStopMidpoints,
                                      Scale(stops) * std::clamp(t, 0.0f, 1.0f),
                                      [](const auto& stop, size_t) { return static_cast<float>(stop.Opacity); })[0]);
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
