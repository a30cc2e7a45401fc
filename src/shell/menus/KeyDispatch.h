#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zamo {

class ICommand;

// One key press as the window's key dispatch sees it: the key by its
// virtual-key name ("A", "D5", "NumPad5", "F4", "OemOpenBrackets", "Escape")
// and the modifiers held.
struct KeyChord {
    std::string Key;
    bool Ctrl = false;
    bool Shift = false;
    bool Alt = false;
    bool Meta = false;

    bool operator==(const KeyChord&) const = default;
};

// What the window's key dispatch reads and drives. The main window
// implements it over MainViewModel; members the view model does not offer
// answer as "not there" (no command, nothing visible, nothing handled).
class IKeyDispatchTarget {
public:
    virtual ~IKeyDispatchTarget() = default;

    virtual ICommand* FindCommand(std::string_view name) = 0;
    virtual bool IsFullScreenActive() const = 0;
    virtual bool HasActiveSvgSession() const = 0;
    virtual std::string CurrentTool() const = 0;
    virtual bool IsShapeTool() const = 0;
    virtual bool IsQuickToolSizeVisible() const = 0;
    virtual float QuickToolSize() const = 0;
    virtual void SetQuickToolSize(float size) = 0;
    virtual bool IsQuickToolOpacityVisible() const = 0;
    virtual void SetQuickToolOpacity(double opacity) = 0;
    virtual double BrushHardness() const = 0;
    virtual void SetBrushHardness(double hardness) = 0;
    // Ctrl+Shift+F12, the presentation capture; true when the key was taken.
    virtual bool TryHandlePresentationCapture(const KeyChord& chord) = 0;
    virtual bool TryDeleteSelectedGuide() = 0;
    // A custom shortcut ran, or the default gesture of a remapped command was swallowed.
    virtual bool TryDispatchCustomShortcut(const KeyChord& chord) = 0;
    virtual std::optional<std::string> ResolvePluginShortcut(std::string_view gesture) = 0;
    // Runs a plugin action; failures are thrown with the message to show.
    virtual void InvokePluginAction(std::string_view id) = 0;
    virtual void SetStatusMessage(const std::string& message) = 0;
};

// The window's handling of keys that no focused control consumed.
namespace KeyDispatch {

// The whole dispatch; returns whether the key was handled. `fromTextInput`
// is true when the key was typed into a text box: only the full-screen
// Escape and the presentation capture act then.
bool OnKeyDown(const KeyChord& chord, bool fromTextInput, IKeyDispatchTarget& target);

// Exactly Ctrl+K, which focuses the command search from anywhere.
bool IsCommandSearchGesture(const KeyChord& chord);

// D1 ... D9 give 10 ... 90, D0 gives 100; keypad digits and other keys nothing.
std::optional<int> TryResolveOpacityDigit(std::string_view key);

// "Ctrl+", "Meta+", "Alt+", "Shift+" in that order, then the key name;
// nothing for a bare modifier key.
std::optional<std::string> NormalizeKeyForPluginTable(const KeyChord& chord);

// The size after one [ (decrease) or ] (increase) step: 1 below 10, 5 below
// 100, else 10; from 0.5 to 200 for shape tools, from the brush size's
// minimum to 200 for red-eye and spot removal, and within the brush size's
// range (1 to 500) otherwise.
float StepToolSize(float size, bool increase, bool shapeTool, std::string_view tool);

// What one of the window's own keys that no menu entry shows does (the
// colour keys, Quick Mask, the brush keys, the panel keys), by its gesture
// text ("X", "Shift+[", "7"): the English text of the tables naming it, or
// none.
std::optional<std::string_view> FixedKeyAction(std::string_view gesture);

// The fixed table of menu gestures (Ctrl, Ctrl+Shift, Ctrl+Alt and
// Ctrl+Alt+Shift rows); true when a row matched, whether or not it ran.
bool TryDispatchMenuShortcut(const KeyChord& chord, IKeyDispatchTarget& target);

}  // namespace KeyDispatch

}  // namespace zamo
