#pragma once

#include <cstdint>
#include <optional>

#include "document/Layer.h"

// Rebuilding a vector layer's pixels, which are a cache of its shapes.
namespace zamo::vector {

// A rectangle of layer pixels; Right and Bottom are exclusive.
struct VectorRegion {
    uint32_t Left = 0;
    uint32_t Top = 0;
    uint32_t Right = 0;
    uint32_t Bottom = 0;
    friend bool operator==(const VectorRegion&, const VectorRegion&) = default;
};

namespace VectorOps {

// Every byte of the layer's pixels becomes 0.
void ClearVectorBg(Layer& layer);

// Draws every shape of a vector layer in list order over what the layer
// holds (nothing for other layers). A shape whose markup does not read is
// skipped; the others still draw.
void RasterizeVectorLayer(Layer& layer);

// Clears and redraws the region grown by 8 pixels and by every shape that
// meets it (with its stroke and an 8-pixel pad), until no shape reaches
// further, and returns the rectangle redrawn. A region over three quarters
// of the layer, or a shape without measurable bounds, redraws the whole
// layer. No value, and nothing changed, for a layer that is not a vector
// layer, an empty layer or an empty region.
std::optional<VectorRegion> RasterizeVectorLayerRegion(Layer& layer, VectorRegion region);

}  // namespace VectorOps
}  // namespace zamo::vector
