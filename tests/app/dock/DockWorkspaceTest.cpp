/*
 * Covers the docking workspace together with its view model: tab drags, panel shortcuts, resets,
 * floating windows and workspace presets. The simpler fixture puts a bare workspace on a view
 * model made in each test, while the later one runs the application's real window over a settings
 * store that outlives a restart. Mouse input goes in at the tab bars, and results are read from
 * zones, status messages and tab contents. Posted events are processed between steps where a pane
 * must be laid out again. Both fixtures use the same helper to drag a tab out into a floating
 * window.
 */
#include "app/dock/DockWorkspace.h"

#include <cstdlib>
#include <filesystem>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/dock/FloatingPanelWindow.h"
#include "app/main/MainWindow.h"
#include "app/main/TitleBar.h"
#include "app/main/WorkspaceChrome.h"
#include "app/menus/MenuBuilder.h"
#include "app/startup/ApplicationRuntime.h"
#include "shell/dock/DockTestSupport.h"
#include "shell/dock/DockViewModel.h"
#include "shell/dock/PanelZones.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ICommand.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// The index of the panel's tab, or -1.
int TabIndex(QTabWidget* tabs, const QString& id) {
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabBar()->tabData(i).toString() == id) return i;
    return -1;
}

// Drags a panel's tab from start to outside the window and returns the
// floating window it got, if any.
std::shared_ptr<FloatingPanelAdapter> DragTabOut(MainViewModel& vm, QTabBar* bar, const std::string& panel,
                                                 QPoint start, QPoint outside) {
    // Events go to the tab bar throughout, so start and outside are both in its coordinates. The
    // 30-pixel move begins the drag before the pointer leaves the window.
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    QTest::mouseMove(bar, start + QPoint(30, 0));
    QTest::mouseMove(bar, outside);
    // Checked with the button still down, because the hovered zone describes a drag in progress.
    EXPECT_EQ(vm.Features().DockFeature().Drag().HoveredDropZone(), "Floating");
    QTest::mouseRelease(bar, Qt::LeftButton, {}, outside);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm.Features().DockFeature().GetPanelZone(panel), "Floating");
    // Null when no window was made. The function returns a value, so it can't use googletest's
    // fatal assertions; callers must check the pointer before they use it.
    auto adapter = std::dynamic_pointer_cast<FloatingPanelAdapter>(
        vm.Features().DockFeature().Floating().GetFloatingWindow(panel));
    if (adapter) {
        EXPECT_TRUE(adapter->window()->isVisible());
    }
    return adapter;
}

class DockWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
    }

    static void Show(DockWorkspace& workspace) {
        // Tab rectangles and drop zones depend on real geometry, so the workspace gets a fixed
        // size and its pending events are handled before it is used.
        workspace.resize(1200, 800);
        workspace.show();
        QCoreApplication::processEvents();
    }

    test::StoreScope scope;
};

