/*
 * Draws a tiled snapshot of a document through a texture backend, keeping uploaded tiles between
 * draws. EnqueueSnapshot only parks a snapshot; the next Draw prepares the context, adopts the
 * snapshot, uploads what the view lacks, blends the layers off screen and presents the result. A
 * false return means nothing was presented. The snapshot gate guards the parked snapshot alone,
 * while the release gate is held for a whole draw, so backend resources cannot be released under
 * it.
 */
#include "composite/GpuLeaseCompositor.h"

#include "composite/GpuBlendSkSl.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace zamo {

namespace {

// Fallback tiles win when a layer has both lists. Null means the layer has nothing to upload or
// draw.
const std::vector<PreviewTileDescriptor>* TileList(const PreviewLayerDescriptor& layer) {
    if (layer.CpuFallbackTiles) return &*layer.CpuFallbackTiles;
    if (layer.TileDescriptors) return &*layer.TileDescriptors;
    return nullptr;
}

// The tile's rectangle in document pixels; fallback tiles are in canvas space already.
TextureRect TileRect(const PreviewLayerDescriptor& layer, const PreviewTileDescriptor& tile, bool fallback) {
    const float baseX = fallback ? 0.0f : layer.OffsetX;
    const float baseY = fallback ? 0.0f : layer.OffsetY;
    // Tiles start on a grid of 256 pixels, though their own size may differ. With a layer offset
    // of -10, tile 2 starts at 512 - 10 = 502; as a fallback tile it starts at 512.
    const float left = baseX + static_cast<float>(static_cast<uint32_t>(tile.TileX * 256u));
    const float top = baseY + static_cast<float>(static_cast<uint32_t>(tile.TileY * 256u));
    return {left, top, left + static_cast<float>(tile.Width), top + static_cast<float>(tile.Height)};
}

bool Intersects(const TextureRect& view, const TextureRect& r) {
    // The comparisons are strict, so a view that ends at 256 does not take in a tile that starts
    // there.
    return view.Right > r.Left && r.Right > view.Left && view.Bottom > r.Top && r.Bottom > view.Top;
}

}  // namespace

GpuLeaseCompositor::GpuLeaseCompositor(std::function<void(std::string_view)> log) : log_(std::move(log)) {}

GpuLeaseCompositor::~GpuLeaseCompositor() = default;

void GpuLeaseCompositor::Log(const std::string& line) const {
    if (log_) log_(line);
}

void GpuLeaseCompositor::SetByteBudget(int64_t value) {
    if (value < MinimumByteBudget) throw std::out_of_range("The GPU texture budget must be at least one mebibyte.");
    // Nothing is evicted here; the new budget takes effect at the next successful reconcile.
    byteBudget_ = value;
}

void GpuLeaseCompositor::EnqueueSnapshot(PreviewRenderSnapshot snapshot) {
    // The gate is held only for the move, so the caller does not wait for a running draw.
    std::lock_guard lock(snapshotGate_);
    pendingSnapshot_ = std::move(snapshot);
}

