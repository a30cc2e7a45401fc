#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/Adjustment.h"

namespace zamo::psd::PsdAdjustments {

// A curve point as stored: (output, input).
using CurvePoint = std::pair<uint16_t, uint16_t>;

struct CurvesResult {
    Adjustment Value;
    std::vector<CurvePoint> MasterPoints;
};

// Curves ("curv"): the embedded form, then the big-endian and the
// little-endian forms; the first that reads gives the result.
std::optional<CurvesResult> ParseCurvesAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseLevelsAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseGradientMapAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseHueSaturationAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseBrightnessContrastAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParsePhotoFilterAdjustment(std::span<const uint8_t> data);

// A monotone cubic Hermite table through the points (single precision).
std::array<uint8_t, 256> CubicSplineLut(std::span<const CurvePoint> points);
std::array<uint8_t, 3> LabToRgb(float l, float a, float b);

}  // namespace zamo::psd::PsdAdjustments
