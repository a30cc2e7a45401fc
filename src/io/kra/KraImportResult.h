#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/Layer.h"

namespace zamo {

// A KRA archive as the document takes it over.
struct KraImportResult {
    // Bottom to top, group subtrees contiguous.
    LayerList Layers;
    // The document's selection, one byte per canvas pixel; none without one.
    std::optional<std::vector<uint8_t>> Selection;
    // Notes about the archive as a whole; notes about one layer are on it.
    std::vector<std::string> ImportNotes;
    int32_t CanvasWidth = 0;
    int32_t CanvasHeight = 0;
    // The document's resolution in pixels per inch (72 when the file gives
    // none).
    float ResolutionPpi = 72;
};

}  // namespace zamo
