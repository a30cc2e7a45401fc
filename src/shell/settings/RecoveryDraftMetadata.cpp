#include "shell/settings/RecoveryDraftMetadata.h"

namespace zamo {

std::string RecoveryDraftMetadata::TimeAgoText(
    const DateTimeOffset& nowUtc, const std::function<std::string(const DateTimeOffset&)>& localShortDateTime) const {
    const int64_t age = nowUtc.UtcTicks() - TimestampUtc.UtcTicks();
    constexpr int64_t hour = 60 * DateTimeOffset::TicksPerMinute;
    if (age < DateTimeOffset::TicksPerMinute) return "Just now";
    if (age < hour) return std::to_string(age / DateTimeOffset::TicksPerMinute) + " minute(s) ago";
    if (age < 24 * hour) return std::to_string(age / hour) + " hour(s) ago";
    return localShortDateTime(TimestampUtc);
}

}  // namespace zamo
