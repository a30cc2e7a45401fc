/*
 * Turns the time since a recovery draft was written into text. AgeAt does the arithmetic and picks
 * the unit; the two text methods share its answer, so the fixed English wording and the translated
 * prompt always change units at the same ages.
 */
#include "shell/settings/RecoveryDraftMetadata.h"

#include "shell/i18n/I18nService.h"

namespace zamo {

RecoveryDraftMetadata::Age RecoveryDraftMetadata::AgeAt(const DateTimeOffset& nowUtc) const {
    const int64_t age = nowUtc.UtcTicks() - TimestampUtc.UtcTicks();
    constexpr int64_t hour = 60 * DateTimeOffset::TicksPerMinute;
    // A timestamp later than nowUtc gives a negative age and lands here as well.
    if (age < DateTimeOffset::TicksPerMinute) return {};
    // Division truncates: 59 minutes 59 seconds gives 59 minutes, and 119 minutes gives 1 hour in
    // the next case.
    if (age < hour) return {Age::Unit::Minutes, age / DateTimeOffset::TicksPerMinute};
    if (age < 24 * hour) return {Age::Unit::Hours, age / hour};
    return {Age::Unit::Time, 0};
}

std::string RecoveryDraftMetadata::TimeAgoText(
    const DateTimeOffset& nowUtc, const std::function<std::string(const DateTimeOffset&)>& localShortDateTime) const {
    const Age age = AgeAt(nowUtc);
    switch (age.Kind) {
        case Age::Unit::JustNow: return "Just now";
        case Age::Unit::Minutes: return std::to_string(age.Count) + " minute(s) ago";
        case Age::Unit::Hours: return std::to_string(age.Count) + " hour(s) ago";
        case Age::Unit::Time: break;
    }
    // Reached only for drafts at least 24 hours old.
    return localShortDateTime(TimestampUtc);
}

std::string RecoveryDraftMetadata::PromptDetails(const DateTimeOffset& nowUtc) const {
    const Age age = AgeAt(nowUtc);
    std::string ago;
    switch (age.Kind) {
        case Age::Unit::JustNow: ago = I18n::Get("Ui.JustNow"); break;
        case Age::Unit::Minutes: ago = I18n::Plural("Ui.MinutesAgo", age.Count, age.Count); break;
        case Age::Unit::Hours: ago = I18n::Plural("Ui.HoursAgo", age.Count, age.Count); break;
        case Age::Unit::Time: ago = TimestampUtc.ToIsoString(); break;
    }
    // LayerCount is passed twice: first to choose the singular or plural form, then as a value for
    // the text.
    return I18n::Plural("Ui.RecoveryDraftDetails", LayerCount, ago, CanvasWidth, CanvasHeight, LayerCount);
}

}  // namespace zamo
