/*
 * Turns the commit time into a build number and that number back into a label, in whole steps, so
 * the label shows the start of the step rather than the exact commit time.
 */
#include "shell/platform/BuildInfo.h"

#include <ctime>

#include <cstdio>

#include "BuildStamp.h"
#include "core/Errors.h"

namespace zamo::BuildInfo {

std::chrono::system_clock::time_point BuildTime() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(ZAMO_BUILD_UNIX_SECONDS));
}

std::string BuildCommit() { return ZAMO_BUILD_COMMIT; }

int64_t BuildId(std::chrono::system_clock::time_point at) {
    const int64_t seconds = std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count();
    if (seconds <= ProjectEpochUnixSeconds) return 0;
    // 1300 seconds after the epoch gives 1300 / 600 = 2, which BuildDateUtc turns back into epoch
    // + 1200, shown as 00:20.
    return (seconds - ProjectEpochUnixSeconds) / BuildIntervalSeconds;
}

int64_t BuildDateUtc(int64_t id) {
    int64_t offset = 0;
    int64_t seconds = 0;
    // The builtins report overflow as a result, where plain signed arithmetic would be undefined.
    if (id < 0 || __builtin_mul_overflow(id, BuildIntervalSeconds, &offset) ||
        __builtin_add_overflow(ProjectEpochUnixSeconds, offset, &seconds))
        throw OverflowError();
    return seconds;
}

std::string FormatBuildLabel(int64_t id) {
    const std::time_t seconds = static_cast<std::time_t>(BuildDateUtc(id));
    std::tm utc{};
    if (!::gmtime_r(&seconds, &utc)) throw OverflowError();
    char date[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d UTC", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min);
    return "build." + std::to_string(id) + " \u00B7 " + date;
}

std::string Label() { return FormatBuildLabel(BuildId()) + " \u00B7 " + BuildCommit(); }

}  // namespace zamo::BuildInfo
