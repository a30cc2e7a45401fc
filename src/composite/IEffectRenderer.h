#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/LayerEffect.h"
#include "document/LayerEffectCache.h"
#include "document/Rgba.h"

namespace zamo {

// The effects of one layer as the compositor hands them to the renderer: the
// layer's enabled effects, its converted style records, the global light
// applied. Shared, never changed by the renderer.
using EffectList = std::vector<std::shared_ptr<const LayerEffect>>;

// The margin in pixels that a layer's effects reach beyond its rectangle.
struct EffectPadding {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    friend bool operator==(const EffectPadding&, const EffectPadding&) = default;
};

// A shape's own stroke drawn over its fill in the layer's pixels
// (Layer::ShapeStroke): the stroke's share of each layer pixel's colour, one
// byte per pixel (empty: none), and the stroke's colour.
struct ShapeStroke {
    std::span<const uint8_t> Share;
    Rgba Color{};
};

// A layer's fill opacity as its effects take it. It fades the layer's
// content; with InteriorAsGroup ("blend interior effects as group") it fades
// the overlays, satin and inner glow drawn into the content with it, else
// those show at their own strength over the faded content. A bare opacity
// is a fill without the option. Where a shape's stroke lies over its fill,
// the overlays colour only the fill: they leave the stroke's share of each
// pixel as it is.
//
// Canvas is where the canvas lies in the layer's own pixels (the layer's
// top-left at 0, 0): the box of the gradients not aligned with the layer,
// which run across the document whatever the layer holds. Without it they
// are laid on the layer as aligned ones are. Frame is the box of an aligned
// gradient overlay in the same pixels (Layer::EffectFrame); without it the
// overlay spans the layer's rectangle.
struct LayerFill {
    float Opacity = 1.0f;
    bool InteriorAsGroup = false;
    ShapeStroke Stroke;
    std::optional<PixelRect> Canvas;
    std::optional<PixelRect> Frame;
    // The gamma the content's partly covered pixels mix at over what the
    // effects draw behind it (a type layer's TextEdgeGamma); 1 mixes them
    // plainly.
    float EdgeGamma = 1.0f;

    LayerFill(float opacity, bool interiorAsGroup = false,  // NOLINT(google-explicit-constructor)
              ShapeStroke stroke = {})
        : Opacity(opacity), InteriorAsGroup(interiorAsGroup), Stroke(stroke) {}
};

// The layer-effect renderer as the compositor uses it. Buffers are straight
// RGBA8, rows top to bottom. Every operation may run on several threads at
// once for different layers, so implementations keep no mutable state.
class IEffectRenderer {
public:
    virtual ~IEffectRenderer() = default;

    // The margin the enabled effects need around the layer. Bad effect
    // values fail with argument errors, an overflowing margin with an
    // overflow error.
    virtual EffectPadding CalculateEffectPadding(const EffectList& effects) const = 0;

    // The margin for drawing the layer onto a canvas that reaches `room`
    // beyond the layer on each side (0 where the layer meets or passes the
    // canvas edge): at most CalculateEffectPadding, less where a renderer
    // can leave out what falls off the canvas without changing what falls
    // on it.
    virtual EffectPadding CalculateEffectPaddingWithin(const EffectList& effects, EffectPadding /*room*/) const {
        return CalculateEffectPadding(effects);
    }

    // The effects less those that cannot draw anything on a layer of this
    // size, so that they size no buffer; all of them unless the renderer
    // knows better.
    virtual EffectList ThatDrawOnLayer(const EffectList& effects, int32_t /*width*/, int32_t /*height*/) const {
        return effects;
    }

    // How far, in pixels, a layer pixel reaches in the expanded image when
    // every effect depends only on the layer pixels that near and not on
    // where the layer lies: the compositor then draws the image in tiles,
    // each from its neighbourhood, and redraws only the tiles an edit
    // reaches. None when an effect needs the whole layer.
    virtual std::optional<int32_t> RegionReach(const EffectList& /*effects*/) const { return std::nullopt; }

    // Hands back a buffer the renderer returned once the caller is done
    // with it, so that the next region it draws may reuse its memory (on
    // this thread); dropping it is as good.
    virtual void Recycle(std::vector<uint8_t>&& /*buffer*/) const {}

    // The layer's own rectangle (width x height x 4 bytes) with the fill
    // opacity applied to its content and the effects that stay within it.
    virtual std::vector<uint8_t> ApplyInternalLayerEffects(std::span<const uint8_t> pixels, int32_t width,
                                                           int32_t height, const EffectList& effects,
                                                           bool deferBevelTexture, LayerFill fill) const = 0;

