#pragma once

#include <cstdint>

#include "document/Layer.h"

namespace zamo::kra::KraBakedAdjustments {

// The layers as a KRA file can hold them: an adjustment layer whose
// adjustment has no filter that draws it alike becomes a paint layer holding
// the adjusted result of what lies beneath it (within its nearest group that
// does not pass through), with the layer's name, opacity, blend mode, mask
// and place in the tree. Every other layer is the caller's own.
LayerList Prepare(const LayerList& layers, int32_t width, int32_t height);

}  // namespace zamo::kra::KraBakedAdjustments
