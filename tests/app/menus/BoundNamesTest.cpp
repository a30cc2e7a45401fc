#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/menus/MenuBuilder.h"
#include "engine/Engine.h"
#include "shell/main/MainViewModel.h"
#include "shell/menus/BoundNames.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {
namespace {

void Append(std::vector<std::string>& names, const std::vector<std::string>& more) {
    for (const std::string& name : more)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// The real window with a document open, so that the canvas, the panels and
// both menu bars have bound what they show; every name they asked for, and
// every name of the menu model, the key dispatch and the command search,
// must be one the view model answers to.
TEST(BoundNamesTest, EveryBoundNameResolves) {
    if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
    auto runtime = test::StartShownRuntime();
    auto tab = test::OpenEmptyTab(*runtime, 64, 48);
    MainViewModel& vm = runtime->ViewModel();
    // The editor host's menu bar as well as the main window's.
    QWidget editorHost;
    std::unique_ptr<QMenuBar> editorMenus(MenuBuilder::BuildMenuBar(vm, MenuHost::EditorView, &editorHost));

    std::vector<std::string> names = vm.Bindings().AskedNames();
    ASSERT_GT(names.size(), 300u) << "the window's binders record what they bind";
    for (MenuHost host : {MenuHost::MainWindow, MenuHost::EditorView})
        Append(names, BoundNames::OfMenu(MainMenus::Build(host)));
    Append(names, BoundNames::OfKeyDispatch());
    Append(names, BoundNames::OfCommandSearch());
    EXPECT_EQ(BoundNames::Unresolved(vm.Bindings(), names), std::vector<std::string>{});
}

// File > Place Embedded… and Place Linked… and Layer > Link Layers and
// Unlink Layers, driven through the real window's menu: enabled exactly
// while their commands can run, and Link Layers links in the document.
TEST(MenuConditionsUiTest, PlaceAndLinkEntriesFollowTheirConditions) {
    if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
    const char* keys[] = {"Ui.PlaceEmbedded", "Ui.PlaceLinked", "Ui.LinkLayers", "Ui.UnlinkLayers"};
    auto runtime = test::StartShownRuntime();
    {
        // A window without documents: nothing to place into, nothing to link.
        MainViewModel empty;
        MainWindow window(empty);
        for (const char* key : keys) {
            QAction* action = test::FindMenuAction(&window, key);
            ASSERT_NE(action, nullptr) << key;
            EXPECT_FALSE(action->isEnabled()) << key;
        }
    }
    MainViewModel& vm = runtime->ViewModel();
    QWidget* window = runtime->Window();
    QAction* embedded = test::FindMenuAction(window, keys[0]);
    QAction* linked = test::FindMenuAction(window, keys[1]);
    QAction* link = test::FindMenuAction(window, keys[2]);
    QAction* unlink = test::FindMenuAction(window, keys[3]);
    ASSERT_TRUE(embedded && linked && link && unlink);

    auto tab = test::OpenEmptyTab(*runtime, 64, 48);
    EXPECT_TRUE(embedded->isEnabled());
    EXPECT_TRUE(linked->isEnabled());
    vm.FindCommand("AddLayerCommand")->Execute({});
    vm.FindCommand("AddLayerCommand")->Execute({});
    ASSERT_EQ(vm.Features().LayersFeature().Layers().size(), 3u);
    vm.Features().LayersFeature().SetSelectedLayerIndex(-1);
    vm.Features().LayersFeature().SetSelectedLayerIndex(0);
    EXPECT_FALSE(link->isEnabled()) << "one layer chosen";
    EXPECT_FALSE(unlink->isEnabled());
    vm.Features().LayersFeature().SetSelectedLayerIndex(1);
    ASSERT_EQ(link->isEnabled(), vm.Features().LayersFeature().Links().LinkLayersCommand().CanExecute({}));
    ASSERT_TRUE(link->isEnabled());

    const Document& document = tab->Engine()->Engine().GetDocument();
    const uint64_t first = vm.Features().LayersFeature().Layers()[0]->Id(),
                   second = vm.Features().LayersFeature().Layers()[1]->Id(),
                   third = vm.Features().LayersFeature().Layers()[2]->Id();
    link->trigger();
    const auto group = document.GetLayerById(first)->LinkGroupId;
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(document.GetLayerById(second)->LinkGroupId, group);
    EXPECT_FALSE(document.GetLayerById(third)->LinkGroupId.has_value());
    EXPECT_FALSE(link->isEnabled()) << "already linked";
    EXPECT_TRUE(unlink->isEnabled());

    unlink->trigger();
    EXPECT_FALSE(document.GetLayerById(vm.Features().LayersFeature().SelectedLayer()->Id())->LinkGroupId.has_value());
    EXPECT_FALSE(unlink->isEnabled());
}

}  // namespace
}  // namespace zamo
