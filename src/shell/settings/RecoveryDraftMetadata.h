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

    // The age of the draft at nowUtc: under a minute (also for a time in the
    // future), whole minutes under an hour, whole hours under 24 hours
    // (truncated), and from then on the time itself.
    struct Age {
        enum class Unit { JustNow, Minutes, Hours, Time } Kind = Unit::JustNow;
        int64_t Count = 0;
    };
    Age AgeAt(const DateTimeOffset& nowUtc) const;
    // The age as the file's TimeAgoText member holds it: "Just now",
    // "N minute(s) ago", "N hour(s) ago", or the time as localShortDateTime
    // writes it.
    std::string TimeAgoText(const DateTimeOffset& nowUtc,
                            const std::function<std::string(const DateTimeOffset&)>& localShortDateTime) const;
    // What the recovery prompt says of the draft in the interface language:
    // its age at nowUtc ("Just now", "1 minute ago", "3 hours ago", else the
    // time in ISO form), its size and its layers, each count in the
    // language's singular or plural form.
    std::string PromptDetails(const DateTimeOffset& nowUtc) const;
};

}  // namespace zamo
