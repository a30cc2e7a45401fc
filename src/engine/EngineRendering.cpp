/*
 * Keeps the tile mirror in step with the document's layers, by sync or by full rebuild, and looks
 * up its entries by list position or for the whole list.
 */
#include "engine/EngineRendering.h"

#include "engine/Engine.h"

// The tile mirror the document is drawn from and its change generations.
namespace zamo {

Document& EngineRendering::Doc() const { return engine_.MutableDocument(); }

void EngineRendering::SyncTileLayers() { tileMirror_.Sync(Doc()); }

void EngineRendering::ResetTileLayers(bool deferCovered) {
    Document& document = Doc();
    tileMirror_.Rebuild(document.Layers, deferCovered);
    // A rebuild counts as a change even for a document just opened: it turns dirty, and its
    // counter and topology generation move on.
    document.Dirty = true;
    ++document.ChangeCounter;
    BumpTopologyGeneration();
}

void EngineRendering::ResetTileLayersFromDocument() { ResetTileLayers(false); }

void EngineRendering::ResetTileLayersForNewDocument() { ResetTileLayers(true); }

const TiledLayer* EngineRendering::TileMirrorAt(int32_t index) {
    const LayerList& layers = Doc().Layers;
    if (index < 0 || static_cast<size_t>(index) >= layers.size()) return nullptr;
    const std::shared_ptr<Layer>& layer = layers[static_cast<size_t>(index)];
    // Only this layer's waiting tiles are made; no sync runs here.
    tileMirror_.Materialize({layer});
    return tileMirror_.Find(layer->Id);
}

std::vector<const TiledLayer*> EngineRendering::MirrorPointers() const { return tileMirror_.PointersFor(Doc().Layers); }

void EngineRendering::ResetGenerations() {
    tileMirror_.ResetGenerations();
    engine_.Text().ClearCaches();
}

}  // namespace zamo
