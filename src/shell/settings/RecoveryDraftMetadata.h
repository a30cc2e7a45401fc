#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shell/platform/DateTimeOffset.h"
#include "shell/settings/SettingsValues.h"

namespace zamo {

// The record of "recovery_draft_meta.json": what the recovery draft beside
// it holds. Members in file order, with the defaults of a new record.
struct RecoveryDraftMetadata {
    NullableString DocumentName = std::string();
    NullableString OriginalFilePath;
    uint32_t CanvasWidth = 0;
    uint32_t CanvasHeight = 0;
    int32_t LayerCount = 0;
    DateTimeOffset TimestampUtc;  // the earliest time
    NullableString Format = std::string(".zamo");
    int32_t ByteCount = 0;

    // The age of the draft at nowUtc, as the file's TimeAgoText member holds
    // it: "Just now" under a minute (also for a time in the future), then
    // "N minute(s) ago" and "N hour(s) ago" (whole units, truncated), and
    // from 24 hours on the time itself as localShortDateTime writes it.
    std::string TimeAgoText(const DateTimeOffset& nowUtc,
                            const std::function<std::string(const DateTimeOffset&)>& localShortDateTime) const;
};

}  // namespace zamo
