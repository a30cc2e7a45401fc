/*
 * Drives the Image menu, the saved-selection commands and the mode conversions through the real
 * main window, on a small canvas with one red block. The block's known position and colour let
 * results be worked out by hand: a trim to 20 × 15, a channel multiplied to 157, a frame turned
 * with the canvas. A test triggers a menu action, works the dialog if there is one, then reads
 * pixels, mode, history and status from the engine and view model. Tests that loop over cases
 * share one document, so a case either puts back what the next one needs or paints over it.
 * Several tests switch the interface language and compare the translated texts.
 */
#include <array>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "app/AppTestEnvironment.h"
#include "app/FileDialogTestSupport.h"
#include "app/MenuDialogTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/filters/AdjustmentsDialogView.h"
#include "app/image/TrimDialog.h"
#include "app/image/VariablesDialog.h"
#include "app/main/MainWindow.h"
#include "app/menus/MenuBuilder.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/widgets/DoubleSlider.h"
#include "engine/Engine.h"
#include "engine/SelectionOps.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// Filled in during static initialisation, so AppTestHome() has been called before SetUp starts the
// runtime. The tests assert it first.
const bool homeIsSet = !test::AppTestHome().empty();

// Unequal sides, so that a quarter turn shows in the canvas size: 40 × 30 becomes 30 × 40.
constexpr int W = 40, H = 30;

// The real window over one document: a transparent canvas with an opaque
// red block at (10, 5)–(30, 20), ends exclusive, on the only layer.
class ImageMenuUiTest : public ::testing::Test {
protected:
    // The application object has to exist before the runtime builds its window, and the tab has to
    // be the active document before menu commands can act on it.
    void SetUp() override {
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        tab_ = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(W, H), std::nullopt);
        vm().Tabs().AddOpenDocument(tab_);
        vm().Tabs().OnActiveDocumentChanged();
        Layer& layer = Active();
        for (int y = 5; y < 20; ++y)
            for (int x = 10; x < 30; ++x) layer.SetPixel(x, y, Rgba{200, 30, 40, 255});
        // The block was painted directly on the layer, so the change must be announced and the
        // composite rebuilt before a dialog looks at the canvas.
        layer.MarkContentChanged();
        tab_->Engine()->RefreshComposite();
    }
    void TearDown() override {
        // Closes dialogs left open by a test that stopped at a failed ASSERT, while the runtime
        // behind them is still alive.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime_->Window() && widget->isVisible()) widget->close();
        QCoreApplication::processEvents();
        // The document is released before the runtime whose engine manager opened it.
        tab_.reset();
        runtime_.reset();
        // The dialogs' views go with deferred deletes, which a plain event
        // pass does not run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    EngineService& Engine() { return *tab_->Engine(); }
    // Looked up afresh on each call, so it gives the layer that is active now, also after an undo,
    // a conversion or a trim.
    Layer& Active() { return *MutableEngine(tab_->Engine()).MutableDocument().ActiveLayerRef(); }
    // The number of history entries. Tests note it before a command and compare the difference, so
    // the steps made earlier do not matter.
    int32_t Entries() { return Engine().HistoryLen(); }
    // Runs the menu item once the command may run again (a dialog's flow
    // ends from the event loop after its window has gone).
    void Trigger(const char* command, const char* parameter = nullptr) {
        QAction* action = CommandAction(runtime_->Window(), command, parameter);
        ASSERT_NE(action, nullptr) << command;
        const CommandParameter argument = parameter ? CommandParameter(std::string(parameter)) : CommandParameter();
        // If this times out, only Trigger() returns: the action is not fired, and the test goes
        // on, marked as failed, to its next check.
        ASSERT_TRUE(SpinUntil([&] { return action->isEnabled() && vm().FindCommand(command)->CanExecute(argument); }))
            << command;
        action->trigger();
    }
    // A mask with one byte per pixel, row by row, selecting the 8 × 8 square from (12, 8) up to
    // but not including (20, 16). Its first selected byte is at 8 × 40 + 12 = 332.
    std::vector<uint8_t> Square() const {
        std::vector<uint8_t> mask(W * H, 0);
        for (int y = 8; y < 16; ++y)
            for (int x = 12; x < 20; ++x) mask[y * W + x] = 255;
        return mask;
    }

    // Members are destroyed in reverse order, so tab_, declared after this, would go first even
    // without TearDown.
    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<DocumentViewModel> tab_;
};

// The expected preview follows from the red block: 30 − 10 = 20 wide and 20 − 5 = 15 high,
// starting at (10, 5).
TEST_F(ImageMenuUiTest, TrimPreviewsItsResultAndCancelKeepsTheCanvas) {
    ASSERT_TRUE(homeIsSet);
    const int32_t entries = Entries();
    Trigger("OpenTrimDialogCommand");
    auto* view = OpenDialogView<TrimOptionsView>("TrimOptionsView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    EXPECT_EQ(view->previewLabel()->text(), QStringLiteral("Would trim to 20\u00D715 at (10, 5)"));
    view->topLeftColourRadio()->click();
    // The threshold belongs to trimming by transparency, so its panel goes away for the top-left
    // colour and comes back.
    EXPECT_TRUE(view->thresholdPanel()->isHidden());
    view->transparentRadio()->click();
    EXPECT_FALSE(view->thresholdPanel()->isHidden());
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("TrimOptionsView"));
    EXPECT_EQ(Engine().CanvasWidth(), uint32_t(W));
    EXPECT_EQ(Entries(), entries);
}

