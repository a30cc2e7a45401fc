#pragma once

#include <cstdint>

namespace zamo {

class EngineService;

// What the filter dialogs that commit through the engine share: whether the
// active layer can take a filter, and the rollback of a failed commit.
namespace FilterDialogTarget {

// An active raster layer of pixels that is neither locked nor locked for
// pixels or transparency.
bool IsEditable(const EngineService& engine);
int32_t HistoryCount(const EngineService& engine);
// Cuts the history back to count entries (a failed commit's partial steps).
void RollBack(EngineService& engine, int32_t count);

}  // namespace FilterDialogTarget

}  // namespace zamo
