// The colour mode the document declares, and Image > Mode's conversions.
#include "engine/EngineGeometry.h"

#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"
#include "filter/FilterOps.h"
#include "io/inspection/ModelNames.h"

namespace zamo {

namespace {

// The layers whose colour lives in their own pixels. Type, shape, placed
// graphics and adjustments keep what they are: they are redrawn from their
// own records, which a pixel conversion would not reach.
bool ConvertsPixels(const Layer& layer) {
    return layer.Type == LayerType::Raster && std::holds_alternative<RasterData>(layer.Data) && !layer.IsGroup &&
           !layer.Adjustment && !layer.PlacedGraphicSource && !layer.Pixels.empty();
}

bool PaintLocked(const Layer& layer) {
    return (layer.EffectiveLockFlags() & LayerLockFlags::Paint) == LayerLockFlags::Paint;
}

}  // namespace

const Layer* EngineGeometry::LockedLayerForModeConversion() const {
    for (const auto& layer : Doc().Layers)
        if (layer && ConvertsPixels(*layer) && PaintLocked(*layer)) return layer.get();
    return nullptr;
}

bool EngineGeometry::ConvertColorMode(ColorMode mode, const std::string& filterId) {
    if (const Layer* locked = LockedLayerForModeConversion())
        throw InvalidOperationError("Cannot convert the mode: layer '" + locked->Name + "' is locked.");
    Document& doc = engine_.RecordingDocument();
    // Every layer is filtered on a copy first, so a failing filter leaves
    // the whole document as it was.
    struct Converted {
        uint64_t Id;
        PixelBuffer Before;
        PixelBuffer After;
    };
    std::vector<Converted> converted;
    for (const auto& layer : doc.Layers) {
        if (!layer || !ConvertsPixels(*layer)) continue;
        const std::shared_ptr<Layer> copy = Layer::CloneLayer(*layer);
        if (FilterOps::ApplyFilterMasked(*copy, filterId, {}, nullptr))
            converted.push_back({layer->Id, layer->Pixels, std::move(copy->Pixels)});
    }
    const bool changed = !converted.empty();
    if (changed) {
        int64_t bytes = 0;
        for (Converted& entry : converted) {
            Layer& layer = *doc.GetLayerByIdMut(entry.Id);
            layer.Pixels = entry.After;
            doc.MarkLayerPixelsChanged(layer);
            bytes += static_cast<int64_t>(entry.Before.size() + entry.After.size());
        }
        // One entry puts every layer's pixels back, and the mode with them.
        const auto shared = std::make_shared<const std::vector<Converted>>(std::move(converted));
        Document* const owner = &doc;
        auto restore = [owner, shared](bool after, LayerList& layers) {
            for (const Converted& entry : *shared)
                if (Layer* layer = LayerOps::FindLayerIn(layers, entry.Id)) {
                    layer->Pixels = after ? entry.After : entry.Before;
                    owner->MarkLayerPixelsChanged(*layer);
                }
        };
        doc.PushAction([restore](LayerList& layers) { restore(false, layers); },
                       [restore](LayerList& layers) { restore(true, layers); }, "Filter: " + filterId, bytes);
        // The edit before belongs to pixels the conversion replaced: fading
        // it would put its colours back over the converted layer.
        doc.LastFadeOperation.reset();
        engine_.MarkDocumentChanged();
    } else {
        // Pixels that hold the mode already (grey layers made grey, colours
        // CMYK keeps).
        DeclareColorModeStep(mode, filterId);
    }
    SetColorMode(mode);
    return changed;
}

void EngineGeometry::DeclareColorModeStep(ColorMode mode, const std::string& filterId) {
    Document& doc = engine_.RecordingDocument();
    if (doc.ColorMode == mode) return;
    // The mode takes a step of its own, so that undo takes back the mode and
    // not the edit before it with it.
    doc.PushAction([](LayerList&) {}, [](LayerList&) {}, "Filter: " + filterId, 0);
    engine_.MarkDocumentChanged();
    SetColorMode(mode);
}

void EngineGeometry::SetColorMode(ColorMode mode) {
    Document& doc = Doc();
    if (doc.ColorMode == mode) return;
    doc.ColorMode = mode;
    // Undo past this point keeps the mode: the newest entry carries it.
    doc.AmendTopDeclaredMetadata();
    MarkUnrecordedChange(doc);
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("color_mode_changed", Object({String("mode", ToString(mode))}));
}

}  // namespace zamo
