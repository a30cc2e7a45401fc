/*
 * Finds a layer's tiled mirror by list position, giving null for an index outside the list, and
 * rebuilds the mirrors from the document, which then counts as changed.
 */
#include "engine/Engine.h"

namespace zamo {

const TiledLayer* Engine::TileMirrorAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= document_->Layers.size()) return nullptr;
    return tileMirror_.Find(document_->Layers[static_cast<size_t>(index)]->Id);
}

void Engine::ResetTileLayersFromDocument() {
    tileMirror_.Rebuild(document_->Layers);
    document_->Dirty = true;
    ++document_->ChangeCounter;
    BumpTopologyGeneration();
}

std::pair<int32_t, int32_t> Engine::GetCanvasSize() const { return {document_->Width, document_->Height}; }

}  // namespace zamo