TEST_F(DockWorkspaceTest, TabDragsAndClosesGoThroughTheViewModel) {
    MainViewModel vm;
    DockWorkspace workspace(vm.Features().DockFeature());
    Show(workspace);
    DockHost* host = workspace.host();
    ZamoDockFactory& factory = *vm.Features().DockFeature().DockFactory();

    QTabWidget* rightTop = host->paneWidget(factory.RightTopPane().get());
    QTabBar* bar = rightTop->tabBar();
    const QPoint start = bar->tabRect(TabIndex(rightTop, "Brushes")).center();
    const QPoint leftEdge = bar->mapFrom(host, QPoint(10, 100));  // the strip of the collapsed left column
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    // Moving left by 30 is enough for the view model to report a drag, although no zone has been
    // reached yet.
    QTest::mouseMove(bar, start + QPoint(-30, 0));
    EXPECT_TRUE(vm.Features().DockFeature().Drag().IsDockDragging());
    QTest::mouseMove(bar, leftEdge);
    EXPECT_EQ(vm.Features().DockFeature().Drag().HoveredDropZone(), "Left1Top");
    EXPECT_EQ(vm.Features().DockFeature().Drag().HoveredDropZoneTitle(), "Left Dock 1 (Top)");
    EXPECT_TRUE(vm.Features().DockFeature().Drag().IsDropPreviewVisible());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, leftEdge);
    EXPECT_FALSE(vm.Features().DockFeature().Drag().IsDockDragging());
    // The drop is visible in the view model at once. The column, empty and collapsed until now, is
    // checked after the events have run.
    EXPECT_EQ(vm.Features().DockFeature().BrushesZone(), "Left1Top");
    EXPECT_EQ(vm.StatusMessage(), "Brushes docked to Left Dock 1 (Top)");
    QCoreApplication::processEvents();
    EXPECT_TRUE(host->columnSplitter(true)->isVisible());

    QTabWidget* rightBottom = host->paneWidget(factory.RightBottomPane().get());
    qobject_cast<QAbstractButton*>(
        rightBottom->tabBar()->tabButton(TabIndex(rightBottom, "History"), QTabBar::RightSide))
        ->click();
    EXPECT_EQ(vm.Features().DockFeature().HistoryZone(), "Hidden");
    EXPECT_EQ(vm.StatusMessage(), "History hidden");
    // The toggle brings the panel back to the zone it was closed in, not to a fixed one.
    vm.Features().DockFeature().TogglePanel("History");
    EXPECT_EQ(vm.Features().DockFeature().HistoryZone(), "RightBottom");
}

// A panel the dock places with no zone setting of its own hides and comes
// back to its pane, and the status line says where.
TEST_F(DockWorkspaceTest, APanelWithoutAZoneSettingHidesAndComesBackToItsPane) {
    MainViewModel vm;
    DockWorkspace workspace(vm.Features().DockFeature());
    Show(workspace);
    DockViewModel& dock = vm.Features().DockFeature();
    QTabWidget* pane = workspace.host()->paneWidget(dock.DockFactory()->RightBottomPane().get());
    for (const char* panel : {"Histogram", "AiChat"}) {
        SCOPED_TRACE(panel);
        ASSERT_GE(TabIndex(pane, panel), 0);
        // Read through ShownPanelZone, which also answers for panels without a zone setting of
        // their own.
        EXPECT_EQ(ShownPanelZone(dock, panel), "RightBottom");
        dock.TogglePanel(panel);
        QCoreApplication::processEvents();
        EXPECT_EQ(ShownPanelZone(dock, panel), "Hidden");
        // The zone and the tab are checked separately, since a panel could be called hidden and
        // still have its tab.
        EXPECT_EQ(TabIndex(pane, panel), -1);
        EXPECT_NE(vm.StatusMessage().find("hidden"), std::string::npos) << vm.StatusMessage();
        dock.TogglePanel(panel);
        QCoreApplication::processEvents();
        EXPECT_EQ(ShownPanelZone(dock, panel), "RightBottom");
        EXPECT_GE(TabIndex(pane, panel), 0);
        EXPECT_NE(vm.StatusMessage().find("restored to Right Dock (Bottom)"), std::string::npos) << vm.StatusMessage();
    }
}

