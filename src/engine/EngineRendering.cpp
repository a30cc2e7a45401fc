#include "engine/EngineRendering.h"

#include "engine/Engine.h"

// The tile mirror the document is drawn from and its change generations.
namespace zamo {

Document& EngineRendering::Doc() const { return engine_.MutableDocument(); }

void EngineRendering::SyncTileLayers() { tileMirror_.Sync(Doc()); }

void EngineRendering::ResetTileLayersFromDocument() {
    Document& document = Doc();
    tileMirror_.Rebuild(document.Layers);
    document.Dirty = true;
    ++document.ChangeCounter;
    BumpTopologyGeneration();
}

const TiledLayer* EngineRendering::TileMirrorAt(int32_t index) const {
    const LayerList& layers = Doc().Layers;
    if (index < 0 || static_cast<size_t>(index) >= layers.size()) return nullptr;
    return tileMirror_.Find(layers[static_cast<size_t>(index)]->Id);
}

std::vector<const TiledLayer*> EngineRendering::MirrorPointers() const { return tileMirror_.PointersFor(Doc().Layers); }

void EngineRendering::ResetGenerations() {
    tileMirror_.ResetGenerations();
    engine_.Text().ClearCaches();
}

}  // namespace zamo
