/*
 * Drives the path number dialog with real widgets, from the view model through the application's
 * dialog code to the spin box and buttons. The test opens it once for curve fitting, where a value
 * is refused and then accepted, and once for an offset, which is cancelled. Values handed on are
 * collected in one list, so an extra or missing call shows up in its contents.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/QtTestApplication.h"
#include "app/brush/PerformanceCalibrationDialog.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/preferences/PathNumberView.h"
#include "app/startup/QtApplicationDialogs.h"
#include "shell/preferences/PathNumberDialogViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// Shows the dialog in a window owned by a widget of the test, without blocking, so the test can go
// on to work the controls.
class WindowDialogHost final : public IEditorDialogHost {
public:
    QWidget Owner;
    void ShowDialogAsync(EditorDialog* dialog) override { ShowInWindow(&Owner, dialog); }
};

// Pending events run first, so that a dialog just opened or closed has reached its final state.
// Null means that no visible window holds the view.
PathNumberView* OpenView() {
    QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* view = top->findChild<PathNumberView*>(); view && top->isVisible()) return view;
    return nullptr;
}

// The path number dialog as the application's dialog host shows it: the box
// writes no trailing zeros and stops at its bounds, a tolerance of 0 stays
// open with the refusal, and Apply hands the number on once.
class PathNumberViewTest : public test::ToolsViewModelTest {};

TEST_F(PathNumberViewTest, TheBoxKeepsItsBoundsAndApplyHandsTheNumberOn) {
    QtTestApplication::Ensure();
    WindowDialogHost host;
    host.Owner.show();
    auto vm = MakeViewModel();
    QtApplicationDialogs dialogs(vm->Context(), *vm, host, nullptr);

    auto fit = std::make_shared<PathNumberDialogViewModel>(PathNumberOperation::FitCurves, 12.5);
    std::vector<double> applied;
    // The callback refers to the list on the stack, which is declared before the dialogs use it
    // and lives to the end of the test.
    fit->Applied = [&](double value) { applied.push_back(value); };
    dialogs.ShowPathNumber(fit);
    PathNumberView* view = OpenView();
    ASSERT_NE(view, nullptr);
    QDoubleSpinBox* box = view->valueBox();
    EXPECT_EQ(box->text(), QStringLiteral("12.5"));
    box->setValue(0.001);
    EXPECT_EQ(box->text(), QStringLiteral("0.001"));
    EXPECT_EQ(fit->Value(), 0.001);
    box->setValue(250000);
    // The box stops at its upper bound: 250000 becomes 100000.
    EXPECT_EQ(box->value(), 100000);
    EXPECT_EQ(box->text(), QStringLiteral("100000"));

    // The view's own minimum keeps a tolerance above zero; the model still refuses one set from outside.
    fit->SetValue(0);
    // The refusal must leave the dialog open, so the same view is used again below.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("ApplyButton")), Qt::LeftButton);
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(view->validationLine()->isVisible());
    EXPECT_EQ(view->validationLine()->text(), QStringLiteral("The tolerance must be greater than zero."));
    // A valid number after the refusal; applying it hands on exactly this one value and closes the
    // dialog.
    box->setValue(2.25);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("ApplyButton")), Qt::LeftButton);
    EXPECT_EQ(applied, std::vector<double>{2.25});
    EXPECT_EQ(OpenView(), nullptr);

    // An offset may be negative, unlike the tolerance above, so -5 is shown as it is.
    auto offset = std::make_shared<PathNumberDialogViewModel>(PathNumberOperation::Offset, -5);
    offset->Applied = [&](double value) { applied.push_back(value); };
    dialogs.ShowPathNumber(offset);
    view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->valueBox()->text(), QStringLiteral("-5"));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    EXPECT_EQ(OpenView(), nullptr);
    EXPECT_EQ(applied.size(), 1u) << "Cancel hands nothing on";
}

}  // namespace
}  // namespace zamo
