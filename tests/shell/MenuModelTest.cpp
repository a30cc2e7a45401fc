/*
 * Checks the menu descriptions as plain data, then the view model lookups by name. The menus are
 * built for a host without a view model, so commands, flags and bound headers appear in them as
 * names, and the tests compare those names as text. Most menu tests reduce a menu to its headers
 * to check the order, then look at single entries. The last tests cover the conversion of gestures
 * to portable text and the finding of commands and properties by name and type.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/MainViewModel.h"
#include "shell/MenuModel.h"

namespace zamo {
namespace {

// Flattens one menu level to strings for comparing; children are not visited. A separator becomes
// "-", and an entry without a HeaderKey shows its BoundHeader, the name of the property that
// supplies its text.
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

// Returns the first entry with this key as a reference into the given vector, so the menu must be
// kept in a variable while the entry is in use.
const MenuEntry& Find(const std::vector<MenuEntry>& menu, std::string_view key) {
    auto it = std::find_if(menu.begin(), menu.end(), [&](const MenuEntry& e) { return e.HeaderKey == key; });
    EXPECT_NE(it, menu.end()) << key;
    return *it;
}

TEST(MenuModelTest, MenuBarHoldsTheTwelveMenusInOrder) {
    for (MenuHost host : {MenuHost::MainWindow, MenuHost::EditorView}) {
        auto bar = MainMenus::Build(host);
        EXPECT_EQ(Headers(bar), (std::vector<std::string>{"Menu.File", "Menu.Edit", "Ui.Tools", "Menu.Image",
                                                          "Menu.Layer", "Menu.Select", "Menu.Filter", "Menu.View",
                                                          "Menu.Window", "Menu.AI", "Ui.Plugins", "Menu.More"}));
        // The positions follow from the order checked above: 10 is Ui.Plugins and 8 is
        // Menu.Window.
        EXPECT_EQ(bar[10].VisibleWhen, "HasPluginsMenuContent");
        // Stops the test on another count, as the next line indexes the first child.
        ASSERT_EQ(bar[8].Children.size(), 1u);
        EXPECT_EQ(bar[8].Children[0].Kind, MenuEntryKind::WorkspacePresets);
    }
}

TEST(MenuModelTest, FileMenuOfTheMainWindow) {
    auto file = MainMenus::FileMenu(MenuHost::MainWindow);
    EXPECT_EQ(Headers(file),
              (std::vector<std::string>{"Ui.PluginItems", "-", "Ui.New", "Ui.Open", "Ui.RecentFiles", "-", "Ui.Save",
                                        "Ui.SaveAs", "Ui.SaveACopy", "Ui.QuickExportAsPNG", "Ui.PrintOpen",
                                        "Ui.GenerateAssets", "Ui.SaveBackupSettings", "Ui.Preferences", "-",
                                        "Ui.ImportBrushesAbrKpp", "Ui.PlaceEmbedded", "Ui.PlaceLinked",
                                        "Ui.ImportSVGAsVectorShape", "Ui.EditSVGPath", "-", "Ui.CloseDocument",
                                        "Ui.Exit"}));
    // The plugin submenu and its separator appear and disappear together.
    EXPECT_EQ(file[0].Kind, MenuEntryKind::PluginItems);
    EXPECT_EQ(file[0].ItemsSource, "FileMenuPluginItems");
    EXPECT_EQ(file[0].VisibleWhen, "HasFileMenuPluginItems");
    EXPECT_EQ(file[1].VisibleWhen, "HasFileMenuPluginItems");
    // EnabledWhen greys an entry out while VisibleWhen hides it, so a test must name the right one
    // of the two.
    EXPECT_EQ(Find(file, "Ui.RecentFiles").EnabledWhen, "HasRecentFiles");
    EXPECT_EQ(Find(file, "Ui.SaveACopy").Gesture, "Ctrl+Alt+S");
    EXPECT_EQ(Find(file, "Ui.PrintOpen").AutomationId, "FilePrint");
    EXPECT_EQ(Find(file, "Ui.PlaceEmbedded").EnabledWhen, "HasOpenDocument");
    // The main window grants every capability: nothing is marked.
    for (const MenuEntry& e : file) EXPECT_EQ(e.Capability, HostCapability::None) << e.HeaderKey;
}

TEST(MenuModelTest, EditorViewFileMenuDropsPrintAndMarksCapabilities) {
    auto file = MainMenus::FileMenu(MenuHost::EditorView);
    auto headers = Headers(file);
    EXPECT_EQ(std::count(headers.begin(), headers.end(), "Ui.PrintOpen"), 0);
    // Together with the zero count above, this shows that the editor's menu is one entry shorter
    // because of printing: 22 entries against 23, separators included.
    EXPECT_EQ(headers.size(), MainMenus::FileMenu(MenuHost::MainWindow).size() - 1);
    EXPECT_EQ(Find(file, "Ui.GenerateAssets").Capability, HostCapability::FolderOutput);
    EXPECT_EQ(Find(file, "Ui.PlaceLinked").Capability, HostCapability::LinkedResource);
    EXPECT_EQ(Find(file, "Ui.Exit").Capability, HostCapability::AppExit);
}

TEST(MenuModelTest, EditMenuBindsItsFlags) {
    auto edit = MainMenus::EditMenu(MenuHost::MainWindow);
    // The exact size is asserted before anything else because the Fade entry is reached by its
    // index, 4; it has no header key to search for.
    ASSERT_EQ(edit.size(), 24u);
    EXPECT_EQ(Find(edit, "Ui.Undo").EnabledWhen, "CanUndo");
    EXPECT_EQ(Find(edit, "Ui.Redo").Gesture, "Ctrl+Shift+Z");
    // The Fade header comes from the view model and is not localised.
    EXPECT_EQ(edit[4].BoundHeader, "FadeMenuHeader");
    EXPECT_EQ(edit[4].EnabledWhen, "CanFade");
    EXPECT_EQ(edit[4].AutomationId, "EditFade");
    EXPECT_EQ(Find(edit, "Ui.StepAndRepeat").EnabledWhen, "CanTransformAgain");
    EXPECT_EQ(Find(edit, "Ui.ClearLayer").Gesture, "Delete");
    // The Edit menu does not depend on the host, unlike the File menu, so whole menus can be
    // compared.
    EXPECT_EQ(edit, MainMenus::EditMenu(MenuHost::EditorView));
}

TEST(MenuModelTest, GesturesBecomePortableKeySequences) {
    // Digits lose their D prefix and Oem names become the character they type. In "Ctrl++" the
    // first plus separates and the last one is the key, so splitting at each plus would lose it.
    // An empty gesture stays empty.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Ctrl+N", "Ctrl+N"},
        {"Ctrl+Alt+Shift+S", "Ctrl+Alt+Shift+S"},
        {"Ctrl+Alt+D0", "Ctrl+Alt+0"},
        {"Ctrl+OemSemicolon", "Ctrl+;"},
        {"OemOpenBrackets", "["},
        {"Ctrl++", "Ctrl++"},
        {"Ctrl+Alt++", "Ctrl+Alt++"},
        {"Delete", "Del"},
        {"Shift+F5", "Shift+F5"},
        {"", ""},
    };
    for (const auto& [gesture, portable] : cases) EXPECT_EQ(GestureToPortableText(gesture), portable) << gesture;
}

TEST(MenuModelTest, ViewModelFindsItsCommandsByName) {
    MainViewModel viewModel;
    // Compares addresses: the lookup must give the very object the accessor returns, not another
    // command of the same kind.
    EXPECT_EQ(viewModel.FindCommand("CancelBusyOperationCommand"), &viewModel.CancelBusyOperationCommand());
    EXPECT_EQ(viewModel.FindCommand("NoSuchCommand"), nullptr);
    EXPECT_NE(viewModel.FindProperty<std::string>("StatusMessage"), nullptr);
    // The type is part of the lookup. StatusMessage exists as a string, so asking for a bool gives
    // null, just as an unknown name would.
    EXPECT_EQ(viewModel.FindProperty<bool>("StatusMessage"), nullptr);
    EXPECT_TRUE(viewModel.SetPropertyByName<bool>("IsStrokePreviewHelpOpen", true));
    EXPECT_TRUE(viewModel.IsStrokePreviewHelpOpen());
    // An unknown name is reported through the return value and does not throw.
    EXPECT_FALSE(viewModel.SetPropertyByName<bool>("Missing", true));
}

}  // namespace
}  // namespace zamo
