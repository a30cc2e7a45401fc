/*
 * Keeps plugin shortcuts in two maps, gesture to command and command to gesture, that mirror each
 * other under one lock. Bind writes both or neither, Resolve looks up the gesture side, and Clear
 * empties both together. Gestures are compared as exact text, so a shortcut matches a key press
 * when both were put in the form Normalize builds. Normalize itself touches no shared state and
 * needs no lock.
 */
#include "shell/plugins/PluginShortcutTable.h"

#include <map>
#include <mutex>
#include <vector>

#include "core/Unicode.h"

namespace zamo::PluginShortcutTable {

namespace {

struct State {
    std::mutex Lock;
    std::map<std::string, std::string, std::less<>> ByGesture;
    std::map<std::string, std::string, std::less<>> ByCommand;
};

State& Table() {
    // Built on first use, so code that binds during static initialisation of another source file
    // still finds a constructed table.
    static State state;
    return state;
}

}  // namespace

bool Bind(const std::string& gesture, const std::string& commandId) {
    if (IsNullOrWhiteSpace(gesture) || IsNullOrWhiteSpace(commandId)) return false;
    State& state = Table();
    std::lock_guard guard(state.Lock);
    // Both maps are checked before either is written, so a refused binding leaves no half entry
    // behind.
    if (state.ByGesture.contains(gesture) || state.ByCommand.contains(commandId)) return false;
    state.ByGesture.emplace(gesture, commandId);
    state.ByCommand.emplace(commandId, gesture);
    return true;
}

std::optional<std::string> Resolve(std::string_view gesture) {
    if (IsNullOrWhiteSpace(gesture)) return std::nullopt;
    State& state = Table();
    std::lock_guard guard(state.Lock);
    const auto found = state.ByGesture.find(gesture);
    if (found == state.ByGesture.end()) return std::nullopt;
    // Returned as a copy, which stays valid after the lock is released and the entry is cleared.
    return found->second;
}

void Clear() {
    State& state = Table();
    std::lock_guard guard(state.Lock);
    state.ByGesture.clear();
    state.ByCommand.clear();
}

std::optional<std::string> Normalize(std::string_view text) {
    if (IsNullOrWhiteSpace(text)) return std::nullopt;
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // The bound includes text.size() so that a text ending in "+" takes one last, empty piece and
    // then stops. Empty pieces are dropped: " ctrl + s " gives "ctrl" and "s", and in the end
    // "Ctrl+S".
    while (start <= text.size()) {
        const size_t plus = std::min(text.find('+', start), text.size());
        const std::string_view piece = Trim(text.substr(start, plus - start));
        if (!piece.empty()) pieces.push_back(piece);
        start = plus + 1;
    }
    if (pieces.empty()) return std::nullopt;
    bool ctrl = false, meta = false, alt = false, shift = false;
    // Every piece but the last must be a modifier. Flags make repeats harmless and the written
    // order irrelevant: "shift+ctrl+a" becomes "Ctrl+Shift+A".
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::string_view m = pieces[i];
        if (EqualsIgnoreCase(m, "Ctrl") || EqualsIgnoreCase(m, "Control"))
            ctrl = true;
        else if (EqualsIgnoreCase(m, "Cmd") || EqualsIgnoreCase(m, "Meta"))
            meta = true;
        else if (EqualsIgnoreCase(m, "Alt"))
            alt = true;
        else if (EqualsIgnoreCase(m, "Shift"))
            shift = true;
        else
            return std::nullopt;
    }
    std::string key(pieces.back());
    if (key.find(' ') != std::string::npos) return std::nullopt;
    // A key press names a letter key in upper case; a lower-case letter
    // would bind a gesture no key produces.
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 'a' + 'A');
    std::string gesture;
    if (ctrl) gesture += "Ctrl+";
    if (meta) gesture += "Meta+";
    if (alt) gesture += "Alt+";
    if (shift) gesture += "Shift+";
    return gesture + key;
}

}  // namespace zamo::PluginShortcutTable
