#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace zamo {

// The build number and label the interface shows: ten-minute steps since the
// start of 2026, read from the clock when asked.
namespace BuildInfo {

inline constexpr int64_t ProjectEpochUnixSeconds = 1'767'225'600;  // 2026-01-01 00:00:00 UTC
inline constexpr int64_t BuildIntervalSeconds = 600;

// 0 up to the epoch, then (now - epoch) / 600.
int64_t BuildId(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
// The instant the id stands for, in Unix seconds; a negative id or an
// overflow throws OverflowError.
int64_t BuildDateUtc(int64_t id);
// "build.1234 · 2026-01-09 13:40 UTC".
std::string FormatBuildLabel(int64_t id);

}  // namespace BuildInfo
}  // namespace zamo
