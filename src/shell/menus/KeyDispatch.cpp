/*
 * Turns a key press into a command, a brush change or a plugin action on the IKeyDispatchTarget it
 * is given, and keeps no state of its own. OnKeyDown runs its stages in a fixed order: full-screen
 * Escape, presentation capture, custom shortcuts, editor keys, Ctrl keys, the menu gesture table
 * and last the plugin table. The first stage that returns true ends the walk, so a gesture taken
 * early hides the same gesture in a later stage. A true result can also mean that the press was
 * swallowed without effect.
 */
#include "shell/menus/KeyDispatch.h"
#include "shell/i18n/I18nService.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "brush/BrushTipParameters.h"
#include "core/Errors.h"
#include "shell/mvvm/ICommand.h"

namespace zamo::KeyDispatch {

namespace {

// Runs a command without asking first; a command the view model does not
// offer leaves the key unhandled.
bool Run(IKeyDispatchTarget& target, std::string_view name) {
    ICommand* command = target.FindCommand(name);
    if (!command) return false;
    command->Execute({});
    return true;
}

// Runs a command only when it can execute; the key is handled either way.
bool RunIfCan(IKeyDispatchTarget& target, std::string_view name) {
    ICommand* command = target.FindCommand(name);
    if (!command) return false;
    // Returning true for a disabled command keeps the press from falling through to a later stage;
    // only a missing command lets it go on.
    if (command->CanExecute({})) command->Execute({});
    return true;
}

// The tools whose hardness Shift+[ and Shift+] change. Names are matched exactly, and SpotRemoval,
// for instance, does not count as a brush here.
bool IsBrushTool(std::string_view tool) {
    return tool == "Pen" || tool == "Brush" || tool == "Eraser" || tool == "Spray";
}

// Step 6.9: brush size, hardness, opacity digits and the two colour keys,
// only without Ctrl, Alt and Meta.
bool DispatchBrushKeys(const KeyChord& chord, IKeyDispatchTarget& target) {
    const bool bracket = chord.Key == "OemOpenBrackets" || chord.Key == "OemCloseBrackets";
    const bool increase = chord.Key == "OemCloseBrackets";
    // Tested before the plain bracket below, which does not look at Shift. The step is 5 within 0
    // to 100, so 98 goes to 100 and 3 goes to 0. With a tool that is no brush the press is still
    // taken and changes nothing.
    if (bracket && chord.Shift) {
        if (IsBrushTool(target.CurrentTool())) {
            target.SetBrushHardness(std::clamp(target.BrushHardness() + (increase ? 5.0 : -5.0), 0.0, 100.0));
        }
        return true;
    }
    if (bracket) {
        // With the size control hidden the bracket is still reported as handled, so it cannot
        // reach a later stage.
        if (target.IsQuickToolSizeVisible()) {
            target.SetQuickToolSize(
                StepToolSize(target.QuickToolSize(), increase, target.IsShapeTool(), target.CurrentTool()));
        }
        return true;
    }
    // Shift is not tested, so Shift+5 sets 50 just as 5 does. With the opacity control hidden, the
    // digits are left unhandled here.
    if (target.IsQuickToolOpacityVisible()) {
        if (auto opacity = TryResolveOpacityDigit(chord.Key)) {
            target.SetQuickToolOpacity(*opacity);
            return true;
        }
    }
    if (!chord.Shift && chord.Key == "X") return Run(target, "SwapColorsCommand");
    if (!chord.Shift && chord.Key == "D") return Run(target, "ResetDefaultColorsCommand");
    return false;
}

// Step 6: the editor keys, in their order.
bool DispatchEditorKeys(const KeyChord& c, IKeyDispatchTarget& target) {
    const bool noCtrlAlt = !c.Ctrl && !c.Alt;
    if (c.Key == "V" && c.Shift && noCtrlAlt) {
        // Not RunIfCan: when the viewer cannot open, the press goes on to the checks below instead
        // of being swallowed.
        ICommand* viewer = target.FindCommand("OpenViewerCommand");
        if (viewer && viewer->CanExecute({})) {
            viewer->Execute({});
            return true;
        }
    }
    if (c.Key == "C" && c.Ctrl && c.Alt) return RunIfCan(target, "OpenCanvasSizeDialogCommand");
    if (c.Key == "I" && c.Ctrl && c.Alt) return RunIfCan(target, "OpenImageSizeDialogCommand");
    if (c.Key == "OemPeriod" && c.Ctrl && !c.Alt && !c.Shift) return RunIfCan(target, "OpenTrimDialogCommand");
    if (c.Key == "M" && c.Shift && noCtrlAlt) return Run(target, "ToggleMirrorCommand");
    // F4 with any modifiers, except Alt+F4, which stays the desktop's close
    // gesture where no window manager takes it first.
    if (c.Key == "F4" && !(c.Alt && !c.Ctrl)) return Run(target, "ToggleToolSettingsPanelCommand");
    if (!c.Shift && noCtrlAlt) {
        if (c.Key == "F5") return Run(target, "ToggleBrushesPanelCommand");
        if (c.Key == "F6") return Run(target, "ToggleColorPaletteCommand");
        if (c.Key == "F7") return Run(target, "ToggleLayersCommand");
    }
    if (c.Key == "Q" && noCtrlAlt) return Run(target, "ToggleQuickMaskCommand");
    // Meta is ruled out here because DispatchBrushKeys does not test it. A false result lets the
    // press go on to Shift+F5, Delete and Tab.
    if (noCtrlAlt && !c.Meta && DispatchBrushKeys(c, target)) return true;
    if (c.Key == "F5" && c.Shift && noCtrlAlt) return RunIfCan(target, "FillSelectionCommand");
    const bool bare = !c.Ctrl && !c.Shift && !c.Alt && !c.Meta;
    if (c.Key == "Delete" && bare) {
        // A selected guide goes first, so the press that deletes it leaves the layer alone.
        if (target.TryDeleteSelectedGuide()) return true;
        return RunIfCan(target, "ClearLayerCommand");
    }
    if (c.Key == "Tab" && noCtrlAlt && !c.Meta && !target.HasActiveSvgSession()) {
        return Run(target, c.Shift ? "ToggleSidePanelsCommand" : "ToggleAllPanelsCommand");
    }
    return false;
}

// Steps 8 and 9: zoom, interface scale, undo and redo.
bool DispatchCtrlKeys(const KeyChord& c, IKeyDispatchTarget& target) {
    // Expects Ctrl to be held, which OnKeyDown has checked; without that a bare Z would undo.
    const bool zero = c.Key == "D0" || c.Key == "NumPad0";
    const bool one = c.Key == "D1" || c.Key == "NumPad1";
    const bool plus = c.Key == "OemPlus" || c.Key == "Add";
    const bool minus = c.Key == "OemMinus" || c.Key == "Subtract";
    // Alt picks the target: Ctrl+0 resets the interface scale, Ctrl+Alt+0 fits the image. Plus and
    // minus ignore Shift, since on many keyboard layouts the plus sign needs it.
    if (!c.Alt) {
        if (zero && !c.Shift) return Run(target, "UiScaleResetCommand");
        if (plus) return Run(target, "UiScaleIncreaseCommand");
        if (minus) return Run(target, "UiScaleDecreaseCommand");
    } else {
        if (zero && !c.Shift) return Run(target, "ZoomFitCommand");
        if (one && !c.Shift) return Run(target, "ZoomActualPixelsCommand");
        if (plus) return Run(target, "ZoomInCommand");
        if (minus) return Run(target, "ZoomOutCommand");
    }
    // Shift+Z is settled here, so the next line can take a remaining Z as undo. Ctrl+Shift+Y
    // matches neither and stays free for later stages.
    if ((c.Key == "Z" && c.Shift) || (c.Key == "Y" && !c.Shift)) return RunIfCan(target, "RedoCommand");
    if (c.Key == "Z") return RunIfCan(target, "UndoCommand");
    return false;
}

// One menu gesture. Ctrl is implied, since TryDispatchMenuShortcut rejects presses without it, and
// Meta has no column and is not compared. AskFirst chooses RunIfCan over Run.
struct MenuGesture {
    bool Shift;
    bool Alt;
    std::string_view Key;
    std::string_view Command;
    bool AskFirst;
};

// Every gesture a File, Edit, Layer or Filter entry shows is handled here, so none
// is shown that nothing runs (Save a Copy and the clipboard rows included).
constexpr std::array<MenuGesture, 29> MenuGestures{{
    {false, false, "A", "SelectAllCommand", false},
    {false, false, "D", "DeselectCommand", false},
    {false, false, "E", "MergeDownCommand", false},
    {false, false, "G", "GroupLayersCommand", false},
    {false, false, "J", "DuplicateLayerCommand", false},
    {false, false, "N", "NewDocumentCommand", false},
    {false, false, "O", "OpenFileCommand", false},
    {false, false, "R", "ToggleRulersCommand", true},
    {false, false, "S", "SaveDocumentCommand", false},
    {false, false, "T", "FreeTransformCommand", true},
    {false, false, "W", "CloseDocumentCommand", false},
    {false, false, "F", "RepeatLastFilterCommand", true},
    {false, false, "OemSemicolon", "ToggleGuidesCommand", true},
    {false, false, "OemQuotes", "ToggleGridCommand", true},
    {false, false, "X", "CutCommand", false},
    {false, false, "C", "CopyCommand", false},
    {false, false, "V", "PasteCommand", false},
    {true, false, "D", "ReselectCommand", false},
    {true, false, "E", "EnterSvgEditCommand", false},
    {true, false, "F", "ExecuteGenerativeFillCommand", false},
    {true, false, "G", "UngroupLayersCommand", false},
    {true, false, "I", "InvertSelectionCommand", false},
    {true, false, "N", "NewLayerCommand", false},
    {true, false, "S", "SaveAsExecuteCommand", false},
    {true, false, "T", "TransformAgainCommand", true},
    {true, false, "V", "PasteInPlaceCommand", false},
    {false, true, "S", "SaveCopyExecuteCommand", false},
    {false, true, "V", "PasteAsRasterCommand", false},
    {true, true, "T", "StepAndRepeatCommand", true},
}};

// The file gestures (New, Open, Save, Save As, Save a Copy, Close), which
// a text box has no use for: they also work while one has the focus, so
// Ctrl+S after typing a zoom, a snapshot name or a search saves.
bool IsFileGesture(const KeyChord& c) {
    if (!c.Ctrl || c.Meta) return false;
    // S counts with Shift or Alt alone but not with both: Ctrl+S, Ctrl+Shift+S and Ctrl+Alt+S
    // pass, Ctrl+Alt+Shift+S does not.
    if (c.Key == "S") return !(c.Shift && c.Alt);
    return !c.Shift && !c.Alt && (c.Key == "N" || c.Key == "O" || c.Key == "W");
}

// The keys the editor's own dispatch above acts on without a menu entry,
// by gesture text, with what they do.
constexpr std::pair<std::string_view, std::string_view> FixedKeys[] = {
    {"X", "Swap Primary & Secondary Colors"},
    {"D", "Default Colors"},
    {"Q", "Quick Mask"},
    {"Shift+Q", "Quick Mask"},
    {"[", "Brush Size"},
    {"]", "Brush Size"},
    {"Shift+[", "Brush Hardness"},
    {"Shift+]", "Brush Hardness"},
    {"Tab", "Show or Hide Panels"},
    {"Shift+Tab", "Show or Hide Side Panels"},
    {"F4", "Tool Settings Panel"},
    {"F5", "Brushes Panel"},
    {"F6", "Color Palette Panel"},
    {"F7", "Layers Panel"},
    {"Shift+F5", "Fill Selection\u2026"},
    {"Shift+V", "Image Viewer"},
    {"Del", "Clear Layer"},
};

}  // namespace

std::optional<std::string_view> FixedKeyAction(std::string_view gesture) {
    // The ten digits are answered here without table rows. The size test also keeps an empty
    // gesture from being indexed.
    if (gesture.size() == 1 && gesture[0] >= '0' && gesture[0] <= '9') return "Tool Opacity";
    for (const auto& [key, action] : FixedKeys)
        if (key == gesture) return action;
    return std::nullopt;
}

bool IsCommandSearchGesture(const KeyChord& c) { return c.Key == "K" && c.Ctrl && !c.Shift && !c.Alt && !c.Meta; }

std::optional<int> TryResolveOpacityDigit(std::string_view key) {
    if (key.size() != 2 || key[0] != 'D' || key[1] < '0' || key[1] > '9') return std::nullopt;
    // "D7" gives 7 * 10 = 70, and "D0" gives 100, so no digit sets zero opacity. "D" and "NumPad7"
    // have already failed the length test.
    return key[1] == '0' ? 100 : (key[1] - '0') * 10;
}

std::optional<std::string> NormalizeKeyForPluginTable(const KeyChord& c) {
    static constexpr std::string_view bareModifiers[] = {"None",     "LWin",      "RWin",    "LeftShift", "RightShift",
                                                         "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",  "System"};
    if (c.Key.empty() ||
        std::find(std::begin(bareModifiers), std::end(bareModifiers), c.Key) != std::end(bareModifiers))
        return std::nullopt;
    // This order differs from the one in ShortcutGestures, and key names stay raw: Ctrl+Alt+Meta+5
    // becomes "Ctrl+Meta+Alt+D5". The two forms must not be compared with each other.
    std::string text;
    if (c.Ctrl) text += "Ctrl+";
    if (c.Meta) text += "Meta+";
    if (c.Alt) text += "Alt+";
    if (c.Shift) text += "Shift+";
    return text + c.Key;
}

float StepToolSize(float size, bool increase, bool shapeTool, std::string_view tool) {
    // The step depends on the size before it is taken, so a step up and a step down need not
    // cancel out: 9 goes up to 10, but 10 goes down to 5.
    const float step = size < 10.0f ? 1.0f : (size < 100.0f ? 5.0f : 10.0f);
    const float minimum = shapeTool ? 0.5f : BrushTipParameters::Size.Minimum;
    const float maximum =
        (shapeTool || tool == "RedEyeRemoval" || tool == "SpotRemoval") ? 200.0f : BrushTipParameters::Size.Maximum;
    // The limits apply after the step, so a shape tool at 1 goes down to 0.5 and not to 0.
    return std::clamp(increase ? size + step : size - step, minimum, maximum);
}

bool TryDispatchMenuShortcut(const KeyChord& c, IKeyDispatchTarget& target) {
    if (!c.Ctrl) return false;
    for (const MenuGesture& row : MenuGestures) {
        if (row.Shift != c.Shift || row.Alt != c.Alt || row.Key != c.Key) continue;
        // A matched row ends the search whatever its command did, so a missing or disabled command
        // still uses up the gesture and a plugin does not receive it.
        if (row.AskFirst) {
            RunIfCan(target, row.Command);
        } else {
            Run(target, row.Command);
        }
        return true;
    }
    return false;
}

bool OnKeyDown(const KeyChord& c, bool fromTextInput, IKeyDispatchTarget& target) {
    // Run is part of the condition: if the full-screen command is missing, Escape goes on to the
    // other stages.
    if (c.Key == "Escape" && target.IsFullScreenActive() && Run(target, "ToggleFullScreenCommand")) return true;
    if (target.TryHandlePresentationCapture(c)) return true;
    if (fromTextInput)
        return IsFileGesture(c) && (target.TryDispatchCustomShortcut(c) || TryDispatchMenuShortcut(c, target));
    // Custom shortcuts come before the fixed keys, so that a gesture without
    // Ctrl fires and a fixed gesture can be remapped away.
    if (target.TryDispatchCustomShortcut(c)) return true;
    if (DispatchEditorKeys(c, target)) return true;
    // From here on Ctrl is required, so a plugin shortcut without it is not looked up.
    if (!c.Ctrl) return false;
    if (DispatchCtrlKeys(c, target)) return true;
    if (TryDispatchMenuShortcut(c, target)) return true;
    std::optional<std::string> gesture = NormalizeKeyForPluginTable(c);
    if (!gesture) return false;
    std::optional<std::string> id = target.ResolvePluginShortcut(*gesture);
    if (!id) return false;
    // A failed plugin action counts as handled: the exception's text goes to the status line and
    // does not leave the dispatch.
    try {
        target.InvokePluginAction(*id);
        target.SetStatusMessage(I18n::T("Code.Status.PluginAction0", *id));
    } catch (const std::exception& error) {
        target.SetStatusMessage(error.what());
    }
    return true;
}

}  // namespace zamo::KeyDispatch
