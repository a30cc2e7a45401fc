/*
 * Checks that the names used by menus, key dispatch and the command search are answered by a
 * MainViewModel. BoundNames collects the names from each source, and Unresolved returns those the
 * view model's bindings do not know. The first test feeds it a menu with deliberate misses, which
 * gives weight to the empty results the last test expects. The plugin test changes the static
 * tables of PluginMenuHost and PluginRegistry, so it empties them before it builds its view model
 * and registers the example plugins again at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/ExamplePlugins.h"
#include "filter/PluginRegistry.h"
#include "shell/main/MainViewModel.h"
#include "shell/menus/BoundNames.h"
#include "shell/menus/MenuModel.h"
#include "shell/plugins/PluginMenuHost.h"

namespace zamo {
namespace {

using namespace MenuEntries;

TEST(BoundNamesCheckTest, TheCheckerReportsEveryNameNothingAnswersTo) {
    MainViewModel vm;
    // The header here is itself a bound name, unlike the "Ui." keys below, so it has to show up
    // among the collected names.
    MenuEntry bound = BoundItem("NoSuchHeader", "UndoCommand");
    const std::vector<MenuEntry> menu = {
        Item("Ui.Undo", "UndoCommand").Enabled(Condition::CanUndo),
        Submenu("Ui.View", {Check("Ui.Grid", "NoSuchFlag"), Item("Ui.Redo", "NoSuchCommand")}),
        Generated("Ui.PluginItems", "NoSuchList", "InvokePluginActionCommand"),
        bound,
        Item("Ui.Exit", "UndoCommand").Needs(HostCapability::AppExit),
    };
    const std::vector<std::string> names = BoundNames::OfMenu(menu);
    // Names come out in menu order, each once: UndoCommand is used by three entries but listed
    // only at its first use. A submenu adds what its children name, and Needs(AppExit) adds the
    // flag CanExitApplication.
    EXPECT_EQ(names, (std::vector<std::string>{"UndoCommand", "CanUndo", "NoSuchFlag", "NoSuchCommand",
                                               "InvokePluginActionCommand", "NoSuchList", "NoSuchHeader",
                                               "CanExitApplication"}));
    EXPECT_EQ(BoundNames::Unresolved(vm.Bindings(), names),
              (std::vector<std::string>{"NoSuchFlag", "NoSuchCommand", "NoSuchList", "NoSuchHeader"}));
}

// Every condition a menu may state is a flag of the view model, read as a
// boolean, whether computed or stored.
TEST(BoundNamesCheckTest, EveryConditionIsAFlagOfTheViewModel) {
    MainViewModel vm;
    for (Condition condition : Conditions::All()) {
        const std::string_view name = Conditions::Name(condition);
        const std::optional<BindingValue> computed = vm.ReadComputedProperty(name);
        // A stored flag is found by FindProperty, a computed one by its value, which must hold a
        // bool: a name that answers with a list or text would fail.
        EXPECT_TRUE(vm.FindProperty<bool>(name) || (computed && std::holds_alternative<bool>(*computed))) << name;
    }
    EXPECT_EQ(Conditions::Name(Condition::Always), "");
}

// A plugin list's condition reads the table and follows the list's notice,
// which whoever changes the table raises.
TEST(BoundNamesCheckTest, PluginListsDriveTheirConditions) {
    PluginMenuHost::Clear();
    // The view model lists the registered filter plugins: none here.
    PluginRegistry::ResetForTesting();
    MainViewModel vm;
    // The optional is dereferenced unchecked, so pass only names of computed boolean properties.
    auto flag = [&](std::string_view name) { return std::get<bool>(*vm.ReadComputedProperty(name)); };
    EXPECT_FALSE(flag("HasFileMenuPluginItems"));
    EXPECT_FALSE(flag("HasPluginsMenuContent"));
    // Add refuses a list it does not know, a blank id and, further down, an id the list already
    // holds.
    EXPECT_FALSE(PluginMenuHost::Add("NoSuchMenu", {"x", "X"}));
    EXPECT_FALSE(PluginMenuHost::Add("FileMenuPluginItems", {" ", "Blank"}));
    ASSERT_TRUE(PluginMenuHost::Add("FileMenuPluginItems", {"acme.export", "Export for Acme"}));
    EXPECT_FALSE(PluginMenuHost::Add("FileMenuPluginItems", {"acme.export", "Again"}));
    ASSERT_TRUE(PluginMenuHost::Add("PluginFilters", {"acme.blur", "Acme Blur"}));
    std::vector<std::string> heard;
    ScopedSubscription listen(vm.PropertyChanged, [&](std::string_view name) { heard.emplace_back(name); });
    vm.PropertyChanged.Emit("FileMenuPluginItems");
    vm.PropertyChanged.Emit("PluginFilters");
    // Each list's notice is preceded by those of the conditions that depend on it. PluginFilters
    // drives two of them, so two emits are heard as five names.
    EXPECT_EQ(heard, (std::vector<std::string>{"HasFileMenuPluginItems", "FileMenuPluginItems", "HasPluginFilters",
                                               "HasPluginsMenuContent", "PluginFilters"}));
    EXPECT_TRUE(flag("HasFileMenuPluginItems"));
    EXPECT_TRUE(flag("HasPluginsMenuContent"));
    EXPECT_FALSE(flag("HasEditMenuPluginItems"));
    EXPECT_EQ(vm.ReadComputedProperty("FileMenuPluginItems"), BindingValue(std::vector<std::string>{"acme.export"}));
    EXPECT_TRUE(PluginMenuHost::Remove("FileMenuPluginItems", "acme.export"));
    EXPECT_FALSE(PluginMenuHost::Remove("FileMenuPluginItems", "acme.export"));
    EXPECT_FALSE(flag("HasFileMenuPluginItems"));
    PluginMenuHost::Clear();
    RegisterExamplePlugins();
}

// The names without a window: the menus of both hosts, the keys and the
// command search (the window's own binders are checked in the app's tests).
TEST(BoundNamesCheckTest, TheMenusKeysAndCommandSearchNameOnlyWhatTheViewModelOffers) {
    MainViewModel vm;
    for (MenuHost host : {MenuHost::MainWindow, MenuHost::EditorView})
        EXPECT_EQ(BoundNames::Unresolved(vm.Bindings(), BoundNames::OfMenu(MainMenus::Build(host))),
                  std::vector<std::string>{});
    const std::vector<std::string> keys = BoundNames::OfKeyDispatch();
    // These two lookups show that the key list is not empty; an empty one would pass the
    // Unresolved check below without testing anything.
    EXPECT_NE(std::find(keys.begin(), keys.end(), "UndoCommand"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "ToggleFullScreenCommand"), keys.end());
    EXPECT_EQ(BoundNames::Unresolved(vm.Bindings(), keys), std::vector<std::string>{});
    EXPECT_EQ(BoundNames::Unresolved(vm.Bindings(), BoundNames::OfCommandSearch()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zamo