uint8_t GpuLeaseCompositor::AlphaOf(double factor) {
    double v = 255 * factor;
    // NaN needs its own test, as it fails both comparisons and has no defined conversion to an
    // integer. A factor of 0.5 gives 127.5, which becomes 127.
    if (std::isnan(v) || v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<uint8_t>(v);
}

bool GpuLeaseCompositor::EnsureInitialized(ITextureBackend& context) {
    if (disposeRequested_ || context.IsAbandoned()) {
        if (context.IsAbandoned()) ++contextLosses_;
        return false;
    }
    if (&context == context_ && ready_) return true;
    // Textures, targets and blenders belong to the context that made them, so a different context
    // starts from nothing.
    ReleaseContextResources();
    // Set before compiling, so that the release after a failure reaches this context and frees the
    // blenders already made.
    context_ = &context;
    // Every supported mode compiles its program, or the context is not used.
    for (BlendMode mode : GpuBlendSkSl::SupportedModes()) {
        const std::optional<std::string> program = GpuBlendSkSl::Source(mode);
        if (!program || !context.CompileBlender(mode, *program)) {
            ReleaseContextResources();
            return false;
        }
        blenders_.insert(mode);
    }
    if (!context.ProbeSurface()) {
        ReleaseContextResources();
        return false;
    }
    ready_ = true;
    return true;
}

bool GpuLeaseCompositor::Draw(ITextureBackend& context, TextureRect source, TextureRect destination, float opacity,
                              double deviceScale) {
    std::lock_guard release(releaseGate_);
    ++activeDraws_;
    // Lowers the count on every way out, exceptions included. It is declared after the lock, so
    // the count drops before the gate opens.
    struct Leave {
        std::atomic<int32_t>& count;
        ~Leave() { --count; }
    } leave{activeDraws_};
    return DrawCore(context, source, destination, opacity, deviceScale);
}

bool GpuLeaseCompositor::DrawCore(ITextureBackend& context, TextureRect source, TextureRect destination, float opacity,
                                  double deviceScale) {
    // This is where a release that ReleaseNow could not do takes place, with the gate already
    // held.
    if (disposeRequested_) {
        ReleaseContextResources();
        return false;
    }
    if (!EnsureInitialized(context) || context.IsAbandoned()) return false;
    if (!ReconcilePendingSnapshot(context, source) || !activeSnapshot_) {
        Log("[gpu] Draw: reconcile failed or no snapshot");
        return false;
    }
    const PreviewRenderSnapshot& snapshot = *activeSnapshot_;
    std::vector<std::string> unsupported;
    // One unsupported layer without fallback tiles refuses the whole draw, even if it is hidden.
    for (const PreviewLayerDescriptor& layer : snapshot.Layers)
        if (layer.UnsupportedFeatures != PreviewUnsupportedFeatures::None && !layer.CpuFallbackTiles)
            unsupported.push_back(
                fmt::format("{}:{}", layer.LayerId, static_cast<uint32_t>(layer.UnsupportedFeatures)));
    if (!unsupported.empty()) {
        Log(fmt::format("[gpu] Draw: {} layers, {} CPU-only unsupported nodes (must stay CPU): [{}]",
                        snapshot.Layers.size(), unsupported.size(), fmt::join(unsupported, ", ")));
        return false;
    }
    // A scale below 1 counts as 1, and an empty destination still gets a target of one pixel. A
    // destination 100.5 wide at scale 1.5 needs 150.75 pixels, so 151.
    const double s = std::max(1.0, deviceScale);
    const int32_t width = std::max(1, static_cast<int32_t>(std::ceil(s * (destination.Right - destination.Left))));
    const int32_t height = std::max(1, static_cast<int32_t>(std::ceil(s * (destination.Bottom - destination.Top))));
    if (!EnsureTargets(context, width, height)) {
        Log(fmt::format("[gpu] Draw: EnsureTargets failed (w={},h={})", width, height));
        return false;
    }
    context.ClearFront();
    // Maps document pixels to target pixels. A source 400 wide starting at 50, on a target 800
    // wide, gives sx = 2 and puts a tile edge at 100 on target pixel 100.
    const float sx = static_cast<float>(width) / (source.Right - source.Left);
    const float sy = static_cast<float>(height) / (source.Bottom - source.Top);
    for (const PreviewLayerDescriptor& layer : snapshot.Layers) {
        const auto* tiles = TileList(layer);
        if (!layer.Visible || !tiles) continue;
        // Modes without a blender are left out of the composite.
        if (!blenders_.contains(layer.BlendMode)) continue;
        const bool fallback = layer.CpuFallbackTiles.has_value();
        // Layer opacity applies to ordinary tiles only; fallback tiles are drawn at full alpha.
        const uint8_t alpha = fallback ? 255 : AlphaOf(layer.Opacity);
        for (const PreviewTileDescriptor& tile : *tiles) {
            const TextureRect r = TileRect(layer, tile, fallback);
            if (!Intersects(source, r)) continue;
            auto it = textures_.find({snapshot.DocumentId, layer.LayerId, tile.TileX, tile.TileY, fallback});
            // Leaving before PresentFront keeps a half-drawn composite off the canvas. The
            // reconcile used the same keys and the same intersection test, so tiles in view are
            // expected to be found.
            if (it == textures_.end()) return false;
            context.DrawTexture(*it->second.Image,
                                {0, 0, static_cast<float>(tile.Width), static_cast<float>(tile.Height)},
                                {(r.Left - source.Left) * sx, (r.Top - source.Top) * sy, (r.Right - source.Left) * sx,
                                 (r.Bottom - source.Top) * sy},
                                layer.BlendMode, alpha);
            it->second.LastUse = ++usageClock_;
        }
    }
    // The overall opacity is applied once to the finished composite, so overlapping layers do not
    // show through one another.
    context.PresentFront(width, height, destination, AlphaOf(opacity));
    Log(fmt::format("[gpu] Draw ok: src=({},{},{},{}) dst=({},{},{},{}) tiles={}", source.Left, source.Top,
                    source.Right, source.Bottom, destination.Left, destination.Top, destination.Right,
                    destination.Bottom, CachedTileCount()));
    return true;
}

bool GpuLeaseCompositor::ReconcilePendingSnapshot(ITextureBackend& context, TextureRect viewport) {
    std::optional<PreviewRenderSnapshot> pending;
    {
        std::lock_guard lock(snapshotGate_);
        // Swapping empties the parked slot and keeps the lock short; uploads run without it.
        pending.swap(pendingSnapshot_);
    }
    if (!pending && !activeSnapshot_) return false;
    // Without a new snapshot the active one is reconciled again, because a moved view may need
    // tiles not yet uploaded. This must be a separate object, since ClearTextures below resets
    // activeSnapshot_.
    PreviewRenderSnapshot snapshot = pending ? std::move(*pending) : *activeSnapshot_;
    if (activeSnapshot_ && activeSnapshot_->DocumentId != snapshot.DocumentId) ClearTextures();
    fallbackNodeCount_ = static_cast<int32_t>(std::count_if(
        snapshot.Layers.begin(), snapshot.Layers.end(), [](const auto& l) { return l.CpuFallbackTiles.has_value(); }));
    // present holds every tile of the snapshot and decides which textures are dropped; visible
    // holds those in view and shields them from eviction.
    std::set<TextureKey> present, visible;
    PreviewTileUploadStats stats;
    for (const PreviewLayerDescriptor& layer : snapshot.Layers) {
        const auto* tiles = TileList(layer);
        if (!tiles) continue;
        const bool fallback = layer.CpuFallbackTiles.has_value();
        for (const PreviewTileDescriptor& tile : *tiles) {
            const TextureKey key{snapshot.DocumentId, layer.LayerId, tile.TileX, tile.TileY, fallback};
            present.insert(key);
            if (!Intersects(viewport, TileRect(layer, tile, fallback))) continue;
            visible.insert(key);
            auto it = textures_.find(key);
            // The key names the place and the generation names the content, so an edited tile is
            // uploaded again under the same key.
            if (it != textures_.end() && it->second.Generation == tile.ContentGeneration) {
                ++cacheHits_;
                continue;
            }
            const int64_t bytes = static_cast<int64_t>(tile.Width) * tile.Height * 4;
            if (!tile.Pixels || static_cast<int64_t>(tile.Pixels->size()) != bytes) return false;
            std::unique_ptr<IBackendTexture> image = context.Upload(*tile.Pixels, tile.Width, tile.Height);
            if (!image) return false;
            // The old size must be subtracted before the assignment below overwrites the entry
            // that it points to.
            if (it != textures_.end()) residentBytes_ -= it->second.ByteCount;
            textures_[key] = CachedTexture{tile.ContentGeneration, std::move(image), bytes, ++usageClock_};
            residentBytes_ += bytes;
            ++stats.Tiles;
            stats.Bytes += bytes;
        }
    }
    // Only a new snapshot can lack tiles that are cached. Tiles merely out of view stay, ready for
    // when the view returns.
    if (pending) {
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (present.contains(it->first)) {
                ++it;
                continue;
            }
            residentBytes_ -= it->second.ByteCount;
            it = textures_.erase(it);
        }
    }
    // Runs after the uploads, so the cache can exceed its budget for a while within a reconcile.
    EvictToBudget(visible);
    activeSnapshot_ = std::move(snapshot);
    lastUploadStats_ = stats;
    return true;
}

