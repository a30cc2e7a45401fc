/*
 * Exercises application start-up and shutdown at two levels: some tests build an
 * ApplicationRuntime inside the test process, others launch the built executable as a child, and
 * the last one checks window placement alone. The in-process tests call Start, wait with SpinUntil
 * for work that finishes later, and receive the exit code through the callback given to the
 * constructor. The diagnostics log on disk is shared evidence for both levels, so a test that
 * searches it deletes it before starting. An event filter on the application object captures what
 * was true at the main window's first paint.
 */
#include <chrono>
#include <fstream>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/platform/QtPlacementWindow.h"
#include "app/startup/ApplicationRuntime.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/main/EditorFeatures.h"
#include "shell/main/MainViewModel.h"
#include "shell/panels/HistogramViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/platform/AppPaths.h"
#include "shell/platform/FullscreenDiagnostics.h"
#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

// The initializer calls a function, so AppTestHome() runs during static initialization, ahead of
// the test bodies.
const bool homeIsSet = !test::AppTestHome().empty();

// A file that does not exist yet reads as an empty string, which lets the waits below poll a log
// before it has been created.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Fixture(const std::string& name) { return std::string(ZAMO_TEST_DATA_DIR) + "/" + name; }

// What the main window's first paint showed, and the histogram's pass count then.
class FirstPaintWatch final : public QObject {
public:
    // Keeps a reference, so the runtime has to outlive the watch; the tests declare the runtime
    // first. The watch sees nothing until it is installed on qApp.
    explicit FirstPaintWatch(ApplicationRuntime& runtime) : runtime_(runtime) {}
    std::optional<int> PassesAtFirstPaint;
    bool StartSurfaceAtFirstPaint = false;

protected:
    // An application-wide filter runs before the event reaches its target, so the values are taken
    // before the window paints. The empty optional works as a latch: once it is filled, later
    // paints are ignored. Returning false lets the event go on to the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Events can arrive while the runtime has no window yet, hence the null test before the
        // comparison.
        if (event->type() == QEvent::Paint && !PassesAtFirstPaint && runtime_.Window() &&
            watched == runtime_.Window()) {
            PassesAtFirstPaint = runtime_.ViewModel().Features().HistogramFeature().HistogramRecomputeCount;
            // Looked up by object name. A surface that does not exist counts as not shown, the
            // same as a hidden one.
            const auto* start = runtime_.Window()->findChild<QWidget*>(QStringLiteral("StartSurface"));
            StartSurfaceAtFirstPaint = start && start->isVisible();
        }
        return false;
    }

private:
    ApplicationRuntime& runtime_;
};