// The preview reads in the user's language whatever the canvas holds; every
// sentence but the status after a trim stayed in English.
TEST_F(ImageMenuUiTest, TrimPreviewReadsInTheUsersLanguage) {
    ASSERT_TRUE(homeIsSet);
    // One canvas content and the sentence expected for it. Paint changes the shared layer before
    // the dialog opens, and TopLeftColour picks the second trim option.
    struct Case {
        const char* Name;
        std::function<void(Layer&)> Paint;
        bool TopLeftColour;
        QString Shown;
    };
    // Returns a painter that covers the whole canvas. The colour is captured by value because the
    // painter runs long after this call has returned.
    const auto fill = [](Rgba colour) {
        return [colour](Layer& layer) {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) layer.SetPixel(x, y, colour);
        };
    };
    // The order matters: the first case paints nothing and relies on the block from SetUp, and the
    // later ones overwrite the full canvas. An opaque canvas leaves no transparency to trim, a
    // fully transparent one has no content, and a single colour matches its own corner pixel
    // everywhere.
    const std::vector<Case> cases{
        {"a block", [](Layer&) {}, false, QStringLiteral("W\u00FCrde auf 20\u00D715 bei (10, 5) zuschneiden")},
        {"edge to edge", fill({9, 9, 9, 255}), false,
         QStringLiteral("Bereits knapp beschnitten \u2014 nichts zuzuschneiden")},
        {"nothing", fill({0, 0, 0, 0}), false, QStringLiteral("Kein Inhalt zum Zuschneiden")},
        {"one colour", fill({9, 9, 9, 255}), true,
         QStringLiteral("Nichts zuzuschneiden \u2014 die ganze Arbeitsfl\u00E4che gleicht dem Pixel oben links")},
    };
    // Set before the dialogs open and kept until the end of the test, when the guard goes out of
    // scope.
    const test::ScopedLanguage language("de");
    for (const Case& c : cases) {
        c.Paint(Active());
        Active().MarkContentChanged();
        tab_->Engine()->RefreshComposite();
        Trigger("OpenTrimDialogCommand");
        auto* view = OpenDialogView<TrimOptionsView>("TrimOptionsView");
        ASSERT_NE(view, nullptr) << c.Name;
        // The dialog opens on trimming by transparency, so the other cases need no click.
        if (c.TopLeftColour) view->topLeftColourRadio()->click();
        EXPECT_EQ(view->previewLabel()->text(), c.Shown) << c.Name;
        Click(view, "CancelButton");
        ASSERT_TRUE(DialogGone("TrimOptionsView")) << c.Name;
    }
}