bool GpuLeaseCompositor::EnsureTargets(ITextureBackend& context, int32_t width, int32_t height) {
    // A failed creation leaves targets_ false, so the next call tries again even at the same size.
    if (targets_ && width == targetWidth_ && height == targetHeight_) return true;
    if (targets_) context.ReleaseTargets();
    targets_ = context.CreateTargets(width, height);
    targetWidth_ = width;
    targetHeight_ = height;
    return targets_;
}

void GpuLeaseCompositor::EvictToBudget(const std::set<TextureKey>& visibleKeys) {
    if (residentBytes_ <= byteBudget_) return;
    // Sorting iterators is enough, since erasing from a std::map invalidates only the erased
    // entry's iterator. A full 256 x 256 tile takes 262144 bytes, so the default budget holds 1024
    // of them, and the least recently used go first.
    std::vector<std::map<TextureKey, CachedTexture>::iterator> order;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) order.push_back(it);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a->second.LastUse < b->second.LastUse; });
    for (auto it : order) {
        if (residentBytes_ <= byteBudget_) break;
        // Textures of the current view stay, even over the budget.
        if (visibleKeys.contains(it->first)) continue;
        residentBytes_ -= it->second.ByteCount;
        textures_.erase(it);
        ++cacheEvictions_;
    }
}

// The active snapshot goes too, so the next reconcile fails unless a new snapshot is waiting.
void GpuLeaseCompositor::ClearTextures() {
    textures_.clear();
    residentBytes_ = 0;
    activeSnapshot_.reset();
}

void GpuLeaseCompositor::ReleaseContextResources() {
    // Textures go first, while their context is still known, and context_ is cleared only after
    // its targets and blenders are released. With no context this just resets the fields, so
    // repeated calls do no harm.
    ClearTextures();
    if (context_) {
        if (targets_) context_->ReleaseTargets();
        context_->ReleaseBlenders();
    }
    targets_ = false;
    blenders_.clear();
    context_ = nullptr;
    targetWidth_ = targetHeight_ = 0;
    ready_ = false;
}

void GpuLeaseCompositor::RequestDispose() {
    // The flag is never cleared, so disposal is final: a snapshot enqueued later may be parked,
    // but no draw takes it up.
    disposeRequested_ = true;
    std::lock_guard lock(snapshotGate_);
    pendingSnapshot_.reset();
}

void GpuLeaseCompositor::ReleaseNow() {
    RequestDispose();
    // A draw that holds the gate releases at the start of the next one.
    std::unique_lock release(releaseGate_, std::try_to_lock);
    // Trying the lock instead of waiting keeps the caller from stalling behind a draw.
    if (release.owns_lock() && activeDraws_ == 0) ReleaseContextResources();
}

}  // namespace zamo