TEST(ApplicationRuntimeTest, StartsWithTheFileFromTheCommandLineAndEndsOnClose) {
    QtTestApplication::Ensure();
    std::optional<int> exitCode;
    // The old log is removed so that lines from an earlier test cannot satisfy the searches below.
    // The error_code overload keeps a missing file from throwing.
    const auto logPath = *DiagnosticsLog::Process().LogPath();
    std::error_code ec;
    std::filesystem::remove(logPath, ec);
    {
        ApplicationRuntime runtime([&](int code) { exitCode = code; });
        FirstPaintWatch watch(runtime);
        // Installed before Start, since a first paint during Start would otherwise be missed.
        qApp->installEventFilter(&watch);
        const auto damaged = test::AppTestHome() / "damaged.png";
        // The PNG signature followed by plain text: it looks like a PNG by name and first bytes,
        // yet cannot be decoded. The temporary stream closes at the end of the statement, so the
        // content is on disk before Start.
        std::ofstream(damaged) << "\x89PNG\r\n\x1a\n not really";
        // The missing file comes first here but is reported last: the expected messages are the
        // opened picture, the damaged file, then the path not found.
        runtime.Start({"/no/such/file.png", Fixture("app/red-3x2.png"), damaged.string()});
        ASSERT_NE(runtime.Window(), nullptr);
        EXPECT_TRUE(runtime.Window()->isVisible());
        MainViewModel& vm = runtime.ViewModel();
        // The files open once the window is up, one after the other.
        EXPECT_TRUE(vm.Tabs().OpenDocuments().empty());
        std::vector<std::string> statuses;
        const ScopedSubscription follow(vm.PropertyChanged, [&](std::string_view name) {
            if (name == "StatusMessage") statuses.push_back(vm.StatusMessage());
        });
        ASSERT_TRUE(SpinUntil([&] { return runtime.Opening().IsCompleted(); }));
        qApp->removeEventFilter(&watch);
        // Whether or not the picture had arrived by the window's first
        // paint, that paint showed no start surface.
        ASSERT_TRUE(watch.PassesAtFirstPaint.has_value());
        EXPECT_FALSE(watch.StartSurfaceAtFirstPaint);
        ASSERT_EQ(vm.Tabs().OpenDocuments().size(), 1u);
        EXPECT_EQ(vm.Tabs().OpenDocuments()[0]->Engine()->CanvasWidth(), 3u);
        EXPECT_TRUE(vm.Title().starts_with("red-3x2.png @ ")) << vm.Title();
        EXPECT_EQ(vm.Features().LayersFeature().Layers().size(), 1u);
        // An exact count, so an additional or repeated status message fails the test, and the
        // indexing below stays in range.
        ASSERT_EQ(statuses.size(), 3u);
        EXPECT_EQ(statuses[0], "Opened red-3x2.png");
        EXPECT_TRUE(statuses[1].starts_with("Open failed: " + damaged.string() + ": ")) << statuses[1];
        EXPECT_EQ(statuses[2], "File not found: /no/such/file.png");
        // The start's first frame is the one that shows the picture.
        EXPECT_TRUE(
            SpinUntil([&] { return ReadAll(logPath).find("[startup] first frame painted") != std::string::npos; }));

        runtime.RequestClose();
        // The exit code arrives through the callback some time after RequestClose, so it is waited
        // for before it is read.
        ASSERT_TRUE(SpinUntil([&] { return exitCode.has_value(); }));
        EXPECT_EQ(*exitCode, 0);
        EXPECT_FALSE(runtime.Window()->isVisible());
    }
    // Read after the block has destroyed the runtime, so lines written during its teardown are
    // included.
    const std::string log = ReadAll(logPath);
    EXPECT_NE(log.find("App.OnFrameworkInitializationCompleted entered."), std::string::npos);
    EXPECT_NE(log.find("Desktop lifetime Exit raised. exitCode=0; mainWindowState=Normal"), std::string::npos);
}

// A recent-files list that cannot be read is kept aside at start and
// reported with the other settings files, not left unsaid.
TEST(ApplicationRuntimeTest, ADamagedRecentFilesListIsKeptAsideAndReported) {
    // A failed ASSERT returns from the test, here before the damaged list is written into the
    // configuration folder.
    ASSERT_FALSE(test::AppTestHome().empty());
    QtTestApplication::Ensure();
    // The list in the configuration folder, as a start finds it, whatever
    // store the tests before this one in the process left in use.
    const std::shared_ptr<ISettingsStore> before = SettingsStoreHost::Current();
    SettingsStoreHost::SetCurrent(SettingsStoreHost::FileStore());
    // The destructor puts the earlier store back on every way out, including the early return of a
    // failed ASSERT. The runtime lives in an inner block, so it is gone before the store changes
    // back.
    const struct Restore {
        std::shared_ptr<ISettingsStore> Store;
        ~Restore() { SettingsStoreHost::SetCurrent(Store); }
    } restore{before};
    const std::optional<std::filesystem::path> list = AppPaths::Process().GetConfigFile("recent-files.json");
    ASSERT_TRUE(list);
    // JSON cut off after a key, so it cannot be parsed.
    std::ofstream(*list) << "[{\"Path\": ";
    // Drains notices left by earlier tests, so the check after Start concerns this start alone.
    SettingsRecovery::TakeNotices();
    std::optional<int> exitCode;
    {
        ApplicationRuntime runtime([&](int code) { exitCode = code; });
        runtime.Start({});
        ASSERT_NE(runtime.Window(), nullptr);
        EXPECT_TRUE(SettingsRecovery::TakeNotices().empty()) << "every notice was shown";
        EXPECT_TRUE(runtime.ViewModel().Features().RecentFilesFeature().Items().empty());
        runtime.RequestClose();
        ASSERT_TRUE(SpinUntil([&] { return exitCode.has_value(); }));
    }
    size_t kept = 0;
    // Each match adds one, since true converts to 1. Only the start of the name is compared,
    // whatever follows the last hyphen.
    for (const auto& entry : std::filesystem::directory_iterator(list->parent_path()))
        kept += entry.path().filename().string().starts_with("recent-files.json.unreadable-");
    EXPECT_EQ(kept, 1u);
}

