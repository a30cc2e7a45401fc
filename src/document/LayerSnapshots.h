#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/Layer.h"
#include "document/PixelBuffer.h"

// The parts of a layer that pixel and geometry history entries record. Plain
// values: a copy owns its buffers (a geometry state's pixels share the
// layer's copy-on-write storage until one of them is written).

namespace zamo {

// One auxiliary map (wetness or height) over the rectangle of a pixel
// snapshot, before and after the edit.
struct AuxMapSnapshot {
    std::optional<std::vector<uint8_t>> Before;
    std::optional<std::vector<uint8_t>> After;
};

// The paint-physics members of a layer.
struct PhysicalParamsSnapshot {
    int64_t WetnessUpdatedUnixMs = 0;
    float ImpastoDepth = 0;
    float ImpastoAngle = 45;
    float ImpastoAltitude = 45;
    float DryingHalfLifeSecs = 0;
};

struct LayerGeometrySnapshot {
    uint32_t Width = 0;
    uint32_t Height = 0;
    float OffsetX = 0;
    float OffsetY = 0;
};

// A layer's size, placement, pixels and maps, its effect shape and shape
// stroke, and the content generation it had while it held those pixels (when
// known): putting the state back gives the layer its planes, which belong to
// the pixels again where they did then.
struct LayerGeometryState {
    LayerGeometrySnapshot Geometry;
    PixelBuffer Pixels;
    std::optional<std::vector<uint8_t>> WetnessMap;
    std::optional<std::vector<uint8_t>> Heightmap;
    std::optional<uint64_t> Generation;
    std::optional<Layer::EffectShapeAlpha> EffectShape;
    std::optional<Layer::ShapeStrokeBand> ShapeStroke;
    // A text layer's: whether its text lays out as those pixels again.
    std::optional<bool> TextEditable;
    // A placed layer's: where its source lies on the canvas with those pixels.
    std::optional<PlacedGraphicQuad> PlacedQuad;
};

}  // namespace zamo
