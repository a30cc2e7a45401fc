#include "fx/LayerEffectRenderer.h"

#include "fx/EffectPipeline.h"
#include "fx/ImpastoRelief.h"

namespace zamo {

EffectPadding LayerEffectRenderer::CalculateEffectPadding(const EffectList& effects) const {
    return EffectPipeline::CalculateEffectPadding(effects);
}

std::vector<uint8_t> LayerEffectRenderer::ApplyInternalLayerEffects(std::span<const uint8_t> pixels, int32_t width,
                                                                    int32_t height, const EffectList& effects,
                                                                    bool deferBevelTexture, float fillOpacity) const {
    return EffectPipeline::ApplyInternalLayerEffects(pixels, width, height, effects, deferBevelTexture, fillOpacity);
}

std::vector<uint8_t> LayerEffectRenderer::ApplyLayerEffectsExpanded(
    std::span<const uint8_t> pixels, int32_t width, int32_t height, const EffectList& effects, EffectPadding padding,
    float fillOpacity, std::optional<std::span<const uint8_t>> interior, bool deferBevelTexture,
    std::vector<BehindStyleSurface>* behindSurfaces) const {
    return EffectPipeline::ApplyLayerEffectsExpanded(pixels, width, height, effects, padding, fillOpacity, interior,
                                                     deferBevelTexture, behindSurfaces);
}

void LayerEffectRenderer::ApplyDeferredBevelTextures(std::span<uint8_t> region, std::span<const uint8_t> shape,
                                                     int32_t width, int32_t height, const EffectList& effects,
                                                     float opacity) const {
    EffectPipeline::ApplyDeferredBevelTextures(region, shape, width, height, effects, opacity);
}

bool LayerEffectRenderer::ApplyLayerImpasto(std::span<uint8_t> pixels, int32_t width, int32_t height,
                                            std::span<const uint8_t> heightmap, float depth, float angle,
                                            float altitude) const {
    return ImpastoRelief::ApplyLayerImpasto(pixels, width, height, heightmap, depth, angle, altitude);
}

std::shared_ptr<const IEffectRenderer> LayerEffectRenderer::Shared() {
    static const std::shared_ptr<const IEffectRenderer> renderer = std::make_shared<const LayerEffectRenderer>();
    return renderer;
}

}  // namespace zamo
