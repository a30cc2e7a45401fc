/*
 * Each correction first counts the eligible pixels into 256-bin histograms, derives percentile
 * ranges or gains from them, and only then rewrites the pixels in another pass. The mask is
 * checked before any pass, because the pixel walk indexes it without a bounds check. Alpha only
 * decides whether a pixel counts and is not written. A correction returns early with false when it
 * finds nothing to measure, or no usable contrast range or median, and the layer is marked dirty
 * only when a colour byte really changed.
 */
#include "filter/AutoAdjustOps.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "document/Layer.h"
#include "filter/FilterSupport.h"

namespace zamo::AutoAdjustOps {

namespace {

// A number key read as a double; absent, or parameters that are not an
// object, give the default; another kind fails.
double ReadNumber(const JsonValue* parameters, std::string_view key, double fallback) {
    const JsonValue* v = parameters && parameters->IsObject() ? parameters->FindLast(key) : nullptr;
    if (!v) return fallback;
    if (!v->IsNumber()) FilterSupport::ThrowWrongKind("Number", *v);
    return v->TryGetDouble().value_or(fallback);
}

// Calls visit(pixel bytes) for every visible pixel inside the mask.
template <typename Visit>
void ForEachEligible(Layer& layer, std::span<const uint8_t> mask, Visit visit) {
    const size_t n = static_cast<size_t>(layer.Width) * layer.Height;
    // The second condition stops the walk where the pixel buffer ends, should it be shorter than
    // the dimensions imply.
    for (size_t i = 0; i < n && 4 * i + 3 < layer.Pixels.size(); ++i) {
        uint8_t* p = layer.Pixels.data() + 4 * i;
        if (p[3] == 0 || (!mask.empty() && mask[i] == 0)) continue;
        visit(p);
    }
}

// Compares before copying, so rewriting identical colours does not count as a change. The fourth
// byte, alpha, stays as it was.
bool Write(uint8_t* p, const std::array<uint8_t, 3>& rgb) {
    const bool changed = p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2];
    std::copy(rgb.begin(), rgb.end(), p);
    return changed;
}

// Only ever sets the flag: a run without changes leaves an earlier Dirty standing.
bool Finish(Layer& layer, bool changed) {
    if (changed) layer.Dirty = true;
    return changed;
}

}  // namespace

void ValidateMask(const Layer& layer, std::span<const uint8_t> mask) {
    // Widened to 64 bits before multiplying, so large dimensions cannot wrap to a small expected
    // size.
    const uint64_t expected = uint64_t{layer.Width} * layer.Height;
    if (!mask.empty() && mask.size() != expected)
        throw ArgumentError("malformed filter mask: expected " + std::to_string(expected) + " bytes, got " +
                                std::to_string(mask.size()),
                            "mask");
}

double ClipFraction(const JsonValue* parameters) {
    const double percent = ReadNumber(parameters, "clip_percent", 0.5);
    // NaN is replaced first because clamp would pass it through. The cap of 49 keeps the low
    // quantile under the high one: 0.49 against 0.51. The default 0.5 percent becomes 0.005.
    return std::clamp(std::isnan(percent) ? 0.0 : percent, 0.0, 49.0) / 100.0;
}

uint8_t Percentile(const Histogram& histogram, uint64_t n, double q) {
    // A zero-based rank among the sorted values: for n = 5 and q = 0.5 it is 2, so the loop stops
    // at the bin holding the third smallest value.
    const double rank = std::max(0.0, RoundHalfEven(q * (static_cast<double>(n) - 1.0)));
    uint64_t cumulative = 0;
    for (int i = 0; i < 255; ++i) {
        cumulative += histogram[static_cast<size_t>(i)];
        if (static_cast<double>(cumulative) > rank) return static_cast<uint8_t>(i);
    }
    // The loop leaves out the last bin; a rank not reached by 254 can only lie there.
    return 255;
}

std::optional<std::pair<uint8_t, uint8_t>> PercentileRange(const Histogram& histogram, uint64_t n, double clip) {
    if (n == 0) return std::nullopt;
    const uint8_t low = Percentile(histogram, n, clip), high = Percentile(histogram, n, 1.0 - clip);
    // Equal ends would make Stretch divide by zero, so a flat histogram has no range.
    if (low >= high) return std::nullopt;
    return std::pair{low, high};
}

uint8_t Stretch(uint8_t value, uint8_t low, uint8_t high) {
    // Maps low to 0 and high to 255: with 50 and 200, the value 110 becomes 60 * 255 / 150 = 102.
    // Values outside the range land below 0 or above 255 before RoundToByte.
    return RoundToByte((static_cast<double>(value) - low) * 255.0 / static_cast<double>(high - low));
}

// The weights add up to 1, so a gray pixel keeps its own value as luminance.
uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b) { return RoundToByte(0.2126f * r + 0.7152f * g + 0.0722f * b); }

