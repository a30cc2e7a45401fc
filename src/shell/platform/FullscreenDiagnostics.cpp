/*
 * Appends time-stamped lines, with credentials matched by a set of patterns masked, to a log in
 * the user's state folder. Write builds the record, prepares the private folder, moves an
 * oversized log aside, and only then opens the file and appends. Logging is best effort: without a
 * path, a usable folder or a file of the user's own the record is dropped, and exceptions stop
 * inside Write. The file is opened anew for each record, so calls share no descriptor.
 */
#include "shell/platform/FullscreenDiagnostics.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <regex>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/platform/AppPaths.h"
#include "shell/platform/SystemEnvironment.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// One write may take only part of the text, so the loop goes on with the rest. An interrupted call
// is repeated; another error drops what remains.
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<size_t>(written));
    }
}

// Opens the log for appending only when it is (or becomes) a regular file of
// our own; -1 otherwise.
int OpenOwnLog(const fs::path& path) {
    // O_NOFOLLOW makes the open fail when the log's name is a symbolic link, and O_APPEND puts
    // each write at the current end even if another process is writing too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    // Checked on the open descriptor, so the answer concerns the very file that will be written,
    // whatever the path names by then.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

DiagnosticsLog::DiagnosticsLog(std::optional<fs::path> path) : path_(std::move(path)) {}

DiagnosticsLog& DiagnosticsLog::Process() {
    static DiagnosticsLog log(DefaultPath(SystemEnvironment::Instance()));
    return log;
}

std::optional<fs::path> DiagnosticsLog::DefaultPath(const IEnvironment& environment) {
    const std::optional<fs::path> state = AppPaths(environment).GetStateDirectory();
    if (!state) return std::nullopt;
    return *state / FileName;
}

void DiagnosticsLog::Write(std::string_view message, bool includeStackTrace) const {
    if (!path_) return;
    try {
        std::string text = FormatLine(std::chrono::system_clock::now(), ::getpid(), RedactSecrets(message));
        text += '\n';
        if (includeStackTrace) {
            text += CurrentStackTrace();
            text += '\n';
        }
        AppPaths paths(SystemEnvironment::Instance());
        if (!paths.PreparePrivateFolder(path_->parent_path())) return;
        struct stat st {};
        // The size is tested before appending, so the last record may carry the file past
        // MaxBytes. The rename replaces an earlier ".1", which leaves one old log; if it fails,
        // the current file simply keeps growing.
        if (::lstat(path_->c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > MaxBytes) {
            fs::path aside = *path_;
            aside += ".1";
            std::error_code ec;
            fs::rename(*path_, aside, ec);
        }
        const int fd = OpenOwnLog(*path_);
        if (fd < 0) return;
        WriteAll(fd, text);
        ::close(fd);
    } catch (...) {
        // Logging never disturbs the caller.
    }
}

std::string DiagnosticsLog::FormatLine(std::chrono::system_clock::time_point now, int64_t pid,
                                       std::string_view message) {
    using namespace std::chrono;
    const auto ticks = duration_cast<duration<int64_t, std::ratio<1, 10'000'000>>>(now.time_since_epoch()).count();
    // Rounds down before 1970 too, so the fraction stays positive: tick -1 gives second -1 and
    // fraction 9999999.
    const std::time_t seconds =
        static_cast<std::time_t>(ticks >= 0 ? ticks / 10'000'000 : (ticks - 9'999'999) / 10'000'000);
    const int64_t fraction = ticks - static_cast<int64_t>(seconds) * 10'000'000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld+00:00", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(fraction));
    std::string line(stamp);
    line += " pid=";
    line += std::to_string(pid);
    line += ' ';
    line += message;
    return line;
}

std::string DiagnosticsLog::RedactSecrets(std::string_view text) {
    static const std::regex patterns[] = {
        std::regex(R"(((?:authorization|x-goog-api-key|x-api-key)\s*[:=]\s*)(?:(?:bearer|basic)\s+)?[^\s,;"']+)",
                   std::regex::icase),
        std::regex(R"(([?&](?:key|api_key|apikey|access_token|token)=)[^&\s"']+)", std::regex::icase),
        std::regex(R"((bearer\s+)[A-Za-z0-9._~+/=-]+)", std::regex::icase),
    };
    std::string result(text);
    // Group 1 keeps the name and separator: "?key=abc&x=1" becomes "?key=***&x=1". The header
    // pattern runs first and takes the scheme along, so "Authorization: Bearer abc" becomes
    // "Authorization: ***".
    for (const auto& pattern : patterns) result = std::regex_replace(result, pattern, "$1***");
    return result;
}

std::string DiagnosticsLog::CurrentStackTrace() {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    char** symbols = ::backtrace_symbols(frames, count);
    std::string text;
    // Frame 0 is this function itself and is left out.
    for (int i = 1; i < count; ++i) {
        if (!text.empty()) text += '\n';
        text += "   at ";
        // backtrace_symbols returns null when it cannot allocate; the frames are then listed as
        // "?".
        text += symbols ? symbols[i] : "?";
    }
    // The names live in the same block as the array, so this one call releases them all.
    std::free(symbols);
    return text;
}

namespace FullscreenDiagnostics {
void Write(std::string_view message, bool includeStackTrace) {
    DiagnosticsLog::Process().Write(message, includeStackTrace);
}
}  // namespace FullscreenDiagnostics

namespace PlatformExit {
// Ends the process at once: no atexit handlers, no static destructors, no flushing of stdio
// buffers.
void FastExit(int32_t exitCode) { ::_exit(exitCode); }
}  // namespace PlatformExit

}  // namespace zamo
