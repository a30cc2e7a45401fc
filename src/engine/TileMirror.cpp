/*
 * Mirrors the dense pixels of a document's layers as tiles and counts changes, so a preview can
 * tell which tiles moved. Sync refreshes the touched region of a layer, rebuilds its tiles or,
 * while they are deferred, just moves the generations. Rebuild starts the entries over and may
 * leave tiling to Materialize. BuildTileDescriptors pairs the tiles with generations and cached
 * copies, and it sees the pixels as of the last sync or build. Counters and preview copies live
 * apart from the entries and have their own clearing methods.
 */
#include "engine/TileMirror.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>

#include "core/Assert.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kTile = Tile::Size;

// Rounds up: 0 pixels need no tile, kTile pixels need one and kTile + 1 need two.
uint32_t TileCount(uint32_t pixels) { return (pixels + (kTile - 1)) / kTile; }

// The layer's buffer holds its whole width x height: anything shorter cannot
// be mirrored.
bool HasWholeBuffer(const Layer& layer) {
    // The product is formed in 64 bits; in 32 bits a 65536 x 65536 layer would wrap to 0 and an
    // empty buffer would pass.
    return layer.Pixels.size() >= static_cast<uint64_t>(layer.Width) * layer.Height * 4;
}

// Compares control blocks, not addresses. The weak pointer keeps its control block alive, so a new
// layer allocated where a freed one stood is not mistaken for it, and an empty source matches no
// live layer.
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
        // The document's rectangle is read but not taken, since other layers in the same sync may
        // need it too. With a whole offset of 10, columns 30 to 50 become 20 to 40 in the layer.
        const int64_t ox = Layer::WholePixels(layer.OffsetX);
        const int64_t oy = Layer::WholePixels(layer.OffsetY);
        x0 = document.DirtyRect->X0 - ox, x1 = document.DirtyRect->X1 - ox;
        y0 = document.DirtyRect->Y0 - oy, y1 = document.DirtyRect->Y1 - oy;
    } else {
        return std::nullopt;
    }
    return PixelRect::Clamped(x0, y0, x1, y1, layer.Width, layer.Height);
}

// A tight copy of the part of a tile that lies inside a width x height grid;
// what the tile does not cover reads as zero.
std::shared_ptr<const Bytes> TightCopy(const Tile& tile, uint32_t width, uint32_t height) {
    if (width == static_cast<uint32_t>(tile.Width) && height == static_cast<uint32_t>(tile.Height))
        return std::make_shared<const Bytes>(tile.Pixels);
    auto copy = std::make_shared<Bytes>(static_cast<size_t>(width) * height * 4);
    // Rows are copied one by one because the two strides can differ: a cell 3 pixels wide takes 12
    // bytes from each tile row, however wide the tile is.
    const size_t rowBytes = static_cast<size_t>(std::min<uint32_t>(width, static_cast<uint32_t>(tile.Width))) * 4;
    for (uint32_t row = 0; row < std::min<uint32_t>(height, static_cast<uint32_t>(tile.Height)); ++row)
        std::memcpy(copy->data() + row * size_t{width} * 4, tile.Pixels.data() + row * tile.Stride(), rowBytes);
    return copy;
}

// Used both when a fallback copy is stored and when it is dropped, so both must count alike for
// the running total to return to 0.
uint64_t PixelBytes(const std::vector<PreviewTileDescriptor>& tiles) {
    uint64_t bytes = 0;
    for (const PreviewTileDescriptor& tile : tiles) bytes += tile.Pixels ? tile.Pixels->size() : 0;
    return bytes;
}

// A missing key reads as 0 and is not inserted, so a layer that was never bumped and an unknown
// one look the same.
template <typename Map>
uint64_t CounterOf(const Map& map, uint64_t key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

}  // namespace

// The low 32 bits of a key are the column and the high 32 the row: 0x0000000200000003 is column 3,
// row 2. A negative column or row reads as a huge unsigned number and falls outside the layer. The
// corner is computed in 64 bits so that such a number cannot wrap back inside.
std::optional<TileCell> TileCell::Of(int64_t key, uint32_t width, uint32_t height) {
    const auto x = static_cast<uint32_t>(static_cast<uint64_t>(key) & 0xFFFFFFFFu);
    const auto y = static_cast<uint32_t>(static_cast<uint64_t>(key) >> 32);
    const uint64_t left = uint64_t{x} * Tile::Size, top = uint64_t{y} * Tile::Size;
    if (left >= width || top >= height) return std::nullopt;
    // Cells on the right and bottom edges are cut to the layer: in a layer two and a half tiles
    // wide, column 2 is half a tile wide.
    return TileCell{x, y, static_cast<uint32_t>(std::min<uint64_t>(width - left, Tile::Size)),
                    static_cast<uint32_t>(std::min<uint64_t>(height - top, Tile::Size))};
}

