/*
 * Adds and removes artboards through named commands and a real dialog window, then compares the
 * engine's document, history length and status message with what was chosen. The fixture ties a
 * view model, a dialog host and the application's dialogs together over a small document. Its
 * single test goes from a refused opening through a cancelled dialog to a confirmed removal.
 * Events are processed after each command and before each search for the dialog, so a window has
 * opened or closed by the time it is checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/QtTestApplication.h"
#include "app/brush/PerformanceCalibrationDialog.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/panels/RemoveArtboardDialog.h"
#include "app/startup/QtApplicationDialogs.h"
#include "engine/Engine.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// Editor dialogs in a window of their own over the owner, as the main window shows them.
class WindowDialogHost final : public IEditorDialogHost {
public:
    // The window that dialogs open over. It is part of the host, so the host has to outlive them.
    QWidget Owner;
    void ShowDialogAsync(EditorDialog* dialog) override { ShowInWindow(&Owner, dialog); }
};

// Layer > Add Artboard and Remove Artboard… run by name, as the menu runs
// them, with the real dialog; every check reads the engine's document.
class RemoveArtboardDialogTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        // Comes first because no QWidget may be created without a QApplication, and the host
        // contains one.
        QtTestApplication::Ensure();
        host_ = std::make_unique<WindowDialogHost>();
        host_->Owner.show();
        vm_ = MakeViewModel();
        dialogs_ = std::make_unique<QtApplicationDialogs>(vm_->Context(), *vm_, *host_, nullptr);
        engine_ = OpenDocument(*vm_, 40, 30);
    }
    void TearDown() override {
        // The dialogs were given references to the view model and the host, so they go while both
        // still exist.
        dialogs_.reset();
        QCoreApplication::processEvents();
    }
    void Run(const char* command) {
        ICommand* found = vm_->FindCommand(command);
        ASSERT_NE(found, nullptr) << command;
        found->Execute({});
        QCoreApplication::processEvents();
    }
    // Returns the dialog's view, or null if none is open. Only visible windows count, because a
    // closed one may linger until it is deleted. Fetch the view again for each opening.
    static RemoveArtboardView* OpenView() {
        QCoreApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* view = top->findChild<RemoveArtboardView*>(); view && top->isVisible()) return view;
        return nullptr;
    }
    const Document& Doc() const { return engine_->Engine().GetDocument(); }

    std::unique_ptr<WindowDialogHost> host_;
    std::unique_ptr<MainViewModel> vm_;
    std::unique_ptr<QtApplicationDialogs> dialogs_;
    std::shared_ptr<EngineService> engine_;
};

TEST_F(RemoveArtboardDialogTest, TheDialogMovesTheLayersWhereChosenAndRemovesAsOneStep) {
    Run("OpenRemoveArtboardCommand");
    EXPECT_EQ(OpenView(), nullptr) << "a document without artboards of its own has nothing to remove";
    Run("AddArtboardCommand");
    Run("AddArtboardCommand");
    // Two additions make three entries: the area the document started with counts as one.
    ASSERT_EQ(Doc().Artboards.size(), 3u);
    // The ids are copied now, since positions shift once an artboard is removed. The layer is then
    // put on the third artboard directly, so that removing it has something to move.
    const Guid second = Doc().Artboards[1].Id, third = Doc().Artboards[2].Id;
    MutableEngine(engine_).MutableDocument().Layers.front()->ArtboardId = third;

    // Cancel leaves the document as it was.
    Run("OpenRemoveArtboardCommand");
    RemoveArtboardView* view = OpenView();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    EXPECT_EQ(OpenView(), nullptr);
    EXPECT_EQ(Doc().Artboards.size(), 3u);

    Run("OpenRemoveArtboardCommand");
    view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->artboardList()->count(), 3);
    EXPECT_EQ(view->artboardList()->currentRow(), 2);
    // The targets are the artboards other than the one to be removed: two of three.
    ASSERT_EQ(view->targetList()->count(), 2);
    EXPECT_EQ(view->targetList()->item(0)->text(), QString::fromUtf8("Default \u2014 Artboard \u00B7 40\u00D730"));
    EXPECT_EQ(view->targetList()->currentRow(), 0);
    EXPECT_FALSE(view->validationLine()->isVisible());
    // Another artboard to remove rebuilds where its layers may go.
    view->artboardList()->setCurrentRow(1);
    EXPECT_EQ(view->targetList()->item(1)->text(), QString::fromUtf8("Artboard 3 \u00B7 40\u00D730"));
    // Back to the third artboard, so entry 1 of the targets is the second artboard again and no
    // longer "Artboard 3".
    view->artboardList()->setCurrentRow(2);
    // List views take mouse input on their viewport, and visualItemRect uses the same coordinates.
    QTest::mouseClick(view->targetList()->viewport(), Qt::LeftButton, {},
                      view->targetList()->visualItemRect(view->targetList()->item(1)).center());
    EXPECT_EQ(view->targetList()->currentRow(), 1);
    // Counted just before Remove, so the moved layer and the removal together must add exactly one
    // entry.
    const int entries = engine_->HistoryLen();
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("RemoveButton")), Qt::LeftButton);
    EXPECT_EQ(OpenView(), nullptr) << "Remove closes the dialog";
    ASSERT_EQ(Doc().Artboards.size(), 2u);
    EXPECT_EQ(Doc().Layers.front()->ArtboardId, second);
    EXPECT_EQ(engine_->HistoryLen(), entries + 1);
    EXPECT_EQ(vm_->StatusMessage(), "Artboard removed (2 artboards)");
    EXPECT_TRUE(vm_->IsArtboardDocument());
}

}  // namespace
}  // namespace zamo
