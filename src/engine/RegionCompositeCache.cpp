/*
 * Keeps a composited copy of the canvas and serves regions from it, recompositing only the tiles
 * whose layer tiles changed. CompositeInto first turns away stacks that Serves does not accept and
 * starts over when the layer key, topology or canvas size differs. It then compares tile revisions
 * with those in tiles_, composites the stale tiles into pixels_ and copies the region to the
 * output. Pixels in pixels_ are meaningful only where tiles_ has an entry for their tile. A false
 * result means the caller must composite by other means.
 */
#include "engine/RegionCompositeCache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "composite/CompositeOps.h"
#include "core/Parallel.h"

namespace zamo {
namespace {

constexpr int32_t kTile = Tile::Size;

}  // namespace

// A cached tile is checked only against the same tile of each layer and the properties in the key,
// so layers whose look draws on more, such as masks, effects or clipping, are refused. Zero offset
// and canvas size keep layer tiles aligned with canvas tiles.
bool RegionCompositeCache::Serves(const Layer& layer, const TileMirror& mirror, int32_t width, int32_t height) {
    return layer.Type == LayerType::Raster && !layer.IsGroup && !layer.IsSectionDivider && !layer.ParentId &&
           !layer.ClippingMask && !layer.BlendIf && !layer.Mask && layer.Styles.empty() && layer.Effects.empty() &&
           !layer.Adjustment && !layer.Heightmap && layer.ImpastoDepth == 0 && !layer.PlacedGraphicPlacement &&
           layer.OffsetX == 0 && layer.OffsetY == 0 && layer.Width == static_cast<uint32_t>(width) &&
           layer.Height == static_cast<uint32_t>(height) && layer.BlendMode != BlendMode::Dissolve &&
           layer.BlendMode != BlendMode::PassThrough && mirror.Find(layer.Id) != nullptr;
}

void RegionCompositeCache::Clear() {
    key_.clear();
    tiles_.clear();
    pixels_.reset();
    width_ = height_ = 0;
}

bool RegionCompositeCache::CompositeInto(const LayerList& layers, const TileMirror& mirror, int32_t width,
                                         int32_t height, const PixelRect& region, std::span<uint8_t> output,
                                         const CompositeServices& services) {
    // The output must hold the whole canvas, as the region is written at its canvas position.
    if (width <= 0 || height <= 0 || output.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    std::vector<LayerKey> key;
    key.reserve(layers.size());
    for (const std::shared_ptr<Layer>& layer : layers) {
        if (!layer || !Serves(*layer, mirror, width, height)) {
            // One unsuitable layer rules out the whole stack, and the buffer is freed.
            Clear();
            return false;
        }
        key.push_back({layer.get(), layer->Id, mirror.LayerPropertyGeneration(layer->Id), layer->Visible,
                       layer->Opacity, layer->FillOpacity, layer->BlendMode});
    }
    const PixelRect area = region.ClampTo(width, height);
    if (area.IsEmpty()) return true;
    // After Clear the missing buffer alone forces a rebuild, even for an empty layer list whose
    // key equals the cleared one.
    if (!pixels_ || key != key_ || topology_ != mirror.TopologyGeneration() || width_ != width || height_ != height) {
        Clear();
        // Left unset: only the tiles composited into it are ever read. Where
        // the system will not give the room, the ordinary path serves.
        pixels_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height) * 4]);
        if (!pixels_) return false;
        key_ = std::move(key);
        topology_ = mirror.TopologyGeneration();
        width_ = width;
        height_ = height;
    }

    const std::vector<const TiledLayer*> tiled = mirror.PointersFor(layers);
    // The end column is rounded up and exclusive: if kTile were 64, X0 70 and X1 130 would give c0
    // 1 and c1 3, covering columns 1 and 2.
    const int32_t c0 = area.X0 / kTile, c1 = (area.X1 + kTile - 1) / kTile;
    const int32_t r0 = area.Y0 / kTile, r1 = (area.Y1 + kTile - 1) / kTile;
    // The stale tiles, gathered into rectangles: runs of a tile row, joined
    // with the rows below that have the same run.
    std::vector<PixelRect> stale;
    std::vector<std::pair<int64_t, std::vector<uint64_t>>> fresh;
    std::vector<uint64_t> revisions(layers.size());
    for (int32_t row = r0; row < r1; ++row) {
        int32_t runStart = -1;
        // Runs one column past the end, where current stays true, so that a run reaching the last
        // column is closed.
        for (int32_t column = c0; column <= c1; ++column) {
            bool current = true;
            if (column < c1) {
                for (size_t i = 0; i < tiled.size(); ++i) {
                    const Tile* tile = tiled[i]->Find(column, row);
                    // An absent tile counts as revision 0, so a layer gaining a tile with another
                    // revision makes the entry stale.
                    revisions[i] = tile ? tile->Revision : 0;
                }
                const int64_t tileKey = TiledLayer::KeyOf(column, row);
                auto kept = tiles_.find(tileKey);
                current = kept != tiles_.end() && kept->second == revisions;
                if (!current) {
                    // Erased before compositing, so an exception on the way cannot leave an
                    // outdated entry that looks current.
                    if (kept != tiles_.end()) tiles_.erase(kept);
                    fresh.emplace_back(tileKey, revisions);
                }
            }
            if (!current && runStart < 0) runStart = column;
            if (current && runStart >= 0) {
                const PixelRect run =
                    PixelRect{runStart * kTile, row * kTile, column * kTile, (row + 1) * kTile}.ClampTo(width, height);
                // Only a rectangle with the same left and right edges that ends where this run
                // starts can grow, so the result stays a rectangle without current tiles.
                auto above = std::find_if(stale.begin(), stale.end(), [&](const PixelRect& r) {
                    return r.X0 == run.X0 && r.X1 == run.X1 && r.Y1 == run.Y0;
                });
                if (above != stale.end()) {
                    above->Y1 = run.Y1;
                } else {
                    stale.push_back(run);
                }
                runStart = -1;
            }
        }
    }
    const std::span<uint8_t> cache(pixels_.get(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Stale tiles are composited whole, even where the region covers only a part, because an entry
    // in tiles_ vouches for the full tile.
    for (const PixelRect& rect : stale) {
        CompositeOps::CompositeTiledRegionInto(layers, tiled, width, height, rect.X0, rect.Y0, rect.X1, rect.Y1, cache,
                                               nullptr, services);
    }
    // Recorded only once every stale rectangle has been composited.
    for (auto& [tileKey, sources] : fresh) tiles_[tileKey] = std::move(sources);

    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t left = static_cast<size_t>(area.X0) * 4;
    const size_t bytes = static_cast<size_t>(area.X1 - area.X0) * 4;
    // Rows are independent: each range writes its own output rows and only reads the cache.
    ParallelFor(
        area.Y0, area.Y1,
        [&](int64_t from, int64_t to) {
            for (int64_t y = from; y < to; ++y) {
                const size_t at = static_cast<size_t>(y) * stride + left;
                std::memcpy(output.data() + at, pixels_.get() + at, bytes);
            }
        },
        64);
    return true;
}

}  // namespace zamo
