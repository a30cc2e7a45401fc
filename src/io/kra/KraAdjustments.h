#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/Adjustment.h"
#include "document/Rgba.h"

namespace zamo::kra {

// An adjustment layer's filter as a KRA file names and configures it.
struct KraAdjustmentConfig {
    std::string FilterName;
    int32_t FilterVersion = 0;
    std::string Xml;

    friend bool operator==(const KraAdjustmentConfig&, const KraAdjustmentConfig&) = default;
};

// Curves ("perchannel"), gradient maps, hue/saturation ("hsvadjustment") and
// brightness/contrast, both ways; whatever the other side cannot represent
// exactly is refused with a ZamoException.
namespace KraAdjustments {

// Whether a KRA filter draws the adjustment as this system does: curves and
// gradient maps of full tables, hue/saturation without colour ranges or
// colorize, and brightness/contrast of finite values by the current
// formula. EncodeAdjustment refuses the rest.
bool HasFilter(const Adjustment& adjustment);
KraAdjustmentConfig EncodeAdjustment(const Adjustment& adjustment);
Adjustment ParseAdjustment(std::string_view filterName, std::string_view xml);
// The filters read and the configuration version each is written with; -1
// for a filter this system does not model.
int32_t ExpectedVersion(std::string_view filterName);
std::vector<uint8_t> BrightnessContrastLut(float brightness, float contrast);
// The opaque colour of a fill layer's "color" generator configuration; none
// when it holds no readable RGB colour. A colour element naming no colour
// (as Krita writes a fill it made from another file's) is opaque black, as
// Krita draws it.
std::optional<Rgba> ParseColorGenerator(std::string_view xml);
// The name of the pattern a fill layer's "pattern" generator configuration
// draws (whose pixels the configuration does not hold): its shown name (of a
// localised "$$$/...=Name"), else its resource file's; none when it names
// none or cannot be read.
std::optional<std::string> PatternGeneratorName(std::string_view xml);
// The resource a "pattern" generator configuration draws, as Krita finds it
// among the resources a file carries: by its md5 sum, else by its file name
// (either may be empty); none when the configuration cannot be read.
struct PatternResource {
    std::string Md5;
    std::string FileName;
};
std::optional<PatternResource> PatternGeneratorResource(std::string_view xml);
// Paints into straight RGBA pixels of width x height a "pattern" generator's
// pattern (straight RGBA of patternWidth x patternHeight) as Krita tiles it:
// canvas point p (pixel x at x) takes the pattern at S^-1 R^-1 (p - offset),
// for the configuration's scales S and turn R, blended between the four
// texels about it (a scale of 0.01, as Krita gives fills it made from
// another file's, samples every hundredth texel). False, painting nothing,
// for what it cannot draw so (a turn out of the plane, a shear, no scale).
bool DrawPatternGenerator(std::string_view xml, std::span<const uint8_t> pattern, int32_t patternWidth,
                          int32_t patternHeight, int32_t width, int32_t height, std::span<uint8_t> pixels);
// Paints into straight RGBA pixels of width x height what a fill layer's
// "gradient" generator configuration paints: a linear gradient of colour segments
// blended linearly in RGB about their midpoints, from a start point to an
// end point (given across, or by angle and distance), clamped or repeated
// past its ends. None for what it cannot draw so (another shape or
// blending, a segment taking the painter's colours) or cannot read it
// returns false.
bool DrawGradientGenerator(std::string_view xml, int32_t width, int32_t height, std::span<uint8_t> pixels);

}  // namespace KraAdjustments
}  // namespace zamo::kra
