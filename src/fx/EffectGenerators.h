#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/ContourCurve.h"
#include "document/EffectPixelSource.h"
#include "document/GradientDef.h"
#include "document/LayerEffectEnums.h"
#include "document/PixelRect.h"
#include "document/Rgba.h"

// The effect generators: each turns a layer's alpha mask (width x height
// bytes) into a new RGBA raster of the same size, the effect's colour with
// its strength as alpha, (0, 0, 0, 0) where the effect is absent. They never
// read the layer's colours, keep no state, and may run on any thread. A mask
// shorter than width x height fails with an argument error.
namespace zamo::EffectGenerators {

// ---- Shadows and glows ----

// The drop shadow's spread grows the shape by spread% of the size, hard
// edged, and the rest of the size blurs it as the glows blur; the contour
// (none: linear) then maps the blurred strength, 0 to 1, to the shadow's.
// Only the frame's pixels within `within` when given; the rest stay clear.
std::vector<uint8_t> GenerateShadow(std::span<const uint8_t> alpha, int32_t width, int32_t height, const Rgba& color,
                                    float angle, float distance, float spread, float size,
                                    std::optional<PixelRect> within = std::nullopt,
                                    const ContourCurve* contour = nullptr);
std::vector<uint8_t> GenerateInnerShadow(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                         const Rgba& color, float angle, float distance, float choke, float size,
                                         const ContourCurve* contour = nullptr);
// How far beyond its moved shape a drop shadow of this spread (0 for an inner
// shadow) and size can reach, in whole pixels.
int64_t ShadowSupport(float spread, float size);

struct GlowParams {
    bool Inner = false;
    bool Precise = false;
    float Spread = 0;  // percent; the choke of an inner glow
    float Size = 0;
    float Range = 100;  // percent
    // Drawn as Krita draws it: past the range the strength of a glow of
    // one colour starts over from none (the position in an inner glow's
    // gradient too), an inner glow's gradient runs as an outer glow's, an
    // outer one's strength follows its softer glow, and a choke or spread
    // gives the hard part less of the size.
    bool KritaGlow = false;
    bool Centre = false;
    const GradientDef* Gradient = nullptr;
    bool Reverse = false;
    const ContourCurve* Contour = nullptr;
    // Where the glow is wanted: only the pixels within it are drawn, the
    // rest are left clear.
    std::optional<PixelRect> Within;
};
std::vector<uint8_t> GenerateGlow(std::span<const uint8_t> alpha, int32_t width, int32_t height, const Rgba& color,
                                  const GlowParams& params);
// How far an outer glow in one colour (no gradient) of this spread
// (percent), size and technique, drawn as Krita draws it or not, depends on
// the alpha around a pixel, in whole pixels.
int64_t OuterGlowSupport(float spread, float size, bool precise, bool krita = false);

// ---- Satin and overlays ----

std::vector<uint8_t> GenerateSatin(std::span<const uint8_t> alpha, int32_t width, int32_t height, const Rgba& color,
                                   bool invert, const ContourCurve* contour, float angle, float distance, float size,
                                   bool wholePixels);
std::vector<uint8_t> GenerateColorOverlay(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                          const Rgba& color);
// The gradient laid over the surface in its own GradientType geometry;
// offsets in percent of the surface's width and height. With wholePixelEnds
// the gradient's end points are floored to whole pixels first, as PSD fill
// layers are drawn: on a small surface that turns the direction visibly.
// A gradient's box in the surface's pixel positions (pixel x lies at x); it
// may reach past the surface.
struct GradientBox {
    float X0 = 0;
    float Y0 = 0;
    float X1 = 0;
    float Y1 = 0;
};
// The box of a gradient overlay aligned with its layer: from the centre of
// the layer's first pixel to the centre of its last, so that the gradient
// lies symmetrically on the layer (its middle between the two middle pixels
// of an even side) and its ends fall on the outermost pixels.
GradientBox LayerGradientBox(int32_t width, int32_t height);
// With a box the gradient is laid on it instead of the surface, offsets in
// percent of the box.
std::vector<uint8_t> GenerateGradientOverlay(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                             const GradientDef& gradient, bool reverse, float angle, float scale,
                                             float offsetX, float offsetY, bool wholePixelEnds = false,
                                             std::optional<GradientBox> box = std::nullopt);

// ---- Stroke and extrusion ----

// Coverage 0..255 of a stroke of size pixels at the position.
std::vector<float> ComputeStrokeCoverage(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                         StrokePosition position, float size);
// The stroke in its colour, the opacity (0..1) in the raster's alpha.
std::vector<uint8_t> GenerateStroke(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                    StrokePosition position, const Rgba& color, float size, float opacity);
// The stroke filled with the gradient, laid over the surface as a gradient
// overlay of the same geometry would lay it; the opacity in the alpha.
// The gradient runs across the stroke's own box (the content's, where it
// covers half a pixel or more, widened by the part of the stroke outside
// it), or across the box given.
std::vector<uint8_t> GenerateGradientStroke(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                            StrokePosition position, const GradientDef& gradient, bool reverse,
                                            float angle, float scale, float offsetX, float offsetY, float size,
                                            float opacity, std::optional<GradientBox> box = std::nullopt);
// The stroke filled with the pattern, tiled as a pattern overlay of the same
// placement would tile it (mid grey without a usable pattern); the opacity in
// the alpha.
std::vector<uint8_t> GeneratePatternStroke(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                           StrokePosition position, const EffectPixelSource* pattern, float angle,
                                           float scale, float offsetX, float offsetY, float size, float opacity);
// The coverage rounded to bytes: the band of a stroke emboss.
std::vector<uint8_t> GenerateStrokeCoverage(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                            StrokePosition position, float size);
// 255 where the input is at least threshold, else 0.
std::vector<uint8_t> BuildCoverageMask(std::span<const uint8_t> bytes, uint8_t threshold);
// Shaded copies of the layer moved step by step along the angle, the
// farthest first.
std::vector<uint8_t> GenerateExtrude3D(std::span<const uint8_t> alpha, int32_t width, int32_t height, const Rgba& color,
                                       float depth, float angle, float lightX, float lightY, float lightZ);

// ---- Sampling ----

// Both expect stop lists in location order (GradientStopOrder).
Rgba SampleGradient(const GradientDef& gradient, float t);
uint8_t SampleGradientTransparency(const GradientDef& gradient, float t);
// Bilinear sample of a float map; 0 outside 0..W-1 x 0..H-1.
float SampleBilinear(std::span<const float> map, int32_t width, int32_t height, float x, float y);

}  // namespace zamo::EffectGenerators
