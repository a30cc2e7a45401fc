#include "core/WarmHeap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace zamo {
namespace {

long ThreadMinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The first buffers of the thread that asked, a history entry's size each,
// come from pages already in memory, even after a buffer too large for the
// warm block (a selection's mask) was taken meanwhile.
TEST(WarmHeap, FirstBuffersOfTheThreadFaultNoPage) {
    if (!KeepsHeapWarm) GTEST_SKIP() << "kept warm only with glibc's own allocator";
    KeepHeapWarm();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!HeapWarmed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(HeapWarmed());
    // A second call touches nothing more.
    KeepHeapWarm();

    const std::vector<uint8_t> mask(size_t{12} << 20, 1);
    std::vector<std::vector<uint8_t>> entries;
    entries.reserve(64);
    // The allocation's own code runs once before the count.
    { const std::vector<uint8_t> first(16384); }
    const long before = ThreadMinorFaults();
    // A quarter of the warm bytes, as entries kept by a history.
    for (size_t kept = 0; kept < WarmHeapBytes / 4; kept += 16384) entries.emplace_back(16384, uint8_t{7});
    EXPECT_EQ(ThreadMinorFaults() - before, 0);
    EXPECT_EQ(mask[mask.size() - 1], 1);
}

}  // namespace
}  // namespace zamo
