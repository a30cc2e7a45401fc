#include "composite/AdjustmentOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "composite/BlendOps.h"
#include "composite/ColorOps.h"
#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo::AdjustmentOps {
namespace {

uint8_t UnitToByte(float v) { return RoundToByte(255.0f * v); }

}  // namespace

void RequireThreeBytes(std::span<uint8_t> output) {
    if (output.size() < 3) throw ArgumentError("The destination must contain three bytes.");
}

uint8_t SampleLut(std::span<const uint8_t> table, uint8_t value) {
    const size_t n = table.size();
    if (n == 0) return value;
    if (n == 1) return table[0];
    if (n == 256) return table[value];
    const float p = static_cast<float>(n - 1) * value / 255.0f;
    const size_t i = static_cast<size_t>(std::floor(p));
    const size_t j = std::min(n - 1, i + 1);
    const float t = p - static_cast<float>(i);
    return RoundToByte(table[i] * (1.0f - t) + t * table[j]);
}

uint8_t SampleLutFloat(std::span<const uint8_t> table, float position) {
    const size_t n = table.size();
    if (n == 0) return RoundToByte(position);
    if (n == 1) return table[0];
    const float last = static_cast<float>(n - 1);
    float q = position * last / 255.0f;
    // A NaN position samples the first entry.
    q = q > 0.0f ? std::min(q, last) : 0.0f;
    const size_t i = static_cast<size_t>(q);
    const size_t j = std::min(n - 1, i + 1);
    const float t = q - static_cast<float>(i);
    return RoundToByte(t * table[j] + (1.0f - t) * table[i]);
}

std::array<float, 3> RgbToHsl(float r, float g, float b) {
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float l = (max + min) / 2.0f;
    const float d = max - min;
    if (d <= 0.00001f) return {0.0f, 0.0f, l};
    const float s = l < 0.5f ? d / (max + min) : d / (2.0f - max - min);
    return {ColorOps::HueSextant(r, g, b, max, d) * 60.0f, s, l};
}

