#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "svg/SvgScene.h"

// The typed model of the SVG filter subset the system understands: seven
// primitives chained by named results.
namespace zamo::svg {

struct SvgFilterLength {
    float Value = 0;
    bool Percent = false;
    friend bool operator==(const SvgFilterLength& a, const SvgFilterLength& b) {
        return SameFloat(a.Value, b.Value) && a.Percent == b.Percent;
    }
};

struct SvgFilterRegion {
    SvgFilterLength X, Y, Width, Height;
    friend bool operator==(const SvgFilterRegion&, const SvgFilterRegion&) = default;
};

enum class SvgFilterPrimitiveKind : int32_t {
    GaussianBlur = 0,
    DropShadow = 1,
    Offset = 2,
    Blend = 3,
    Composite = 4,
    ColorMatrix = 5,
    Flood = 6,
    ComponentTransfer = 7,
    Morphology = 8,
    Turbulence = 9,
    DiffuseLighting = 10,
    SpecularLighting = 11,
    ConvolveMatrix = 12,
    Tile = 13,
    DisplacementMap = 14,
    Image = 15,
    Merge = 16,
};
enum class SvgFilterUnits : int32_t { ObjectBoundingBox = 0, UserSpaceOnUse = 1 };
enum class SvgPrimitiveUnits : int32_t { ObjectBoundingBox = 0, UserSpaceOnUse = 1 };

// One channel's transfer function of a component transfer: Type is
// "identity", "table", "discrete", "linear" or "gamma" (anything else
// leaves the channel as it is).
struct SvgTransferFunction {
    std::string Type = "identity";
    std::vector<float> TableValues;
    float Slope = 1, Intercept = 0, Amplitude = 1, Exponent = 1, Offset = 0;
    friend bool operator==(const SvgTransferFunction&, const SvgTransferFunction&) = default;
};

// The light of a lighting primitive, in user units and degrees.
enum class SvgLightKind : int32_t { Distant = 0, Point = 1, Spot = 2 };
struct SvgLightSource {
    SvgLightKind Kind = SvgLightKind::Distant;
    float Azimuth = 0, Elevation = 0;
    float X = 0, Y = 0, Z = 0, PointsAtX = 0, PointsAtY = 0, PointsAtZ = 0, SpecularExponent = 1;
    std::optional<float> LimitingConeAngle;
    friend bool operator==(const SvgLightSource&, const SvgLightSource&) = default;
};

struct SvgFilterPrimitive {
    SvgFilterPrimitiveKind Kind = SvgFilterPrimitiveKind::GaussianBlur;
    std::optional<std::string> Id, In, In2, Result;
    std::optional<float> StdDeviationX, StdDeviationY;
    float Dx = 0, Dy = 0;
    std::optional<std::string> BlendMode, CompositeOperator;
    float K1 = 0, K2 = 0, K3 = 0, K4 = 0;
    std::optional<std::string> ColorMatrixType;
    std::optional<SharedList<float>> ColorMatrixValues;
    std::optional<std::string> FloodColor;
    std::optional<float> FloodOpacity;
    std::optional<SvgFilterRegion> SubRegion;
    // Red, green, blue and alpha functions of a component transfer.
    std::array<SvgTransferFunction, 4> Transfer;
    // A morphology's operator ("erode" or "dilate") and radii.
    std::optional<std::string> MorphologyOperator;
    std::optional<float> RadiusX, RadiusY;
    // A turbulence's base frequencies, octaves, seed, whether it is fractal
    // noise (type="fractalNoise") and whether its tiles stitch.
    std::optional<float> BaseFrequencyX, BaseFrequencyY;
    int32_t NumOctaves = 1;
    float Seed = 0;
    bool FractalNoise = false, StitchTiles = false;
    // A lighting primitive's light (none when its child is missing), the
    // height the alpha stands for, its constants and its light's colour.
    std::optional<SvgLightSource> Light;
    float SurfaceScale = 1, LightingConstant = 1, SpecularExponent = 1;
    std::optional<std::string> LightingColor;
    // A convolution: its order and kernel as written (checked when it
    // runs), divisor, bias, target cell, edge mode and whether alpha stays.
    std::vector<float> Order, KernelMatrix;
    std::optional<float> Divisor, TargetX, TargetY;
    float Bias = 0;
    std::string EdgeMode = "duplicate";
    bool PreserveAlpha = false;
    // A displacement map's scale and the channels (0 red … 3 alpha) of
    // its second input that move pixels along x and y.
    float DisplacementScale = 0;
    int32_t XChannel = 3, YChannel = 3;
    // An feMerge's inputs, bottom first, one per feMergeNode (absent: the
    // previous result).
    std::vector<std::optional<std::string>> MergeInputs;
    // An feImage's reference (an element as "#id", or an image) and how an
    // image fits its subregion.
    std::optional<std::string> Href;
    std::optional<std::string> PreserveAspectRatio, ImageRendering;
    // Whether the primitive works on linear light (color-interpolation-
    // filters, the filter's or its own; linearRGB unless sRGB is named).
    bool LinearRgb = true;
};

struct SvgFilterDefinition {
    std::string Id;
    SvgFilterRegion Region;
    SvgFilterUnits FilterUnits = SvgFilterUnits::ObjectBoundingBox;
    SvgPrimitiveUnits PrimitiveUnits = SvgPrimitiveUnits::UserSpaceOnUse;
    SharedList<SvgFilterPrimitive> Primitives = EmptyList<SvgFilterPrimitive>();
};

// The definition with primitive lengths given as fractions of a bounding
// box (primitiveUnits="objectBoundingBox") carried to user units for the
// box at (x, y) of size w × h: subregions, deviations, offsets and radii
// (light positions stay in user units). A definition in user units is
// returned as it is.
SvgFilterDefinition WithPrimitivesInUserSpace(const SvgFilterDefinition& definition, float x, float y, float w,
                                              float h);

namespace SvgFilterParser {
// The definition of a raw filter resource; what lies outside the model is
// reported in `losses` and dropped or ignored.
SvgFilterDefinition Parse(const SvgPaintResource& resource, SvgLosses& losses);
}  // namespace SvgFilterParser

namespace SvgFilterReference {
// url(#id), url('#id') or #id.
bool TryParseId(std::string_view reference, std::string& id);
const SvgFilterDefinition* Resolve(std::string_view reference,
                                   const std::map<std::string, SvgFilterDefinition>& definitions);
// The items of a filter list, in order: each url(...) alone, and each run of
// filter functions between them as one text. Nothing when the value is not
// such a list (an unclosed parenthesis, a word that is no function).
std::optional<std::vector<std::string_view>> SplitList(std::string_view value);
}  // namespace SvgFilterReference

namespace SvgFilterWriter {
// The filter element's attributes, in ordinal order of names.
std::map<std::string, std::string> WriteAttributes(const SvgFilterDefinition& definition);
std::vector<std::string> WritePrimitives(const SvgFilterDefinition& definition);
}  // namespace SvgFilterWriter

namespace SvgCapability {
// Whether the scene rasteriser applies the definition exactly as modelled.
bool IsAppliedByRenderer(const SvgFilterDefinition& definition);
// A reference to a named result, with or without a leading "#".
std::string_view ResultName(std::string_view input);
// A flood or shadow colour as the chain reads it: absent or empty is opaque
// black, "transparent" is transparent black, anything else what the colour
// parser reads (names, hexadecimal and functional forms, with their alpha).
std::optional<Rgba> ReadFloodColor(const std::optional<std::string>& color);
}  // namespace SvgCapability

}  // namespace zamo::svg
