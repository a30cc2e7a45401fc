#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/PendingHistoryItem.h"

namespace zamo {

class Document;

// The queue of stroke history entries not yet pushed into the document
// history, oldest first. Ending a stroke costs one enqueue; the entries, their
// estimates and the history's own eviction happen when the queue is
// committed.
//
// The queue holds at most Budget bytes of snapshots: past it, the oldest
// items are pushed into the document history at once (where its own budget
// applies) rather than lost, and the newest item always stays queued.
//
// Every member takes the queue's lock; documents are changed only after it is
// released.
class StrokeCache {
public:
    static constexpr int64_t DefaultBudget = 268435456;

    explicit StrokeCache(int64_t budget = DefaultBudget) : budget_(budget) {}
    StrokeCache(const StrokeCache&) = delete;
    StrokeCache& operator=(const StrokeCache&) = delete;

    // Queues the item; items that push the queue over its budget are
    // committed into the document, oldest first.
    void Enqueue(PendingHistoryItem item, Document& document);
    // Drops every queued item without history.
    void Clear();
    // Pushes every queued item into the document history, oldest first;
    // true when the queue was not empty.
    bool CommitPendingHistory(Document& document);

    size_t Count() const;
    int64_t QueuedBytes() const;
    int64_t Budget() const { return budget_; }

private:
    const int64_t budget_;
    mutable std::mutex mutex_;
    std::vector<PendingHistoryItem> items_;
    int64_t queuedBytes_ = 0;
    // Whether items_ holds any, set under the lock: every recorded edit asks
    // first, and most find none without taking it.
    std::atomic<bool> queued_{false};
};

}  // namespace zamo
