#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zamo {

// What stands behind the brush name prompt: the name being edited, the
// validation of OK and the outcome. Error texts are locale keys.
class BrushNameDialogModel {
public:
    static constexpr size_t MaxNameLength = 48;  // UTF-16 code units

    BrushNameDialogModel() = default;
    // `takenNames` are refused (exactly, case-sensitive) unless allowExisting.
    BrushNameDialogModel(std::string suggestedName, const std::vector<std::string>& takenNames, bool allowExisting);

    // The text box's content.
    std::string Name;

    // OK: the trimmed name is accepted (Confirmed, Result) or the reason is
    // left in ErrorKey; true when accepted.
    bool Accept();
    // Cancel and Escape.
    void Cancel();

    bool Confirmed = false;
    std::optional<std::string> Result;
    // Empty until the first refusal; then the key of the latest one.
    std::string ErrorKey;

private:
    std::set<std::string> taken_;
    bool allowExisting_ = false;
};

}  // namespace zamo
