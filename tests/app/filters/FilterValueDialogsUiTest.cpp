/*
 * Drives the dialogs for filters that take values, and the notes dialog, through the real main
 * window, and checks what reaches the engine's document. A test fires a menu action or toolbox
 * button, finds the dialog's view by name, moves its controls, presses a button and waits for the
 * view to go. For the filters that change pixels, the expected bytes come from running the same
 * operation directly on a copy taken before the dialog opened, since a preview may write into the
 * layer. History length is noted up front too, so that OK can be shown to add one entry and Cancel
 * none. Some work finishes from the event loop after the dialog has closed, which is why those
 * checks wait on a condition first.
 */
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "app/AppTestEnvironment.h"
#include "app/MenuDialogTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/filters/FilterParametersDialog.h"
#include "app/filters/FilterSliderPairView.h"
#include "app/filters/FilterValueDialogViews.h"
#include "app/image/PsdNotesDialog.h"
#include "app/main/MainWindow.h"
#include "app/menus/MenuBuilder.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/ToolBalloon.h"
#include "core/Files.h"
#include "engine/DocumentNotes.h"
#include "engine/Engine.h"
#include "filter/ColorTransferOps.h"
#include "filter/FilterOps.h"
#include "filter/WaveletOps.h"
#include "io/psd/PsdAnnotations.h"
#include "io/psd/PsdExporter.h"
#include "io/psd/PsdImporter.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/filters/FilterValueDialogs.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/AiBusyState.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// A namespace-scope constant, so AppTestHome() is called during static initialisation, ahead of
// the first test and of the runtime that SetUp starts. Each test asserts it before doing anything
// else.
const bool homeIsSet = !test::AppTestHome().empty();

// The document and the expected layers share this size, which the byte-for-byte comparisons rely
// on: 33 × 21 × 4 = 2772 bytes.
constexpr int W = 33, H = 21;

// The lookup matches on type as well as object name, so a button that is not a QPushButton needs
// the template argument. A failed ASSERT in here returns from this helper alone; the calling test
// is marked failed but carries on.
template <typename Button = QPushButton>
void Click(QWidget* view, const char* name) {
    auto* found = view->findChild<Button*>(QLatin1String(name));
    ASSERT_NE(found, nullptr) << name;
    QTest::mouseClick(found, Qt::LeftButton);
}

// A missing label yields a marker text instead of a null dereference, so the comparison in the
// test fails with a readable value.
QString Text(QWidget* view, const char* label) {
    auto* found = view->findChild<QLabel*>(QLatin1String(label));
    return found ? found->text() : QStringLiteral("<missing>");
}