std::array<uint8_t, 3> GainedRgb(uint8_t r, uint8_t g, uint8_t b, const std::array<double, 3>& gains) {
    return {RoundToByte(r * gains[0]), RoundToByte(g * gains[1]), RoundToByte(b * gains[2])};
}

// Each channel gets its own range, so the balance between the channels may shift. A channel
// without a range passes through unchanged while the others are still stretched.
bool ApplyAutoTone(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters) {
    ValidateMask(layer, mask);
    std::array<Histogram, 3> histograms{};
    uint64_t n = 0;
    ForEachEligible(layer, mask, [&](const uint8_t* p) {
        for (int c = 0; c < 3; ++c) ++histograms[c][p[c]];
        ++n;
    });
    if (n == 0) return false;
    const double clip = ClipFraction(parameters);
    std::array<std::optional<std::pair<uint8_t, uint8_t>>, 3> ranges;
    for (int c = 0; c < 3; ++c) ranges[c] = PercentileRange(histograms[c], n, clip);
    bool changed = false;
    ForEachEligible(layer, mask, [&](uint8_t* p) {
        std::array<uint8_t, 3> rgb = {p[0], p[1], p[2]};
        for (int c = 0; c < 3; ++c)
            if (ranges[c]) rgb[c] = Stretch(rgb[c], ranges[c]->first, ranges[c]->second);
        // The non-short-circuit |= matters: with || the writes would stop after the first changed
        // pixel.
        changed |= Write(p, rgb);
    });
    return Finish(layer, changed);
}

// One luminance range serves all three channels, so pixels with equal channels stay gray.
bool ApplyAutoContrast(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters) {
    ValidateMask(layer, mask);
    const double clip = ClipFraction(parameters);
    Histogram histogram{};
    uint64_t n = 0;
    ForEachEligible(layer, mask, [&](const uint8_t* p) {
        ++histogram[Luminance(p[0], p[1], p[2])];
        ++n;
    });
    const auto range = PercentileRange(histogram, n, clip);
    if (!range) return false;
    bool changed = false;
    ForEachEligible(layer, mask, [&](uint8_t* p) {
        changed |= Write(p, {Stretch(p[0], range->first, range->second), Stretch(p[1], range->first, range->second),
                             Stretch(p[2], range->first, range->second)});
    });
    return Finish(layer, changed);
}

bool ApplyAutoColor(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters) {
    ValidateMask(layer, mask);
    std::array<Histogram, 3> histograms{};
    uint64_t n = 0;
    bool allGray = true;
    ForEachEligible(layer, mask, [&](const uint8_t* p) {
        for (int c = 0; c < 3; ++c) ++histograms[c][p[c]];
        allGray &= p[0] == p[1] && p[1] == p[2];
        ++n;
    });
    if (n == 0 || allGray) return false;
    std::array<double, 3> medians;
    for (int c = 0; c < 3; ++c) medians[c] = Percentile(histograms[c], n, 0.5);
    const double mean = (medians[0] + medians[1] + medians[2]) / 3.0;
    // A mean of 0 means all three medians are 0, which leaves nothing to balance.
    if (mean <= 0) return false;
    const double clip = ClipFraction(parameters);
    const double maxGain = ReadNumber(parameters, "max_gain", 2.0);
    // Keeping g at 1 or more makes 1/g..g a valid interval for the clamp below.
    const double g = std::isnan(maxGain) ? 1.0 : std::clamp(maxGain, 1.0, 4.0);
    std::array<double, 3> gains;
    // Pulls each median toward their mean: medians 100, 150 and 200 give gains 1.5, 1 and 0.75. A
    // zero median cannot be divided by and takes the largest gain.
    for (int c = 0; c < 3; ++c) gains[c] = medians[c] == 0 ? g : std::clamp(mean / medians[c], 1.0 / g, g);

    // The range is measured on the balanced colours, computed here without being stored. The last
    // pass repeats the same gains from the still untouched pixels, then stretches; without a range
    // the gains apply alone.
    Histogram luminance{};
    ForEachEligible(layer, mask, [&](const uint8_t* p) {
        const auto rgb = GainedRgb(p[0], p[1], p[2], gains);
        ++luminance[Luminance(rgb[0], rgb[1], rgb[2])];
    });
    const auto range = PercentileRange(luminance, n, clip);
    bool changed = false;
    ForEachEligible(layer, mask, [&](uint8_t* p) {
        auto rgb = GainedRgb(p[0], p[1], p[2], gains);
        if (range)
            for (auto& v : rgb) v = Stretch(v, range->first, range->second);
        changed |= Write(p, rgb);
    });
    return Finish(layer, changed);
}

}  // namespace zamo::AutoAdjustOps