std::array<float, 3> HslToRgb(float h, float s, float l) {
    if (s < 0.00001f) return {l, l, l};
    const float c = (1.0f - std::abs(2.0f * l - 1.0f)) * s;
    const float x = c * (1.0f - std::abs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
    const float m = l - c / 2.0f;
    std::array<float, 3> rgb;
    if (h < 60.0f) {
        rgb = {c, x, 0.0f};
    } else if (h < 120.0f) {
        rgb = {x, c, 0.0f};
    } else if (h < 180.0f) {
        rgb = {0.0f, c, x};
    } else if (h < 240.0f) {
        rgb = {0.0f, x, c};
    } else if (h < 300.0f) {
        rgb = {x, 0.0f, c};
    } else {
        rgb = {c, 0.0f, x};
    }
    return {rgb[0] + m, rgb[1] + m, rgb[2] + m};
}

float MovePercent(float value, int32_t percent) {
    const float amount = static_cast<float>(std::clamp(percent, -100, 100)) / 100.0f;
    return std::clamp(amount >= 0.0f ? value + amount * (1.0f - value) : value + amount * value, 0.0f, 1.0f);
}

void ApplyHueSaturationInto(uint8_t r, uint8_t g, uint8_t b, int32_t hue, int32_t saturation, int32_t lightness,
                            std::span<uint8_t> output) {
    RequireThreeBytes(output);
    auto [h, s, l] = RgbToHsl(r / 255.0f, g / 255.0f, b / 255.0f);
    const int32_t k = hue % 360 + 360;
    h = std::fmod(h + static_cast<float>(k % 360), 360.0f);
    if (h < 0.0f) h += 360.0f;
    // Saturation scales the colour's own: a grey has none to gain, and stays
    // grey (merged images show no tint on greys). Lowering it scales by
    // 1 + sigma; raising it by 1 / (1 - sigma), so that +100 saturates every
    // colour fully, as merged images show.
    const float sigma = static_cast<float>(std::clamp(saturation, -100, 100)) / 100.0f;
    if (sigma < 0.0f)
        s *= 1.0f + sigma;
    else if (s > 0.0f)
        s = sigma >= 1.0f ? 1.0f : std::min(1.0f, s / (1.0f - sigma));
    // Lightness mixes every channel towards black or white, after hue and
    // saturation.
    const auto rgb = HslToRgb(h, s, l);
    for (int i = 0; i < 3; ++i) output[i] = UnitToByte(MovePercent(rgb[i], lightness));
}

PhotoFilterTables BuildPhotoFilterLuts(std::span<const uint8_t> colour, int32_t density, bool preserveLuminosity) {
    // A filter passes a share of each channel's light: the pixel's linear
    // light times the filter's, weighted by the density (the warming filter
    // over white keeps blue at 0.75 of its light, not of its encoded value).
    auto transmission = [&](size_t i) { return colour.size() > i ? ColorOps::GammaDecode(colour[i] / 255.0f) : 1.0f; };
    const float delta = static_cast<float>(std::clamp(density, 0, 100)) / 100.0f;
    float kr = 1.0f - delta + delta * transmission(0);
    float kg = 1.0f - delta + delta * transmission(1);
    float kb = 1.0f - delta + delta * transmission(2);
    // Keeping luminosity divides the filter by its own luminance, so that a
    // neutral keeps its light while the channels the filter favours gain:
    // merged images show saturated reds under a warming filter brighter than
    // they were, which no shift back to the input's luminance gives.
    if (const float luminance = 0.2126f * kr + 0.7152f * kg + 0.0722f * kb; preserveLuminosity && luminance > 0.0f)
        kr /= luminance, kg /= luminance, kb /= luminance;
    PhotoFilterTables tables;
    for (int i = 0; i < 256; ++i) {
        const float light = ColorOps::GammaDecode(static_cast<float>(i) * (1.0f / 255.0f));
        tables.Red[i] = std::clamp(ColorOps::GammaEncode(light * kr), 0.0f, 1.0f);
        tables.Green[i] = std::clamp(ColorOps::GammaEncode(light * kg), 0.0f, 1.0f);
        tables.Blue[i] = std::clamp(ColorOps::GammaEncode(light * kb), 0.0f, 1.0f);
    }
    return tables;
}

void ApplyPhotoFilterInto(uint8_t r, uint8_t g, uint8_t b, const PhotoFilterTables& tables, std::span<uint8_t> output) {
    RequireThreeBytes(output);
    output[0] = UnitToByte(tables.Red[r]);
    output[1] = UnitToByte(tables.Green[g]);
    output[2] = UnitToByte(tables.Blue[b]);
}

void ApplyVibranceInto(uint8_t r, uint8_t g, uint8_t b, float amount, std::span<uint8_t> output) {
    RequireThreeBytes(output);
    const float c[3] = {r / 255.0f, g / 255.0f, b / 255.0f};
    const float mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    const float u = (1.0f - (mx - mn)) * amount;
    for (int i = 0; i < 3; ++i) output[i] = RoundToByte((c[i] + (c[i] - mn) * u) * 255.0f);
}

uint8_t MixChannel(float r, float g, float b, const std::array<float, 4>& row) {
    return UnitToByte(r * row[0] + g * row[1] + b * row[2] + row[3]);
}

namespace {

// How much a tonal range counts at a value: shadows peak at a quarter,
// midtones at a half, highlights at three quarters, each fading to nothing
// at its neighbours' peaks, so black and white stay and every tone between
// is shared by at most two ranges whose weights add to one.
float RangeWeight(float value, float peak) { return std::max(0.0f, 1.0f - std::abs(value - peak) * 4.0f); }

}  // namespace

void ApplyColorBalanceInto(uint8_t r, uint8_t g, uint8_t b, const ColorBalanceShifts& shifts, bool preserveLuminosity,
                           std::span<uint8_t> output) {
    RequireThreeBytes(output);
    const std::array<float, 3> c{r / 255.0f, g / 255.0f, b / 255.0f};
    // A slider at its end moves a channel by half the scale.
    auto percent = [](int32_t v) { return static_cast<float>(std::clamp(v, -100, 100)) / 200.0f; };
    // Each channel is shifted by the ranges its own value lies in: a
    // saturated red's empty channels take the shadows' shifts, its full one
    // the highlights', as merged images show (weighting all three by the
    // pixel's lightness moved a red's empty blue by the midtones' shift).
    std::array<float, 3> out{};
    for (size_t i = 0; i < 3; ++i)
        out[i] = std::clamp(c[i] + RangeWeight(c[i], 0.25f) * percent(shifts.Shadows[i]) +
                                RangeWeight(c[i], 0.5f) * percent(shifts.Midtones[i]) +
                                RangeWeight(c[i], 0.75f) * percent(shifts.Highlights[i]),
                            0.0f, 1.0f);
    if (preserveLuminosity) out = BlendOps::WithLuminosity(out, 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]);
    for (size_t i = 0; i < 3; ++i) output[i] = UnitToByte(out[i]);
}

