/*
 * Re-reads two facts about one layer from the engine, its link state and its import notes, and
 * raises change notices only when a fresh reading differs from the stored one, so refreshing an
 * unchanged row stays silent.
 */
#include "shell/panels/LayerItemMarksViewModel.h"

#include <string_view>

#include "shell/documents/ImportDegradationDialogViewModel.h"
#include "shell/engine/EngineService.h"

namespace zamo {

std::string LayerItemMarksViewModel::ImportNotesTooltip() const {
    std::string text;
    for (const std::string& note : importNotes_) {
        if (!text.empty()) text += '\n';
        text += note;
    }
    return text;
}

void LayerItemMarksViewModel::RefreshLinked(const EngineService& engine) {
    const Layer* layer = engine.Document().GetLayerById(layerId_);
    // A layer id the document does not know counts as unlinked.
    const bool linked = layer && layer->LinkGroupId.has_value();
    if (linked == isLinked_) return;
    OnPropertyChanging("IsLinked");
    isLinked_ = linked;
    OnPropertyChanged("IsLinked");
}

void LayerItemMarksViewModel::RefreshImportNotes(const EngineService& engine) {
    const DocumentFormatKind format = engine.Document().SourceFormat;
    std::vector<std::string> notes;
    for (const LayerImportNote& note : engine.ImportNotes())
        if (note.LayerId == layerId_) notes.push_back(ImportNotePresenter::Describe(format, note.Note));
    // Order counts too: the same notes in another order are taken as a change.
    if (notes == importNotes_) return;
    importNotes_ = std::move(notes);
    for (std::string_view name : {"HasImportNotes", "ImportNotes", "ImportNotesTooltip"}) OnPropertyChanged(name);
}

}  // namespace zamo
