/*
 * Writes a single drawing property into a layer and then makes the change visible: the document is
 * marked changed and the layer's property generation is bumped. Changes that also affect effects
 * drop the layer's effect cache. Blend-if and the global light share MarkLayerRenderingChanged,
 * which widens the redraw to the whole canvas.
 */
#include "engine/EngineLayerProperties.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace zamo {
namespace {

// Sliders send values out of range; a NaN is no value at all.
std::optional<float> UnitValue(float value) {
    // The test has to come before the clamp: comparisons with a NaN are false, so std::clamp would
    // hand it through. Other values are limited, 1.7 to 1 and -0.2 to 0.
    if (std::isnan(value)) return std::nullopt;
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

Document& EngineLayerProperties::Doc() const { return engine_.MutableDocument(); }

void EngineLayerProperties::SetLayerOpacity(uint64_t id, float opacity) {
    Layer* layer = Doc().GetLayerByIdMut(id);
    const std::optional<float> value = UnitValue(opacity);
    if (!layer || !value) return;
    layer->Opacity = *value;
    engine_.MarkDocumentChanged();
    MarkUnrecordedChange(Doc());
    engine_.Rendering().BumpLayerPropertyGeneration(id);
}

void EngineLayerProperties::SetLayerFillOpacity(uint64_t id, float fillOpacity) {
    Layer* layer = Doc().GetLayerByIdMut(id);
    const std::optional<float> value = UnitValue(fillOpacity);
    if (!layer || !value) return;
    layer->FillOpacity = *value;
    // The fill opacity of a vector layer shows in its rasterized pixels, so they are drawn again.
    // They are zeroed first, so that nothing of the old drawing stays under the new one.
    if (std::holds_alternative<VectorData>(layer->Data) && engine_.vectorRasterizer_) {
        std::fill(layer->Pixels.begin(), layer->Pixels.end(), uint8_t{0});
        engine_.vectorRasterizer_->RasterizeVectorLayer(*layer);
        Doc().MarkLayerPixelsChanged(*layer);
    }
    layer->EffectCache.Invalidate();
    engine_.MarkDocumentChanged();
    MarkUnrecordedChange(Doc());
    engine_.Rendering().BumpLayerPropertyGeneration(id);
}

void EngineLayerProperties::SetLayerBlendMode(uint64_t id, BlendMode mode) {
    Layer* layer = Doc().GetLayerByIdMut(id);
    if (!layer) return;
    layer->BlendMode = mode;
    engine_.MarkDocumentChanged();
    MarkUnrecordedChange(Doc());
    engine_.Rendering().BumpLayerPropertyGeneration(id);
}

// Both dirty rectangles are dropped, because one left from an earlier small edit would limit the
// redraw to its area.
void EngineLayerProperties::MarkLayerRenderingChanged(Layer& layer) {
    layer.EffectCache.Invalidate();
    Doc().Dirty = true;
    MarkUnrecordedChange(Doc());
    ++Doc().ChangeCounter;
    Doc().DirtyRect.reset();
    Doc().EffectDirtyRect.reset();
    engine_.Rendering().BumpLayerPropertyGeneration(layer.Id);
}

void EngineLayerProperties::SetGlobalLightAngle(float degrees) {
    Doc().SetGlobalLightAngle(degrees);
    // Goes through all layers, whether or not they have effects, since the angle belongs to the
    // document.
    for (const auto& layer : Doc().Layers) MarkLayerRenderingChanged(*layer);
}

bool EngineLayerProperties::SetLayerBlendIf(uint64_t id, std::optional<BlendIfRanges> ranges) {
    Layer* layer = Doc().GetLayerByIdMut(id);
    if (!layer) return false;
    layer->BlendIf = std::move(ranges);
    MarkLayerRenderingChanged(*layer);
    return true;
}

void EngineLayerProperties::SetLayerClippingMask(uint64_t id, bool enabled) {
    Layer* layer = Doc().GetLayerByIdMut(id);
    if (!layer) return;
    layer->ClippingMask = enabled;
    engine_.MarkDocumentChanged();
    MarkUnrecordedChange(Doc());
    engine_.Rendering().BumpLayerPropertyGeneration(id);
}

void EngineLayerProperties::SetLayerColorLabel(uint64_t id, LayerColorLabel label) {
    Layer* layer = Doc().GetLayerByIdMut(id);
    // Choosing the label the layer already has returns before anything is marked, so the document
    // does not count as changed.
    if (!layer || layer->ColorLabel == label) return;
    layer->ColorLabel = label;
    engine_.MarkDocumentChanged();
    MarkUnrecordedChange(Doc());
    engine_.Rendering().BumpLayerPropertyGeneration(id);
}

}  // namespace zamo
