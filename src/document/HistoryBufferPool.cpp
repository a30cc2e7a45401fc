#include "document/HistoryBufferPool.h"

#include <new>
#include <utility>

#include "core/PoolWork.h"

namespace zamo {

std::vector<uint8_t> HistoryBufferPool::Take(size_t size) {
    {
        const std::lock_guard lock(mutex_);
        if (auto it = kept_.find(size); it != kept_.end()) {
            std::vector<uint8_t> bytes = std::move(it->second.back());
            it->second.pop_back();
            if (it->second.empty()) kept_.erase(it);
            keptBytes_ -= size;
            return bytes;
        }
    }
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
    return std::shared_ptr<std::vector<uint8_t>>(new std::vector<uint8_t>(std::move(bytes)),
                                                 [pool = weak_from_this()](std::vector<uint8_t>* held) {
                                                     std::unique_ptr<std::vector<uint8_t>> owned(held);
                                                     if (const auto alive = pool.lock()) alive->Keep(std::move(*owned));
                                                 });
}

void HistoryBufferPool::PrepareAnother(size_t size) {
    if (size < SmallestKept || size > PreparedMost || size > keptBytesCap_) return;
    {
        const std::lock_guard lock(mutex_);
        if (preparing_ || kept_.count(size) != 0) return;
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
    kept_[size].push_back(std::move(bytes));
    keptBytes_ += size;
}

}  // namespace zamo
