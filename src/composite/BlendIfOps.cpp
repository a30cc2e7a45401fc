/*
 * Multiplies ramp values between 0 and 1, luminance first and then channel by channel, so a single
 * range that gives 0 for either pixel settles the result and ends the work early.
 */
#include "composite/BlendIfOps.h"

#include <algorithm>

#include "core/Errors.h"

namespace zamo::BlendIfOps {

float Coverage(const BlendIfRange& range, float value) {
    float lo = std::min(range.BlackStart, range.BlackEnd);
    float hi = std::max(range.BlackStart, range.BlackEnd);
    // Equal ends skip the division, which would be by zero, and the step includes its own value.
    // With ends 50 and 100, a value of 75 gives 0.5.
    const float rise = hi > lo ? std::clamp((value - lo) / (hi - lo), 0.0f, 1.0f) : (value >= lo ? 1.0f : 0.0f);
    if (rise <= 0.0f) return 0.0f;
    lo = std::min(range.WhiteStart, range.WhiteEnd);
    hi = std::max(range.WhiteStart, range.WhiteEnd);
    const float fall = hi > lo ? std::clamp((hi - value) / (hi - lo), 0.0f, 1.0f) : (value <= hi ? 1.0f : 0.0f);
    return fall * rise;
}

// The weights add up to 1, so the result stays on the 0..255 scale that Coverage compares with its
// range ends.
float Luminance(std::span<const uint8_t> pixel) {
    if (pixel.size() < 3) throw ArgumentOutOfRangeError("pixel");
    return 0.3f * pixel[0] + 0.59f * pixel[1] + 0.11f * pixel[2];
}

float ComputeContribution(const BlendIfRanges& ranges, std::span<const uint8_t> thisPixel,
                          std::span<const uint8_t> underlyingPixel) {
    if (thisPixel.size() < 4 || underlyingPixel.size() < 4) {
        throw ArgumentError("Both pixels must contain four RGBA bytes.");
    }
    float w = Coverage(ranges.ThisLayer, Luminance(thisPixel));
    if (w <= 0.0f) return 0.0f;
    w *= Coverage(ranges.Underlying, Luminance(underlyingPixel));
    if (w <= 0.0f) return 0.0f;
    // The index also reads UnderlyingChannels and both pixels, of which only four bytes are
    // checked.
    for (size_t j = 0; j < ranges.ThisLayerChannels.size(); ++j) {
        w *= Coverage(ranges.ThisLayerChannels[j], thisPixel[j]);
        if (w <= 0.0f) return 0.0f;
        w *= Coverage(ranges.UnderlyingChannels[j], underlyingPixel[j]);
        if (w <= 0.0f) return 0.0f;
    }
    return w;
}

}  // namespace zamo::BlendIfOps
