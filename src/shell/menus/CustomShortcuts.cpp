/*
 * Lets the user's own key bindings override the menu gestures. The gesture functions bring written
 * gestures and pressed chords to one spelling, so that the table can compare them as plain
 * strings. The table keeps pairs of entry key and normalized gesture: Restore fills them from the
 * settings, Set and the resets change them, and Store gives them back. Resolve then decides for a
 * pressed chord whether a bound entry runs, the key is swallowed or the table has no say; it needs
 * the index of entries as well as the bindings.
 */
#include "shell/menus/CustomShortcuts.h"

#include <algorithm>
#include <array>

#include "shell/i18n/I18nService.h"
#include "shell/menus/MenuModel.h"
#include "shell/platform/Trace.h"

namespace zamo {

namespace ShortcutGestures {

namespace {

// The order in which Normalize writes modifiers. FormatInputGesture spells out the same order by
// hand, and the two must agree or pressed keys stop matching stored bindings.
constexpr std::array<std::string_view, 4> ModifierOrder{"Ctrl", "Alt", "Shift", "Meta"};

// Key names that are only a modifier held on its own.
constexpr std::string_view BareModifiers[] = {"LWin",      "RWin",    "LeftShift", "RightShift", "LeftCtrl",
                                              "RightCtrl", "LeftAlt", "RightAlt",  "System",     "Shift",
                                              "Ctrl",      "Control", "Alt",       "Meta",       "Win"};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The key's text. Keypad keys keep their own name, so no "+" enters it; a
// written "+" is the key that carries it on the main block, "=".
std::string KeyText(std::string_view key) {
    if (key.starts_with("NumPad")) return std::string(key);
    // Both names get the prefix here, so the keypad's plus becomes "NumPadAdd" and stays distinct
    // from the "=" of the main block.
    if (key == "Add" || key == "Subtract") return "NumPad" + std::string(key);
    if (key == "+") return "=";
    return GestureToPortableText(key);
}

}  // namespace

// Collects the modifiers as flags and writes them back in fixed order, so "Shift+Control+S" and
// "Ctrl+Shift+S" give the same text. An empty result means that no usable key was named.
std::string Normalize(std::string_view gesture) {
    gesture = Trim(gesture);
    if (gesture.empty()) return {};
    std::array<bool, ModifierOrder.size()> held{};
    std::string_view key;
    size_t start = 0;
    while (start < gesture.size()) {
        // A "+" at the end, or right after a separator, is the plus key itself.
        size_t end = gesture.find('+', gesture[start] == '+' ? start + 1 : start);
        if (end == std::string_view::npos) end = gesture.size();
        const std::string_view part = gesture.substr(start, end - start);
        // Moves past the separator. For the last part this gives size + 1, so "start <=
        // gesture.size()" below means that a "+" followed. In "Ctrl++" the first part ends at 4
        // and start becomes 5; the second part is "+", which KeyText turns into "=".
        start = end + 1;
        auto it = std::find(ModifierOrder.begin(), ModifierOrder.end(), part == "Control" ? "Ctrl" : part);
        if (it != ModifierOrder.end() && start <= gesture.size()) {
            held[static_cast<size_t>(it - ModifierOrder.begin())] = true;
            continue;
        }
        // Not a gesture of this form ("ctrl+s"): kept as written, since
        // gesture texts are compared exactly.
        if (start <= gesture.size()) return std::string(gesture);
        key = part;
    }
    // "Ctrl+" ends here with an empty key, and "Ctrl" alone with a key that is only a modifier.
    if (key.empty() || std::find(std::begin(BareModifiers), std::end(BareModifiers), key) != std::end(BareModifiers))
        return {};
    std::string text;
    for (size_t i = 0; i < ModifierOrder.size(); ++i)
        if (held[i]) text.append(ModifierOrder[i]).append("+");
    return text + KeyText(key);
}

std::string FormatInputGesture(const KeyChord& chord) {
    if (chord.Key.empty() || chord.Key == "None" ||
        std::find(std::begin(BareModifiers), std::end(BareModifiers), chord.Key) != std::end(BareModifiers))
        return {};
    std::string text;
    if (chord.Ctrl) text += "Ctrl+";
    if (chord.Alt) text += "Alt+";
    if (chord.Shift) text += "Shift+";
    if (chord.Meta) text += "Meta+";
    return text + KeyText(chord.Key);
}

bool IsReserved(std::string_view gesture) {
    // Must be written in normalized form, since the argument is normalized before it is compared.
    static constexpr std::string_view reserved[] = {"Ctrl+K", "Esc", "Ctrl+Shift+F12", "Alt+F4"};
    const std::string text = Normalize(gesture);
    return std::find(std::begin(reserved), std::end(reserved), text) != std::end(reserved);
}

}  // namespace ShortcutGestures

std::string CustomShortcutTable::EntryKey(const CommandSearchEntry& entry) {
    std::string key = entry.Command;
    // The separator is written even when the parameter is empty, so a stored key without it
    // matches no entry. Restore cuts the command out at this character.
    key += '\0';
    key += entry.Parameter;
    return key;
}

// Replaces all bindings and answers whether any stored one was dropped, in which case the settings
// no longer match the table. Of two commands stored with the same gesture, the one that comes
// first keeps it.
bool CustomShortcutTable::Restore(const StringMap& stored,
                                  const std::function<bool(std::string_view)>& isKnownCommand) {
    bindings_.clear();
    bool dropped = false;
    for (const auto& [key, value] : stored) {
        // A key stored without a value is passed over and does not count as dropped.
        if (!value) continue;
        const std::string command = key.substr(0, key.find('\0'));
        if (isKnownCommand && !isKnownCommand(command)) {
            Trace::Write("[shortcuts] dropped the binding of unknown command " + command);
            dropped = true;
            continue;
        }
        const std::string gesture = ShortcutGestures::Normalize(*value);
        const bool taken = std::any_of(bindings_.begin(), bindings_.end(),
                                       [&](const auto& binding) { return binding.second == gesture; });
        if (gesture.empty() || taken || ShortcutGestures::IsReserved(gesture)) {
            Trace::Write("[shortcuts] dropped the binding \"" + *value + "\" of " + command +
                         (taken ? ": the key is bound already" : ": not a usable key"));
            dropped = true;
            continue;
        }
        bindings_.emplace_back(key, gesture);
    }
    return dropped;
}

StringMap CustomShortcutTable::Store() const {
    StringMap map;
    for (const auto& [key, gesture] : bindings_) map.Set(key, gesture);
    return map;
}

std::optional<std::string> CustomShortcutTable::Find(std::string_view key) const {
    for (const auto& [k, gesture] : bindings_)
        if (k == key) return gesture;
    return std::nullopt;
}

// A custom binding hides the menu gesture. An empty result means that the entry has no shortcut or
// that the index does not know the key.
std::string CustomShortcutTable::Effective(std::string_view key) const {
    if (auto custom = Find(key)) return *custom;
    for (const CommandSearchEntry& entry : index_)
        if (EntryKey(entry) == key) return ShortcutGestures::Normalize(entry.Gesture);
    return {};
}

CustomShortcutTable::Assignment CustomShortcutTable::Set(std::string_view key, std::string_view gesture) {
    Assignment result;
    const auto blank = [](std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; };
    // Blank or unusable input leaves both Stored and Reserved false, which tells it apart from a
    // reserved key.
    if (blank(key) || blank(gesture)) return result;
    const std::string text = ShortcutGestures::Normalize(gesture);
    if (text.empty()) return result;
    if (ShortcutGestures::IsReserved(text)) {
        result.Reserved = true;
        return result;
    }
    auto it = std::find_if(bindings_.begin(), bindings_.end(), [&](const auto& b) { return b.first == key; });
    if (it != bindings_.end())
        it->second = text;
    else
        bindings_.emplace_back(std::string(key), text);
    result.Stored = true;
    // Has to run before the other binding is erased, or that command would no longer be found. If
    // A holds Ctrl+J and B is given it, the result is stored and names A as the conflict, and A's
    // binding goes.
    result.Conflict = FindConflict(key, text);
    // The binding just made wins: another command's own binding of the key
    // gives it up (that command keeps its menu gesture), as the next start
    // would keep only the first binding of a key.
    std::erase_if(bindings_, [&](const auto& b) { return b.first != key && b.second == text; });
    return result;
}

std::optional<CommandSearchEntry> CustomShortcutTable::FindConflict(std::string_view excludeKey,
                                                                    std::string_view gesture) const {
    const std::string text = ShortcutGestures::Normalize(gesture);
    if (text.empty()) return std::nullopt;
    // Compares effective gestures, so an entry whose menu gesture was moved to another key does
    // not conflict on the old one.
    for (const CommandSearchEntry& entry : index_) {
        const std::string key = EntryKey(entry);
        if (key != excludeKey && Effective(key) == text) return entry;
    }
    // A key the canvas acts on by itself, which a binding takes from it.
    if (const auto action = KeyDispatch::FixedKeyAction(text))
        return CommandSearchEntry{I18n::Text(*action), I18n::Get("Ui.CanvasKeys"), {}, {}, text};
    return std::nullopt;
}

bool CustomShortcutTable::Reset(std::string_view key) {
    return std::erase_if(bindings_, [&](const auto& b) { return b.first == key; }) > 0;
}

bool CustomShortcutTable::ResetAll() {
    if (bindings_.empty()) return false;
    bindings_.clear();
    return true;
}

// Say a command's menu gesture Ctrl+S is rebound to Ctrl+J: Ctrl+J then runs it and Ctrl+S is
// swallowed, unless another binding takes Ctrl+S. If neither field is set, the table makes no
// claim on the key.
CustomShortcutTable::Dispatch CustomShortcutTable::Resolve(const KeyChord& chord) const {
    Dispatch result;
    if (bindings_.empty() || index_.empty()) return result;
    const std::string pressed = ShortcutGestures::FormatInputGesture(chord);
    if (pressed.empty()) return result;
    // Set even if the bound command is not in the index; the key is then neither run nor
    // swallowed.
    bool bound = false;
    for (const auto& [key, gesture] : bindings_) {
        if (gesture != pressed) continue;
        bound = true;
        for (const CommandSearchEntry& entry : index_)
            if (EntryKey(entry) == key) {
                result.Run = entry;
                return result;
            }
    }
    // A menu gesture the user moved elsewhere no longer fires its entry.
    if (!bound)
        for (const CommandSearchEntry& entry : index_)
            if (!entry.Gesture.empty() && ShortcutGestures::Normalize(entry.Gesture) == pressed &&
                IsCustomized(EntryKey(entry))) {
                result.Swallowed = true;
                return result;
            }
    return result;
}

}  // namespace zamo
