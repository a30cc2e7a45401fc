#include <functional>
#include <string>

#include "engine/Engine.h"

// A dialog's preview that grows the canvas or adds a layer, recorded aside
// from the document's history.
namespace zamo {

namespace {

// Runs steps with the document's history and the aside one exchanged, so
// that what the steps record lands aside; the histories are exchanged back
// whatever happens.
template <typename Steps>
void WithAsideHistory(HistoryManager<LayerList>& history, HistoryManager<LayerList>& aside, Steps&& steps) {
    history.Swap(aside);
    try {
        steps();
    } catch (...) {
        history.Swap(aside);
        throw;
    }
    history.Swap(aside);
}

}  // namespace

void Engine::RunBorderAside(const BorderRun& run) {
    if (asideHistory_.EntryCount() == 0) modifiedBeforeAside_ = document_->Modified;
    WithAsideHistory(document_->History, asideHistory_, [&] {
        if (run.Growth != 0)
            geometry_.ResizeCanvasAnchored(run.Width + 2 * run.Growth, run.Height + 2 * run.Growth, 0, 0, true);
        if (run.NewLayerName) AddLayer(*run.NewLayerName);
        filters_.ApplyFilter(run.FilterId, &run.Parameters);
    });
}

bool Engine::RevertAside() {
    if (asideHistory_.EntryCount() == 0) return false;
    WithAsideHistory(document_->History, asideHistory_, [&] {
        // Newest first, back to the document as it was before the preview.
        while (document_->History.CanUndo()) Undo();
        document_->History.Clear();
    });
    document_->Modified = modifiedBeforeAside_;
    return true;
}

uint64_t Engine::CreateEditableSvgPathAside(const std::string& name, float x1, float y1, float x2, float y2) {
    if (asideHistory_.EntryCount() == 0) modifiedBeforeAside_ = document_->Modified;
    uint64_t id = 0;
    WithAsideHistory(document_->History, asideHistory_, [&] { id = svg_.CreateEditableSvgPath(name, x1, y1, x2, y2); });
    return id;
}

void Engine::KeepAside(std::string description) {
    RecordingDocument().History.PushRecordedAside(asideHistory_, std::move(description));
}

}  // namespace zamo