// F4 and F7 on a panel behind another tab of its pane bring it to the front,
// as the shortcut promises; pressed again they hide the panel, and a third
// time bring it back to the tab it had, in front.
TEST_F(DockWorkspaceTest, APanelShortcutRaisesABackgroundTabAndRestoresItWhereItWas) {
    struct Case {
        const char* command;
        const char* panel;
        const char* zone;
        const char* restored;
    } cases[] = {
        {"ToggleLayersCommand", "Layers", "RightBottom", "Layers restored to Right Dock (Bottom)"},
        {"ToggleToolSettingsPanelCommand", "ToolSettings", "RightTop", "Settings restored to Right Dock (Top)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        // Every case gets a view model and workspace of its own, so the second doesn't start with
        // tabs moved by the first.
        MainViewModel vm;
        DockWorkspace workspace(vm.Features().DockFeature());
        Show(workspace);
        DockViewModel& dock = vm.Features().DockFeature();
        // Turning one side into a std::string compares the characters; two plain char pointers
        // would compare addresses.
        QTabWidget* pane = workspace.host()->paneWidget(c.zone == std::string("RightTop")
                                                            ? dock.DockFactory()->RightTopPane().get()
                                                            : dock.DockFactory()->RightBottomPane().get());
        const auto ids = [pane] {
            std::vector<std::string> out;
            for (int i = 0; i < pane->count(); ++i) out.push_back(pane->tabBar()->tabData(i).toString().toStdString());
            return out;
        };
        const auto current = [pane] { return pane->tabBar()->tabData(pane->currentIndex()).toString().toStdString(); };
        const std::vector<std::string> tabs = ids();
        const int index = TabIndex(pane, c.panel);
        ASSERT_GE(index, 0);
        // A restored panel that was simply appended would end up last. If it had been last before,
        // that mistake would look correct.
        ASSERT_LT(index + 1, pane->count()) << "the last tab shows nothing about its place";
        // A click on the right-hand neighbour sends the panel to the back, the state in which the
        // first press has to raise it and not hide it.
        QTest::mouseClick(pane->tabBar(), Qt::LeftButton, {}, pane->tabBar()->tabRect(index + 1).center());
        ASSERT_NE(current(), c.panel);

        ICommand* shortcut = vm.FindCommand(c.command);
        ASSERT_NE(shortcut, nullptr);
        shortcut->Execute({});
        QCoreApplication::processEvents();
        // After the first press the zone is unchanged and only the current tab differs.
        EXPECT_EQ(dock.GetPanelZone(c.panel), c.zone);
        EXPECT_EQ(current(), c.panel);

        shortcut->Execute({});
        QCoreApplication::processEvents();
        EXPECT_EQ(dock.GetPanelZone(c.panel), "Hidden");
        EXPECT_EQ(TabIndex(pane, c.panel), -1);

        shortcut->Execute({});
        QCoreApplication::processEvents();
        EXPECT_EQ(dock.GetPanelZone(c.panel), c.zone);
        // Comparing the whole list shows that the panel is back at its old index and that its
        // neighbours kept their order.
        EXPECT_EQ(ids(), tabs);
        EXPECT_EQ(current(), c.panel);
        EXPECT_EQ(vm.StatusMessage(), c.restored);
    }
}

// Window > Reset All Panels to Default after a panel was closed and other
// tabs brought to the front: both right panes show the tabs they opened
// with, in their order, and the ones they opened with in front.
TEST_F(DockWorkspaceTest, ResettingThePanelsBringsBackTheOpeningTabsInFront) {
    MainViewModel vm;
    DockWorkspace workspace(vm.Features().DockFeature());
    Show(workspace);
    DockViewModel& dock = vm.Features().DockFeature();
    QTabWidget* top = workspace.host()->paneWidget(dock.DockFactory()->RightTopPane().get());
    QTabWidget* bottom = workspace.host()->paneWidget(dock.DockFactory()->RightBottomPane().get());
    const auto ids = [](QTabWidget* pane) {
        std::vector<std::string> out;
        for (int i = 0; i < pane->count(); ++i) out.push_back(pane->tabBar()->tabData(i).toString().toStdString());
        return out;
    };
    const auto current = [](QTabWidget* pane) {
        return pane->tabBar()->tabData(pane->currentIndex()).toString().toStdString();
    };
    // Recorded before anything is touched, so the reset is measured against the real opening order
    // and not a list typed in here.
    const std::vector<std::string> topTabs = ids(top), bottomTabs = ids(bottom);
    ASSERT_EQ(current(top), "Color");
    ASSERT_EQ(current(bottom), "Layers");

    qobject_cast<QAbstractButton*>(bottom->tabBar()->tabButton(TabIndex(bottom, "Layers"), QTabBar::RightSide))
        ->click();
    QCoreApplication::processEvents();
    // The tab rectangle is looked up after Layers has gone and the events have run; one taken
    // earlier could point at a different tab.
    QTest::mouseClick(bottom->tabBar(), Qt::LeftButton, {},
                      bottom->tabBar()->tabRect(TabIndex(bottom, "History")).center());
    QTest::mouseClick(top->tabBar(), Qt::LeftButton, {}, top->tabBar()->tabRect(TabIndex(top, "Brushes")).center());
    // These assertions prove that the arrangement really was disturbed. Without them a reset that
    // does nothing could pass.
    ASSERT_EQ(dock.LayersZone(), "Hidden");
    ASSERT_EQ(current(bottom), "History");
    ASSERT_EQ(current(top), "Brushes");

    ICommand* reset = vm.FindCommand("ApplyDefaultWorkspaceCommand");
    ASSERT_NE(reset, nullptr);
    reset->Execute({});
    QCoreApplication::processEvents();
    EXPECT_EQ(ids(top), topTabs);
    EXPECT_EQ(ids(bottom), bottomTabs);
    EXPECT_EQ(current(top), "Color");
    EXPECT_EQ(current(bottom), "Layers");
    EXPECT_EQ(vm.StatusMessage(), "Workspace: Default Studio");
}

TEST_F(DockWorkspaceTest, FloatingWindowShowsThePanelAndDocksItBackWhenClosed) {
    MainViewModel vm;
    DockWorkspace workspace(vm.Features().DockFeature());
    workspace.resize(1200, 800);
    workspace.show();
    // The pointer is kept to show that one and the same widget travels out to the window and back
    // into its tab, and isn't built anew.
    QWidget* layers = workspace.host()->panelWidget("Layers");
    vm.Features().DockFeature().Floating().FloatPanel("Layers");
    auto adapter = std::dynamic_pointer_cast<FloatingPanelAdapter>(
        vm.Features().DockFeature().Floating().GetFloatingWindow("Layers"));
    ASSERT_TRUE(adapter);
    FloatingPanelWindow* window = adapter->window();
    EXPECT_TRUE(window->isVisible());
    // QWidget::window() gives the top-level widget, so this tells whether the panel now lives in
    // the floating window or still in the dock.
    EXPECT_EQ(layers->window(), window);
    EXPECT_EQ(window->windowTitle(), "Layers \u2014 Floating ZAMO");

    window->close();
    // No events are processed after the close, so docking back has to happen within the close
    // itself.
    EXPECT_EQ(vm.Features().DockFeature().LayersZone(), "RightBottom");
    EXPECT_EQ(vm.StatusMessage(), "Layers docked back to Right Dock (Bottom)");
    QTabWidget* rightBottom =
        workspace.host()->paneWidget(vm.Features().DockFeature().DockFactory()->RightBottomPane().get());
    EXPECT_EQ(rightBottom->widget(TabIndex(rightBottom, "Layers")), layers);
}

TEST_F(DockWorkspaceTest, ATabDraggedOutOfTheWindowFloatsItsPanel) {
    MainViewModel vm;
    DockWorkspace workspace(vm.Features().DockFeature());
    Show(workspace);
    DockHost* host = workspace.host();
    QWidget* color = host->panelWidget("Color");
    QTabWidget* rightTop = host->paneWidget(vm.Features().DockFeature().DockFactory()->RightTopPane().get());
    QTabBar* bar = rightTop->tabBar();
    const QPoint start = bar->tabRect(TabIndex(rightTop, "Color")).center();
    // A point 80 pixels beyond the host's right edge, converted to the tab bar's coordinates.
    const QPoint outside = bar->mapFrom(host, QPoint(host->width() + 80, 300));
    const std::shared_ptr<FloatingPanelAdapter> adapter = DragTabOut(vm, bar, "Color", start, outside);
    ASSERT_TRUE(adapter) << "the panel left the dock without a window of its own";
    EXPECT_EQ(color->window(), adapter->window());
    EXPECT_EQ(vm.StatusMessage(), "Color popped out to floating window");
}

// The same drag as above, but in the application's own main window, where the dock is one part
// among others. The outside point is therefore measured from the window and not from the host.
TEST(DockWorkspaceWindowTest, ATabDraggedOutOfTheMainWindowFloatsItsPanel) {
    QtTestApplication::Ensure();
    ApplicationRuntime runtime([](int) {});
    runtime.Start({});
    runtime.Window()->show();
    QCoreApplication::processEvents();
    MainViewModel& vm = runtime.ViewModel();
    auto* host = runtime.Window()->findChild<DockHost*>();
    ASSERT_NE(host, nullptr);
    QTabWidget* rightTop = host->paneWidget(vm.Features().DockFeature().DockFactory()->RightTopPane().get());
    QTabBar* bar = rightTop->tabBar();
    int color = -1;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabData(i).toString() == "Color") color = i;
    ASSERT_GE(color, 0);
    const QPoint start = bar->tabRect(color).center();
    const QPoint outside = bar->mapFrom(runtime.Window(), QPoint(runtime.Window()->width() + 80, 300));
    const std::shared_ptr<FloatingPanelAdapter> adapter = DragTabOut(vm, bar, "Color", start, outside);
    ASSERT_TRUE(adapter) << "the panel left the dock without a window of its own";
    EXPECT_EQ(host->panelWidget("Color")->window(), adapter->window());
    // Closing the window docks the panel back where it was.
    adapter->window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(vm.Features().DockFeature().ColorZone(), "RightTop");
    // Asked of the host again after the close: the panel's top-level widget must be the main
    // window once more.
    EXPECT_EQ(host->panelWidget("Color")->window(), runtime.Window());
}

