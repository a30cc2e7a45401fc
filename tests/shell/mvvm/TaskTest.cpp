/*
 * Checks timers, coroutine tasks, delays, cancellation and background work on a dispatcher whose
 * clock moves when the test advances it. A task runs on the caller's stack until it first has to
 * wait; after that its continuation runs while the test advances or pumps the dispatcher. The
 * small coroutines before each test record what ran, on which thread or with which error, through
 * references to the test's locals, so those locals must outlive the task.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/Errors.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/mvvm/Task.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

TEST(ManualUiDispatcher, TimersFireInDueOrderOnTheVirtualClock) {
    ManualUiDispatcher ui;
    std::vector<std::string> ticks;
    auto every100 = ui.CreateTimer([&] { ticks.push_back("100@" + std::to_string(ui.Now().count())); }, false);
    auto once250 = ui.CreateTimer([&] { ticks.push_back("250@" + std::to_string(ui.Now().count())); }, true);
    every100->Start(100ms);
    once250->Start(250ms);
    ui.Post([&] { ticks.push_back("posted"); });
    ui.AdvanceBy(300ms);
    // The posted call comes before the timers. The repeating timer is due at 100, 200 and 300 and
    // the single one at 250, so they interleave by due time, and a timer due exactly at the end of
    // the advance still fires.
    EXPECT_EQ(ticks, (std::vector<std::string>{"posted", "100@100", "100@200", "250@250", "100@300"}));
    EXPECT_FALSE(once250->IsActive());
    EXPECT_TRUE(every100->IsActive());
    every100->Stop();
    ui.AdvanceBy(1000ms);
    EXPECT_EQ(ticks.size(), 5u);
    // 300 ms plus 1000 ms: the clock moves on although no timer is active.
    EXPECT_EQ(ui.Now(), 1300ms);
}

Task<int> Twice(ManualUiDispatcher& ui, int value, std::vector<std::string>& log) {
    log.push_back("start");
    co_await Delay(ui, 50ms);
    log.push_back("after delay");
    co_return value * 2;
}

Task<int> Sum(ManualUiDispatcher& ui, std::vector<std::string>& log) {
    int a = co_await Twice(ui, 1, log);
    int b = co_await Twice(ui, 10, log);
    co_return a + b;
}

TEST(Task, RunsAtOnceUntilItsFirstAwaitAndResumesThroughTheDispatcher) {
    ManualUiDispatcher ui;
    std::vector<std::string> log;
    Task<int> sum = Sum(ui, log);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_FALSE(sum.IsCompleted());
    ui.AdvanceBy(50ms);
    // At 50 ms the first call logs "after delay" and returns 2; Sum then goes straight into the
    // second call, which logs "start" and waits again. That makes three entries.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_FALSE(sum.IsCompleted());
    ui.AdvanceBy(50ms);
    ASSERT_TRUE(sum.IsCompleted());
    // 1 * 2 plus 10 * 2.
    EXPECT_EQ(sum.Result(), 22);
}

Task<> Fails(ManualUiDispatcher& ui) {
    co_await Delay(ui, 10ms);
    throw InvalidOperationError("broken");
}

Task<std::string> Catches(ManualUiDispatcher& ui) {
    try {
        co_await Fails(ui);
    } catch (const InvalidOperationError& e) {
        co_return std::string("caught ") + e.what();
    }
    co_return std::string("not reached");
}

TEST(Task, FailuresTravelThroughAwaitsAndResult) {
    ManualUiDispatcher ui;
    Task<> failing = Fails(ui);
    Task<std::string> catching = Catches(ui);
    ui.AdvanceBy(10ms);
    EXPECT_TRUE(failing.IsFaulted());
    // Reading the result of a faulted task rethrows the exception that ended it.
    EXPECT_THROW(failing.Result(), InvalidOperationError);
    EXPECT_EQ(catching.Result(), "caught broken");
}

Task<> Waits(ManualUiDispatcher& ui, std::stop_token token, bool& cancelled) {
    try {
        co_await Delay(ui, 1000ms, token);
    } catch (const OperationCanceledError&) {
        cancelled = true;
    }
}

TEST(Task, DelayEndsEarlyWhenStopIsRequested) {
    ManualUiDispatcher ui;
    std::stop_source stop;
    bool cancelled = false;
    Task<> task = Waits(ui, stop.get_token(), cancelled);
    ui.AdvanceBy(10ms);
    // The join guarantees that the request was made before the next check, so an incomplete task
    // shows that the continuation did not run on the other thread.
    std::thread([&] { stop.request_stop(); }).join();  // from another thread: only posts
    EXPECT_FALSE(task.IsCompleted());
    ui.RunPending();
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(cancelled);
    ui.AdvanceBy(2000ms);  // the stopped timer does not resume anything

    bool cancelledBefore = false;
    Task<> late = Waits(ui, stop.get_token(), cancelledBefore);  // stop already requested
    // With the stop already requested the wait ends inside the call, without pumping the
    // dispatcher.
    EXPECT_TRUE(late.IsCompleted());
    EXPECT_TRUE(cancelledBefore);
}

Task<> InBackground(ManualUiDispatcher& ui, std::vector<bool>& onUi, int& result) {
    onUi.push_back(ui.IsUiThread());
    result = co_await RunInBackground(ui, [&ui, &onUi] {
        onUi.push_back(ui.IsUiThread());
        return 42;
    });
    onUi.push_back(ui.IsUiThread());
    co_await RunInBackground(ui, [] { throw IoError("disk"); });
}

TEST(Task, BackgroundWorkResumesOnTheUiThread) {
    ManualUiDispatcher ui;
    std::vector<bool> onUi;
    int result = 0;
    Task<> task = InBackground(ui, onUi, result);
    ASSERT_TRUE(ui.RunUntil([&] { return task.IsCompleted(); }));
    // Before the wait on the UI thread, the work itself on another one, and the continuation back
    // on the UI thread.
    EXPECT_EQ(onUi, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(result, 42);
    // The second piece of work throws on its background thread; the error crosses the await and
    // ends up in the task.
    EXPECT_THROW(task.Result(), IoError);
}

}  // namespace
}  // namespace zamo
