#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class EngineService;

enum class NamedSelectionDialogMode { Save = 0, Load = 1 };

using OptionalText = std::optional<std::string>;

// Name typed in save mode; the saved name picked in load mode; the inline
// refusal the dialog shows under them.
#define ZAMO_NAMED_SELECTION_PROPERTIES(P)                        \
    P(std::string, Name, std::string(), NoHook, NoAction)         \
    P(OptionalText, SelectedSlot, std::nullopt, NoHook, NoAction) \
    P(OptionalText, ValidationMessage, std::nullopt, OnValidationMessageChanged, NoAction)

// Save Selection and Load Selection: stores the document's selection under a
// name, or makes a stored one the selection again. A refusal stays in the
// dialog as ValidationMessage; success closes it.
class NamedSelectionDialogViewModel : public ObservableObject {
public:
    NamedSelectionDialogViewModel(std::shared_ptr<EngineService> engine, NamedSelectionDialogMode mode);

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_NAMED_SELECTION_PROPERTIES)

public:
    NamedSelectionDialogMode Mode() const { return mode_; }
    std::string Title() const { return IsSaveMode() ? "Save Selection" : "Load Selection"; }
    bool IsSaveMode() const { return mode_ != NamedSelectionDialogMode::Load; }
    bool IsLoadMode() const { return mode_ == NamedSelectionDialogMode::Load; }
    // The stored names in ordinal order (load mode only).
    const std::vector<std::string>& Slots() const { return slots_; }
    bool HasSlots() const { return !slots_.empty(); }
    bool HasValidationMessage() const { return ValidationMessage() && !ValidationMessage()->empty(); }

    // "Selection N" for the first N in 1..999 no stored name equals
    // (ordinal), else "Selection".
    static std::string SuggestName(const EngineService& engine);

    void Apply();
    void Cancel();
    // The name saved or loaded by a successful Apply, trimmed; none before
    // one and after Cancel.
    const std::optional<std::string>& AppliedName() const { return appliedName_; }
    RelayCommand<>& ApplyCommand() { return apply_; }
    RelayCommand<>& CancelCommand() { return cancel_; }

    // After a successful Apply and after Cancel; the view closes its dialog.
    Event<> RequestClose;

private:
    void OnValidationMessageChanged(const OptionalText&) { OnPropertyChanged("HasValidationMessage"); }

    std::shared_ptr<EngineService> engine_;
    NamedSelectionDialogMode mode_;
    std::vector<std::string> slots_;
    std::optional<std::string> appliedName_;
    RelayCommand<> apply_;
    RelayCommand<> cancel_;
};

}  // namespace zamo
