#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "document/Layer.h"

namespace zamo::psd::PsdFlatten {

// Whether the layer at an index of the list takes part.
using LayerPredicate = std::function<bool(size_t, const Layer&)>;

// The layers (bottom first, as the PSD importer gives them) composited into
// one straight RGBA image of width x height, transparent where no layer
// contributes: each visible layer with its opacity and blend mode (all modes
// of the program's compositor; pass-through as normal), a clipped layer only
// inside its base layer's alpha. Groups, masks and effects are not applied.
std::vector<uint8_t> FlattenLayersRgba(uint32_t width, uint32_t height, const LayerList& layers,
                                       const LayerPredicate& include = nullptr);

}  // namespace zamo::psd::PsdFlatten