// A panel not built yet shows its title, and follows a language switch like
// the tab does.
TEST_F(DockWorkspaceTest, PlaceholderForAnUnbuiltPanelFollowsTheLanguage) {
    MainViewModel vm;
    DockWorkspace workspace(vm.Features().DockFeature());
    workspace.show();
    // This workspace was given nothing that builds panel contents, so the panel's widget is a
    // plain label.
    auto* placeholder = qobject_cast<QLabel*>(workspace.host()->panelWidget("Layers"));
    ASSERT_TRUE(placeholder);
    const QString english = placeholder->text();
    // Declared as a local object, so the language holds while the label is checked.
    const test::ScopedLanguage language("de");
    const QString title =
        QString::fromStdString(vm.Features().DockFeature().DockFactory()->FindPanel("Layers")->Title());
    EXPECT_EQ(placeholder->text(), title);
    // Guards the check above: if both languages had the same title, a label that ignored the
    // switch would pass.
    EXPECT_NE(placeholder->text(), english);
}

// Pictures of every workspace preset, written when ZAMO_SCREENSHOT_DIR is set
// (scripts/screenshots); each must at least differ from the one before.
TEST_F(DockWorkspaceTest, WorkspacePresetScreenshots) {
    MainViewModel vm;
    DockWorkspace workspace(vm.Features().DockFeature());
    // One fixed size for all presets, so that two pictures differ by their content and not by
    // their dimensions.
    workspace.resize(1280, 760);
    workspace.show();
    const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR");
    if (folder) std::filesystem::create_directories(folder);
    // Starts as a null image, so the first preset has nothing to equal and passes.
    QImage previous;
    for (const std::string& name : vm.Features().DockFeature().Workspaces().GetWorkspacePresetNames()) {
        vm.Features().DockFeature().Workspaces().ApplyWorkspacePreset(name);
        // The preset has to be laid out before it is grabbed, or the picture could still show the
        // one before.
        QCoreApplication::processEvents();
        const QImage shot = workspace.grab().toImage();
        EXPECT_NE(shot, previous) << name;
        previous = shot;
        if (folder) {
            // A preset called Default Studio is saved as workspace-default-studio.png.
            QString file = QString::fromStdString(name).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
            EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + "/workspace-" + file + ".png"));
        }
    }
}