TEST_F(ImageMenuUiTest, TrimOkTrimsToTheContentByTheChosenOptionAsOneEntry) {
    ASSERT_TRUE(homeIsSet);
    const int32_t entries = Entries();
    Trigger("OpenTrimDialogCommand");
    auto* view = OpenDialogView<TrimOptionsView>("TrimOptionsView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    // The corner pixel is transparent, so trimming by its colour finds the same block as trimming
    // by transparency would.
    view->topLeftColourRadio()->click();
    Click(view, "OkButton");
    ASSERT_TRUE(DialogGone("TrimOptionsView"));
    EXPECT_EQ(Engine().CanvasWidth(), 20u);
    EXPECT_EQ(Engine().CanvasHeight(), 15u);
    // The block's corner at (10, 5) has moved to the origin, which shows that the right part was
    // kept and not merely the right size.
    EXPECT_EQ(Active().GetPixel(0, 0), (Rgba{200, 30, 40, 255}));
    EXPECT_EQ(Entries(), entries + 1);
    EXPECT_EQ(vm().StatusMessage(), "Trimmed to 20\u00D715");
}

TEST_F(ImageMenuUiTest, VariablesCancelLeavesTheDocumentAsItWas) {
    ASSERT_TRUE(homeIsSet);
    const int32_t entries = Entries();
    const std::string status = vm().StatusMessage();
    // The change counter is compared as well as the contents, so a write that was later taken back
    // would still be noticed.
    const auto changes = Engine().Engine().GetDocument().ChangeCounter;
    Trigger("OpenVariablesDialogCommand");
    auto* view = OpenDialogView<VariablesView>("VariablesView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    QTest::keyClicks(view->keyBox(), "Title");
    QTest::keyClicks(view->valueBox(), "Sky");
    Click(view, "SetButton");
    // The edit did arrive in the dialog, so the empty document below shows that Cancel dropped it.
    ASSERT_EQ(view->listPanel()->findChildren<QWidget*>("VariableRow").size(), 1);
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("VariablesView"));
    // Gives the dialog's flow the chance to finish before the document is compared.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Engine().Engine().GetDocument().Variables.empty());
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(Engine().Engine().GetDocument().ChangeCounter, changes);
    EXPECT_EQ(vm().StatusMessage(), status);
}

// Works the dialog's own list first, adding and removing a variable, and then stores a different
// one. Only what is listed when OK is pressed may reach the document.
TEST_F(ImageMenuUiTest, VariablesOkStoresTheEditAsOneEntry) {
    ASSERT_TRUE(homeIsSet);
    const int32_t entries = Entries();
    Trigger("OpenVariablesDialogCommand");
    auto* view = OpenDialogView<VariablesView>("VariablesView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    EXPECT_NE(view->listPanel()->findChild<QLabel*>("EmptyVariablesLine"), nullptr);
    // The spaces around the key must be dropped: the row below shows "Title".
    QTest::keyClicks(view->keyBox(), "  Title ");
    QTest::keyClicks(view->valueBox(), "Sky");
    Click(view, "SetButton");
    EXPECT_TRUE(view->keyBox()->text().isEmpty());
    EXPECT_EQ(view->listPanel()->findChildren<QWidget*>("VariableRow").size(), 1);
    EXPECT_EQ(view->listPanel()->findChild<QLabel*>("VariableKey")->text(), "Title");
    view->listPanel()->findChild<QToolButton*>("RemoveVariableButton")->click();
    // Counted straight after the click, with no event pass in between, so removed rows must stop
    // being children of the panel at once.
    EXPECT_EQ(view->listPanel()->findChildren<QWidget*>("VariableRow").size(), 0);
    EXPECT_NE(view->listPanel()->findChild<QLabel*>("EmptyVariablesLine"), nullptr);
    EXPECT_TRUE(Engine().Engine().GetDocument().Variables.empty()) << "nothing reaches the document before OK";
    QTest::keyClicks(view->keyBox(), "Author");
    QTest::keyClicks(view->valueBox(), "Ada");
    // Return in the value box adds the pair as the Set button does. It must not accept the dialog,
    // as the OK button is still clicked after it.
    QTest::keyClick(view->valueBox(), Qt::Key_Return);
    Click(view, "OkButton");
    ASSERT_TRUE(DialogGone("VariablesView"));
    EXPECT_EQ(Engine().Engine().GetDocument().Variables,
              (std::vector<std::pair<std::string, std::string>>{{"Author", "Ada"}}));
    EXPECT_EQ(Entries(), entries + 1);
    EXPECT_EQ(vm().StatusMessage(), "Variables updated (1 defined)");
}

// Saves a selection under a name, wipes the mask and loads it back. The load is proved by
// comparing the full mask, not just the name.
TEST_F(ImageMenuUiTest, SaveSelectionThenLoadSelectionBringsItBack) {
    ASSERT_TRUE(homeIsSet);
    Engine().SetSelectionMask(Square());
    Trigger("OpenSaveSelectionCommand");
    QWidget* view = OpenDialogView("NamedSelectionView");
    ASSERT_NE(view, nullptr);
    auto* name = view->findChild<QLineEdit*>("NameBox");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Selection 1");
    // The suggested name is cleared to reach the refusal: an empty name keeps the dialog open and
    // shows the message, and the same dialog then accepts "Sky".
    name->clear();
    Click(view, "OkButton");
    auto* refusal = view->findChild<QLabel*>("ValidationText");
    EXPECT_FALSE(refusal->isHidden());
    EXPECT_EQ(refusal->text(), "Enter a name for the selection.");
    QTest::keyClicks(name, "Sky");
    Click(view, "OkButton");
    ASSERT_TRUE(DialogGone("NamedSelectionView"));
    EXPECT_EQ(Engine().NamedSelectionNames(), (std::vector<std::string>{"Sky"}));

    // An all-zero mask replaces the square, so the final comparison can hold only if the saved
    // copy was loaded.
    Engine().SetSelectionMask(std::vector<uint8_t>(W * H, 0));
    Trigger("OpenLoadSelectionCommand");
    view = OpenDialogView("NamedSelectionView");
    ASSERT_NE(view, nullptr);
    auto* list = view->findChild<QListWidget*>("SavedSelectionList");
    ASSERT_NE(list, nullptr);
    // The saved selection is already the current row, so OK needs no further choice.
    EXPECT_EQ(list->currentItem()->text(), "Sky");
    Click(view, "OkButton");
    ASSERT_TRUE(DialogGone("NamedSelectionView"));
    EXPECT_EQ(*Engine().GetSelectionMask(), Square());
}

// Runs the two channel commands in turn. Calculations writes its result into the selection mask
// and Apply Image into the layer, with the same multiplication behind both expected values.
TEST_F(ImageMenuUiTest, CalculationsMakeTheSelectionAndApplyImageBlendsOneEntry) {
    ASSERT_TRUE(homeIsSet);
    Trigger("OpenCalculationsDialogCommand");
    QWidget* view = OpenDialogView("ChannelOperationsView");
    ASSERT_NE(view, nullptr);
    auto* blend = view->findChild<QComboBox*>("BlendModeCombo");
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->currentText(), "Multiply");
    Click(view, "CalculationsOkButton");
    ASSERT_TRUE(DialogGone("ChannelOperationsView"));
    // The result arrives after the dialog has gone, and the status text is the sign that the mask
    // can be read.
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Calculations applied to Selection"; }))
        << vm().StatusMessage();
    const std::vector<uint8_t>* mask = Engine().GetSelectionMask();
    ASSERT_NE(mask, nullptr);
    // Red × red, multiplied: 200 × 200 / 255 inside the block, 0 outside.
    EXPECT_NEAR((*mask)[10 * W + 15], 157, 1);
    EXPECT_EQ((*mask)[0], 0);

    // Replaces the mask left by Calculations with a full one. Apply Image works within the
    // selection, and a partial mask of about 157 would weaken the blend and spoil the value
    // expected below.
    Engine().SetSelectionMask(std::vector<uint8_t>(W * H, 255));
    const int32_t entries = Entries();
    Trigger("OpenApplyImageDialogCommand");
    view = OpenDialogView("ApplyImageView");
    ASSERT_NE(view, nullptr);
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("ApplyImageView"));
    EXPECT_EQ(Entries(), entries);
    Trigger("OpenApplyImageDialogCommand");
    view = OpenDialogView("ApplyImageView");
    ASSERT_NE(view, nullptr);
    blend = view->findChild<QComboBox*>("BlendModeBox");
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->currentText(), "Normal");
    // Chosen by its text, so the test does not depend on the position of the entry in the list.
    blend->setCurrentIndex(blend->findText("Multiply"));
    Click(view, "OkButton");
    ASSERT_TRUE(DialogGone("ApplyImageView"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Apply Image completed"; })) << vm().StatusMessage();
    EXPECT_EQ(Entries(), entries + 1);
    // The layer multiplied with itself: red 200 becomes 157.
    EXPECT_NEAR(Active().GetPixel(15, 10)[0], 157, 1);
}

// Checks a conversion on the open document, then that a duplicate carries over the mode and the
// resolution. tab_ stays on the original, so the copy is read through the active engine.
TEST_F(ImageMenuUiTest, ModeGrayscaleDeclaresTheModeAndDuplicateOpensACopy) {
    ASSERT_TRUE(homeIsSet);
    const int32_t entries = Entries();
    Trigger("ApplyImageModeCommand", "grayscale");
    EXPECT_EQ(Engine().Engine().GetDocument().ColorMode, ColorMode::Grayscale);
    const Rgba grey = Active().GetPixel(15, 10);
    // Red was 200 and green 30 before, so equal channels show that the pixels were converted and
    // not just the declared mode.
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(Entries(), entries + 1);
    QAction* rgb = CommandAction(runtime_->Window(), "ApplyImageModeCommand", "rgb");
    ASSERT_NE(rgb, nullptr);
    // The menu's check marks are updated later than the mode, so they are polled. The grayscale
    // action is looked up again on each pass.
    ASSERT_TRUE(SpinUntil([&] {
        QAction* gray = CommandAction(runtime_->Window(), "ApplyImageModeCommand", "grayscale");
        return gray->isChecked() && !rgb->isChecked();
    })) << "the mode radio follows the document";

    const size_t tabs = vm().Tabs().OpenDocuments().size();
    // Set to something other than the 72 ppi that a copy would have if the value were not carried
    // over.
    MutableEngine(tab_->Engine()).MutableDocument().ResolutionPpi = 300;
    Trigger("DuplicateDocumentCommand");
    ASSERT_EQ(vm().Tabs().OpenDocuments().size(), tabs + 1);
    // Compares addresses: the active engine must be a different object, not the original under a
    // second tab.
    EXPECT_NE(vm().ActiveEngine().get(), &Engine());
    EXPECT_EQ(vm().ActiveEngine()->CanvasWidth(), uint32_t(W));
    // The copy is the same picture: grey, and printed at the same size; it
    // came out RGB at 72 ppi.
    EXPECT_EQ(vm().ActiveEngine()->Document().ColorMode, ColorMode::Grayscale);
    EXPECT_EQ(vm().ActiveEngine()->Document().ResolutionPpi, 300.0f);
    ASSERT_TRUE(SpinUntil([&] {
        QAction* gray = CommandAction(runtime_->Window(), "ApplyImageModeCommand", "grayscale");
        return gray->isChecked() && !rgb->isChecked();
    })) << "the copy's mode radio";
}

// A mode conversion is no edit Edit > Fade can take back in part, and the
// edit before it is gone under it: fading that one put its colours back over
// the converted layer, grey pixels turning red again in a grey document.
TEST_F(ImageMenuUiTest, AfterAModeConversionFadeIsNoLongerOffered) {
    // The invert comes first so that there is an edit to fade; without it a disabled Fade item
    // would prove nothing about the conversion.
    ASSERT_TRUE(homeIsSet);
    Trigger("ApplySimpleImageFilterCommand", "invert");
    QAction* fade = CommandAction(runtime_->Window(), "OpenFadeDialogCommand");
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return fade->isEnabled(); })) << "the invert can be faded";
    Trigger("ApplyImageModeCommand", "grayscale");
    // A copy, because the same layer is compared with it after the fade attempt.
    const std::vector<uint8_t> converted = Active().Pixels;
    EXPECT_TRUE(SpinUntil([&] { return !fade->isEnabled(); }));
    EXPECT_FALSE(vm().FindCommand("OpenFadeDialogCommand")->CanExecute({}));
    // Calls the engine directly, past the disabled command, so that the engine itself is shown to
    // have nothing left to fade. A fade to 0 would drop the earlier edit entirely and bring its
    // old colours back.
    MutableEngine(tab_->Engine()).Filters().PreviewFade(BlendMode::Normal, 0.0f);
    EXPECT_EQ(Active().Pixels, converted) << "the grey layer stays grey";
}

