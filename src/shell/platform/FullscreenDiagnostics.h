#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/platform/IEnvironment.h"

namespace zamo {

// The diagnostics log that start-up and window life-cycle steps append to.
//
// The log is kept in the user's own state folder ($XDG_STATE_HOME/Zamo, else
// ~/.local/state/Zamo, mode 0700), not in the shared temporary folder, so no
// other user can read it or plant a link in its place: the file is opened
// without following links, must be a regular file owned by the user, and is
// created with mode 0600. Values that look like credentials (a "key=" query
// parameter, a bearer token, an Authorization header) are masked before they
// are written. A log larger than MaxBytes is moved aside to "<name>.1" before
// the next entry. Writing never fails: every error is ignored.
class DiagnosticsLog {
public:
    static constexpr std::string_view FileName = "durv-fullscreen-debug.log";
    static constexpr uint64_t MaxBytes = 8u << 20;

    // No path: entries are dropped.
    explicit DiagnosticsLog(std::optional<std::filesystem::path> path);

    // The log of the process, over the real environment.
    static DiagnosticsLog& Process();
    // The state folder's log file; none without a home folder.
    static std::optional<std::filesystem::path> DefaultPath(const IEnvironment& environment);

    const std::optional<std::filesystem::path>& LogPath() const { return path_; }

    // Appends "<UTC time with 7 fractional digits>+00:00 pid=<pid> <message>\n",
    // then, when asked, the calling thread's stack and one more line end.
    void Write(std::string_view message, bool includeStackTrace = false) const;

    // The entry's first line, without its line end.
    static std::string FormatLine(std::chrono::system_clock::time_point now, int64_t pid, std::string_view message);
    // The text with credential-like values replaced by "***".
    static std::string RedactSecrets(std::string_view text);
    // The calling thread's stack, one frame a line.
    static std::string CurrentStackTrace();

private:
    std::optional<std::filesystem::path> path_;
};

// The process's diagnostics log (DiagnosticsLog::Process()).
namespace FullscreenDiagnostics {
void Write(std::string_view message, bool includeStackTrace = false);
}

// Ends the process at once with the exit code, without running any
// shutdown (the C library's _exit).
namespace PlatformExit {
[[noreturn]] void FastExit(int32_t exitCode);
}

}  // namespace zamo
