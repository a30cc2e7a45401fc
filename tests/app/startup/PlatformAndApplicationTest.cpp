/*
 * Checks how the choice of Qt back end reaches the process environment, and what becomes of an
 * exception thrown in an event handler. The first test feeds made-up variables to Configure and
 * reads back the real ones, which it saves beforehand and restores at the end. The second sends a
 * throwing object an event, then searches the diagnostics log.
 */
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/startup/PlatformSetup.h"
#include "shell/platform/FullscreenDiagnostics.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

const bool homeIsSet = !test::AppTestHome().empty();

// Returns a copy, because a later setenv or unsetenv may invalidate the pointer from getenv; unset
// gives nullopt, set but empty gives an empty string.
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(PlatformSetupTest, QtIsToldTheChosenBackEndUnlessTheUserChoseOne) {
    const auto savedPlatform = Variable("QT_QPA_PLATFORM");
    const auto savedGl = Variable("QT_XCB_GL_INTEGRATION");
    const struct {
        std::map<std::string, std::string, std::less<>> variables;
        std::optional<std::string> platform;
        std::optional<std::string> gl;
    } cases[] = {
        {{{"QT_QPA_PLATFORM", "offscreen"}, {"ZAMO_AVALONIA_BACKEND", "wayland"}}, std::nullopt, std::nullopt},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, "wayland;xcb", std::nullopt},
        {{{"XDG_SESSION_TYPE", "x11"}}, "xcb", std::nullopt},
        {{{"ZAMO_AVALONIA_BACKEND", "x11"}, {"ZAMO_AVALONIA_RENDER_MODE", "software"}}, "xcb", "none"},
        {{{"ZAMO_AVALONIA_BACKEND", "x11"}, {"ZAMO_AVALONIA_RENDER_MODE", "egl"}}, "xcb", "xcb_egl"},
    };
    for (const auto& c : cases) {
        ::unsetenv("QT_QPA_PLATFORM");
        ::unsetenv("QT_XCB_GL_INTEGRATION");
        test::FakeEnvironment environment;
        // Input comes from this fake while the results land in the process: in the first case only
        // the fake holds "offscreen", so nullopt means Configure wrote nothing.
        environment.Variables = c.variables;
        PlatformSetup::Configure(environment);
        EXPECT_EQ(Variable("QT_QPA_PLATFORM"), c.platform);
        EXPECT_EQ(Variable("QT_XCB_GL_INTEGRATION"), c.gl);
    }
    // Reached even when a case fails, since EXPECT does not leave the test.
    savedPlatform ? ::setenv("QT_QPA_PLATFORM", savedPlatform->c_str(), 1) : ::unsetenv("QT_QPA_PLATFORM");
    savedGl ? ::setenv("QT_XCB_GL_INTEGRATION", savedGl->c_str(), 1) : ::unsetenv("QT_XCB_GL_INTEGRATION");
}

class ThrowingObject final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("handler failed");
        return QObject::event(event);
    }
};

TEST(ZamoApplicationTest, AnExceptionFromAnEventHandlerIsLoggedAndStopsThere) {
    QtTestApplication::Ensure();
    ThrowingObject object;
    QEvent event(QEvent::User);
    // False is the result of an event nobody handled; an exception that escaped sendEvent would
    // fail the test here.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
    std::ifstream log(*DiagnosticsLog::Process().LogPath());
    const std::string text(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(text.find("Unhandled exception in an event handler; exception=handler failed"), std::string::npos);
}

}  // namespace
}  // namespace zamo
