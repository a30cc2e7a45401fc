#include "shell/filters/FilterDialogTarget.h"

#include "engine/Engine.h"
#include "shell/engine/EngineService.h"

namespace zamo::FilterDialogTarget {

bool IsEditable(const EngineService& engine) {
    const zamo::Engine& e = engine.Engine();
    const Layer* layer = e.GetDocument().ActiveLayerRef();
    return layer && !layer->Locked && zamo::Engine::CanEditRasterLayer(layer) &&
           !e.IsLayerTransparencyLocked(layer->Id);
}

int32_t HistoryCount(const EngineService& engine) { return engine.Document().History.EntryCount(); }

void RollBack(EngineService& engine, int32_t count) {
    engine.ApplySilently([count](zamo::Engine& e) { e.TruncateHistoryTo(count); });
}

}  // namespace zamo::FilterDialogTarget