// A conversion whose pixels hold the mode already (colours CMYK keeps, a
// layer grey before) is still one step: Ctrl+Z takes back the mode alone.
// It took the edit before it with it, the invert or the grey conversion.
TEST_F(ImageMenuUiTest, AModeThatChangesNoPixelIsStillAStepOfItsOwn) {
    ASSERT_TRUE(homeIsSet);
    // Before lists the commands that bring the layer into a state the tested mode leaves alone.
    // Was and Becomes are the modes expected after undo and after redo.
    const struct {
        const char* Name;
        std::vector<std::pair<const char*, const char*>> Before;
        const char* Mode;
        ColorMode Was;
        ColorMode Becomes;
    } cases[] = {
        {"CMYK after an invert",
         {{"ApplySimpleImageFilterCommand", "invert"}},
         "cmyk",
         ColorMode::Rgb,
         ColorMode::Cmyk},
        {"grey again after RGB",
         {{"ApplyImageModeCommand", "grayscale"}, {"ApplyImageModeCommand", "rgb"}},
         "grayscale",
         ColorMode::Rgb,
         ColorMode::Grayscale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // In the first case the invert turns the block from (200, 30, 40) into (55, 225, 215),
        // colours that the CMYK conversion must leave as they are.
        for (const auto& [command, parameter] : c.Before) Trigger(command, parameter);
        const std::vector<uint8_t> pixels = Active().Pixels;
        const int32_t entries = Entries();
        Trigger("ApplyImageModeCommand", c.Mode);
        ASSERT_EQ(Engine().Document().ColorMode, c.Becomes);
        // An ASSERT, because the rest of the case has meaning only if the conversion changed no
        // pixel.
        ASSERT_EQ(Active().Pixels, pixels) << "the case changes no pixel";
        EXPECT_EQ(Entries(), entries + 1);
        // Undo must change the mode back and nothing else. If the conversion had no entry of its
        // own, this would take back the edit before it and the pixels would differ.
        Trigger("UndoCommand");
        EXPECT_EQ(Engine().Document().ColorMode, c.Was);
        EXPECT_EQ(Active().Pixels, pixels) << "the edit before stays";
        Trigger("RedoCommand");
        EXPECT_EQ(Engine().Document().ColorMode, c.Becomes);
        EXPECT_EQ(Active().Pixels, pixels);
        // The next case expects to start in RGB. The pixels may stay as they are, since each round
        // takes its own snapshot.
        Trigger("ApplyImageModeCommand", "rgb");
    }
}

// The same for the modes whose dialog chooses the palette or the threshold:
// one that changes no pixel (an opaque black layer inverted to white is
// white in either) still takes a step of its own, which undo takes back alone.
TEST_F(ImageMenuUiTest, AnIndexedOrBitmapModeThatChangesNoPixelIsAStepOfItsOwn) {
    ASSERT_TRUE(homeIsSet);
    const struct {
        const char* Mode;
        ColorMode Becomes;
    } cases[] = {{"bitmap", ColorMode::Bitmap}, {"indexed", ColorMode::Indexed}};
    Layer& layer = Active();
    // Steps one pixel of four bytes at a time: colour 0, alpha 255. Black has to cover the whole
    // canvas, as transparent pixels would not be plain white after the invert.
    for (size_t i = 0; i < layer.Pixels.size(); i += 4) {
        layer.Pixels[i] = layer.Pixels[i + 1] = layer.Pixels[i + 2] = 0;
        layer.Pixels[i + 3] = 255;
    }
    layer.MarkContentChanged();
    Trigger("ApplySimpleImageFilterCommand", "invert");
    // Confirms the white starting point that makes both conversions leave the pixels alone.
    ASSERT_EQ(Active().Pixels[0], 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        const std::vector<uint8_t> pixels = Active().Pixels;
        const int32_t entries = Entries();
        Trigger("ApplyImageModeCommand", c.Mode);
        // Both modes open the same view class, so one path serves the two cases; Apply takes the
        // values the dialog starts with.
        auto* view = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
        ASSERT_NE(view, nullptr);
        Click(view, "ApplyButton");
        // Waits for the mode itself and not for the closing of the dialog, because the conversion
        // may be committed after the click returns.
        ASSERT_TRUE(SpinUntil([&] { return Engine().Document().ColorMode == c.Becomes; }));
        ASSERT_EQ(Active().Pixels, pixels) << "the case changes no pixel";
        EXPECT_EQ(Entries(), entries + 1);
        Trigger("UndoCommand");
        EXPECT_EQ(Engine().Document().ColorMode, ColorMode::Rgb);
        EXPECT_EQ(Active().Pixels, pixels) << "the invert before stays";
        Trigger("RedoCommand");
        EXPECT_EQ(Engine().Document().ColorMode, c.Becomes);
        // Undo in the next round is expected to lead back to RGB, so the mode is reset here.
        Trigger("ApplyImageModeCommand", "rgb");
    }
}

// Saving a bitmap document as PSD, which writes it grey, says so before the
// file is written; the file came back a Grayscale document without a word.
TEST_F(ImageMenuUiTest, SavingABitmapDocumentAsPsdSaysTheFileOpensGrey) {
    // The document must really be in bitmap mode before it is saved, so the threshold dialog is
    // gone through first.
    ASSERT_TRUE(homeIsSet);
    Trigger("ApplyImageModeCommand", "bitmap");
    auto* view = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
    ASSERT_NE(view, nullptr);
    Click(view, "ApplyButton");
    ASSERT_TRUE(SpinUntil([&] { return Engine().Document().ColorMode == ColorMode::Bitmap; }));
    const std::filesystem::path folder = test::AppTestHome() / "mode-save";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "bitmap.psd").string();
    // A file left from an earlier run would defeat the later check that nothing is written before
    // the warning is answered.
    std::filesystem::remove(path);

    // The command is run from the view model and must return with the file dialog open, as the
    // dialog is answered in the next step.
    vm().Features().FilesFeature().SaveAsExecuteCommand().Execute(CommandParameter());
    test::AnswerFileDialog("SaveFileDialog", path);
    QWidget* warning = test::WaitForWindow("FlatSaveWarningView");
    ASSERT_NE(warning, nullptr) << vm().StatusMessage();
    QStringList reasons;
    // The warning may list several reasons, so they are collected and searched for the one on the
    // colour mode; joined with a bar, they also serve as the failure message.
    for (QLabel* line : warning->findChildren<QLabel*>("Reason")) reasons << line->text();
    EXPECT_TRUE(reasons.contains(
        QStringLiteral("ColorMode: The colour mode is stored as Grayscale: the file opens as a Grayscale document.")))
        << reasons.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written before the answer";
    Click(warning, "ContinueButton");
    ASSERT_TRUE(SpinUntil([&] { return std::filesystem::exists(path); })) << vm().StatusMessage();
    // Reads the written file back through the engine manager, which shows that the mode in the
    // file matches what the warning announced.
    EXPECT_EQ(runtime_->Engines().OpenFromFileDetached(path)->Document().ColorMode, ColorMode::Grayscale);
}

