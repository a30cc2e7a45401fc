#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// The document's variables: keys compared ordinally, in the order they were
// first set.
using DocumentVariables = std::vector<std::pair<std::string, std::string>>;

#define ZAMO_VARIABLES_DIALOG_PROPERTIES(P)                   \
    P(std::string, KeyInput, std::string(), NoHook, NoAction) \
    P(std::string, ValueInput, std::string(), NoHook, NoAction)

// Image > Variables: edits a copy of the document's variables, so nothing
// reaches the document before OK. Set stores the typed pair (trimmed),
// replacing a key's value; the × of a row removes it.
class VariablesDialogViewModel : public ObservableObject {
public:
    explicit VariablesDialogViewModel(DocumentVariables variables);

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_VARIABLES_DIALOG_PROPERTIES)

public:
    // The working copy; "Variables" is raised when it changes.
    const DocumentVariables& Variables() const { return variables_; }
    // Set: an empty or blank key changes nothing and leaves both inputs as
    // typed; otherwise both inputs are emptied.
    void AddVariable();
    void RemoveVariable(const std::string& key);

    // OK hands a copy of the working map to Confirmed, then closes; Cancel
    // only closes.
    void Confirm();
    void Cancel();
    RelayCommand<>& OkCommand() { return ok_; }
    RelayCommand<>& CancelCommand() { return cancel_; }
    RelayCommand<>& SetCommand() { return set_; }

    Event<const DocumentVariables&> Confirmed;
    Event<> RequestClose;

private:
    DocumentVariables variables_;
    RelayCommand<> ok_;
    RelayCommand<> cancel_;
    RelayCommand<> set_;
};

}  // namespace zamo