// The real window over a settings store that outlives it, so that a window
// started again reads the layout the one before saved at its close.
class DockRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        Start();
    }
    // The window is taken down here, before the members are destroyed and while the store still
    // exists.
    void TearDown() override { Stop(); }

    void Start() {
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        runtime_->Window()->show();
        QCoreApplication::processEvents();
    }
    void Stop() {
        runtime_.reset();
        // Widgets left to deleteLater are really destroyed before the next start, so nothing of
        // the old window reaches into the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Closes the window as the user does, then starts the editor again.
    void Restart() {
        runtime_->RequestClose();
        // The window may close some time after the request, so this waits until it is hidden. A
        // failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(SpinUntil([&] { return !runtime_->Window()->isVisible(); }));
        Stop();
        Start();
    }

    // These accessors ask the current runtime each time. Pointers taken from them before a Stop or
    // Restart belong to the old runtime and must not be kept across it.
    MainViewModel& vm() { return runtime_->ViewModel(); }
    DockViewModel& dock() { return vm().Features().DockFeature(); }
    DockHost* host() { return runtime_->Window()->findChild<DockHost*>(); }
    // Knows the two right panes: RightTop gives the upper one, and any other name gives the lower.
    QTabWidget* Pane(const char* zone) {
        ZamoDockFactory& factory = *dock().DockFactory();
        return host()->paneWidget(zone == std::string("RightTop") ? factory.RightTopPane().get()
                                                                  : factory.RightBottomPane().get());
    }
    static std::vector<std::string> TabIds(QTabWidget* tabs) {
        std::vector<std::string> ids;
        for (int i = 0; i < tabs->count(); ++i) ids.push_back(tabs->tabBar()->tabData(i).toString().toStdString());
        return ids;
    }
    static void ClickTab(QTabWidget* tabs, const QString& id) {
        const int index = TabIndex(tabs, id);
        // A missing tab is reported under its id, and the click is left out. As in other helpers,
        // the test itself continues.
        ASSERT_GE(index, 0) << id.toStdString();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QCoreApplication::processEvents();
    }
    // The Window menu's entry with that key (depth first).
    QAction* WindowMenuEntry(const QString& key) {
        QMenu* window = nullptr;
        // Found by the key stored on each action, so the search works in any language.
        for (QAction* top : runtime_->Window()->Chrome()->Title()->Menu()->actions())
            if (top->property(MenuBuilder::KeyProperty).toString() == "Menu.Window") window = top->menu();
        if (!window) {
            ADD_FAILURE() << "no Window menu";
            return nullptr;
        }
        // A std::function, because a lambda held by auto could not call itself by name. It is
        // captured by reference and used only within this function.
        std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
            for (QAction* action : menu->actions()) {
                if (action->property(MenuBuilder::KeyProperty).toString() == key) return action;
                if (action->menu())
                    if (QAction* inner = find(action->menu())) return inner;
            }
            return nullptr;
        };
        QAction* entry = find(window);
        if (!entry) ADD_FAILURE() << key.toStdString();
        return entry;
    }
    void Choose(const QString& key) {
        QAction* entry = WindowMenuEntry(key);
        ASSERT_TRUE(entry);
        // Triggering the action runs what a user's choice would run, without opening the menu on
        // screen.
        entry->trigger();
        QCoreApplication::processEvents();
    }
    // Drags the panel's tab out of the window.
    std::shared_ptr<FloatingPanelAdapter> FloatByDrag(const char* panel, const char* zone) {
        // The panel must have its tab in the pane named by zone, since the drag starts at that
        // tab's rectangle.
        QTabWidget* pane = Pane(zone);
        QTabBar* bar = pane->tabBar();
        const QPoint start = bar->tabRect(TabIndex(pane, panel)).center();
        const QPoint outside = bar->mapFrom(runtime_->Window(), QPoint(runtime_->Window()->width() + 80, 300));
        return DragTabOut(vm(), bar, panel, start, outside);
    }

    // The order of these members matters. The runtime is declared last, so it is destroyed first,
    // and the store is in place before it starts. That same store carries the layout from one
    // runtime to the next.
    const test::NoSplash noSplash_;
    test::StoreScope scope_;
    std::unique_ptr<ApplicationRuntime> runtime_;
};

