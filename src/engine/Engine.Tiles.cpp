#include <algorithm>
#include <cstring>

#include "core/Parallel.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

constexpr int32_t kTile = Tile::Size;

uint32_t TileCount(uint32_t pixels) { return (pixels + (kTile - 1)) / kTile; }

// The layer's buffer holds its whole width x height: anything shorter cannot
// be mirrored.
bool HasWholeBuffer(const Layer& layer) {
    return layer.Pixels.size() >= static_cast<uint64_t>(layer.Width) * layer.Height * 4;
}

bool SameObject(const std::weak_ptr<const Layer>& source, const std::shared_ptr<Layer>& layer) {
    return !source.owner_before(layer) && !layer.owner_before(source);
}

bool HasSize(const TiledLayer& tiled, const Layer& layer) {
    return static_cast<uint32_t>(tiled.Width) == layer.Width && static_cast<uint32_t>(tiled.Height) == layer.Height;
}

// The rectangle of a layer's pixels a sync refreshes: its own dirty rectangle
// (taken, since this sync is what consumes it), else the document's, moved
// into the layer's pixels by its offsets; clipped to the layer.
std::optional<PixelRect> TakeDirtyRect(Document& document, const Layer& layer) {
    int64_t x0, y0, x1, y1;
    if (auto own = document.LayerDirtyRects.find(layer.Id); own != document.LayerDirtyRects.end()) {
        x0 = own->second.X0, y0 = own->second.Y0, x1 = own->second.X1, y1 = own->second.Y1;
        document.LayerDirtyRects.erase(own);
    } else if (document.DirtyRect) {
        const int64_t ox = Layer::WholePixels(layer.OffsetX);
        const int64_t oy = Layer::WholePixels(layer.OffsetY);
        x0 = document.DirtyRect->X0 - ox, x1 = document.DirtyRect->X1 - ox;
        y0 = document.DirtyRect->Y0 - oy, y1 = document.DirtyRect->Y1 - oy;
    } else {
        return std::nullopt;
    }
    const int64_t w = layer.Width, h = layer.Height;
    return PixelRect{static_cast<int32_t>(std::clamp<int64_t>(x0, 0, w)),
                     static_cast<int32_t>(std::clamp<int64_t>(y0, 0, h)),
                     static_cast<int32_t>(std::clamp<int64_t>(x1, 0, w)),
                     static_cast<int32_t>(std::clamp<int64_t>(y1, 0, h))};
}

}  // namespace

Engine::MirrorEntry Engine::BuildMirrorEntry(const std::shared_ptr<Layer>& layer) {
    MirrorEntry entry;
    entry.Source = layer;
    // Text layers are drawn from their pixels and text offsets, never from
    // tiles.
    if (layer->Type == LayerType::Text || !HasWholeBuffer(*layer)) return entry;
    entry.Tiles = std::make_unique<TiledLayer>(TiledLayer::FromDense(
        layer->Pixels, static_cast<int32_t>(layer->Width), static_cast<int32_t>(layer->Height)));
    return entry;
}

std::vector<const TiledLayer*> Engine::MirrorPointers() const {
    std::vector<const TiledLayer*> pointers;
    pointers.reserve(tileMirror_.size());
    for (const MirrorEntry& entry : tileMirror_) pointers.push_back(entry.Tiles.get());
    return pointers;
}

const TiledLayer* Engine::TileMirrorAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= tileMirror_.size()) return nullptr;
    return tileMirror_[static_cast<size_t>(index)].Tiles.get();
}

