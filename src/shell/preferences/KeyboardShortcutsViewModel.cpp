/*
 * Lists the commands with their shortcuts and turns key presses into new bindings. Attach takes a
 * snapshot of the commands; ApplyFilter builds the visible rows from it and runs again after each
 * filter or binding change. A set captureKey_ means that key presses belong to that command until
 * a gesture or Escape ends the capture. Outcomes are told in the status line.
 */
#include "shell/preferences/KeyboardShortcutsViewModel.h"
#include "shell/i18n/I18nService.h"

#include "core/Errors.h"
#include "shell/menus/CommandSearch.h"

namespace zamo {

void KeyboardShortcutsViewModel::Attach(ShortcutEditorHooks hooks) {
    hooks_ = std::move(hooks);
    // The commands are fetched just here, so their titles and paths stay as they are now, while
    // the shortcuts are asked for anew with each rebuild.
    entries_ = hooks_->Entries();
    ApplyFilter();
}

void KeyboardShortcutsViewModel::SetFilterText(const std::string& text) {
    if (filter_ == text) return;
    filter_ = text;
    OnPropertyChanged("FilterText");
    ApplyFilter();
}

void KeyboardShortcutsViewModel::ApplyFilter() {
    // Before Attach there is nothing to list; a filter set that early is kept and used once Attach
    // runs.
    if (!hooks_) return;
    rows_.clear();
    // The limit equals the number of entries, so it cuts nothing off: 120 entries are ranked with
    // a limit of 120.
    for (const CommandSearchEntry& entry :
         CommandSearchIndex::Rank(entries_, filter_, static_cast<int>(entries_.size()))) {
        const std::string key = CustomShortcutTable::EntryKey(entry);
        rows_.push_back({key, entry.Title, entry.Path, hooks_->EffectiveShortcut(key), hooks_->IsCustomized(key)});
    }
    OnPropertyChanged("VisibleRows");
}

void KeyboardShortcutsViewModel::SetStatus(std::string status) {
    status_ = std::move(status);
    OnPropertyChanged("StatusMessage");
}

void KeyboardShortcutsViewModel::EndCapture() {
    captureKey_.reset();
    OnPropertyChanged("CaptureEntryKey");
}

void KeyboardShortcutsViewModel::BeginCapture(const std::string& entryKey) {
    captureKey_ = entryKey;
    OnPropertyChanged("CaptureEntryKey");
    // Stands in when no entry has this key or the matching entry has no title.
    std::string name = "this command";
    for (const CommandSearchEntry& entry : entries_)
        if (CustomShortcutTable::EntryKey(entry) == entryKey) {
            if (!entry.Title.empty()) name = entry.Title;
            break;
        }
    SetStatus(I18n::T("Code.Status.PressTheNewShortcutFor0EscapeCancels", name));
}

bool KeyboardShortcutsViewModel::TryApplyCapturedKey(const KeyChord& chord) {
    if (!captureKey_) return false;
    // Only Escape without modifiers cancels; Ctrl+Escape goes on as a gesture like any other.
    if (chord.Key == "Escape" && !chord.Ctrl && !chord.Alt && !chord.Shift && !chord.Meta) {
        EndCapture();
        SetStatus("Binding cancelled.");
        return true;
    }
    // A bare modifier (or no key) waits for the rest of the gesture.
    const std::string text = ShortcutGestures::FormatInputGesture(chord);
    if (text.empty()) return true;
    const std::string key = *captureKey_;
    const CustomShortcutTable::Assignment result =
        hooks_ ? hooks_->SetCustomShortcut(key, text) : CustomShortcutTable::Assignment{};
    // The capture ends whatever the outcome, so after a reserved key the user has to start a new
    // one.
    EndCapture();
    // The translated text is for the message only; the hook was given the plain gesture text.
    const std::string shown = GestureDisplay ? GestureDisplay(text) : text;
    if (result.Reserved) {
        // The window keeps this key for itself: a binding would never run.
        SetStatus(I18n::T("Code.Status.0IsReservedByTheWindowAndCannotBeAssigned", shown));
    } else if (result.Conflict) {
        SetStatus(I18n::T("Code.Status.0IsAlreadyUsedBy12TheCustomBindingWins", shown, result.Conflict->Title,
                          result.Conflict->Path));
    } else {
        SetStatus(I18n::T("Code.Status.BoundTo0", shown));
    }
    // Rebuilds the whole list, as a conflict may change another command's row too.
    ApplyFilter();
    return true;
}

void KeyboardShortcutsViewModel::ResetRow(const std::string& entryKey) {
    if (hooks_) hooks_->ResetCustomShortcut(entryKey);
    SetStatus("Restored the default shortcut for that command.");
    ApplyFilter();
}

void KeyboardShortcutsViewModel::ResetAll() {
    if (hooks_) hooks_->ResetAllCustomShortcuts();
    // A capture still waiting would otherwise bind the next key right after the reset.
    EndCapture();
    SetStatus("All shortcuts reset to their defaults.");
    ApplyFilter();
}

void KeyboardShortcutsViewModel::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        // The exception can be fetched only while the handler is running.
        SetStatus(DescribeException(std::current_exception()));
    }
}

bool KeyboardShortcutsViewModel::HandleKey(const KeyChord& chord) {
    // Capture comes first, so Escape pressed twice cancels the capture and then closes the dialog.
    if (captureKey_) {
        TryApplyCapturedKey(chord);
        return true;
    }
    if (chord.Key != "Escape") return false;
    RequestClose.Emit();
    return true;
}

}  // namespace zamo
