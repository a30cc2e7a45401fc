/*
 * Runs filters from the main window's Filter menu on a one-colour layer and checks the pixels,
 * history and messages they leave. One path applies a filter directly, offers it again in the
 * recent list and refuses it on a locked layer; the other goes through the border dialog. The
 * fixture builds a new runtime and document for each test, and results that arrive in later event
 * loop turns are waited for before they are read.
 */
#include <functional>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/main/MainWindow.h"
#include "app/menus/MenuBuilder.h"
#include "app/mvvm/EditorDialogView.h"
#include "app/startup/ApplicationRuntime.h"
#include "engine/Engine.h"
#include "filter/FilterOps.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/AiBusyState.h"
#include "shell/panels/HistoryViewModel.h"

namespace zamo {
namespace {

const bool homeIsSet = !test::AppTestHome().empty();

using test::FindMenuAction;

// Returns the first visible widget of that name, whether it is a window or something inside one,
// or null. Callers use the result to look up child controls.
QWidget* VisibleWindow(const char* objectName) {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(objectName) && widget->isVisible()) return widget;
    return nullptr;
}

// The real window: the Filter menu's items run their filter on the active
// layer of the open document.
class FilterMenuUiTest : public ::testing::Test {
protected:
    // The layer gets one flat colour, so the expected result of a filter can be worked out by hand
    // for any pixel.
    void SetUp() override {
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        tab_ = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(40, 30), std::nullopt);
        vm().Tabs().AddOpenDocument(tab_);
        vm().Tabs().OnActiveDocumentChanged();
        Layer& layer = Active();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) layer.SetPixel(x, y, Rgba{200, 30, 40, 255});
        tab_->Engine()->RefreshComposite();
    }
    // Dialogs left open by a failed ASSERT are closed first, while the runtime they belong to is
    // still there; then the document goes before the runtime.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime_->Window() && widget->isVisible()) widget->close();
        tab_.reset();
        runtime_.reset();
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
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
    // Both conditions are needed: the message names the finished filter, and the end of the busy
    // state means the next command can be accepted.
    ASSERT_TRUE(SpinUntil([&] {
        return vm().StatusMessage() == "Applied filter: Invert Colors" && !vm().Features().AiBusy().IsAiBusy();
    })) << vm().StatusMessage();
    // Each colour channel becomes 255 minus its value: 200 to 55, 30 to 225, 40 to 215. Alpha
    // stays at 255.
    EXPECT_EQ(Active().GetPixel(5, 5), (Rgba{55, 225, 215, 255}));
    ASSERT_EQ(Hist().EntryCount(), entries + 1);
    // Entries are indexed from zero, so the old count is the index of the new entry. The history
    // uses the filter's id, while the status line uses its menu name.
    EXPECT_EQ(Hist().EntryDescription(entries), "Filter: invert");

    // The Recent submenu offers the filter again, and runs it.
    auto* recent = runtime_->Window()->findChild<QMenu*>("RecentFiltersMenu");
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions().front()->text(), "Invert Colors") << "as the menus name it";
    EXPECT_TRUE(recent->menuAction()->isEnabled());
    recent->actions().front()->trigger();
    ASSERT_TRUE(SpinUntil([&] { return Hist().EntryCount() == entries + 2 && !vm().Features().AiBusy().IsAiBusy(); }));
    // Inverting twice gives the first colour back, 255 - 55 = 200, so this shows that the recent
    // entry really ran.
    EXPECT_EQ(Active().GetPixel(5, 5), (Rgba{200, 30, 40, 255}));
    // Running a filter that is already listed must not add it a second time.
    EXPECT_EQ(recent->actions().size(), 1);

    // A locked layer is left as it is and the message dialog says why.
    Active().Locked = true;
    // The trigger has to return while the message dialog is open, because the test itself presses
    // its OK button at the end.
    invert->trigger();
    ASSERT_TRUE(SpinUntil([&] { return VisibleWindow("MessageDialogView") != nullptr; }));
    QWidget* dialog = VisibleWindow("MessageDialogView");
    EXPECT_EQ(dialog->findChild<QLabel*>("TitleBlock")->text(), "Layer Locked");
    EXPECT_EQ(dialog->findChild<QLabel*>("MessageBlock")->text(),
              "The active layer is locked and cannot be modified.\nPlease unlock the layer before applying filters.");
    EXPECT_EQ(vm().StatusMessage(), "Cannot apply filter: Active layer is locked.");
    EXPECT_EQ(Active().GetPixel(5, 5), (Rgba{200, 30, 40, 255}));
    EXPECT_EQ(Hist().EntryCount(), entries + 2);
    dialog->findChild<QPushButton*>("OkButton")->click();
}

// Filter > Gaussian Blur… asks for its radius in the dialog made from its
// row: Cancel leaves the document alone, OK blurs the active layer with the
// chosen radius as one history entry that undo takes back.
// The border family reaches its dialog from its own submenu.
TEST_F(FilterMenuUiTest, ABorderFromTheBorderSubmenuAppliesItsBandSize) {
    ASSERT_TRUE(homeIsSet);
    const int32_t entries = Hist().EntryCount();
    QAction* solid = FindMenuAction(runtime_->Window(), "Ui.SolidBorder_2");
    ASSERT_NE(solid, nullptr);
    solid->trigger();
    // The border dialog, on the solid border, in a band size and colour of the user's.
    const auto borderView = [] {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == QLatin1String("BorderFilterView") && widget->isVisible() &&
                qobject_cast<EditorDialogView*>(widget))
                return widget;
        // The cast gives both returns the same type, which the lambda needs to deduce its result.
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_TRUE(SpinUntil([&] { return borderView() != nullptr; }));
    QWidget* view = borderView();
    // The submenu entry must preselect its own type in the shared border dialog; the solid border
    // is index 0.
    EXPECT_EQ(view->findChild<QComboBox*>("BorderTypeCombo")->currentIndex(), 0);
    auto* size = view->findChild<QDoubleSpinBox*>("ThicknessBox");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->value(), 15.0);
    size->setValue(3);
    auto* hex = view->findChild<QLineEdit*>("PrimaryHex");
    hex->clear();
    // Eight digits with alpha first, so this is opaque black. It is typed because setText would
    // not send QLineEdit's textEdited signal.
    QTest::keyClicks(hex, QStringLiteral("#FF000000"));
    view->findChild<QPushButton*>("ApplyButton")->click();
    ASSERT_TRUE(SpinUntil([&] { return borderView() == nullptr; }));
    ASSERT_EQ(Hist().EntryCount(), entries + 1);
    // A black band three pixels wide.
    EXPECT_EQ(Active().GetPixel(2, 15), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Active().GetPixel(3, 15), (Rgba{200, 30, 40, 255}));
}

}  // namespace
}  // namespace zamo
