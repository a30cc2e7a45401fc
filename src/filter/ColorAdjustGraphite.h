#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/Json.h"

namespace zamo {

class Layer;

// Tonal and colour adjustments on a layer's bytes. Parameters are read
// leniently: a key of the wrong kind takes its default, a number beyond
// single precision fails with a format error.
namespace ColorAdjustGraphite {

void ApplyBrightnessContrastPs(Layer& layer, const JsonValue* parameters);
void ApplyBrightnessContrastClassic(Layer& layer, float brightness, float contrast);
void ApplyChannelMixer(Layer& layer, const JsonValue* parameters);
void ApplyBlackAndWhite(Layer& layer, const JsonValue* parameters);
void ApplyGammaCorrection(Layer& layer, const JsonValue* parameters);
void ApplyExtractChannel(Layer& layer, const JsonValue* parameters);

// A natural cubic spline through four strictly increasing knots.
struct CubicSplines {
    std::array<float, 4> X{}, Y{};
    std::array<float, 4> Solve() const;
    float Interpolate(const std::array<float, 4>& k, float x) const;
};

float GetFloat(std::string_view key, float fallback, const JsonValue* parameters);
bool GetBool(std::string_view key, bool fallback, const JsonValue* parameters);
std::string GetString(std::string_view key, const std::string& fallback, const JsonValue* parameters);

}  // namespace ColorAdjustGraphite

}  // namespace zamo