// A panel left floating when the editor closed comes back in a window of its
// own, rather than nowhere with its zone still saying it floats.
TEST_F(DockRuntimeTest, APanelFloatingAtCloseFloatsAgainAfterARestart) {
    ASSERT_TRUE(FloatByDrag("Layers", "RightBottom"));
    // Closes with the panel still outside the dock, so the saved layout has to say that it floats.
    Restart();
    EXPECT_EQ(dock().LayersZone(), "Floating");
    // The zone is right as soon as the editor has started, but the window may follow later, so it
    // is waited for.
    ASSERT_TRUE(SpinUntil([&] { return dock().Floating().GetFloatingWindow("Layers") != nullptr; }));
    auto adapter = std::dynamic_pointer_cast<FloatingPanelAdapter>(dock().Floating().GetFloatingWindow("Layers"));
    ASSERT_TRUE(adapter && adapter->window());
    EXPECT_TRUE(adapter->window()->isVisible());
    // The new window must hold the panel itself, not merely stand open under its name.
    EXPECT_EQ(host()->panelWidget("Layers")->window(), adapter->window());

    adapter->window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(dock().LayersZone(), "RightBottom");
    // After the close the pane's tab must contain the very widget the host gives out for Layers.
    EXPECT_EQ(Pane("RightBottom")->widget(TabIndex(Pane("RightBottom"), "Layers")), host()->panelWidget("Layers"));
}

