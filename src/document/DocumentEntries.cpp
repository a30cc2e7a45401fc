#include "document/DocumentEntries.h"

#include <cstdint>
#include <new>

namespace zamo {

namespace entry_blocks {

namespace {

// A thread's blocks, a shelf a size (taken by the first size made or let
// go); those past a shelf's room, or of a fifth size, go back to the
// allocator. A shelf keeps room for the entries and boxes of a whole
// history, so that a document opened after another closed makes its edits
// in the blocks the other let go.
//
// A shelf also keeps one block ahead of the next entry: a block taken from
// it leaves the next one being fetched into the cache, so that an edit writes
// its entry into lines that are already there instead of waiting on them.
// An empty shelf (a young history, before any entry is let go) is refilled
// with a few blocks from the allocator at once: taken one at a time, between
// the other allocations of each edit, they made a small selection's first
// filters about a third slower.
struct Shelves {
    static constexpr size_t Sizes = 4, Room = 2 * Document::HistoryMaxEntries, Refill = 8;
    struct Shelf {
        size_t Bytes = 0;
        size_t Count = 0;
        void* Blocks[Room];
    };
    Shelf Kept[Sizes];

    ~Shelves() {
        for (Shelf& shelf : Kept) {
            for (size_t k = 0; k < shelf.Count; ++k) ::operator delete(shelf.Blocks[k]);
            shelf.Count = 0;
        }
        closed = true;
    }

    // The shelf of blocks of this size, claiming a free one; null when
    // every shelf holds another size.
    Shelf* Of(size_t bytes) {
        for (Shelf& shelf : Kept) {
            if (shelf.Bytes == 0) shelf.Bytes = bytes;
            if (shelf.Bytes == bytes) return &shelf;
        }
        return nullptr;
    }

    // Set once the thread's shelves are gone: blocks let go after that (by
    // objects destroyed later at the thread's end) go to the allocator.
    static thread_local bool closed;
};

thread_local bool Shelves::closed = false;
thread_local Shelves shelves;

// Every cache line the block overlaps.
void FetchForWriting(const void* block, size_t bytes) {
    constexpr uintptr_t Line = 64;
    const auto first = reinterpret_cast<uintptr_t>(block) & ~(Line - 1);
    const auto end = reinterpret_cast<uintptr_t>(block) + bytes;
    for (uintptr_t at = first; at < end; at += Line) __builtin_prefetch(reinterpret_cast<const void*>(at), 1, 3);
}

}  // namespace

void* Take(size_t bytes) {
    Shelves::Shelf* shelf = Shelves::closed ? nullptr : shelves.Of(bytes);
    if (!shelf) return ::operator new(bytes);
    void* block = shelf->Count > 0 ? shelf->Blocks[--shelf->Count] : ::operator new(bytes);
    // The blocks ahead are only a head start: without memory for them, the
    // next entries take their own.
    if (shelf->Count == 0) {
        while (shelf->Count < Shelves::Refill) {
            void* ahead = ::operator new(bytes, std::nothrow);
            if (!ahead) break;
            shelf->Blocks[shelf->Count++] = ahead;
        }
    }
    if (shelf->Count > 0) FetchForWriting(shelf->Blocks[shelf->Count - 1], bytes);
    return block;
}

void Give(void* block, size_t bytes) noexcept {
    if (Shelves::Shelf* shelf = Shelves::closed ? nullptr : shelves.Of(bytes); shelf && shelf->Count < Shelves::Room) {
        shelf->Blocks[shelf->Count++] = block;
        return;
    }
    ::operator delete(block);
}

}  // namespace entry_blocks

Layer* LayerAt(const LayerList& layers, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= layers.size()) return nullptr;
    return layers[static_cast<size_t>(index)].get();
}

Layer* RecordedLayer(const LayerList& layers, uint64_t id, int32_t index) {
    for (const auto& layer : layers)
        if (layer->Id == id) return layer.get();
    return LayerAt(layers, index);
}

}  // namespace zamo
