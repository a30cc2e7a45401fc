#pragma once

#include <cstdint>
#include <vector>

#include "core/Guid.h"

namespace zamo {

class EngineService;

// What the canvas draws of the selection: the quick mask while it is on,
// else the selection, with the generation that moves at each change of the
// one shown and the document it belongs to (what a cached tint or outline
// is keyed by).
struct SelectionOverlaySource {
    bool QuickMask = false;
    // Canvas width x height bytes; null when there is none to draw.
    const std::vector<uint8_t>* Mask = nullptr;
    Guid DocumentId;
    uint64_t Generation = 0;
};

// Valid until the document's next edit.
SelectionOverlaySource ReadSelectionOverlaySource(const EngineService& engine);

}  // namespace zamo
