#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "composite/CompositeServices.h"
#include "composite/PreviewSnapshot.h"
#include "composite/TiledLayer.h"
#include "core/Guid.h"
#include "engine/RegionCompositeCache.h"
#include "engine/TileMirror.h"
#include "fx/LayerEffectRenderer.h"
#include "io/ImageCodecs.h"

namespace zamo {

class Document;
class Engine;
class Layer;

// What the engine keeps for drawing the document: the tile mirror the
// compositor and the preview renderers read, the change generations their
// caches are keyed on, the composites with the services they draw with, and
// the preview snapshots.
//
// The mirror follows the layers by id and content generation (see
// TileMirror): whatever edits the document, the next sync catches up.
// Members are defined by theme: EngineRendering.cpp (the mirror and the
// generations), EngineRendering.Composite.cpp, EngineRendering.Preview.cpp
// (the preview snapshots).
class EngineRendering {
public:
    using LayerIdSet = std::unordered_set<uint64_t>;

    explicit EngineRendering(Engine& engine) : engine_(engine) {}
    EngineRendering(const EngineRendering&) = delete;
    EngineRendering& operator=(const EngineRendering&) = delete;

    // ---- Tile mirror ----

    // Brings the mirror up to date with the changed layers.
    void SyncTileLayers();
    // Rebuilds the whole mirror from the dense layers.
    void ResetTileLayersFromDocument();
    // The same for a document just put in place (an open): a layer whose
    // every square shows a pixel is read dense until its tiles are needed
    // (see TileMirror::Rebuild), so an opened picture is not copied whole
    // before its first frame.
    void ResetTileLayersForNewDocument();
    // True when the tiles hold exactly the layer's pixels.
    static bool TileMatchesDense(const TiledLayer& tiled, const Layer& layer) {
        return TileMirror::MatchesDense(tiled, layer);
    }
    // The mirror entry of the layer at the list position (its tiles made
    // when they waited), or null.
    const TiledLayer* TileMirrorAt(int32_t index);
    const TileMirror& GetTileMirror() const { return tileMirror_; }
    // The mirror, for the families that add or drop layers.
    TileMirror& MutableTileMirror() { return tileMirror_; }
    // The mirror's tiles aligned with the layer list, for the compositor.
    std::vector<const TiledLayer*> MirrorPointers() const;

    // ---- Generations ----

    void BumpLayerContentGeneration(uint64_t layerId) { tileMirror_.BumpLayerContent(layerId); }
    void BumpLayerPropertyGeneration(uint64_t layerId) { tileMirror_.BumpLayerProperty(layerId); }
    void BumpTopologyGeneration() { tileMirror_.BumpTopology(); }
    // Every counter back to 0, every preview cache dropped, a new DocumentId.
    void ResetGenerations();

    uint64_t DocumentGeneration() const { return tileMirror_.DocumentGeneration(); }
    uint64_t TopologyGeneration() const { return tileMirror_.TopologyGeneration(); }
    uint64_t LayerContentGeneration(uint64_t layerId) const { return tileMirror_.LayerContentGeneration(layerId); }
    uint64_t LayerPropertyGeneration(uint64_t layerId) const { return tileMirror_.LayerPropertyGeneration(layerId); }
    uint64_t TileGeneration(uint64_t layerId, int64_t tileKey) const {
        return tileMirror_.TileGeneration(layerId, tileKey);
    }
    const Guid& DocumentId() const { return tileMirror_.DocumentId(); }

    // ---- Composites ----

