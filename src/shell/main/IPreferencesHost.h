#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/menus/CustomShortcuts.h"

namespace zamo {

struct AppPreferencesData;

// What the preferences and shortcut dialogs change of the editor (offered by
// the editor): a preferences record taking effect, and the custom keyboard
// shortcuts.
class IPreferencesHost {
public:
    // The record takes effect, then is saved once.
    virtual void ApplyPreferenceRecord(const AppPreferencesData& record) = 0;
    virtual const std::vector<CommandSearchEntry>& GetShortcutEntries() const = 0;
    virtual std::string GetEffectiveShortcut(std::string_view key) const = 0;
    virtual bool IsShortcutCustomized(std::string_view key) const = 0;
    // Stores (unless refused) and saves.
    virtual CustomShortcutTable::Assignment SetCustomShortcut(std::string_view key, std::string_view gesture) = 0;
    virtual bool ResetCustomShortcut(std::string_view key) = 0;
    virtual void ResetAllCustomShortcuts() = 0;

protected:
    ~IPreferencesHost() = default;
};

}  // namespace zamo
