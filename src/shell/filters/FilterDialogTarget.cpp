/*
 * Answers from the engine's document whether a filter may run, and pairs HistoryCount before a
 * commit with RollBack after a failed one.
 */
#include "shell/filters/FilterDialogTarget.h"

#include "shell/engine/EngineService.h"

namespace zamo::FilterDialogTarget {

bool IsEditable(const EngineService& engine) {
    const Layer* layer = engine.Document().ActiveLayerRef();
    // The null test comes first, guarding the reads of layer.
    return layer && !layer->Locked && EngineService::CanEditRasterLayer(layer) &&
           !engine.IsLayerTransparencyLocked(layer->Id);
}

int32_t HistoryCount(const EngineService& engine) { return engine.Document().History.EntryCount(); }

void RollBack(EngineService& engine, int32_t count) { engine.TruncateHistoryTo(count); }

}  // namespace zamo::FilterDialogTarget