// Copies the pixels anew on each call and gives all tiles the one generation passed in, whereas
// BuildTileDescriptors reuses copies and counts per tile. A negative size is taken as 0, which
// leaves no cell inside and returns an empty list.
std::vector<PreviewTileDescriptor> TileCell::Descriptors(const TiledLayer& tiled, uint64_t layerId,
                                                         uint64_t generation) {
    const auto width = static_cast<uint32_t>(std::max(tiled.Width, 0));
    const auto height = static_cast<uint32_t>(std::max(tiled.Height, 0));
    std::vector<PreviewTileDescriptor> tiles;
    tiles.reserve(tiled.Tiles.size());
    for (const auto& [key, tile] : tiled.Tiles) {
        const std::optional<TileCell> cell = Of(key, width, height);
        if (!cell) continue;
        tiles.push_back({layerId, cell->X, cell->Y, generation, cell->Width, cell->Height,
                         TightCopy(tile, cell->Width, cell->Height)});
    }
    return tiles;
}

TileMirror::Entry TileMirror::BuildEntry(const std::shared_ptr<Layer>& layer, uint64_t contentGeneration) {
    Entry entry;
    entry.Source = layer;
    entry.ContentGeneration = contentGeneration;
    // Text layers are drawn from their pixels and text offsets, never from
    // tiles.
    if (layer->Type == LayerType::Text || !HasWholeBuffer(*layer)) return entry;
    entry.Tiles = std::make_unique<TiledLayer>(
        TiledLayer::FromDense(layer->Pixels, static_cast<int32_t>(layer->Width), static_cast<int32_t>(layer->Height)));
    return entry;
}

// Brings the entries in line with the document's layers, consuming their dirty marks on the way.
// Generations of a layer that has left stay until ForgetLayer, so its counts go on from where they
// were if the same id returns.
void TileMirror::Sync(Document& document) {
    std::unordered_set<uint64_t> present;
    present.reserve(document.Layers.size());
    for (const std::shared_ptr<Layer>& layer : document.Layers) {
        present.insert(layer->Id);
        SyncLayer(document, layer);
    }
    // SyncLayer has made an entry for each present id, so a larger map is the sign of strays;
    // equal sizes spare the scan.
    if (entries_.size() > present.size())
        std::erase_if(entries_, [&](const auto& entry) { return !present.contains(entry.first); });
    ZAMO_ASSERT(entries_.size() == present.size());
}

void TileMirror::SyncLayer(Document& document, const std::shared_ptr<Layer>& layer) {
    // The lookup inserts an entry even for a layer that returns just below, which the size check
    // at the end of Sync relies on.
    Entry& entry = entries_[layer->Id];
    // A layer without pixels waits, changed, until it has some.
    if (layer->Pixels.empty()) return;
    // Having no tiles counts as sized; otherwise text layers and deferred ones would look changed
    // at each sync.
    const bool sized = !entry.Tiles || HasSize(*entry.Tiles, *layer);
    // Dirty alone still counts, for a writer that sets only the flag.
    if (entry.ContentGeneration == layer->ContentGeneration() && sized && !layer->Dirty) return;
    // Taken before the cases are told apart, so a layer's own rectangle is used up even when the
    // whole layer is redone. Left behind, it would narrow a later refresh to an old region.
    const std::optional<PixelRect> rect = TakeDirtyRect(document, *layer);
    if (layer->Type == LayerType::Text || !HasWholeBuffer(*layer)) {
        // Tiles from a time when the layer could still be mirrored are dropped here. Tile
        // generations stay put; the content bump at the end reports the change.
        entry = Entry{};
        entry.Source = layer;
    } else if (entry.Deferred) {
        // The tiles still wait; the generations move as a refresh of built
        // tiles would move them.
        if (rect && SameObject(entry.Source, layer) && entry.DeferredWidth == layer->Width &&
            entry.DeferredHeight == layer->Height) {
            BumpTilesInRegion(layer->Id, rect->X0, rect->Y0, rect->X1, rect->Y1);
        } else {
            // A new size, another object or an unknown region gives no smaller bound, so the whole
            // grid counts as changed.
            BumpAllTiles(layer->Id, layer->Width, layer->Height);
        }
        entry.Source = layer;
        entry.DeferredWidth = layer->Width;
        entry.DeferredHeight = layer->Height;
    } else if (rect && entry.Tiles && sized && SameObject(entry.Source, layer)) {
        // Refreshing in place needs a known region, built tiles of the layer's size and the same
        // layer object. If one of these fails, pixels outside the rectangle could be stale.
        entry.Tiles->UpdateTilesInRegion(layer->Pixels, static_cast<int32_t>(layer->Width), rect->X0, rect->Y0,
                                         rect->X1, rect->Y1);
        BumpTilesInRegion(layer->Id, rect->X0, rect->Y0, rect->X1, rect->Y1);
    } else {
        // Another object under the same id (a history step restored a
        // copy) may differ anywhere: only a rebuild is sure.
        entry = BuildEntry(layer, 0);
        BumpAllTiles(layer->Id, layer->Width, layer->Height);
    }
    // All the cases above meet here: recording the generation and clearing the flag lets the next
    // sync skip the layer until it changes again.
    entry.ContentGeneration = layer->ContentGeneration();
    layer->Dirty = false;
    BumpLayerContent(layer->Id);
}

