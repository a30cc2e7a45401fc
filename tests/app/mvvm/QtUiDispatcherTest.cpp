/*
 * Checks a dispatcher that hands work to the UI thread through Qt's event loop, both as posted
 * calls and as timer ticks. Each test makes sure the application object exists, builds its
 * dispatcher, posts or starts something, and then turns the loop itself, because posted work waits
 * until the loop runs. The cases cover order across threads, exceptions, timer lifetime and a
 * context object that goes away.
 */
#include <atomic>
#include <stdexcept>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/mvvm/QtUiDispatcher.h"

namespace zamo {
namespace {

TEST(QtUiDispatcherTest, WorkPostedFromAnotherThreadRunsOnTheUiThreadInOrder) {
    QtTestApplication::Ensure();
    QtUiDispatcher dispatcher;
    EXPECT_TRUE(dispatcher.IsUiThread());
    std::vector<int> order;
    // Starts true, so the check after the join fails unless the worker really stored false.
    std::atomic<bool> workerSawUiThread{true};
    QThread* uiThread = QThread::currentThread();
    std::thread worker([&] {
        workerSawUiThread = dispatcher.IsUiThread();
        for (int i = 0; i < 3; ++i)
            dispatcher.Post([&order, i, uiThread] {
                EXPECT_EQ(QThread::currentThread(), uiThread);
                order.push_back(i);
            });
    });
    // Joining first means all three posts are queued before the loop turns. The vector needs no
    // lock, since the posted lambdas and the checks run on this thread.
    worker.join();
    EXPECT_FALSE(workerSawUiThread);
    EXPECT_TRUE(order.empty()) << "posted work waits for the event loop";
    ASSERT_TRUE(SpinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(QtUiDispatcherTest, FailuresOfPostedWorkAndTicksReachTheHandlerNotQt) {
    QtTestApplication::Ensure();
    QtUiDispatcher dispatcher;
    std::vector<std::string> failures;
    dispatcher.SetFailureHandler([&](std::string_view message) { failures.emplace_back(message); });
    dispatcher.Post([] { throw std::runtime_error("posted failed"); });
    auto timer = dispatcher.CreateTimer([] { throw std::runtime_error("tick failed"); }, true);
    timer->Start(std::chrono::milliseconds(1));
    ASSERT_TRUE(SpinUntil([&] { return failures.size() == 2; }));
    EXPECT_EQ(failures, (std::vector<std::string>{"posted failed", "tick failed"}));
}

TEST(QtUiDispatcherTest, TimersRepeatOrFireOnceAndMayBeDestroyedInTheirOwnTick) {
    QtTestApplication::Ensure();
    QtUiDispatcher dispatcher;
    int repeating = 0;
    int once = 0;
    auto repeat = dispatcher.CreateTimer([&] { ++repeating; }, false);
    auto single = dispatcher.CreateTimer([&] { ++once; }, true);
    EXPECT_FALSE(repeat->IsActive());
    repeat->Start(std::chrono::milliseconds(1));
    single->Start(std::chrono::milliseconds(1));
    ASSERT_TRUE(SpinUntil([&] { return repeating >= 3; }));
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->IsActive());
    EXPECT_TRUE(repeat->IsActive());
    repeat->Stop();
    EXPECT_FALSE(repeat->IsActive());

    std::unique_ptr<IUiTimer> selfDestroying;
    int ticks = 0;
    selfDestroying = dispatcher.CreateTimer(
        [&] {
            ++ticks;
            // Destroys the timer from inside its own callback, so nothing captured is touched
            // after this line.
            selfDestroying.reset();
        },
        false);
    selfDestroying->Start(std::chrono::milliseconds(1));
    ASSERT_TRUE(SpinUntil([&] { return !selfDestroying; }));
    SpinUntil([] { return false; }, 50);  // no tick after the timer is gone
    EXPECT_EQ(ticks, 1);
}

TEST(QtUiDispatcherTest, WorkPostedAfterItsContextIsGoneIsDropped) {
    QtTestApplication::Ensure();
    auto* context = new QObject;
    QtUiDispatcher dispatcher(context);
    bool ran = false;
    dispatcher.Post([&] { ran = true; });
    // One post is still queued when the context dies and another follows it. Both set the same
    // flag, so a single check proves that neither ran.
    delete context;
    dispatcher.Post([&] { ran = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(dispatcher.IsUiThread());
}

}  // namespace
}  // namespace zamo
