/*
 * Drives the filter dialogs through the real main window and compares what they leave behind with
 * the engine's own state. The fixture starts a runtime, opens a 40 x 30 document, paints it and
 * keeps its bytes and history count as the baseline. A test then triggers a menu action, waits for
 * the dialog's body to become visible, sets its controls by object name and closes it. After that
 * it checks pixels, canvas size, selection, history or the status line. Applied results are
 * compared with a direct FilterOps run over the bytes from before the apply. Opening, closing and
 * some applies finish in later event loop turns, so the checks that depend on them first spin
 * until the state arrives.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "app/AppTestEnvironment.h"
#include "app/MenuDialogTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/filters/AdjustmentsDialogView.h"
#include "app/filters/BorderFilterView.h"
#include "app/filters/DistortFilterView.h"
#include "app/main/MainWindow.h"
#include "app/mvvm/EditorDialogView.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/widgets/DoubleSlider.h"
#include "engine/Engine.h"
#include "filter/FilterOps.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/filters/BorderFilterDialogViewModel.h"
#include "shell/filters/DistortFilterDialogViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/AiBusyState.h"
#include "shell/main/EditorLanguage.h"

namespace zamo {
namespace {

// Initialised before main, so AppTestHome() has run before a fixture builds a runtime. The tests
// assert it first, which stops them when no home folder was given.
const bool homeIsSet = !test::AppTestHome().empty();

using test::FindMenuAction;

// The dialog body of that name (its window carries the same name).
QWidget* VisibleWidget(const char* objectName) {
    // The cast tells the body from its window, since both can match the name and be visible. Null
    // means not open, and both Open and Closed poll for that.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(objectName) && widget->isVisible() &&
            qobject_cast<EditorDialogView*>(widget))
            return widget;
    return nullptr;
}

// Walks the menus depth first and returns the first entry whose text matches exactly, or null when
// there is no menu bar or no match. It compares shown text, so it relies on the language SetUp
// chose.
QAction* FindActionByText(QWidget* window, const QString& text) {
    // A std::function, because the lambda has to call itself for each submenu.
    std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* action : actions) {
            // An entry that opens a submenu is not a result even when its text matches; only its
            // children are searched.
            if (action->text() == text && !action->menu()) return action;
            if (QMenu* menu = action->menu())
                if (QAction* found = search(menu->actions())) return found;
        }
        return nullptr;
    };
    auto* bar = window->findChild<QMenuBar*>();
    return bar ? search(bar->actions()) : nullptr;
}

// The real window over a 40 x 30 document with a hard edge: the border,
// distort, colour range, colour lookup and HDR toning entries open their
// dialogs, and what OK, Apply, Cancel and the window's close leave in the
// document is checked in the engine.
class FilterFamilyDialogsUiTest : public ::testing::Test {
protected:
    // The order matters: the application must exist before the runtime creates widgets, and the
    // document must be a tab before the menu actions can work on it. The baseline is read last, so
    // the painting below is part of it.
    void SetUp() override {
        QtTestApplication::Ensure();
        // The texts are checked in English, whatever an earlier test chose.
        I18nService::Instance().SetLanguage("en");
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        tab_ = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(40, 30), std::nullopt);
        vm().Tabs().AddOpenDocument(tab_);
        vm().Tabs().OnActiveDocumentChanged();
        Layer& layer = Active();
        // The left 20 columns are one flat colour and the right 20 change with the row. Blue there
        // peaks at 6 * 29 = 174, so the cast to a byte loses nothing.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                layer.SetPixel(x, y, x < 20 ? Rgba{200, 30, 40, 255} : Rgba{20, 90, static_cast<uint8_t>(6 * y), 255});
        layer.MarkContentChanged();
        tab_->Engine()->RefreshComposite();
        before_ = layer.Pixels.Bytes();
        entries_ = Hist().EntryCount();
    }
    // A failed ASSERT leaves the test early and may leave a dialog open. Such dialogs are closed
    // while the runtime still exists, their pending events run, and the document is let go before
    // the runtime that opened it.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime_->Window() && widget->isVisible()) widget->close();
        QApplication::processEvents();
        tab_.reset();
        runtime_.reset();
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    // Looks the active layer up again at each call, so a test reads the layer as it is now. The
    // document must have an active layer, because the result is dereferenced unchecked.
    Layer& Active() { return *MutableEngine(tab_->Engine()).MutableDocument().ActiveLayerRef(); }
    const Document& Doc() { return tab_->Engine()->Engine().GetDocument(); }
    const HistoryManager<LayerList>& Hist() { return Doc().History; }
    // Finds the menu entry by its text key, triggers it and waits for the dialog body. It returns
    // a value, so gtest's ASSERT macros can't be used inside; failures are recorded with EXPECT
    // and callers must still assert that the result isn't null.
    QWidget* Open(const char* key, const char* view) {
        QAction* action = FindMenuAction(runtime_->Window(), key);
        EXPECT_NE(action, nullptr) << key;
        if (!action) return nullptr;
        EXPECT_TRUE(action->isEnabled()) << key;
        action->trigger();
        EXPECT_TRUE(SpinUntil([&] { return VisibleWidget(view) != nullptr; })) << view;
        return VisibleWidget(view);
    }
    // Waits until the body is no longer visible, then runs one more round of events so that work
    // posted by the close is done before the caller reads the document. False means the wait ran
    // out.
    bool Closed(const char* view) {
        const bool gone = SpinUntil([&] { return VisibleWidget(view) == nullptr; });
        QApplication::processEvents();
        return gone;
    }

    // Declared before tab_, so that destruction in reverse order also releases the document first.
    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<DocumentViewModel> tab_;
    // The layer's bytes and the history count after SetUp, which a dialog closed without applying
    // must leave unchanged.
    std::vector<uint8_t> before_;
    int32_t entries_ = 0;
};

TEST_F(FilterFamilyDialogsUiTest, BorderDialogShowsTheTypesOptionsAppliesOnceAndRestoresOnEveryOtherClose) {
    ASSERT_TRUE(homeIsSet);
    QWidget* view = Open("Ui.BorderOptions", "BorderFilterView");
    ASSERT_NE(view, nullptr);
    auto* type = view->findChild<QComboBox*>("BorderTypeCombo");
    ASSERT_EQ(type->count(), 30);
    // isVisibleTo asks whether the row would show within the dialog, whatever the window's own
    // state. A name that finds nothing also counts as not shown, so each name expected hidden is
    // found elsewhere in this test as well.
    const auto shown = [&](const char* name) {
        QWidget* widget = view->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(view);
    };
    EXPECT_TRUE(shown("ThicknessBoxRow"));
    EXPECT_FALSE(shown("RadiusBoxRow"));
    EXPECT_FALSE(shown("SecondaryCard"));
    type->setCurrentIndex(6);  // round corners
    EXPECT_FALSE(shown("ThicknessBoxRow"));
    EXPECT_FALSE(shown("ExpandCanvasCheck"));
    EXPECT_TRUE(shown("RadiusBoxRow"));
    EXPECT_TRUE(shown("FadeToTransparentCheck"));
    type->setCurrentIndex(1);  // two-colour frame
    EXPECT_TRUE(shown("SecondaryCard"));
    EXPECT_TRUE(shown("SwapColorsButton"));
    EXPECT_FALSE(shown("FadeToTransparentCheck"));

    // The boxes take more than the sliders.
    auto* thickness = view->findChild<QDoubleSpinBox*>("ThicknessBox");
    EXPECT_EQ(thickness->maximum(), 1000);
    EXPECT_EQ(view->findChild<QSlider*>("ThicknessBoxSlider")->maximum(), 200);
    thickness->setValue(6);
    // An outside band of 6 adds 6 pixels on both sides, so the previewed width is 40 + 2 * 6 = 52.
    // It is read without waiting, so the canvas must have grown by the time the setter returns.
    view->findChild<QComboBox*>("BorderPositionCombo")->setCurrentIndex(2);  // outside
    EXPECT_TRUE(view->findChild<QCheckBox*>("ExpandCanvasCheck")->isChecked());
    EXPECT_EQ(Doc().Width, 52) << "the preview grows the canvas";
    // Typed key by key because QLineEdit sends textEdited for typing but not for setText. This
    // also takes the field through the incomplete values on the way to a whole colour.
    view->findChild<QLineEdit*>("PrimaryHex")->setText(QString());
    QTest::keyClicks(view->findChild<QLineEdit*>("PrimaryHex"), QStringLiteral("#FF00FF00"));
    // The window's close button: the document is as it opened.
    view->window()->close();
    ASSERT_TRUE(Closed("BorderFilterView"));
    EXPECT_EQ(Doc().Width, 40);
    EXPECT_EQ(Active().Pixels.Bytes(), before_);
    EXPECT_EQ(Hist().EntryCount(), entries_);

    // Cancel is tried with no control touched, so whatever the dialog previews on opening must be
    // taken back too.
    view = Open("Ui.BorderOptions", "BorderFilterView");
    ASSERT_NE(view, nullptr);
    view->findChild<QPushButton*>("CancelButton")->click();
    ASSERT_TRUE(Closed("BorderFilterView"));
    EXPECT_EQ(Active().Pixels.Bytes(), before_);
    EXPECT_EQ(Hist().EntryCount(), entries_);

    view = Open("Ui.BorderOptions", "BorderFilterView");
    ASSERT_NE(view, nullptr);
    // Read while the dialog is still open, because the view may not outlive the click on Apply.
    const std::string parameters = static_cast<BorderFilterView*>(view)->ViewModel()->BuildParamsJson();
    // Emptied so that the text compared below can only come from this Apply.
    vm().SetStatusMessage("");
    view->findChild<QPushButton*>("ApplyButton")->click();
    ASSERT_TRUE(Closed("BorderFilterView"));
    ASSERT_EQ(Hist().EntryCount(), entries_ + 1);
    EXPECT_EQ(vm().StatusMessage(), "Applied filter: Solid Border") << "OK says what it did, as the other filters do";
    // Runs the same filter with the same parameters on a fresh layer made from the opening bytes.
    // Equal bytes show that Apply worked on the original pixels and not on top of a preview.
    auto expected = Layer::WithPixels("expected", 40, 30, before_, LayerType::Raster);
    const JsonValue values = ParseJson(parameters);
    FilterOps::ApplyFilterMasked(*expected, "border", {}, &values);
    EXPECT_EQ(Active().Pixels.Bytes(), expected->Pixels.Bytes());
}

TEST_F(FilterFamilyDialogsUiTest, ShearAndMeltDialogsPreviewApplyAndRollBack) {
    ASSERT_TRUE(homeIsSet);
    QWidget* view = Open("Ui.Shear", "DistortFilterView");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->findChild<QCheckBox*>("HorizontalCheck"), nullptr);
    auto* amount = view->findChild<QSpinBox*>("AmountBox");
    EXPECT_EQ(amount->minimum(), 1);
    EXPECT_EQ(amount->maximum(), 200);
    amount->setValue(12);
    view->findChild<QCheckBox*>("ReverseCheck")->click();
    const std::string parameters = static_cast<DistortFilterView*>(view)->ViewModel()->BuildParamsJson();
    // Reverse turns direction from 1 to -1, while the axis stays at its horizontal default.
    EXPECT_EQ(parameters, R"({"amount":12,"horizontal":true,"direction":-1})");
    vm().SetStatusMessage("");
    view->findChild<QPushButton*>("ApplyButton")->click();
    ASSERT_TRUE(Closed("DistortFilterView"));
    ASSERT_EQ(Hist().EntryCount(), entries_ + 1);
    EXPECT_EQ(vm().StatusMessage(), "Applied filter: Shear") << "OK says what it did, as the other filters do";
    auto expected = Layer::WithPixels("expected", 40, 30, before_, LayerType::Raster);
    const JsonValue values = ParseJson(parameters);
    FilterOps::ApplyFilterMasked(*expected, "shear", {}, &values);
    EXPECT_EQ(Active().Pixels.Bytes(), expected->Pixels.Bytes());

    // The melt dialog opens on the sheared layer, so closing it must lead back to these bytes and
    // not to the ones from SetUp.
    const std::vector<uint8_t> sheared = Active().Pixels.Bytes();
    view = Open("Ui.Melt", "DistortFilterView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QCheckBox*>("HorizontalCheck"), nullptr) << "melt has no axis";
    view->findChild<QSpinBox*>("AmountBox")->setValue(25);
    // Without this wait the rollback check could pass with no preview ever drawn, since the pixels
    // would simply not have changed yet.
    ASSERT_TRUE(SpinUntil([&] { return Active().Pixels.Bytes() != sheared; })) << "the preview lands from its worker";
    view->window()->close();
    ASSERT_TRUE(Closed("DistortFilterView"));
    EXPECT_EQ(Active().Pixels.Bytes(), sheared);
    EXPECT_EQ(Hist().EntryCount(), entries_ + 1);
}

TEST_F(FilterFamilyDialogsUiTest, ColorRangeSelectsOnOkAndPutsTheSelectionBackOtherwise) {
    ASSERT_TRUE(homeIsSet);
    QWidget* view = Open("Ui.ColorRange_2", "ColorRangeView");
    ASSERT_NE(view, nullptr);
    auto* hex = view->findChild<QLineEdit*>("ColorRangeHex");
    hex->clear();
    // Hex c8, 1e, 28 is 200, 30, 40, the colour of the left half, which is why the red box must
    // read 200.
    QTest::keyClicks(hex, QStringLiteral("#c81e28"));
    EXPECT_EQ(view->findChild<QSpinBox*>("RedBox")->value(), 200);
    ASSERT_NE(tab_->Engine()->GetSelectionMask(), nullptr) << "the preview selects";
    view->window()->close();
    ASSERT_TRUE(Closed("ColorRangeView"));
    EXPECT_EQ(tab_->Engine()->GetSelectionMask(), nullptr) << "closed without OK: no selection, as before";

    view = Open("Ui.ColorRange_2", "ColorRangeView");
    ASSERT_NE(view, nullptr);
    hex = view->findChild<QLineEdit*>("ColorRangeHex");
    hex->clear();
    // Not a hex colour, so the dialog shows its banner; the valid colour typed afterwards lets OK
    // go through again.
    QTest::keyClicks(hex, QStringLiteral("zz"));
    EXPECT_TRUE(view->findChild<QLabel*>("BlockedBanner")->isVisible());
    hex->clear();
    QTest::keyClicks(hex, QStringLiteral("#c81e28"));
    // With no tolerance only the exact colour counts, which keeps the right half out of the
    // selection.
    view->findChild<QSpinBox*>("FuzzinessBox")->setValue(0);
    view->findChild<QPushButton*>("OkButton")->click();
    ASSERT_TRUE(Closed("ColorRangeView"));
    const std::vector<uint8_t>* mask = tab_->Engine()->GetSelectionMask();
    ASSERT_NE(mask, nullptr);
    // The mask holds one byte per pixel, row by row, so 5 and 35 are columns of the top row,
    // either side of the edge at column 20.
    EXPECT_EQ((*mask)[5], 255) << "the left half is the colour";
    EXPECT_EQ((*mask)[35], 0);
    // Selecting by colour is not recorded as a history entry here.
    EXPECT_EQ(Hist().EntryCount(), entries_);
}

TEST_F(FilterFamilyDialogsUiTest, ColorLookupAppliesTheChosenTableAsOneEntry) {
    ASSERT_TRUE(homeIsSet);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zamo-ui-swap.cube";
    // A .cube table lists its entries with red changing fastest. The second row, for pure red,
    // therefore holds 0 0 1, pure blue, and the whole table swaps red and blue.
    const char* cube = "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";
    // The temporary stream is destroyed at the end of the statement, so the table is flushed and
    // closed before the dialog can open it.
    std::ofstream(file) << cube;
    QWidget* view = Open("Ui.ColorLookup_2", "ColorLookupView");
    ASSERT_NE(view, nullptr);
    // OK without a path must leave the dialog open with an error, so the same view is used again
    // below.
    view->findChild<QPushButton*>("OkButton")->click();
    EXPECT_TRUE(view->findChild<QLabel*>("ColorLookupError")->isVisible()) << "no path yet";
    EXPECT_EQ(view->findChild<QLabel*>("ColorLookupError")->text(), "Choose a .cube or .3dl file first.");
    view->findChild<QLineEdit*>("ColorLookupPath")->setText(QString::fromStdString(file.string()));
    view->findChild<QPushButton*>("OkButton")->click();
    ASSERT_TRUE(Closed("ColorLookupView"));
    // The dialog may be gone before the result is in, so this waits for both the entry and the end
    // of the busy state. The file is removed only after that, when nothing needs to read it any
    // more.
    ASSERT_TRUE(SpinUntil([&] { return Hist().EntryCount() == entries_ + 1 && !vm().Features().AiBusy().IsAiBusy(); }));
    std::filesystem::remove(file);
    // From {200, 30, 40} to {40, 30, 200}.
    EXPECT_EQ(Active().GetPixel(2, 2), (Rgba{40, 30, 200, 255})) << "red and blue swapped";
}

TEST_F(FilterFamilyDialogsUiTest, HdrToningCollectsSettingsAndLeavesTheImage) {
    ASSERT_TRUE(homeIsSet);
    // Looked for until the menus hold it: on a loaded machine it was not
    // always there at the first look.
    QAction* action = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        // Found by its shown text, whose last character is an ellipsis written as UTF-8 bytes.
        // Three plain dots would not match.
        action = FindActionByText(runtime_->Window(), QString::fromUtf8("HDR Toning\xE2\x80\xA6"));
        return action != nullptr;
    }));
    action->trigger();
    ASSERT_TRUE(SpinUntil([&] { return VisibleWidget("HdrToningView") != nullptr; }));
    QWidget* view = VisibleWidget("HdrToningView");
    EXPECT_FALSE(view->findChild<QWidget*>("HdrToningExposureGroup")->isVisibleTo(view));
    EXPECT_EQ(view->findChild<QLabel*>("HdrToningEdgeGlowRadiusValue")->text(), "16.0");
    EXPECT_EQ(view->findChild<QLabel*>("HdrToningEdgeGlowStrengthValue")->text(), "1.00");
    // Choosing the preset moves the method combo as well, and the method decides which group of
    // controls shows. That is why the detail group becomes visible without the method being
    // touched.
    view->findChild<QComboBox*>("HdrToningPresetCombo")->setCurrentIndex(2);  // High Contrast
    EXPECT_EQ(view->findChild<QComboBox*>("HdrToningMethodCombo")->currentIndex(), 3);
    EXPECT_TRUE(view->findChild<QWidget*>("HdrToningDetailGroup")->isVisibleTo(view));
    EXPECT_EQ(view->findChild<QLabel*>("HdrToningDetailValue")->text(), "40.0");
    EXPECT_EQ(view->findChild<QLabel*>("HdrToningGammaValue")->text(), "0.80");
    // OK only keeps the settings, so the status line changes while the pixels and the history stay
    // at the baseline.
    view->findChild<QPushButton*>("HdrToningOkButton")->click();
    ASSERT_TRUE(Closed("HdrToningView"));
    EXPECT_EQ(vm().StatusMessage(), "HDR toning settings kept (High Contrast); the image is not changed.");
    EXPECT_EQ(Active().Pixels.Bytes(), before_);
    EXPECT_EQ(Hist().EntryCount(), entries_);
}

// Each dialog that applies through its own code makes itself the filter
// Repeat Last Filter runs: the same parameters again on the pixels as they
// are then, one more entry, and a border grows the canvas again.
TEST_F(FilterFamilyDialogsUiTest, RepeatLastFilterRepeatsWhatEachDialogApplied) {
    ASSERT_TRUE(homeIsSet);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zamo-ui-repeat-swap.cube";
    std::ofstream(file) << "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";
    QAction* repeat = CommandAction(runtime_->Window(), "RepeatLastFilterCommand");
    ASSERT_NE(repeat, nullptr);
    // One dialog to apply and then repeat. Parameter is null for commands that take none.
    struct Case {
        const char* Name;
        const char* Command;
        const char* Parameter;
        const char* View;
        // Sets the dialog's values and applies; gives the filter and the
        // parameters it applied.
        std::function<std::pair<std::string, std::string>(QWidget*)> Apply;
        // Pixels added to each side when the filter is repeated, so width and height grow by twice
        // this.
        int32_t GrowthOnRepeat;
    };
    const auto click = [](QWidget* view, const char* name) { view->findChild<QPushButton*>(name)->click(); };
    // The cases share one document and run in order, each starting on the pixels and canvas the
    // one before left. The lambdas capture by reference, so file and click must stay in scope
    // until the loop ends.
    const Case cases[] = {
        {"shear", "OpenDistortFilterDialogCommand", "shear", "DistortFilterView",
         [&](QWidget* view) {
             view->findChild<QSpinBox*>("AmountBox")->setValue(12);
             click(view, "ApplyButton");
             return std::pair<std::string, std::string>{"shear", R"({"amount":12,"horizontal":true,"direction":1})"};
         },
         0},
        {"melt", "OpenDistortFilterDialogCommand", "melt", "DistortFilterView",
         [&](QWidget* view) {
             const std::string parameters = static_cast<DistortFilterView*>(view)->ViewModel()->BuildParamsJson();
             click(view, "ApplyButton");
             return std::pair<std::string, std::string>{"melt", parameters};
         },
         0},
        {"border outside", "OpenBorderFilterDialogCommand", "border", "BorderFilterView",
         [&](QWidget* view) {
             view->findChild<QDoubleSpinBox*>("ThicknessBox")->setValue(4);
             view->findChild<QComboBox*>("BorderPositionCombo")->setCurrentIndex(2);
             click(view, "ApplyButton");
             return std::pair<std::string, std::string>{};
         },
         4},
        {"hue", "OpenAdjustmentsDialogCommand", "hue_saturation", "AdjustmentsDialogView",
         [&](QWidget* view) {
             view->findChild<DoubleSlider*>("AdjustmentSlider0")->setDoubleValue(40);
             // The values are turned into JSON before the click, while the view and its model
             // surely exist.
             const AdjustmentsDialogModel& model = *static_cast<AdjustmentsDialogView*>(view)->Model();
             const std::string parameters = AdjustmentSchemas::ToJson(model.Schema(), model.Values());
             click(view, "ApplyButton");
             return std::pair<std::string, std::string>{"hue_saturation", parameters};
         },
         0},
        {"curves", "OpenCurvesDialogCommand", nullptr, "CurvesDialogView",
         [&](QWidget* view) {
             view->findChild<DoubleSlider*>("Point1OutputSlider")->setDoubleValue(120);
             click(view, "OkButton");
             // Only the second point moves, from 64 to 120; the other three stay on the straight
             // line.
             return std::pair<std::string, std::string>{"curves", R"({"points":[[0,0],[64,120],[192,192],[255,255]]})"};
         },
         0},
        {"colour lookup", "OpenColorLookupDialogCommand", nullptr, "ColorLookupView",
         [&](QWidget* view) {
             view->findChild<QLineEdit*>("ColorLookupPath")->setText(QString::fromStdString(file.string()));
             click(view, "OkButton");
             return std::pair<std::string, std::string>{"color_lookup", ""};
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QAction* action = CommandAction(runtime_->Window(), c.Command, c.Parameter);
        ASSERT_NE(action, nullptr);
        // The command may stay disabled for a moment after the previous case, so its state is
        // waited for.
        ASSERT_TRUE(SpinUntil([&] { return action->isEnabled(); }));
        action->trigger();
        ASSERT_TRUE(SpinUntil([&] { return VisibleWidget(c.View) != nullptr; }));
        // Counted with the dialog open but before anything is applied, so the apply and the repeat
        // must add exactly one entry each.
        const int32_t entries = Hist().EntryCount();
        const auto [filter, parameters] = c.Apply(VisibleWidget(c.View));
        ASSERT_TRUE(Closed(c.View));
        ASSERT_TRUE(
            SpinUntil([&] { return Hist().EntryCount() == entries + 1 && !vm().Features().AiBusy().IsAiBusy(); }));
        // The state after the first run is the input of the repeat. The size is read here too, as
        // the outside border has already grown the canvas once: 48 wide now means 56 after the
        // repeat.
        const std::vector<uint8_t> once = Active().Pixels.Bytes();
        const int32_t width = Doc().Width, height = Doc().Height;

        ASSERT_TRUE(SpinUntil([&] { return repeat->isEnabled(); }));
        repeat->trigger();
        ASSERT_TRUE(SpinUntil([&] {
            return Hist().EntryCount() == entries + 2 && !vm().Features().AiBusy().IsAiBusy();
        })) << vm().StatusMessage();
        EXPECT_EQ(VisibleWidget(c.View), nullptr) << "no dialog";
        EXPECT_EQ(Doc().Width, width + 2 * c.GrowthOnRepeat);
        EXPECT_EQ(Doc().Height, height + 2 * c.GrowthOnRepeat);
        if (filter == "color_lookup") {
            // Pixel (2, 2) at four bytes per pixel in red, green, blue, alpha order; at width 56
            // the offset is (2 * 56 + 2) * 4 = 456. Expecting bytes 2 and 0 exchanged means the
            // table was applied a second time.
            const uint8_t* was = once.data() + (2 * static_cast<size_t>(width) + 2) * 4;
            EXPECT_EQ(Active().GetPixel(2, 2), (Rgba{was[2], was[1], was[0], was[3]})) << "red and blue swapped again";
        } else if (!filter.empty()) {
            auto expected = Layer::WithPixels("expected", width, height, once, LayerType::Raster);
            const JsonValue values = ParseJson(parameters);
            FilterOps::ApplyFilterMasked(*expected, filter, {}, &values);
            // Makes sure a second run changes something, as otherwise the next check would pass
            // even if the repeat had done nothing.
            EXPECT_NE(expected->Pixels.Bytes(), once);
            EXPECT_EQ(Active().Pixels.Bytes(), expected->Pixels.Bytes());
        }
    }
    std::filesystem::remove(file);
}

// An inside border drawn again over itself changes no pixel: Repeat Last
// Filter then records nothing and says so, in the language shown.
TEST_F(FilterFamilyDialogsUiTest, ARepeatedInsideBorderThatChangesNothingSaysSo) {
    ASSERT_TRUE(homeIsSet);
    QAction* border = CommandAction(runtime_->Window(), "OpenBorderFilterDialogCommand", "border");
    QAction* repeat = CommandAction(runtime_->Window(), "RepeatLastFilterCommand");
    ASSERT_TRUE(border && repeat);
    ASSERT_TRUE(SpinUntil([&] { return border->isEnabled(); }));
    border->trigger();
    ASSERT_TRUE(SpinUntil([&] { return VisibleWidget("BorderFilterView") != nullptr; }));
    QWidget* view = VisibleWidget("BorderFilterView");
    // Position 0 keeps the band inside the canvas, so the size stays the same and the second run
    // paints the same colour over the same three pixels.
    view->findChild<QDoubleSpinBox*>("ThicknessBox")->setValue(3);
    view->findChild<QComboBox*>("BorderPositionCombo")->setCurrentIndex(0);
    const int32_t entries = Hist().EntryCount();
    view->findChild<QPushButton*>("ApplyButton")->click();
    ASSERT_TRUE(Closed("BorderFilterView"));
    ASSERT_EQ(Hist().EntryCount(), entries + 1);
    const std::vector<uint8_t> once = Active().Pixels.Bytes();

    // Sets the language back on every way out of the test, including a failed ASSERT. It is
    // destroyed at the end of the test body, before TearDown releases the runtime that its
    // reference points into.
    struct BackToEnglish {
        MainViewModel& Vm;
        ~BackToEnglish() { Vm.Features().Language().SetCurrentLanguage("en"); }
    } const backToEnglish{vm()};
    vm().Features().Language().SetCurrentLanguage("de");
    ASSERT_TRUE(SpinUntil([&] { return repeat->isEnabled(); }));
    repeat->trigger();
    // A repeat without effect adds no entry to wait for, so one round of events is given before
    // the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(Hist().EntryCount(), entries + 1) << "no entry for no change";
    EXPECT_EQ(Active().Pixels.Bytes(), once);
    EXPECT_EQ(vm().StatusMessage(), "Durchgehender Rahmen hat keine Pixel ver\u00e4ndert");
}

// Reset in each dialog with settings puts them, the controls and the
// preview back at the defaults; a dialog closed after it leaves the
// document as it was, and the shear applied after it is the default shear.
TEST_F(FilterFamilyDialogsUiTest, ResetPutsEachDialogsSettingsBackAtTheirDefaults) {
    ASSERT_TRUE(homeIsSet);
    // Reads a control's shown text, trying a label, a line edit and then a spin box. A missing
    // control gives "no " and its name, which matches no default and makes the failure readable.
    const auto text = [](QWidget* view, const char* name) {
        if (auto* label = view->findChild<QLabel*>(name)) return label->text().toStdString();
        if (auto* box = view->findChild<QLineEdit*>(name)) return box->text().toStdString();
        if (auto* spin = view->findChild<QAbstractSpinBox*>(name)) return spin->text().toStdString();
        return std::string("no ") + name;
    };
    struct Case {
        const char* Command;
        const char* Parameter;
        const char* View;
        std::function<void(QWidget*)> Change;
        // The control that shows the setting, and what it shows at the default.
        const char* Shown;
        // Compared as text, so it has to be written the way the control formats it, such as "15"
        // for a box that holds a double.
        const char* Default;
    };
    const Case cases[] = {
        {"OpenDistortFilterDialogCommand", "shear", "DistortFilterView",
         [](QWidget* v) {
             v->findChild<QSpinBox*>("AmountBox")->setValue(12);
             v->findChild<QCheckBox*>("ReverseCheck")->click();
         },
         "AmountBox", "30"},
        {"OpenBorderFilterDialogCommand", "border", "BorderFilterView",
         [](QWidget* v) {
             v->findChild<QDoubleSpinBox*>("ThicknessBox")->setValue(6);
             // Outside, so the preview grows the canvas, and the width check after Reset shows
             // that it shrank back.
             v->findChild<QComboBox*>("BorderPositionCombo")->setCurrentIndex(2);
         },
         "ThicknessBox", "15"},
        {"OpenColorRangeCommand", nullptr, "ColorRangeView",
         [](QWidget* v) { v->findChild<QSpinBox*>("FuzzinessBox")->setValue(0); }, "FuzzinessBox", "32"},
        {"OpenCurvesDialogCommand", nullptr, "CurvesDialogView",
         [](QWidget* v) { v->findChild<DoubleSlider*>("Point1OutputSlider")->setDoubleValue(120); },
         "Point1OutputSliderValue", "64"},
        {"OpenWaveletDialogCommand", nullptr, "WaveletView",
         [](QWidget* v) { v->findChild<QSlider*>("ScalesSlider")->setValue(1000); }, "ScalesLabel", "2"},
        {"OpenVectorizeDialogCommand", nullptr, "VectorizeView",
         [](QWidget* v) { v->findChild<QSlider*>("ThresholdSlider")->setValue(0); }, "ThresholdLabel", "128"},
        {"OpenLensCorrectionCommand", nullptr, "LensCorrectionView",
         [](QWidget* v) {
             v->findChild<QComboBox*>("LensProfile")->setCurrentIndex(1);  // manual
             auto* k1 = v->findChild<QLineEdit*>("LensK1");
             k1->clear();
             QTest::keyClicks(k1, QStringLiteral("0.25"));
         },
         "LensK1", "-0.025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.View);
        // A command with no action in the window is looked up by name and executed directly.
        if (QAction* action = CommandAction(runtime_->Window(), c.Command, c.Parameter)) {
            ASSERT_TRUE(SpinUntil([&] { return action->isEnabled(); }));
            action->trigger();
        } else {
            ICommand* command = vm().FindCommand(c.Command);
            ASSERT_NE(command, nullptr);
            command->Execute({});
        }
        ASSERT_TRUE(SpinUntil([&] { return VisibleWidget(c.View) != nullptr; }));
        QWidget* view = VisibleWidget(c.View);
        // The default must already show on opening, which also means the earlier cases left no
        // settings behind.
        const std::string opened = text(view, c.Shown);
        ASSERT_EQ(opened, c.Default);
        c.Change(view);
        // If the change had not reached the control, the check after Reset would prove nothing.
        ASSERT_NE(text(view, c.Shown), c.Default);
        auto* reset = view->findChild<QPushButton*>("ResetButton");
        ASSERT_NE(reset, nullptr);
        EXPECT_EQ(reset->text(), "Reset");
        reset->click();
        EXPECT_EQ(text(view, c.Shown), c.Default);
        EXPECT_EQ(Doc().Width, 40) << "the border's preview is back inside the canvas";
        // Shear goes through Apply instead of being closed, to show that the reset values and not
        // just the controls are used. Undo then restores the opening pixels for the next case, and
        // continue skips the close, since Apply has already closed the dialog.
        if (std::string_view(c.View) == "DistortFilterView") {
            ASSERT_FALSE(view->findChild<QCheckBox*>("ReverseCheck")->isChecked());
            view->findChild<QPushButton*>("ApplyButton")->click();
            ASSERT_TRUE(Closed(c.View));
            auto expected = Layer::WithPixels("expected", 40, 30, before_, LayerType::Raster);
            const JsonValue values = ParseJson(R"({"amount":30,"horizontal":true,"direction":1})");
            FilterOps::ApplyFilterMasked(*expected, "shear", {}, &values);
            EXPECT_EQ(Active().Pixels.Bytes(), expected->Pixels.Bytes());
            tab_->Engine()->Undo();
            ASSERT_TRUE(SpinUntil([&] { return Active().Pixels.Bytes() == before_; }));
            continue;
        }
        view->window()->close();
        ASSERT_TRUE(Closed(c.View));
        EXPECT_EQ(Active().Pixels.Bytes(), before_);
        EXPECT_EQ(Doc().Width, 40);
        // No selection may remain either, which matters for the colour range dialog, whose preview
        // selects.
        EXPECT_EQ(tab_->Engine()->GetSelectionMask(), nullptr);
    }
}

// Pictures of the five dialogs in the light and dark themes, written when
// ZAMO_SCREENSHOT_DIR is set (scripts/screenshots).
TEST_F(FilterFamilyDialogsUiTest, DialogScreenshots) {
    ASSERT_TRUE(homeIsSet);
    // When unset, the dialogs are still opened and grabbed in both themes; only writing the
    // pictures is left out.
    const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR");
    if (folder) std::filesystem::create_directories(folder);
    struct Shot {
        // Null for the dialog that is found by its menu text instead of a key.
        const char* Key;
        const char* View;
        const char* Name;
    };
    const Shot shots[] = {{"Ui.BorderOptions", "BorderFilterView", "border-filter"},
                          {"Ui.Shear", "DistortFilterView", "distort-shear"},
                          {"Ui.ColorRange_2", "ColorRangeView", "color-range"},
                          {"Ui.ColorLookup_2", "ColorLookupView", "color-lookup"},
                          {nullptr, "HdrToningView", "hdr-toning"}};
    for (const char* theme : {"studio_light", "studio_dark"}) {
        vm().Features().ViewFeature().SetTheme(theme);
        QApplication::processEvents();
        for (const Shot& shot : shots) {
            QAction* action = shot.Key
                                  ? FindMenuAction(runtime_->Window(), shot.Key)
                                  : FindActionByText(runtime_->Window(), QString::fromUtf8("HDR Toning\xE2\x80\xA6"));
            ASSERT_NE(action, nullptr) << shot.Name;
            action->trigger();
            ASSERT_TRUE(SpinUntil([&] { return VisibleWidget(shot.View) != nullptr; })) << shot.Name;
            QWidget* window = VisibleWidget(shot.View)->window();
            QApplication::processEvents();
            // Draws the whole window, frame contents and all controls, into an image. The width
            // check below catches a window that came up empty or collapsed.
            const QImage image = window->grab().toImage();
            EXPECT_GT(image.width(), 300) << shot.Name;
            if (folder) {
                // Gives names such as border-filter-studio_light.png. The three values go into one
                // arg call, so a percent sign in the folder's name is not taken for a placeholder.
                EXPECT_TRUE(image.save(QStringLiteral("%1/%2-%3.png")
                                           .arg(QString::fromLocal8Bit(folder), QString::fromLatin1(shot.Name),
                                                QString::fromLatin1(theme))));
            }
            window->close();
            ASSERT_TRUE(Closed(shot.View)) << shot.Name;
        }
    }
    // Each dialog was opened and closed once per theme without applying, so the document must
    // still match the baseline.
    EXPECT_EQ(Active().Pixels.Bytes(), before_);
    EXPECT_EQ(Hist().EntryCount(), entries_);
}

}  // namespace
}  // namespace zamo
