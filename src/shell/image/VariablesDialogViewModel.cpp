/*
 * Edits a private list of key and value pairs and hands it out on OK; Set and row removal change
 * only that list.
 */
#include "shell/image/VariablesDialogViewModel.h"

#include <algorithm>

#include "document/NamedSelectionStore.h"

namespace zamo {

VariablesDialogViewModel::VariablesDialogViewModel(DocumentVariables variables)
    : variables_(std::move(variables)),
      ok_([this] { Confirm(); }),
      cancel_([this] { Cancel(); }),
      set_([this] { AddVariable(); }) {}

void VariablesDialogViewModel::AddVariable() {
    std::string key(NamedSelectionStore::Trim(KeyInput()));
    if (key.empty()) return;
    std::string value(NamedSelectionStore::Trim(ValueInput()));
    auto it = std::find_if(variables_.begin(), variables_.end(), [&](const auto& entry) { return entry.first == key; });
    // An existing key keeps its place: setting b to 3 in a=1, b=2 gives a=1, b=3, while a new key
    // goes to the end.
    if (it != variables_.end())
        it->second = std::move(value);
    else
        variables_.emplace_back(std::move(key), std::move(value));
    SetKeyInput({});
    SetValueInput({});
    OnPropertyChanged("Variables");
}

void VariablesDialogViewModel::RemoveVariable(const std::string& key) {
    const auto removed =
        std::remove_if(variables_.begin(), variables_.end(), [&](const auto& entry) { return entry.first == key; });
    // With no match nothing is erased and no change is announced.
    if (removed == variables_.end()) return;
    variables_.erase(removed, variables_.end());
    OnPropertyChanged("Variables");
}

void VariablesDialogViewModel::Confirm() {
    // Handlers get a separate copy, so a change to the working list while they run does not alter
    // what they read.
    const DocumentVariables copy = variables_;
    Confirmed.Emit(copy);
    RequestClose.Emit();
}

void VariablesDialogViewModel::Cancel() { RequestClose.Emit(); }

}  // namespace zamo
