/*
 * Runs the Select > Modify commands against a view model and checks the dialogs they open by the
 * mask in the engine. A command reaches QtApplicationDialogs, which shows the dialog through the
 * host in a window of its own; the tests then look for the view among the visible top-level
 * widgets and work its controls. The fixture's square selection is the reference: previews and
 * Apply are compared with a mask computed from it, Cancel with the square itself.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "app/QtTestApplication.h"
#include "app/brush/PerformanceCalibrationDialog.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/selection/SelectionModifierDialog.h"
#include "app/startup/QtApplicationDialogs.h"
#include "engine/SelectionOps.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

constexpr uint32_t W = 40, H = 30;

// Editor dialogs in a window of their own over the owner, as the main window shows them.
class WindowDialogHost final : public IEditorDialogHost {
public:
    QWidget Owner;
    void ShowDialogAsync(EditorDialog* dialog) override { ShowInWindow(&Owner, dialog); }
};

class SelectionModifierDialogTest : public test::ToolsViewModelTest {
protected:
    // The order matters: the QApplication must exist before the host creates its QWidget, and the
    // dialogs take references to both the view model and the host.
    void SetUp() override {
        QtTestApplication::Ensure();
        host_ = std::make_unique<WindowDialogHost>();
        host_->Owner.show();
        vm_ = MakeViewModel();
        dialogs_ = std::make_unique<QtApplicationDialogs>(vm_->Context(), *vm_, *host_, nullptr);
        engine_ = OpenDocument(*vm_, W, H);
        square_.assign(W * H, 0);
        // Selects x 15 to 24 and y 10 to 19, 100 of the 1200 pixels, with room on each side for
        // the selection to grow.
        for (uint32_t y = 10; y < 20; ++y)
            for (uint32_t x = 15; x < 25; ++x) square_[y * W + x] = 255;
        engine_->SetSelectionMask(square_);
    }
    // The dialogs go first because they refer to vm_ and host_, which are still alive here; the
    // event pass then handles what their end has posted.
    void TearDown() override {
        dialogs_.reset();
        QCoreApplication::processEvents();
    }
    // Null means that no dialog is open. The visibility test matters because a closed dialog's
    // widgets can exist for a while longer.
    static SelectionModifierView* OpenView() {
        QCoreApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* view = top->findChild<SelectionModifierView*>(); view && top->isVisible()) return view;
        return nullptr;
    }
    // The check box takes clicks on its box and its text, not on the empty
    // width beside them.
    static QPoint Indicator(QWidget* box) { return QPoint(8, box->height() / 2); }
    // Needs a mask in the engine, as the pointer is not checked; the result is a copy that later
    // previews do not alter.
    std::vector<uint8_t> Selection() const { return *engine_->GetSelectionMask(); }

    std::unique_ptr<WindowDialogHost> host_;
    std::unique_ptr<MainViewModel> vm_;
    std::unique_ptr<QtApplicationDialogs> dialogs_;
    std::shared_ptr<EngineService> engine_;
    std::vector<uint8_t> square_;
};

TEST_F(SelectionModifierDialogTest, TheAmountPreviewsOnTheDocumentAndApplyKeepsIt) {
    vm_->Features().SelectionFeature().OpenGrowSelectionCommand().Execute({});
    SelectionModifierView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->amountLabel()->text(), "Amount (px):");
    EXPECT_EQ(view->amountBox()->value(), 5);
    view->amountBox()->setValue(3);
    std::vector<uint8_t> grown = square_;
    // Grown from the opening square by 3, so a preview built on top of an earlier preview would
    // not match.
    SelectionOps::GrowMask(grown, W, H, 3);
    EXPECT_EQ(Selection(), grown);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("ApplyButton")), Qt::LeftButton);
    EXPECT_EQ(OpenView(), nullptr) << "Apply closes the dialog";
    // Still 3 px: an Apply that grew the previewed mask once more would end at 6.
    EXPECT_EQ(Selection(), grown);
}

TEST_F(SelectionModifierDialogTest, CancelPutsTheSelectionBackAndTheTextsFollowTheLanguage) {
    const test::ScopedLanguage language("de", {&i18n_});
    vm_->Features().SelectionFeature().OpenFeatherSelectionCommand().Execute({});
    SelectionModifierView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->amountLabel()->text(), QString::fromStdString(I18nService::Instance().GetString("Ui.RadiusPx")));
    EXPECT_EQ(view->previewBox()->text(), QString::fromStdString(I18nService::Instance().GetString("Ui.Preview")));
    view->amountBox()->setValue(4);
    EXPECT_NE(Selection(), square_);
    QTest::mouseClick(view->previewBox(), Qt::LeftButton, {}, Indicator(view->previewBox()));
    EXPECT_FALSE(view->previewBox()->isChecked());
    EXPECT_EQ(Selection(), square_) << "without the preview the opening selection shows";
    // The preview is switched on again so that Cancel has a change to take back; otherwise the
    // last check would hold even if Cancel did nothing.
    QTest::mouseClick(view->previewBox(), Qt::LeftButton, {}, Indicator(view->previewBox()));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    EXPECT_EQ(OpenView(), nullptr);
    EXPECT_EQ(Selection(), square_);
}

// Without a selection, or with one that selects no pixel (a colour range
// that matched nothing), Modify opens no dialog whose Apply could change
// nothing, and says why.
TEST_F(SelectionModifierDialogTest, WithoutSelectedPixelsNoDialogOpensAndTheStatusSaysWhy) {
    SelectionViewModel& select = vm_->Features().SelectionFeature();
    ICommand* const commands[] = {&select.OpenGrowSelectionCommand(), &select.OpenShrinkSelectionCommand(),
                                  &select.OpenFeatherSelectionCommand(), &select.OpenBorderSelectionCommand(),
                                  &select.OpenSmoothSelectionCommand()};
    const std::function<void()> emptied[] = {[this] { engine_->ClearSelection(); },
                                             [this] { engine_->SetSelectionMask(std::vector<uint8_t>(W * H, 0)); }};
    for (const auto& empty : emptied)
        for (ICommand* command : commands) {
            // Emptied and with a blank status before each of the ten runs, so the message must
            // come from this command and not from the one before.
            empty();
            vm_->SetStatusMessage("");
            command->Execute({});
            EXPECT_EQ(OpenView(), nullptr);
            EXPECT_EQ(vm_->StatusMessage(), "No selection to modify");
        }
    // The counterpart: with pixels selected the same command does open a dialog, which shows that
    // the null results above were not a failure of the lookup.
    engine_->SetSelectionMask(square_);
    select.OpenGrowSelectionCommand().Execute({});
    SelectionModifierView* view = OpenView();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
}

}  // namespace
}  // namespace zamo
