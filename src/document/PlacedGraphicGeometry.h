#pragma once

#include <optional>

#include "document/Layer.h"
#include "document/PlacedGraphicPlacement.h"

// Where a placed graphic's source lies on the canvas, kept with the layer's
// pixels through the edits that move, resize, turn or transform them, so that
// a source replaced or drawn again lands where the layer shows it.
namespace zamo::PlacedGraphicGeometry {

// The quad on the canvas for the layer's offset as it is now; absent for a
// layer that places no source.
std::optional<PlacedGraphicQuad> QuadOnCanvas(const Layer& layer);

// Sets the quad the layer's source takes on the canvas, for its offset as it
// is now. Nothing for a layer that places no source.
void SetQuadOnCanvas(Layer& layer, const PlacedGraphicQuad& quad);

// The four corners of a quad, each through map (a PointD to PointD).
template <typename Map>
PlacedGraphicQuad Mapped(const PlacedGraphicQuad& quad, Map&& map) {
    return {map(quad.TopLeft), map(quad.TopRight), map(quad.BottomRight), map(quad.BottomLeft)};
}

// Taken before an edit that gives a placed layer a new offset or new pixels,
// and placed after it: the source keeps its place on the canvas, or goes
// where map takes the layer's pixels.
class CanvasQuad {
public:
    explicit CanvasQuad(const Layer& layer) : quad_(QuadOnCanvas(layer)) {}

    void Place(Layer& layer) const {
        if (quad_) SetQuadOnCanvas(layer, *quad_);
    }

    template <typename Map>
    void Place(Layer& layer, Map&& map) const {
        if (quad_) SetQuadOnCanvas(layer, Mapped(*quad_, map));
    }

private:
    std::optional<PlacedGraphicQuad> quad_;
};

}  // namespace zamo::PlacedGraphicGeometry
