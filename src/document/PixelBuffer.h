#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace zamo {

// A layer's pixel bytes with shared, copy-on-write storage, so that a copy of
// a whole document (a recovery draft's snapshot, a history entry) costs a
// reference instead of the bytes. It keeps the surface of the
// std::vector<uint8_t> it replaces.
//
// The rule: every access through a non-const buffer (data(), operator[],
// begin(), end(), a std::span<uint8_t> over it, resize, ...) first makes the
// storage this buffer's own, copying the bytes when another buffer shares
// them. Reads through a const buffer never copy, so readers take the layer
// (or the buffer) as const. A writer takes its mutable pointer once, outside
// its loops (each mutable access costs an atomic check), and does not keep
// it past a point where the buffer may be shared again: a snapshot can share
// it at any turn of the event loop.
//
// Threads: the reference count is atomic and shared storage is never
// written, so another thread may read its own copy of a buffer while this one
// writes to its copy. The threads of one parallel loop may all make their
// first mutable access to the same buffer at once; copying or replacing the
// buffer (assignment, resize, clear) is for one thread at a time, as with a
// vector.
class PixelBuffer {
public:
    using value_type = uint8_t;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = uint8_t&;
    using const_reference = const uint8_t&;
    using pointer = uint8_t*;
    using const_pointer = const uint8_t*;
    using iterator = uint8_t*;
    using const_iterator = const uint8_t*;

    PixelBuffer() noexcept = default;
    explicit PixelBuffer(size_t count) : PixelBuffer(std::vector<uint8_t>(count)) {}
    PixelBuffer(size_t count, uint8_t value) : PixelBuffer(std::vector<uint8_t>(count, value)) {}
    PixelBuffer(std::initializer_list<uint8_t> bytes) : PixelBuffer(std::vector<uint8_t>(bytes)) {}
    template <std::input_iterator It>
    PixelBuffer(It first, It last) : PixelBuffer(std::vector<uint8_t>(first, last)) {}
    PixelBuffer(std::vector<uint8_t> bytes);
    // count bytes left unset, for a writer that sets every one of them
    // before anything reads them (a resample that writes each output
    // pixel): a large buffer is made without the zero fill a vector would
    // give it. Taking the bytes out as a vector copies them once.
    static PixelBuffer ForOverwrite(size_t count);
    PixelBuffer(const PixelBuffer& other) noexcept;
    PixelBuffer(PixelBuffer&& other) noexcept : storage_(other.storage_.exchange(nullptr, std::memory_order_relaxed)) {}
    ~PixelBuffer() { Release(); }

    PixelBuffer& operator=(const PixelBuffer& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(std::vector<uint8_t> bytes);
    PixelBuffer& operator=(std::initializer_list<uint8_t> bytes) { return *this = std::vector<uint8_t>(bytes); }

    // A copy of the bytes; from an rvalue the bytes move out when no other
    // buffer shares them, leaving this one empty.
    operator std::vector<uint8_t>() const& { return Bytes(); }
    operator std::vector<uint8_t>() &&;
    // A read-only view that never copies, even from a non-const buffer: a
    // std::span<const uint8_t> parameter or variable takes this conversion
    // rather than the span's range constructor (which would go through the
    // mutable data()). Spell an explicit std::span<const uint8_t>(...) over
    // std::as_const(buffer) for the same.
    operator std::span<const uint8_t>() const noexcept { return {data(), size()}; }
    operator std::span<const uint8_t>() noexcept { return std::as_const(*this); }

    size_t size() const noexcept {
        const Storage* s = Current();
        return s ? s->Size : 0;
    }
    bool empty() const noexcept { return size() == 0; }

    const uint8_t* data() const noexcept {
        const Storage* s = Current();
        return s ? s->Data : nullptr;
    }
    uint8_t* data() {
        Storage* s = Current();
        return s ? Own(s) : nullptr;
    }
    const uint8_t* begin() const noexcept { return data(); }
    const uint8_t* end() const noexcept { return data() + size(); }
    const uint8_t* cbegin() const noexcept { return begin(); }
    const uint8_t* cend() const noexcept { return end(); }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size(); }
    const uint8_t& operator[](size_t i) const noexcept { return Current()->Data[i]; }
    uint8_t& operator[](size_t i) { return Own(Current())[i]; }

    void resize(size_t count);
    void resize(size_t count, uint8_t value);
    void assign(size_t count, uint8_t value);
    template <std::input_iterator It>
    void assign(It first, It last) {
        *this = std::vector<uint8_t>(first, last);
    }
    void clear() noexcept { Release(); }
    void swap(PixelBuffer& other) noexcept;
    friend void swap(PixelBuffer& a, PixelBuffer& b) noexcept { a.swap(b); }

    // A std::vector copy of the bytes, whatever the constness.
    std::vector<uint8_t> Bytes() const;
    // True when both buffers read the same storage (neither has copied since
    // one was copied from the other).
    bool SharesStorageWith(const PixelBuffer& other) const noexcept {
        return Current() != nullptr && Current() == other.Current();
    }
    // True when another buffer reads the same storage: this one's next
    // mutable access copies the bytes.
    bool IsShared() const noexcept {
        const Storage* s = Current();
        return s != nullptr && s->Refs.load(std::memory_order_acquire) > 1;
    }
    // The vector the storage keeps its bytes in, for a reader that takes
    // them as a vector without a copy; null when empty or when the bytes
    // live in a block made for overwrite. It stays this buffer's until the
    // buffer is copied into (a mutable access while shared), replaced,
    // resized or released.
    const std::vector<uint8_t>* HeldVector() const noexcept {
        const Storage* s = Current();
        return s != nullptr && !s->Block ? &s->Bytes : nullptr;
    }

    friend bool operator==(const PixelBuffer& a, const PixelBuffer& b) noexcept;
    friend bool operator==(const PixelBuffer& a, const std::vector<uint8_t>& b) noexcept;

private:
    struct Storage {
        std::atomic<size_t> Refs{1};
        // Set while exactly one buffer holds the storage and has claimed it
        // for writing; every new reference clears it. Writers that find it
        // set go straight to the bytes.
        std::atomic<bool> Owned{true};
        // The bytes live in Bytes, or in Block for a buffer made for
        // overwrite until they are needed as a vector; Data and Size are
        // those of whichever holds them.
        std::vector<uint8_t> Bytes;
        std::unique_ptr<uint8_t[]> Block;
        uint8_t* Data = nullptr;
        size_t Size = 0;

        // Makes Data and Size follow Bytes again after a change to it.
        void Follow() noexcept {
            Data = Bytes.data();
            Size = Bytes.size();
        }
        // Bytes, with the block's bytes copied into it first (the block then
        // goes).
        std::vector<uint8_t>& Vector();
    };

    Storage* Current() const noexcept { return storage_.load(std::memory_order_acquire); }
    // The storage's bytes, made this buffer's own first. Safe to call from
    // many threads at once (the rows of a parallel filter), as long as none
    // of them copies or replaces the buffer meanwhile.
    uint8_t* Own(Storage* storage) {
        if (storage->Owned.load(std::memory_order_acquire)) return storage->Data;
        return Claim();
    }
    uint8_t* Claim();
    // The storage unless another buffer shares it (then nothing is taken).
    Storage* TakeIfUnique() noexcept;
    void Release() noexcept;

    // Atomic only so that concurrent first writes (which may copy) can
    // replace it while other threads of the same loop read it.
    std::atomic<Storage*> storage_{nullptr};
};

}  // namespace zamo
