#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/Event.h"
#include "shell/platform/IEnvironment.h"

namespace zamo {

// The diagnostic log of opening documents and of the presentation: each line
// is appended, with the local time, to the user's private open log (and
// nowhere else: standard output belongs to the command line). Safe from any
// thread.
//
// The log lives in the user's state folder ($XDG_STATE_HOME, else
// ~/.local/state, then "zamo/open.log"), created private (folder 0700, file
// 0600, never through a symbolic link), and is rotated to "open.log.1" once
// it passes MaxLogBytes, so it neither lands in a shared program folder nor
// grows without bound.
class EnginePerformanceEvents {
public:
    static constexpr uintmax_t MaxLogBytes = 1u << 20;

    // The process's log, over the real environment.
    static EnginePerformanceEvents& Log();

    explicit EnginePerformanceEvents(const IEnvironment& environment);
    EnginePerformanceEvents(const EnginePerformanceEvents&) = delete;
    EnginePerformanceEvents& operator=(const EnginePerformanceEvents&) = delete;

    // Writes one line. Failures of the file are ignored.
    void DebugWrite(std::string_view message);

    // The file the lines are appended to; none when there is no per-user
    // state folder.
    std::optional<std::filesystem::path> LogFile() const;
    // Every message written, for diagnostics views (and tests), on the
    // writing thread.
    Event<std::string_view> Written;

    // "HH:mm:ss.fff" of the local time now.
    static std::string LocalTimeStamp();

private:
    void AppendToFile(std::string_view line);

    const IEnvironment& environment_;
    mutable std::mutex fileLock_;
};

}  // namespace zamo
