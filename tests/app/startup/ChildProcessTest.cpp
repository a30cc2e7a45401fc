#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/QtTestApplication.h"
#include "core/Parallel.h"

namespace zamo {
namespace {

// A child process started while other threads run leaves this process as it
// was: it still starts threads, and the pool's workers see what this thread
// wrote before handing its work out.
TEST(ChildProcessTest, AProcessStartedBesideOtherThreadsLeavesThisOneItsThreads) {
    QtTestApplication::Ensure();
    std::atomic<bool> done{false};
    std::thread beside([&] {
        while (!done.load(std::memory_order_acquire)) std::this_thread::yield();
    });
    QProcess child;
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitCode(), 3);

    std::vector<int> rows(4096);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    std::vector<int> doubled(rows.size());
    {
        ScopedForceSerial parallel(false);
        ParallelFor(
            0, static_cast<int64_t>(rows.size()),
            [&](int64_t from, int64_t to) {
                for (int64_t i = from; i < to; ++i) doubled[i] = 2 * rows[i];
            },
            64);
    }
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(doubled[i], 2 * rows[i]) << i;
    done.store(true, std::memory_order_release);
    beside.join();
}

// The same in a process of its own under the thread sanitizer's default of
// refusing new threads after a fork of a multithreaded process (the tsan
// preset allows them, which would hide a parent mistaken for such a child).
TEST(ChildProcessTest, TheStartedProcessIsNotTakenForAForkOfThisOne) {
    QtTestApplication::Ensure();
    QProcess self;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TSAN_OPTIONS", environment.value("TSAN_OPTIONS") + " die_after_fork=1");
    self.setProcessEnvironment(environment);
    self.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ChildProcessTest.AProcessStartedBesideOtherThreadsLeavesThisOneItsThreads")});
    ASSERT_TRUE(self.waitForFinished(60000));
    const QByteArray output = self.readAllStandardOutput() + self.readAllStandardError();
    EXPECT_EQ(self.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(self.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
}  // namespace zamo
