#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "composite/PreviewSnapshot.h"
#include "composite/TiledLayer.h"
#include "core/Guid.h"
#include "document/Document.h"

namespace zamo {

// The tile at a key and its size inside a width x height grid.
struct TileCell {
    uint32_t X = 0, Y = 0, Width = 0, Height = 0;

    // None for a key beyond the grid.
    static std::optional<TileCell> Of(int64_t key, uint32_t width, uint32_t height);
    // Tight copies of the present tiles inside the mirror's grid, all at one
    // generation.
    static std::vector<PreviewTileDescriptor> Descriptors(const TiledLayer& tiled, uint64_t layerId,
                                                          uint64_t generation);
};

// The sparse tile copy of every layer that the compositor and the preview
// renderers read, with the change generations the renderers key their caches
// on and the immutable copies the preview snapshots share.
//
// Entries are keyed by layer id and remember the layer content generation
// they were built from, so a sync finds on its own what changed: a painted
// layer, a layer restored by history, added, moved, resized or removed, in
// whatever way the layer list was edited. Used by one thread at a time.
class TileMirror {
public:
    // A tight copy of one tile as the last snapshot handed it out.
    struct PreviewTileCopy {
        uint64_t Generation = 0;
        uint32_t Width = 0;
        uint32_t Height = 0;
        std::shared_ptr<const std::vector<uint8_t>> Pixels;
        // The revision of the mirror tile the bytes were copied from: a tile
        // whose generation moved while its bytes stayed shares the copy.
        uint64_t Revision = 0;

        friend bool operator==(const PreviewTileCopy&, const PreviewTileCopy&) = default;
    };

    // A layer's CPU fallback tiles and the generations they were built at.
    struct PreviewFallbackCopy {
        uint64_t ContentGeneration = 0;
        uint64_t PropertyGeneration = 0;
        uint64_t TopologyGeneration = 0;
        std::vector<PreviewTileDescriptor> Tiles;

        friend bool operator==(const PreviewFallbackCopy&, const PreviewFallbackCopy&) = default;
    };

    TileMirror() : documentId_(Guid::NewGuid()) {}

    // Brings every entry up to date with its layer: a layer whose content
    // generation moved (or that is marked Dirty) is refreshed over its dirty
    // rectangle (which the sync consumes) when it is the same object at the
    // same size, else rebuilt;
    // entries of layers no longer in the list are dropped. Each refreshed
    // layer advances its content generation and the tiles it touched.
    void Sync(Document& document);
    // Brings the entry of one layer of the document up to date as Sync
    // does, leaving the others: what reads a single layer pays for that
    // layer alone.
    void SyncLayer(Document& document, const std::shared_ptr<Layer>& layer);
    // Builds an entry for every layer at once, for reading before the first
    // sync; that sync still takes every layer up as changed. With
    // deferCovered, a layer whose every square shows a pixel gets no tiles
    // yet: its mirror would skip nothing, so the compositor reads its dense
    // pixels as well, and an opened picture is not held twice. Such an
    // entry's generations move as a built one's do; Materialize makes its
    // tiles for the readers that need them (the preview snapshots, the
    // stroke's tile cache).
    void Rebuild(const LayerList& layers, bool deferCovered = false);
    // Makes the tiles of every entry of the list that waits for them.
    void Materialize(const LayerList& layers);
    // True when the layer's entry waits for its tiles.
    bool IsDeferred(uint64_t layerId) const;
    // Drops every entry.
    void Clear() { entries_.clear(); }

    // The layer's tiles, or null (a text layer, a layer whose buffer is short,
    // a layer not synced yet, a layer whose tiles wait to be made).
    const TiledLayer* Find(uint64_t layerId) const;
    // The tiles of each layer of the list, in its order, for the compositor.
    std::vector<const TiledLayer*> PointersFor(const LayerList& layers) const;
    size_t EntryCount() const { return entries_.size(); }
    // True when the tiles hold exactly the layer's pixels.
    static bool MatchesDense(const TiledLayer& tiled, const Layer& layer);

    // ---- Generations ----

