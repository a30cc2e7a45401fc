#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Adjustment.h"
#include "document/ColorMode.h"

namespace zamo::psd::PsdAdjustments {

// A curve point as stored: (output, input).
using CurvePoint = std::pair<uint16_t, uint16_t>;

struct CurvesResult {
    Adjustment Value;
    std::vector<CurvePoint> MasterPoints;
};

// What a document's adjustments read with besides their own bytes. A grey
// document has one channel, the record or curve after the composite's. Its
// exposure decodes light with a plain power: 2.2 in colour documents (their
// merged images show it, whatever their profile), in a grey one the power
// its grey profile's tone curve has at the middle (2.2 in Gray Gamma 2.2,
// about 1.5 in Dot Gain 15 %), 2.2 without one.
struct DocumentTone {
    bool Grayscale = false;
    float ExposureGamma = 2.2f;
};
DocumentTone DocumentToneOf(ColorMode mode, std::span<const uint8_t> iccProfile);

// Curves ("curv"): the embedded form, then the big-endian and the
// little-endian forms; the first that reads gives the result. In a grey
// document the curve of its one channel (index 1) follows the composite's
// on all three tables.
std::optional<CurvesResult> ParseCurvesAdjustment(std::span<const uint8_t> data, bool grayscale = false);
// A grey document's levels use record 1 (its one channel) for all three tables.
std::optional<Adjustment> ParseLevelsAdjustment(std::span<const uint8_t> data, bool grayscale = false);
std::optional<Adjustment> ParseGradientMapAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParseHueSaturationAdjustment(std::span<const uint8_t> data);
// Brightness/contrast ("brit") alone is the legacy form; newer files add the
// descriptor that ApplyBrightnessContrastDescriptor reads.
std::optional<Adjustment> ParseBrightnessContrastAdjustment(std::span<const uint8_t> data);
std::optional<Adjustment> ParsePhotoFilterAdjustment(std::span<const uint8_t> data);
// Exposure ("expA", light decoded with the power gamma), invert ("nvrt"),
// posterize ("post") as the same table on every channel; threshold ("thrs")
// as a one-step gradient map over luminance.
std::optional<Adjustment> ParseExposureAdjustment(std::span<const uint8_t> data, float gamma = 2.2f);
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
                                                 const DocumentTone& tone = {});
// Whether the block's key reads otherwise in a grey document or at another
// exposure gamma.
bool ReadsByTone(std::string_view key);
bool IsInterpretedAdjustmentKey(std::string_view key);

// The brightness/contrast descriptor ("CgEd": Brgh, Cntr, useLegacy) that
// newer files store beside a "brit" block of zeros; false, and the
// adjustment unchanged, when it does not read.
bool ApplyBrightnessContrastDescriptor(Adjustment& adjustment, std::span<const uint8_t> data);
// The descriptor of the adjustment's brightness, contrast and legacy flag,
// as the authoring application writes it.
std::vector<uint8_t> EncodeBrightnessContrastDescriptor(const Adjustment& adjustment);

// The curve through the points as the format's writer draws it: a cubic
// spline that leaves each end point along the chord to its neighbour and so
// overshoots between points where they turn, level before the first point
// and after the last, clamped to 0..255.
std::array<uint8_t, 256> CubicSplineLut(std::span<const CurvePoint> points);
std::array<uint8_t, 3> LabToRgb(float l, float a, float b);

}  // namespace zamo::psd::PsdAdjustments
