#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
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
// A grey document's levels use record 1 (its one channel) for all three tables.
std::optional<Adjustment> ParseLevelsAdjustment(std::span<const uint8_t> data, bool grayscale = false);
std::optional<Adjustment> ParseGradientMapAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseHueSaturationAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseBrightnessContrastAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParsePhotoFilterAdjustment(std::span<const uint8_t> data);
// Exposure ("expA"), invert ("nvrt"), posterize ("post") as the same table
// on every channel; threshold ("thrs") as a one-step gradient map over
// luminance.
std::optional<Adjustment> ParseExposureAdjustment(std::span<const uint8_t> data);
Adjustment InvertAdjustment();
std::optional<Adjustment> ParsePosterizeAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseThresholdAdjustment(std::span<const uint8_t> data);
// Vibrance ("vibA", a descriptor of vibrance and saturation), colour balance
// ("blnc"), channel mixer ("mixr") and selective colour ("selc").
std::optional<Adjustment> ParseVibranceAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseColorBalanceAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseChannelMixerAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseSelectiveColorAdjustment(std::span<const uint8_t> data);
// Black & white ("blwh"): a descriptor of the six colour weights, the tint
// flag and the tint colour.
std::optional<Adjustment> ParseBlackWhiteAdjustment(std::span<const uint8_t> data);

// The reader of an adjustment block's key (the master curve's points only
// for "curv"); none for keys that are not read or data that does not parse.
std::optional<CurvesResult> ParseAdjustmentBlock(std::string_view key, std::span<const uint8_t> data,
                                                 bool grayscale = false);
bool IsInterpretedAdjustmentKey(std::string_view key);

// The brightness/contrast descriptor ("CgEd": Brgh, Cntr, useLegacy) that
// newer files store beside a "brit" block of zeros; false, and the
// adjustment unchanged, when it does not read.
bool ApplyBrightnessContrastDescriptor(Adjustment& adjustment, std::span<const uint8_t> data);

// A monotone cubic Hermite table through the points (single precision).
std::array<uint8_t, 256> CubicSplineLut(std::span<const CurvePoint> points);
std::array<uint8_t, 3> LabToRgb(float l, float a, float b);

}  // namespace zamo::psd::PsdAdjustments
