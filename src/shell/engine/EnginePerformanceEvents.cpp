/*
 * Each message is stamped with the local time, appended to a size-limited log file and then handed
 * to the Written event. DebugWrite drives this: the file work runs under fileLock_ in
 * AppendToFile, and the event is raised after that lock is released, so a handler may log again
 * without deadlocking on it. Handlers get the bare message, without stamp or newline, even when
 * the file could not be written.
 */
#include "shell/engine/EnginePerformanceEvents.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/platform/AppPaths.h"
#include "shell/platform/SystemEnvironment.h"

namespace zamo {

EnginePerformanceEvents& EnginePerformanceEvents::Log() {
    // Declared before the log, which keeps a reference to it: statics are destroyed in reverse
    // order, so the environment outlives the log.
    static SystemEnvironment environment;
    static EnginePerformanceEvents log(environment);
    return log;
}

EnginePerformanceEvents::EnginePerformanceEvents(const IEnvironment& environment) : environment_(environment) {}

std::optional<std::filesystem::path> EnginePerformanceEvents::LogFile() const {
    const std::optional<std::filesystem::path> base = AppPaths(environment_).GetStateBase();
    if (!base) return std::nullopt;
    return *base / "zamo" / "open.log";
}

std::string EnginePerformanceEvents::LocalTimeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // The text takes 12 characters plus the terminator, so 16 bytes are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

void EnginePerformanceEvents::DebugWrite(std::string_view message) {
    std::string line = LocalTimeStamp();
    line.push_back(' ');
    line.append(message).push_back('\n');
    AppendToFile(line);
    Written(message);
}

void EnginePerformanceEvents::AppendToFile(std::string_view line) {
    const std::optional<std::filesystem::path> file = LogFile();
    if (!file) return;
    // Held over the size check, the rename and the append, so two threads cannot both rotate or
    // interleave their lines.
    std::lock_guard lock(fileLock_);
    if (!AppPaths(environment_).PreparePrivateFolder(file->parent_path())) return;
    struct stat st {};
    // The incoming line counts too: 1048570 bytes plus a line of 10 exceeds 1048576 and rotates
    // first. The rename replaces an earlier ".1", so one old log is kept.
    if (::lstat(file->c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uintmax_t>(st.st_size) + line.size() > MaxLogBytes) {
        std::filesystem::path rotated = *file;
        rotated += ".1";
        ::rename(file->c_str(), rotated.c_str());
    }
    const int fd = ::open(file->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    size_t written = 0;
    // A write may take just part of the line, so the loop goes on from the first unwritten byte;
    // an error drops the rest.
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace zamo
