/*
 * Hands out byte buffers as move-only leases and takes them back when a lease is destroyed or
 * assigned over. Borrowing moves a waiting buffer out of the free list or allocates a new one;
 * returning moves it back if the budget allows. One mutex guards the free list and its byte total,
 * which must change together. A lease keeps a raw pointer to its pool, so the pool must outlive
 * it.
 */
#include "composite/ByteArrayPool.h"

#include <utility>

namespace zamo {

ByteArrayPool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)),
      buffer_(std::move(other.buffer_)),
      size_(std::exchange(other.size_, 0)) {}

ByteArrayPool::Lease& ByteArrayPool::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        if (pool_) pool_->Return(std::move(buffer_));
        // The null left in other keeps its destructor from returning the same array again.
        pool_ = std::exchange(other.pool_, nullptr);
        buffer_ = std::move(other.buffer_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ByteArrayPool::Lease::~Lease() {
    if (pool_) pool_->Return(std::move(buffer_));
}

ByteArrayPool& ByteArrayPool::Shared() {
    static ByteArrayPool pool;
    return pool;
}

ByteArrayPool::Lease ByteArrayPool::Borrow(size_t size) {
    {
        std::lock_guard lock(mutex_);
        // The smallest waiting array that is large enough.
        size_t best = free_.size();
        for (size_t i = 0; i < free_.size(); ++i) {
            if (free_[i].size() >= size && (best == free_.size() || free_[i].size() < free_[best].size())) best = i;
        }
        if (best != free_.size()) {
            std::vector<uint8_t> buffer = std::move(free_[best]);
            free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(best));
            retained_ -= buffer.size();
            return Lease(this, std::move(buffer), size);
        }
    }
    // Allocated and zero-filled outside the lock, so other threads need not wait for it.
    return Lease(this, std::vector<uint8_t>(size), size);
}

void ByteArrayPool::Return(std::vector<uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    // Larger arrays are worth more; the smallest waiting ones make room.
    while (!free_.empty() && retained_ + buffer.size() > RetainedBytesLimit) {
        size_t smallest = 0;
        for (size_t i = 1; i < free_.size(); ++i) {
            if (free_[i].size() < free_[smallest].size()) smallest = i;
        }
        // With 100 and 300 MiB waiting, a returned 200 MiB array evicts the 100, and 500 then
        // fits.
        if (free_[smallest].size() >= buffer.size()) return;
        retained_ -= free_[smallest].size();
        free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(smallest));
    }
    // Reached over budget only when the list is empty and this array alone exceeds the limit.
    if (retained_ + buffer.size() > RetainedBytesLimit) return;
    retained_ += buffer.size();
    free_.push_back(std::move(buffer));
}

}  // namespace zamo
