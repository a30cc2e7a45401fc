/*
 * Collects the names by which menus, keyboard shortcuts and the command search refer to commands
 * and properties, and picks out those a binding registry cannot resolve. Menu and search names are
 * read from their tables. Shortcut names are found by running the real key dispatch over many key
 * chords against a target that records what it looks up and changes nothing. The collected lists
 * keep the order of first appearance and hold no duplicates.
 */
#include "shell/menus/BoundNames.h"

#include <algorithm>
#include <array>

#include "shell/menus/CommandSearch.h"
#include "shell/menus/KeyDispatch.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/ICommand.h"

namespace zamo::BoundNames {

namespace {

void AddOnce(std::vector<std::string>& names, std::string_view name) {
    // Skips empty names, so callers can pass optional fields of an entry without testing them
    // first.
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) return;
    names.emplace_back(name);
}

void Gather(const std::vector<MenuEntry>& entries, std::vector<std::string>& names) {
    for (const MenuEntry& entry : entries) {
        AddOnce(names, entry.Command);
        AddOnce(names, Conditions::Name(entry.EnabledWhen));
        AddOnce(names, Conditions::Name(entry.VisibleWhen));
        AddOnce(names, HostCapabilityFlag(entry.Capability));
        AddOnce(names, entry.CheckedWhen);
        AddOnce(names, entry.BoundHeader);
        AddOnce(names, entry.ItemsSource);
        // Submenus add to the same list, so a name used at several depths is kept once, at its
        // first place. A parent's names come before those of its children.
        Gather(entry.Children, names);
    }
}

// A command that can always run and does nothing, so the dispatch goes on
// to whatever it does after a command ran.
class IdleCommand final : public ICommand {
public:
    bool CanExecute(const CommandParameter&) const override { return true; }
    void Execute(const CommandParameter&) override {}
};

// Answers every question of the dispatch from fixed states and records the
// commands it looks up.
class RecordingTarget final : public IKeyDispatchTarget {
public:
    // Keeps a reference to the caller's list, which must outlive the target. Only the three flags
    // vary between targets; the other answers are fixed, so the names found are those reachable
    // with the Brush tool and its size and opacity controls visible.
    RecordingTarget(std::vector<std::string>& names, bool commandsExist, bool fullScreen, bool svgSession)
        : names_(names), commandsExist_(commandsExist), fullScreen_(fullScreen), svgSession_(svgSession) {}

    ICommand* FindCommand(std::string_view name) override {
        // Recorded before answering, so a name is noted even when the target then claims that the
        // command does not exist.
        AddOnce(names_, name);
        return commandsExist_ ? &idle_ : nullptr;
    }
    bool IsFullScreenActive() const override { return fullScreen_; }
    bool HasActiveSvgSession() const override { return svgSession_; }
    std::string CurrentTool() const override { return "Brush"; }
    bool IsShapeTool() const override { return false; }
    bool IsQuickToolSizeVisible() const override { return true; }
    float QuickToolSize() const override { return 10; }
    // The setters discard their values, so the next chord starts from the same size, opacity and
    // hardness as the one before.
    void SetQuickToolSize(float) override {}
    bool IsQuickToolOpacityVisible() const override { return true; }
    void SetQuickToolOpacity(double) override {}
    double BrushHardness() const override { return 50; }
    void SetBrushHardness(double) override {}
    // False here, and no value for plugin shortcuts below, mean that nobody else takes the key,
    // which lets the dispatch go on to its own commands.
    bool TryHandlePresentationCapture(const KeyChord&) override { return false; }
    bool TryDeleteSelectedGuide() override { return false; }
    bool TryDispatchCustomShortcut(const KeyChord&) override { return false; }
    std::optional<std::string> ResolvePluginShortcut(std::string_view) override { return std::nullopt; }
    void InvokePluginAction(std::string_view) override {}
    void SetStatusMessage(const std::string&) override {}

private:
    std::vector<std::string>& names_;
    IdleCommand idle_;
    bool commandsExist_, fullScreen_, svgSession_;
};

// Lists the 102 key names to try: 26 letters, 20 digit keys, 24 function keys and 32 others. A
// shortcut on a key outside this list is not found by OfKeyDispatch(), so a newly used key has to
// be added here.
std::vector<std::string> KeyNames() {
    std::vector<std::string> keys;
    for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(1, c);
    for (char d = '0'; d <= '9'; ++d) {
        // The prefix must be a std::string: adding a char to a bare literal would move the pointer
        // instead of joining text. The digit 5 gives "D5" and "NumPad5".
        keys.push_back(std::string("D") + d);
        keys.push_back(std::string("NumPad") + d);
    }
    for (int f = 1; f <= 24; ++f) keys.push_back("F" + std::to_string(f));
    for (const char* key : {"OemPlus",
                            "OemMinus",
                            "OemOpenBrackets",
                            "OemCloseBrackets",
                            "OemSemicolon",
                            "OemQuotes",
                            "OemPeriod",
                            "OemComma",
                            "OemQuestion",
                            "OemPipe",
                            "OemTilde",
                            "OemBackslash",
                            "Add",
                            "Subtract",
                            "Multiply",
                            "Divide",
                            "Decimal",
                            "Escape",
                            "Delete",
                            "Back",
                            "Tab",
                            "Return",
                            "Space",
                            "Insert",
                            "Home",
                            "End",
                            "PageUp",
                            "PageDown",
                            "Left",
                            "Right",
                            "Up",
                            "Down"})
        keys.emplace_back(key);
    return keys;
}

}  // namespace

std::vector<std::string> OfMenu(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> names;
    Gather(entries, names);
    return names;
}

std::vector<std::string> OfKeyDispatch() {
    std::vector<std::string> names;
    const std::vector<std::string> keys = KeyNames();
    for (int state = 0; state < 8; ++state) {
        // The three bits of state cover each combination of the flags. State 6, for instance,
        // means that commands are missing, full screen is on and an SVG session is active. With
        // 102 keys and 16 modifier sets, the eight states make 13056 calls.
        RecordingTarget target(names, state & 1, state & 2, state & 4);
        for (const std::string& key : keys) {
            for (int modifiers = 0; modifiers < 16; ++modifiers) {
                // The comparisons with zero are needed because brace initialisation does not
                // accept an int that would narrow to bool. Modifiers 5 gives true, false, true,
                // false.
                KeyChord chord{key, (modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0,
                               (modifiers & 8) != 0};
                KeyDispatch::OnKeyDown(chord, false, target);
            }
        }
    }
    return names;
}

std::vector<std::string> OfCommandSearch() {
    std::vector<std::string> names;
    for (const CommandSearchEntry& entry : CommandSearchIndex::ExtraEntries()) AddOnce(names, entry.Command);
    return names;
}

// Keeps the order of the given names, and repeats if there are any. An empty result means that the
// registry resolves every name given.
std::vector<std::string> Unresolved(const BindingRegistry& registry, const std::vector<std::string>& names) {
    std::vector<std::string> unresolved;
    for (const std::string& name : names)
        if (!registry.Resolves(name)) unresolved.push_back(name);
    return unresolved;
}

}  // namespace zamo::BoundNames
