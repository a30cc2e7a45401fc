#include "shell/main/MainViewModel.h"
#include "core/Unicode.h"
#include "shell/mvvm/ICommand.h"
#include "shell/settings/ColorText.h"

namespace zamo {

void MainViewModel::RestoreCustomShortcuts() {
    static const StringMap none;
    const StringMap& stored = preferences_.CustomShortcuts ? *preferences_.CustomShortcuts : none;
    shortcuts_.Restore(stored, [this](std::string_view command) { return FindCommand(command) != nullptr; });
    CustomShortcutsChanged.Emit();
}

void MainViewModel::SetShortcutDispatchIndex(std::vector<CommandSearchEntry> entries) {
    // Bindings of entries missing from this menu stay: the menu may lack them
    // for one run only, and they are passed over at dispatch.
    shortcuts_.SetDispatchIndex(std::move(entries));
}

CustomShortcutTable::Assignment MainViewModel::SetCustomShortcut(std::string_view key, std::string_view gesture) {
    CustomShortcutTable::Assignment result = shortcuts_.Set(key, gesture);
    if (result.Reserved) SetStatusMessage("That key is reserved and cannot be assigned.");
    if (!result.Stored) return result;
    SaveAppPreferences();
    CustomShortcutsChanged.Emit();
    return result;
}

bool MainViewModel::ResetCustomShortcut(std::string_view key) {
    if (!shortcuts_.Reset(key)) return false;
    SaveAppPreferences();
    CustomShortcutsChanged.Emit();
    return true;
}

void MainViewModel::ResetAllCustomShortcuts() {
    if (!shortcuts_.ResetAll()) return;
    SaveAppPreferences();
    CustomShortcutsChanged.Emit();
}

bool MainViewModel::TryDispatchCustomShortcut(const KeyChord& chord) {
    const CustomShortcutTable::Dispatch dispatch = shortcuts_.Resolve(chord);
    if (dispatch.Swallowed) return true;
    if (!dispatch.Run) return false;
    if (ICommand* command = FindCommand(dispatch.Run->Command)) {
        const CommandParameter parameter =
            dispatch.Run->Parameter.empty() ? CommandParameter() : CommandParameter(dispatch.Run->Parameter);
        if (command->CanExecute(parameter)) command->Execute(parameter);
    }
    return true;
}

std::string MainViewModel::ColorToPreferenceHex(uint32_t argb) { return FormatArgbHex(argb); }

uint32_t MainViewModel::ParsePreferenceColor(std::string_view text, uint32_t fallback) {
    if (IsNullOrWhiteSpace(text)) return fallback;
    return ParseColorText(Trim(text)).value_or(fallback);
}

}  // namespace zamo
