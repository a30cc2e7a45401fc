/*
 * Puts the effect pipeline, the impasto relief and the scratch buffers behind the compositor's
 * renderer interface. Calls that measure or draw effects filter the list through Measurable before
 * the pipeline sees it. The plain passes forward to the shaped ones with an empty shape, so the
 * overflow handling sits in the shaped methods and in the pass for surfaces behind the layer. The
 * object holds no data of its own; recycled buffers go to per-thread storage elsewhere.
 */
#include "fx/LayerEffectRenderer.h"

#include <iterator>

#include "composite/NoEffectRenderer.h"
#include "core/Errors.h"
#include "fx/EffectPipeline.h"
#include "fx/ImpastoRelief.h"
#include "fx/ScratchBuffers.h"

namespace zamo {
namespace {

// The effects whose values can be measured. The compositor draws a layer
// with the rest rather than failing the whole document on one effect with a
// non-finite or negative size from a file.
EffectList Measurable(const EffectList& effects) {
    // The kept effects stay in their original order, and an empty list gives an empty list.
    EffectList kept;
    kept.reserve(effects.size());
    for (const auto& effect : effects) {
        try {
            // The padding itself is thrown away; the call is made to see whether it throws. Each
            // effect goes in a list of its own, so that one bad effect drops out without taking
            // its neighbours with it.
            EffectPipeline::CalculateEffectPadding({effect});
            kept.push_back(effect);
        } catch (const ArgumentError&) {
        } catch (const OverflowError&) {}
    }
    return kept;
}

}  // namespace

// Measures the same filtered list that the drawing passes use, so an effect that will not be drawn
// adds no padding.
EffectPadding LayerEffectRenderer::CalculateEffectPadding(const EffectList& effects) const {
    return EffectPipeline::CalculateEffectPadding(Measurable(effects));
}

EffectPadding LayerEffectRenderer::CalculateEffectPaddingWithin(const EffectList& effects, EffectPadding room) const {
    return EffectPipeline::CalculateEffectPadding(Measurable(effects), room);
}

// The list goes on as given, without the Measurable filter, so effects that the drawing passes
// leave out can still reach the pipeline here.
EffectList LayerEffectRenderer::ThatDrawOnLayer(const EffectList& effects, int32_t width, int32_t height) const {
    return EffectPipeline::ThatDrawOnLayer(effects, width, height);
}

std::optional<int32_t> LayerEffectRenderer::RegionReach(const EffectList& effects) const {
    return EffectPipeline::RegionReach(Measurable(effects));
}

// Keep moves from the buffer only when it stores it. One it turns down, for instance for being too
// small, stays with the caller and is freed there.
void LayerEffectRenderer::Recycle(std::vector<uint8_t>&& buffer) const { ScratchBuffers::Keep(std::move(buffer)); }

// The plain passes are the shaped ones without a shape: the effects measure
// the pixels' alpha.
std::vector<uint8_t> LayerEffectRenderer::ApplyInternalLayerEffects(std::span<const uint8_t> pixels, int32_t width,
                                                                    int32_t height, const EffectList& effects,
                                                                    bool deferBevelTexture, LayerFill fill) const {
    return ApplyShapedInternalLayerEffects(pixels, {}, width, height, effects, deferBevelTexture, fill);
}

std::vector<uint8_t> LayerEffectRenderer::ApplyLayerEffectsExpanded(
    std::span<const uint8_t> pixels, int32_t width, int32_t height, const EffectList& effects, EffectPadding padding,
    LayerFill fill, std::optional<std::span<const uint8_t>> interior, bool deferBevelTexture,
    std::vector<BehindStyleSurface>* behindSurfaces) const {
    return ApplyShapedLayerEffectsExpanded(pixels, {}, width, height, effects, padding, fill, interior,
                                           deferBevelTexture, behindSurfaces, std::nullopt);
}

// Differs from the pass above in its last arguments: it has a wanted rectangle but no interior,
// where that one may have an interior but no wanted rectangle.
std::vector<uint8_t> LayerEffectRenderer::ApplyLayerEffectsExpandedWithin(
    std::span<const uint8_t> pixels, int32_t width, int32_t height, const EffectList& effects, EffectPadding padding,
    LayerFill fill, bool deferBevelTexture, std::vector<BehindStyleSurface>* behindSurfaces,
    const PixelRect& wanted) const {
    return ApplyShapedLayerEffectsExpanded(pixels, {}, width, height, effects, padding, fill, std::nullopt,
                                           deferBevelTexture, behindSurfaces, wanted);
}

std::vector<uint8_t> LayerEffectRenderer::ApplyShapedInternalLayerEffects(std::span<const uint8_t> pixels,
                                                                          std::span<const uint8_t> shape, int32_t width,
                                                                          int32_t height, const EffectList& effects,
                                                                          bool deferBevelTexture,
                                                                          LayerFill fill) const {
    // The filter does not make this catch needless: effects that can each be measured may still
    // lead to an overflow once they are drawn. Only OverflowError leads to the unstyled layer; an
    // ArgumentError, as from a bad buffer, goes on to the caller.
    try {
        return EffectPipeline::ApplyInternalLayerEffects(pixels, width, height, Measurable(effects), deferBevelTexture,
                                                         fill, shape);
    } catch (const OverflowError&) {
        // A coordinate from the effects left the integer range: the layer
        // is drawn unstyled.
        return NoEffectRenderer().ApplyInternalLayerEffects(pixels, width, height, effects, deferBevelTexture, fill);
    }
}

std::vector<uint8_t> LayerEffectRenderer::ApplyShapedLayerEffectsExpanded(
    std::span<const uint8_t> pixels, std::span<const uint8_t> shape, int32_t width, int32_t height,
    const EffectList& effects, EffectPadding padding, LayerFill fill, std::optional<std::span<const uint8_t>> interior,
    bool deferBevelTexture, std::vector<BehindStyleSurface>* behindSurfaces, std::optional<PixelRect> wanted) const {
    try {
        // Surfaces are gathered here first, so that an overflow partway through leaves the
        // caller's list as it was. Otherwise the unstyled result could be joined by surfaces from
        // the styled attempt.
        std::vector<BehindStyleSurface> behind;
        std::vector<uint8_t> image = EffectPipeline::ApplyLayerEffectsExpanded(
            pixels, width, height, Measurable(effects), padding, fill, interior, deferBevelTexture,
            behindSurfaces ? &behind : nullptr, wanted, shape);
        // Appended after whatever the caller's list already holds, not put in its place.
        if (behindSurfaces) std::move(behind.begin(), behind.end(), std::back_inserter(*behindSurfaces));
        return image;
    } catch (const OverflowError&) {
        return NoEffectRenderer().ApplyLayerEffectsExpanded(pixels, width, height, effects, padding, fill, interior,
                                                            deferBevelTexture, behindSurfaces);
    }
}

// A drop shadow and an outer glow measure the layer's alpha alone: they are
// drawn without the layer.
std::vector<BehindStyleSurface> LayerEffectRenderer::BehindSurfacesWithin(std::span<const uint8_t> pixels,
                                                                          std::span<const uint8_t> shape, int32_t width,
                                                                          int32_t height, const EffectList& effects,
                                                                          EffectPadding padding, LayerFill fill,
                                                                          bool deferBevelTexture,
                                                                          const PixelRect& wanted) const {
    // Filtered once for both the test and the drawing. An effect that cannot be measured therefore
    // does not keep the rest from taking the short way below.
    const EffectList measurable = Measurable(effects);
    if (EffectPipeline::OnlyBehindTheLayer(measurable)) {
        try {
            // This way needs only the opacity of the fill, and the bevel flag plays no part in it.
            return EffectPipeline::ShadowAndGlowSurfaces(pixels, width, height, measurable, padding, fill.Opacity,
                                                         wanted, shape);
        } catch (const OverflowError&) {
            // Drawn unstyled, as the whole pass draws it.
        }
    }
    // The qualified name calls the base class's version; without it this override would call
    // itself without end. It serves both the lists that hold other effects and those whose short
    // way overflowed, and it gets the unfiltered list.
    return IEffectRenderer::BehindSurfacesWithin(pixels, shape, width, height, effects, padding, fill,
                                                 deferBevelTexture, wanted);
}

void LayerEffectRenderer::ApplyDeferredBevelTextures(std::span<uint8_t> region, std::span<const uint8_t> shape,
                                                     int32_t width, int32_t height, const EffectList& effects,
                                                     float opacity, ShapeStroke stroke, std::optional<PixelRect> frame,
                                                     std::optional<PixelRect> canvas) const {
    // The same filter as in the drawing passes, so a bevel left out there gets no texture here
    // either.
    EffectPipeline::ApplyDeferredBevelTextures(region, shape, width, height, Measurable(effects), opacity, stroke,
                                               frame, canvas);
}

bool LayerEffectRenderer::ApplyLayerImpasto(std::span<uint8_t> pixels, int32_t width, int32_t height,
                                            std::span<const uint8_t> heightmap, float depth, float angle,
                                            float altitude) const {
    // The two buffers are checked differently: a height map of the wrong size gives false, while
    // pixels shorter than the layer fail with an argument error once depth and map have passed.
    return ImpastoRelief::ApplyLayerImpasto(pixels, width, height, heightmap, depth, angle, altitude);
}

std::shared_ptr<const IEffectRenderer> LayerEffectRenderer::Shared() {
    // Built on the first call, and once even if several threads arrive together, as the language
    // promises for a static local. Callers share the one instance, which is const.
    static const std::shared_ptr<const IEffectRenderer> renderer = std::make_shared<const LayerEffectRenderer>();
    return renderer;
}

}  // namespace zamo
