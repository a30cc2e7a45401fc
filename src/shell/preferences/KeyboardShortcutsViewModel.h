#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "shell/menus/CustomShortcuts.h"
#include "shell/mvvm/ObservableObject.h"

namespace zamo {

// One command of the shortcut list as shown.
struct ShortcutRow {
    std::string Key;  // CustomShortcutTable::EntryKey
    std::string Title;
    std::string Category;         // the menu path
    std::string ShortcutDisplay;  // "" when the command has none
    bool Customized = false;
    bool operator==(const ShortcutRow&) const = default;
};

// The main view model's custom shortcut table as the dialog edits it.
struct ShortcutEditorHooks {
    std::function<std::vector<CommandSearchEntry>()> Entries;
    std::function<std::string(std::string_view)> EffectiveShortcut;
    std::function<bool(std::string_view)> IsCustomized;
    // Stores (unless refused) and saves the preferences.
    std::function<CustomShortcutTable::Assignment(std::string_view, std::string_view)> SetCustomShortcut;
    std::function<bool(std::string_view)> ResetCustomShortcut;
    std::function<void()> ResetAllCustomShortcuts;
};

// Tools > Keyboard Shortcuts…: every menu command with its effective
// shortcut, narrowed by a filter; Change… captures the next key press as the
// command's own shortcut, Reset gives it back its menu gesture. Every change
// is stored as it is made.
class KeyboardShortcutsViewModel final : public ObservableObject {
public:
    KeyboardShortcutsViewModel() = default;
    // Copies the entries as they are now and lists them.
    void Attach(ShortcutEditorHooks hooks);

    std::string Title() const { return "Keyboard Shortcuts"; }
    const std::string& FilterText() const { return filter_; }
    void SetFilterText(const std::string& text);
    const std::vector<ShortcutRow>& VisibleRows() const { return rows_; }
    const std::optional<std::string>& CaptureEntryKey() const { return captureKey_; }
    bool IsCapturing() const { return captureKey_.has_value(); }
    const std::string& StatusMessage() const { return status_; }

    void BeginCapture(const std::string& entryKey);
    // Whether the key press was taken: while capturing every press is; a
    // bare modifier keeps the capture, Escape cancels it, any other gesture
    // becomes the command's shortcut.
    bool TryApplyCapturedKey(const KeyChord& chord);
    void ResetRow(const std::string& entryKey);
    void ResetAll();
    // Escape while browsing closes the dialog.
    bool HandleKey(const KeyChord& chord);
    void Close() { RequestClose.Emit(); }
    // How the view writes a gesture text ("Ctrl+S") for the user, in the
    // key names of the language; the status line quotes keys through it.
    std::function<std::string(const std::string&)> GestureDisplay;
    // Runs an action from the view; a failure becomes the status line.
    void Guarded(const std::function<void()>& action);

    Event<> RequestClose;

private:
    void ApplyFilter();
    void SetStatus(std::string status);
    void EndCapture();

    std::optional<ShortcutEditorHooks> hooks_;
    std::vector<CommandSearchEntry> entries_;
    std::vector<ShortcutRow> rows_;
    std::string filter_;
    std::optional<std::string> captureKey_;
    std::string status_;
};

}  // namespace zamo
