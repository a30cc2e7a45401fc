#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "shell/main/EditorContext.h"
#include "shell/menus/CustomShortcuts.h"

namespace zamo {

class IBindingSource;

// The user's own keyboard shortcuts over the menu entries: kept in the
// preferences file, edited in the shortcut editor and run by the key
// dispatch before the menus' own gestures. Features find it through the
// editor's context.
class KeyboardShortcuts {
public:
    // The bound commands are found by name in `commands`; the status line,
    // the preferences and their saving are the context's.
    KeyboardShortcuts(EditorContext& context, const IBindingSource& commands);

    // Takes the bindings from the preferences as restored; those of
    // unknown commands are dropped.
    void RestoreCustomShortcuts();
    // The bindings in the preferences file's form.
    StringMap Store() const { return table_.Store(); }

    // Entry keys are CustomShortcutTable::EntryKey (command and parameter).
    void SetShortcutDispatchIndex(std::vector<CommandSearchEntry> entries);
    const std::vector<CommandSearchEntry>& GetShortcutEntries() const { return table_.DispatchIndex(); }
    std::optional<std::string> FindCustomShortcut(std::string_view key) const { return table_.Find(key); }
    bool IsShortcutCustomized(std::string_view key) const { return table_.IsCustomized(key); }
    std::string GetEffectiveShortcut(std::string_view key) const { return table_.Effective(key); }
    // Stores and saves unless refused; a reserved key sets the status message.
    CustomShortcutTable::Assignment SetCustomShortcut(std::string_view key, std::string_view gesture);
    std::optional<CommandSearchEntry> FindShortcutConflict(std::string_view excludeKey,
                                                           std::string_view gesture) const {
        return table_.FindConflict(excludeKey, gesture);
    }
    bool ResetCustomShortcut(std::string_view key);
    void ResetAllCustomShortcuts();
    // True when a custom binding ran (or would have, had its command been
    // able to) or a rebound menu gesture was swallowed.
    bool TryDispatchCustomShortcut(const KeyChord& chord);
    // Raised after the custom bindings changed, so menus show the new keys.
    Event<> CustomShortcutsChanged;

private:
    // Saves the preferences and tells the menus.
    void Changed();

    EditorContext& context_;
    const IBindingSource& commands_;
    CustomShortcutTable table_;
};

}  // namespace zamo
