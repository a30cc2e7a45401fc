/*
 * Connects the table of custom shortcuts to the editor: it restores bindings from the preferences,
 * saves and announces edits, and runs the command bound to a pressed key. The table decides what a
 * key means, and commands are looked up by name at dispatch. Edits that took effect go through
 * Changed.
 */
#include "shell/main/KeyboardShortcuts.h"

#include <utility>

#include "shell/mvvm/IBindingSource.h"
#include "shell/mvvm/ICommand.h"
#include "shell/settings/AppPreferencesData.h"

namespace zamo {

KeyboardShortcuts::KeyboardShortcuts(EditorContext& context, const IBindingSource& commands)
    : context_(context), commands_(commands) {
    context.Offer<KeyboardShortcuts>(*this);
}

void KeyboardShortcuts::RestoreCustomShortcuts() {
    // Static, so that the reference below can bind to either map without a copy.
    static const StringMap none;
    const AppPreferencesData& preferences = context_.Preferences();
    const StringMap& stored = preferences.CustomShortcuts ? *preferences.CustomShortcuts : none;
    table_.Restore(stored, [this](std::string_view command) { return commands_.FindCommand(command) != nullptr; });
    // Announced without saving, unlike Changed, as the bindings have just come from the
    // preferences.
    CustomShortcutsChanged.Emit();
}

void KeyboardShortcuts::SetShortcutDispatchIndex(std::vector<CommandSearchEntry> entries) {
    // Bindings of entries missing from this menu stay: the menu may lack them
    // for one run only, and they are passed over at dispatch.
    table_.SetDispatchIndex(std::move(entries));
}

void KeyboardShortcuts::Changed() {
    context_.SavePreferences();
    CustomShortcutsChanged.Emit();
}

CustomShortcutTable::Assignment KeyboardShortcuts::SetCustomShortcut(std::string_view key, std::string_view gesture) {
    CustomShortcutTable::Assignment result = table_.Set(key, gesture);
    if (result.Reserved) context_.SetStatus("That key is reserved and cannot be assigned.");
    if (result.Stored) Changed();
    return result;
}

bool KeyboardShortcuts::ResetCustomShortcut(std::string_view key) {
    if (!table_.Reset(key)) return false;
    Changed();
    return true;
}

void KeyboardShortcuts::ResetAllCustomShortcuts() {
    if (table_.ResetAll()) Changed();
}

bool KeyboardShortcuts::TryDispatchCustomShortcut(const KeyChord& chord) {
    const CustomShortcutTable::Dispatch dispatch = table_.Resolve(chord);
    // True tells the caller that the key is used up, so the menu's old gesture does not run.
    if (dispatch.Swallowed) return true;
    if (!dispatch.Run) return false;
    if (ICommand* command = commands_.FindCommand(dispatch.Run->Command)) {
        // An empty parameter is passed as no parameter, not as an empty string.
        const CommandParameter parameter =
            dispatch.Run->Parameter.empty() ? CommandParameter() : CommandParameter(dispatch.Run->Parameter);
        if (command->CanExecute(parameter)) command->Execute(parameter);
    }
    // The key counts as handled even when the command is not found or cannot execute, so it does
    // not fall through to another gesture.
    return true;
}

}  // namespace zamo
