/*
 * Loads plugin modules from a folder of the test's own into a running main window and uses them as
 * a user would, through the toolbox, menus, a shortcut and a panel. The fixture fills the folder,
 * loads it and then watches it, so replacing or removing a module file during a test leads to a
 * reload. Some of the modules fail or crash on purpose, and the tests check that the document
 * stays as it was and the other plugins go on working. Work that ends later, such as filters and
 * reloads, is awaited by polling the window's visible state. On the way out, watching stops before
 * the modules are unloaded, and the window goes last.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <thread>

#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "shell/i18n/I18nService.h"
#include "shell/plugins/PluginFolder.h"
#include "shell/plugins/PluginManager.h"
#include "shell/plugins/PluginsViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo::test {
namespace {

// Looks for a label whose whole text matches, in visible windows of that name only. A panel number
// such as "1" therefore does not match "10".
bool WindowShowsText(const char* objectName, const QString& text) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String(objectName) || !window->isVisible()) continue;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == text) return true;
    }
    return false;
}

int VisibleWindows(const char* objectName) {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(objectName) && window->isVisible()) ++count;
    return count;
}

// The real window with plugins the tests build, loaded from a user plugin
// folder of the test's own and watched for changes.
class PluginModulesUiTest : public KeyedRuntimeCanvasTest {
protected:
    // A skip in the base set-up only returns from that function, so it has to be asked for here
    // before the window is used. The folder is filled before loading, and watching starts after
    // it, so the first load is not itself seen as a change.
    void SetUp() override {
        KeyedRuntimeCanvasTest::SetUp();
        if (IsSkipped()) return;
        folder_.Add("main", "stamp");
        folder_.Add("main", "version");
        folder_.Add("main", "invert");
        folder_.Add("hostile", "hostile");
        report_ = PluginManager::LoadFromDirectory(folder_.Text());
        PluginManager::EnableHotReload(folder_.Text());
        QApplication::processEvents();
    }
    // Runs after a skipped set-up too, when there may be no runtime, hence the check in the loop.
    // Open panels are closed first, while the code behind them is still loaded. Watching is then
    // switched off before unloading, so that no reload can bring modules back in between.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (runtime && widget != runtime->Window() && widget->isVisible()) widget->close();
        QApplication::processEvents();
        PluginManager::DisableHotReload();
        PluginManager::UnloadAll();
        KeyedRuntimeCanvasTest::TearDown();
    }
    QMenu* Menu(const char* name) { return runtime->Window()->findChild<QMenu*>(name); }
    // Returns null both for a missing menu and for a missing entry. Tests call it again after a
    // change instead of keeping the pointer, since entries come and go with their modules.
    QAction* Entry(const char* menu, const QString& text) {
        QMenu* found = Menu(menu);
        if (!found) return nullptr;
        for (QAction* action : found->actions())
            if (action->text() == text) return action;
        return nullptr;
    }
    // Reads the active layer itself, not the composite, so layers above or below do not affect the
    // result.
    Rgba Pixel(int x, int y) {
        const Layer& layer = *engine().Engine().GetDocument().Layers[engine().Engine().GetDocument().ActiveLayerIndex];
        return layer.GetPixel(x, y);
    }

    PluginFolder folder_;
    PluginLoadReport report_;
};

TEST_F(PluginModulesUiTest, ThePluginsToolStampsTheDocumentWhereTheCanvasIsPressed) {
    // The tools of the hostile module are listed before the stamp, although the stamp module was
    // added to the folder first.
    ASSERT_EQ(report_.Tools, (std::vector<std::string>{"hostile.tool", "hostile.both", "test.stamp"}));
    auto* entry = runtime->Window()->findChild<QToolButton*>("plugin:test.stamp");
    ASSERT_NE(entry, nullptr) << "the toolbox lists the plugin's tool";
    entry->click();
    ASSERT_EQ(vm().Features().ToolsFeature().Plugins().ActivePluginToolId(), NullableString("test.stamp"));
    const int32_t entries = engine().Engine().GetDocument().History.EntryCount();
    // The press is given in document coordinates and converted to the widget's. The stamp must
    // colour a pixel close by, at (22, 32), and leave (40, 40) alone.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(20.5f, 30.5f));
    QApplication::processEvents();
    EXPECT_EQ(Pixel(22, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_NE(Pixel(40, 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(engine().Engine().GetDocument().History.EntryCount(), entries + 1);

    // A tool that fails gives way to the brush and says why.
    runtime->Window()->findChild<QToolButton*>("plugin:hostile.tool")->click();
    // The tool fails on this press. Its own words, "tool broke", end the message, after the part
    // that names the tool.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(60, 40));
    QApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Plugin tool failed: Tool plugin 'hostile.tool' failed: tool broke");
    EXPECT_EQ(vm().Features().ToolsFeature().Plugins().ActivePluginToolId(), std::nullopt);
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    // Still one more than at the start: the stamp counted, the failed press did not.
    EXPECT_EQ(engine().Engine().GetDocument().History.EntryCount(), entries + 1);
    // The same in the user's language, the plugin's own words as it wrote them.
    const test::ScopedLanguage language("de");
    // The failure above deselected the tool, so it has to be picked again before it can fail a
    // second time.
    runtime->Window()->findChild<QToolButton*>("plugin:hostile.tool")->click();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(60, 40));
    EXPECT_EQ(vm().StatusMessage(),
              "Plugin-Werkzeug fehlgeschlagen: Werkzeug-Plug-in 'hostile.tool' ist fehlgeschlagen: tool broke");
}

TEST_F(PluginModulesUiTest, APluginsMenuEntryRunsItsActionFromTheMenuAndFromItsShortcut) {
    QAction* hello = Entry("PluginsMenuPluginItemsMenu", "Say Hello");
    ASSERT_NE(hello, nullptr);
    hello->trigger();
    QApplication::processEvents();
    // The shortcut is sent as a key press to the canvas, which needs the focus for it to arrive as
    // it would from a user.
    FocusCanvas();
    QTest::keyClick(canvas, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vm().StatusMessage(), "Plugin action: test.hello");
    const std::vector<std::string> lines = PluginManager::LogLines();
    // The plugin numbers its greetings, so "hello 2" proves that both the menu and the shortcut
    // ran it. The status message alone would read the same after either one.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[plugin] stamp.so: hello 2"), lines.end());
}

TEST_F(PluginModulesUiTest, AFilterThatCrashesIsDisabledAndTheLayerKeepsItsPixels) {
    QAction* invert = Entry("PluginFiltersMenu", "Test Invert");
    QAction* crash = Entry("PluginFiltersMenu", "Crash");
    ASSERT_NE(invert, nullptr);
    ASSERT_NE(crash, nullptr);
    const Rgba before = Pixel(5, 5);
    const int32_t entries = engine().Engine().GetDocument().History.EntryCount();
    crash->trigger();
    // The crash is reported some time after the trigger, so the status message is polled for it.
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage().find("crashed") != std::string::npos; }))
        << vm().StatusMessage();
    QApplication::processEvents();
    EXPECT_EQ(Pixel(5, 5), before);
    // A crashed filter leaves neither changed pixels nor a history entry to undo.
    EXPECT_EQ(engine().Engine().GetDocument().History.EntryCount(), entries);
    EXPECT_EQ(Entry("PluginFiltersMenu", "Crash"), nullptr) << "the crashed filter leaves the menu";

    // Looked up afresh, because the menu has changed since the first pointer was taken. It also
    // shows that the crash did not take the other filters along.
    Entry("PluginFiltersMenu", "Test Invert")->trigger();
    ASSERT_TRUE(SpinUntil([&] { return engine().Engine().GetDocument().History.EntryCount() == entries + 1; }))
        << vm().StatusMessage();
    // Each colour is taken from 255 and alpha stays, so 10, 20, 30 would become 245, 235, 225. The
    // casts bring the int results back to bytes.
    EXPECT_EQ(Pixel(5, 5),
              (Rgba{uint8_t(255 - before[0]), uint8_t(255 - before[1]), uint8_t(255 - before[2]), before[3]}));
}

TEST_F(PluginModulesUiTest, AnOpenPanelShowsTheNewBuildAfterItsModuleIsReplaced) {
    QAction* panel = Entry("PluginPanelsMenu", "Test Panel");
    ASSERT_NE(panel, nullptr);
    panel->trigger();
    QApplication::processEvents();
    ASSERT_EQ(VisibleWindows("FloatingPanelWindow"), 1);
    ASSERT_TRUE(WindowShowsText("FloatingPanelWindow", "1"));
    // Puts another build of the same module in the watched folder; its panel shows 2 where the
    // first build shows 1.
    folder_.Add("v2", "version");
    // The reload happens only after the change to the folder is noticed, so the wait is longer
    // than the default.
    ASSERT_TRUE(SpinUntil([&] { return WindowShowsText("FloatingPanelWindow", "2"); }, 10000)) << vm().StatusMessage();
    // The open window takes over the new content; it is neither closed nor joined by a second one.
    EXPECT_EQ(VisibleWindows("FloatingPanelWindow"), 1);
    EXPECT_EQ(vm().StatusMessage(), "Plugins reloaded");
    // The reloaded plugins are all there again, reached the same way.
    EXPECT_NE(Entry("PluginFiltersMenu", "Test Invert"), nullptr);
    EXPECT_NE(runtime->Window()->findChild<QToolButton*>("plugin:test.stamp"), nullptr);
}

// A plugins folder made while the window runs is loaded without a restart:
// its menu entry shows and runs.
TEST_F(PluginModulesUiTest, APluginsFolderMadeWhileTheWindowRunsAddsItsEntriesToTheMenus) {
    // Neither this folder nor its parent exists yet when watching begins.
    const std::filesystem::path later = folder_.Path() / "later" / "plugins";
    PluginManager::WatchForFolder(later.string());
    // The first copy has to go, and its entry with it. Otherwise the later wait for "Say Hello"
    // would be met at once by the old module and prove nothing about the new folder.
    std::filesystem::remove(folder_.Path() / "stamp.so");
    ASSERT_TRUE(SpinUntil([&] { return !Entry("PluginsMenuPluginItemsMenu", "Say Hello"); }, 10000));
    std::filesystem::create_directories(later);
    std::filesystem::copy_file(BuiltPlugin("main", "stamp"), later / "stamp.so");
    ASSERT_TRUE(SpinUntil([&] { return Entry("PluginsMenuPluginItemsMenu", "Say Hello") != nullptr; }, 10000))
        << vm().StatusMessage();
    EXPECT_EQ(vm().StatusMessage(), "Plugins reloaded");
    Entry("PluginsMenuPluginItemsMenu", "Say Hello")->trigger();
    // The log is polled for the first greeting, which shows that the entry reaches the newly
    // loaded module and is not just listed.
    EXPECT_TRUE(SpinUntil([] {
        const std::vector<std::string> lines = PluginManager::LogLines();
        return std::find(lines.begin(), lines.end(), "[plugin] stamp.so: hello 1") != lines.end();
    }));
}

}  // namespace
}  // namespace zamo::test