// The status bar's mode chip and the status after a mode change name the
// mode in the user's language, and the chip follows a change of language;
// both stayed in English ("Angewendet: Grayscale", "Grayscale · 8-bit").
TEST_F(ImageMenuUiTest, TheModeChipAndTheModeStatusReadInTheUsersLanguage) {
    // The three conversions follow each other on one document, each in another language. After
    // that the mode stays put and only the language changes.
    ASSERT_TRUE(homeIsSet);
    auto* chip = runtime_->Window()->findChild<QLabel*>("ImageModeChip");
    ASSERT_NE(chip, nullptr);
    test::ScopedLanguage language("de");
    // Status and Chip are separate because their wording can differ: in Spanish the status says
    // "Color indexado" while the chip says "Indexado".
    struct Case {
        const char* Mode;
        const char* Language;
        QString Status;
        QString Chip;
    };
    const Case cases[] = {
        {"grayscale", "de", QStringLiteral("Angewendet: Graustufen"), QStringLiteral("Graustufen \u00B7 8 Bit")},
        {"cmyk", "fr", QStringLiteral("Appliqué : CMJN"), QStringLiteral("CMJN \u00B7 8 bits")},
        {"indexed", "es", QStringLiteral("Aplicado: Color indexado"), QStringLiteral("Indexado \u00B7 8 bits")},
    };
    for (const Case& c : cases) {
        // The language is switched before the command runs, as the status text is made when the
        // mode is applied.
        language.Switch(c.Language);
        Trigger("ApplyImageModeCommand", c.Mode);
        // Indexed goes through a dialog and is applied only by its button, whereas grayscale and
        // CMYK take effect from the menu item alone.
        if (std::string(c.Mode) == "indexed") {
            auto* view = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
            ASSERT_NE(view, nullptr);
            Click(view, "ApplyButton");
            ASSERT_TRUE(DialogGone("AdjustmentsDialogView"));
        }
        ASSERT_TRUE(SpinUntil([&] { return QString::fromStdString(vm().StatusMessage()) == c.Status; }))
            << c.Mode << ": " << vm().StatusMessage();
        EXPECT_EQ(chip->text(), c.Chip) << c.Mode;
    }
    // No mode change happens from here on, so a new text on the chip can come only from its
    // following the language.
    language.Switch("it");
    EXPECT_TRUE(SpinUntil([&] { return chip->text() == QStringLiteral("Indicizzato \u00B7 8 bit"); }))
        << chip->text().toStdString();
    language.Switch("en");
    EXPECT_TRUE(SpinUntil([&] { return chip->text() == QStringLiteral("Indexed \u00B7 8-bit"); }))
        << chip->text().toStdString();
}

