/*
 * Builds the application's menus for both hosts, the main window and the editor view, and compares
 * them with expected data. Short checks look at single entries by key or index, while the bulk is
 * done on text: Describe turns a menu tree into indented lines, DescribeBar does so for the menus
 * after Edit, and Lines splits the expected table the same way. The editor view has no table of
 * its own; its expected lines are made by editing the main window's. Two further tests cover the
 * conversion of gestures to portable key text and the lookup of view model members by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "shell/main/AiBusyState.h"
#include "shell/main/MainViewModel.h"
#include "shell/menus/MenuModel.h"

namespace zamo {
namespace {

// Reduces the top level of a menu to strings so that one comparison checks content, order and
// count together. Children are not visited. An entry with neither a key nor a bound header gives
// an empty string, so a purely literal header does not show up here.
std::vector<std::string> Headers(const std::vector<MenuEntry>& menu) {
    std::vector<std::string> headers;
    for (const MenuEntry& e : menu) {
        if (e.Kind == MenuEntryKind::Separator) {
            headers.push_back("-");
        } else {
            headers.push_back(!e.HeaderKey.empty() ? e.HeaderKey : e.BoundHeader);
        }
    }
    return headers;
}

// One line per entry, nested entries indented: the header (key, literal or
// bound property), then command(parameter), gesture, flags, id and capability.
void Describe(const std::vector<MenuEntry>& menu, int depth, std::vector<std::string>& lines) {
    for (const MenuEntry& e : menu) {
        // The parentheses pick the constructor that repeats a character: depth 2 gives four
        // spaces. Braces would pick the initializer list instead.
        std::string line(depth * 2, ' ');
        if (e.Kind == MenuEntryKind::Separator) {
            line += "-";
        } else {
            // The three header sources are written differently so that they cannot be mistaken for
            // one another: a key stands bare, a bound property gets "=", and a literal gets
            // quotes. When an entry has both a bound header and a literal, just the bound one is
            // printed, so such a literal needs a check of its own.
            line += !e.HeaderKey.empty()     ? e.HeaderKey
                    : !e.BoundHeader.empty() ? "=" + e.BoundHeader
                                             : "'" + e.Literal + "'";
        }
        // The parameter is shown as part of the command, as in SelectToolCommand(SmartSelect). A
        // parameter on an entry without a command leaves no trace in the line.
        if (!e.Command.empty()) line += " " + e.Command + (e.Parameter.empty() ? "" : "(" + e.Parameter + ")");
        if (!e.Gesture.empty()) line += " [" + e.Gesture + "]";
        if (!e.ItemsSource.empty()) line += " <" + e.ItemsSource + ">";
        // Conditions equal to Always are left out, so a line without "en:" or "vis:" states that
        // the entry is unconditional.
        if (e.EnabledWhen != Condition::Always) line += " en:" + std::string(Conditions::Name(e.EnabledWhen));
        if (e.VisibleWhen != Condition::Always) line += " vis:" + std::string(Conditions::Name(e.VisibleWhen));
        if (!e.CheckedWhen.empty()) line += (e.Kind == MenuEntryKind::Radio ? " radio:" : " check:") + e.CheckedWhen;
        if (!e.AutomationId.empty()) line += " #" + e.AutomationId;
        // The capability is printed as its enum number and comes last. The editor view test relies
        // on that position when it appends a mark to a finished line.
        if (e.Capability != HostCapability::None) line += " !" + std::to_string(static_cast<int>(e.Capability));
        lines.push_back(line);
        // Children follow their parent directly, one level deeper, so the flat list still fixes
        // the shape of the tree.
        Describe(e.Children, depth + 1, lines);
    }
}

#include "shell/menus/MenuTableExpected.inc"

// Flattens the bar to one list. A "== " line opens each menu, so an entry that moves to the
// neighbouring menu changes the result even when the sequence of entries stays the same.
std::vector<std::string> DescribeBar(MenuHost host) {
    std::vector<std::string> lines;
    auto bar = MainMenus::Build(host);
    // Indexes 0 and 1 are the File and Edit menus, which have tests of their own. The expected
    // table therefore starts with the third menu, and a new menu placed before it would shift this
    // start.
    for (size_t i = 2; i < bar.size(); ++i) {
        lines.push_back("== " + bar[i].HeaderKey);
        Describe(bar[i].Children, 0, lines);
    }
    return lines;
}

// Splits the table text into lines and drops the empty ones, so blank lines may be used freely in
// the table. Leading spaces are kept because they carry the nesting depth.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    // With parentheses instead of the outer braces this would declare a function rather than a
    // stream.
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Looks through the given level only and returns the first entry with that key, which has to be
// present. The result refers into the menu passed in, so callers keep that menu in a variable for
// as long as they use the entry.
const MenuEntry& Find(const std::vector<MenuEntry>& menu, std::string_view key) {
    auto it = std::find_if(menu.begin(), menu.end(), [&](const MenuEntry& e) { return e.HeaderKey == key; });
    EXPECT_NE(it, menu.end()) << key;
    return *it;
}

// Other tests address menus by position, so this order is what their indexes rest on. Both hosts
// must show the same twelve, whatever differs inside them.
TEST(MenuModelTest, MenuBarHoldsTheTwelveMenusInOrder) {
    for (MenuHost host : {MenuHost::MainWindow, MenuHost::EditorView}) {
        auto bar = MainMenus::Build(host);
        EXPECT_EQ(Headers(bar), (std::vector<std::string>{"Menu.File", "Menu.Edit", "Ui.Tools", "Menu.Image",
                                                          "Menu.Layer", "Menu.Select", "Menu.Filter", "Menu.View",
                                                          "Menu.Window", "Menu.AI", "Ui.Plugins", "Menu.More"}));
        // Index 10 is the Plugins menu, which depends on a condition for being shown but holds its
        // place in the model either way.
        EXPECT_EQ(bar[10].VisibleWhen, Condition::HasPluginsMenuContent);
        // The Window menu's workspace presets come right after its plugin items.
        ASSERT_GE(bar[8].Children.size(), 3u);
        // Two plugin entries come first, hence index 2. The size assertion before it ends the test
        // if the menu is too short to be indexed.
        EXPECT_EQ(bar[8].Children[2].Kind, MenuEntryKind::WorkspacePresets);
    }
}

TEST(MenuModelTest, FileMenuOfTheMainWindow) {
    auto file = MainMenus::FileMenu(MenuHost::MainWindow);
    EXPECT_EQ(Headers(file), (std::vector<std::string>{"Ui.PluginItems",
                                                       "-",
                                                       "Ui.New",
                                                       "Ui.New720p",
                                                       "Ui.New4k",
                                                       "Ui.Open",
                                                       "Ui.RecentFiles",
                                                       "-",
                                                       "Ui.Save",
                                                       "Ui.SaveAs",
                                                       "Ui.SaveACopy",
                                                       "Ui.QuickExportAsPNG",
                                                       "Ui.PrintOpen",
                                                       "Ui.ContactSheetOpen",
                                                       "Ui.GenerateAssets",
                                                       "Ui.SaveBackupSettings",
                                                       "Ui.Preferences",
                                                       "-",
                                                       "Ui.ImportBrushesAbrKpp",
                                                       "Ui.PlaceEmbedded",
                                                       "Ui.PlaceLinked",
                                                       "Ui.ImportSVGAsVectorShape",
                                                       "Ui.EditSVGPath",
                                                       "-",
                                                       "Ui.CloseDocument",
                                                       "Ui.Exit"}));
    // The plugin submenu and its separator appear and disappear together.
    EXPECT_EQ(file[0].Kind, MenuEntryKind::PluginItems);
    EXPECT_EQ(file[0].ItemsSource, "FileMenuPluginItems");
    // The same condition has to stand on both entries. If it were missing on the separator, a menu
    // without plugin items would open with a stray line.
    EXPECT_EQ(file[0].VisibleWhen, Condition::HasFileMenuPluginItems);
    EXPECT_EQ(file[1].VisibleWhen, Condition::HasFileMenuPluginItems);
    EXPECT_EQ(Find(file, "Ui.RecentFiles").EnabledWhen, Condition::HasRecentFiles);
    EXPECT_EQ(Find(file, "Ui.SaveACopy").Gesture, "Ctrl+Alt+S");
    EXPECT_EQ(Find(file, "Ui.PrintOpen").AutomationId, "FilePrint");
    EXPECT_EQ(Find(file, "Ui.ContactSheetOpen").AutomationId, "FileContactSheet");
    EXPECT_EQ(Find(file, "Ui.PlaceEmbedded").EnabledWhen, Condition::HasOpenDocument);
    // The main window grants every capability: nothing is marked.
    for (const MenuEntry& e : file) EXPECT_EQ(e.Capability, HostCapability::None) << e.HeaderKey;
}

// The two hosts differ in two ways: some entries are left out for the editor view, others stay in
// the menu and carry the capability that the host must provide.
TEST(MenuModelTest, EditorViewFileMenuDropsPrintAndMarksCapabilities) {
    auto file = MainMenus::FileMenu(MenuHost::EditorView);
    auto headers = Headers(file);
    EXPECT_EQ(std::count(headers.begin(), headers.end(), "Ui.PrintOpen"), 0);
    EXPECT_EQ(std::count(headers.begin(), headers.end(), "Ui.ContactSheetOpen"), 0);
    // Together with the two zero counts this shows that nothing else was dropped: 26 entries in
    // the main window, 24 here.
    EXPECT_EQ(headers.size(), MainMenus::FileMenu(MenuHost::MainWindow).size() - 2);
    EXPECT_EQ(Find(file, "Ui.GenerateAssets").Capability, HostCapability::FolderOutput);
    EXPECT_EQ(Find(file, "Ui.PlaceLinked").Capability, HostCapability::LinkedResource);
    EXPECT_EQ(Find(file, "Ui.Exit").Capability, HostCapability::AppExit);
}

TEST(MenuModelTest, EditMenuBindsItsFlags) {
    auto edit = MainMenus::EditMenu(MenuHost::MainWindow);
    // An assertion rather than an expectation, because the checks below index into the menu
    // directly.
    ASSERT_EQ(edit.size(), 26u);
    EXPECT_EQ(Find(edit, "Ui.DefineCustomShape").Command, "DefineCustomShapeCommand");
    EXPECT_EQ(Find(edit, "Ui.CopyAsSVG").Command, "CopySvgToClipboardCommand");
    EXPECT_EQ(Find(edit, "Ui.Undo").EnabledWhen, Condition::CanUndo);
    EXPECT_EQ(Find(edit, "Ui.Redo").Gesture, "Ctrl+Shift+Z");
    // The Fade header comes from the view model and is not localised.
    EXPECT_EQ(edit[4].BoundHeader, "FadeMenuHeader");
    EXPECT_EQ(edit[4].EnabledWhen, Condition::CanFade);
    EXPECT_EQ(edit[4].AutomationId, "EditFade");
    EXPECT_EQ(Find(edit, "Ui.StepAndRepeat").EnabledWhen, Condition::CanTransformAgain);
    EXPECT_EQ(Find(edit, "Ui.ClearLayer").Gesture, "Delete");
    // The Edit menu does not depend on the host, so the checks above hold for the editor view too.
    EXPECT_EQ(edit, MainMenus::EditMenu(MenuHost::EditorView));
}

// Covers the key names that need translating, such as D0 to 0 and OemSemicolon to a semicolon,
// next to plain ones that pass unchanged. In "Ctrl++" the second plus is the key itself, so
// splitting at each plus sign would lose it. Empty text stays empty.
TEST(MenuModelTest, GesturesBecomePortableKeySequences) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Ctrl+N", "Ctrl+N"},          {"Ctrl+Alt+Shift+S", "Ctrl+Alt+Shift+S"},
        {"Ctrl+Alt+D0", "Ctrl+Alt+0"}, {"Ctrl+OemSemicolon", "Ctrl+;"},
        {"OemOpenBrackets", "["},      {"Ctrl++", "Ctrl++"},
        {"Ctrl+Alt++", "Ctrl+Alt++"},  {"Delete", "Del"},
        {"Shift+F5", "Shift+F5"},      {"", ""},
    };
    for (const auto& [gesture, portable] : cases) EXPECT_EQ(GestureToPortableText(gesture), portable) << gesture;
}

TEST(MenuModelTest, ViewModelFindsItsCommandsByName) {
    MainViewModel viewModel;
    // Compares addresses: the lookup by name must return the very command that the nested AiBusy
    // object holds, not an equal one.
    EXPECT_EQ(viewModel.FindCommand("CancelBusyOperationCommand"),
              &viewModel.Features().AiBusy().CancelBusyOperationCommand());
    EXPECT_EQ(viewModel.FindCommand("NoSuchCommand"), nullptr);
    EXPECT_NE(viewModel.FindProperty<std::string>("StatusMessage"), nullptr);
    // The property exists but holds a string. Asking with the wrong type gives the same null as an
    // unknown name, with no conversion tried.
    EXPECT_EQ(viewModel.FindProperty<bool>("StatusMessage"), nullptr);
    EXPECT_TRUE(viewModel.SetPropertyByName<bool>("IsStrokePreviewHelpOpen", true));
    EXPECT_TRUE(viewModel.IsStrokePreviewHelpOpen());
    EXPECT_FALSE(viewModel.SetPropertyByName<bool>("Missing", true));
}

// Entries, order, separators, gestures, parameters, flags, ids and
// capability marks of every menu after Edit, against the table.
TEST(MenuModelTest, MainWindowMenusMatchTheTable) {
    const auto expected = Lines(kMainWindowMenus);
    const auto actual = DescribeBar(MenuHost::MainWindow);
    // Equal sizes are required first, since the loop indexes both lists.
    ASSERT_EQ(actual.size(), expected.size());
    // The line number in the message counts the non-empty lines, so it can be lower than the
    // position in the table's own text.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
}

// The editor view differs only where its host lacks something.
TEST(MenuModelTest, EditorViewMenusDifferOnlyWhereTheHostDoes) {
    std::vector<std::string> expected;
    // Taken by value because the line may be edited before it is stored.
    for (std::string line : Lines(kMainWindowMenus)) {
        if (line.starts_with("'Calculations")) continue;
        // Appending works because Describe writes the capability last. The number comes from the
        // enum, so it follows a renumbering.
        if (line.starts_with("'Batch Encrypt")) line += " !" + std::to_string(int(HostCapability::Encryption));
        // Compares the whole line, indentation included. If this entry gains a gesture or flag in
        // the table, the replacement no longer applies and the final comparison fails until this
        // text is updated as well.
        if (line == "  Ui.SmartObjectSelectAI SelectToolCommand(SmartSelect)")
            line = "  =SmartSelectToolTitle SelectToolCommand(SmartSelect)";
        expected.push_back(line);
    }
    EXPECT_EQ(DescribeBar(MenuHost::EditorView), expected);
    // The bound header falls back to the main window's text.
    auto ai = MainMenus::AiMenu(MenuHost::EditorView);
    // Describe prints the bound header alone for this entry, so the fallback text is checked
    // separately.
    EXPECT_EQ(ai[2].Children[1].Literal, "Smart Object Select (AI)");
}

// Every entry that runs something names a command; only the build label,
// a line of text, has none.
TEST(MenuModelTest, OnlyTheBuildLabelIsInert) {
    std::vector<std::string> inert;
    // A std::function gives the lambda a name that it can call itself by; it captures that
    // variable by reference.
    std::function<void(const std::vector<MenuEntry>&)> walk = [&](const std::vector<MenuEntry>& menu) {
        for (const MenuEntry& e : menu) {
            // Other kinds, separators among them, may lack a command, but their children are still
            // visited.
            if ((e.Kind == MenuEntryKind::Command || e.Kind == MenuEntryKind::Radio) && e.Command.empty())
                inert.push_back(e.BoundHeader);
            walk(e.Children);
        }
    };
    walk(MainMenus::Build(MenuHost::MainWindow));
    // An inert entry without a bound header would add an empty string and so still fail the
    // comparison.
    EXPECT_EQ(inert, std::vector<std::string>{"BuildLabel"});
}

}  // namespace
}  // namespace zamo
