#include "fx/NoiseGradient.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "composite/IccColorTransform.h"
#include "core/Numerics.h"
#include "core/SplitMix64.h"
#include "document/GradientStopOrder.h"

namespace zamo::NoiseGradient {
namespace {

// Spans of the smoothest and of the roughest gradient; between them the
// count grows with the square of the roughness, so that a rough gradient
// breaks into many narrow bands and a smooth one runs through a few colours.
constexpr float FewestSpans = 2;
constexpr float MostSpans = 40;
// The largest step, as a share of a channel's range, of the smoothest and
// of the roughest gradient.
constexpr float SmoothestStep = 0.35f;
constexpr float RoughestStep = 1.0f;
// Restricted colours keep their largest and smallest RGB channel at most
// this far apart: fully saturated bright colours leave what inks print.
constexpr float PrintableChroma = 0.7f;

using Channels = std::array<float, 3>;

// One channel's range as fractions 0..1 from percents, in order.
std::array<float, 2> Range(int32_t minimum, int32_t maximum) {
    float low = static_cast<float>(std::clamp(minimum, 0, 100)) / 100.0f;
    float high = static_cast<float>(std::clamp(maximum, 0, 100)) / 100.0f;
    if (low > high) std::swap(low, high);
    return {low, high};
}

// v moved by step, folded back into [low, high] at either end.
float Wander(float v, float step, float low, float high) {
    const float width = high - low;
    if (width <= 0.0f) return low;
    float t = std::fmod(v + step - low, 2.0f * width);
    if (t < 0.0f) t += 2.0f * width;
    return low + (t <= width ? t : 2.0f * width - t);
}

Channels HsbToRgb(const Channels& hsb) {
    const float h = std::fmod(hsb[0] * 6.0f, 6.0f), s = hsb[1], v = hsb[2];
    const int sector = static_cast<int>(h);
    const float f = h - static_cast<float>(sector);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

// Lab channels as fractions: L of 0..100, a and b of -128..127.
Channels LabToRgb(const Channels& lab) {
    float xyz[3];
    IccColorTransform::LabToXyz(lab.data(), xyz);
    Channels rgb{};
    IccColorTransform::XyzToSrgb(xyz, rgb);
    return rgb;
}

// Pulls a colour towards the grey of its own lightness until its chroma
// prints.
Channels Printable(Channels rgb) {
    const auto [low, high] = std::minmax({rgb[0], rgb[1], rgb[2]});
    const float chroma = high - low;
    if (chroma <= PrintableChroma) return rgb;
    const float grey = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
    const float keep = PrintableChroma / chroma;
    for (float& c : rgb) c = grey + (c - grey) * keep;
    return rgb;
}

Rgba ToRgba(const GradientNoise& noise, const Channels& channels) {
    Channels rgb = noise.Model == GradientNoiseModel::Hsb   ? HsbToRgb(channels)
                   : noise.Model == GradientNoiseModel::Lab ? LabToRgb(channels)
                                                            : channels;
    if (noise.RestrictColors) rgb = Printable(rgb);
    return {RoundToByte(255.0f * rgb[0]), RoundToByte(255.0f * rgb[1]), RoundToByte(255.0f * rgb[2]), 255};
}

}  // namespace

GradientDef Stops(const GradientNoise& noise) {
    const float roughness = static_cast<float>(std::clamp(noise.Roughness, 0, 4096)) / 4096.0f;
    const auto spans =
        static_cast<int32_t>(std::lround(FewestSpans + roughness * roughness * (MostSpans - FewestSpans)));
    const float step = SmoothestStep + roughness * (RoughestStep - SmoothestStep);
    std::array<std::array<float, 2>, 4> ranges{};
    for (size_t c = 0; c < 4; ++c) ranges[c] = Range(noise.Minimum[c], noise.Maximum[c]);

    // Every stop draws four values, the opacity's too, so that adding
    // transparency leaves the colours as they were.
    SplitMix64 random(static_cast<uint64_t>(static_cast<uint32_t>(noise.Seed)));
    std::array<float, 4> v{};
    for (size_t c = 0; c < 4; ++c) v[c] = ranges[c][0] + random.NextUnit() * (ranges[c][1] - ranges[c][0]);

    GradientDef g;
    for (int32_t i = 0; i <= spans; ++i) {
        if (i > 0)
            for (size_t c = 0; c < 4; ++c) {
                const float width = ranges[c][1] - ranges[c][0];
                v[c] = Wander(v[c], (2.0f * random.NextUnit() - 1.0f) * step * width, ranges[c][0], ranges[c][1]);
            }
        const auto location = static_cast<uint32_t>(i * 4096 / spans);
        g.ColorStops.push_back({location, ToRgba(noise, {v[0], v[1], v[2]})});
        if (noise.AddTransparency) g.TransparencyStops.push_back({location, RoundToByte(255.0f * v[3])});
    }
    return g;
}

GradientPtr ForSampling(const GradientDef& gradient) {
    if (!gradient.Noise) return GradientStopOrder::SortedForSampling(GradientPtr(GradientPtr(), &gradient));
    auto stops = std::make_shared<GradientDef>(Stops(*gradient.Noise));
    stops->Midpoint = gradient.Midpoint;
    stops->Angle = gradient.Angle;
    stops->Scale = gradient.Scale;
    stops->GradientType = gradient.GradientType;
    return stops;
}

}  // namespace zamo::NoiseGradient