// Image > Mode > Bitmap asks for the threshold first; only Apply declares the mode.
TEST_F(ImageMenuUiTest, ModeBitmapOpensTheThresholdDialogAndDeclaresTheModeOnApply) {
    ASSERT_TRUE(homeIsSet);
    const int32_t entries = Entries();
    Trigger("ApplyImageModeCommand", "bitmap");
    auto* view = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window()->windowTitle(), "Threshold");
    // Closing the window counts as a cancel: the mode and the history are checked to be unchanged
    // before the dialog is opened again.
    view->window()->close();
    ASSERT_TRUE(DialogGone("AdjustmentsDialogView"));
    EXPECT_EQ(Engine().Engine().GetDocument().ColorMode, ColorMode::Rgb) << "closed without Apply";
    EXPECT_EQ(Entries(), entries);

    Trigger("ApplyImageModeCommand", "bitmap");
    view = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
    ASSERT_NE(view, nullptr);
    // Moves the threshold away from its starting value, so Apply is exercised with a value chosen
    // in the dialog.
    view->findChild<DoubleSlider*>("AdjustmentSlider0")->setDoubleValue(90);
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("AdjustmentsDialogView"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Applied: Bitmap"; })) << vm().StatusMessage();
    EXPECT_EQ(Engine().Engine().GetDocument().ColorMode, ColorMode::Bitmap);
    EXPECT_EQ(Entries(), entries + 1);
    // Red 200, 30, 40 is darker than 90 by luminance: the block turns black.
    const Rgba block = Active().GetPixel(15, 10);
    // Equal channels at 0 or 255 mark a pixel reduced to two levels. The check holds whichever
    // side of the threshold the block falls on.
    EXPECT_EQ(block[0], block[1]);
    EXPECT_TRUE(block[0] == 0 || block[0] == 255) << int(block[0]);
    ASSERT_TRUE(SpinUntil([&] {
        QAction* bitmap = CommandAction(runtime_->Window(), "ApplyImageModeCommand", "bitmap");
        return bitmap && bitmap->isChecked();
    })) << "the mode radio follows the document";
}