TEST(ApplicationRuntimeTest, TheHistogramReadsTheOpenedPictureOnceAfterTheFirstFrame) {
    QtTestApplication::Ensure();
    ApplicationRuntime runtime([](int) {});
    FirstPaintWatch watch(runtime);
    qApp->installEventFilter(&watch);
    runtime.Start({Fixture("app/red-3x2.png")});
    // The histogram is read for its panel alone: brought in front of the
    // panel tabbed over it.
    runtime.ViewModel().Features().DockFeature().ActivatePanel("Histogram");
    HistogramViewModel& histogram = runtime.ViewModel().Features().HistogramFeature();
    // A start-up that holds the thread past the throttle (a large picture's
    // decode) finds the histogram's timer overdue when the loop first turns.
    std::this_thread::sleep_for(std::chrono::milliseconds(HistogramViewModel::HistogramThrottleMilliseconds + 100));
    // Waits for the first pass; the watch has by then stored the count that stood at the first
    // paint.
    ASSERT_TRUE(SpinUntil([&] { return histogram.HistogramRecomputeCount > 0; }));
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(watch.PassesAtFirstPaint.has_value());
    EXPECT_EQ(*watch.PassesAtFirstPaint, 0) << "the frame is shown before the histogram reads the picture";
    // The picture is 3 x 2, hence 6 pixels. The two escaped bytes are the UTF-8 middle dot.
    EXPECT_EQ(histogram.HistogramStatsText(), "6 px \xC2\xB7 256 bins");
    histogram.SetHistogramChannel("Red");
    // Every pixel has red at 255, so the mean is 255, the deviation 0 and the range 255 to 255.
    // The literal is split because a hex escape takes in all hex digits after it: joined, the
    // final 255 would become part of the dash's last byte.
    EXPECT_EQ(histogram.HistogramStatsText(),
              "Mean 255.0 \xC2\xB7 Std 0.0 \xC2\xB7 255\xE2\x80\x93"
              "255");
    // Runs for more than two throttle periods, long enough for a second pass to show up. The
    // channel switch above falls before this wait, so the count of 1 also says that changing
    // channel needs no new pass.
    QElapsedTimer settle;
    settle.start();
    SpinUntil([&] { return settle.elapsed() > 2 * HistogramViewModel::HistogramThrottleMilliseconds; });
    EXPECT_EQ(histogram.HistogramRecomputeCount, 1) << "one pass for the opened picture";
}

TEST(ApplicationRuntimeTest, OutsideWaylandEveryOpenedWindowLogsTheSkippedApplicationId) {
    QtTestApplication::Ensure();
    ::setenv("XDG_SESSION_TYPE", "x11", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    const auto logPath = *DiagnosticsLog::Process().LogPath();
    std::error_code ec;
    std::filesystem::remove(logPath, ec);
    ApplicationRuntime runtime([](int) {});
    runtime.Start({});
    QWidget floating;
    floating.setWindowTitle("Floating panel");
    floating.show();
    // A widget with a parent is not a window of its own, so showing it must add no log line.
    QWidget child(&floating);
    child.show();
    QCoreApplication::processEvents();
    const std::string log = ReadAll(logPath);
    size_t count = 0;
    // Restarts one character past the last hit, so the search moves forward and ends at npos.
    for (size_t at = log.find("[wayland] app_id skipped: session=x11"); at != std::string::npos;
         at = log.find("[wayland] app_id skipped: session=x11", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << "the main window twice, the floating window once, the child never\n" << log;
    EXPECT_EQ(runtime.ViewModel().Tabs().OpenDocuments().size(), 1u) << "no file: one empty document";
}

// The real executable, started as a user would.
QProcess& StartZamo(QProcess& process, const QStringList& arguments) {
    // A copy of this process's environment, including variables that earlier tests in the process
    // have set. The offscreen platform then lets the executable run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZAMO_EXECUTABLE), arguments);
    process.waitForStarted();
    return process;
}

TEST(ZamoExecutableTest, VersionAndUnknownOptionsNeedNoDisplay) {
    QtTestApplication::Ensure();
    QProcess version;
    // StartZamo returns the process it was given, which allows the wait to be chained.
    StartZamo(version, {"--version"}).waitForFinished();
    EXPECT_EQ(version.exitCode(), 0);
    // The label is the build's own, from the commit it was made from, not the clock's.
    const QString printed = QString::fromUtf8(version.readAllStandardOutput());
    // Anchored at both ends, so nothing else may be printed. The last field is a lowercase hex id
    // of at least seven digits, or the word unknown.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^zamo 0\\.1\\.0 \\(build\\.\\d+ \u00B7 \\d{4}-\\d{2}-\\d{2} "
                                                  "\\d{2}:\\d{2} UTC \u00B7 ([0-9a-f]{7,}|unknown)\\)\n$"))
                    .match(printed)
                    .hasMatch())
        << printed.toStdString();
    QProcess unknown;
    StartZamo(unknown, {"--frobnicate", "a.png"}).waitForFinished();
    EXPECT_EQ(unknown.exitCode(), 2);
    EXPECT_TRUE(unknown.readAllStandardError().contains("usage: zamo"));
}