void ApplyBlackAndWhiteInto(uint8_t r8, uint8_t g8, uint8_t b8, const BlackWhiteSettings& settings,
                            std::span<uint8_t> output) {
    RequireThreeBytes(output);
    const auto& [reds, yellows, greens, cyans, blues, magentas] = settings.Weights;
    const float r = r8 / 255.0f, g = g8 / 255.0f, b = b8 / 255.0f;
    const float m = std::min({r, g, b});
    const float r1 = r - m, g1 = g - m, b1 = b - m;
    float gray;
    if (r1 != 0 && g1 != 0) {
        const float c = std::min(r1, g1);
        gray = (r1 - c) * reds + c * yellows + (g1 - c) * greens;
    } else if (r1 != 0) {
        const float c = std::min(r1, b1);
        gray = (r1 - c) * reds + c * magentas + (b1 - c) * blues;
    } else {
        const float c = std::min(g1, b1);
        gray = (g1 - c) * greens + c * cyans + (b1 - c) * blues;
    }
    gray += m;
    const auto& [tr, tg, tb] = settings.Tint;
    const float d = gray - (tr * 0.3f + tg * 0.59f + tb * 0.11f);
    output[0] = UnitToByte(std::clamp(tr + d, 0.0f, 1.0f));
    output[1] = UnitToByte(std::clamp(tg + d, 0.0f, 1.0f));
    output[2] = UnitToByte(std::clamp(tb + d, 0.0f, 1.0f));
}

SCGroup ClassifyPixel(float r, float g, float b) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx == r) return SCGroup::Reds;
    if (mn == b) return SCGroup::Yellows;
    if (mx == g) return SCGroup::Greens;
    if (mn == r) return SCGroup::Cyans;
    if (mx == b) return SCGroup::Blues;
    if (mn == g) return SCGroup::Magentas;
    return SCGroup::Neutrals;
}

std::vector<SCGroup> ClassifyPixelRange(float r, float g, float b) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    std::vector<SCGroup> groups;
    groups.push_back(mx == r ? SCGroup::Reds : mx == g ? SCGroup::Greens : SCGroup::Blues);
    groups.push_back(mn == b ? SCGroup::Yellows : mn != r ? SCGroup::Magentas : SCGroup::Cyans);
    if (r > 0.5f && g > 0.5f && b > 0.5f) groups.push_back(SCGroup::Whites);
    if (r < 0.5f && g < 0.5f && b < 0.5f) groups.push_back(SCGroup::Blacks);
    if (r > 0 && r < 1 && g > 0 && g < 1 && b > 0 && b < 1) groups.push_back(SCGroup::Neutrals);
    return groups;
}

void ApplySelectiveColorInto(uint8_t r8, uint8_t g8, uint8_t b8, const SelectiveInkTable& inks, bool absolute,
                             std::span<uint8_t> output) {
    RequireThreeBytes(output);
    const float r = r8 / 255.0f, g = g8 / 255.0f, b = b8 / 255.0f;
    std::vector<SCGroup> groups = {ClassifyPixel(r, g, b)};
    for (SCGroup extra : ClassifyPixelRange(r, g, b))
        if (std::find(groups.begin(), groups.end(), extra) == groups.end()) groups.push_back(extra);
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), mid = r + g + b - mx - mn;
    float dR = 0, dG = 0, dB = 0;
    for (SCGroup group : groups) {
        const auto& [c, m, y, k] = inks[static_cast<size_t>(group)];
        if (c == 0 && m == 0 && y == 0 && k == 0) continue;
        float w;
        switch (group) {
            case SCGroup::Reds:
            case SCGroup::Greens:
            case SCGroup::Blues: w = mx - mid; break;
            case SCGroup::Whites: w = 2 * mn - 1; break;
            case SCGroup::Neutrals: w = 1 - (std::fabs(mx - 0.5f) + std::fabs(mn - 0.5f)); break;
            case SCGroup::Blacks: w = 1 - 2 * mx; break;
            default: w = mid - mn; break;
        }
        const auto factor = [&](float channel) { return absolute ? -1.0f : channel - 1.0f; };
        dR += std::clamp(c + (c + 1) * k, -r, 1 - r) * factor(r) * w;
        dG += std::clamp(m + (m + 1) * k, -g, 1 - g) * factor(g) * w;
        dB += std::clamp(y + (y + 1) * k, -b, 1 - b) * factor(b) * w;
    }
    output[0] = UnitToByte(r + dR);
    output[1] = UnitToByte(g + dG);
    output[2] = UnitToByte(b + dB);
}

}  // namespace zamo::AdjustmentOps
