/*
 * Turns one adjustment record into colour changes, pixel by pixel. The constructor does the costly
 * work once and fills just the members that the record's kind needs; ApplyInto switches on that
 * same kind and reads them, so the two must agree on which member serves which kind. Luts hands
 * out byte tables for kinds whose channels don't mix, and its nullopt sends the caller back to
 * ApplyInto. The applying methods are const, so a changed record needs a new object.
 */
#include "composite/PreparedAdjustment.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "composite/CubicSpline.h"
#include "core/Numerics.h"

namespace zamo {
namespace {

constexpr int CurveSize = 1024;
using Curve = std::array<float, CurveSize>;

// The span points into the optional's own vector and must not outlive it.
std::span<const uint8_t> TableOf(const std::optional<std::vector<uint8_t>>& table) {
    return table ? std::span<const uint8_t>(*table) : std::span<const uint8_t>();
}

// Both ends are sampled: entry 0 is the curve at 0 and entry 1023 the curve at 1.
Curve SampleSpline(const CubicSpline::Points& x, const CubicSpline::Points& y) {
    const CubicSpline spline(x, y);
    const CubicSpline::Points slopes = spline.Solve();
    Curve curve;
    for (int i = 0; i < CurveSize; ++i) curve[i] = spline.Interpolate(slopes, static_cast<float>(i) / 1023.0f);
    return curve;
}

// The inverse of a rising curve. It divides by 1024 although the curve was
// sampled at i / 1023: the stored tables depend on that.
Curve Invert(const Curve& curve) {
    Curve inverse;
    for (int i = 0; i < CurveSize; ++i) {
        // The search starts at e = i and walks down only, so it suits a curve on or above the
        // diagonal, as a brightening one is. For i = 512 the target is 0.5; if the curve first
        // drops to 0.5 at e = 300, the inverse there is 300 / 1024, about 0.293.
        int e = i;
        while (e > 0 && curve[e] > static_cast<float>(i) / 1024.0f) --e;
        inverse[i] = static_cast<float>(e) / 1024.0f;
    }
    return inverse;
}

// Nearest sample for a unit value: 0.5 gives 511.5, which rounds to the even 512. The upper limit
// catches a spline that overshoots 1; a negative value is not caught, so callers must pass 0 or
// more.
int CurveIndex(float unit) { return std::min(static_cast<int>(RoundHalfEven(1023.0f * unit)), 1023); }

}  // namespace

PreparedAdjustment::PreparedAdjustment(Adjustment adjustment) : adjustment_(std::move(adjustment)) {
    auto fraction = [](int32_t percent) { return static_cast<float>(percent) / 100.0f; };
    if (adjustment_.Kind == AdjustmentKind::ChannelMixer) {
        // A monochrome mix copies the grey row into all three rows, so every output channel gets
        // the same value and ApplyInto needs no special case.
        for (size_t c = 0; c < 3; ++c) {
            const std::array<int32_t, 4>& row =
                adjustment_.Monochrome ? adjustment_.MixerGrayRow : adjustment_.MixerRows[c];
            for (size_t i = 0; i < 4; ++i) mixer_[c][i] = fraction(row[i]);
        }
    }
    if (adjustment_.Kind == AdjustmentKind::SelectiveColor) {
        // Percentages beyond the limits are held here, once, instead of at each pixel: an ink of
        // 130 becomes 1.0.
        for (size_t g = 0; g < 9; ++g)
            for (size_t i = 0; i < 4; ++i)
                inks_[g][i] = fraction(std::clamp(adjustment_.SelectiveInks[g][i], -100, 100));
    }
    if (adjustment_.Kind == AdjustmentKind::BlackWhite) {
        for (size_t i = 0; i < 6; ++i)
            blackWhite_.Weights[i] = fraction(std::clamp(adjustment_.BlackWhiteWeights[i], -200, 300));
        // Without the tint the grey stays grey: a white tint.
        if (adjustment_.UseTint)
            for (size_t i = 0; i < 3; ++i) blackWhite_.Tint[i] = adjustment_.TintColor[i] / 255.0f;
    }
    if (adjustment_.Kind == AdjustmentKind::BrightnessContrast) {
        brightnessContrast_ = adjustment_.UseLegacy
                                  ? LegacyBrightnessContrastLut(adjustment_.Brightness, adjustment_.Contrast)
                                  : BrightnessContrastLut(adjustment_.Brightness, adjustment_.Contrast);
    }
    // Without a filter colour photoFilter_ stays empty, and ApplyInto then leaves the pixel as it
    // is.
    if (adjustment_.Kind == AdjustmentKind::PhotoFilter && adjustment_.FilterColor) {
        photoFilter_ = AdjustmentOps::BuildPhotoFilterLuts(*adjustment_.FilterColor, adjustment_.Density,
                                                           adjustment_.PreserveLuminosity);
        // Byte tables can stand in for the filter only while each channel depends on itself alone.
        // Preserving luminosity ties the channels together, so photoFilterBytes_ stays empty then
        // and Luts returns nullopt.
        if (!adjustment_.PreserveLuminosity) {
            auto& bytes = photoFilterBytes_.emplace();
            for (int i = 0; i < 256; ++i) {
                bytes[0][i] = RoundToByte(255.0f * photoFilter_->Red[i]);
                bytes[1][i] = RoundToByte(255.0f * photoFilter_->Green[i]);
                bytes[2][i] = RoundToByte(255.0f * photoFilter_->Blue[i]);
            }
        }
    }
}

// The colour comes in as byte copies, so output may be the source pixel itself.
void PreparedAdjustment::ApplyInto(uint8_t r, uint8_t g, uint8_t b, std::span<uint8_t> output) const {
    AdjustmentOps::RequireThreeBytes(output);
    switch (adjustment_.Kind) {
        case AdjustmentKind::Curves:
            output[0] = AdjustmentOps::SampleLut(TableOf(adjustment_.LutR), r);
            output[1] = AdjustmentOps::SampleLut(TableOf(adjustment_.LutG), g);
            output[2] = AdjustmentOps::SampleLut(TableOf(adjustment_.LutB), b);
            return;
        case AdjustmentKind::GradientMap: {
            // One luminance indexes all three tables. It stays fractional for SampleLutFloat: 200,
            // 100, 50 gives 60 + 59 + 5.5 = 124.5.
            const float p = 0.3f * r + 0.59f * g + 0.11f * b;
            output[0] = AdjustmentOps::SampleLutFloat(TableOf(adjustment_.LutR), p);
            output[1] = AdjustmentOps::SampleLutFloat(TableOf(adjustment_.LutG), p);
            output[2] = AdjustmentOps::SampleLutFloat(TableOf(adjustment_.LutB), p);
            return;
        }
        case AdjustmentKind::HueSaturation:
            // Colorize wins over ranges, and ranges over the plain path; ApplyHueRangesInto adds
            // the master settings itself.
            if (adjustment_.Colorize) {
                ApplyColorizeInto(r, g, b, output);
            } else if (!adjustment_.HueRanges.empty()) {
                ApplyHueRangesInto(r, g, b, output);
            } else {
                AdjustmentOps::ApplyHueSaturationInto(r, g, b, adjustment_.Hue, adjustment_.Saturation,
                                                      adjustment_.Lightness, output);
            }
            return;
        case AdjustmentKind::BrightnessContrast:
            output[0] = brightnessContrast_[r];
            output[1] = brightnessContrast_[g];
            output[2] = brightnessContrast_[b];
            return;
        case AdjustmentKind::PhotoFilter:
            if (photoFilter_) {
                AdjustmentOps::ApplyPhotoFilterInto(r, g, b, *photoFilter_, output);
                return;
            }
            break;
        case AdjustmentKind::Vibrance: {
            // Vibrance goes first into a buffer of its own, and the plain saturation then works on
            // those bytes; swapping the two steps would change the colours.
            std::array<uint8_t, 3> vivid{};
            AdjustmentOps::ApplyVibranceInto(
                r, g, b, static_cast<float>(std::clamp(adjustment_.Vibrance, -100, 100)) / 100.0f, vivid);
            AdjustmentOps::ApplyHueSaturationInto(vivid[0], vivid[1], vivid[2], 0, adjustment_.VibranceSaturation, 0,
                                                  output);
            return;
        }
        case AdjustmentKind::ColorBalance:
            AdjustmentOps::ApplyColorBalanceInto(
                r, g, b, {adjustment_.ShadowsBalance, adjustment_.MidtonesBalance, adjustment_.HighlightsBalance},
                adjustment_.PreserveLuminosity, output);
            return;
        case AdjustmentKind::ChannelMixer: {
            const float fr = r / 255.0f, fg = g / 255.0f, fb = b / 255.0f;
            for (size_t c = 0; c < 3; ++c) output[c] = AdjustmentOps::MixChannel(fr, fg, fb, mixer_[c]);
            return;
        }
        case AdjustmentKind::SelectiveColor:
            AdjustmentOps::ApplySelectiveColorInto(r, g, b, inks_, adjustment_.SelectiveAbsolute, output);
            return;
        case AdjustmentKind::BlackWhite: AdjustmentOps::ApplyBlackAndWhiteInto(r, g, b, blackWhite_, output); return;
    }
    // Reached by a photo filter without a colour and by kinds that have no case above.
    output[0] = r;
    output[1] = g;
    output[2] = b;
}

namespace {

// How much a range's settings count at a hue: fully between its inner
// bounds, fading linearly to nothing at its outer ones.
float RangeWeight(const HueSaturationRange& range, float hue) {
    // Brings the hue into the 360 degrees that start at BeginRamp, so the bounds must ascend from
    // there even across red. With bounds -45, -15, 15 and 45, hue 350 becomes -10 and counts
    // fully.
    float h = hue;
    while (h < static_cast<float>(range.BeginRamp)) h += 360.0f;
    while (h >= static_cast<float>(range.BeginRamp) + 360.0f) h -= 360.0f;
    const float beginRamp = static_cast<float>(range.BeginRamp), begin = static_cast<float>(range.Begin);
    const float end = static_cast<float>(range.End), endRamp = static_cast<float>(range.EndRamp);
    if (h < begin) return begin > beginRamp ? (h - beginRamp) / (begin - beginRamp) : 1.0f;
    if (h <= end) return 1.0f;
    // Here h lies strictly between end and endRamp, so the divisor is above zero: with 15 and 45,
    // hue 30 counts (45 - 30) / 30 = 0.5.
    if (h < endRamp) return (endRamp - h) / (endRamp - end);
    return 0.0f;
}

}  // namespace

void PreparedAdjustment::ApplyHueRangesInto(uint8_t r, uint8_t g, uint8_t b, std::span<uint8_t> output) const {
    const float hue = AdjustmentOps::RgbToHsl(r / 255.0f, g / 255.0f, b / 255.0f)[0];
    float h = static_cast<float>(adjustment_.Hue), s = static_cast<float>(adjustment_.Saturation),
          l = static_cast<float>(adjustment_.Lightness);
    // The weights come from the pixel's original hue and are not normalised, so overlapping ranges
    // add up. Master saturation 10 and a range of 40 at weight 0.5 give 30.
    for (const HueSaturationRange& range : adjustment_.HueRanges) {
        const float w = RangeWeight(range, hue);
        h += w * static_cast<float>(range.Hue);
        s += w * static_cast<float>(range.Saturation);
        l += w * static_cast<float>(range.Lightness);
    }
    // Rounding waits for the finished sums, so small shares from several ranges are not lost one
    // by one.
    AdjustmentOps::ApplyHueSaturationInto(r, g, b, static_cast<int32_t>(std::lround(h)),
                                          static_cast<int32_t>(std::lround(s)), static_cast<int32_t>(std::lround(l)),
                                          output);
}

void PreparedAdjustment::ApplyColorizeInto(uint8_t r, uint8_t g, uint8_t b, std::span<uint8_t> output) const {
    const float lightness = AdjustmentOps::RgbToHsl(r / 255.0f, g / 255.0f, b / 255.0f)[2];
    // The remainder keeps the sign of a negative hue, so 360 is added before the final wrap: -30
    // gives 330, and 390 gives 30.
    const float hue = std::fmod(static_cast<float>(adjustment_.ColorizeHue % 360 + 360), 360.0f);
    const float saturation = static_cast<float>(std::clamp(adjustment_.ColorizeSaturation, 0, 100)) / 100.0f;
    const auto rgb =
        AdjustmentOps::HslToRgb(hue, saturation, AdjustmentOps::MovePercent(lightness, adjustment_.ColorizeLightness));
    for (int i = 0; i < 3; ++i) output[i] = RoundToByte(255.0f * rgb[i]);
}

std::optional<PreparedAdjustment::ChannelLuts> PreparedAdjustment::Luts() const {
    switch (adjustment_.Kind) {
        case AdjustmentKind::Curves:
            // An absent curve is an empty span inside a filled result, so callers must read empty
            // as an unchanged channel.
            return ChannelLuts{TableOf(adjustment_.LutR), TableOf(adjustment_.LutG), TableOf(adjustment_.LutB)};
        case AdjustmentKind::BrightnessContrast:
            return ChannelLuts{brightnessContrast_, brightnessContrast_, brightnessContrast_};
        case AdjustmentKind::PhotoFilter:
            if (photoFilterBytes_)
                return ChannelLuts{(*photoFilterBytes_)[0], (*photoFilterBytes_)[1], (*photoFilterBytes_)[2]};
            return std::nullopt;
        default: return std::nullopt;
    }
}

float PreparedAdjustment::FinitePercent(float value) {
    // Tested before the clamp, because std::clamp would hand a NaN straight back.
    if (!std::isfinite(value)) return 0.0f;
    return std::clamp(value, -100.0f, 100.0f);
}

std::array<uint8_t, 256> PreparedAdjustment::LegacyBrightnessContrastLut(float brightness, float contrast) {
    // Brightness has a wider range than FinitePercent allows, so it gets its own check.
    const float beta = std::isfinite(brightness) ? std::clamp(brightness, -150.0f, 150.0f) : 0.0f;
    const float kappa = FinitePercent(contrast);
    // Full contrast is a threshold at the middle.
    const float slope = kappa >= 100.0f ? 1e6f : kappa >= 0.0f ? 100.0f / (100.0f - kappa) : (100.0f + kappa) / 100.0f;
    std::array<uint8_t, 256> table;
    // With brightness 0 and contrast -50 the slope is 0.5, and level 100 becomes -27.5 * 0.5 +
    // 127.5 = 113.75. Contrast 100 would divide by zero, so a huge slope stands in: 127 lands far
    // below 0 and 128 far above 255. At -100 the slope is 0 and every level meets at 127.5.
    for (int v = 0; v < 256; ++v) table[v] = RoundToByte((static_cast<float>(v) + beta - 127.5f) * slope + 127.5f);
    return table;
}

std::array<uint8_t, 256> PreparedAdjustment::BrightnessContrastLut(float brightness, float contrast) {
    // Brightness reaches 150 either way, as the format's writer allows (a
    // merged image at +150 maps 72 to 174 with contrast -21; held at 100 it
    // gave 134).
    const float beta = std::isfinite(brightness) ? std::clamp(brightness, -150.0f, 150.0f) : 0.0f;
    const float kappa = FinitePercent(contrast);

    // Only the strength; the sign is handled after sampling. Brightness 150 gives d = 1.5, which
    // moves the inner knots from (130, 130) and (233, 233) to (91, 206.5) and (161, 248).
    const float d = std::min(std::abs(beta) / 100.0f, 4.681808f);
    Curve bright = SampleSpline({0.0f, (130.0f - 26.0f * d) / 255.0f, (233.0f - 48.0f * d) / 255.0f, 1.0f},
                                {0.0f, (130.0f + 51.0f * d) / 255.0f, (233.0f + 10.0f * d) / 255.0f, 1.0f});
    // Darkening is the brightening curve of equal strength, inverted.
    if (beta < 0.0f) bright = Invert(bright);

    // Contrast moves the outputs at 64 and 192 by up to 30 levels: 100 sends them to 34 and 222,
    // -100 to 94 and 162, and 0 leaves them in place.
    const float e = kappa / 100.0f * 30.0f;
    const Curve contrastCurve = SampleSpline({0.0f, 64.0f / 255.0f, 192.0f / 255.0f, 1.0f},
                                             {0.0f, (64.0f - e) / 255.0f, (192.0f + e) / 255.0f, 1.0f});

    std::array<uint8_t, 256> table;
    for (int v = 0; v < 256; ++v) {
        // Brightness comes first and its result picks the contrast sample, so one byte table holds
        // both; the other order would give different levels.
        const int i = CurveIndex(static_cast<float>(v) / 255.0f);
        const int j = CurveIndex(bright[i]);
        table[v] = RoundToByte(255.0f * contrastCurve[j]);
    }
    return table;
}

}  // namespace zamo
