/*
 * Keeps used vectors in thread-local lists, so no locking is needed. Take removes a buffer from a
 * list and Give adds one, and both must adjust the byte total, which floats and bytes share.
 */
#include "fx/ScratchBuffers.h"

#include <algorithm>

namespace zamo::ScratchBuffers {
namespace {

constexpr size_t MostBuffers = 24;
constexpr size_t MostBytes = size_t{48} << 20;
// Smaller buffers cost the allocator little.
constexpr size_t LeastBytes = size_t{64} << 10;

template <typename T>
struct Kept {
    std::vector<std::vector<T>> Buffers;
};

struct ThreadKeep {
    Kept<float> Floats;
    Kept<uint8_t> Bytes;
    size_t TotalBytes = 0;
};

ThreadKeep& ThisThread() {
    thread_local ThreadKeep keep;
    return keep;
}

template <typename T>
std::vector<T> Take(Kept<T>& kept, size_t n, Contents contents) {
    ThreadKeep& keep = ThisThread();
    // The smallest kept buffer that holds n.
    auto best = kept.Buffers.end();
    for (auto it = kept.Buffers.begin(); it != kept.Buffers.end(); ++it)
        if (it->capacity() >= n && (best == kept.Buffers.end() || it->capacity() < best->capacity())) best = it;
    // A new vector is zeroed whatever contents asks for.
    if (best == kept.Buffers.end()) return std::vector<T>(n);
    std::vector<T> buffer = std::move(*best);
    kept.Buffers.erase(best);
    // Counted by capacity, as in Give. The resizing below cannot change it, since n fits.
    keep.TotalBytes -= buffer.capacity() * sizeof(T);
    // Zeros must overwrite the old values; resize leaves those within the old size standing.
    if (contents == Contents::Zeros)
        buffer.assign(n, T{});
    else
        buffer.resize(n);
    return buffer;
}

template <typename T>
void Give(Kept<T>& kept, std::vector<T>&& buffer) {
    ThreadKeep& keep = ThisThread();
    const size_t bytes = buffer.capacity() * sizeof(T);
    if (bytes < LeastBytes || bytes > MostBytes) return;
    // Room is made by letting the smallest go, as the large ones are the
    // costly ones to fault in again.
    while (!kept.Buffers.empty() && (keep.TotalBytes + bytes > MostBytes ||
                                     keep.Floats.Buffers.size() + keep.Bytes.Buffers.size() >= MostBuffers)) {
        auto smallest = std::min_element(kept.Buffers.begin(), kept.Buffers.end(),
                                         [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        // A newcomer no larger than the smallest kept buffer is not worth a swap and stays with
        // the caller.
        if (smallest->capacity() * sizeof(T) >= bytes) return;
        keep.TotalBytes -= smallest->capacity() * sizeof(T);
        kept.Buffers.erase(smallest);
    }
    // Still over the limit when this type's list is empty and the other type fills the room: with
    // 40 MiB of floats kept, a first byte buffer of 10 MiB is turned down.
    if (keep.TotalBytes + bytes > MostBytes || keep.Floats.Buffers.size() + keep.Bytes.Buffers.size() >= MostBuffers)
        return;
    keep.TotalBytes += bytes;
    kept.Buffers.push_back(std::move(buffer));
}

}  // namespace

std::vector<float> Floats(size_t n, Contents contents) { return Take(ThisThread().Floats, n, contents); }
std::vector<uint8_t> Bytes(size_t n, Contents contents) { return Take(ThisThread().Bytes, n, contents); }
void Keep(std::vector<float>&& buffer) { Give(ThisThread().Floats, std::move(buffer)); }
void Keep(std::vector<uint8_t>&& buffer) { Give(ThisThread().Bytes, std::move(buffer)); }

}  // namespace zamo::ScratchBuffers
