#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/Parallel.h"
#include "core/PoolWork.h"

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

// Plain memory that the pool's threads write is read by the caller once the
// loop returns; under the tsan preset this shows that the hand-over is seen.
TEST(Parallel, TheCallerSeesThePoolsWrites) {
    const size_t rowBytes = 16384, rows = 256;
    std::vector<uint8_t> rowsOut(rowBytes * rows), copy(rowBytes * rows);
    for (int round = 0; round < 4; ++round) {
        ParallelFor(
            0, static_cast<int64_t>(rows),
            [&](int64_t b, int64_t e) {
                std::vector<uint8_t> scratch(rowBytes);
                for (int64_t y = b; y < e; ++y) {
                    for (size_t x = 0; x < rowBytes; ++x) scratch[x] = static_cast<uint8_t>(x + y + round);
                    std::memcpy(&rowsOut[static_cast<size_t>(y) * rowBytes], scratch.data(), rowBytes);
                }
            },
            4);
        std::memcpy(copy.data(), rowsOut.data(), copy.size());
        ASSERT_EQ(copy[rowBytes * 7 + 5], static_cast<uint8_t>(5 + 7 + round));
    }
}

// A piece that throws stops the loop and its exception reaches the caller,
// which then frees what the other pieces were reading; under the tsan preset
// this shows that the hand-over is seen on that path as well.
TEST(Parallel, TheCallerFreesWhatThePiecesReadAfterOneThrows) {
    const ScopedForceSerial scope(false);
    constexpr int64_t count = 256, failing = 40;
    const auto readAll = [](const std::vector<int64_t>& values) {
        int64_t sum = 0;
        for (const int64_t v : values) sum += v;
        return sum;
    };
    for (const bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "ordered" : "for");
        auto values = std::make_unique<std::vector<int64_t>>(4096, 1);
        std::atomic<int64_t> sums{0};
        try {
            if (ordered)
                ParallelOrdered(
                    count, 8, [&](int64_t) { sums.fetch_add(readAll(*values)); },
                    [&](int64_t i) {
                        if (i == failing) throw std::runtime_error("take failed");
                    });
            else
                ParallelFor(
                    0, count,
                    [&](int64_t b, int64_t) {
                        if (b == failing) throw std::runtime_error("piece failed");
                        sums.fetch_add(readAll(*values));
                    },
                    1);
            ADD_FAILURE() << "the exception did not reach the caller";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), ordered ? "take failed" : "piece failed");
        }
        values.reset();
    }
}

// Work runs on the pool; every item is taken once, in order, one at a time,
// and an item's slot in a ring of inFlight is never reused before it is taken.
TEST(Parallel, OrderedItemsAreTakenInOrderWithinTheirRing) {
    for (const bool serial : {false, true}) {
        const ScopedForceSerial scope(serial);
        constexpr int64_t count = 2000, inFlight = 7;
        std::vector<int64_t> ring(inFlight, -1);
        std::vector<int64_t> taken;
        std::atomic<int> taking{0};
        ParallelOrdered(
            count, inFlight,
            [&](int64_t i) {
                int64_t& slot = ring[static_cast<size_t>(i % inFlight)];
                EXPECT_EQ(slot, i < inFlight ? -1 : i - inFlight) << i;
                volatile uint64_t spin = 0;
                for (int64_t k = 0; k < (i * 7919) % 500; ++k) spin = spin + static_cast<uint64_t>(k);
                slot = i;
            },
            [&](int64_t i) {
                EXPECT_EQ(taking.fetch_add(1), 0);
                EXPECT_EQ(ring[static_cast<size_t>(i % inFlight)], i);
                taken.push_back(i);
                taking.fetch_sub(1);
            });
        ASSERT_EQ(taken.size(), static_cast<size_t>(count)) << serial;
        for (int64_t i = 0; i < count; ++i) ASSERT_EQ(taken[static_cast<size_t>(i)], i) << serial;
    }
    int calls = 0;
    ParallelOrdered(
        0, 4, [&](int64_t) { ++calls; }, [&](int64_t) { ++calls; });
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

// Work someone waits to see goes ahead of background work: with every pool
// thread held and background jobs queued behind, work queued first runs
// before that queue has drained (in the queue's order it would run last).
TEST(PoolWork, WorkQueuedFirstRunsAheadOfQueuedBackgroundWork) {
    constexpr int kBackground = 64;
    const int holders = CoreCount() + 1;
    std::atomic<bool> release{false};
    std::atomic<int> background{0}, finished{0};
    std::atomic<int> firstAfter{-1};
    for (int i = 0; i < holders; ++i)
        RunOnPool([&] {
            while (!release.load()) std::this_thread::yield();
            finished.fetch_add(1);
        });
    for (int i = 0; i < kBackground; ++i)
        RunOnPool([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
            while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
            background.fetch_add(1);
            finished.fetch_add(1);
        });
    RunOnPoolFirst([&] {
        firstAfter.store(background.load());
        finished.fetch_add(1);
    });
    release.store(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (finished.load() < holders + kBackground + 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(finished.load(), holders + kBackground + 1) << "everything runs";
    EXPECT_GE(firstAfter.load(), 0);
    EXPECT_LT(firstAfter.load(), kBackground / 4);
}

#if defined(__SANITIZE_THREAD__)
// Waits (a while at most) until two callers are here, then writes the shared
// int with nothing to order the two writes: a race the sanitizer must see.
void MeetThenWrite(std::atomic<int>& arrived, int& shared) {
    arrived.fetch_add(1, std::memory_order_relaxed);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (arrived.load(std::memory_order_relaxed) < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    shared += 1;
}

// The preset's suppressions hide what oneTBB does, never our own code under
// it: two loop bodies, or work handed to the pool and its caller, that write
// the same memory at once are reported.
TEST(ParallelSanitizer, RacesInOurCodeOnThePoolAreReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int shared = 0;
            std::atomic<int> arrived{0};
            ParallelFor(0, 2, [&](int64_t, int64_t) { MeetThenWrite(arrived, shared); });
            std::exit(0);
        },
        testing::ExitedWithCode(66), "ThreadSanitizer: data race");
    EXPECT_EXIT(
        {
            int shared = 0;
            std::atomic<int> arrived{0};
            std::atomic<bool> done{false};
            RunOnPool([&] {
                MeetThenWrite(arrived, shared);
                done.store(true, std::memory_order_relaxed);
            });
            MeetThenWrite(arrived, shared);
            while (!done.load(std::memory_order_relaxed)) std::this_thread::yield();
            std::exit(0);
        },
        testing::ExitedWithCode(66), "ThreadSanitizer: data race");
}
#endif

}  // namespace
}  // namespace zamo
