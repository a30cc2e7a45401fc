/*
 * Checks the typed name on OK and records either the accepted result or the key of the first rule
 * it breaks: empty, too long, then taken.
 */
#include "shell/brush/BrushNameDialogModel.h"

#include "core/Unicode.h"

namespace zamo {

BrushNameDialogModel::BrushNameDialogModel(std::string suggestedName, const std::vector<std::string>& takenNames,
                                           bool allowExisting)
    : Name(std::move(suggestedName)), taken_(takenNames.begin(), takenNames.end()), allowExisting_(allowExisting) {}

bool BrushNameDialogModel::Accept() {
    // Trimming comes first, so a name of spaces counts as empty and surrounding spaces count
    // neither towards the length nor in the comparison with taken names. The Name field itself
    // stays as typed.
    std::string name(Trim(Name));
    if (name.empty()) {
        ErrorKey = "Ui.BrushNameEmpty";
    } else if (Utf16Length(name) > MaxNameLength) {
        ErrorKey = "Ui.BrushNameTooLong";
    } else if (!allowExisting_ && taken_.contains(name)) {
        ErrorKey = "Ui.BrushNameTaken";
    } else {
        Confirmed = true;
        Result = std::move(name);
        return true;
    }
    return false;
}

void BrushNameDialogModel::Cancel() {
    Confirmed = false;
    Result.reset();
}

}  // namespace zamo
