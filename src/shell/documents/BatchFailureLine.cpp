#include "shell/documents/BatchFailureLine.h"

#include "io/FileReadNotes.h"
#include "shell/documents/ImportDegradationDialogViewModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

std::string LocalizedBatchFailureLine(std::string_view line) {
    for (size_t at = line.find(": "); at != std::string_view::npos; at = line.find(": ", at + 2)) {
        const std::string_view reason = line.substr(at + 2);
        const std::string localized =
            FileReadNotes::Word(reason) ? ImportNotePresenter::DescribeFileReadNote(reason) : I18n::Text(reason);
        if (localized != reason) return std::string(line.substr(0, at + 2)) + localized;
    }
    return std::string(line);
}

}  // namespace zamo
