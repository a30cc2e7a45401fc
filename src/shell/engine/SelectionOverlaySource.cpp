#include "shell/engine/SelectionOverlaySource.h"

#include "engine/Engine.h"
#include "shell/engine/EngineService.h"

namespace zamo {

SelectionOverlaySource ReadSelectionOverlaySource(const EngineService& engine) {
    const Engine& document = engine.Engine();
    SelectionOverlaySource source{.DocumentId = document.DocumentId()};
    if (document.QuickMaskActive()) {
        source.QuickMask = true;
        const std::optional<SelectionMask>& quick = document.QuickMaskPixels();
        source.Mask = quick ? &*quick : nullptr;
        source.Generation = document.QuickMaskGeneration();
        return source;
    }
    const std::optional<SelectionMask>& selection = document.GetSelectionMask();
    source.Mask = selection ? &*selection : nullptr;
    source.Generation = document.SelectionGeneration();
    return source;
}

}  // namespace zamo
