#include "document/DocumentEntries.h"

#include <new>

namespace zamo {

namespace entry_blocks {

namespace {

// A thread's blocks, a shelf a size (taken by the first size let go onto
// it); those past a shelf's room, or of a fifth size, go back to the
// allocator.
struct Shelves {
    static constexpr size_t Sizes = 4, Room = 32;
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
    // Set once the thread's shelves are gone: blocks let go after that (by
    // objects destroyed later at the thread's end) go to the allocator.
    static thread_local bool closed;
};

thread_local bool Shelves::closed = false;
thread_local Shelves shelves;

}  // namespace

void* Take(size_t bytes) {
    if (!Shelves::closed)
        for (Shelves::Shelf& shelf : shelves.Kept)
            if (shelf.Bytes == bytes) {
                if (shelf.Count > 0) return shelf.Blocks[--shelf.Count];
                break;
            }
    return ::operator new(bytes);
}

void Give(void* block, size_t bytes) noexcept {
    if (!Shelves::closed)
        for (Shelves::Shelf& shelf : shelves.Kept) {
            if (shelf.Bytes == 0) shelf.Bytes = bytes;
            if (shelf.Bytes != bytes) continue;
            if (shelf.Count < Shelves::Room) {
                shelf.Blocks[shelf.Count++] = block;
                return;
            }
            break;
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
