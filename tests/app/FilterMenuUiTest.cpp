/*
 * Drives the Filter menu of the real main window and checks what a filter leaves behind: pixels,
 * history entries, status message and the Recent submenu. The fixture opens a 40 x 30 document
 * filled with one colour, so a single pixel can be checked against known numbers. Menu items are
 * found by key and dialogs by object name. Filters finish through the event loop, so a test must
 * spin until the result has arrived before it reads the layer.
 */
#include <functional>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "AppTestEnvironment.h"
#include "QtTestApplication.h"
#include "app/ApplicationRuntime.h"
#include "app/MainWindow.h"
#include "app/MenuBuilder.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"

namespace zamo {
namespace {

const bool homeIsSet = !test::AppTestHome().empty();

// The menu bar's action with this header key, searched through every submenu.
QAction* FindMenuAction(QWidget* window, const char* key) {
    // A std::function because the lambda calls itself, which it does through the reference to this
    // local. The search is depth first in menu order, and the first match wins.
    std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* action : actions) {
            // An action that opens a submenu is passed over even when its key matches, so the
            // result is an item that can be triggered.
            if (action->property(MenuBuilder::KeyProperty).toString() == QLatin1String(key) && !action->menu())
                return action;
            if (QMenu* menu = action->menu())
                if (QAction* found = search(menu->actions())) return found;
        }
        return nullptr;
    };
    auto* bar = window->findChild<QMenuBar*>();
    return bar ? search(bar->actions()) : nullptr;
}

// Looks through all widgets, not just top-level ones, so a match nested inside another window
// counts too. Hidden widgets are skipped, which lets a caller poll this until a dialog appears.
QWidget* VisibleWindow(const char* objectName) {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(objectName) && widget->isVisible()) return widget;
    return nullptr;
}

// The real window: the Filter menu's items run their filter on the active
// layer of the open document.
class FilterMenuUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        tab_ = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(40, 30), std::nullopt);
        vm().AddOpenDocument(tab_);
        vm().OnActiveDocumentChanged();
        Layer& layer = Active();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) layer.SetPixel(x, y, Rgba{200, 30, 40, 255});
        // The fill writes straight into the layer, so the composite is refreshed afterwards to
        // match it.
        tab_->Engine()->RefreshComposite();
    }
    // Closes whatever a test left open, for instance a dialog after a failed assertion, but leaves
    // the main window to the runtime. The tab is released before the runtime whose manager opened
    // its engine.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime_->Window() && widget->isVisible()) widget->close();
        tab_.reset();
        runtime_.reset();
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    // Looked up on each call, so a check made after a filter reads the layer that is active then.
    Layer& Active() { return *MutableEngine(tab_->Engine()).MutableDocument().ActiveLayerRef(); }
    const auto& Hist() { return tab_->Engine()->Engine().GetDocument().History; }

    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<DocumentViewModel> tab_;
};

TEST_F(FilterMenuUiTest, InvertColorsFromTheFilterMenuInvertsTheLayerOnceIsOfferedAgainAndRefusesALockedLayer) {
    ASSERT_TRUE(homeIsSet);
    QAction* invert = FindMenuAction(runtime_->Window(), "Ui.InvertColors");
    ASSERT_NE(invert, nullptr);
    ASSERT_TRUE(invert->isEnabled());
    const int32_t entries = Hist().EntryCount();
    invert->trigger();
    // Both conditions are needed: the message tells which filter ran, and the busy flag tells that
    // the work is over.
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Applied filter: invert" && !vm().IsAiBusy(); }))
        << vm().StatusMessage();
    // Each colour channel becomes 255 minus itself: 200 to 55, 30 to 225, 40 to 215. Alpha stays
    // 255.
    EXPECT_EQ(Active().GetPixel(5, 5), (Rgba{55, 225, 215, 255}));
    ASSERT_EQ(Hist().EntryCount(), entries + 1);
    // Entries are indexed from zero, so the old count is the index of the new entry.
    EXPECT_EQ(Hist().EntryDescription(entries), "Filter: invert");

    // The Recent submenu offers the filter again, and runs it.
    auto* recent = runtime_->Window()->findChild<QMenu*>("RecentFiltersMenu");
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions().front()->text(), "Invert");
    EXPECT_TRUE(recent->menuAction()->isEnabled());
    recent->actions().front()->trigger();
    // The status message already reads the same from the first run, so the wait is on the history
    // count instead. Inverting twice gives back the starting colour (255 - 55 = 200), yet it is a
    // second entry, not an undo.
    ASSERT_TRUE(SpinUntil([&] { return Hist().EntryCount() == entries + 2 && !vm().IsAiBusy(); }));
    EXPECT_EQ(Active().GetPixel(5, 5), (Rgba{200, 30, 40, 255}));
    // Running the same filter again must not list it twice.
    EXPECT_EQ(recent->actions().size(), 1);

    // A locked layer is left as it is and the message dialog says why.
    Active().Locked = true;
    invert->trigger();
    // The wait starts only after trigger() has returned, so the dialog has to open without
    // blocking that call.
    ASSERT_TRUE(SpinUntil([&] { return VisibleWindow("MessageDialogView") != nullptr; }));
    QWidget* dialog = VisibleWindow("MessageDialogView");
    EXPECT_EQ(dialog->findChild<QLabel*>("TitleBlock")->text(), "Layer Locked");
    EXPECT_EQ(dialog->findChild<QLabel*>("MessageBlock")->text(),
              "The active layer is locked and cannot be modified.\nPlease unlock the layer before applying filters.");
    EXPECT_EQ(vm().StatusMessage(), "Cannot apply filter: Active layer is locked.");
    EXPECT_EQ(Active().GetPixel(5, 5), (Rgba{200, 30, 40, 255}));
    // Still the two entries from the earlier runs: the refused filter adds none.
    EXPECT_EQ(Hist().EntryCount(), entries + 2);
    dialog->findChild<QPushButton*>("OkButton")->click();
}

}  // namespace
}  // namespace zamo
