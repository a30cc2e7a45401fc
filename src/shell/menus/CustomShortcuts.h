#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/menus/CommandSearch.h"
#include "shell/menus/KeyDispatch.h"
#include "shell/settings/SettingsValues.h"

namespace zamo {

// Gesture texts: the one text form a key press, a menu gesture and a stored
// shortcut share ("Ctrl+Shift+S", "Ctrl+1", "F5"), compared exactly.
namespace ShortcutGestures {

// "Ctrl", "Alt", "Shift", "Meta" as held, then the key: top-row digits as the
// digit, punctuation as its character. "" for no key or a bare modifier key.
std::string FormatInputGesture(const KeyChord& chord);

// A gesture written by a menu or a settings file in that form: modifiers in
// the order above ("Alt+Ctrl+C" gives "Ctrl+Alt+C", "Ctrl+D1" gives
// "Ctrl+1"); "" for a blank text or a bare modifier.
std::string Normalize(std::string_view gesture);

// Keys the window keeps for itself (the command search, Escape, the
// presentation capture, the desktop's close gesture).
bool IsReserved(std::string_view gesture);

}  // namespace ShortcutGestures

// The user's own keyboard shortcuts over the menu entries. A binding is keyed
// by the entry's command and parameter rather than its shown title and path,
// so it survives a change of interface language and a menu that lacks the
// entry for one run (a plugin that failed to load): such a binding is kept
// and passed over at dispatch.
class CustomShortcutTable {
public:
    struct Assignment {
        // False when the binding was refused (blank key or label, reserved key).
        bool Stored = false;
        bool Reserved = false;
        // The first other entry that answers to the same gesture.
        std::optional<CommandSearchEntry> Conflict;
    };

    // Command name, NUL, parameter.
    static std::string EntryKey(const CommandSearchEntry& entry);

    // Replaces the table from the stored form, in its order. A binding whose
    // command `isKnownCommand` rejects is dropped, and so is a second binding
    // of a gesture already taken; each drop writes a trace line. True when
    // anything was dropped.
    bool Restore(const StringMap& stored, const std::function<bool(std::string_view)>& isKnownCommand);
    StringMap Store() const;

    void SetDispatchIndex(std::vector<CommandSearchEntry> entries) { index_ = std::move(entries); }
    const std::vector<CommandSearchEntry>& DispatchIndex() const { return index_; }

    bool Empty() const { return bindings_.empty(); }
    std::optional<std::string> Find(std::string_view key) const;
    bool IsCustomized(std::string_view key) const { return Find(key).has_value(); }
    // The custom gesture, else the menu's own gesture of the entry, else "".
    std::string Effective(std::string_view key) const;
    Assignment Set(std::string_view key, std::string_view gesture);
    std::optional<CommandSearchEntry> FindConflict(std::string_view excludeKey, std::string_view gesture) const;
    bool Reset(std::string_view key);
    bool ResetAll();

    // What a key press runs: the entry of the first custom binding of the
    // gesture that the menus hold; else, when the gesture is a menu gesture
    // of an entry the user rebound, a swallowed press (an entry-less result
    // with `Swallowed`); else nothing.
    struct Dispatch {
        std::optional<CommandSearchEntry> Run;
        bool Swallowed = false;
    };
    Dispatch Resolve(const KeyChord& chord) const;

private:
    std::vector<std::pair<std::string, std::string>> bindings_;
    std::vector<CommandSearchEntry> index_;
};

}  // namespace zamo
