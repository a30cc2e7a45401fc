#pragma once

#include "composite/IEffectRenderer.h"

namespace zamo {

// The renderer of a product without layer effects: every effect is left out,
// so the padding is always zero and a layer's image is its own pixels with
// the fill opacity applied to their alpha (rounded half to even), as the
// effect renderer does for an empty effect list.
class NoEffectRenderer final : public IEffectRenderer {
public:
    EffectPadding CalculateEffectPadding(const EffectList& effects) const override;
    std::vector<uint8_t> ApplyInternalLayerEffects(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                                   const EffectList& effects, bool deferBevelTexture,
                                                   LayerFill fill) const override;
    // The interior placed at (Left, Top) on transparent black.
    std::vector<uint8_t> ApplyLayerEffectsExpanded(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                                   const EffectList& effects, EffectPadding padding, LayerFill fill,
                                                   std::optional<std::span<const uint8_t>> interior,
                                                   bool deferBevelTexture,
                                                   std::vector<BehindStyleSurface>* behindSurfaces) const override;
    // Draws nothing.
    void ApplyDeferredBevelTextures(std::span<uint8_t> region, std::span<const uint8_t> shape, int32_t width,
                                    int32_t height, const EffectList& effects, float opacity, ShapeStroke stroke,
                                    std::optional<PixelRect> frame, std::optional<PixelRect> canvas) const override;
    // Lights nothing: false.
    bool ApplyLayerImpasto(std::span<uint8_t> pixels, int32_t width, int32_t height, std::span<const uint8_t> heightmap,
                           float depth, float angle, float altitude) const override;
};

}  // namespace zamo
