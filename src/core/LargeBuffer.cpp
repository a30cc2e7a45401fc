#include "core/LargeBuffer.h"

#include <sys/mman.h>

#include "core/Parallel.h"

namespace zamo {
namespace {

constexpr uintptr_t HugePageBytes = uintptr_t{2} << 20;
// Below this the huge pages inside the buffer would be few.
constexpr size_t LargeBytes = size_t{8} << 20;

// Asks for the whole huge pages of bytes at start before anything touches
// them; a refusal (no transparent huge pages here) just leaves the small
// ones. The pages are then faulted in on all cores, so the one thread that
// fills the buffer writes into memory that is there instead of waiting on the
// kernel for every page; where the system cannot populate pages ahead, the
// fill faults them in as before.
void PrepareLarge(const uint8_t* start, size_t bytes) {
    const auto from = reinterpret_cast<uintptr_t>(start);
    const uintptr_t first = (from + HugePageBytes - 1) & ~(HugePageBytes - 1);
    const uintptr_t end = (from + bytes) & ~(HugePageBytes - 1);
    if (end <= first) return;
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ParallelFor(0, static_cast<int64_t>((end - first) / HugePageBytes), [&](int64_t lo, int64_t hi) {
        ::madvise(reinterpret_cast<void*>(first + static_cast<uintptr_t>(lo) * HugePageBytes),
                  static_cast<size_t>(hi - lo) * HugePageBytes, MADV_POPULATE_WRITE);
    });
#endif
}

// An empty vector with room for bytes, prepared as above.
std::vector<uint8_t> Reserved(size_t bytes) {
    std::vector<uint8_t> buffer;
    buffer.reserve(bytes);
    PrepareLarge(buffer.data(), bytes);
    return buffer;
}

}  // namespace

std::vector<uint8_t> NewLargeBuffer(size_t bytes, uint8_t fill) {
    if (bytes < LargeBytes) return std::vector<uint8_t>(bytes, fill);
    std::vector<uint8_t> buffer = Reserved(bytes);
    buffer.resize(bytes, fill);
    return buffer;
}

std::vector<uint8_t> CopyLargeBuffer(std::span<const uint8_t> bytes) {
    if (bytes.size() < LargeBytes) return {bytes.begin(), bytes.end()};
    std::vector<uint8_t> buffer = Reserved(bytes.size());
    buffer.assign(bytes.begin(), bytes.end());
    return buffer;
}

std::unique_ptr<uint8_t[]> NewLargeBlock(size_t bytes) {
    auto block = std::make_unique_for_overwrite<uint8_t[]>(bytes);
    if (bytes >= LargeBytes) PrepareLarge(block.get(), bytes);
    return block;
}

}  // namespace zamo
