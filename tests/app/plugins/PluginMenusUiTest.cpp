/*
 * Triggers the menu entries that plugins add to the real main window and checks what they do to
 * the document, the history and the status message. The fixture starts an application runtime and
 * opens a small one-colour document, so a changed pixel or an extra history entry is easy to tell.
 * Two tests register their own actions, entries or panel and then ask the plugins feature to
 * refresh the menus before looking at them; the filter test uses the plugins registered at
 * start-up. The plugin registries are static, so they are emptied before and after each test.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/main/MainWindow.h"
#include "app/startup/ApplicationRuntime.h"
#include "engine/Engine.h"
#include "filter/PluginRegistry.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/AiBusyState.h"
#include "shell/plugins/PluginActionRegistry.h"
#include "shell/plugins/PluginMenuHost.h"
#include "shell/plugins/PluginPanelHost.h"
#include "shell/plugins/PluginsViewModel.h"

namespace zamo {
namespace {

// Set during static initialisation, so the test home is in place before a test body or the runtime
// runs.
const bool homeIsSet = !test::AppTestHome().empty();

// Visibility is tested as well as the name, because a closed window can stay among the top-level
// widgets until it is deleted.
std::vector<QWidget*> VisibleWindows(const char* objectName) {
    std::vector<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(objectName) && widget->isVisible()) found.push_back(widget);
    return found;
}

// A panel with a single row; its label and its value turn up as two separate labels in the window.
class Gauges final : public IPanelPlugin {
public:
    std::string Id() const override { return "acme.gauges"; }
    std::string Title() const override { return "Acme Gauges"; }
    std::vector<PluginPanelRow> Rows() const override { return {{"Temperature", "21 C"}}; }
};

// The real window with a document of one flat red layer: what plugins add
// to the menus is listed there and runs.
class PluginMenusUiTest : public ::testing::Test {
protected:
    // The registries are emptied before the runtime starts, so that whatever start-up registers is
    // kept.
    void SetUp() override {
        PluginMenuHost::Clear();
        PluginActionRegistry::Clear();
        PluginPanelHost::Clear();
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        tab_ = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(40, 30), std::nullopt);
        vm().Tabs().AddOpenDocument(tab_);
        vm().Tabs().OnActiveDocumentChanged();
        Layer& layer = Active();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) layer.SetPixel(x, y, Rgba{200, 30, 40, 255});
        // The pixels were written straight into the layer, past the engine, so the composite has
        // to be rebuilt by hand.
        tab_->Engine()->RefreshComposite();
    }
    // Extra windows are closed while the runtime still exists, and pending events run before it
    // goes. The document is released before the runtime whose engine manager opened it, and the
    // registries are emptied last.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime_->Window() && widget->isVisible()) widget->close();
        QApplication::processEvents();
        tab_.reset();
        runtime_.reset();
        PluginMenuHost::Clear();
        PluginActionRegistry::Clear();
        PluginPanelHost::Clear();
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    // Goes through the test access to get a writable document. Changes made this way are direct
    // layer writes and not an edit command.
    Layer& Active() { return *MutableEngine(tab_->Engine()).MutableDocument().ActiveLayerRef(); }
    const auto& Hist() { return tab_->Engine()->Engine().GetDocument().History; }
    QMenu* Menu(const char* name) { return runtime_->Window()->findChild<QMenu*>(name); }

    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<DocumentViewModel> tab_;
};

// Plugins > Filters lists the filter plugins; picking one filters the layer
// as one history entry.
TEST_F(PluginMenusUiTest, APluginFilterFromThePluginsMenuFiltersTheLayerOnce) {
    ASSERT_TRUE(homeIsSet);
    const auto plugins = PluginRegistry::PluginFilterIds();
    ASSERT_FALSE(plugins.empty()) << "the example plugins are registered at start-up";
    QMenu* filters = Menu("PluginFiltersMenu");
    ASSERT_NE(filters, nullptr);
    ASSERT_EQ(filters->actions().size(), static_cast<qsizetype>(plugins.size()));
    EXPECT_EQ(filters->actions().front()->text().toStdString(), plugins.front().second);
    const int32_t entries = Hist().EntryCount();
    filters->actions().front()->trigger();
    // The filter may still be at work after trigger returns. Waiting for the new entry alone could
    // end while the window is still busy, so both conditions are needed.
    ASSERT_TRUE(SpinUntil([&] { return Hist().EntryCount() == entries + 1 && !vm().Features().AiBusy().IsAiBusy(); }))
        << vm().StatusMessage();
    EXPECT_NE(Active().GetPixel(5, 5), (Rgba{200, 30, 40, 255}));
    // Entries count from zero, so the old count is the index of the new one: with 3 entries
    // before, the new one is entry 3.
    EXPECT_EQ(Hist().EntryDescription(entries), "Filter: " + plugins.front().first);
}

// Filter > Plugin Filters lists the entries plugins put in the Filter menu;
// each runs its plugin action, and one without an action says so.
TEST_F(PluginMenusUiTest, FilterMenuEntriesOfPluginsRunTheirActions) {
    ASSERT_TRUE(homeIsSet);
    std::shared_ptr<EngineService> engine = tab_->Engine();
    ASSERT_TRUE(PluginActionRegistry::Register("acme.invert", [engine] { engine->ApplyFilter("invert", nullptr); }));
    ASSERT_TRUE(PluginMenuHost::Add("PluginMenuItems", {"acme.invert", "Acme Invert"}));
    // No action is registered under this id. Adding the entry succeeds all the same, and the gap
    // shows only when it is picked.
    ASSERT_TRUE(PluginMenuHost::Add("PluginMenuItems", {"acme.gone", "Acme Gone"}));
    // The entries were added after start-up, so the menu is refreshed before it is inspected.
    vm().Features().PluginsFeature().RefreshPluginMenus();
    QMenu* items = Menu("PluginMenuItemsMenu");
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->actions().size(), 2);
    EXPECT_TRUE(items->menuAction()->isEnabled());
    EXPECT_EQ(items->actions()[0]->text(), "Acme Invert");
    const int32_t entries = Hist().EntryCount();
    items->actions()[0]->trigger();
    QApplication::processEvents();
    // Inverting takes each colour from 255 and leaves alpha alone: 200, 30, 40 becomes 55, 225,
    // 215.
    EXPECT_EQ(Active().GetPixel(5, 5), (Rgba{55, 225, 215, 255}));
    EXPECT_EQ(Hist().EntryCount(), entries + 1);
    items->actions()[1]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Unknown plugin action: acme.gone");
    // The count has not moved since the first entry ran, so the unknown action left no history
    // behind.
    EXPECT_EQ(Hist().EntryCount(), entries + 1);
}

// View > Plugin Panels opens a panel's window once, with its rows; closed,
// it opens again.
TEST_F(PluginMenusUiTest, APluginPanelOpensInOneFloatingWindow) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_TRUE(PluginPanelHost::Register(std::make_shared<Gauges>()));
    vm().Features().PluginsFeature().RefreshPluginPanels();
    QMenu* panels = Menu("PluginPanelsMenu");
    ASSERT_NE(panels, nullptr);
    ASSERT_EQ(panels->actions().size(), 1);
    EXPECT_EQ(panels->actions()[0]->text(), "Acme Gauges");
    // Triggered twice in a row before events are processed; the second must reuse the window, not
    // open another.
    panels->actions()[0]->trigger();
    panels->actions()[0]->trigger();
    QApplication::processEvents();
    std::vector<QWidget*> shown = VisibleWindows("FloatingPanelWindow");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(vm().StatusMessage(), "Plugin panel: Acme Gauges");
    QWidget* rows = shown[0]->findChild<QWidget*>("PluginPanelRows");
    ASSERT_NE(rows, nullptr);
    QStringList texts;
    for (QLabel* label : rows->findChildren<QLabel*>()) texts << label->text();
    // Sorted so that the check does not depend on the order in which the labels are found; digits
    // sort before letters.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"21 C", "Temperature"}));
    shown[0]->close();
    QApplication::processEvents();
    // Only visible windows count, so the closed one may still exist here.
    EXPECT_TRUE(VisibleWindows("FloatingPanelWindow").empty());
    panels->actions()[0]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(VisibleWindows("FloatingPanelWindow").size(), 1u);
}

}  // namespace
}  // namespace zamo