// The real window over a noisy opaque document; the dialogs' results are
// read back from the engine's document.
class FilterValueDialogsUiTest : public ::testing::Test {
protected:
    // The order matters: widgets need the application object, the document needs the started
    // runtime's engines, and Open() goes through the runtime's view model.
    void SetUp() override {
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        tab_ = Open(W, H, 5);
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT leaves its dialog open. Closing it here lets its
        // flow end while the runtime it works on still exists.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime_->Window() && widget->isVisible()) widget->close();
        QCoreApplication::processEvents();
        // The tab goes before the runtime, whose engine manager created the engine it holds.
        tab_.reset();
        runtime_.reset();
        // Views removed with deleteLater() wait for a DeferredDelete event, which processEvents()
        // does not deliver here; sending those events explicitly keeps widgets from leaking into
        // the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opens a document, makes it the active tab and fills its layer with a repeatable pattern that
    // depends on the seed, so two documents with different seeds have different colours. The
    // caller decides whether tab_ should point at the result.
    std::shared_ptr<DocumentViewModel> Open(int w, int h, int seed) {
        auto tab = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(w, h), std::nullopt);
        vm().Tabs().AddOpenDocument(tab);
        vm().Tabs().OnActiveDocumentChanged();
        Layer& layer = *MutableEngine(tab->Engine()).MutableDocument().ActiveLayerRef();
        // Each fourth byte is alpha and stays 255; the rest fall in 0 to 240. With seed 5 the
        // first bytes are 85, 114, 143, 255, then 201: for i = 4, 4 × 29 + 5 × 17 + 0 = 201.
        for (size_t i = 0; i < layer.Pixels.size(); ++i)
            layer.Pixels.data()[i] =
                (i % 4 == 3) ? 255 : static_cast<uint8_t>((i * 29 + seed * 17 + (i / 5) * 7) % 241);
        // The bytes were written straight into the layer, behind the engine's back, so the change
        // has to be announced before the composite is rebuilt from it.
        layer.MarkContentChanged();
        tab->Engine()->RefreshComposite();
        return tab;
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    EngineService& Engine() { return *tab_->Engine(); }
    // Returns a copy of the active layer's bytes, so a snapshot taken before a dialog opens is not
    // touched by later previews or edits.
    std::vector<uint8_t> Pixels() { return Engine().Engine().GetDocument().ActiveLayerRef()->Pixels.Bytes(); }
    // Doubles as an index: when the history held n entries before an edit, the entry that edit
    // adds is number n, which is how the tests read its description.
    int32_t Entries() { return Engine().HistoryLen(); }
    // Fires a menu action as a user would. The parameter tells apart the actions that share one
    // command, such as the filters under ApplyFilterCommand.
    void Trigger(const char* command, const char* parameter = nullptr) {
        QAction* action = CommandAction(runtime_->Window(), command, parameter);
        ASSERT_NE(action, nullptr) << command;
        const CommandParameter argument = parameter ? CommandParameter(std::string(parameter)) : CommandParameter();
        // A previous dialog's flow may still be finishing in the event loop. Both the action and
        // its command are polled, because the menu item's enabled state and the command's own
        // answer are separate.
        ASSERT_TRUE(SpinUntil([&] { return action->isEnabled() && vm().FindCommand(command)->CanExecute(argument); }))
            << command;
        // This has to return while the dialog is still open, since the tests look for the view
        // afterwards.
        action->trigger();
    }

    // Declared before tab_, so that even without TearDown the tab would be destroyed first,
    // members being destroyed in reverse order.
    std::unique_ptr<ApplicationRuntime> runtime_;
    // The document that Engine(), Pixels() and Entries() read. A test that opens another document
    // must reassign this to check that one.
    std::shared_ptr<DocumentViewModel> tab_;
};

// Runs the dialog twice on the same layer: the cancelled round must leave bytes and history as
// they were, so the second round can still use the first snapshot as its input.
TEST_F(FilterValueDialogsUiTest, WaveletCancelLeavesTheLayerAndOkDenoisesItOnce) {
    ASSERT_TRUE(homeIsSet);
    const std::vector<uint8_t> before = Pixels();
    const int32_t entries = Entries();
    Trigger("OpenWaveletDialogCommand");
    auto* view = OpenDialogView<WaveletView>("WaveletView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    EXPECT_EQ(Text(view, "ScalesLabel"), "2");
    EXPECT_EQ(Text(view, "StrengthLabel"), "50%");
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("WaveletView"));
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(Entries(), entries);

    Trigger("OpenWaveletDialogCommand");
    view = OpenDialogView<WaveletView>("WaveletView");
    ASSERT_NE(view, nullptr);
    auto* scales = view->findChild<QSlider*>("ScalesSlider");
    ASSERT_NE(scales, nullptr);
    // The slider's top position is the largest number of scales, 5, which is the value handed to
    // the expected denoise below.
    scales->setValue(scales->maximum());
    EXPECT_EQ(Text(view, "ScalesLabel"), "5");
    // The strength slider counts in thousandths: 900 shows as 90% and reaches the filter as 0.9.
    view->findChild<QSlider*>("StrengthSlider")->setValue(900);
    EXPECT_EQ(Text(view, "StrengthLabel"), "90%");
    Click(view, "OkButton");
    ASSERT_TRUE(DialogGone("WaveletView"));
    // The view can be gone before the denoise has been committed, so the pixels are compared only
    // once the history has grown.
    ASSERT_TRUE(SpinUntil([&] { return Entries() == entries + 1; }));
    std::vector<uint8_t> expected = before;
    WaveletOps::DenoiseRgba(expected, W, H, 5, 0.9f);
    EXPECT_EQ(Pixels(), expected);
    EXPECT_EQ(Engine().HistoryDescription(entries), "Wavelet Denoise");
    EXPECT_EQ(vm().StatusMessage(), "Wavelet denoise applied");
}

// The traced shape itself is not compared. What is checked is that OK adds one layer of the vector
// type, makes it active and records one entry, while Cancel leaves the layer count alone.
TEST_F(FilterValueDialogsUiTest, VectorizeOkAddsATracedVectorLayerAndCancelAddsNothing) {
    ASSERT_TRUE(homeIsSet);
    const size_t layers = Engine().Engine().GetDocument().Layers.size();
    const int32_t entries = Entries();
    Trigger("OpenVectorizeDialogCommand");
    auto* view = OpenDialogView<VectorizeView>("VectorizeView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    EXPECT_EQ(Text(view, "ThresholdLabel"), "128");
    EXPECT_EQ(Text(view, "ToleranceLabel"), "1.0");
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("VectorizeView"));
    EXPECT_EQ(Engine().Engine().GetDocument().Layers.size(), layers);

    Trigger("OpenVectorizeDialogCommand");
    view = OpenDialogView<VectorizeView>("VectorizeView");
    ASSERT_NE(view, nullptr);
    // The slider counts in thousandths of the 0 to 255 range: 800 gives 0.8 × 255 = 204.
    view->findChild<QSlider*>("ThresholdSlider")->setValue(800);
    EXPECT_EQ(Text(view, "ThresholdLabel"), "204");
    Click(view, "OkButton");
    ASSERT_TRUE(DialogGone("VectorizeView"));
    ASSERT_TRUE(SpinUntil([&] { return Entries() == entries + 1; })) << vm().StatusMessage();
    EXPECT_EQ(Engine().Engine().GetDocument().Layers.size(), layers + 1);
    EXPECT_EQ(Engine().HistoryDescription(entries), "Vectorize Bitmap");
    EXPECT_EQ(Engine().Engine().GetDocument().ActiveLayerRef()->Type, LayerType::Vector);
}

TEST_F(FilterValueDialogsUiTest, MatchColorAppliesTheChosenSourcesStatistics) {
    ASSERT_TRUE(homeIsSet);
    // The source is opened before the target on purpose: the target becomes the active document
    // and the last tab, which leaves the source as the last of the others in the list.
    auto source = Open(12, 9, 77);
    auto target = Open(W, H, 3);
    // Pixels() and Entries() must now read the target instead of the document SetUp opened.
    tab_ = target;
    const std::vector<uint8_t> before = Pixels();
    const int32_t entries = Entries();
    Trigger("OpenMatchColorDialogCommand");
    auto* view = OpenDialogView<MatchColorView>("MatchColorView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    // Every other open document, in tab order; the source is the last of them.
    const int sources = static_cast<int>(vm().Tabs().OpenDocuments().size()) - 1;
    ASSERT_EQ(view->sourceCombo()->count(), sources);
    EXPECT_EQ(view->sourceCombo()->currentIndex(), 0);
    // The source is last, so its index is the count minus one. Index 0 is the default and belongs
    // to a different document, so keeping it would give other statistics.
    view->sourceCombo()->setCurrentIndex(sources - 1);
    Click(view, "OkButton");
    ASSERT_TRUE(DialogGone("MatchColorView"));
    ASSERT_TRUE(SpinUntil([&] { return Entries() == entries + 1; })) << vm().StatusMessage();
    // The expected parameters go through the dialog's own JSON writer, so any rounding of the
    // numbers in the text is the same on both sides. The parsed document is kept in a local
    // because the filter gets a pointer to its root.
    const JsonDocument parameters = JsonDocument::Parse(MatchColorDialogViewModel::ParametersJson(
        ColorTransferOps::ComputeLabStats(*source->Engine()->CompositeBytes())));
    auto expected = Layer::WithPixels("expected", W, H, before, LayerType::Raster);
    ColorTransferOps::ApplyMatchColor(*expected, {}, &parameters.Root());
    EXPECT_EQ(Pixels(), expected->Pixels.Bytes());
    EXPECT_EQ(Engine().HistoryDescription(entries), "Filter: match_color");
}

// The lock must stop Apply but not the preview, and the refusal must leave the dialog usable: once
// the layer is unlocked, the same open dialog applies its values.
TEST_F(FilterValueDialogsUiTest, OilPaintRefusesATransparencyLockedLayerInTheDialogAndAppliesOnceUnlocked) {
    ASSERT_TRUE(homeIsSet);
    Layer& layer = *MutableEngine(tab_->Engine()).MutableDocument().ActiveLayerRef();
    layer.LockFlags = LayerLockFlags::Transparency;
    // Taken before the dialog opens, because the preview writes into this layer and the expected
    // result must start from unfiltered pixels.
    const std::vector<uint8_t> before = Pixels();
    const int32_t entries = Entries();
    Trigger("ApplyFilterCommand", "oil_paint");
    auto* view = OpenDialogView<OilPaintView>("OilPaintView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    EXPECT_EQ(Text(view, "RadiusValueText"), "4");
    EXPECT_EQ(Text(view, "LevelsValueText"), "20");
    auto* banner = view->findChild<FilterBlockedBanner*>("ErrorBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->message().isEmpty());
    // Previewed on the canvas all the same.
    ASSERT_TRUE(SpinUntil([&] { return Pixels() != before; }));
    auto* radius = view->findChild<DoubleSlider*>("RadiusSlider");
    ASSERT_NE(radius, nullptr);
    // Whole numbers, halves to the even neighbour; the handle stays put.
    for (const auto& [at, shown] : {std::pair{4.5, "4"}, std::pair{6.4, "6"}, std::pair{5.5, "6"}}) {
        // Rounding half up would show 5 for 4.5; half to even gives 4, and 6 for 5.5. The last
        // step leaves the slider at 5.5, so the radius applied further down is 6.
        radius->setDoubleValue(at);
        EXPECT_EQ(Text(view, "RadiusValueText"), QLatin1String(shown)) << at;
        EXPECT_EQ(radius->doubleValue(), at);
    }
    // The refusal shows as soon as the click returns, with no waiting.
    Click(view, "ApplyButton");
    EXPECT_EQ(banner->message(), "Oil Paint can only be applied to an unlocked raster layer.");
    EXPECT_TRUE(view->isVisible()) << "the dialog stays open";
    layer.LockFlags = LayerLockFlags::None;
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("OilPaintView"));
    // Waits for the busy state to clear as well as for the entry, so that the filter run has ended
    // before the bytes are read.
    ASSERT_TRUE(SpinUntil([&] { return Entries() == entries + 1 && !vm().Features().AiBusy().IsAiBusy(); }))
        << vm().StatusMessage();
    auto expected = Layer::WithPixels("expected", W, H, before, LayerType::Raster);
    // Radius is the rounded 5.5 from the loop, and levels is the default of 20 that the dialog
    // opened with.
    const JsonDocument parameters = JsonDocument::Parse(R"({"radius":6,"levels":20})");
    FilterOps::ApplyFilterMasked(*expected, "oil_paint", {}, &parameters.Root());
    EXPECT_EQ(Pixels(), expected->Pixels.Bytes());
}

// The first round covers previewing, language and closing; the second applies. Both start from the
// same bytes, which holds only if closing the window restores the layer.
TEST_F(FilterValueDialogsUiTest, UnsharpMaskPreviewsCancelsOnCloseAndAppliesWhatItShows) {
    ASSERT_TRUE(homeIsSet);
    const std::vector<uint8_t> before = Pixels();
    const int32_t entries = Entries();
    Trigger("ApplyFilterCommand", "unsharp_mask");
    auto* view = OpenDialogView<UnsharpMaskView>("UnsharpMaskView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    EXPECT_EQ(Text(view, "RadiusValueText"), "1.5");
    EXPECT_EQ(Text(view, "AmountValueText"), "1.0");
    ASSERT_TRUE(SpinUntil([&] { return Pixels() != before; })) << "the defaults preview at once";
    // The readouts follow the interface language's decimal separator.
    test::ScopedLanguage language("de");
    EXPECT_EQ(Text(view, "RadiusValueText"), "1,5");
    view->findChild<DoubleSlider*>("RadiusSlider")->setDoubleValue(1.2345);
    EXPECT_EQ(Text(view, "RadiusValueText"), "1,2");
    // Back to English, so that the amount readout checked in the second round has a decimal point.
    language.Switch("en");
    EXPECT_EQ(Text(view, "RadiusValueText"), "1.2");
    // The switch shows the layer's own pixels at once, and the filter again.
    auto* preview = view->findChild<QCheckBox*>("PreviewCheck");
    preview->setChecked(false);
    // Checked without waiting: switching the preview off must restore the bytes within the click
    // handler, while switching it on may render later.
    EXPECT_EQ(Pixels(), before);
    preview->setChecked(true);
    EXPECT_TRUE(SpinUntil([&] { return Pixels() != before; })) << "the current values render again";
    // Closing the window is a Cancel: the layer gets its pixels back.
    view->window()->close();
    ASSERT_TRUE(DialogGone("UnsharpMaskView"));
    ASSERT_TRUE(SpinUntil([&] { return Pixels() == before; }));
    EXPECT_EQ(Entries(), entries);

    Trigger("ApplyFilterCommand", "unsharp_mask");
    view = OpenDialogView<UnsharpMaskView>("UnsharpMaskView");
    ASSERT_NE(view, nullptr);
    view->findChild<DoubleSlider*>("RadiusSlider")->setDoubleValue(1.2345);
    view->findChild<DoubleSlider*>("AmountSlider")->setDoubleValue(2.5);
    EXPECT_EQ(Text(view, "AmountValueText"), "2.5");
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("UnsharpMaskView"));
    ASSERT_TRUE(SpinUntil([&] { return Entries() == entries + 1 && !vm().Features().AiBusy().IsAiBusy(); }))
        << vm().StatusMessage();
    auto expected = Layer::WithPixels("expected", W, H, before, LayerType::Raster);
    // The radius goes in as 1.2345 although its readout shows 1.2: here the rounding is for
    // display alone, unlike Oil Paint, where the rounded number is the one applied.
    const JsonDocument parameters = JsonDocument::Parse(R"({"radius":1.2345,"amount":2.5})");
    FilterOps::ApplyFilterMasked(*expected, "unsharp_mask", {}, &parameters.Root());
    EXPECT_EQ(Pixels(), expected->Pixels.Bytes());
    EXPECT_EQ(Engine().HistoryDescription(entries), "Filter: unsharp_mask");
}

// Opens from a toolbox button instead of a menu action, so Trigger() does not apply. Apply in this
// dialog validates the settings and reports on them; pixels and history must stay as they were.
TEST_F(FilterValueDialogsUiTest, LensCorrectionFromTheToolboxValidatesAndLeavesTheDocumentAlone) {
    ASSERT_TRUE(homeIsSet);
    const std::vector<uint8_t> before = Pixels();
    const int32_t entries = Entries();
    auto* tool = runtime_->Window()->findChild<QAbstractButton*>("LensCorrection");
    ASSERT_NE(tool, nullptr);
    tool->click();
    auto* view = OpenDialogView<LensCorrectionView>("LensCorrectionView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    auto* status = view->findChild<QLabel*>("LensCorrectionStatus");
    EXPECT_TRUE(status->isHidden());
    EXPECT_TRUE(view->findChild<QLineEdit*>("LensK1")->isReadOnly());
    // The second profile is the manual one, which is what unlocks the K1 field; under the profile
    // selected at the start it is read-only.
    view->findChild<QComboBox*>("LensProfile")->setCurrentIndex(1);
    EXPECT_FALSE(view->findChild<QLineEdit*>("LensK1")->isReadOnly());
    EXPECT_TRUE(Text(view, "LensProfileSummary").startsWith("Manual lens"));
    auto* k1 = view->findChild<QLineEdit*>("LensK1");
    k1->selectAll();
    // 2.5 exceeds the limit of 2. The summary reacts while typing, but the status line stays
    // hidden until Apply is pressed.
    QTest::keyClicks(k1, "2.5");
    EXPECT_TRUE(Text(view, "LensProfileSummary").startsWith("Invalid profile"));
    Click(view, "LensCorrectionApplyButton");
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), "K1 must be finite and at most 2 in magnitude.");
    k1->selectAll();
    QTest::keyClicks(k1, "0.1");
    // The status changes and the dialog stays open, so Cancel is still needed to leave it.
    Click(view, "LensCorrectionApplyButton");
    EXPECT_TRUE(status->text().startsWith("Lens correction settings are valid")) << status->text().toStdString();
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(Entries(), entries);
    Click(view, "LensCorrectionCancelButton");
    ASSERT_TRUE(DialogGone("LensCorrectionView"));
}

// Makes a full round trip: a note is written into a PSD file, opened, edited in the dialog,
// exported to a second file and read back from that file's bytes.
TEST_F(FilterValueDialogsUiTest, TheNotesOfAPsdFileShowInTheDialogAndItsEditsGoBackIntoTheFile) {
    ASSERT_TRUE(homeIsSet);
    const std::filesystem::path folder = std::filesystem::path(test::AppTestHome()) / "psd-notes";
    std::filesystem::create_directories(folder);
    // The note sits at x 12, y 31, with no colour of its own (the null pointer).
    PsdNote note{12, 31, "Ann", "Sky", "2026-12-29 08:00:00", nullptr, true};
    std::vector<uint8_t> pixels(size_t{W} * H * 4, 180);
    const LayerList layers{Layer::WithPixels("Paper", W, H, pixels, LayerType::Raster)};
    // The note enters the file as a ready-made tagged block, so it reaches the document only if
    // opening the file reads that block.
    const std::vector<PsdRawTaggedBlock> global{{"Anno", psd::PsdAnnotations::Write(PsdNotes({note}))}};
    AtomicWriteFile(folder / "notes.psd", psd::PsdExporter::ExportPsdBytes(layers, W, H, pixels, ColorMode::Rgb,
                                                                           BitsPerChannel::Eight, global, false));
    tab_ = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenFromFile(folder / "notes.psd"), std::nullopt);
    vm().Tabs().AddOpenDocument(tab_);
    vm().Tabs().OnActiveDocumentChanged();

    Trigger("OpenNotesDialogCommand");
    auto* view = OpenDialogView<PsdNotesDialog>("PsdNotesDialog");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    EXPECT_EQ(Text(view, "PsdNotesSummaryText"), "1 annotation note");
    ASSERT_EQ(view->notesList()->count(), 1);
    // A row reads as the author, the position in brackets, then the text on a second line.
    EXPECT_EQ(view->notesList()->item(0)->text(), "Ann (12, 31)\nSky");
    auto* body = view->findChild<QPlainTextEdit*>("NoteBodyTextBox");
    body->selectAll();
    QTest::keyClicks(body, "Warmer sky");
    // The typed text belongs to the first note and must survive adding another, which is appended
    // after it.
    Click(view, "AddNoteButton");
    Click(view, "NotesOkButton");
    ASSERT_TRUE(DialogGone("PsdNotesDialog"));
    EXPECT_EQ(vm().StatusMessage(), "Updated annotations (2 notes)");

    MutableEngine(tab_->Engine()).Files().ExportPsd(folder / "edited.psd");
    // The importer is called directly on the bytes, so the check rests on what the file holds and
    // not on state kept by the engine. The read limit is set to the largest value so that it
    // cannot refuse the file.
    const PsdImportResult reopened = psd::PsdImporter::ImportPsdDocumentFromBytes(
        ReadFileBytes(folder / "edited.psd", std::numeric_limits<uint64_t>::max()));
    ASSERT_TRUE(reopened.Notes);
    ASSERT_EQ(reopened.Notes->Notes.size(), 2u);
    EXPECT_EQ(reopened.Notes->Notes[0].Author, "Ann");
    EXPECT_EQ(reopened.Notes->Notes[0].Text, "Warmer sky");
    EXPECT_EQ(reopened.Notes->Notes[0].X, 12);
    EXPECT_EQ(reopened.Notes->Notes[1].Author, "User");
    // A new note is placed at (100, 100), although this canvas is 33 × 21: positions are not
    // clamped to the canvas.
    EXPECT_EQ(reopened.Notes->Notes[1].Y, 100);
    std::filesystem::remove_all(folder);
}

// Goes through three dialogs on one document: add and edit with OK, delete with Cancel, delete
// with OK. The expected history lengths build on each other, so the order of the rounds matters.
TEST_F(FilterValueDialogsUiTest, NotesAreAddedEditedAndDeletedOnTheDocument) {
    ASSERT_TRUE(homeIsSet);
    const int32_t entries = Entries();
    Trigger("OpenNotesDialogCommand");
    auto* view = OpenDialogView<PsdNotesDialog>("PsdNotesDialog");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    EXPECT_EQ(Text(view, "PsdNotesSummaryText"), "No annotations in document");
    // With no notes there is nothing to delete or clear, so both buttons start disabled and the
    // placeholder shows.
    EXPECT_FALSE(view->findChild<QPushButton*>("DeleteNoteButton")->isEnabled());
    EXPECT_FALSE(view->findChild<QPushButton*>("ClearAllNotesButton")->isEnabled());
    EXPECT_FALSE(view->findChild<QWidget*>("NotesPlaceholder")->isHidden());
    Click(view, "AddNoteButton");
    EXPECT_EQ(Text(view, "PsdNotesSummaryText"), "1 annotation note");
    ASSERT_EQ(view->notesList()->count(), 1);
    EXPECT_EQ(view->notesList()->item(0)->text(), "User (100, 100)\n(Empty note)");
    EXPECT_TRUE(view->findChild<QPushButton*>("DeleteNoteButton")->isEnabled());
    // The new note is already selected, so typing goes to it, and its row in the list follows
    // without a separate confirmation.
    QTest::keyClicks(view->findChild<QPlainTextEdit*>("NoteBodyTextBox"), "Fix the sky");
    EXPECT_EQ(view->notesList()->item(0)->text(), "User (100, 100)\nFix the sky");
    auto* author = view->findChild<QLineEdit*>("NoteAuthorTextBox");
    author->selectAll();
    QTest::keyClicks(author, "Ann");
    view->findChild<QDoubleSpinBox*>("NotePositionXInput")->setValue(12);
    Click(view, "NoteColorGreen");
    Click(view, "NotesOkButton");
    ASSERT_TRUE(DialogGone("PsdNotesDialog"));
    ASSERT_TRUE(SpinUntil([&] { return Entries() == entries + 1; })) << vm().StatusMessage();
    EXPECT_EQ(vm().StatusMessage(), "Updated annotations (1 note)");
    // A reference into the document, so it has to be read here, before the later rounds replace or
    // remove the notes.
    const auto& stored = Engine().Engine().GetDocument().Notes;
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Notes.size(), 1u);
    EXPECT_EQ(stored->Notes[0].Author, "Ann");
    EXPECT_EQ(stored->Notes[0].Text, "Fix the sky");
    EXPECT_EQ(stored->Notes[0].X, 12);
    EXPECT_EQ(*stored->Notes[0].Color, (std::array<float, 3>{0.4f, 0.9f, 0.5f}));

