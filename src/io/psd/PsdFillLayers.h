#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/GradientDef.h"
#include "document/Layer.h"
#include "document/LayerEffect.h"
#include "io/psd/PsdDescriptor.h"

namespace zamo::psd::PsdFillLayers {

// A closed vector-mask subpath flattened into lines: points as fractions of the canvas.
using Subpath = std::vector<std::array<float, 2>>;

struct VectorMask {
    std::vector<Subpath> Paths;
    // Per subpath, as stored: 0 exclude overlap, 1 combine, 2 subtract, 3
    // intersect; -1 joins the shape before it (a first one combines).
    std::vector<int16_t> Operations;
    // The mask starts covering everything (the initial fill record).
    bool FillAll = false;
    bool Inverted = false;
    bool Disabled = false;
};

struct Bounds {
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// A "vmsk" block's flags and subpaths, their curves flattened; an open
// subpath is closed by joining its ends.
VectorMask ParseVectorMask(std::span<const uint8_t> data);

// A number of a descriptor value (unit floats with a value, doubles, integers); NaN otherwise.
float ReadFloatField(const DescriptorField* field);
std::optional<std::array<uint8_t, 3>> ReadRgbFromDescriptor(const DescriptorStructure& descriptor);
// The colour of a "SoCo" block (version 16, an RGB "Clr " descriptor).
std::optional<std::array<uint8_t, 3>> ParseSolidColorDescriptor(std::span<const uint8_t> data);

std::pair<std::vector<Subpath>, Bounds> ScaleVectorMaskToCanvas(const std::vector<Subpath>& paths, int32_t width,
                                                                int32_t height);
// Anti-aliased coverage of the shapes, each filled even-odd from its subpaths
// (a subpath marked -1 joins the shape before it) and combined with those
// before it by its operation; 255 inside (0 when inverted).
std::vector<uint8_t> BuildPolygonCoverage(const std::vector<Subpath>& scaled, bool inverted, int32_t x0, int32_t y0,
                                          int32_t width, int32_t height, std::span<const int16_t> operations = {},
                                          bool fillAll = false);

// The colour model of a gradient's stops, where all of them share one.
enum class StopModel : uint8_t { Mixed, Rgb, Grey, Lab, Cmyk };

// A gradient's colour stops in the channels a document of their model stores:
// Lab as L (0..255), a + 128 and b + 128; CMYK as C, M, Y, K with 255 for no
// ink; RGB and grey as their RGB. One entry per colour stop, in their order.
struct StoredStops {
    StopModel Model = StopModel::Mixed;
    std::vector<std::array<uint8_t, 4>> Channels;
};

// A "GdFl" block: the gradient with its angle and scale, its geometry
// (GradientStyle) from the fill's "Type", and the offset from the canvas
// centre in percent of the canvas.
struct GradientFill {
    GradientDef Gradient;
    float OffsetHorizontal = 0, OffsetVertical = 0;
    bool Reverse = false;
    StoredStops Stored;
};

// A Lab or CMYK document's own channels, four bytes a pixel as it stores
// them, turned into the RGB of the RGBA pixels (alpha is left as it is);
// and, where given, an RGB colour into those channels as an export writes
// its pixels.
struct DocumentChannels {
    StopModel Model = StopModel::Mixed;
    std::function<void(std::span<const uint8_t> channels, std::span<uint8_t> rgba)> ToRgb;
    std::function<std::array<uint8_t, 4>(std::array<uint8_t, 3> rgb)> FromRgb;
};

// None when the block is not version 16, names a geometry with no meaning
// here, or holds a gradient of stops with fewer than two colour stops or no
// transparency stop.
std::optional<GradientFill> TryParseGradientFill(std::span<const uint8_t> data);
// The stops of a gradient descriptor: RGB or CMYK colours, locations, midpoints,
// and a noise gradient's settings; with `stored`, also the stops in their own
// model's channels.
GradientDef ReadGradientFillStops(const DescriptorStructure& gradient, StoredStops* stored = nullptr);

// A "PtFl" block: which embedded pattern it tiles, at what scale (percent)
// and from which phase (canvas pixels).
struct PatternFill {
    std::string PatternId, PatternName;
    float Scale = 100;
    float PhaseX = 0, PhaseY = 0;
};
std::optional<PatternFill> TryParsePatternFill(std::span<const uint8_t> data);

// One pattern of the document's "Patt", "Pat2" or "Pat3" block.
struct EmbeddedPattern {
    std::string Id, Name;
    std::vector<uint8_t> Gray;  // Width x Height
    std::vector<uint8_t> Rgba;  // Width x Height x 4, opaque
    int32_t Width = 0, Height = 0;
};
inline constexpr int32_t MaxPatternSide = 16384;
inline constexpr uint64_t MaxPatternPixels = 67108864;
// The records of a pattern block, in order; damaged records are left out.
std::vector<EmbeddedPattern> ParsePatternCollection(std::span<const uint8_t> data);
std::optional<EmbeddedPattern> ParseEmbeddedPattern(std::span<const uint8_t> data);
// The first pattern whose id matches, else the first whose name does (empty
// values never match): patterns may share a name, never an id.
const EmbeddedPattern* FindPattern(std::span<const EmbeddedPattern> patterns, std::string_view id,
                                   std::string_view name);
// Pattern overlays get their pattern's colours and textured effects its grey
// samples, through the effects' setters.
void AttachEmbeddedTextures(std::span<const std::shared_ptr<LayerEffect>> effects,
                            std::span<const EmbeddedPattern> patterns);

// Paints the fill over the canvas rectangle (x0, y0, width, height) into
// RGBA8 rows (the buffer holds width x height pixels).
using FillPaint =
    std::function<void(int64_t x0, int64_t y0, int64_t width, int64_t height, std::vector<uint8_t>& rgba)>;
// A fill layer without pixels: the paint inside its vector mask (the layer
// then covers the mask's bounds), or over the canvas without one.
void RasterizeFillLayer(Layer& layer, const VectorMask* mask, const FillPaint& paint, int32_t canvasWidth,
                        int32_t canvasHeight, int32_t left, int32_t top);
// A fill layer without pixels: the colour inside its vector mask, or over the canvas without one.
void RasterizeShapeLayer(Layer& layer, const VectorMask* mask, std::array<uint8_t, 3> rgb, int32_t canvasWidth,
                         int32_t canvasHeight, int32_t left, int32_t top);
// The gradient over the shape's bounds, or over the canvas without a shape.
// Given the document's channels and stops of the same model, the gradient
// mixes its stops in those channels and converts the result, as the
// document's own pixels are.
void RasterizeGradientFillLayer(Layer& layer, const VectorMask* mask, const GradientFill& fill, int32_t canvasWidth,
                                int32_t canvasHeight, int32_t left, int32_t top,
                                const DocumentChannels* document = nullptr);
// The pattern tiled over the canvas from the fill's phase.
void RasterizePatternFillLayer(Layer& layer, const VectorMask* mask, const PatternFill& fill,
                               const EmbeddedPattern& pattern, int32_t canvasWidth, int32_t canvasHeight, int32_t left,
                               int32_t top);
// A shape layer's stored pixels hold its colour inside the path, at full
// density and unfeathered; a vector mask with a density below full or a
// feather shows the colour over the canvas, as much as the mask lets through.
// False, and the layer untouched, when the mask does neither.
bool SpreadStoredShapeLayer(Layer& layer, std::array<uint8_t, 3> rgb, int32_t canvasWidth, int32_t canvasHeight);
// Blurs the user mask by its feather, over its rectangle grown by the blur's
// reach, and clears the feather it now holds.
void FeatherUserMask(Layer& layer);
// Blurs an 8-bit plane by a feather (the Gaussian's deviation, in pixels).
void FeatherPlane(std::vector<uint8_t>& plane, int64_t width, int64_t height, double feather);
// Multiplies the layer's alpha by the vector mask's coverage; false when nothing applied.
bool ApplyVectorMaskAlpha(Layer& layer, const VectorMask& mask, int32_t canvasWidth, int32_t canvasHeight);
// The alpha to store beside an enabled vector mask so that multiplying the
// mask's coverage into it, as an import does, gives the layer's own: per
// pixel the unmasked alpha the import kept where that still gives it, else
// the least alpha that does. None where no alpha does (the layer shows more
// than the mask lets through), or without a drawn path.
std::optional<std::vector<uint8_t>> AlphaUnderVectorMask(const Layer& layer, const VectorMask& mask,
                                                         int32_t canvasWidth, int32_t canvasHeight);
// Gives the layer's effects the vector mask's coverage (no fainter than the
// stored alpha) as the shape they measure, for the pixels as they are now: a
// fill with transparency of its own fades within its path, and its effects
// follow the path. False, and the layer untouched, without a drawn path.
bool KeepPathShapeForEffects(Layer& layer, const VectorMask& mask, int32_t canvasWidth, int32_t canvasHeight);
// Sets the layer's effect frame to the whole pixels the mask's paths touch,
// from the floor of their least coordinates to the ceiling of their greatest:
// the box an aligned gradient overlay of a shape spans. False (and no
// frame) for a disabled, inverted or initially full mask, one without a
// subpath, and one that leaves the layer's rectangle.
bool KeepPathFrameForEffects(Layer& layer, const VectorMask& mask, int32_t canvasWidth, int32_t canvasHeight);

// A colour object of any model (RGB, grey, Lab, CMYK, HSB, a book colour
// with components): its RGB, and its channels as a document of its model
// stores them (RGB and HSB colours are of the RGB model).
struct ModelColour {
    std::array<uint8_t, 3> Rgb{};
    StopModel Model = StopModel::Rgb;
    std::array<uint8_t, 4> Stored{};
};
std::optional<ModelColour> ReadModelColour(const DescriptorStructure& colour);
// The colour as the document's pixels convert: through the document's own
// conversion where the colour is of the document's model; a colour of
// another model first into the document's channels where the document
// says how; else its RGB.
std::array<uint8_t, 3> DocumentRgb(const ModelColour& colour, const DocumentChannels* document);
// The colour of a solid-colour block ("SoCo", or a shape's "vscg" after its
// key), in any model.
std::optional<ModelColour> ParseSolidColourOfAnyModel(std::span<const uint8_t> data);

// A shape's vector stroke ("vstk") where it is on and drawn in one colour:
// the colour, its opacity (0..1), whether the stroke blends normally and
// whether the shape's fill is drawn too.
struct VectorStroke {
    ModelColour Color;
    float Opacity = 1;
    bool Normal = true;
    bool FillEnabled = true;
};
// None when the block does not read, the stroke is off, or its content is
// not a colour (a gradient or a pattern).
std::optional<VectorStroke> TryParseVectorStroke(std::span<const uint8_t> data);
// Whether a "vstk" block reads and its stroke is on, whatever it is drawn
// with.
bool VectorStrokeIsOn(std::span<const uint8_t> data);
// Keeps the part of each stored pixel that is the shape's own stroke, drawn
// over the fill of colour `fill`, so that the compositor can lay the
// stroke over the fill's overlays and clipped layers: each pixel's colour
// is read as the mix of the stroke's colour over the fill's (all stroke
// where the fill is not drawn). False, and the layer untouched, where the
// two colours are too close to tell apart, the stroke does not blend
// normally, or no pixel holds any of it.
bool KeepShapeStroke(Layer& layer, const VectorStroke& stroke, std::array<uint8_t, 3> fill);

}  // namespace zamo::psd::PsdFillLayers
