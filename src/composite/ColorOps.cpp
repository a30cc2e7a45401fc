/*
 * Converts single colours between sRGB bytes and linear light, and between RGB and HSL. The byte
 * conversions run each channel through the gamma pair, while the HSL functions work on the
 * channels as given and apply no gamma. Everything is stateless.
 */
#include "composite/ColorOps.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo::ColorOps {
namespace {

constexpr float OneThird = 0.33333334f;
constexpr float TwoThirds = 0.6666667f;
constexpr float OneSixth = 0.16666667f;

float HueToRgb(float p, float q, float t) {
    // fmod keeps the sign of its input, so -0.25 stays negative and the next line lifts it to
    // 0.75.
    t = std::fmod(t, 1.0f);
    if (t < 0.0f) t += 1.0f;
    if (t < OneSixth) return p + (q - p) * 6.0f * t;
    if (t < 0.5f) return q;
    if (t < TwoThirds) return p + (q - p) * (TwoThirds - t) * 6.0f;
    return p;
}

uint8_t EncodeChannel(float linear) {
    // Linear 0.5 encodes to about 0.7354, times 255 is about 187.5, and rounds to 188.
    float v = GammaEncode(MathClamp(linear, 0.0f, 1.0f)) * 255.0f;
    return ClampToByte(RoundAwayFromZero(v));
}

}  // namespace

float GammaEncode(float linear) {
    if (linear <= 0.0031308f) return linear * 12.92f;
    return 1.055f * std::pow(linear, 0.41666666f) - 0.055f;
}

float GammaDecode(float encoded) {
    if (encoded <= 0.04045f) return encoded / 12.92f;
    return std::pow((encoded + 0.055f) / 1.055f, 2.4f);
}

std::array<float, 3> SrgbToLinear(std::span<const uint8_t> rgb) {
    if (rgb.size() < 3) throw ArgumentOutOfRangeError("rgb");
    return {GammaDecode(rgb[0] / 255.0f), GammaDecode(rgb[1] / 255.0f), GammaDecode(rgb[2] / 255.0f)};
}

std::array<uint8_t, 3> LinearToSrgb(float r, float g, float b) {
    return {EncodeChannel(r), EncodeChannel(g), EncodeChannel(b)};
}

float HueSextant(float r, float g, float b, float max, float d) {
    // Adding 6 keeps hues just below red positive: (1, 0, 0.5) gives -0.5 + 6 = 5.5.
    if (r == max) return (g - b) / d + (g < b ? 6.0f : 0.0f);
    if (g == max) return (b - r) / d + 2.0f;
    return (r - g) / d + 4.0f;
}

std::array<float, 3> RgbToHsl(float r, float g, float b) {
    float max = std::max({r, g, b});
    float min = std::min({r, g, b});
    float l = (max + min) * 0.5f;
    float d = max - min;
    // Greys leave here, because the saturation and hue formulas below would divide by zero for
    // black, white or any zero spread.
    if (d == 0.0f) return {0.0f, 0.0f, l};
    float s = l > 0.5f ? d / (2.0f - max - min) : d / (max + min);
    return {HueSextant(r, g, b, max, d) / 6.0f, s, l};
}

std::array<float, 3> HslToRgb(float h, float s, float l) {
    if (s == 0.0f) return {l, l, l};
    // q and p are the highest and lowest channel values, with l midway between them: s = 0.5 and l
    // = 0.4 give q = 0.6 and p = 0.2.
    float q = l < 0.5f ? (s + 1.0f) * l : l + s - s * l;
    float p = 2.0f * l - q;
    return {HueToRgb(p, q, h + OneThird), HueToRgb(p, q, h), HueToRgb(p, q, h - OneThird)};
}

}  // namespace zamo::ColorOps