void Engine::SyncTileLayers() {
    Document& document = *document_;
    const size_t n = document.Layers.size();
    if (tileMirror_.size() < n) tileMirror_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const std::shared_ptr<Layer>& layer = document.Layers[i];
        if (!layer->Dirty || layer->Pixels.empty()) continue;
        MirrorEntry& entry = tileMirror_[i];
        const std::optional<PixelRect> rect = TakeDirtyRect(document, *layer);
        if (layer->Type == LayerType::Text || !HasWholeBuffer(*layer)) {
            entry = {nullptr, layer};
        } else if (rect && entry.Tiles && HasSize(*entry.Tiles, *layer)) {
            entry.Tiles->UpdateTilesInRegion(layer->Pixels, static_cast<int32_t>(layer->Width), rect->X0, rect->Y0,
                                             rect->X1, rect->Y1);
            entry.Source = layer;
            BumpTileGenerationsInRegion(layer->Id, rect->X0, rect->Y0, rect->X1, rect->Y1);
        } else {
            entry = BuildMirrorEntry(layer);
            BumpAllTileGenerations(layer->Id, layer->Width, layer->Height);
        }
        layer->Dirty = false;
        BumpLayerContentGeneration(layer->Id);
    }
    tileMirror_.resize(n);
}

void Engine::RealignTileLayers(std::span<const uint64_t> previousIds, bool verify) {
    const LayerList& layers = document_->Layers;
    std::unordered_map<uint64_t, MirrorEntry> filed;
    for (size_t i = 0; i < std::min(previousIds.size(), tileMirror_.size()); ++i)
        if (tileMirror_[i].Tiles) filed[previousIds[i]] = std::move(tileMirror_[i]);

    std::vector<MirrorEntry> mirror(layers.size());
    // Entries whose layer object was replaced (a history step restored a copy)
    // may hold other pixels under the same id; only those are compared, in
    // parallel, as the comparison reads every byte of an unchanged layer.
    std::vector<size_t> toVerify;
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = *layers[i];
        auto it = filed.find(layer.Id);
        if (it == filed.end() || layer.Type == LayerType::Text || !HasSize(*it->second.Tiles, layer)) continue;
        mirror[i] = std::move(it->second);
        filed.erase(it);
        if (verify && !SameObject(mirror[i].Source, layers[i])) toVerify.push_back(i);
    }
    std::vector<char> stale(layers.size(), 0);
    ParallelFor(0, static_cast<int64_t>(toVerify.size()), [&](int64_t begin, int64_t end) {
        for (int64_t k = begin; k < end; ++k) {
            const size_t i = toVerify[static_cast<size_t>(k)];
            stale[i] = !TileMatchesDense(*mirror[i].Tiles, *layers[i]);
        }
    });

    for (size_t i = 0; i < layers.size(); ++i) {
        const std::shared_ptr<Layer>& layer = layers[i];
        if (mirror[i].Tiles && !stale[i]) {
            mirror[i].Source = layer;
            continue;
        }
        mirror[i] = BuildMirrorEntry(layer);
        // A rebuilt entry may differ from any tile copy handed out before.
        BumpAllTileGenerations(layer->Id, layer->Width, layer->Height);
    }
    tileMirror_ = std::move(mirror);
}

void Engine::AfterLayerListChange(std::span<const uint64_t> previousIds, bool verify) {
    RealignTileLayers(previousIds, verify);
    BumpTopologyGeneration();
}

void Engine::ResetTileLayersFromDocument() {
    tileMirror_.clear();
    tileMirror_.reserve(document_->Layers.size());
    for (const auto& layer : document_->Layers) tileMirror_.push_back(BuildMirrorEntry(layer));
    document_->Dirty = true;
    ++document_->ChangeCounter;
    BumpTopologyGeneration();
}

