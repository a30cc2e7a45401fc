#include "engine/EngineDocumentRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/LayerCompCollection.h"
#include "engine/Engine.h"

// The document-level records a user edits from the panels and the canvas:
// artboards, layer comps, history snapshots and guides.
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
                LayerOps::PlaceLayer(*layer, s.OffsetX, s.OffsetY);
                layer->MarkContentChanged();
            }
        }
    };
}

void StoreGuides(Document& document, const std::vector<DocumentGuide>& guides) {
    DocumentGuides record =
        document.Guides.value_or(DocumentGuides{DefaultGuidesVersion, DefaultGridCycle, DefaultGridCycle, {}});
    record.Guides = guides;
    document.Guides = std::move(record);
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
    const int32_t first = document.History.NextNodeId();
    auto before = CompStatesOf(document);
    const LayerCompApplyReport report = LayerCompCollection::Apply(comp, document);
    if (report.Applied() == 0) return report;
    document.Modified = true;
    const std::string description = "Apply Layer Comp: " + comp.Name();
    document.PushAction(RestoreCompStates(std::move(before)), RestoreCompStates(CompStatesOf(document)), description,
                        0);
    // Shapes and texts are placed by their content: it moves back where the
    // comp saw it, drawn again, in entries folded into the comp's one.
    if (comp.ContentPlaces())
        for (const auto& [id, places] : *comp.ContentPlaces()) {
            const Layer* layer = document.GetLayerById(id);
            if (const auto shift = layer ? LayerCompCollection::ContentShift(places, *layer) : std::nullopt)
                engine_.Transforms().TranslateLayer(id, description, shift->OffsetX, shift->OffsetY);
        }
    document.History.MergeSince(first, description);
    return report;
}

void EngineDocumentRecords::CreateHistorySnapshot(std::string_view name) {
    engine_.RecordingDocument().History.CreateSnapshot(name);
}

void EngineDocumentRecords::WriteGuides(const std::vector<DocumentGuide>& guides) {
    StoreGuides(engine_.MutableDocument(), guides);
}

bool EngineDocumentRecords::CommitGuideChange(const std::vector<DocumentGuide>& before,
                                              const std::vector<DocumentGuide>& after, std::string description) {
    if (before == after) return false;
    Document& document = engine_.RecordingDocument();
    // The history lives in the document, so the document outlives its actions.
    Document* target = &document;
    auto state = [target](std::vector<DocumentGuide> guides) {
        return [target, guides = std::move(guides)](LayerList&) { StoreGuides(*target, guides); };
    };
    document.PushAction(state(before), state(after), std::move(description), 0);
    StoreGuides(document, after);
    // Guides are saved with the document, so a change must not pass unsaved.
    document.Modified = true;
    return true;
}

}  // namespace zamo
