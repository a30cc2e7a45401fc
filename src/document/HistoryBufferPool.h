#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zamo {

// The byte buffers of a document's history entries, recycled: a buffer that
// the history lets go of (its entry evicted, cut away or cleared, and no fade
// record holding it) comes back here, and the next entry that needs a buffer
// of the same size takes it, its pages already in memory, instead of fresh
// pages from the system. Entries still count the bytes they hold as before;
// what the pool keeps aside is bounded by its own cap, not the history's.
//
// A buffer comes back only once its last holder lets go, so no two live
// holders ever share one. Holders may let go on any thread.
//
// What a pool keeps when it goes (its document closed), and what comes back
// after it went, waits on the process's shelf, a pool of its own with the
// same cap, for the first edits of the documents after it: a fresh
// document's pool has kept nothing yet.
class HistoryBufferPool : public std::enable_shared_from_this<HistoryBufferPool> {
public:
    // Buffers smaller than a page are left to the allocator, whose small
    // blocks are reused anyway.
    static constexpr size_t SmallestKept = 4096;
    static constexpr size_t DefaultKeptBytes = size_t{32} << 20;

    explicit HistoryBufferPool(size_t keptBytes = DefaultKeptBytes) : keptBytesCap_(keptBytes) {}
    ~HistoryBufferPool();
    HistoryBufferPool(const HistoryBufferPool&) = delete;
    HistoryBufferPool& operator=(const HistoryBufferPool&) = delete;

    // A buffer of `size` bytes for a writer that sets every one of them: a
    // kept buffer of that size (holding a dropped entry's bytes) when there
    // is one, else one from the shelf, else a new one.
    std::vector<uint8_t> Take(size_t size);
    // Shares `bytes` as an entry's buffer; once its last holder lets go the
    // buffer comes back here, while the pool lives and has room for it.
    std::shared_ptr<const std::vector<uint8_t>> Share(std::vector<uint8_t> bytes);
    // The same for an entry that rewrites its buffer's bytes (a region
    // exchanged with the layer's on undo and redo).
    std::shared_ptr<std::vector<uint8_t>> Hold(std::vector<uint8_t> bytes);

    // After an edit that took a buffer of `size` bytes: when no kept buffer
    // of that size is left, makes one on a thread of the pool, its pages
    // touched there, and keeps it, so that the next edit of that size (the
    // same selection filtered again) finds its pages in memory instead of
    // faulting them in. One is made at a time; sizes past PreparedMost,
    // whose edits' own work dwarfs that, are left to Take.
    static constexpr size_t PreparedMost = size_t{4} << 20;
    void PrepareAnother(size_t size);

    // The bytes kept for reuse.
    size_t KeptBytes() const;
    // The bytes the process's shelf keeps.
    static size_t ShelvedBytes();

private:
    struct Returning;
    // Takes bytes a holder let go of, while there is room for them.
    void Keep(std::vector<uint8_t>&& bytes);
    static HistoryBufferPool& Shelf();
    // A kept buffer of `size` bytes, or an empty one.
    std::vector<uint8_t> TakeKept(size_t size);

    mutable std::mutex mutex_;
    // By size; the newest kept last, taken first (its bytes likelier in cache).
    std::map<size_t, std::vector<std::vector<uint8_t>>> kept_;
    size_t keptBytes_ = 0;
    size_t keptBytesCap_;
    bool preparing_ = false;
};

}  // namespace zamo
