/*
 * Tests the choices made while the process starts, namely the display backend, the rendering modes
 * and whether it runs under WSL, together with the build label and the diagnostics log. The
 * choices read an environment passed in as an argument, so each case fills a FakeEnvironment and
 * the real variables play no part. A ZAMO_ variable hides its older DURV_ counterpart even when it
 * is empty. The log tests write real files in a temporary folder and read them back.
 */
#include <regex>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "shell/platform/BuildInfo.h"
#include "shell/platform/FullscreenDiagnostics.h"
#include "shell/startup/Program.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

using Program::DisplayBackend;
using Program::Win32RenderingMode;
using Program::X11RenderingMode;

// WSL is passed as a plain flag, so the backend rules are tested apart from how WSL is detected.
// The map type, with its std::less<>, has to match FakeEnvironment's, because the whole map is
// assigned to it.
struct BackendCase {
    const char* name;
    std::map<std::string, std::string, std::less<>> variables;
    bool wsl;
    DisplayBackend expected;
};

TEST(ProgramTest, BackendFollowsTheOverrideThenWslThenTheSession) {
    // The override is trimmed and compared without regard to case, so " Wayland " counts; the
    // session type ignores case but is not trimmed. An unknown override does not mean X11: with
    // "mir" the choice moves on, and WAYLAND_DISPLAY, which counts even when empty, gives Wayland.
    const BackendCase cases[] = {
        {"override wins over WSL", {{"ZAMO_AVALONIA_BACKEND", " Wayland "}}, true, DisplayBackend::Wayland},
        {"x11 override wins over a Wayland display",
         {{"ZAMO_AVALONIA_BACKEND", "x11"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         false,
         DisplayBackend::X11},
        {"an empty override hides the legacy variable",
         {{"ZAMO_AVALONIA_BACKEND", ""}, {"DURV_AVALONIA_BACKEND", "wayland"}},
         false,
         DisplayBackend::X11},
        {"the legacy variable when the new one is unset",
         {{"DURV_AVALONIA_BACKEND", "WAYLAND"}},
         false,
         DisplayBackend::Wayland},
        {"an unknown override is ignored",
         {{"ZAMO_AVALONIA_BACKEND", "mir"}, {"WAYLAND_DISPLAY", ""}},
         false,
         DisplayBackend::Wayland},
        {"WSL beats a Wayland session", {{"XDG_SESSION_TYPE", "wayland"}}, true, DisplayBackend::X11},
        {"a Wayland session", {{"XDG_SESSION_TYPE", "Wayland"}}, false, DisplayBackend::Wayland},
        {"the session type is not trimmed", {{"XDG_SESSION_TYPE", " wayland"}}, false, DisplayBackend::X11},
        {"an empty Wayland display counts", {{"WAYLAND_DISPLAY", ""}}, false, DisplayBackend::Wayland},
        {"nothing set", {}, false, DisplayBackend::X11},
    };
    for (const auto& c : cases) {
        test::FakeEnvironment environment;
        environment.Variables = c.variables;
        // The case's name goes into the message, since the line number is the same for every case.
        EXPECT_EQ(Program::SelectDisplayBackend(environment, c.wsl), c.expected) << c.name;
    }
}

TEST(ProgramTest, RenderModesFollowTheVariableForEachPlatform) {
    using X = X11RenderingMode;
    using W = Win32RenderingMode;
    // The lists are compared with their order, so swapping two modes fails as well as losing one.
    const std::vector<X> x11Default{X::Glx, X::Egl, X::Software};
    const std::vector<W> win32Default{W::AngleEgl, W::Wgl, W::Software};
    // Each platform knows its own names. "egl" works on both but selects AngleEgl on Windows;
    // "angle" means nothing to X11, which keeps its default list, and "glx" means nothing to
    // Windows.
    const struct {
        std::optional<std::string> value;
        std::vector<X> x11;
        std::vector<W> win32;
    } cases[] = {
        {"software", {X::Software}, {W::Software}},
        {" EGL ", {X::Egl}, {W::AngleEgl}},
        {"ANGLE", x11Default, {W::AngleEgl}},
        {"glx", {X::Glx}, win32Default},
        {"wgl", x11Default, {W::Wgl}},
        {"vulkan", x11Default, win32Default},
        {"", x11Default, win32Default},
        {std::nullopt, x11Default, win32Default},
    };
    for (const auto& c : cases) {
        test::FakeEnvironment environment;
        if (c.value) environment.Variables["ZAMO_AVALONIA_RENDER_MODE"] = *c.value;
        environment.Variables["DURV_AVALONIA_RENDER_MODE"] = "software";  // hidden whenever the new one is set
        // With "software" left in the older variable, an empty or unknown new value that fell
        // through to it would show up as a list of software alone. The unset case needs both
        // variables gone to reach the defaults.
        if (!c.value) environment.Variables.erase("DURV_AVALONIA_RENDER_MODE");
        EXPECT_EQ(Program::SelectX11RenderingModes(environment), c.x11) << c.value.value_or("(unset)");
        EXPECT_EQ(Program::SelectWin32RenderingModes(environment), c.win32) << c.value.value_or("(unset)");
    }
}

TEST(ProgramTest, WslIsTheDistroVariableOrAMicrosoftKernel) {
    test::TempFolder folder;
    test::FakeEnvironment environment;
    const auto release = folder.Path() / "osrelease";
    // The release file has not been written yet; a file that cannot be read counts as "not WSL"
    // and is no error.
    EXPECT_FALSE(Program::IsWsl(environment, release)) << "an unreadable release file";
    test::WriteText(release, "5.15.90.1-Microsoft-standard-WSL2\n");
    EXPECT_TRUE(Program::IsWsl(environment, release));
    test::WriteText(release, "6.1.0-18-amd64\n");
    EXPECT_FALSE(Program::IsWsl(environment, release));
    // The distro variable counts by being set, even to nothing, and it decides alone: the release
    // file still names an ordinary kernel.
    environment.Variables["WSL_DISTRO_NAME"] = "";
    EXPECT_TRUE(Program::IsWsl(environment, release));
}

TEST(BuildInfoTest, IdsCountTenMinuteStepsSince2026AndLabelTheirDate) {
    using namespace std::chrono;
    const auto at = [](int64_t unixSeconds) { return system_clock::time_point(seconds(unixSeconds)); };
    // This moment lies in 2001, before the epoch, and gives 0 and not a negative id.
    EXPECT_EQ(BuildInfo::BuildId(at(1'000'000'000)), 0);
    EXPECT_EQ(BuildInfo::BuildId(at(BuildInfo::ProjectEpochUnixSeconds)), 0);
    // One second short of step 1235, so the division has to round down to 1234.
    EXPECT_EQ(BuildInfo::BuildId(at(BuildInfo::ProjectEpochUnixSeconds + 1234 * 600 + 599)), 1234);
    // 1234 steps of ten minutes are 12340 minutes: 8 days (11520) and 820 minutes, hence 9 January
    // at 13:40.
    EXPECT_EQ(BuildInfo::FormatBuildLabel(1234), "build.1234 \u00B7 2026-01-09 13:40 UTC");
    EXPECT_EQ(BuildInfo::FormatBuildLabel(0), "build.0 \u00B7 2026-01-01 00:00 UTC");
    EXPECT_THROW(BuildInfo::BuildDateUtc(-1), OverflowError);
    // Times 600 seconds this would be about six times the largest 64-bit value, so it has to be
    // refused instead of wrapping round.
    EXPECT_THROW(BuildInfo::BuildDateUtc(INT64_MAX / 100), OverflowError);
}

TEST(DiagnosticsLogTest, EntriesAreTimeStampedAppendedAndMasked) {
    test::TempFolder folder;
    const auto path = folder.Path() / "state" / "Zamo" / std::string(DiagnosticsLog::FileName);
    // Neither "state" nor "Zamo" exists yet; the first entry has to create both.
    DiagnosticsLog log(path);
    log.Write("Program.Main entered. args=[a.png]");
    // The key's value is masked up to the "&", so the parameter after it stays readable, while the
    // Authorization header loses its scheme along with the token. The true argument adds the stack
    // trace checked below.
    log.Write("GET https://example.test/v1/models?key=AIzaSecret123&alt=json failed; Authorization: Bearer sk-abc",
              true);
    const std::string text = test::ReadText(path);
    // Group 1 is the message, after a time with seven decimals, the fixed offset +00:00 and the
    // process id.
    const std::regex line(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}\+00:00 pid=\d+ (.*)$)");
    std::istringstream lines(text);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(first, match, line)) << first;
    EXPECT_EQ(match[1], "Program.Main entered. args=[a.png]");
    ASSERT_TRUE(std::regex_match(second, match, line)) << second;
    EXPECT_EQ(match[1], "GET https://example.test/v1/models?key=***&alt=json failed; Authorization: ***");
    EXPECT_NE(text.find("   at "), std::string::npos) << "the stack trace follows the second entry";
    // Searches the whole file, so the key must not turn up in the stack trace either.
    EXPECT_EQ(text.find("AIzaSecret123"), std::string::npos);
    EXPECT_EQ(test::ModeOf(path), 0600u);
    EXPECT_EQ(test::ModeOf(path.parent_path()), 0700u);
}

TEST(DiagnosticsLogTest, APlantedLinkIsNotFollowedAndAnUnwritableFolderIsNoError) {
    test::TempFolder folder;
    const auto victim = folder.Path() / "victim.txt";
    test::WriteText(victim, "precious");
    const auto path = folder.Path() / "Zamo" / std::string(DiagnosticsLog::FileName);
    std::filesystem::create_directories(path.parent_path());
    // The link sits exactly where the log would be opened, so a writer that followed it would
    // change victim.txt.
    std::filesystem::create_symlink(victim, path);
    DiagnosticsLog(path).Write("entry");
    EXPECT_EQ(test::ReadText(victim), "precious");

    DiagnosticsLog(folder.Path() / "file-not-folder" / "log").Write("entry");  // parent cannot be made: ignored
    test::WriteText(folder.Path() / "file-not-folder", "x");
    DiagnosticsLog(folder.Path() / "file-not-folder" / "log").Write("entry");
    // A log without a path accepts entries and drops them. There is nothing to compare; the test
    // passes if the call does not throw.
    DiagnosticsLog(std::nullopt).Write("entry");
}

TEST(DiagnosticsLogTest, AFullLogIsMovedAsideBeforeTheNextEntry) {
    test::TempFolder folder;
    const auto path = folder.Path() / "log";
    // One byte over the limit, the smallest size that has to trigger the move.
    test::WriteText(path, std::string(DiagnosticsLog::MaxBytes + 1, 'x'));
    DiagnosticsLog(path).Write("fresh");
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "log.1"), DiagnosticsLog::MaxBytes + 1);
    // The new file holds only the fresh entry: a 33-character time, the process id and five
    // letters, which stays well below 100 bytes.
    EXPECT_LT(std::filesystem::file_size(path), 100u);
}

TEST(DiagnosticsLogTest, TheLogLivesInTheUsersStateFolder) {
    test::FakeEnvironment environment;
    // Without any home folder there is no default path, and nothing is put in its place.
    EXPECT_EQ(DiagnosticsLog::DefaultPath(environment), std::nullopt);
    environment.Variables["HOME"] = "/home/ana";
    EXPECT_EQ(DiagnosticsLog::DefaultPath(environment), "/home/ana/.local/state/Zamo/durv-fullscreen-debug.log");
    environment.Variables["XDG_STATE_HOME"] = "/var/state/ana";
    EXPECT_EQ(DiagnosticsLog::DefaultPath(environment), "/var/state/ana/Zamo/durv-fullscreen-debug.log");
    // A relative XDG_STATE_HOME is ignored as if unset, so HOME, still set from above, decides
    // again.
    environment.Variables["XDG_STATE_HOME"] = "relative";
    EXPECT_EQ(DiagnosticsLog::DefaultPath(environment), "/home/ana/.local/state/Zamo/durv-fullscreen-debug.log");
}

}  // namespace
}  // namespace zamo
