#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace zamo {

// A process-wide pool of reusable byte arrays for temporary canvas buffers,
// so that repeated composites do not fault in fresh pages every time. Safe
// from any thread. Returned arrays are kept up to a total byte budget.
class ByteArrayPool {
public:
    // The bytes the pool keeps at most while nobody borrows them.
    static constexpr size_t RetainedBytesLimit = size_t{512} << 20;

    // A borrowed array of at least the requested size, returned to the pool
    // when the lease ends (also when an exception unwinds it). Its content
    // is whatever the last borrower left.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        // The requested bytes of the array.
        std::span<uint8_t> Bytes() { return {buffer_.data(), size_}; }
        std::span<const uint8_t> Bytes() const { return {buffer_.data(), size_}; }

    private:
        friend class ByteArrayPool;
        Lease(ByteArrayPool* pool, std::vector<uint8_t> buffer, size_t size)
            : pool_(pool), buffer_(std::move(buffer)), size_(size) {}

        ByteArrayPool* pool_ = nullptr;
        std::vector<uint8_t> buffer_;
        size_t size_ = 0;
    };

    static ByteArrayPool& Shared();

    Lease Borrow(size_t size);

private:
    void Return(std::vector<uint8_t> buffer);

    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> free_;
    size_t retained_ = 0;
};

}  // namespace zamo
