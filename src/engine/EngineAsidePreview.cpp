#include "engine/EngineAsidePreview.h"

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

Document& EngineAsidePreview::Doc() const { return engine_.MutableDocument(); }

void EngineAsidePreview::RunBorderAside(const BorderRun& run) {
    if (asideHistory_.EntryCount() == 0) modifiedBeforeAside_ = Doc().Modified;
    WithAsideHistory(Doc().History, asideHistory_, [&] {
        if (run.Growth != 0)
            engine_.Geometry().ResizeCanvasAnchored(run.Width + 2 * run.Growth, run.Height + 2 * run.Growth, 0, 0,
                                                    true);
        if (run.NewLayerName) engine_.LayerList().AddLayer(*run.NewLayerName);
        engine_.Filters().ApplyFilter(run.FilterId, &run.Parameters);
    });
}

bool EngineAsidePreview::RevertAside() {
    if (asideHistory_.EntryCount() == 0) return false;
    WithAsideHistory(Doc().History, asideHistory_, [&] {
        // Newest first, back to the document as it was before the preview.
        while (Doc().History.CanUndo()) engine_.History().Undo();
        Doc().History.Clear();
    });
    Doc().Modified = modifiedBeforeAside_;
    return true;
}

uint64_t EngineAsidePreview::CreateEditableSvgPathAside(const std::string& name, float x1, float y1, float x2,
                                                        float y2) {
    if (asideHistory_.EntryCount() == 0) modifiedBeforeAside_ = Doc().Modified;
    uint64_t id = 0;
    WithAsideHistory(Doc().History, asideHistory_,
                     [&] { id = engine_.Svg().CreateEditableSvgPath(name, x1, y1, x2, y2); });
    return id;
}

void EngineAsidePreview::KeepAside(std::string description) {
    engine_.RecordingDocument().History.PushRecordedAside(asideHistory_, std::move(description));
}

}  // namespace zamo
