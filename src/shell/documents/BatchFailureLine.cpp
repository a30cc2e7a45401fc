/*
 * Puts the reason part of batch messages into the user's language and leaves the rest of a failure
 * line as it came.
 */
#include "shell/documents/BatchFailureLine.h"

#include "io/FileReadNotes.h"
#include "shell/documents/ImportDegradationDialogViewModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
std::string LocalizedBatchReason(std::string_view reason) {
    return FileReadNotes::Word(reason) ? ImportNotePresenter::DescribeFileReadNote(reason) : I18n::Text(reason);
}

std::string LocalizedBatchFailureLine(std::string_view line) {
    // Tries the text after each ": " in turn until one translates. For "a: b.png: reason" the
    // first try is "b.png: reason", the second "reason".
    for (size_t at = line.find(": "); at != std::string_view::npos; at = line.find(": ", at + 2)) {
        const std::string_view reason = line.substr(at + 2);
        const std::string localized = LocalizedBatchReason(reason);
        if (localized != reason) return std::string(line.substr(0, at + 2)) + localized;
    }
    return std::string(line);
}

std::string LocalizedBatchStatus(std::string_view status) {
    // Filling the English template with an empty reason yields the prefix to strip.
    const std::string failed = I18n::English("Viewer.FailedBecause", std::string());
    if (!failed.empty() && status.size() > failed.size() && status.starts_with(failed))
        return I18n::T("Viewer.FailedBecause", LocalizedBatchReason(status.substr(failed.size())));
    return I18n::Text(status);
}

}  // namespace zamo