    // The whole document flattened into a new canvas-sized buffer.
    std::vector<uint8_t> GetCompositePixels();
    // Composites every layer not excluded into the region (x0, y0 inclusive,
    // x1, y1 exclusive, canvas pixels) of output, a canvas-sized RGBA buffer,
    // after clearing it. A buffer smaller than the canvas fails with an
    // argument error for "output" before anything changes.
    void CompositeInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       const LayerIdSet* excludedIds = nullptr);
    // The merged layers alone over the whole canvas, as a merge puts them into
    // one layer in their place: every other layer excluded, and the groups
    // around them (aroundIds) drawn without their own opacity, fill, mode,
    // mask, blending and effects, which still apply to the merged layer
    // within them.
    // Layers clipped to a base the merge leaves are drawn unclipped when all
    // of them lie on one such base (Kept: the merged layer is to be clipped
    // to it, which cuts it as it cut them); when only some of them do, no
    // single layer shows what they show and nothing is drawn (Mixed).
    enum class MergedClipping { None, Kept, Mixed };
    MergedClipping CompositeMergedInto(std::span<uint8_t> output, const LayerIdSet& mergedIds,
                                       const LayerIdSet& aroundIds);
    // The same, reusing the composite of the layers below a live stroke when
    // nothing is excluded.
    void CompositeRegionInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             const LayerIdSet* excludedIds = nullptr);
    // The whole-document composite without a composite, where it is exactly
    // one layer's pixels: the only layer, a visible, opaque raster layer
    // covering the canvas at full opacity in Normal, with no mask, blend-if,
    // style, effect or relief. The buffer shares that layer's bytes (a write
    // to either then copies them first); none for any other document. The
    // mirror is synced first, as for a composite.
    std::optional<PixelBuffer> CompositeSharedWithLayer();
    // The whole-document composite for a reader that only reads it (a flat
    // save and its checks): CompositeSharedWithLayer where there is one, so
    // an opened picture is written from its own bytes and known to be
    // opaque, else a new composite.
    struct FlattenedPixels {
        PixelBuffer Pixels;
        bool KnownOpaque = false;

        // As the image codecs take them.
        ImageCodecs::SavedPixels ToSave() const { return {Pixels, KnownOpaque}; }
    };
    FlattenedPixels GetFlattenedPixels();
    // Drops the region composites kept for a brush stroke.
    void ForgetStrokeComposite() { strokeComposite_.Clear(); }

    // What every composite of this document draws with; the layer-effect
    // renderer by default (NoEffectRenderer for a document without effects).
    void SetCompositeServices(CompositeServices services) { compositeServices_ = std::move(services); }
    const CompositeServices& GetCompositeServices() const { return compositeServices_; }

    // ---- Preview snapshots ----

    PreviewRenderSnapshot CreatePreviewSnapshot();

private:
    friend struct EngineTestAccess;

    // How the layers of a merge lie on clip bases the merge leaves.
    MergedClipping ClippingOfMerge(const LayerIdSet& mergedIds) const;

    // What the CPU fallbacks of one snapshot share: the layers' tiles for the
    // compositor, a canvas each layer is drawn on alone (made when the first
    // layer needs it, cleared behind each), and the most bytes the fallback
    // tiles of all layers may hold together.
    struct FallbackCanvas {
        std::vector<const TiledLayer*> Mirrors;
        std::vector<uint8_t> Pixels;
        uint64_t Allowance = 0;
    };
    PreviewLayerDescriptor DescribeLayer(int32_t index, FallbackCanvas& canvas);
    // The layer composited alone over the canvas, as canvas tiles; none when
    // they would take the fallbacks past their allowance.
    std::optional<std::vector<PreviewTileDescriptor>> BuildCpuFallbackTileDescriptors(int32_t layerIndex,
                                                                                      const Layer& layer,
                                                                                      uint64_t contentGeneration,
                                                                                      uint64_t propertyGeneration,
                                                                                      FallbackCanvas& canvas);

    void ResetTileLayers(bool deferCovered);
    Document& Doc() const;

    Engine& engine_;
    TileMirror tileMirror_;
    // The region composites of a running brush stroke, kept by tile.
    RegionCompositeCache strokeComposite_;
    CompositeServices compositeServices_{LayerEffectRenderer::Shared()};
};

}  // namespace zamo
