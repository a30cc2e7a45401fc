#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/LayerSnapshots.h"
#include "document/PixelRect.h"

namespace zamo {

// One stroke whose history entry waits in the engine's stroke-history queue:
// the painted pixels before and after, of a rectangle or of the whole layer,
// with the paint-physics maps and parameters that changed with them.
struct PendingHistoryItem {
    // The painted layer; 0 lets LayerPosition decide.
    uint64_t LayerId = 0;
    // The layer's list position when the item was made.
    int32_t LayerPosition = 0;
    std::vector<uint8_t> Before;
    std::vector<uint8_t> After;
    // The history description, such as "Brush Stroke (Round)".
    std::string Label;
    // Present only when the map's bytes changed.
    std::optional<AuxMapSnapshot> WetnessChange;
    std::optional<AuxMapSnapshot> HeightmapChange;
    std::optional<PhysicalParamsSnapshot> ParamsBefore;
    std::optional<PhysicalParamsSnapshot> ParamsAfter;
    // With a rectangle (layer pixels, exclusive ends) Before and After hold
    // its rows; without one, the whole layer.
    std::optional<PixelRect> Rect;
    // The layer's content generation when Before was taken.
    std::optional<uint64_t> BeforeGeneration;

    // The bytes the item holds: both pixel arrays and both arrays of each
    // map change.
    int64_t RasterSize() const;
};

}  // namespace zamo
