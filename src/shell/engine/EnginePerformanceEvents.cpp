#include "shell/engine/EnginePerformanceEvents.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/platform/SystemEnvironment.h"

namespace zamo {

namespace {

std::optional<std::filesystem::path> AbsoluteVariable(const IEnvironment& env, std::string_view name) {
    auto value = env.GetVariable(name);
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

// Creates the folder and its missing parents with mode 0700; true when it
// is then a real folder of the user's own.
bool PreparePrivateFolder(const std::filesystem::path& folder, uint32_t user) {
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        ::mkdir(partial.c_str(), 0700);
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user) return false;
    return ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

EnginePerformanceEvents& EnginePerformanceEvents::Log() {
    static SystemEnvironment environment;
    static EnginePerformanceEvents log(environment);
    return log;
}

EnginePerformanceEvents::EnginePerformanceEvents(const IEnvironment& environment) : environment_(environment) {}

std::optional<std::filesystem::path> EnginePerformanceEvents::LogFile() const {
    std::optional<std::filesystem::path> base = AbsoluteVariable(environment_, "XDG_STATE_HOME");
    if (!base) {
        std::optional<std::filesystem::path> home = AbsoluteVariable(environment_, "HOME");
        if (!home) home = environment_.UserDatabaseHome();
        if (!home) return std::nullopt;
        base = *home / ".local" / "state";
    }
    return *base / "zamo" / "open.log";
}

std::string EnginePerformanceEvents::LocalTimeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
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
    std::lock_guard lock(fileLock_);
    if (!PreparePrivateFolder(file->parent_path(), environment_.UserId())) return;
    struct stat st {};
    if (::lstat(file->c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uintmax_t>(st.st_size) + line.size() > MaxLogBytes) {
        std::filesystem::path rotated = *file;
        rotated += ".1";
        ::rename(file->c_str(), rotated.c_str());
    }
    const int fd = ::open(file->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace zamo
