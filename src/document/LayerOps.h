#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/Layer.h"
#include "document/LayerSnapshots.h"
#include "document/PixelRect.h"
#include "document/VectorShape.h"

// What history entries do to layers and layer lists, apart from any
// document: the byte estimates of what a snapshot holds, finding and cloning
// layers of a list, and putting saved state back into a layer.
namespace zamo::LayerOps {

// Byte estimates of what a snapshot holds. Buffers shared between layers
// (PSD document resources, effect cache records) count once per estimate.
int64_t EstimateLayerSnapshotBytes(const Layer& layer);
int64_t EstimateLayerListSnapshotBytes(const LayerList& layers);
int64_t EstimateShapesBytes(std::span<const VectorShape> shapes);
int64_t EstimateShapeBytes(const VectorShape& shape);
int64_t EstimateAuxSnapshotBytes(const AuxMapSnapshot& aux);
int64_t EstimateGeometryStateBytes(const LayerGeometryState& state);

// Restores rows of a rectangle's saved pixels into a layer buffer of the
// given width; rows that would not fit in either buffer, or would wrap
// past the row's end, are skipped.
void RestoreSubrectInto(std::span<uint8_t> pixels, std::span<const uint8_t> saved, const PixelRect& rect,
                        uint32_t layerWidth);
// Exchanges the rows of a rectangle held row by row with the layer buffer's
// pixels there, clipped as RestoreSubrectInto clips them: what the layer
// showed is then held, and done again gives both back.
void SwapSubrect(std::span<uint8_t> pixels, std::span<uint8_t> held, const PixelRect& rect, uint32_t layerWidth);
void RestoreAuxMapInto(Layer& layer, const std::optional<std::vector<uint8_t>>& saved,
                       const std::optional<PixelRect>& rect, uint32_t width, uint32_t height, bool isHeightmap);
void ApplyParams(Layer& layer, const PhysicalParamsSnapshot& params);
void ApplyGeometryState(Layer& layer, const LayerGeometryState& state);
// Exchanges the layer's geometry, pixels, maps and effect planes with the
// state's.
void SwapGeometryState(Layer& layer, LayerGeometryState& state);
// Replaces the first layer with the id by a fresh copy of saved.
void RestoreLayerSnapshot(LayerList& layers, uint64_t layerId, const Layer& saved);
// The layer of the list with the id, or null: what history entries act
// on, so that moves between an edit and its undo cannot redirect them.
Layer* FindLayerIn(const LayerList& layers, uint64_t id);
// True when both are absent, or both present with the same bytes.
bool SeqEqual(const std::optional<std::vector<uint8_t>>& a, const std::optional<std::vector<uint8_t>>& b);

// Fresh CloneLayer copies of every layer.
LayerList CloneLayers(const LayerList& layers);
// A shape or text layer: it moves by its shapes or its anchor, drawn again,
// and keeps its offsets.
bool MovesByContent(const Layer& layer);
// Puts the layer's offsets at (x, y). A painted layer's mask (a group's too)
// goes along, by the whole pixels its pixels move; a shape or text layer
// moves by its content, and its mask stays.
void PlaceLayer(Layer& layer, float x, float y);

}  // namespace zamo::LayerOps