    void BumpLayerContent(uint64_t layerId);
    void BumpLayerProperty(uint64_t layerId);
    void BumpTopology();
    // Tiles meeting the region (layer pixels); the document generation stays.
    void BumpTilesInRegion(uint64_t layerId, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void BumpAllTiles(uint64_t layerId, uint32_t width, uint32_t height);
    // Forgets every generation and copy kept for a deleted layer.
    void ForgetLayer(uint64_t layerId);
    // Every counter back to 0, every preview copy dropped, a new DocumentId.
    // The entries stay.
    void ResetGenerations();

    uint64_t DocumentGeneration() const { return documentGeneration_; }
    uint64_t TopologyGeneration() const { return topologyGeneration_; }
    uint64_t LayerContentGeneration(uint64_t layerId) const;
    uint64_t LayerPropertyGeneration(uint64_t layerId) const;
    uint64_t TileGeneration(uint64_t layerId, int64_t tileKey) const;
    const Guid& DocumentId() const { return documentId_; }

    // ---- Preview copies ----

    // The present tiles of the layer's entry inside a width x height grid as
    // tight copies, shared with earlier snapshots while a tile's generation
    // holds.
    std::vector<PreviewTileDescriptor> BuildTileDescriptors(uint64_t layerId, uint32_t width, uint32_t height);
    // The immutable copy of a layer's mask or heightmap a snapshot shares,
    // reused while the bytes stay the same; none drops the copy.
    std::shared_ptr<const std::vector<uint8_t>> SharedMaskCopy(uint64_t layerId,
                                                               const std::optional<std::vector<uint8_t>>& bytes);
    std::shared_ptr<const std::vector<uint8_t>> SharedHeightmapCopy(uint64_t layerId,
                                                                    const std::optional<std::vector<uint8_t>>& bytes);
    // The fallback tiles kept for the layer when they were built at these
    // generations and the current topology, else null.
    const std::vector<PreviewTileDescriptor>* FindFallbackCopy(uint64_t layerId, uint64_t contentGeneration,
                                                               uint64_t propertyGeneration) const;
    void StoreFallbackCopy(uint64_t layerId, uint64_t contentGeneration, uint64_t propertyGeneration,
                           std::vector<PreviewTileDescriptor> tiles);
    void DropFallbackCopy(uint64_t layerId);
    // The pixel bytes of every fallback copy kept.
    uint64_t FallbackBytes() const { return fallbackBytes_; }
    void DropPreviewCopies();

private:
    using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

    struct Entry {
        std::unique_ptr<TiledLayer> Tiles;
        // The layer object and content generation the tiles were made from;
        // generation 0 is never a layer's, so such an entry is taken up by
        // the next sync.
        std::weak_ptr<const Layer> Source;
        uint64_t ContentGeneration = 0;
        // No tiles made yet, though the layer has pixels to mirror (see
        // Rebuild); the size they would have.
        bool Deferred = false;
        uint32_t DeferredWidth = 0;
        uint32_t DeferredHeight = 0;
    };

    static Entry BuildEntry(const std::shared_ptr<Layer>& layer, uint64_t contentGeneration);
    static SharedBytes SharedCopy(std::unordered_map<uint64_t, SharedBytes>& cache, uint64_t layerId,
                                  const std::optional<std::vector<uint8_t>>& bytes);

    std::unordered_map<uint64_t, Entry> entries_;

    Guid documentId_;
    uint64_t documentGeneration_ = 0;
    uint64_t topologyGeneration_ = 0;
    std::unordered_map<uint64_t, uint64_t> contentGenerations_;
    std::unordered_map<uint64_t, uint64_t> propertyGenerations_;
    // Layer id, then tile key.
    std::unordered_map<uint64_t, std::unordered_map<int64_t, uint64_t>> tileGenerations_;
    std::unordered_map<uint64_t, std::unordered_map<int64_t, PreviewTileCopy>> tileCopies_;
    std::unordered_map<uint64_t, PreviewFallbackCopy> fallbackCopies_;
    uint64_t fallbackBytes_ = 0;
    std::unordered_map<uint64_t, SharedBytes> maskCopies_;
    std::unordered_map<uint64_t, SharedBytes> heightmapCopies_;
};

}  // namespace zamo