// Checking "Lock aspect ratio" after typing a size brings the other field
// into proportion with the one typed last, so OK gives what the checked lock
// promises; it left the other field as it was.
TEST_F(ImageMenuUiTest, TurningTheSizeLockOnBringsTheOtherFieldIntoProportion) {
    ASSERT_TRUE(homeIsSet);
    // Object names for the two size dialogs. The first case types a width and the second a height,
    // so the lock is tested in both directions: 80 × 30 / 40 = 60, and 60 × 40 / 30 = 80.
    const struct {
        const char* Command;
        const char* View;
        const char* Typed;
        const char* Other;
        const char* Lock;
        // Twice the width, or twice the height, of the 40 x 30 canvas.
        const char* TypedText;
        const char* OtherText;
    } cases[] = {
        {"OpenImageSizeDialogCommand", "ImageSizeView", "ImageWidthBox", "ImageHeightBox", "ImageAspectLock", "80",
         "60"},
        {"OpenCanvasSizeDialogCommand", "CanvasSizeView", "CanvasHeightBox", "CanvasWidthBox", "CanvasAspectLock", "60",
         "80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.View);
        // The position in the history and not its length: the first case ends with an undo, after
        // which the undone entry may still count towards the length.
        const int32_t at = Engine().HistoryCurrent();
        Trigger(c.Command);
        QWidget* view = OpenDialogView(c.View);
        ASSERT_NE(view, nullptr) << vm().StatusMessage();
        auto* lock = view->findChild<QCheckBox*>(c.Lock);
        ASSERT_NE(lock, nullptr);
        // Clicks near the left edge, where the box itself is drawn. A check box reacts only over
        // its box and label, so the centre of a wide one could miss.
        if (lock->isChecked()) QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(8, lock->height() / 2));
        ASSERT_FALSE(lock->isChecked());
        auto* typed = view->findChild<QLineEdit*>(c.Typed);
        auto* other = view->findChild<QLineEdit*>(c.Other);
        typed->selectAll();
        QTest::keyClicks(typed, QString::fromLatin1(c.TypedText));
        // Shows that with the lock off the other field has not followed, so its later value must
        // come from turning the lock on.
        ASSERT_NE(other->text(), QString::fromLatin1(c.OtherText));
        QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(8, lock->height() / 2));
        ASSERT_TRUE(lock->isChecked());
        EXPECT_EQ(other->text(), QString::fromLatin1(c.OtherText));
        Click(view, "OkButton");
        ASSERT_TRUE(DialogGone(c.View));
        // The resize can finish after the dialog has closed; the width is a sufficient sign,
        // because both cases end at 80.
        ASSERT_TRUE(SpinUntil([&] { return Engine().CanvasWidth() != uint32_t(W); })) << vm().StatusMessage();
        EXPECT_EQ(Engine().CanvasWidth(), 80u);
        EXPECT_EQ(Engine().CanvasHeight(), 60u);
        EXPECT_EQ(Engine().HistoryCurrent(), at + 1);
        // Brings back the 40 × 30 canvas that the proportions in the next case are worked out
        // from.
        Trigger("UndoCommand");
        ASSERT_EQ(Engine().CanvasWidth(), uint32_t(W));
    }
}

