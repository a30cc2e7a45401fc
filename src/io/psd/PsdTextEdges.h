#pragma once

#include <cstdint>
#include <span>

#include "document/Layer.h"

namespace zamo::psd::PsdTextEdges {

// The gamma the authoring application blends type's antialiased edges at
// when its colour settings ask for it (their default).
inline constexpr float AuthoringTextGamma = 1.45f;

// The gamma at which the merged image (straight RGBA of width x height, its
// rows from canvas row top on) shows the type layers' edges mixed with what lies beside them:
// AuthoringTextGamma where that explains their partly covered pixels far
// better than a plain mix does, or comes nearer their merged colour on three
// in four of them, else 1. The evidence is each half-covered
// pixel of a visible Normal type layer whose colour is its own (no overlay
// or inner effect recolours it) next to a pixel the layer leaves clear,
// whose merged colour stands for what lies beneath.
float MeasureEdgeGamma(const LayerList& layers, std::span<const uint8_t> merged, int32_t width, int32_t height,
                       int32_t top = 0);

}  // namespace zamo::psd::PsdTextEdges
