/*
 * Declares the renderer through which the compositor measures and draws layer styles. The padding
 * queries return the type that the expanded passes take, and both leave out the same unmeasurable
 * effects. Each plain pass is a shorter way into a shaped one, so a change to the shaped passes
 * reaches them all. Bevel textures deferred in a drawing pass have a separate call that adds them.
 */
#pragma once

#include "composite/IEffectRenderer.h"

namespace zamo {

// The layer-effect renderer the compositor draws layer styles with: the
// effect pipeline and the impasto relief behind composite's interface.
// Effects whose values cannot be measured (a non-finite or negative size,
// distance or angle) are left out, and a layer whose effects reach past the
// integer range is drawn unstyled, instead of failing the composite.
// Stateless; one instance serves every thread.
class LayerEffectRenderer final : public IEffectRenderer {
public:
    EffectPadding CalculateEffectPadding(const EffectList& effects) const override;
    // As above, with room handed on to the pipeline beside the filtered effects.
    EffectPadding CalculateEffectPaddingWithin(const EffectList& effects, EffectPadding room) const override;
    // The one query here that does not drop unmeasurable effects first.
    EffectList ThatDrawOnLayer(const EffectList& effects, int32_t width, int32_t height) const override;
    std::optional<int32_t> RegionReach(const EffectList& effects) const override;
    // Helps only the calling thread: memory given back on one thread is not found by passes that
    // run on another.
    void Recycle(std::vector<uint8_t>&& buffer) const override;
    std::vector<uint8_t> ApplyInternalLayerEffects(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                                   const EffectList& effects, bool deferBevelTexture,
                                                   LayerFill fill) const override;
    // behindSurfaces may be null when the caller does not want them apart; otherwise new ones are
    // added at its end.
    std::vector<uint8_t> ApplyLayerEffectsExpanded(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                                   const EffectList& effects, EffectPadding padding, LayerFill fill,
                                                   std::optional<std::span<const uint8_t>> interior,
                                                   bool deferBevelTexture,
                                                   std::vector<BehindStyleSurface>* behindSurfaces) const override;
    std::vector<uint8_t> ApplyLayerEffectsExpandedWithin(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                                         const EffectList& effects, EffectPadding padding,
                                                         LayerFill fill, bool deferBevelTexture,
                                                         std::vector<BehindStyleSurface>* behindSurfaces,
                                                         const PixelRect& wanted) const override;
    // An empty shape means that the effects measure the alpha of the pixels instead.
    std::vector<uint8_t> ApplyShapedInternalLayerEffects(std::span<const uint8_t> pixels,
                                                         std::span<const uint8_t> shape, int32_t width, int32_t height,
                                                         const EffectList& effects, bool deferBevelTexture,
                                                         LayerFill fill) const override;
    // Both plain expanded passes end here, each leaving out the arguments it lacks. If the effects
    // overflow, behindSurfaces receives nothing from the styled attempt.
    std::vector<uint8_t> ApplyShapedLayerEffectsExpanded(
        std::span<const uint8_t> pixels, std::span<const uint8_t> shape, int32_t width, int32_t height,
        const EffectList& effects, EffectPadding padding, LayerFill fill,
        std::optional<std::span<const uint8_t>> interior, bool deferBevelTexture,
        std::vector<BehindStyleSurface>* behindSurfaces, std::optional<PixelRect> wanted) const override;
    // Draws the surfaces without the layer when the measurable effects all lie behind it; other
    // lists, and any overflow on that way, are left to the interface's own version.
    std::vector<BehindStyleSurface> BehindSurfacesWithin(std::span<const uint8_t> pixels,
                                                         std::span<const uint8_t> shape, int32_t width, int32_t height,
                                                         const EffectList& effects, EffectPadding padding,
                                                         LayerFill fill, bool deferBevelTexture,
                                                         const PixelRect& wanted) const override;
    // Writes into region in place and returns nothing, unlike the passes above, which return new
    // images.
    void ApplyDeferredBevelTextures(std::span<uint8_t> region, std::span<const uint8_t> shape, int32_t width,
                                    int32_t height, const EffectList& effects, float opacity, ShapeStroke stroke,
                                    std::optional<PixelRect> frame, std::optional<PixelRect> canvas) const override;
    // Returns false, with the pixels untouched, when depth is not above 0 or the heightmap does
    // not have one byte per pixel.
    bool ApplyLayerImpasto(std::span<uint8_t> pixels, int32_t width, int32_t height, std::span<const uint8_t> heightmap,
                           float depth, float angle, float altitude) const override;

    // The instance the product installs.
    static std::shared_ptr<const IEffectRenderer> Shared();
};

}  // namespace zamo