TEST(ZamoExecutableTest, StartsOpensAFileAndQuitsCleanlyOnTermination) {
    QtTestApplication::Ensure();
    // The two logs sit in folders that differ only in case, Zamo and zamo, so the spelling matters
    // on a case-sensitive file system.
    const auto logPath = test::AppTestHome() / "state" / "Zamo" / "durv-fullscreen-debug.log";
    const auto openLogPath = test::AppTestHome() / "state" / "zamo" / "open.log";
    std::error_code ec;
    std::filesystem::remove(logPath, ec);
    std::filesystem::remove(openLogPath, ec);
    QProcess zamo;
    StartZamo(zamo, {QString::fromStdString(Fixture("app/red-3x2.png"))});
    // SIGTERM is held back until this line shows that start-up has got as far as the window. Sent
    // too early, it could end the process before the signal is handled.
    ASSERT_TRUE(SpinUntil([&] { return ReadAll(logPath).find("[wayland]") != std::string::npos; }, 20000))
        << zamo.readAllStandardError().toStdString();
    zamo.terminate();  // SIGTERM: the main window closes as if the user closed it
    ASSERT_TRUE(zamo.waitForFinished(20000));
    // QProcess reports CrashExit for a process killed by a signal, so NormalExit shows that
    // SIGTERM was turned into an ordinary close.
    EXPECT_EQ(zamo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zamo.exitCode(), 0);
    const std::string log = ReadAll(logPath);
    EXPECT_NE(log.find("Program.Main entered. args=["), std::string::npos);
    EXPECT_NE(log.find("Desktop lifetime Exit raised. exitCode=0"), std::string::npos);
    // The open is recorded in the private open log, and nothing of it goes to standard output.
    EXPECT_NE(ReadAll(openLogPath).find("[open] .png loaded"), std::string::npos) << ReadAll(openLogPath);
    const QByteArray output = zamo.readAllStandardOutput();
    EXPECT_EQ(output.indexOf("[open]"), -1) << output.toStdString();
}

