/*
 * Tests event subscription, emission and removal, including handlers that change the list while it
 * is being emitted, subscriptions that outlive the event, and several threads at once. The global
 * operator new is replaced for the whole test program, so that one test can compare the allocation
 * count before and after a run of emits.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Event.h"

// Counts the allocations of the calling thread, to show that raising an
// event allocates nothing.
namespace {
// One counter per thread needs no locking in operator new, and allocations on other threads cannot
// disturb a measurement.
thread_local size_t allocations = 0;
}  // namespace

// The replacement pair is malloc and free; GCC cannot see that once inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++allocations;
    // malloc(0) may return null, which would be taken for lack of memory, so at least one byte is
    // requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace zamo {
namespace {

TEST(Event, CallsHandlersInOrderUntilUnsubscribed) {
    Event<int> e;
    std::vector<std::string> calls;
    auto a = e.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    e.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    e(1);
    EXPECT_TRUE(e.Unsubscribe(a));
    EXPECT_FALSE(e.Unsubscribe(a));
    e(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST(Event, UnsubscribeDuringEmitSkipsTheRemovedHandler) {
    Event<> e;
    int secondCalls = 0, addedCalls = 0;
    // Captured by reference: the first handler is subscribed before this token exists and reads it
    // only when the event is raised.
    SubscriptionToken second = 0;
    e.Subscribe([&] {
        e.Unsubscribe(second);
        e.Subscribe([&] { ++addedCalls; });
    });
    second = e.Subscribe([&] { ++secondCalls; });
    e();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(addedCalls, 0);  // added during the emit: runs from the next one
    e();
    // The second emit adds one more handler, which again has to wait, so only the one added by the
    // first emit has run.
    EXPECT_EQ(addedCalls, 1);
}

TEST(Event, ScopedSubscriptionEndsWithItsScope) {
    Event<const std::string&> e;
    int calls = 0;
    {
        ScopedSubscription sub(e, [&](const std::string&) { ++calls; });
        e("x");
        // The subscription passes to the new object, so the handler runs once for "y", and
        // destroying both objects ends it once.
        ScopedSubscription moved = std::move(sub);
        e("y");
    }
    e("z");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(e.Count(), 0u);
}

TEST(Event, SubscriptionsMayOutliveTheirEvent) {
    ScopedSubscription scoped;
    std::function<void()> unsubscribe;
    {
        auto e = std::make_unique<Event<>>();
        scoped = ScopedSubscription(*e, [] {});
        SubscriptionToken token = e->Subscribe([] {});
        unsubscribe = e->Unsubscriber(token);
        auto again = e->Unsubscriber(token);
        again();
        EXPECT_EQ(e->Count(), 1u);
        again();  // a second call finds nothing and changes nothing
        EXPECT_EQ(e->Count(), 1u);
    }
    unsubscribe();  // the event is gone: nothing is touched
    scoped.Reset();
}

TEST(Event, EmitAllocatesNothing) {
    Event<std::string_view> e;
    size_t calls = 0;
    e.Subscribe([&](std::string_view name) { calls += name.size(); });
    e.Subscribe([&](std::string_view) { ++calls; });
    // Read after subscribing, since storing the handlers may itself allocate.
    const size_t before = allocations;
    for (int i = 0; i < 100; ++i) e("StatusMessage");
    EXPECT_EQ(allocations, before);
    // "StatusMessage" has 13 characters and the second handler adds 1, so 100 emits give 1400.
    EXPECT_EQ(calls, 1400u);
}

TEST(Event, ConcurrentSubscribeAndEmit) {
    Event<> e;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto token = e.Subscribe([&] { ++calls; });
                e();
                e.Unsubscribe(token);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(e.Count(), 0u);
    // Each emit reaches at least the emitting thread's own handler, 4 * 200 = 800 calls;
    // overlapping emits may also reach handlers of other threads, so there is no exact count.
    EXPECT_GE(calls.load(), 800);
}

}  // namespace
}  // namespace zamo
