#pragma once

#include <cstdint>
#include <span>

#include "document/BlendMode.h"
#include "document/Layer.h"
#include "svg/SvgSceneRenderPlan.h"

// Paints a render plan into the straight-alpha RGBA8 pixels of the layer it
// was built for: groups in layer-sized buffers of their own, fills and
// strokes (solid, gradient, pattern), markers, clip and mask stencils and
// filter chains. Keeps no state; each call writes only its own layer and
// scratch buffers, so calls on different layers may run at once.
namespace zamo::svg::SvgSceneRasterizer {

// Group buffers nested deeper than this are not opened: deeper groups draw
// straight into the enclosing one, so a crafted file cannot hold one
// layer-sized buffer per level without bound. Large layers get fewer levels,
// so that the open buffers stay within GroupBufferBytes together.
inline constexpr int MaxGroupDepth = 32;
inline constexpr size_t GroupBufferBytes = size_t{512} << 20;
int GroupDepthLimit(uint32_t width, uint32_t height);
// A filter region of more layer pixels than this draws its item without the
// filter: the chain's buffers (a blur holds 32 bytes a pixel) stay bounded.
inline constexpr int64_t MaxFilterPixels = int64_t{1} << 23;
// The named results one chain keeps together; past it the item draws
// unfiltered.
inline constexpr size_t MaxFilterResultBytes = size_t{256} << 20;

// Returns the number of drawing operations that put paint down. A layer
// whose pixel buffer is shorter than its size fails with an argument error.
int32_t Rasterize(Layer& layer, const SvgSceneRenderPlan& plan);

BlendMode TranslateBlendMode(SvgBlendMode mode);
// Blends every non-transparent pixel of a layer-sized buffer onto the layer.
void CompositeBuffer(Layer& layer, std::span<const uint8_t> buffer, SvgBlendMode mode, float opacity);
// The paint's colour with its alpha scaled; false when nothing would show.
bool TryResolveColor(const SvgPaint& paint, float alpha, Rgba& color);

// Weighs the alpha of every pixel by its coverage by the contours (0
// outside them). The buffer stands for layer pixels from (x0, y0).
void ApplyClipStencil(std::span<uint8_t> buffer, int32_t width, int32_t height, const SvgPolygonList& contours,
                      SvgFillRule rule, int32_t x0 = 0, int32_t y0 = 0);
// The same for a clip command: the union of its contours under its rule
// and of those under the other rule.
void ApplyClipStencil(std::span<uint8_t> buffer, int32_t width, int32_t height, const SvgSceneClipCommand& clip,
                      int32_t x0 = 0, int32_t y0 = 0);
// Multiplies the buffer's alpha by the mask's alpha or luminance, and by
// those of the masks that mask it.
void ApplyMaskStencil(std::span<uint8_t> buffer, int32_t width, int32_t height, const SvgSceneMaskCommand& mask,
                      int32_t x0 = 0, int32_t y0 = 0);

// Runs the chain over a premultiplied region; false (region untouched) when
// a primitive cannot run. Deviations and offsets are in user units, scaled
// by the command's user-to-layer factors.
bool ApplyFilterChain(std::span<uint8_t> region, int32_t width, int32_t height, const SvgSceneFilterCommand& filter);
void Premultiply(std::span<uint8_t> bytes);
void Unpremultiply(std::span<uint8_t> bytes);
bool TryTranslateBlendToken(const std::optional<std::string>& token, BlendMode& mode);
bool TryTranslateCompositeOperator(const std::optional<std::string>& text, int32_t& op);
bool ExpandColorMatrix(const SvgFilterPrimitive& primitive, std::span<float, 20> matrix);

// A stroke's markers (the count of what they drew).
int32_t PaintMarkers(Layer& layer, const SvgSceneStrokeCommand& stroke);

}  // namespace zamo::svg::SvgSceneRasterizer