TEST(ZamoExecutableTest, UnderWaylandTheWindowCarriesTheApplicationIdBeforeItIsMapped) {
    QtTestApplication::Ensure();
    // Wayland sockets live in XDG_RUNTIME_DIR. A temporary one keeps the fixed socket name from
    // colliding with another compositor, and the application gets the same directory through the
    // shared environment.
    QTemporaryDir runtimeDir;
    ASSERT_TRUE(runtimeDir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
    QProcess weston;
    weston.setProcessEnvironment(environment);
    weston.start("weston", {"--backend=headless-backend.so", "--socket=zamo-test", "--idle-time=0"});
    if (!weston.waitForStarted(5000)) GTEST_SKIP() << "weston cannot be started";
    // A started process has not necessarily opened its socket, so the socket file is awaited. The
    // state check covers a weston that has exited in the meantime.
    if (!SpinUntil([&] { return QFile::exists(runtimeDir.filePath("zamo-test")); }, 5000) ||
        weston.state() != QProcess::Running) {
        weston.kill();
        weston.waitForFinished();
        GTEST_SKIP() << "weston did not open its socket";
    }
    const auto logPath = test::AppTestHome() / "state" / "Zamo" / "durv-fullscreen-debug.log";
    const auto openLogPath = test::AppTestHome() / "state" / "zamo" / "open.log";
    std::error_code ec;
    std::filesystem::remove(logPath, ec);
    std::filesystem::remove(openLogPath, ec);
    environment.insert("WAYLAND_DISPLAY", "zamo-test");
    environment.insert("XDG_SESSION_TYPE", "wayland");
    // Makes libwayland print its protocol messages to standard error; the merged channels below
    // bring them into the one trace that is searched.
    environment.insert("WAYLAND_DEBUG", "1");
    // A platform set for the test process would otherwise override the choice of Wayland.
    environment.remove("QT_QPA_PLATFORM");
    QProcess zamo;
    zamo.setProcessEnvironment(environment);
    zamo.setProcessChannelMode(QProcess::MergedChannels);
    zamo.start(QStringLiteral(ZAMO_EXECUTABLE), {});
    // The result is kept and asserted later, so that both processes are stopped and the trace
    // collected before an assertion can leave the test.
    const bool painted =
        SpinUntil([&] { return ReadAll(logPath).find("[startup] first frame") != std::string::npos; }, 20000);
    zamo.terminate();
    zamo.waitForFinished(20000);
    weston.terminate();
    if (!weston.waitForFinished(5000)) weston.kill();
    const QByteArray trace = zamo.readAll();
    // Comes before the assertion on painting: without the plugin nothing is painted, and that is a
    // reason to skip, not to fail.
    if (trace.contains("Could not find the Qt platform plugin \"wayland\""))
        GTEST_SKIP() << "no Qt Wayland platform plugin";
    ASSERT_TRUE(painted) << trace.right(2000).toStdString();
    // Offsets in the trace stand for order in time: a smaller offset was printed earlier. If no
    // buffer was attached, firstAttach is -1 and the comparison below fails.
    const qsizetype appId = trace.indexOf("xdg_toplevel@");
    const qsizetype setAppId = trace.indexOf(".set_app_id(\"Zamo\")");
    const qsizetype firstAttach = trace.indexOf(".attach(");
    ASSERT_NE(appId, -1);
    ASSERT_NE(setAppId, -1);
    EXPECT_LT(setAppId, firstAttach) << "the id is set before the first buffer";
    EXPECT_FALSE(trace.contains("xdg_toplevel@") && trace.contains(".move(")) << "no position is asked for";
    EXPECT_NE(ReadAll(logPath).find("[wayland] app_id set to 'Zamo' before window mapping"), std::string::npos);
    EXPECT_EQ(zamo.exitCode(), 0);
}

TEST(QtPlacementWindowTest, APositionOnAMissingScreenLandsOnThePrimaryOne) {
    QtTestApplication::Ensure();
    QWidget window;
    QtPlacementWindow placement(window);
    const auto screens = placement.Screens();
    ASSERT_FALSE(screens.empty());
    const ScreenRect area = screens.front().WorkingArea;
    // The requested left edge lies 3000 beyond the right edge of the first screen: for an area
    // starting at 0 and 1920 wide, that is 4920.
    ASSERT_TRUE(WindowPlacementService::Apply(placement, {1, 1440, 900, area.X + area.Width + 3000, 0}));
    window.show();
    EXPECT_GE(window.x(), area.X);
    EXPECT_LE(window.x() + window.width(), area.X + area.Width);
    // With an area 800 wide, the requested 1440 must come down to 776 or less.
    EXPECT_LE(window.width(), area.Width - 24) << "shrunk into the working area with its margins";
    // Capture is expected to give a value only from 960 x 600 upwards, so the expectation follows
    // the size the screen allowed: a window shrunk to 776 wide yields none.
    EXPECT_EQ(WindowPlacementService::Capture(placement).has_value(), window.width() >= 960 && window.height() >= 600);
}

}  // namespace
}  // namespace zamo
