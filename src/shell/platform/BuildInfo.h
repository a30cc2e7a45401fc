#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace zamo {

// The build number and label the interface shows: ten-minute steps since the
// start of 2026 up to the time of the commit the program was built from, so
// a build keeps one label for as long as it runs.
namespace BuildInfo {

inline constexpr int64_t ProjectEpochUnixSeconds = 1'767'225'600;  // 2026-01-01 00:00:00 UTC
inline constexpr int64_t BuildIntervalSeconds = 600;

// The time of the commit this build was made from (the epoch of the Unix
// clock outside a git checkout), and its abbreviated hash ("unknown" there).
std::chrono::system_clock::time_point BuildTime();
std::string BuildCommit();

// 0 up to the epoch, then (at - epoch) / 600.
int64_t BuildId(std::chrono::system_clock::time_point at = BuildTime());
// The instant the id stands for, in Unix seconds; a negative id or an
// overflow throws OverflowError.
int64_t BuildDateUtc(int64_t id);
// "build.1234 · 2026-01-09 13:40 UTC".
std::string FormatBuildLabel(int64_t id);
// This build's label with its commit: "build.1234 · 2026-01-09 13:40 UTC · 0e870bf8".
std::string Label();

}  // namespace BuildInfo
}  // namespace zamo
