#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/Json.h"
#include "document/Layer.h"
#include "document/PixelRect.h"
#include "filter/RegionFilters.h"

namespace zamo {

// A filter run in three steps, so that the pixel work can leave the engine's
// thread: the engine prepares the job (its checks and a copy of the part of
// the active layer the filter reads, with the mask over it), the job is
// filtered anywhere, and the engine commits the result.
struct FilterJob {
    std::string Id;
    // Stops a plugin filter's run (the job then throws
    // OperationCanceledError and changes nothing).
    std::stop_token Cancel;
    std::shared_ptr<const JsonValue> Parameters;
    uint64_t LayerId = 0;
    uint64_t ContentGeneration = 0;
    uint32_t LayerWidth = 0;
    uint32_t LayerHeight = 0;
    // Where the copy lies in the layer, and the part of it the filter may
    // change (the selection's bounds, or the whole layer).
    PixelRect Window;
    PixelRect Bounds;
    std::shared_ptr<Layer> Copy;
    std::optional<std::vector<uint8_t>> Mask;
    // In place of the mask where the selection keeps its runs: the runs
    // within the window, in the copy's pixels.
    std::optional<RegionFilters::MaskRuns> Runs;
    // The part of the copy the canvas shows, when the layer reaches past the
    // canvas and the filter reads a neighbourhood: the filter runs there
    // again with the canvas's edges as its own, so what shows keeps its edges
    // as on a layer of the canvas's size, however far the layer reaches (and
    // whatever its antialiased rim holds) beyond them.
    std::optional<PixelRect> CanvasPart;
    // The filtered pixels of Bounds, row by row, when the filter wrote them
    // apart (a filter with a region form within a selection): the copy
    // then still holds the layer's pixels as they were.
    std::optional<std::vector<uint8_t>> Result;
    // For a filter on the layer's mask (the one edited): the copy is the
    // mask's grey picture over the canvas, and MaskBefore the mask over the
    // canvas as the copy was made, which the commit expects to find.
    bool OnMask = false;
    std::vector<uint8_t> MaskBefore;
    bool Changed = false;
    // The history entry's name; empty: "Filter: " + Id.
    std::string Label;
};

}  // namespace zamo
