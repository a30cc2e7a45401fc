#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "document/PixelRect.h"
#include "document/RgbaView.h"

namespace zamo {

class Layer;

// Colour-mode conversions, blurs of premultiplied gamma-encoded values, the
// median, clouds and the gradient map. Parameters are read leniently: a key
// of the wrong kind takes its default, but a number that cannot be the
// key's type fails with a format error.
namespace ColorModeOps {

// Four floats: alpha 0..1 and each colour byte / 255 times alpha.
struct GammaPixel {
    float R = 0, G = 0, B = 0, A = 0;
};

struct GradientStop {
    float Pos = 0, R = 0, G = 0, B = 0, A = 1;
};

bool ApplyBitmap(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters);
bool ApplyCmyk(Layer& layer, std::span<const uint8_t> mask);
void ApplyGaussianBlurGamma(Layer& layer, const JsonValue* parameters);
void ApplyBoxBlurGamma(Layer& layer, const JsonValue* parameters);
void ApplyMedianFilter(Layer& layer, const JsonValue* parameters);
void ApplyClouds(Layer& layer, const JsonValue* parameters);
void ApplyGradientMap(Layer& layer, const JsonValue* parameters);
// How far the two gamma-aware blurs with these parameters read beyond a
// pixel: the gaussian's kernel half-width, the box's radius.
int64_t GaussianBlurGammaReach(const JsonValue* parameters);
int64_t BoxBlurGammaReach(const JsonValue* parameters);
// Their region forms (see RegionFilters): the pixels of `region` as the
// blur of the whole source gives them, into `destination`.
void GaussianBlurGammaRegion(ConstRgbaView source, PixelRect region, RgbaView destination, const JsonValue* parameters);
void BoxBlurGammaRegion(ConstRgbaView source, PixelRect region, RgbaView destination, const JsonValue* parameters);

// The median of each channel over the window cut at the edges (the upper
// middle value for an even count); radius 0 changes nothing.
void MedianFilter(Layer& layer, uint32_t radius);

std::vector<GammaPixel> PremultiplyGamma(std::span<const uint8_t> pixels);
void UnpremultiplyGammaToU8(std::span<const GammaPixel> gamma, std::span<uint8_t> pixels, int32_t width,
                            int32_t height);
// One pixel of it: each colour divided by alpha and scaled to a byte (0 where
// alpha is 0), alpha scaled, all rounded and clamped.
void UnpremultiplyGammaPixel(const GammaPixel& gamma, uint8_t* pixel);
// The normalised weights and the half-width r (2r + 1 taps).
std::pair<std::vector<float>, int32_t> GenerateGaussianKernel(float sigma);
float ValueNoise2D(int32_t seed, float x, float y);
float Fbm(int32_t octaves, int32_t seed, float x, float y);
GradientStop LerpGradient(std::span<const GradientStop> stops, float t);

float GetFloat(std::string_view key, float fallback, const JsonValue* parameters);
uint32_t GetUInt(std::string_view key, uint32_t fallback, const JsonValue* parameters);
bool GetBool(std::string_view key, bool fallback, const JsonValue* parameters);

// The most octaves clouds draws: beyond it each octave is finer than a float
// position can resolve.
inline constexpr int32_t MaxCloudOctaves = 24;

}  // namespace ColorModeOps

}  // namespace zamo
