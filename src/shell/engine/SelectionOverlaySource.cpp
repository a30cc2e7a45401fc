/*
 * Picks the mask to draw, the quick mask before the selection, and takes the generation from the
 * same source, so a cached outline cannot match the wrong mask.
 */
#include "shell/engine/SelectionOverlaySource.h"

#include "engine/Engine.h"
#include "shell/engine/EngineService.h"

namespace zamo {

SelectionOverlaySource ReadSelectionOverlaySource(const EngineService& engine) {
    const Engine& document = engine.Engine();
    SelectionOverlaySource source{.DocumentId = document.Rendering().DocumentId()};
    if (document.Selection().QuickMaskActive()) {
        source.QuickMask = true;
        const std::optional<SelectionMask>& quick = document.Selection().QuickMaskPixels();
        // Points into the engine's own optional, bound by reference above; a local copy would
        // dangle on return.
        source.Mask = quick ? &*quick : nullptr;
        source.Generation = document.Selection().QuickMaskGeneration();
        return source;
    }
    const std::optional<SelectionMask>& selection = document.Selection().GetSelectionMask();
    source.Mask = selection ? &*selection : nullptr;
    source.Generation = document.Selection().SelectionGeneration();
    return source;
}

}  // namespace zamo
