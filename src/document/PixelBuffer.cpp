/*
 * Shares one counted storage among copies of a buffer and separates them at the first write.
 * Copying adds a reference and clears the Owned flag, which sends the next mutable access of any
 * holder through Claim; that either copies the bytes or, for a sole holder, just sets the flag
 * again. A null storage pointer stands for an empty buffer. Whatever changes the bytes' container
 * must also update Data and Size, as reads go through those two.
 */
#include "document/PixelBuffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/LargeBuffer.h"

namespace zamo {

namespace {

// Serialises the first write after a share: rare, and never on a hot path.
std::mutex& ClaimMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

PixelBuffer::PixelBuffer(std::vector<uint8_t> bytes) {
    if (bytes.empty()) return;
    auto* storage = new Storage;
    storage->Bytes = std::move(bytes);
    storage->Follow();
    storage_.store(storage, std::memory_order_release);
}

PixelBuffer PixelBuffer::ForOverwrite(size_t count) {
    PixelBuffer buffer;
    if (count == 0) return buffer;
    auto* storage = new Storage;
    // Bytes stays empty while Block holds the data, so code that needs a vector must go through
    // Storage::Vector or copy from Data.
    storage->Block = NewLargeBlock(count);
    storage->Data = storage->Block.get();
    storage->Size = count;
    buffer.storage_.store(storage, std::memory_order_release);
    return buffer;
}

std::vector<uint8_t>& PixelBuffer::Storage::Vector() {
    if (Block) {
        // Data still points into the block here, so the copy comes before the reset, and Follow
        // then moves Data to the vector.
        Bytes = CopyLargeBuffer({Data, Size});
        Block.reset();
        Follow();
    }
    return Bytes;
}

std::vector<uint8_t> PixelBuffer::Bytes() const {
    const Storage* s = Current();
    if (!s) return {};
    return s->Block ? CopyLargeBuffer({s->Data, s->Size}) : s->Bytes;
}

PixelBuffer::PixelBuffer(const PixelBuffer& other) noexcept {
    Storage* storage = other.Current();
    if (!storage) return;
    // A new reference needs no ordering: it is made from one already held.
    storage->Refs.fetch_add(1, std::memory_order_relaxed);
    // The source loses its claim as well: without this its next write would go straight to bytes
    // the copy now reads.
    storage->Owned.store(false, std::memory_order_release);
    storage_.store(storage, std::memory_order_release);
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) noexcept {
    // Covers self-assignment and two empty buffers, with no change to the count.
    if (Current() == other.Current()) return *this;
    PixelBuffer copy(other);
    swap(copy);
    return *this;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    // Without this check, a self-move would release the bytes and then take back null.
    if (this == &other) return *this;
    Release();
    storage_.store(other.storage_.exchange(nullptr, std::memory_order_acq_rel), std::memory_order_release);
    return *this;
}

PixelBuffer& PixelBuffer::operator=(std::vector<uint8_t> bytes) {
    PixelBuffer replacement(std::move(bytes));
    // The old storage leaves with the local, whose destructor drops the reference.
    swap(replacement);
    return *this;
}

void PixelBuffer::swap(PixelBuffer& other) noexcept {
    // Each reference only changes its holder, so the counts and Owned flags stay right.
    Storage* mine = Current();
    storage_.store(other.Current(), std::memory_order_release);
    other.storage_.store(mine, std::memory_order_release);
}

PixelBuffer::operator std::vector<uint8_t>() && {
    if (Storage* storage = TakeIfUnique()) {
        std::vector<uint8_t> bytes = std::move(storage->Vector());
        delete storage;
        return bytes;
    }
    std::vector<uint8_t> bytes = Bytes();
    Release();
    return bytes;
}

PixelBuffer::Storage* PixelBuffer::TakeIfUnique() noexcept {
    Storage* storage = Current();
    // Acquire pairs with the release of the owner that let go last, so its
    // reads of the storage come before this one's writes.
    if (!storage || storage->Refs.load(std::memory_order_acquire) != 1) return nullptr;
    storage_.store(nullptr, std::memory_order_relaxed);
    return storage;
}

void PixelBuffer::Release() noexcept {
    Storage* storage = storage_.exchange(nullptr, std::memory_order_acq_rel);
    // The last owner frees the bytes after every other owner's reads.
    if (storage && storage->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete storage;
}

// Makes the storage writable for this buffer alone; it must hold one, as the pointer is used
// unchecked. When A and B share 100 bytes, A's first write copies them and lowers the old count
// from 2 to 1. B's first write then finds itself the sole holder and only sets Owned.
uint8_t* PixelBuffer::Claim() {
    const std::lock_guard lock(ClaimMutex());
    // Another thread of the same loop may have claimed it meanwhile.
    Storage* storage = Current();
    if (storage->Owned.load(std::memory_order_acquire)) return storage->Data;
    if (storage->Refs.load(std::memory_order_acquire) != 1) {
        auto* own = new Storage;
        own->Bytes = CopyLargeBuffer({storage->Data, storage->Size});
        own->Follow();
        storage_.store(own, std::memory_order_release);
        // The other holders may have let go since the count was read, which leaves this thread to
        // delete the old storage.
        if (storage->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete storage;
        storage = own;
    }
    storage->Owned.store(true, std::memory_order_release);
    return storage->Data;
}

void PixelBuffer::resize(size_t count) { resize(count, 0); }

void PixelBuffer::resize(size_t count, uint8_t value) {
    if (count == size()) return;
    if (count == 0) {
        Release();
        return;
    }
    Storage* storage = Current();
    if (!storage) {
        *this = std::vector<uint8_t>(count, value);
        return;
    }
    if (storage->Refs.load(std::memory_order_acquire) == 1) {
        storage->Vector().resize(count, value);
        // The vector may have moved its bytes while resizing.
        storage->Follow();
        return;
    }
    // Shared: copy only the bytes the new size keeps.
    std::vector<uint8_t> bytes(count, value);
    // Growing 4 bytes to 6 copies 4 and leaves the last 2 at value.
    std::memcpy(bytes.data(), storage->Data, std::min(count, storage->Size));
    *this = std::move(bytes);
}

void PixelBuffer::assign(size_t count, uint8_t value) {
    Storage* storage = Current();
    // A block is left out because Vector would first copy bytes that are about to be overwritten.
    if (storage && storage->Refs.load(std::memory_order_acquire) == 1 && !storage->Block) {
        storage->Bytes.assign(count, value);
        storage->Follow();
        return;
    }
    *this = std::vector<uint8_t>(count, value);
}

bool operator==(const PixelBuffer& a, const PixelBuffer& b) noexcept {
    return a.Current() == b.Current() || std::ranges::equal(a, b);
}

bool operator==(const PixelBuffer& a, const std::vector<uint8_t>& b) noexcept { return std::ranges::equal(a, b); }

}  // namespace zamo
