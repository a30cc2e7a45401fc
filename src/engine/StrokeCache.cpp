/*
 * Keeps finished strokes' snapshots in a queue and turns them into document history entries later.
 * An item leaves by one of two paths that add history: Enqueue pushes out the oldest ones when the
 * byte total passes the budget, and CommitPendingHistory drains the rest. Both move the items into
 * a local vector under the mutex and call PushItem on them after unlocking. The item list, its
 * byte total and the queued flag describe the same queue, so they must change together under that
 * lock.
 */
#include "engine/StrokeCache.h"

#include <utility>

#include "document/Document.h"

namespace zamo {
namespace {

int64_t MapBytes(const std::optional<AuxMapSnapshot>& change) {
    if (!change) return 0;
    return static_cast<int64_t>((change->Before ? change->Before->size() : 0) +
                                (change->After ? change->After->size() : 0));
}

// One queued stroke becomes one history entry, on the layer with its id (or
// at its position when it has none); a layer that is gone takes nothing.
void PushItem(PendingHistoryItem& item, Document& document) {
    // The id is resolved at push time, not when the stroke was queued, so an item still finds its
    // layer after the layers were reordered in between.
    const int32_t position = item.LayerId != 0 ? document.LayerIndexById(item.LayerId) : item.LayerPosition;
    if (position < 0 || static_cast<size_t>(position) >= document.Layers.size()) return;
    if (item.Rect) {
        document.PushDrawSnapshotSubRect(position, std::move(item.Before), std::move(item.After), *item.Rect,
                                         std::move(item.Label), std::move(item.WetnessChange),
                                         std::move(item.HeightmapChange), item.ParamsBefore, item.ParamsAfter,
                                         item.BeforeGeneration);
    } else {
        document.PushDrawSnapshotFull(position, std::move(item.Before), std::move(item.After), std::move(item.Label),
                                      item.BeforeGeneration);
    }
}

}  // namespace

int64_t PendingHistoryItem::RasterSize() const {
    // The queue adds this figure on entry and subtracts a freshly computed one on eviction, so an
    // item's buffers must not change size while it waits.
    return static_cast<int64_t>(Before.size() + After.size()) + MapBytes(WetnessChange) + MapBytes(HeightmapChange);
}

void StrokeCache::Enqueue(PendingHistoryItem item, Document& document) {
    // Measured before the move below, which can leave the item's buffers empty.
    const int64_t size = item.RasterSize();
    std::vector<PendingHistoryItem> overflow;
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        queued_.store(true, std::memory_order_release);
        queuedBytes_ += size;
        // With a budget of 100 and items of 40, 50 and 30 bytes, the total of 120 drops the first
        // and stops at 80. A lone item of 500 stays, as the loop never drops the last one.
        size_t dropped = 0;
        while (queuedBytes_ > budget_ && items_.size() - dropped > 1) queuedBytes_ -= items_[dropped++].RasterSize();
        if (dropped > 0) {
            overflow.assign(std::make_move_iterator(items_.begin()),
                            std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(dropped)));
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(dropped));
        }
    }
    for (PendingHistoryItem& oldest : overflow) PushItem(oldest, document);
}

void StrokeCache::Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
    queued_.store(false, std::memory_order_release);
    queuedBytes_ = 0;
}

bool StrokeCache::CommitPendingHistory(Document& document) {
    // A false flag ends the call without the lock. The emptiness test under the lock is still
    // needed, because another thread may drain the queue between the two checks.
    if (!queued_.load(std::memory_order_acquire)) return false;
    std::vector<PendingHistoryItem> items;
    {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return false;
        items.swap(items_);
        queued_.store(false, std::memory_order_release);
        queuedBytes_ = 0;
    }
    for (PendingHistoryItem& item : items) PushItem(item, document);
    return true;
}

size_t StrokeCache::Count() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

int64_t StrokeCache::QueuedBytes() const {
    std::lock_guard lock(mutex_);
    return queuedBytes_;
}

}  // namespace zamo
