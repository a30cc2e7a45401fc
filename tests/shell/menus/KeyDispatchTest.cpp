/*
 * Feeds key chords to the dispatcher through a fake target and reads back what changed. A chord
 * built by Key goes into OnKeyDown with a flag for text input; the target writes what ran to a
 * list and keeps new tool values and the status text in plain fields. The return value tells
 * whether the key was taken, which is checked apart from whether a command ran. State on a target
 * carries over from call to call within a test, so the order of statements matters and the list is
 * cleared where a later check needs it empty.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/Errors.h"
#include "shell/menus/KeyDispatch.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {
namespace {

// A dispatch target with a recording command for every name it is given.
class FakeTarget final : public IKeyDispatchTarget {
public:
    // A name left out here makes FindCommand answer null, so a test has to list each command it
    // expects to run.
    explicit FakeTarget(std::initializer_list<std::string> commands) {
        // The parameter hides the member map of the same name; Add is what fills the member.
        for (const std::string& name : commands) Add(name);
    }
    // The predicate reads enabled at each call instead of capturing canExecute, so a test can
    // switch a command off after it was made. Both lambdas hold this, so the commands must stay
    // with the target that made them.
    void Add(const std::string& name, bool canExecute = true) {
        enabled[name] = canExecute;
        commands[name] = std::make_unique<RelayCommand<>>([this, name] { ran.push_back(name); },
                                                          [this, name] { return enabled[name]; });
    }

    // The map is keyed by std::string with the default comparison, so the view has to be copied
    // for the lookup. The target keeps ownership of the command it returns.
    ICommand* FindCommand(std::string_view name) override {
        auto it = commands.find(std::string(name));
        return it == commands.end() ? nullptr : it->second.get();
    }
    bool IsFullScreenActive() const override { return fullScreen; }
    bool HasActiveSvgSession() const override { return svgSession; }
    std::string CurrentTool() const override { return tool; }
    bool IsShapeTool() const override { return shape; }
    bool IsQuickToolSizeVisible() const override { return sizeVisible; }
    float QuickToolSize() const override { return size; }
    void SetQuickToolSize(float value) override { size = value; }
    bool IsQuickToolOpacityVisible() const override { return opacityVisible; }
    void SetQuickToolOpacity(double value) override { opacity = value; }
    double BrushHardness() const override { return hardness; }
    void SetBrushHardness(double value) override { hardness = value; }
    // The comma expression records the capture and then yields true; it is reached only when the
    // three tests before it hold. Alt and Meta are not looked at, so Ctrl+Shift+Alt+F12 matches
    // too.
    bool TryHandlePresentationCapture(const KeyChord& c) override {
        return c.Key == "F12" && c.Ctrl && c.Shift && (ran.push_back("capture"), true);
    }
    // Answers true once per selected guide: the assignment clears the flag and yields false, which
    // the negation turns into true. With no guide selected the left side is false and nothing is
    // written.
    bool TryDeleteSelectedGuide() override { return guideSelected && !(guideSelected = false); }
    // Records nothing on a match, so a true result with an empty ran means the custom shortcut
    // took the key.
    bool TryDispatchCustomShortcut(const KeyChord& c) override { return custom && *custom == c; }
    std::optional<std::string> ResolvePluginShortcut(std::string_view gesture) override {
        auto it = plugins.find(std::string(gesture));
        return it == plugins.end() ? std::nullopt : std::optional(it->second);
    }
    // The id "broken" stands for a plugin that fails; it throws before anything is recorded.
    void InvokePluginAction(std::string_view id) override {
        if (id == "broken") throw InvalidOperationError("Unknown plugin action: broken");
        ran.push_back("plugin:" + std::string(id));
    }
    void SetStatusMessage(const std::string& message) override { status = message; }

    std::map<std::string, std::unique_ptr<RelayCommand<>>> commands;
    std::map<std::string, bool> enabled;
    std::map<std::string, std::string> plugins;
    std::vector<std::string> ran;
    std::optional<KeyChord> custom;
    std::string tool = "Brush", status;
    bool fullScreen = false, svgSession = false, shape = false, sizeVisible = true, opacityVisible = true;
    bool guideSelected = false;
    float size = 10;
    double opacity = 100, hardness = 50;
};

// Each modifier is one lowercase letter, found at any position: "csa" sets Ctrl, Shift and Alt and
// leaves Meta off. Other letters are ignored.
KeyChord Key(std::string key, std::string_view modifiers = "") {
    KeyChord c{std::move(key)};
    c.Ctrl = modifiers.find('c') != std::string_view::npos;
    c.Shift = modifiers.find('s') != std::string_view::npos;
    c.Alt = modifiers.find('a') != std::string_view::npos;
    c.Meta = modifiers.find('m') != std::string_view::npos;
    return c;
}

TEST(KeyDispatchTest, ToolSizeSteps) {
    struct Case {
        float Size;
        bool Increase;
        bool Shape;
        const char* Tool;
        float Expected;
    };
    // Steps grow with the size: 9 goes up by 1, 10 and 99 by 5, and 100 comes down by 10. The
    // limits depend on the tool: the brush stays within 1 and 500, while the shape rows stop at
    // 200 and reach down to 0.5. SpotRemoval and RedEyeRemoval also stop at 200, though they are
    // not shape tools.
    const Case cases[] = {
        {9, true, false, "Brush", 10},          {10, true, false, "Brush", 15},
        {99, true, false, "Brush", 104},        {100, false, false, "Brush", 90},
        {500, true, false, "Brush", 500},       {1, false, false, "Brush", 1},
        {200, true, true, "Rectangle", 200},    {1, false, true, "Line", 0.5f},
        {200, true, false, "SpotRemoval", 200}, {195, true, false, "RedEyeRemoval", 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyDispatch::StepToolSize(c.Size, c.Increase, c.Shape, c.Tool), c.Expected) << c.Size << c.Tool;
}

TEST(KeyDispatchTest, BracketsAndDigitsDriveTheBrush) {
    FakeTarget t{"SwapColorsCommand", "ResetDefaultColorsCommand"};
    t.size = 99;
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("OemCloseBrackets"), false, t));
    EXPECT_EQ(t.size, 104);
    // The step up from 98 has to stop at 100, the top of the range.
    t.hardness = 98;
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("OemCloseBrackets", "s"), false, t));
    EXPECT_EQ(t.hardness, 100);
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("D5"), false, t));
    EXPECT_EQ(t.opacity, 50);
    // Cleared so that the 50 left by the plain digit cannot pass for the result of Shift+5.
    t.opacity = 0;
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("D5", "s"), false, t));
    EXPECT_EQ(t.opacity, 50);
    t.opacity = 0;
    EXPECT_FALSE(KeyDispatch::OnKeyDown(Key("NumPad5"), false, t));
    EXPECT_EQ(t.opacity, 0);
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("X"), false, t));
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("D"), false, t));
    EXPECT_EQ(t.ran, (std::vector<std::string>{"SwapColorsCommand", "ResetDefaultColorsCommand"}));

    // A tool without size or brush settings: the keys are taken and change nothing.
    t.tool = "Lasso";
    t.sizeVisible = t.opacityVisible = false;
    t.size = 10;
    t.hardness = 40;
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("OemOpenBrackets"), false, t));
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("OemCloseBrackets", "s"), false, t));
    // Unlike the brackets, the digit is not taken here and stays free for others.
    EXPECT_FALSE(KeyDispatch::OnKeyDown(Key("D5"), false, t));
    EXPECT_EQ(t.size, 10);
    EXPECT_EQ(t.hardness, 40);
}

TEST(KeyDispatchTest, TextInputKeepsItsKeysButFullScreenAndCaptureStillWork) {
    FakeTarget t{"ToggleFullScreenCommand", "UndoCommand", "ClearLayerCommand", "ToggleAllPanelsCommand"};
    // Undo, clear layer and the panel toggle are on the target, so for their keys a false result
    // means the key was held back, not that the command was absent.
    for (const KeyChord& c : {Key("OemOpenBrackets"), Key("X"), Key("D5"), Key("Delete"), Key("Tab"), Key("Z", "c")})
        EXPECT_FALSE(KeyDispatch::OnKeyDown(c, true, t)) << c.Key;
    EXPECT_EQ(t.size, 10);
    EXPECT_TRUE(t.ran.empty());
    // Set only after the loop, so the keys above are tried outside full screen.
    t.fullScreen = true;
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("Escape"), true, t));
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("F12", "csa"), true, t));
    EXPECT_EQ(t.ran, (std::vector<std::string>{"ToggleFullScreenCommand", "capture"}));
}

// A text box has no use for the file gestures: Ctrl+S after typing in a
// panel's field saves, and the editing gestures stay the text box's own.
TEST(KeyDispatchTest, FileGesturesWorkFromATextBox) {
    // The list also holds commands that must not run from a text box, such as SelectAllCommand and
    // UndoCommand; without them the refusals below would prove little.
    FakeTarget t{"NewDocumentCommand",     "OpenFileCommand",      "SaveDocumentCommand", "SaveAsExecuteCommand",
                 "SaveCopyExecuteCommand", "CloseDocumentCommand", "SelectAllCommand",    "CopyCommand",
                 "PasteCommand",           "DeselectCommand",      "UndoCommand"};
    for (const KeyChord& c :
         {Key("N", "c"), Key("O", "c"), Key("S", "c"), Key("S", "cs"), Key("S", "ca"), Key("W", "c")})
        EXPECT_TRUE(KeyDispatch::OnKeyDown(c, true, t)) << c.Key;
    EXPECT_EQ(t.ran,
              (std::vector<std::string>{"NewDocumentCommand", "OpenFileCommand", "SaveDocumentCommand",
                                        "SaveAsExecuteCommand", "SaveCopyExecuteCommand", "CloseDocumentCommand"}));
    t.ran.clear();
    // The last two chords are near misses: S lacks Ctrl, and Ctrl+Shift+N has a Shift too many for
    // the new document gesture.
    for (const KeyChord& c :
         {Key("A", "c"), Key("C", "c"), Key("V", "c"), Key("D", "c"), Key("Z", "c"), Key("S"), Key("N", "cs")})
        EXPECT_FALSE(KeyDispatch::OnKeyDown(c, true, t)) << c.Key;
    EXPECT_TRUE(t.ran.empty());
    // A gesture remapped to another command runs that one there too.
    t.custom = Key("S", "c");
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("S", "c"), true, t));
    EXPECT_TRUE(t.ran.empty());
}

TEST(KeyDispatchTest, CtrlTablesRunTheirCommands) {
    FakeTarget t{"UiScaleResetCommand",
                 "UiScaleIncreaseCommand",
                 "UiScaleDecreaseCommand",
                 "ZoomFitCommand",
                 "ZoomActualPixelsCommand",
                 "ZoomInCommand",
                 "ZoomOutCommand",
                 "UndoCommand",
                 "RedoCommand",
                 "SaveCopyExecuteCommand",
                 "CopyCommand",
                 "SaveAsExecuteCommand"};
    // Ctrl alone scales the interface, and Ctrl+Alt on the same keys zooms the canvas. Shift is
    // allowed with Ctrl+OemPlus. For Z, Alt makes no difference but Shift turns undo into redo.
    const std::pair<KeyChord, const char*> cases[] = {
        {Key("D0", "c"), "UiScaleResetCommand"},
        {Key("OemPlus", "c"), "UiScaleIncreaseCommand"},
        {Key("OemPlus", "cs"), "UiScaleIncreaseCommand"},
        {Key("Subtract", "c"), "UiScaleDecreaseCommand"},
        {Key("D0", "ca"), "ZoomFitCommand"},
        {Key("NumPad1", "ca"), "ZoomActualPixelsCommand"},
        {Key("OemPlus", "ca"), "ZoomInCommand"},
        {Key("OemMinus", "ca"), "ZoomOutCommand"},
        {Key("Z", "c"), "UndoCommand"},
        {Key("Z", "ca"), "UndoCommand"},
        {Key("Z", "cs"), "RedoCommand"},
        {Key("Y", "c"), "RedoCommand"},
        {Key("S", "ca"), "SaveCopyExecuteCommand"},
        {Key("C", "c"), "CopyCommand"},
        {Key("S", "cs"), "SaveAsExecuteCommand"},
    };
    for (const auto& [chord, command] : cases) {
        // Cleared for each row, so the comparison also catches a chord that runs a second command.
        t.ran.clear();
        EXPECT_TRUE(KeyDispatch::OnKeyDown(chord, false, t)) << command;
        EXPECT_EQ(t.ran, std::vector<std::string>{command});
    }
    // Not fixed keys: they go on to the plugin table and stay unhandled.
    EXPECT_FALSE(KeyDispatch::OnKeyDown(Key("D0", "cs"), false, t));
    EXPECT_FALSE(KeyDispatch::OnKeyDown(Key("Y", "cs"), false, t));
    // Undo that cannot run still takes its key.
    t.enabled["UndoCommand"] = false;
    t.ran.clear();
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("Z", "c"), false, t));
    EXPECT_TRUE(t.ran.empty());
}

TEST(KeyDispatchTest, EditorKeysInTheirOrder) {
    FakeTarget t{"ToggleToolSettingsPanelCommand", "ClearLayerCommand", "ToggleAllPanelsCommand",
                 "ToggleSidePanelsCommand", "ToggleQuickMaskCommand"};
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("F4", "c"), false, t));
    // Alt+F4 stays the desktop's close gesture.
    EXPECT_FALSE(KeyDispatch::OnKeyDown(Key("F4", "a"), false, t));
    // The first Delete goes to the guide and clears the flag, and the second reaches
    // ClearLayerCommand. That is why two presses leave a single entry in the list below.
    t.guideSelected = true;
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("Delete"), false, t));
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("Delete"), false, t));
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("Tab"), false, t));
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("Tab", "s"), false, t));
    // During an SVG session Tab is left unhandled, while Q still toggles the quick mask.
    t.svgSession = true;
    EXPECT_FALSE(KeyDispatch::OnKeyDown(Key("Tab"), false, t));
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("Q"), false, t));
    EXPECT_EQ(t.ran,
              (std::vector<std::string>{"ToggleToolSettingsPanelCommand", "ClearLayerCommand", "ToggleAllPanelsCommand",
                                        "ToggleSidePanelsCommand", "ToggleQuickMaskCommand"}));
    // Shift+V without a viewer falls through and is left unhandled.
    EXPECT_FALSE(KeyDispatch::OnKeyDown(Key("V", "s"), false, t));
}

TEST(KeyDispatchTest, CustomShortcutsComeFirstAndPluginsLast) {
    FakeTarget t{"SelectAllCommand", "SwapColorsCommand"};
    // The keys must be spelled as NormalizeKeyForPluginTable writes them, modifiers in its fixed
    // order, or the lookup finds nothing.
    t.plugins["Ctrl+Shift+K"] = "sample.action";
    t.plugins["Ctrl+Alt+K"] = "broken";
    // This entry must not be reached: Shift without Ctrl does not lead to the plugin table, so
    // Shift+K stays unhandled.
    t.plugins["Shift+K"] = "never";
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("K", "cs"), false, t));
    EXPECT_EQ(t.status, "Plugin action: sample.action");
    // A plugin that throws still takes its key, and the exception's text becomes the status
    // message.
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("K", "ca"), false, t));
    EXPECT_EQ(t.status, "Unknown plugin action: broken");
    EXPECT_FALSE(KeyDispatch::OnKeyDown(Key("K", "s"), false, t));
    // A custom shortcut without Ctrl fires, and a remapped Ctrl+A is swallowed.
    t.custom = Key("X");
    // The plugin run above left an entry; without this the final check for an empty list would
    // fail.
    t.ran.clear();
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("X"), false, t));
    t.custom = Key("A", "c");
    EXPECT_TRUE(KeyDispatch::OnKeyDown(Key("A", "c"), false, t));
    EXPECT_TRUE(t.ran.empty());
}

TEST(KeyDispatchTest, SmallHelpers) {
    // A digit stands for ten times its value, except that 0 means 100. Number pad digits give no
    // value, which fits NumPad5 going unhandled in OnKeyDown.
    EXPECT_EQ(KeyDispatch::TryResolveOpacityDigit("D1"), 10);
    EXPECT_EQ(KeyDispatch::TryResolveOpacityDigit("D0"), 100);
    EXPECT_EQ(KeyDispatch::TryResolveOpacityDigit("NumPad5"), std::nullopt);
    EXPECT_EQ(KeyDispatch::NormalizeKeyForPluginTable(Key("D1", "c")), "Ctrl+D1");
    // The modifiers are given out of order on purpose: the text comes out as Ctrl, Meta, Alt,
    // Shift whatever order the letters had.
    EXPECT_EQ(KeyDispatch::NormalizeKeyForPluginTable(Key("F9", "samc")), "Ctrl+Meta+Alt+Shift+F9");
    // A modifier key pressed by itself forms no gesture.
    EXPECT_EQ(KeyDispatch::NormalizeKeyForPluginTable(Key("LeftShift", "s")), std::nullopt);
    EXPECT_TRUE(KeyDispatch::IsCommandSearchGesture(Key("K", "c")));
    // The match is exact, so adding Shift leaves Ctrl+Shift+K free for a plugin.
    EXPECT_FALSE(KeyDispatch::IsCommandSearchGesture(Key("K", "cs")));
}

}  // namespace
}  // namespace zamo
