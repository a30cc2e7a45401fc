/*
 * Tests the widget that holds one document's canvas, first alone and then as the pages of the
 * workspace's tabs. The first test lays a canvas and an overlay of equal size in a view, switches
 * the rulers through the shared view model and checks the geometry and where a press lands. The
 * second builds the whole workspace, adds two documents to the dock and checks that their separate
 * views follow the same ruler setting. Layout is read after the event loop has run, since pending
 * resizes are handled there.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/dock/DockHost.h"
#include "app/main/WorkspaceChrome.h"
#include "app/main/WorkspaceHost.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

// Counts the presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class DocumentViewTest : public ::testing::Test {
protected:
    // The view model is made in the body, after the application, the settings store and the
    // language are in place; a plain member would be built before all three.
    DocumentViewTest() {
        QtTestApplication::Ensure();
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
    }
    std::unique_ptr<MainViewModel> viewModel;
};

TEST_F(DocumentViewTest, RulersShowTogetherAndOverlaysLetPressesThrough) {
    DocumentView view(*viewModel);
    auto* canvas = new PressCounter;
    view.SetCanvas(canvas);
    auto* grid = new PressCounter;
    view.AddOverlay(grid, false);
    view.resize(600, 400);
    view.show();
    // Set explicitly, so the checks below don't rest on the default ruler setting.
    viewModel->Features().ViewFeature().Aids().SetRulersEnabled(false);
    QCoreApplication::processEvents();
    // Without rulers the canvas takes the whole tab.
    EXPECT_EQ(canvas->mapTo(&view, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(canvas->size(), view.size());
    EXPECT_EQ(grid->geometry(), canvas->geometry());

    viewModel->Features().ViewFeature().Aids().SetRulersEnabled(true);
    QCoreApplication::processEvents();
    for (const char* name : {"RulerCorner", "HorizontalRuler", "VerticalRuler"})
        EXPECT_TRUE(view.findChild<QWidget*>(name)->isVisible()) << name;
    // Each ruler strip takes 22 pixels, so the canvas starts at (22, 22) and measures 578 by 378
    // in the 600 by 400 view.
    EXPECT_EQ(canvas->mapTo(&view, QPoint(0, 0)), QPoint(22, 22));
    EXPECT_EQ(canvas->size(), QSize(600 - 22, 400 - 22));

    // A press on the overlay above the canvas reaches the canvas.
    QWidget* hit = view.childAt(300, 200);
    // childAt passes over widgets that are transparent for mouse events, which is how the canvas
    // is found beneath an overlay of the same geometry.
    ASSERT_EQ(hit, canvas);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&view, QPoint(300, 200)));
    EXPECT_EQ(canvas->presses, 1);
    EXPECT_EQ(grid->presses, 0);
}

TEST_F(DocumentViewTest, EachDocumentTabShowsItsOwnView) {
    WorkspaceChrome chrome(*viewModel, viewModel->Features().DockFeature(), MenuHost::MainWindow);
    InstallWorkspaceViews(chrome, *viewModel);
    chrome.resize(1200, 800);
    chrome.show();
    ZamoDockFactory& factory = *viewModel->Features().DockFeature().DockFactory();
    factory.AddDocument(std::make_shared<DocumentDockable>("a", "A.png"));
    factory.AddDocument(std::make_shared<DocumentDockable>("b", "B.png"));
    QCoreApplication::processEvents();
    QTabWidget* documents = chrome.Dock()->documentsWidget();
    ASSERT_EQ(documents->count(), 2);
    EXPECT_EQ(documents->tabText(1), QStringLiteral("B.png"));
    auto* first = qobject_cast<DocumentView*>(documents->widget(0));
    auto* second = qobject_cast<DocumentView*>(documents->widget(1));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Both follow the one view model: rulers on shows them in every tab.
    viewModel->Features().ViewFeature().Aids().SetRulersEnabled(true);
    // isHidden is asked instead of isVisible because the page of a tab in the background is not
    // visible, and neither are its children, even when the ruler itself is switched on.
    EXPECT_FALSE(first->findChild<QWidget*>("HorizontalRuler")->isHidden());
    EXPECT_FALSE(second->findChild<QWidget*>("HorizontalRuler")->isHidden());
}

}  // namespace
}  // namespace zamo
