#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/Layer.h"

// Type whose partly covered pixels mix with what lies beneath them at a
// gamma of their own (Layer::TextEdgeGamma: the authoring application blends
// type so), which Krita mixes plainly, as every layer.
namespace zamo::kra::KraTextEdges {

// The pixels (the layer's own size) Krita is given for a text layer written
// as its pixels whose edges mix at a gamma other than 1: each partly covered
// pixel takes the alpha whose plain mix, with the layer's effects as drawn
// here, over `beneath` (the canvas beneath the layer within its group:
// width x height straight RGBA) lies nearest the layer's own mix over it; the
// rest as they are. None for other layers, clipped or hidden ones, and where
// no pixel changes.
std::optional<std::vector<uint8_t>> AsKritaMixes(const Layer& layer, std::span<const uint8_t> beneath, int32_t width,
                                                 int32_t height);

}  // namespace zamo::kra::KraTextEdges
