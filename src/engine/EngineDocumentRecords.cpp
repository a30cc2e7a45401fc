#include "engine/EngineDocumentRecords.h"

#include <memory>
#include <vector>

#include "document/LayerCompCollection.h"
#include "engine/Engine.h"

// The document-level records a user edits from the panels: artboards, layer
// comps and history snapshots.
namespace zamo {

namespace {

// What a comp sets on a layer, to put it back on undo.
struct LayerCompState {
    uint64_t Id = 0;
    bool Visible = true;
    float Opacity = 1;
    float OffsetX = 0, OffsetY = 0;
};

std::shared_ptr<const std::vector<LayerCompState>> CompStatesOf(const Document& document) {
    auto states = std::make_shared<std::vector<LayerCompState>>();
    for (const auto& layer : document.Layers)
        states->push_back({layer->Id, layer->Visible, layer->Opacity, layer->OffsetX, layer->OffsetY});
    return states;
}

Document::LayerAction RestoreCompStates(std::shared_ptr<const std::vector<LayerCompState>> states) {
    return [states = std::move(states)](LayerList& layers) {
        for (const LayerCompState& s : *states) {
            Layer* layer = LayerOps::FindLayerIn(layers, s.Id);
            if (!layer) continue;
            layer->Visible = s.Visible;
            layer->Opacity = s.Opacity;
            if (layer->OffsetX != s.OffsetX || layer->OffsetY != s.OffsetY) {
                layer->OffsetX = s.OffsetX;
                layer->OffsetY = s.OffsetY;
                layer->MarkContentChanged();
            }
        }
    };
}

}  // namespace

Guid EngineDocumentRecords::AddCanvasArtboard() {
    Document& document = engine_.RecordingDocument();
    return document.AddArtboard("Artboard " + std::to_string(document.Artboards.size() + 1), 0, 0,
                                static_cast<uint32_t>(document.Width), static_cast<uint32_t>(document.Height));
}

bool EngineDocumentRecords::RemoveArtboard(const Guid& id, std::optional<Guid> targetId) {
    return engine_.RecordingDocument().RemoveArtboard(id, targetId);
}

LayerCompApplyReport EngineDocumentRecords::ApplyLayerComp(const LayerComp& comp) {
    Document& document = engine_.RecordingDocument();
    auto before = CompStatesOf(document);
    const LayerCompApplyReport report = LayerCompCollection::Apply(comp, document);
    if (report.Applied() == 0) return report;
    document.Modified = true;
    document.PushAction(RestoreCompStates(std::move(before)), RestoreCompStates(CompStatesOf(document)),
                        "Apply Layer Comp: " + comp.Name(), 0);
    return report;
}

void EngineDocumentRecords::CreateHistorySnapshot(std::string_view name) {
    engine_.RecordingDocument().History.CreateSnapshot(name);
}

}  // namespace zamo
