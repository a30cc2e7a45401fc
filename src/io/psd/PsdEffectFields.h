#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "document/ContourCurve.h"
#include "document/GradientDef.h"
#include "document/LayerEffectEnums.h"
#include "document/Rgba.h"
#include "io/psd/PsdDescriptor.h"

namespace zamo::psd {

// A layer-style block too damaged to read at all; the message is English.
class LayerEffectParseError : public ZamoException {
public:
    using ZamoException::ZamoException;
};

using EffectColor = ::zamo::Rgba;

// Fixed-width big-endian fields of raw effect records. A field that does not
// fit before the end yields its default, so that truncation reads as the end
// of what there is.
namespace DescriptorAccessors {

uint16_t ReadU16(std::span<const uint8_t> data, uint64_t position);
uint32_t ReadU32(std::span<const uint8_t> data, uint64_t position);
int32_t ReadI32(std::span<const uint8_t> data, uint64_t position);
// Four bytes R, G, B, A; opaque black past the end.
EffectColor ReadColor(std::span<const uint8_t> data, uint64_t position);
// A 10-byte colour record (space, four 16-bit components) in its space: RGB
// (0, and any space this does not know) by the high bytes of its components,
// HSB (1), CMYK (2), Lab (7) and grey (8) converted; alpha 255. Opaque black
// when shorter than 10.
EffectColor ReadPsdColor(std::span<const uint8_t> record);
// A 4-byte blend-mode key as stored; "Nrml" past the end.
std::string ReadBlend(std::span<const uint8_t> data, uint64_t position);

// Typed lookups in a parsed effect object; absent when the key is missing or
// holds another kind of value.
std::optional<bool> DescGetBool(const DescriptorStructure& d, std::string_view key);
// The enumerator of an "enum" value.
std::optional<std::string> DescGetEnum(const DescriptorStructure& d, std::string_view key);
// Unit floats, doubles, large and plain integers, as a float; units are not converted.
std::optional<float> DescGetUnitF32(const DescriptorStructure& d, std::string_view key);
const DescriptorStructure* DescGetObject(const DescriptorStructure& d, std::string_view key);
// Text with white space and then NUL characters trimmed at both ends.
std::optional<std::string> DescGetText(const DescriptorStructure& d, std::string_view key);
// The text under `textKey` inside the object under `objectKey`.
std::optional<std::string> DescGetPatternText(const DescriptorStructure& d, std::string_view objectKey,
                                              std::string_view textKey);
const std::vector<DescriptorField>* DescGetList(const DescriptorStructure& d, std::string_view key);

// The first alias that holds a value of the wanted kind.
std::optional<std::string> FirstEnum(const DescriptorStructure& d, std::span<const std::string_view> keys);
std::optional<float> FirstUnitFloat(const DescriptorStructure& d, std::span<const std::string_view> keys);
// An angle in degrees: a unit float, or a long taken with its sign (angles
// below zero are common, unlike the other counts a long holds).
std::optional<float> DescGetAngle(const DescriptorStructure& d, std::string_view key);
std::optional<float> FirstAngle(const DescriptorStructure& d, std::span<const std::string_view> keys);
const DescriptorStructure* FirstObject(const DescriptorStructure& d, std::span<const std::string_view> keys);

// The colour object under "Clr ", "hglC", "sdwC" or "DrC ", the first found.
std::optional<EffectColor> ParseColorFromEntries(const DescriptorStructure& d);
// An RGB, grey, HSB, CMYK or Lab colour object under the key (alpha 255). A
// book colour is read through the Lab, CMYK or RGB components stored beside
// the book's name or the colour object inside it; one without them gives
// none, so that the caller's default colour stands.
std::optional<EffectColor> ParseColorFromKey(const DescriptorStructure& d, std::string_view key);
// An ink percentage (0 no ink, 100 full) as a byte of coverage.
uint8_t InkCoverageToByte(float percent);
// CMYK ink percentages to RGB by the profile-free form (1 - C) x (1 - K)
// per channel, alpha 255.
EffectColor CmykToRgb(float cyan, float magenta, float yellow, float black);
// A contour object: its named points, scaled to 0..1 when stored on 0..255,
// or the points of the named preset when it stores none.
std::optional<ContourCurve> ParseContourFromKey(const DescriptorStructure& d, std::string_view key);
void PopulatePresetContour(ContourCurve& curve);
// The settings of a noise gradient object ("GrdF" "ClNs"): seed "RndS",
// roughness "Smth", colour model "ClrS" (RGB where unknown), ranges "Mnm "
// and "Mxm ", "VctC" and "ShTr"; absent entries keep GradientNoise's
// defaults. None for any other form.
std::optional<GradientNoise> ParseNoiseGradient(const DescriptorStructure& gradient);
// The gradient object under "Grad", "gradient" or "gradientFill"; without
// one an empty gradient.
GradientDef ParseGradientFromEntries(const DescriptorStructure& d);
// A gradient descriptor keeps each span's midpoint ("Mdpn") on the stop that
// ends the span, the first stop's unused; a GradientDef keeps it on the stop
// that starts it. The stops' values in file order as spans' midpoints (the
// last span-less entry 50), and back (the first stop's entry 50).
std::vector<int32_t> SpanMidpointsFromStops(std::vector<int32_t> onStops);
std::vector<int32_t> StopMidpointsFromSpans(const std::vector<int32_t>& spans, size_t stopCount);
// 1..4 stay (outer bevel, emboss, pillow, stroke emboss); anything else is
// an inner bevel.
BevelStyle BevelStyleFromValue(uint16_t value);

}  // namespace DescriptorAccessors

}  // namespace zamo::psd
