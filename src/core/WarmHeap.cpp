#include "core/WarmHeap.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace zamo {

namespace {

std::atomic<bool> warmed{false};

}  // namespace

bool HeapWarmed() { return warmed.load(std::memory_order_acquire); }

void KeepHeapWarm() {
    if constexpr (!KeepsHeapWarm) return;
    static std::once_flag once;
    std::call_once(once, [] {
        // glibc maps blocks from 128 KB up (more once it has freed mapped
        // ones) on their own, outside the heap.
        constexpr size_t Piece = size_t{64} << 10;
        std::array<void*, WarmHeapBytes / Piece> pieces{};
        for (void*& piece : pieces) piece = std::malloc(Piece);
        // Taken after the pieces, from the top, and shrunk in place: it stays
        // between them and the top for the life of the process, so that,
        // freed, they never join the top and are never trimmed away.
        static void* const guard = std::realloc(std::malloc(Piece), 16);
        (void)guard;
        const auto touchAndFree = [pieces] {
            for (void* piece : pieces) {
                if (!piece) continue;
                // A write a page, volatile: a plain fill of a block about to
                // be freed is a dead store the compiler drops.
                for (size_t at = 0; at < Piece; at += 4096) static_cast<volatile uint8_t*>(piece)[at] = 0;
                std::free(piece);
            }
            warmed.store(true, std::memory_order_release);
        };
        // A thread of its own rather than the pool's: a process forked from
        // one whose pool was running (a death test, a helper process) may
        // start threads but must not hand work to the pool's, which are gone.
        try {
            std::thread(touchAndFree).detach();
        } catch (const std::system_error&) {
            touchAndFree();
        }
    });
}

}  // namespace zamo
