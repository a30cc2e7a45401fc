#pragma once

#include <array>
#include <cstdint>
#include <span>

// Scalar colour conversions: the sRGB transfer function, byte triplets to and
// from linear light, and RGB to HSL with the hue in 0..1. Single precision
// throughout, the power functions included, so results match to the byte.
namespace zamo::ColorOps {

// Linear light to sRGB-encoded, unclamped: a negative value takes the linear
// segment, a value above 1 goes through the power curve.
float GammaEncode(float linear);
// sRGB-encoded to linear light, unclamped like GammaEncode.
float GammaDecode(float encoded);

// The first three bytes (R, G, B) as linear light; further bytes are ignored.
// Fewer than three bytes fail with an argument-out-of-range error.
std::array<float, 3> SrgbToLinear(std::span<const uint8_t> rgb);
// Linear channels clamped to 0..1, encoded and rounded half away from zero;
// a NaN channel gives 0.
std::array<uint8_t, 3> LinearToSrgb(float r, float g, float b);

// The hue of channels 0..1 in sixths of the circle (0..6), given their
// largest channel and their spread d > 0. A tie at the maximum prefers red,
// then green.
float HueSextant(float r, float g, float b, float max, float d);

// Channels 0..1 to (h, s, l), each 0..1.
std::array<float, 3> RgbToHsl(float r, float g, float b);
// (h, s, l) to channels; the hue wraps, so 1.25 and -0.75 act as 0.25.
std::array<float, 3> HslToRgb(float h, float s, float l);

}  // namespace zamo::ColorOps