// A floating panel hidden or shown in the dock from the Window menu leaves
// its window: the window neither goes on showing a panel the status line
// calls hidden, nor stays open empty while the dock shows it, and closing
// it afterwards leaves the dock's tab alive.
TEST_F(DockRuntimeTest, AFloatingPanelPlacedFromTheWindowMenuLeavesItsWindow) {
    // The Layers entry is a toggle: chosen once it hides the floating panel, chosen twice it hides
    // it and then shows it in the dock. The reset reaches the dock in a single step.
    const struct {
        const char* name;
        std::vector<QString> entries;
        const char* zone;
    } cases[] = {
        {"hidden", {"Ui.Layers"}, "Hidden"},
        {"hidden and shown again", {"Ui.Layers", "Ui.Layers"}, "RightBottom"},
        {"all panels reset", {"Ui.ResetAllPanelsToDefault"}, "RightBottom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already started an editor; replacing it gives each case a window that no
        // earlier case has used.
        Stop();
        Start();
        QWidget* layers = host()->panelWidget("Layers");
        // Holding the adapter keeps it alive after the dock has let go of it, so its visibility
        // can still be asked for below.
        const auto adapter = FloatByDrag("Layers", "RightBottom");
        ASSERT_TRUE(adapter);
        for (const QString& entry : c.entries) Choose(entry);
        EXPECT_EQ(dock().LayersZone(), c.zone);
        EXPECT_FALSE(adapter->IsVisible());
        EXPECT_FALSE(dock().Floating().GetFloatingWindow("Layers"));
        // Deleting a widget deletes its children. If the panel still belonged to the closed
        // window, it would be destroyed here, before the checks that use it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTabWidget* bottom = Pane("RightBottom");
        if (c.zone == std::string("Hidden")) {
            EXPECT_EQ(TabIndex(bottom, "Layers"), -1);
            EXPECT_FALSE(layers->isVisible());
            // A hidden panel has no tab to click, so the remaining checks are for the docked
            // cases.
            continue;
        }
        ClickTab(bottom, "Layers");
        // The tab must show the same widget that was dragged out.
        EXPECT_EQ(bottom->currentWidget(), layers);
        EXPECT_TRUE(layers->isVisible());
        EXPECT_EQ(layers->window(), runtime_->Window());
    }
}

// The layer style's window shows a panel of its own: the dock's Layer Style
// tab stays, and bringing another tab of its pane to the front does not
// take the panel out of the open window.
TEST_F(DockRuntimeTest, TheLayerStyleWindowLeavesTheDocksLayerStyleTabInPlace) {
    auto document = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(32, 24), std::nullopt);
    vm().Tabs().AddOpenDocument(document);
    // The document has to be the active one before the dialog command is run.
    vm().Tabs().OnActiveDocumentChanged();
    QCoreApplication::processEvents();
    QTabWidget* bottom = Pane("RightBottom");
    // Remembered in order to tell the dock's own panel from the one in the window.
    QWidget* docked = host()->panelWidget("LayerStyle");
    const std::vector<std::string> tabs = TabIds(bottom);

    ICommand* open = vm().FindCommand("OpenLayerStyleDialogCommand");
    ASSERT_NE(open, nullptr);
    open->Execute({});
    QCoreApplication::processEvents();
    auto adapter = std::dynamic_pointer_cast<FloatingPanelAdapter>(dock().Floating().GetFloatingWindow("LayerStyle"));
    ASSERT_TRUE(adapter && adapter->window());
    // Searched for inside the window by its object name, so the docked panel can't be found by
    // mistake.
    auto* shown = adapter->window()->findChild<QWidget*>(QStringLiteral("LayerStylePanel"));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(TabIds(bottom), tabs);

    // Leaving the tab and coming back makes the pane show its panel again. If both places shared
    // one widget, it would be pulled out of the window at this point.
    ClickTab(bottom, "History");
    ClickTab(bottom, "LayerStyle");
    EXPECT_EQ(shown->window(), adapter->window());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(bottom->currentWidget(), docked);

    adapter->window()->close();
    QCoreApplication::processEvents();
    // Closing the window must not dock a second panel or disturb the tab that was in place all
    // along.
    EXPECT_EQ(TabIds(bottom), tabs);
    EXPECT_EQ(bottom->currentWidget(), docked);
    EXPECT_TRUE(docked->isVisible());
}

// Window > Reset All Panels to Default brings back the panels the Window
// menu does not list, whose tab closed from its strip had no other way back.
TEST_F(DockRuntimeTest, ResettingThePanelsBringsBackTabsClosedFromTheirStrip) {
    QTabWidget* bottom = Pane("RightBottom");
    const std::vector<std::string> tabs = TabIds(bottom);
    for (const char* panel : {"Histogram", "AiChat"}) {
        // Looked up anew in each pass, because closing one tab shifts those after it.
        const int index = TabIndex(bottom, panel);
        ASSERT_GE(index, 0) << panel;
        qobject_cast<QAbstractButton*>(bottom->tabBar()->tabButton(index, QTabBar::RightSide))->click();
        QCoreApplication::processEvents();
        // Proves the tab is gone, so its return can be credited to the reset.
        ASSERT_EQ(TabIndex(bottom, panel), -1) << panel;
    }
    Choose("Ui.ResetAllPanelsToDefault");
    // The whole list is compared, so the two panels must return to their old places and not just
    // somewhere in the pane.
    EXPECT_EQ(TabIds(bottom), tabs);
    EXPECT_EQ(vm().StatusMessage(), "Workspace: Default Studio");
}
}  // namespace
}  // namespace zamo
