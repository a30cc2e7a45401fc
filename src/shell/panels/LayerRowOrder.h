#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/LayerInfo.h"

namespace zamo {

// Where the arrange commands take the chosen layers: one place towards the
// top of the stack or the bottom, or all the way.
enum class LayerArrangeStep { Forward, Backward, ToFront, ToBack };

// The ids of the rows (the top of the stack first, each group followed by
// its layers) after the chosen layers moved by the step among the layers of
// their own level. A layer takes its group's layers along, a chosen layer
// inside a chosen group moves with the group, and the chosen layers keep
// their order among themselves: one that cannot move holds back those
// behind it. One pass over the rows.
std::vector<uint64_t> ArrangedRowOrder(std::span<const LayerInfo> topFirst, std::span<const uint64_t> chosen,
                                       LayerArrangeStep step);

}  // namespace zamo