// Replaces all entries but moves no generation. With deferCovered, a layer with a whole buffer
// that passes CoversEverySquare gets a marker with its size instead of tiles; Find returns null
// for it until Materialize runs.
void TileMirror::Rebuild(const LayerList& layers, bool deferCovered) {
    entries_.clear();
    for (const auto& layer : layers) {
        const bool defer = deferCovered && layer->Type != LayerType::Text && HasWholeBuffer(*layer) &&
                           TiledLayer::CoversEverySquare(layer->Pixels, static_cast<int32_t>(layer->Width),
                                                         static_cast<int32_t>(layer->Height));
        if (!defer) {
            // Recorded as generation 0, so the next sync takes a layer whose content generation is
            // anything else as changed.
            entries_[layer->Id] = BuildEntry(layer, 0);
            continue;
        }
        Entry& entry = entries_[layer->Id];
        entry.Source = layer;
        entry.Deferred = true;
        entry.DeferredWidth = layer->Width;
        entry.DeferredHeight = layer->Height;
    }
}

// Builds the tiles that Rebuild put off and skips other entries, so a second call finds nothing to
// do. Generations do not move, because tiling leaves the pixels as they are.
void TileMirror::Materialize(const LayerList& layers) {
    for (const auto& layer : layers) {
        auto it = entries_.find(layer->Id);
        if (it == entries_.end() || !it->second.Deferred) continue;
        Entry& entry = it->second;
        entry.Deferred = false;
        // The layer as it is now: a change not synced yet is refreshed by the
        // next sync as over built tiles.
        if (layer->Type != LayerType::Text && HasWholeBuffer(*layer))
            entry.Tiles = std::make_unique<TiledLayer>(TiledLayer::FromDense(
                layer->Pixels, static_cast<int32_t>(layer->Width), static_cast<int32_t>(layer->Height)));
    }
}

bool TileMirror::IsDeferred(uint64_t layerId) const {
    auto it = entries_.find(layerId);
    return it != entries_.end() && it->second.Deferred;
}

// Null can mean an unknown id, a text layer, a buffer too short to mirror or tiles still deferred;
// IsDeferred singles out the last. The entry owns the tiles, so the pointer must not outlive a
// rebuild of that layer or its removal.
const TiledLayer* TileMirror::Find(uint64_t layerId) const {
    auto it = entries_.find(layerId);
    return it == entries_.end() ? nullptr : it->second.Tiles.get();
}

std::vector<const TiledLayer*> TileMirror::PointersFor(const LayerList& layers) const {
    std::vector<const TiledLayer*> pointers;
    pointers.reserve(layers.size());
    // Nulls are kept, so position i in the result belongs to layer i.
    for (const auto& layer : layers) pointers.push_back(Find(layer->Id));
    return pointers;
}

// Compares the tiles with the dense buffer row by row, within the layer's bounds. A square without
// a tile stands for zero bytes and has to be zero in the buffer as well. An empty layer matches
// whatever the tiles hold.
bool TileMirror::MatchesDense(const TiledLayer& tiled, const Layer& layer) {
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
            // A tile smaller than the square it should fill cannot match, and comparing it would
            // read past its rows.
            if (tile && (tile->Stride() < bytes || static_cast<uint32_t>(tile->Height) < rows)) return false;
            for (uint32_t r = 0; r < rows; ++r) {
                const uint8_t* dense = layer.Pixels.data() + static_cast<size_t>(y0 + r) * stride + x0 * size_t{4};
                const uint8_t* expected = tile ? tile->Pixels.data() + r * tile->Stride() : zeros.data();
                if (std::memcmp(dense, expected, bytes) != 0) return false;
            }
        }
    }
    return true;
}

