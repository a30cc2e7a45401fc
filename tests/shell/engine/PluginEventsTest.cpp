/*
 * Checks how PluginEvents delivers an event to its subscribers: in subscription order, past a
 * handler that throws, and with subscriptions added or disposed during a publish. The
 * subscriptions and the failure callback are reached through static calls and so are shared by the
 * whole process. That is why the tests use separate event names, dispose their handles and put the
 * callback back to null.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/Json.h"
#include "shell/engine/PluginEvents.h"

namespace zamo::test {
namespace {

const JsonValue kPayload = JsonValue::String("p");

TEST(PluginEventsTest, AFailingHandlerIsReportedAndTheNextOneStillRuns) {
    std::vector<std::string> calls;
    std::vector<std::string> failures;
    PluginEvents::SetHandlerFailed([&](std::string_view name, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            failures.push_back(std::string(name) + ": " + e.what());
        }
    });
    auto a = PluginEvents::Subscribe("t.fail", [&](const JsonValue&) {
        calls.push_back("a");
        throw std::runtime_error("bad handler");
    });
    auto b = PluginEvents::Subscribe("t.fail", [&](const JsonValue& p) { calls.push_back("b:" + p.GetString()); });
    PluginEvents::Publish("t.fail", kPayload);
    // The callback holds a reference to the local failures, so it must be cleared before this test
    // returns.
    PluginEvents::SetHandlerFailed(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b:p"}));
    EXPECT_EQ(failures, (std::vector<std::string>{"t.fail: bad handler"}));
    a->Dispose();
    b->Dispose();
}

TEST(PluginEventsTest, APublishCallsOnlyTheSubscriptionsLiveAtItsStartThatAreNotDisposedBeforeTheirTurn) {
    std::vector<std::string> calls;
    // The first handler uses both handles by reference. second is still null when that handler is
    // subscribed and must be set before the publish that disposes it.
    std::shared_ptr<PluginEventHandle> late, second;
    auto first = PluginEvents::Subscribe("t.order", [&](const JsonValue&) {
        calls.push_back("first");
        late = PluginEvents::Subscribe("t.order", [&](const JsonValue&) { calls.push_back("late"); });
        second->Dispose();
    });
    second = PluginEvents::Subscribe("t.order", [&](const JsonValue&) { calls.push_back("second"); });
    PluginEvents::Publish("t.order", kPayload);
    // first adds late and disposes second: late was not there when the publish began and second is
    // gone before its turn, so neither runs.
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    // Left alive, first would subscribe another late on the next publish and overwrite the handle
    // to the earlier one.
    first->Dispose();
    calls.clear();
    PluginEvents::Publish("t.order", kPayload);
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
    late->Dispose();
}

TEST(PluginEventsTest, DisposingTwiceRemovesOnceAndTheLastDisposalRemovesTheName) {
    int calls = 0;
    auto counter = [&](const JsonValue&) { ++calls; };
    auto a = PluginEvents::Subscribe("t.dispose", counter);
    auto b = PluginEvents::Subscribe("t.dispose", counter);
    PluginEvents::Publish("t.dispose", kPayload);
    EXPECT_EQ(calls, 2) << "the same handler subscribed twice runs twice";
    a->Dispose();
    // The repeat must not take b's subscription in place of a's, though both use the same handler.
    a->Dispose();
    EXPECT_EQ(PluginEvents::SubscriberCount("t.dispose"), 1u);
    b->Dispose();
    EXPECT_EQ(PluginEvents::SubscriberCount("t.dispose"), 0u);
    PluginEvents::Publish("t.dispose", kPayload);
    EXPECT_EQ(calls, 2);
}

TEST(PluginEventsTest, NamesCompareExactlyAndRefusedSubscriptionsShareOneEmptyHandle) {
    int calls = 0;
    auto upper = PluginEvents::Subscribe("Undo", [&](const JsonValue&) { ++calls; });
    PluginEvents::Publish("undo", kPayload);
    PluginEvents::Publish("", kPayload);
    EXPECT_EQ(calls, 0);
    const auto noName = PluginEvents::Subscribe("", [](const JsonValue&) {});
    const auto noHandler = PluginEvents::Subscribe("x", nullptr);
    EXPECT_EQ(noName, noHandler);
    // Refused callers share this handle, so disposing it must do no harm.
    noName->Dispose();
    EXPECT_EQ(PluginEvents::SubscriberCount("x"), 0u);
    upper->Dispose();
}

TEST(PluginEventsTest, PublishingSubscribingAndDisposingFromFourThreadsAtOnceIsSafe) {
    std::atomic<int> delivered = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                auto handle = PluginEvents::Subscribe("t.stress", [&](const JsonValue&) { ++delivered; });
                PluginEvents::Publish("t.stress", JsonValue::Number(std::to_string(t)));
                handle->Dispose();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // 4 threads x 2000 rounds make 8000 publishes; the total goes higher when a publish also
    // reaches another thread's live subscription.
    EXPECT_GE(delivered.load(), 8000) << "each publish reaches at least its own thread's subscription";
    EXPECT_EQ(PluginEvents::SubscriberCount("t.stress"), 0u);
}

}  // namespace
}  // namespace zamo::test