// After Image Size or a turn of the canvas a text stays text, and laid out
// again from its data (as any edit of it does) it lies on its resampled or
// turned pixels. The layout's margin inside the raster grew with the pixels
// but not with the data, so an edit after a doubling moved the text 4 pixels
// up and left, 8 after a tripling; and a turned text's anchor was carried as
// a corner where the text turns about a pixel centre, a pixel off. The edges
// compared are those on the anchor's side, to a pixel where the glyphs are
// drawn anew: a small text's glyphs are hinted narrower than the same glyphs
// set three times as large, and a half turn's raster is resampled a pixel
// wider and shorter than the turned one.
TEST_F(ImageMenuUiTest, ATextResizedOrTurnedWithTheImageIsLaidOutAgainOnItsPixels) {
    ASSERT_TRUE(homeIsSet);
    // Indexes into the box that InkBox returns, so the order must stay the same as in that array.
    enum Edge { Left, Top, Right, Bottom };
    // Builds an action that types a new width and accepts. The height follows from the aspect
    // lock, so 80 doubles the 40 × 30 canvas and 120 triples it.
    const auto resize = [this](const char* typed) {
        return [this, typed] {
            Trigger("OpenImageSizeDialogCommand");
            QWidget* view = OpenDialogView("ImageSizeView");
            ASSERT_NE(view, nullptr) << vm().StatusMessage();
            auto* width = view->findChild<QLineEdit*>("ImageWidthBox");
            width->selectAll();
            QTest::keyClicks(width, QString::fromLatin1(typed));
            Click(view, "OkButton");
            ASSERT_TRUE(DialogGone("ImageSizeView"));
        };
    };
    const auto command = [this](const char* name) { return [this, name] { Trigger(name); }; };
    // Across and Down name the two edges that meet at the text's anchor once the action is done.
    // An upright text is anchored at its top left: a clockwise turn takes that corner to the top
    // right, a counter-clockwise one to the bottom left, and a half turn to the bottom right.
    const struct {
        const char* Name;
        float Angle;
        std::function<void()> Act;
        Edge Across, Down;
        int Slack;
    } cases[] = {
        {"doubled", 0, resize("80"), Left, Top, 1},
        {"halved", 0, resize("20"), Left, Top, 1},
        {"turned text tripled", 90, resize("120"), Right, Top, 1},
        {"rotated 90 CW", 0, command("RotateClockwiseCommand"), Right, Top, 0},
        {"rotated 90 CCW", 0, command("RotateCounterClockwiseCommand"), Left, Bottom, 0},
        {"rotated 180", 0, command("Rotate180Command"), Right, Bottom, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        zamo::Engine& engine = MutableEngine(tab_->Engine());
        // Each case gets a text layer of its own, deleted at the end, so nothing carries over from
        // one case to the next.
        const uint64_t id = engine.LayerList().AddTextLayer("Title");
        TextData data = *engine.Text().GetTextLayerData(id);
        data.Text = "Hi";
        data.Size = 14;
        data.Color = {0, 0, 0, 255};
        // A text turned by 90 degrees extends to the left of its anchor, so it starts further
        // right to stay on the canvas.
        data.X = c.Angle == 0 ? 8 : 22;
        data.Y = 6;
        data.Angle = c.Angle;
        ASSERT_TRUE(engine.Text().UpdateTextLayerData(id, data, false));
        tab_->Engine()->RefreshComposite();
        // Counted after the text has been set up, so that the wait below measures the resize or
        // the turn alone.
        const int32_t entries = Entries();

        c.Act();
        ASSERT_TRUE(SpinUntil([&] { return Entries() == entries + 1; })) << vm().StatusMessage();
        // Read after the action, because the ink box must be measured on the new canvas: 80 × 60
        // when doubled, 30 × 40 after a quarter turn.
        const int w = static_cast<int>(Engine().CanvasWidth()), h = static_cast<int>(Engine().CanvasHeight());
        const Layer& text = *Engine().Engine().GetDocument().GetLayerById(id);
        ASSERT_EQ(text.Type, LayerType::Text);
        ASSERT_TRUE(std::get<TextData>(text.Data).IsEditable);
        const std::array<int, 4> shown = test::InkBox(text, w, h);
        // An empty text would make the edge comparisons below meaningless.
        ASSERT_LT(shown[Left], shown[Right]) << "the text shows on the canvas";
        // Passes the layer's stored data back unchanged, so the text is laid out anew and any
        // shift comes from data that does not match the pixels.
        ASSERT_TRUE(engine.Text().UpdateTextLayerData(id, *engine.Text().GetTextLayerData(id), false));
        const std::array<int, 4> laidOut = test::InkBox(*Engine().Engine().GetDocument().GetLayerById(id), w, h);
        EXPECT_NEAR(laidOut[c.Across], shown[c.Across], c.Slack);
        EXPECT_NEAR(laidOut[c.Down], shown[c.Down], c.Slack);

        // A single undo has to take back the resize or the turn, so the new layout must not have
        // added a step of its own.
        Trigger("UndoCommand");
        ASSERT_EQ(Engine().CanvasWidth(), uint32_t(W));
        engine.LayerList().DeleteLayer(id);
    }
}

// Rotating from the Image menu turns an artboard with what it holds: its frame
// lands where the canvas mapping takes it, around the turned red block, and
// the composite draws the background there, in one undo step.
TEST_F(ImageMenuUiTest, RotateClockwiseTurnsAnArtboardWithItsContent) {
    ASSERT_TRUE(homeIsSet);
    zamo::Engine& engine = MutableEngine(tab_->Engine());
    // Ids are kept because the layer is about to move into a group and the group is looked up
    // again after the turn.
    const uint64_t art = Active().Id;
    const uint64_t group = engine.LayerList().AddGroup("Board");
    ASSERT_TRUE(engine.LayerList().ReparentLayer(art, true, group));
    Layer& board = *engine.MutableDocument().GetLayerByIdMut(group);
    board.ArtboardFrame = ArtboardFrame{5, 2, 35, 25, ArtboardBackground::Black};
    // The frame was set directly on the group, so the rendering state is rebuilt from the document
    // before the composite is refreshed.
    engine.Rendering().ResetTileLayersFromDocument();
    tab_->Engine()->RefreshComposite();
    const int32_t entries = Entries();

    Trigger("RotateClockwiseCommand");
    EXPECT_EQ(Engine().CanvasWidth(), uint32_t(H));
    EXPECT_EQ(Engine().CanvasHeight(), uint32_t(W));
    EXPECT_EQ(Entries(), entries + 1);
    const Layer* turned = Engine().Engine().GetDocument().GetLayerById(group);
    ASSERT_NE(turned, nullptr);
    ASSERT_TRUE(turned->ArtboardFrame);
    // The frame holds left, top, right and bottom. A clockwise turn maps (x, y) to (30 − y, x), so
    // left is 30 − 25 = 5, top 5, right 30 − 2 = 28 and bottom 35.
    EXPECT_EQ(*turned->ArtboardFrame, (ArtboardFrame{5, 5, 28, 35, ArtboardBackground::Black}));
    const std::vector<uint8_t> composite = Engine().CompositePixels();
    const auto at = [&](int x, int y) {
        // Rows are H pixels long here, since the turned canvas is 30 wide. Pixel (6, 6) starts at
        // byte (6 × 30 + 6) × 4 = 744.
        const size_t i = (static_cast<size_t>(y) * H + x) * 4;
        return Rgba{composite[i], composite[i + 1], composite[i + 2], composite[i + 3]};
    };
    EXPECT_EQ(at(6, 6), (Rgba{0, 0, 0, 255})) << "the background inside the frame";
    EXPECT_EQ(at(12, 12), (Rgba{200, 30, 40, 255})) << "the block turned to (10, 10)-(25, 30)";
    EXPECT_EQ(at(2, 2), (Rgba{0, 0, 0, 0})) << "outside the frame";
    // Column 29 lies just beyond the frame's right edge at 28, while row 10 is within its height,
    // so this tests that one edge.
    EXPECT_EQ(at(29, 10), (Rgba{0, 0, 0, 0}));

    // One undo must bring back the canvas size and the frame together, as both belong to the same
    // entry.
    Trigger("UndoCommand");
    ASSERT_TRUE(Engine().Engine().GetDocument().GetLayerById(group)->ArtboardFrame);
    EXPECT_EQ(*Engine().Engine().GetDocument().GetLayerById(group)->ArtboardFrame,
              (ArtboardFrame{5, 2, 35, 25, ArtboardBackground::Black}));
    EXPECT_EQ(Engine().CanvasWidth(), uint32_t(W));
}

}  // namespace
}  // namespace zamo