    // Opened again on the stored note; edits then Cancel change nothing.
    Trigger("OpenNotesDialogCommand");
    view = OpenDialogView<PsdNotesDialog>("PsdNotesDialog");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLineEdit*>("NoteAuthorTextBox")->text(), "Ann");
    Click(view, "DeleteNoteButton");
    Click(view, "NotesCancelButton");
    ASSERT_TRUE(DialogGone("PsdNotesDialog"));
    // Lets the cancelled dialog's flow run to its end, so that a late write would show up in the
    // checks that follow.
    QCoreApplication::processEvents();
    EXPECT_EQ(Entries(), entries + 1);
    ASSERT_TRUE(Engine().Engine().GetDocument().Notes);

    // Deleted with OK: one more entry, and undo brings it back.
    Trigger("OpenNotesDialogCommand");
    view = OpenDialogView<PsdNotesDialog>("PsdNotesDialog");
    ASSERT_NE(view, nullptr);
    Click(view, "DeleteNoteButton");
    EXPECT_FALSE(view->findChild<QPushButton*>("ClearAllNotesButton")->isEnabled());
    Click(view, "NotesOkButton");
    ASSERT_TRUE(SpinUntil([&] { return Entries() == entries + 2; })) << vm().StatusMessage();
    // Deleting the last note leaves the document with no notes object, not with an empty list.
    EXPECT_FALSE(Engine().Engine().GetDocument().Notes);
    EXPECT_EQ(vm().StatusMessage(), "Updated annotations (0 notes)");
    Engine().Undo();
    EXPECT_TRUE(Engine().Engine().GetDocument().Notes);
}

