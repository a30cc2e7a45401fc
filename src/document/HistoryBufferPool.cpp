#include "document/HistoryBufferPool.h"

#include <new>
#include <utility>

#include "core/PoolWork.h"

namespace zamo {

// A buffer that goes back to its pool when its last holder lets go, or to
// the shelf once the pool is gone; the holders share it through pointers
// into this, one allocation with the count.
struct HistoryBufferPool::Returning {
    std::vector<uint8_t> Bytes;
    std::weak_ptr<HistoryBufferPool> Pool;
    ~Returning() {
        if (const auto pool = Pool.lock())
            pool->Keep(std::move(Bytes));
        else
            Shelf().Keep(std::move(Bytes));
    }
};

HistoryBufferPool& HistoryBufferPool::Shelf() {
    // Never destroyed: buffers may come back while statics are torn down.
    static HistoryBufferPool* const shelf = new HistoryBufferPool();
    return *shelf;
}

HistoryBufferPool::~HistoryBufferPool() {
    if (this == &Shelf()) return;
    for (auto& [size, buffers] : kept_)
        for (auto& bytes : buffers) Shelf().Keep(std::move(bytes));
}

size_t HistoryBufferPool::ShelvedBytes() { return Shelf().KeptBytes(); }

std::vector<uint8_t> HistoryBufferPool::TakeKept(size_t size) {
    const std::lock_guard lock(mutex_);
    // A size stays listed when its last buffer is taken, so that the next
    // one to come back needs no new list.
    if (auto it = kept_.find(size); it != kept_.end() && !it->second.empty()) {
        std::vector<uint8_t> bytes = std::move(it->second.back());
        it->second.pop_back();
        keptBytes_ -= size;
        return bytes;
    }
    return {};
}

std::vector<uint8_t> HistoryBufferPool::Take(size_t size) {
    if (size == 0) return {};
    if (std::vector<uint8_t> kept = TakeKept(size); !kept.empty()) return kept;
    if (std::vector<uint8_t> shelved = Shelf().TakeKept(size); !shelved.empty()) return shelved;
    return std::vector<uint8_t>(size);
}

std::shared_ptr<const std::vector<uint8_t>> HistoryBufferPool::Share(std::vector<uint8_t> bytes) {
    return Hold(std::move(bytes));
}

std::shared_ptr<std::vector<uint8_t>> HistoryBufferPool::Hold(std::vector<uint8_t> bytes) {
    // Only a buffer of exactly its size comes back, so that a taker holds
    // the bytes its entry counts and no more.
    if (bytes.size() < SmallestKept || bytes.capacity() != bytes.size())
        return std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    auto held = std::make_shared<Returning>();
    held->Bytes = std::move(bytes);
    held->Pool = weak_from_this();
    return std::shared_ptr<std::vector<uint8_t>>(held, &held->Bytes);
}

void HistoryBufferPool::PrepareAnother(size_t size) {
    if (size < SmallestKept || size > PreparedMost || size > keptBytesCap_) return;
    {
        const std::lock_guard lock(mutex_);
        if (auto it = kept_.find(size); preparing_ || (it != kept_.end() && !it->second.empty())) return;
        preparing_ = true;
    }
    RunOnPool([pool = weak_from_this(), size] {
        std::vector<uint8_t> bytes;
        try {
            // The zero fill touches every page.
            bytes.resize(size);
        } catch (const std::bad_alloc&) {}
        const auto alive = pool.lock();
        if (!alive) return;
        if (bytes.size() == size) alive->Keep(std::move(bytes));
        const std::lock_guard lock(alive->mutex_);
        alive->preparing_ = false;
    });
}

size_t HistoryBufferPool::KeptBytes() const {
    const std::lock_guard lock(mutex_);
    return keptBytes_;
}

void HistoryBufferPool::Keep(std::vector<uint8_t>&& bytes) {
    const size_t size = bytes.size();
    if (size > keptBytesCap_) return;
    // The size let go of last is the likeliest to be asked for next (the
    // same selection filtered again): buffers of other sizes make room.
    std::vector<std::vector<uint8_t>> dropped;
    const std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); keptBytes_ + size > keptBytesCap_ && it != kept_.end();) {
        if (it->first == size) {
            ++it;
            continue;
        }
        keptBytes_ -= it->first * it->second.size();
        for (auto& other : it->second) dropped.push_back(std::move(other));
        it = kept_.erase(it);
    }
    if (keptBytes_ + size > keptBytesCap_) return;
    auto list = kept_.find(size);
    if (list == kept_.end()) {
        // Sizes whose buffers were all taken make way for a new one.
        std::erase_if(kept_, [](const auto& other) { return other.second.empty(); });
        list = kept_.emplace(size, std::vector<std::vector<uint8_t>>()).first;
    }
    list->second.push_back(std::move(bytes));
    keptBytes_ += size;
}

}  // namespace zamo
