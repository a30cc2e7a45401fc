#include "document/LayerEffectCache.h"

#include <utility>

namespace zamo {

int64_t LayerEffectCache::ByteCount() const {
    int64_t bytes = static_cast<int64_t>(Pixels.size());
    for (const BehindStyleSurface& surface : BehindSurfaces) bytes += static_cast<int64_t>(surface.Pixels.size());
    return bytes;
}

std::shared_ptr<const LayerEffectCache> EffectCacheSlot::Load() const {
    if (!hasRecord_.load(std::memory_order_acquire)) return nullptr;
    std::shared_ptr<const Stored> stored = stored_.load();
    if (!stored || stored->Generation != Generation()) return nullptr;
    return stored->Record;
}

void EffectCacheSlot::Invalidate() {
    generation_.fetch_add(1, std::memory_order_acq_rel);
    if (hasRecord_.exchange(false, std::memory_order_acq_rel)) stored_.store(nullptr);
}

bool EffectCacheSlot::Store(std::shared_ptr<const LayerEffectCache> record, uint64_t generation) {
    const std::lock_guard lock(regionLock_);
    if (Generation() != generation) return false;
    stored_.store(std::make_shared<const Stored>(Stored{std::move(record), generation, generation, {}}));
    hasRecord_.store(true, std::memory_order_release);
    // An invalidation may have come in between: the record is then stale.
    return Generation() == generation;
}

void EffectCacheSlot::InvalidateRegion(const PixelRect& rect) {
    // With no record there is none to amend: the generation alone moves, as
    // in Invalidate. A record stored meanwhile was rendered before the change
    // and is never loaded (see Store).
    if (!hasRecord_.load(std::memory_order_acquire)) {
        generation_.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    const std::lock_guard lock(regionLock_);
    const uint64_t generation = generation_.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (!hasRecord_.load(std::memory_order_acquire)) return;
    const std::shared_ptr<const Stored> stored = stored_.load();
    // A full invalidation in between (or a record that was never current)
    // leaves nothing to redraw from.
    if (!stored || stored->UpTo + 1 != generation) {
        hasRecord_.store(false, std::memory_order_release);
        stored_.store(nullptr);
        return;
    }
    const PixelRect changed = stored->Changed.IsEmpty() ? rect : stored->Changed.Union(rect);
    stored_.store(std::make_shared<const Stored>(Stored{stored->Record, stored->Generation, generation, changed}));
}

std::optional<EffectCacheSlot::StaleRecord> EffectCacheSlot::TakeStale(uint64_t generation) {
    const std::lock_guard lock(regionLock_);
    if (!hasRecord_.load(std::memory_order_acquire) || Generation() != generation) return std::nullopt;
    const std::shared_ptr<const Stored> stored = stored_.load();
    if (!stored || stored->UpTo != generation || stored->Generation == generation) return std::nullopt;
    hasRecord_.store(false, std::memory_order_release);
    stored_.store(nullptr);
    return StaleRecord{stored->Record, stored->Changed};
}

void EffectCacheSlot::CopyFrom(const EffectCacheSlot& other) {
    generation_.store(other.Generation(), std::memory_order_release);
    stored_.store(other.stored_.load());
    hasRecord_.store(other.hasRecord_.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace zamo