// Pictures of the dialogs in the light and dark themes, written when
// ZAMO_SCREENSHOT_DIR is set (scripts/screenshots).
TEST_F(FilterValueDialogsUiTest, FilterValueDialogScreenshots) {
    ASSERT_TRUE(homeIsSet);
    // Unset gives null: the dialogs are still opened, grabbed and measured, but no picture is
    // written.
    const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR");
    // Match Color needs another open document to offer as a source. The tab list keeps this one,
    // so the returned pointer can be dropped.
    Open(12, 9, 77);
    tab_ = Open(W, H, 5);
    // Two notes show both looks of a row: one with a colour and two lines of text, and one with
    // neither text nor colour.
    PsdNotes notes({PsdNote{40, 12, "Ann", "Brighten the sky a little\nand warm the shadows", "2026-12-29 08:00:00",
                            std::make_shared<const std::array<float, 3>>(std::array<float, 3>{0.4f, 0.7f, 1.0f}), true},
                    PsdNote{5, 18, "Bo", "", "2026-12-29 08:01:00", nullptr, false}});
    ASSERT_TRUE(SetDocumentNotes(MutableEngine(tab_->Engine()), notes));
    std::string theme;
    // Opens one dialog, grabs its window and cancels it. It captures by reference, so the file
    // name uses the theme set by the loop at that moment, for example "wavelet-studio_dark.png".
    const auto shoot = [&](const std::function<void()>& open, const char* viewName, const char* cancel,
                           const std::string& file) {
        open();
        QWidget* view = OpenDialogView<EditorDialogView>(viewName);
        ASSERT_NE(view, nullptr) << viewName << " " << vm().StatusMessage();
        // Runs pending layout and paint work before the window is grabbed.
        QCoreApplication::processEvents();
        const QImage shot = view->window()->grab().toImage();
        EXPECT_GT(shot.width(), 300) << file;
        if (folder) {
            EXPECT_TRUE(
                shot.save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(file + "-" + theme) + ".png"));
        }
        // Each dialog is cancelled so that the next command can run and the following pictures
        // show the same document.
        Click(view, cancel);
        ASSERT_TRUE(DialogGone(viewName)) << viewName;
    };
    for (const char* name : {"studio_light", "studio_dark"}) {
        theme = name;
        vm().Features().ViewFeature().SetTheme(theme);
        QCoreApplication::processEvents();
        shoot([&] { Trigger("OpenMatchColorDialogCommand"); }, "MatchColorView", "CancelButton", "match-color");
        shoot([&] { Trigger("OpenWaveletDialogCommand"); }, "WaveletView", "CancelButton", "wavelet");
        shoot([&] { Trigger("OpenVectorizeDialogCommand"); }, "VectorizeView", "CancelButton", "vectorize");
        shoot([&] { runtime_->Window()->findChild<QAbstractButton*>("LensCorrection")->click(); }, "LensCorrectionView",
              "LensCorrectionCancelButton", "lens-correction");
        shoot([&] { Trigger("OpenNotesDialogCommand"); }, "PsdNotesDialog", "NotesCancelButton", "notes");
        shoot([&] { Trigger("ApplyFilterCommand", "oil_paint"); }, "OilPaintView", "CancelButton", "oil-paint");
        shoot([&] { Trigger("ApplyFilterCommand", "unsharp_mask"); }, "UnsharpMaskView", "CancelButton",
              "unsharp-mask");
    }
}

}  // namespace
}  // namespace zamo
