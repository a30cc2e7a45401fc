#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "composite/IEffectRenderer.h"
#include "document/EffectPixelSource.h"
#include "document/LayerEffectCache.h"
#include "fx/EffectGenerators.h"
#include "fx/EmbossRelief.h"

// The layer style of one raster layer: which enabled effects run, in which
// order, on which surface, and how each generated picture is blended. Inside
// the layer, over its content: pattern, gradient and colour overlay, satin,
// inner glow, inner shadow, inside or centre stroke, bevel texture, bevel
// highlight and shadow. Behind it: drop shadow, outer glow, 3-D extrusion,
// outside stroke and the outside of an outer bevel or emboss. Only the first
// enabled effect of each kind draws.
//
// Buffers are straight RGBA8. Every operation is reentrant and keeps no
// state; inputs are never changed except the deferred pass's surface.
namespace zamo::EffectPipeline {

// ---- Passes ----

// Every effect on the layer's own size; the behind list, when given,
// receives the drop shadow and the outer glow instead of the result. With a
// wanted rectangle only the pixels within it are drawn whole: outside it a
// drop shadow is left out. With a shape (one byte per pixel) the effects
// measure it instead of the pixels' alpha, and the content, which keeps its
// own alpha, shows within it as a faded fill does. The content is drawn
// over the outer glow at coverFill (the fill's opacity when absent: a pass
// that leaves the content out for another to draw names the fill that one
// draws it at). Of an outer bevel only the part over the layer is drawn
// when interiorOnly (the pass behind the layer draws the rest).
std::vector<uint8_t> ApplyLayerEffectsCore(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                           const EffectList& effects, bool deferBevelTextures, bool skipEmbossRelief,
                                           LayerFill fill, std::vector<BehindStyleSurface>* behindSurfaces,
                                           std::optional<PixelRect> wanted = std::nullopt,
                                           std::span<const uint8_t> shape = {},
                                           std::optional<float> coverFill = std::nullopt, bool interiorOnly = false);
// The effects that stay inside the layer, on its own size. With a wanted
// rectangle only the pixels within it are drawn whole.
std::vector<uint8_t> ApplyInternalLayerEffects(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                               const EffectList& effects, bool deferBevelTextures, LayerFill fill,
                                               std::span<const uint8_t> shape = {},
                                               std::optional<PixelRect> wanted = std::nullopt);
// The layer with all its effects on a surface padded by padding; the
// interior is the internal pass (computed when absent) placed at (Left, Top).
// With a wanted rectangle (padded pixels) only the pixels within it are
// drawn whole: outside it a drop shadow is left out.
std::vector<uint8_t> ApplyLayerEffectsExpanded(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                               const EffectList& effects, EffectPadding padding, LayerFill fill,
                                               std::optional<std::span<const uint8_t>> internalSurface,
                                               bool deferBevelTextures, std::vector<BehindStyleSurface>* behindSurfaces,
                                               std::optional<PixelRect> wanted = std::nullopt,
                                               std::span<const uint8_t> shape = {});
// Whether every enabled effect draws behind the layer alone, measured by its
// alpha: drop shadows and outer glows.
bool OnlyBehindTheLayer(const EffectList& effects);
// The behind list ApplyLayerEffectsExpanded gives for effects of which only
// a drop shadow and an outer glow are enabled, without drawing the layer:
// for a caller that keeps the layer's own image from elsewhere. Other
// enabled effects fail with an argument error.
std::vector<BehindStyleSurface> ShadowAndGlowSurfaces(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                                      const EffectList& effects, EffectPadding padding,
                                                      float fillOpacity, std::optional<PixelRect> wanted = std::nullopt,
                                                      std::span<const uint8_t> shape = {});
// Draws the enabled overlays (an aligned gradient across frame, as
// LayerFill::Frame), then the shape's own stroke by its share of the base's
// alpha, then every enabled bevel (and its texture) computed from the base's
// alpha onto the surface, at opacity clamped to 0..1. The canvas (in the
// surface's pixels), where it is known, places the gradients not aligned
// with the layer.
void ApplyDeferredBevelTextures(std::span<uint8_t> surface, std::span<const uint8_t> basePixels, int32_t width,
                                int32_t height, const EffectList& effects, float opacity, ShapeStroke stroke = {},
                                std::optional<PixelRect> frame = std::nullopt,
                                std::optional<PixelRect> canvas = std::nullopt);

// ---- Padding ----

// How far the enabled effects paint beyond the layer. Non-finite or
// negative values fail with the validation errors below. With a room (how
// far the canvas reaches past the layer on each side), a drop shadow's
// margin stops at the canvas: its shadow is worked out apart from the frame
// it is drawn into, so the part past the canvas, never shown, needs no
// buffer.
EffectPadding CalculateEffectPadding(const EffectList& effects, std::optional<EffectPadding> room = std::nullopt);

// How far a layer pixel reaches in the expanded image when every enabled
// effect is local and does not depend on the layer's place or size (shadows,
// glows without a gradient inside, colour strokes, colour overlays, bevels
// without texture, none dissolving); none otherwise or for a reach past 1024.
std::optional<int32_t> RegionReach(const EffectList& effects);

// How far one effect's picture depends on the layer around a pixel (as
// RegionReach measures it); none for an effect that reads the whole layer
// or whose values cannot be measured.
std::optional<int32_t> OwnReach(const LayerEffect& effect);

// The effects less those that cannot draw anything on a width x height
// layer's padded buffer: a drop shadow moved beyond its own margin.
EffectList ThatDrawOnLayer(const EffectList& effects, int32_t width, int32_t height);

// ---- Supporting operations ----

std::vector<uint8_t> PadLayerPixels(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                    EffectPadding padding);
// Source pixels with non-zero alpha blended Normal over the destination
// (of destinationWidth columns) at (offsetX, offsetY), their colours mixed
// at gamma (BlendOps::BlendNormalRowWithGamma).
void CompositeOriginalSurface(std::span<uint8_t> destination, int32_t destinationWidth, std::span<const uint8_t> source,
                              int32_t width, int32_t height, int32_t offsetX, int32_t offsetY, float gamma = 1.0f);
// The stroke coverage a stroke emboss is limited to: none unless the bevel
// is a stroke emboss and an enabled stroke exists.
std::optional<std::vector<uint8_t>> BuildStrokeEmbossBand(const EffectList& effects, const LayerEffect& bevel,
                                                          std::span<const uint8_t> alpha, int32_t width,
                                                          int32_t height);
bool HasEnabledStroke(const EffectList& effects);
// The bevel generator's parameters from a BevelEmboss effect.
EmbossRelief::BevelParams BevelParamsOf(const LayerEffect& bevel);
// The glow generator's parameters from an OuterGlow or InnerGlow effect,
// drawn within the rectangle when one is given.
EffectGenerators::GlowParams GlowParamsOf(const LayerEffect& glow, bool inner,
                                          std::optional<PixelRect> within = std::nullopt);

// ---- Pattern and texture ----

// The pattern tiled over the mask's shape, mid grey without a usable one.
std::vector<uint8_t> GeneratePatternOverlay(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                            const EffectPixelSource* pattern, float scale, float angle, float offsetX,
                                            float offsetY);
// The fine relief of a bevel texture: (highlight, shadow) rasters from the
// grey texture, or procedural waves seeded by the texture's key.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> GenerateTextureRelief(
    std::span<const uint8_t> alpha, int32_t width, int32_t height, std::string_view textureKey, bool invert,
    const EffectPixelSource* texture, float textureScale, float textureDepth, float angle, const Rgba& highlightColor,
    const Rgba& shadowColor);
// The grey texel at (x, y), wrapping in both directions, as 0..1.
float SampleTexture(std::span<const uint8_t> samples, int32_t width, int32_t height, int32_t x, int32_t y);

// ---- Checked arithmetic ----

void ValidateFinite(const char* name, float value);
void ValidateNonNegativeFinite(const char* name, float value);
int32_t CheckedRoundToInt(float value);
int32_t NonNegativeCeiling(float value);
int32_t CheckedNonNegativeSupport(int64_t value);

// The effects with every amount a file can carry limited to what the style
// editor offers (sizes 250, distances 30000, percentages 100, bevel depth
// 1000, soften 16, extrusion depth 4096), so that no stored value can size a
// buffer beyond those. Negative and non-finite values pass through for the
// validation to report. Effects within the limits are kept as they are.
EffectList WithinLimits(const EffectList& effects);

}  // namespace zamo::EffectPipeline