bool Engine::TileMatchesDense(const TiledLayer& tiled, const Layer& layer) {
    if (layer.Width == 0 || layer.Height == 0) return true;
    if (!HasWholeBuffer(layer)) return false;
    static const std::array<uint8_t, Tile::RowBytes> zeros{};
    const size_t stride = static_cast<size_t>(layer.Width) * 4;
    for (uint32_t ty = 0; ty < TileCount(layer.Height); ++ty) {
        for (uint32_t tx = 0; tx < TileCount(layer.Width); ++tx) {
            const Tile* tile = tiled.Find(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
            const uint32_t x0 = tx * kTile, y0 = ty * kTile;
            const size_t bytes = static_cast<size_t>(std::min<uint32_t>(kTile, layer.Width - x0)) * 4;
            const uint32_t rows = std::min<uint32_t>(kTile, layer.Height - y0);
            for (uint32_t r = 0; r < rows; ++r) {
                const uint8_t* dense = layer.Pixels.data() + static_cast<size_t>(y0 + r) * stride + x0 * size_t{4};
                const uint8_t* expected = tile ? tile->Pixels.data() + r * Tile::RowBytes : zeros.data();
                if (std::memcmp(dense, expected, bytes) != 0) return false;
            }
        }
    }
    return true;
}

std::pair<int32_t, int32_t> Engine::GetCanvasSize() const { return {document_->Width, document_->Height}; }

void Engine::BumpLayerContentGeneration(uint64_t layerId) {
    ++contentGenerations_[layerId];
    ++documentGeneration_;
}

void Engine::BumpLayerPropertyGeneration(uint64_t layerId) {
    ++propertyGenerations_[layerId];
    ++documentGeneration_;
}

void Engine::BumpTopologyGeneration() {
    ++topologyGeneration_;
    ++documentGeneration_;
}

void Engine::BumpTileGenerationsInRegion(uint64_t layerId, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x0 >= x1 || y0 >= y1) return;
    auto& tiles = tileGenerations_[layerId];
    const int64_t c0 = std::max(x0, 0) / kTile, r0 = std::max(y0, 0) / kTile;
    const int64_t c1 = (int64_t{x1} + kTile - 1) / kTile, r1 = (int64_t{y1} + kTile - 1) / kTile;
    for (int64_t row = r0; row < r1; ++row)
        for (int64_t column = c0; column < c1; ++column)
            ++tiles[TiledLayer::KeyOf(static_cast<int32_t>(column), static_cast<int32_t>(row))];
}

void Engine::BumpAllTileGenerations(uint64_t layerId, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return;
    auto& tiles = tileGenerations_[layerId];
    for (uint32_t row = 0; row < TileCount(height); ++row)
        for (uint32_t column = 0; column < TileCount(width); ++column)
            ++tiles[TiledLayer::KeyOf(static_cast<int32_t>(column), static_cast<int32_t>(row))];
}

void Engine::RemoveLayerGenerations(uint64_t layerId) {
    contentGenerations_.erase(layerId);
    propertyGenerations_.erase(layerId);
    fallbackCopies_.erase(layerId);
    tileGenerations_.erase(layerId);
    tileCopies_.erase(layerId);
    maskCopies_.erase(layerId);
    heightmapCopies_.erase(layerId);
}

void Engine::DropPreviewCaches() {
    tileCopies_.clear();
    fallbackCopies_.clear();
    maskCopies_.clear();
    heightmapCopies_.clear();
}

void Engine::ResetGenerations() {
    contentGenerations_.clear();
    propertyGenerations_.clear();
    tileGenerations_.clear();
    DropPreviewCaches();
    documentGeneration_ = 0;
    topologyGeneration_ = 0;
    documentId_ = Guid::NewGuid();
}

namespace {

template <typename Map>
uint64_t CounterOf(const Map& map, uint64_t key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

}  // namespace

uint64_t Engine::LayerContentGeneration(uint64_t layerId) const { return CounterOf(contentGenerations_, layerId); }

uint64_t Engine::LayerPropertyGeneration(uint64_t layerId) const { return CounterOf(propertyGenerations_, layerId); }

uint64_t Engine::TileGeneration(uint64_t layerId, int64_t tileKey) const {
    auto layer = tileGenerations_.find(layerId);
    if (layer == tileGenerations_.end()) return 0;
    auto tile = layer->second.find(tileKey);
    return tile == layer->second.end() ? 0 : tile->second;
}

}  // namespace zamo
