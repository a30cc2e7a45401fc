/*
 * Stores a quad together with the layer offset it was set at, so a later move of the layer shifts
 * the quad without rewriting it.
 */
#include "document/PlacedGraphicGeometry.h"

namespace zamo::PlacedGraphicGeometry {

std::optional<PlacedGraphicQuad> QuadOnCanvas(const Layer& layer) {
    if (!layer.PlacedGraphicPlacement) return std::nullopt;
    const PlacedGraphicPlacement& placement = *layer.PlacedGraphicPlacement;
    // With an origin of 10 and an offset now of 25, a corner at 100 is returned as 115.
    const double dx = static_cast<double>(layer.OffsetX) - placement.QuadOrigin.X;
    const double dy = static_cast<double>(layer.OffsetY) - placement.QuadOrigin.Y;
    return Mapped(placement.Quad, [&](const PointD& p) { return PointD{p.X + dx, p.Y + dy}; });
}

void SetQuadOnCanvas(Layer& layer, const PlacedGraphicQuad& quad) {
    if (!layer.PlacedGraphicPlacement) return;
    layer.PlacedGraphicPlacement->Quad = quad;
    layer.PlacedGraphicPlacement->QuadOrigin = {layer.OffsetX, layer.OffsetY};
}

}  // namespace zamo::PlacedGraphicGeometry