// Content, property and topology bumps also move the document generation, so between resets an
// unchanged document number tells that none of the three ran.
void TileMirror::BumpLayerContent(uint64_t layerId) {
    ++contentGenerations_[layerId];
    ++documentGeneration_;
}

void TileMirror::BumpLayerProperty(uint64_t layerId) {
    ++propertyGenerations_[layerId];
    ++documentGeneration_;
}

void TileMirror::BumpTopology() {
    ++topologyGeneration_;
    ++documentGeneration_;
}

// Takes a half-open rectangle and ignores an empty one. The layer and document counters are left
// alone here; SyncLayer moves them afterwards through BumpLayerContent.
void TileMirror::BumpTilesInRegion(uint64_t layerId, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x0 >= x1 || y0 >= y1) return;
    auto& tiles = tileGenerations_[layerId];
    const int64_t c0 = std::max(x0, 0) / kTile, r0 = std::max(y0, 0) / kTile;
    // The end rounds up while the start rounds down: x from kTile - 1 to kTile + 1 gives columns 0
    // up to, not including, 2. The sum is 64-bit because an x1 near the int32 limit would
    // overflow.
    const int64_t c1 = (int64_t{x1} + kTile - 1) / kTile, r1 = (int64_t{y1} + kTile - 1) / kTile;
    for (int64_t row = r0; row < r1; ++row)
        for (int64_t column = c0; column < c1; ++column)
            ++tiles[TiledLayer::KeyOf(static_cast<int32_t>(column), static_cast<int32_t>(row))];
}

void TileMirror::BumpAllTiles(uint64_t layerId, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return;
    auto& tiles = tileGenerations_[layerId];
    // Squares without a stored tile are counted too, so one that gains or loses its tile still
    // shows a new generation.
    for (uint32_t row = 0; row < TileCount(height); ++row)
        for (uint32_t column = 0; column < TileCount(width); ++column)
            ++tiles[TiledLayer::KeyOf(static_cast<int32_t>(column), static_cast<int32_t>(row))];
}

// Drops the layer's counters and preview copies but not its tile entry, which goes in the next
// Sync once the layer has left the document. Counts start again from 0 if the id comes back.
void TileMirror::ForgetLayer(uint64_t layerId) {
    contentGenerations_.erase(layerId);
    propertyGenerations_.erase(layerId);
    // Goes through the helper instead of a plain erase, so that fallbackBytes_ shrinks with the
    // map.
    DropFallbackCopy(layerId);
    tileGenerations_.erase(layerId);
    tileCopies_.erase(layerId);
    maskCopies_.erase(layerId);
    heightmapCopies_.erase(layerId);
}

// Releases the cache's hold on the copies and leaves the generations as they are. Bytes already
// handed out live on while a holder still shares them.
void TileMirror::DropPreviewCopies() {
    tileCopies_.clear();
    fallbackCopies_.clear();
    fallbackBytes_ = 0;
    maskCopies_.clear();
    heightmapCopies_.clear();
}

void TileMirror::ResetGenerations() {
    contentGenerations_.clear();
    propertyGenerations_.clear();
    tileGenerations_.clear();
    // The copies have to go along with the counters: once the numbers restart, an old fallback
    // copy could match a new set of equal generations and be returned for other pixels.
    DropPreviewCopies();
    documentGeneration_ = 0;
    topologyGeneration_ = 0;
    // Generations repeat after a reset, so a new id tells the new count from the old one.
    documentId_ = Guid::NewGuid();
}

uint64_t TileMirror::LayerContentGeneration(uint64_t layerId) const { return CounterOf(contentGenerations_, layerId); }

uint64_t TileMirror::LayerPropertyGeneration(uint64_t layerId) const {
    return CounterOf(propertyGenerations_, layerId);
}

// Returns 0 for a tile that has not been bumped, whether or not the mirror holds it.
uint64_t TileMirror::TileGeneration(uint64_t layerId, int64_t tileKey) const {
    auto layer = tileGenerations_.find(layerId);
    if (layer == tileGenerations_.end()) return 0;
    auto tile = layer->second.find(tileKey);
    return tile == layer->second.end() ? 0 : tile->second;
}

