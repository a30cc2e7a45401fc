/*
 * Drives the timeline panel through a running application window, from the menu action that shows
 * it to the same action hiding it again. The fixture starts a new runtime for each test and
 * destroys it afterwards, and the test reaches the view models and widgets through that runtime.
 * Checks go in both directions: clicks must change the view model's frame, and the label and list
 * must agree with it. Dock and visibility changes are polled for, as they may need events to be
 * processed first.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/AppTestEnvironment.h"
#include "app/MenuDialogTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/timeline/TimelinePanel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/timeline/TimelineViewModel.h"

namespace zamo {
namespace {

// Initialised with the other namespace-scope objects, so AppTestHome() is called before SetUp
// starts a runtime.
const bool homeIsSet = !test::AppTestHome().empty();

class TimelinePanelUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
    }
    void TearDown() override {
        runtime_.reset();
        // A deleteLater() leaves a posted DeferredDelete event; with a null receiver this delivers
        // those of every object in the thread, so none is left for the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    // Looks the panel up again on each poll, since it may not exist yet. The result is null if the
    // wait ends with no visible panel, so callers must check it.
    TimelinePanel* ShownPanel() {
        TimelinePanel* found = nullptr;
        SpinUntil([&] {
            found = runtime_->Window()->findChild<TimelinePanel*>();
            return found && found->isVisible();
        });
        return found && found->isVisible() ? found : nullptr;
    }

    std::unique_ptr<ApplicationRuntime> runtime_;
};

// No layout places the timeline: Window > Toggle Panels shows it in the
// lower right pane and hides it again.
TEST_F(TimelinePanelUiTest, TheWindowMenuShowsTheTimelineAndItsStepperMovesTheFrame) {
    ASSERT_TRUE(homeIsSet);
    EXPECT_EQ(vm().Features().DockFeature().GetPanelZone("Timeline"), "Hidden");
    EXPECT_EQ(runtime_->Window()->findChild<TimelinePanel*>(), nullptr);
    QAction* toggle = CommandAction(runtime_->Window(), "ToggleTimelineCommand");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Timeline");
    toggle->trigger();
    EXPECT_EQ(vm().Features().DockFeature().GetPanelZone("Timeline"), "RightBottom");
    // It joins the pane's tabs; its tab brings it to the front.
    QTabBar* tabs = nullptr;
    int tab = -1;
    // Matches on the tab's data, not its translatable text. tabs and tab are set together, so a
    // non-null tabs means tab is a valid index.
    ASSERT_TRUE(SpinUntil([&] {
        for (QTabWidget* pane : runtime_->Window()->findChildren<QTabWidget*>())
            for (int i = 0; i < pane->count(); ++i)
                if (pane->tabBar()->tabData(i).toString() == QLatin1String("Timeline")) {
                    tabs = pane->tabBar();
                    tab = i;
                }
        return tabs != nullptr;
    }));
    EXPECT_EQ(tabs->tabText(tab), QStringLiteral("Timeline"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    TimelinePanel* panel = ShownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->FrameLabel()->text(), "Frame 1 / 30");
    EXPECT_EQ(panel->InfoLabel()->text(), "FPS: 30  Duration: 30 frames");
    ASSERT_EQ(panel->FrameList()->count(), 30);
    EXPECT_EQ(panel->FrameList()->item(29)->text(), "Frame 30");

    // CurrentFrame and the list's rows count from 0, the labels from 1: two clicks from frame 0
    // give 2, shown as "Frame 3 / 30".
    QTest::mouseClick(panel->NextButton(), Qt::LeftButton);
    QTest::mouseClick(panel->NextButton(), Qt::LeftButton);
    EXPECT_EQ(panel->ViewModel().Timeline().CurrentFrame, 2);
    EXPECT_EQ(panel->FrameLabel()->text(), "Frame 3 / 30");
    EXPECT_EQ(panel->FrameList()->currentRow(), 2) << "the list follows the stepper";
    panel->FrameList()->setCurrentRow(20);
    EXPECT_EQ(panel->ViewModel().Timeline().CurrentFrame, 20) << "and the stepper follows the list";
    EXPECT_EQ(panel->FrameLabel()->text(), "Frame 21 / 30");
    QTest::mouseClick(panel->PreviousButton(), Qt::LeftButton);
    EXPECT_EQ(panel->FrameList()->currentRow(), 19);

    // For review with scripts/screenshots.
    if (const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(panel->grab().save(QString::fromLocal8Bit(folder) + "/timeline-panel.png"));
    }

    // Stays in force to the end of the test, so the panel is also hidden under French.
    const test::ScopedLanguage language("fr");
    EXPECT_EQ(panel->FrameLabel()->text(), "Image 20 / 30");
    EXPECT_EQ(panel->FrameList()->item(0)->text(), "Image 1");
    EXPECT_EQ(panel->FrameList()->currentRow(), 19) << "relabelling keeps the frame";

    toggle->trigger();
    EXPECT_EQ(vm().Features().DockFeature().GetPanelZone("Timeline"), "Hidden");
    // Passes whether hiding destroys the panel or only conceals it; the fresh lookup avoids using
    // the earlier panel pointer.
    EXPECT_TRUE(SpinUntil([&] {
        auto* gone = runtime_->Window()->findChild<TimelinePanel*>();
        return !gone || !gone->isVisible();
    }));
}

}  // namespace
}  // namespace zamo
