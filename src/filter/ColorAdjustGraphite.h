#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "composite/AdjustmentOps.h"
#include "core/Json.h"

namespace zamo {

class Layer;

// Tonal and colour adjustments on a layer's bytes. Parameters are read
// leniently: a key of the wrong kind takes its default, a number beyond
// single precision fails with a format error.
namespace ColorAdjustGraphite {

void ApplyBrightnessContrastPs(Layer& layer, const JsonValue* parameters);
void ApplyBrightnessContrastClassic(Layer& layer, float brightness, float contrast);
// The tables of colour bytes the two apply (alpha stays).
std::array<uint8_t, 256> BrightnessContrastPsTable(const JsonValue* parameters);
std::array<uint8_t, 256> BrightnessContrastClassicTable(float brightness, float contrast);
void ApplyChannelMixer(Layer& layer, const JsonValue* parameters);
void ApplyBlackAndWhite(Layer& layer, const JsonValue* parameters);
void ApplyGammaCorrection(Layer& layer, const JsonValue* parameters);
void ApplyExtractChannel(Layer& layer, const JsonValue* parameters);
void ApplySelectiveColor(Layer& layer, const JsonValue* parameters);
void ApplyCurves(Layer& layer, const JsonValue* parameters);
void ApplyLevels(Layer& layer, const JsonValue* parameters);
// The tables of colour bytes the two apply (alpha stays): curves always,
// levels unless the parameters choose its signed form, which has none.
std::array<uint8_t, 256> CurvesTable(const JsonValue* parameters);
std::optional<std::array<uint8_t, 256>> LevelsTable(const JsonValue* parameters);
void ApplySignedLevels(Layer& layer, const JsonValue* parameters);

// Selective colour's groups, shared with the adjustment layers.
using AdjustmentOps::ClassifyPixel;
using AdjustmentOps::ClassifyPixelRange;
using AdjustmentOps::SCGroup;

struct CurvePoint {
    float X, Y;
};
// The cleaned control points of "points": sorted, merged at equal x, and
// running from x 0 to at least 255.
std::vector<CurvePoint> ControlPoints(const JsonValue* parameters);
uint8_t MapValue(uint8_t value, const std::vector<CurvePoint>& points);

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
