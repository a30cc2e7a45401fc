/*
 * Takes the application from start to exit, first inside the test process and then as a child
 * process running the built executable, and checks how a saved window position is fitted to a
 * screen. Both full runs are judged by exit code and by lines in the diagnostics log, which lands
 * in the private folder set up for the test process. Nothing here runs a Qt event loop by itself,
 * so SpinUntil pumps events while a test waits.
 */
#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include "app/ApplicationRuntime.h"
#include "app/QtPlacementWindow.h"
#include "AppTestEnvironment.h"
#include "QtTestApplication.h"
#include "shell/EngineService.h"
#include "shell/FullscreenDiagnostics.h"

namespace zamo {
namespace {

// Exists for its initialiser, which sets the configuration and state folders during static
// initialisation, ahead of the test bodies.
const bool homeIsSet = !test::AppTestHome().empty();

// A file that cannot be opened reads as an empty string, so a log can be polled before it exists.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Fixture(const std::string& name) { return std::string(ZAMO_TEST_DATA_DIR) + "/" + name; }

// Handles events in slices of up to 10 ms. The condition is asked once more at the end, so one
// that comes true in the last slice still counts.
bool SpinUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(ApplicationRuntimeTest, StartsWithTheFileFromTheCommandLineAndEndsOnClose) {
    QtTestApplication::Ensure();
    // Declared outside the block so that it outlives the runtime, whose callback writes to it.
    std::optional<int> exitCode;
    {
        ApplicationRuntime runtime([&](int code) { exitCode = code; });
        // The missing second file must not keep the first from opening; it only shows in the
        // status message.
        runtime.Start({Fixture("app/red-3x2.png"), "/no/such/file.png"});
        ASSERT_NE(runtime.Window(), nullptr);
        EXPECT_TRUE(runtime.Window()->isVisible());
        MainViewModel& vm = runtime.ViewModel();
        ASSERT_EQ(vm.OpenDocuments().size(), 1u);
        EXPECT_EQ(vm.OpenDocuments()[0]->Engine()->CanvasWidth(), 3u);
        EXPECT_EQ(vm.Title(), "red-3x2.png @ 100%");
        EXPECT_EQ(vm.StatusMessage(), "File not found: /no/such/file.png");

        // The exit code arrives through the callback, possibly after further events, hence the
        // wait. The window object still exists afterwards and is merely hidden.
        runtime.RequestClose();
        ASSERT_TRUE(SpinUntil([&] { return exitCode.has_value(); }));
        EXPECT_EQ(*exitCode, 0);
        EXPECT_FALSE(runtime.Window()->isVisible());
    }
    const std::string log = ReadAll(*DiagnosticsLog::Process().LogPath());
    EXPECT_NE(log.find("App.OnFrameworkInitializationCompleted entered."), std::string::npos);
    EXPECT_NE(log.find("Desktop lifetime Exit raised. exitCode=0; mainWindowState=Normal"), std::string::npos);
}

// The real executable, started as a user would.
QProcess& StartZamo(QProcess& process, const QStringList& arguments) {
    // The child inherits this process's environment, including the private folders, so its log can
    // be found below. The offscreen platform lets it run without a display.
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
    StartZamo(version, {"--version"}).waitForFinished();
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_TRUE(version.readAllStandardOutput().startsWith("zamo 0.1.0 (build."));
    QProcess unknown;
    // An unknown option ends the program with code 2 and the usage text on standard error, even
    // though a file name follows it.
    StartZamo(unknown, {"--frobnicate", "a.png"}).waitForFinished();
    EXPECT_EQ(unknown.exitCode(), 2);
    EXPECT_TRUE(unknown.readAllStandardError().contains("usage: zamo"));
}

TEST(ZamoExecutableTest, StartsOpensAFileAndQuitsCleanlyOnTermination) {
    QtTestApplication::Ensure();
    // Any earlier log is removed first; otherwise the wait below could match an old line and send
    // the signal before this child is ready.
    const auto logPath = test::AppTestHome() / "state" / "Zamo" / "durv-fullscreen-debug.log";
    std::error_code ec;
    std::filesystem::remove(logPath, ec);
    QProcess zamo;
    StartZamo(zamo, {QString::fromStdString(Fixture("app/red-3x2.png"))});
    ASSERT_TRUE(SpinUntil([&] { return ReadAll(logPath).find("[wayland]") != std::string::npos; }, 20000))
        << zamo.readAllStandardError().toStdString();
    zamo.terminate();  // SIGTERM: the main window closes as if the user closed it
    ASSERT_TRUE(zamo.waitForFinished(20000));
    // A process killed by the signal would report CrashExit, so this shows that SIGTERM was
    // handled.
    EXPECT_EQ(zamo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zamo.exitCode(), 0);
    const std::string log = ReadAll(logPath);
    EXPECT_NE(log.find("Program.Main entered. args=["), std::string::npos);
    EXPECT_NE(log.find("Desktop lifetime Exit raised. exitCode=0"), std::string::npos);
    const QByteArray output = zamo.readAllStandardOutput() + zamo.readAllStandardError();
    EXPECT_NE(output.indexOf("[open] .png loaded"), -1) << output.toStdString();
}

TEST(QtPlacementWindowTest, APositionOnAMissingScreenLandsOnThePrimaryOne) {
    QtTestApplication::Ensure();
    QWidget window;
    QtPlacementWindow placement(window);
    const auto screens = placement.Screens();
    ASSERT_FALSE(screens.empty());
    const ScreenRect area = screens.front().WorkingArea;
    // The position lies 3000 past the right edge of the first screen. The window has to be moved
    // back and, if need be, shrunk.
    ASSERT_TRUE(WindowPlacementService::Apply(placement, {1, 1440, 900, area.X + area.Width + 3000, 0}));
    window.show();
    EXPECT_GE(window.x(), area.X);
    EXPECT_LE(window.x() + window.width(), area.X + area.Width);
    EXPECT_LE(window.width(), area.Width - 24) << "shrunk into the working area with its margins";
    // Capture yields a placement exactly when the window is at least 960 x 600, so the expected
    // result depends on the size the screen allowed.
    EXPECT_EQ(WindowPlacementService::Capture(placement).has_value(), window.width() >= 960 && window.height() >= 600);
}

}  // namespace
}  // namespace zamo
