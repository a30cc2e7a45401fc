/*
 * Turns an edit of a layer into the document's dirty state. MarkPaintedRegion takes a rectangle in
 * layer coordinates, grows the dirty rectangle by its canvas position, then passes the same local
 * rectangle to MarkEffectOutputDirty, which widens it by the reach of the layer's effects. The
 * counters and flags of MarkDocumentChanged are not part of that path, so a painting caller asks
 * for both.
 */
#include "engine/Engine.h"
#include "composite/CompositeOps.h"
#include "core/Errors.h"

namespace zamo {

EffectSupportDescriptor Engine::GetActiveLayerEffectSupport(const Layer& layer) const {
    // Vector layers count as fully filled here: SetLayerFillOpacity redraws their pixels when the
    // fill changes.
    const float opacity = std::holds_alternative<VectorData>(layer.Data) ? 1.0f : layer.FillOpacity;
    // A layer without effects or styles has none to collect: every edit of
    // its pixels asks.
    if (layer.Effects.empty() && layer.Styles.empty())
        return EffectSupport::Analyze({}, opacity, rendering_.GetCompositeServices());
    const EffectList effects = CompositeOps::CollectLayerEffects(layer, layer.GlobalLightAngle,
                                                                 rendering_.GetCompositeServices().Renderer().get());
    try {
        return EffectSupport::Analyze(effects, opacity, rendering_.GetCompositeServices());
    } catch (const ArgumentError&) {
    } catch (const OverflowError&) {}
    // Effects that cannot be measured are redrawn in full.
    return {true, 0, 0, 0, 0, true};
}

void Engine::MarkDocumentChanged() {
    document_->Dirty = true;
    ++document_->ChangeCounter;
    document_->Modified = true;
}

void Engine::MarkPaintedRegion(Layer& layer, const PixelRect& local) {
    if (local.IsEmpty()) return;
    document_->MarkLayerPixelsChanged(layer, local);
    const int64_t ox = Layer::WholePixels(layer.OffsetX);
    const int64_t oy = Layer::WholePixels(layer.OffsetY);
    // Clamping comes before the casts below, since a layer may hang off the left or top edge:
    // columns 10 to 20 at offset -15 land on -5 to 5.
    const PixelRect canvas = PixelRect::Clamped(local.X0 + ox, local.Y0 + oy, local.X1 + ox, local.Y1 + oy,
                                                document_->Width, document_->Height);
    document_->ExpandDirtyRect(static_cast<uint32_t>(canvas.X0), static_cast<uint32_t>(canvas.Y0),
                               static_cast<uint32_t>(canvas.X1), static_cast<uint32_t>(canvas.Y1), 0, &layer);
    MarkEffectOutputDirty(layer, local);
}

void Engine::MarkEffectOutputDirty(const Layer& layer, const PixelRect& local) {
    if (!GetActiveLayerEffectSupport(layer).NeedsEffects) return;
    const std::shared_ptr<const IEffectRenderer>& renderer = rendering_.GetCompositeServices().Renderer();
    const std::optional<int32_t> reach =
        renderer
            ? renderer->RegionReach(CompositeOps::CollectLayerEffects(layer, layer.GlobalLightAngle, renderer.get()))
            : std::nullopt;
    // Without a renderer, or with effects that have no known reach, no rectangle can bound the
    // change, so the whole effect output is invalidated.
    if (!reach) {
        document_->InvalidateFullEffectOutput();
        return;
    }
    // The near edges move out by the reach, and the far edges add it twice to undo that shift:
    // with offset 0 and reach 5, columns 10 to 20 become 5 to 25.
    const int64_t ox = Layer::WholePixels(layer.OffsetX) - *reach;
    const int64_t oy = Layer::WholePixels(layer.OffsetY) - *reach;
    const PixelRect canvas =
        PixelRect::Clamped(local.X0 + ox, local.Y0 + oy, local.X1 + ox + 2 * int64_t{*reach},
                           local.Y1 + oy + 2 * int64_t{*reach}, document_->Width, document_->Height);
    if (canvas.IsEmpty()) return;
    document_->EffectDirtyRect = document_->EffectDirtyRect ? document_->EffectDirtyRect->Union(canvas) : canvas;
}

}  // namespace zamo
