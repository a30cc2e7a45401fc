#pragma once

#include <cstddef>

// The first edits of a session take their buffers (a history entry's copy of
// the pixels it replaces, a filter's scratch) from the heap, and a heap that
// has never grown that far gives fresh pages, each a fault of a few
// microseconds: a 64 x 64 selection's entry of 16 KB costs more in faults
// than its filter does. So the heap of the thread that edits keeps a few
// megabytes that were touched once, off the edit's path, as free memory its
// allocations are served from.
namespace zamo {

// The bytes touched and kept free for the first edits.
inline constexpr size_t WarmHeapBytes = size_t{4} << 20;

// Whether the heap is kept warm here: with glibc's own allocator, not a
// sanitizer's.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
inline constexpr bool KeepsHeapWarm = true;
#else
inline constexpr bool KeepsHeapWarm = false;
#endif

// Once per process, on the thread whose edits should find the pages (its
// heap is the one warmed): takes WarmHeapBytes from this thread's heap, in
// pieces below the allocator's smallest mapping threshold, with a small
// block after them that keeps them from the heap's top (which the allocator
// gives back to the system when it grows large), and has a thread of its own touch
// and free them. Freed, they join into one free block that small and medium
// allocations are served from; larger ones, which do not fit, leave it be.
// The allocator's own thresholds are not changed. Does nothing where
// KeepsHeapWarm is false.
void KeepHeapWarm();
// Whether that thread has touched and freed the pieces.
bool HeapWarmed();

}  // namespace zamo
