#include "io/AllocationProbe.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

#include <malloc.h>

#include "core/WarmHeap.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZAMO_PROBE_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZAMO_PROBE_SANITIZER_HOOKS 1
#endif
#endif

#ifdef ZAMO_PROBE_SANITIZER_HOOKS
// The sanitizer runtimes' allocation hook (declared here: GCC ships no
// header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace {

std::atomic<bool> recording{false};
std::atomic<size_t> largest{0};
// Signed: blocks made before the probe started may be freed while it runs.
std::atomic<int64_t> held{0};
std::atomic<int64_t> peakHeld{0};

void Raise(auto& maximum, auto value) {
    auto seen = maximum.load(std::memory_order_relaxed);
    while (value > seen && !maximum.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {}
}

void Record(size_t size) {
    if (recording.load(std::memory_order_relaxed)) Raise(largest, size);
}

// A block of `bytes` came into use (positive) or went out of it (negative).
void Hold(int64_t bytes) {
    if (!recording.load(std::memory_order_relaxed)) return;
    Raise(peakHeld, held.fetch_add(bytes, std::memory_order_relaxed) + bytes);
}

void* Allocate(size_t size) {
    Record(size);
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// Every unaligned form of new and delete is replaced, so each pair stays
// matched under AddressSanitizer (malloc with free).
void* operator new(size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// The image libraries allocate with the C allocator. The sanitizers own it
// and offer a hook (called for allocations that succeed); otherwise this
// executable's own malloc family stands in front of glibc's, so that even a
// request glibc refuses is seen.
#ifdef ZAMO_PROBE_SANITIZER_HOOKS
namespace {
void OnMalloc(const volatile void* p, size_t size) {
    Record(size);
    Hold(static_cast<int64_t>(__sanitizer_get_allocated_size(p)));
}
void OnFree(const volatile void* p) { Hold(-static_cast<int64_t>(__sanitizer_get_allocated_size(p))); }
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

// The block's bytes, once made, count as held.
static void* Held(void* p) {
    if (p) Hold(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}

void* malloc(size_t size) {
    Record(size);
    return Held(__libc_malloc(size));
}
void* calloc(size_t count, size_t size) {
    size_t total = 0;
    Record(__builtin_mul_overflow(count, size, &total) ? SIZE_MAX : total);
    return Held(__libc_calloc(count, size));
}
void* realloc(void* p, size_t size) {
    Record(size);
    const int64_t before = p ? static_cast<int64_t>(malloc_usable_size(p)) : 0;
    void* moved = __libc_realloc(p, size);
    if (moved || size == 0) Hold(-before);
    return Held(moved);
}
void* memalign(size_t alignment, size_t size) {
    Record(size);
    return Held(__libc_memalign(alignment, size));
}
void free(void* p) {
    if (p) Hold(-static_cast<int64_t>(malloc_usable_size(p)));
    __libc_free(p);
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

namespace zamo::test {

AllocationProbe::AllocationProbe() {
    // The first engine of a process keeps a few megabytes of its thread's
    // heap warm, once: done here, before recording, so that it is not
    // counted against the document a test opens.
    zamo::KeepHeapWarm();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (zamo::KeepsHeapWarm && !zamo::HeapWarmed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    largest.store(0);
    held.store(0);
    peakHeld.store(0);
    recording.store(true);
}

AllocationProbe::~AllocationProbe() { recording.store(false); }

size_t AllocationProbe::Largest() const { return largest.load(); }

size_t AllocationProbe::PeakHeld() const { return static_cast<size_t>(peakHeld.load()); }

}  // namespace zamo::test