    // The layer with all its effects on the canvas expanded by the padding,
    // its interior (the given one, or ApplyInternalLayerEffects when absent)
    // at (Left, Top). With a behind list, the drop shadow and then the outer
    // glow are appended to it, each of the expanded size, instead of being
    // drawn into the result.
    virtual std::vector<uint8_t> ApplyLayerEffectsExpanded(std::span<const uint8_t> pixels, int32_t width,
                                                           int32_t height, const EffectList& effects,
                                                           EffectPadding padding, LayerFill fill,
                                                           std::optional<std::span<const uint8_t>> interior,
                                                           bool deferBevelTexture,
                                                           std::vector<BehindStyleSurface>* behindSurfaces) const = 0;
    // The same where only the pixels within wanted (of the expanded image)
    // are kept, as a tile's are: outside it the result and the behind
    // surfaces may lack effects, which spares the work of drawing them.
    virtual std::vector<uint8_t> ApplyLayerEffectsExpandedWithin(std::span<const uint8_t> pixels, int32_t width,
                                                                 int32_t height, const EffectList& effects,
                                                                 EffectPadding padding, LayerFill fill,
                                                                 bool deferBevelTexture,
                                                                 std::vector<BehindStyleSurface>* behindSurfaces,
                                                                 const PixelRect& /*wanted*/) const {
        return ApplyLayerEffectsExpanded(pixels, width, height, effects, padding, fill, std::nullopt, deferBevelTexture,
                                         behindSurfaces);
    }

    // The same two passes where the effects measure shape (one byte per
    // pixel) instead of the pixels' alpha: the content keeps its own alpha,
    // faded within the shape as a fill opacity fades it. A renderer that
    // draws no effects from a shape takes the pixels' alpha.
    virtual std::vector<uint8_t> ApplyShapedInternalLayerEffects(std::span<const uint8_t> pixels,
                                                                 std::span<const uint8_t> /*shape*/, int32_t width,
                                                                 int32_t height, const EffectList& effects,
                                                                 bool deferBevelTexture, LayerFill fill) const {
        return ApplyInternalLayerEffects(pixels, width, height, effects, deferBevelTexture, fill);
    }
    virtual std::vector<uint8_t> ApplyShapedLayerEffectsExpanded(
        std::span<const uint8_t> pixels, std::span<const uint8_t> /*shape*/, int32_t width, int32_t height,
        const EffectList& effects, EffectPadding padding, LayerFill fill,
        std::optional<std::span<const uint8_t>> interior, bool deferBevelTexture,
        std::vector<BehindStyleSurface>* behindSurfaces, std::optional<PixelRect> wanted) const {
        if (wanted && !interior)
            return ApplyLayerEffectsExpandedWithin(pixels, width, height, effects, padding, fill, deferBevelTexture,
                                                   behindSurfaces, *wanted);
        return ApplyLayerEffectsExpanded(pixels, width, height, effects, padding, fill, interior, deferBevelTexture,
                                         behindSurfaces);
    }

    // Only the behind list of ApplyShapedLayerEffectsExpanded with a wanted
    // rectangle (shape empty: the pixels' alpha), for a caller that keeps the
    // layer's own image from elsewhere: a renderer may spare drawing it.
    virtual std::vector<BehindStyleSurface> BehindSurfacesWithin(std::span<const uint8_t> pixels,
                                                                 std::span<const uint8_t> shape, int32_t width,
                                                                 int32_t height, const EffectList& effects,
                                                                 EffectPadding padding, LayerFill fill,
                                                                 bool deferBevelTexture,
                                                                 const PixelRect& wanted) const {
        std::vector<BehindStyleSurface> behind;
        Recycle(ApplyShapedLayerEffectsExpanded(pixels, shape, width, height, effects, padding, fill, std::nullopt,
                                                deferBevelTexture, &behind, wanted));
        return behind;
    }

    // Draws the overlays (an aligned gradient across frame, as
    // LayerFill::Frame), then the shape's own stroke (within the alpha of
    // shape, by its share), then the highlight, shadow and texture of every
    // enabled bevel onto region (width x height x 4, changed in place),
    // computed from the alpha of shape, at opacity clamped to 0..1: what a
    // clip base lays over its clipped layers. Gradients not aligned with the
    // layer run across canvas, as LayerFill::Canvas.
    virtual void ApplyDeferredBevelTextures(std::span<uint8_t> region, std::span<const uint8_t> shape, int32_t width,
                                            int32_t height, const EffectList& effects, float opacity,
                                            ShapeStroke stroke, std::optional<PixelRect> frame,
                                            std::optional<PixelRect> canvas) const = 0;

    // Lights pixels (width x height x 4, in place) by the relief of the
    // heightmap (one byte per pixel); false and no change when depth <= 0 or
    // the heightmap is not width x height bytes.
    virtual bool ApplyLayerImpasto(std::span<uint8_t> pixels, int32_t width, int32_t height,
                                   std::span<const uint8_t> heightmap, float depth, float angle,
                                   float altitude) const = 0;
};

}  // namespace zamo
