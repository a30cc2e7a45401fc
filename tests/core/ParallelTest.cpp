#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/Parallel.h"

namespace zamo {
namespace {

TEST(Parallel, CoversTheRangeExactlyOnce) {
    std::vector<std::atomic<int>> hits(10000);
    ParallelFor(0, 10000, [&](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i) hits[static_cast<size_t>(i)]++;
    });
    for (const auto& h : hits) ASSERT_EQ(h.load(), 1);
    int calls = 0;
    ParallelFor(5, 5, [&](int64_t, int64_t) { ++calls; });
    ParallelFor(7, 3, [&](int64_t, int64_t) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(Parallel, ForceSerialRunsOneCallOnTheCallingThread) {
    ScopedForceSerial serial;
    EXPECT_TRUE(IsForceSerial());
    int calls = 0;
    std::thread::id where;
    ParallelFor(0, 1 << 20, [&](int64_t b, int64_t e) {
        ++calls;
        where = std::this_thread::get_id();
        EXPECT_EQ(b, 0);
        EXPECT_EQ(e, 1 << 20);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(Parallel, ScopedSwitchRestoresThePreviousSetting) {
    ASSERT_FALSE(IsForceSerial());
    {
        ScopedForceSerial serial;
        {
            ScopedForceSerial parallel(false);
            EXPECT_FALSE(IsForceSerial());
        }
        EXPECT_TRUE(IsForceSerial());
    }
    EXPECT_FALSE(IsForceSerial());
}

}  // namespace
}  // namespace zamo