TileMirror::SharedBytes TileMirror::SharedCopy(std::unordered_map<uint64_t, SharedBytes>& cache, uint64_t layerId,
                                               const std::optional<Bytes>& bytes) {
    if (!bytes) {
        cache.erase(layerId);
        return nullptr;
    }
    SharedBytes& cached = cache[layerId];
    // Equal bytes return the same pointer as before. Changed bytes go into a new buffer, since
    // holders of the old pointer may still be reading it.
    if (!cached || *cached != *bytes) cached = std::make_shared<const Bytes>(*bytes);
    return cached;
}

TileMirror::SharedBytes TileMirror::SharedMaskCopy(uint64_t layerId, const std::optional<Bytes>& bytes) {
    return SharedCopy(maskCopies_, layerId, bytes);
}

TileMirror::SharedBytes TileMirror::SharedHeightmapCopy(uint64_t layerId, const std::optional<Bytes>& bytes) {
    return SharedCopy(heightmapCopies_, layerId, bytes);
}

// Lists the layer's tiles inside width x height and copies pixels just for tiles that changed
// since the last call. Without built tiles, or with a size of 0, the list is empty and the earlier
// copies stay cached.
std::vector<PreviewTileDescriptor> TileMirror::BuildTileDescriptors(uint64_t layerId, uint32_t width, uint32_t height) {
    std::vector<PreviewTileDescriptor> descriptors;
    const TiledLayer* tiled = Find(layerId);
    if (!tiled || width == 0 || height == 0) return descriptors;
    descriptors.reserve(tiled->Tiles.size());
    auto& copies = tileCopies_[layerId];
    // Keys order rows first, then columns.
    for (const auto& [key, tile] : tiled->Tiles) {
        const std::optional<TileCell> cell = TileCell::Of(key, width, height);
        if (!cell) continue;
        const uint64_t generation = TileGeneration(layerId, key);
        PreviewTileCopy& copy = copies[key];
        // The revision stands in for comparing bytes. The cell size is checked as well, because an
        // unchanged tile cut to a new layer size yields a different copy.
        const bool sameBytes =
            copy.Pixels && copy.Width == cell->Width && copy.Height == cell->Height && copy.Revision == tile.Revision;
        if (!sameBytes) {
            copy = {generation, cell->Width, cell->Height, TightCopy(tile, cell->Width, cell->Height), tile.Revision};
        } else {
            // The bytes handed out stay shared and untouched; only the
            // generation they are announced under moves.
            copy.Generation = generation;
        }
        descriptors.push_back({layerId, cell->X, cell->Y, generation, cell->Width, cell->Height, copy.Pixels});
    }
    // Copies of tiles that went transparent would otherwise stay forever.
    std::erase_if(copies, [tiled](const auto& entry) { return !tiled->Tiles.contains(entry.first); });
    return descriptors;
}

// A hit needs all three generations to match. Topology is read from the current counter, not
// passed in, so one BumpTopology makes the stored copies of all layers miss. The pointer is not to
// be used once that layer's copy is stored again or dropped.
const std::vector<PreviewTileDescriptor>* TileMirror::FindFallbackCopy(uint64_t layerId, uint64_t contentGeneration,
                                                                       uint64_t propertyGeneration) const {
    auto cached = fallbackCopies_.find(layerId);
    if (cached == fallbackCopies_.end() || cached->second.ContentGeneration != contentGeneration ||
        cached->second.PropertyGeneration != propertyGeneration ||
        cached->second.TopologyGeneration != topologyGeneration_)
        return nullptr;
    return &cached->second.Tiles;
}

void TileMirror::StoreFallbackCopy(uint64_t layerId, uint64_t contentGeneration, uint64_t propertyGeneration,
                                   std::vector<PreviewTileDescriptor> tiles) {
    // Dropping first takes the replaced copy's bytes out of the total; overwriting it would leave
    // them counted.
    DropFallbackCopy(layerId);
    // Counted before the move below, which gives the list away.
    fallbackBytes_ += PixelBytes(tiles);
    fallbackCopies_[layerId] = {contentGeneration, propertyGeneration, topologyGeneration_, std::move(tiles)};
}

void TileMirror::DropFallbackCopy(uint64_t layerId) {
    auto cached = fallbackCopies_.find(layerId);
    if (cached == fallbackCopies_.end()) return;
    // Counting again gives the amount added at storing, since the held pixel buffers are const. It
    // has to happen before the erase destroys the list.
    fallbackBytes_ -= PixelBytes(cached->second.Tiles);
    fallbackCopies_.erase(cached);
}

}  // namespace zamo
