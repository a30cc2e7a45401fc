/*
 * Sets how a layer is blended and labelled, looking it up by id and changing nothing when the id
 * is unknown. A change ends by marking the document and bumping the layer's property generation,
 * by which cached preview tiles are recognised as stale. Changes that alter effect output also
 * invalidate the layer's effect cache.
 */
#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace zamo {
namespace {

// Sliders send values out of range; a NaN is no value at all.
std::optional<float> UnitValue(float value) {
    // This test has to come first because std::clamp passes a NaN through; 1.7 becomes 1 and -0.2
    // becomes 0.
    if (std::isnan(value)) return std::nullopt;
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

void Engine::SetLayerOpacity(uint64_t id, float opacity) {
    Layer* layer = document_->GetLayerByIdMut(id);
    const std::optional<float> value = UnitValue(opacity);
    if (!layer || !value) return;
    layer->Opacity = *value;
    MarkDocumentChanged();
    BumpLayerPropertyGeneration(id);
}

void Engine::SetLayerFillOpacity(uint64_t id, float fillOpacity) {
    Layer* layer = document_->GetLayerByIdMut(id);
    const std::optional<float> value = UnitValue(fillOpacity);
    if (!layer || !value) return;
    layer->FillOpacity = *value;
    if (std::holds_alternative<VectorData>(layer->Data) && vectorRasterizer_) {
        // A vector layer carries its fill in its pixels, so they are cleared to transparent and
        // drawn again with the new value, which must already be stored.
        std::fill(layer->Pixels.begin(), layer->Pixels.end(), uint8_t{0});
        vectorRasterizer_->RasterizeVectorLayer(*layer);
        document_->MarkLayerPixelsChanged(*layer);
    }
    layer->EffectCache.Invalidate();
    MarkDocumentChanged();
    BumpLayerPropertyGeneration(id);
}

void Engine::SetLayerBlendMode(uint64_t id, BlendMode mode) {
    Layer* layer = document_->GetLayerByIdMut(id);
    if (!layer) return;
    layer->BlendMode = mode;
    MarkDocumentChanged();
    BumpLayerPropertyGeneration(id);
}

void Engine::MarkLayerRenderingChanged(Layer& layer) {
    layer.EffectCache.Invalidate();
    document_->Dirty = true;
    document_->Modified = true;
    ++document_->ChangeCounter;
    // Rectangles gathered from earlier edits do not cover a change of the whole layer, so they are
    // dropped.
    document_->DirtyRect.reset();
    document_->EffectDirtyRect.reset();
    BumpLayerPropertyGeneration(layer.Id);
}

void Engine::SetGlobalLightAngle(float degrees) {
    document_->SetGlobalLightAngle(degrees);
    // The change counter rises once per layer here, so three layers add three.
    for (const auto& layer : document_->Layers) MarkLayerRenderingChanged(*layer);
}

bool Engine::SetLayerBlendIf(uint64_t id, std::optional<BlendIfRanges> ranges) {
    Layer* layer = document_->GetLayerByIdMut(id);
    if (!layer) return false;
    layer->BlendIf = std::move(ranges);
    MarkLayerRenderingChanged(*layer);
    return true;
}

void Engine::SetLayerClippingMask(uint64_t id, bool enabled) {
    Layer* layer = document_->GetLayerByIdMut(id);
    if (!layer) return;
    layer->ClippingMask = enabled;
    MarkDocumentChanged();
    BumpLayerPropertyGeneration(id);
}

void Engine::SetLayerColorLabel(uint64_t id, LayerColorLabel label) {
    Layer* layer = document_->GetLayerByIdMut(id);
    // Choosing the label already set leaves the generation and the dirty flags alone.
    if (!layer || layer->ColorLabel == label) return;
    layer->ColorLabel = label;
    MarkDocumentChanged();
    BumpLayerPropertyGeneration(id);
}

}  // namespace zamo
