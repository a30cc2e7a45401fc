/*
 * Runs the main view model over a real engine manager and checks what it reports as documents
 * open, switch, close and change, and as preferences load and save. The fixture records the name
 * of each property notice, and tests clear that record before a step to count what the step alone
 * raised. Dispatcher work waits until a test runs it, which makes queued effects such as a
 * language switch visible as a before and an after. Several tests write straight into a document
 * to show that readouts are taken from it when asked.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/image/ImageViewModel.h"
#include "shell/main/EditorLanguage.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/support/ShellTestSupport.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// The application's view model over a real document manager, with settings
// in memory and the process's locale tables.
class MainViewModelDocumentsTest : public ::testing::Test {
protected:
    // The recorder is attached after construction, so notices raised while the view model is being
    // built are not in the record.
    std::unique_ptr<MainViewModel> MakeViewModel() {
        auto vm = std::make_unique<MainViewModel>(engines_, ui_, i18n_);
        // The name arrives as a view, so a string of its own is stored; the record is read long
        // after the notice has returned.
        vm->PropertyChanged.Subscribe([this](std::string_view name) { changed_.emplace_back(name); });
        return vm;
    }
    // A path names the tab after a file, while nullopt leaves it to the document's own name. The
    // returned tab also gives a test access to the engine.
    std::shared_ptr<DocumentViewModel> OpenTab(MainViewModel& vm, std::optional<std::string> path) {
        auto service = engines_.OpenEmpty(32, 24);
        auto tab = std::make_shared<DocumentViewModel>(service, std::move(path));
        vm.Tabs().AddOpenDocument(tab);
        // The tab exists only now; the active-document change ran before it.
        vm.Tabs().OnActiveDocumentChanged();
        return tab;
    }
    // Counts since the record was last cleared, or since the view model was made if it never was.
    int Count(std::string_view name) const {
        return static_cast<int>(std::count(changed_.begin(), changed_.end(), name));
    }

    // The store comes first so that it is in place before anything that loads or saves settings,
    // and is the last to go.
    test::ScopedMemoryStore store_;
    test::FakeEnvironment env_;
    I18nService i18n_{env_, EmbeddedAssetSource::Instance()};
    ManualUiDispatcher ui_;
    EngineManager engines_{ui_};
    std::vector<std::string> changed_;
};

TEST_F(MainViewModelDocumentsTest, TitleNamesTheFileOrTheDocumentAndMarksUnsavedChanges) {
    // With no document open there is still a title and a zoom, and asking for the undo state is
    // allowed.
    auto vm = MakeViewModel();
    EXPECT_EQ(vm->Title(), "Untitled @ 100%");
    EXPECT_FALSE(vm->Features().HistoryFeature().CanUndo());
    auto unnamed = OpenTab(*vm, std::nullopt);
    EXPECT_EQ(vm->Title(), "Untitled @ 100%");
    // An unsaved document's own name replaces the placeholder as soon as the title is read again.
    MutableEngine(unnamed->Engine()).MutableDocument().Name = "Poster";
    EXPECT_EQ(vm->Title(), "Poster @ 100%");

    // The title shows the last part of the path, without its folders.
    auto named = OpenTab(*vm, "/home/ana/photos/beach.png");
    vm->Features().ViewFeature().SetCanvasZoom(0.125);
    EXPECT_EQ(vm->Title(), "beach.png @ 12.5%");
    // A third is 33.33 percent and shows as 33.3%. One decimal is kept when needed, as in 12.5%,
    // and dropped when it is zero, as in 50%.
    vm->Features().ViewFeature().SetCanvasZoom(1.0 / 3);
    EXPECT_EQ(vm->TitleBarZoomText(), "33.3%");
    vm->Features().ViewFeature().SetCanvasZoom(0.5);
    // Cleared so that the zoom changes above, which also touch the title, are not counted as the
    // edit's notices.
    changed_.clear();
    named->Engine()->AddLayer("Sketch");
    named->Engine()->RefreshComposite();
    // The mark for unsaved changes follows the zoom and not the file name.
    EXPECT_EQ(vm->Title(), "beach.png @ 50%*");
    EXPECT_TRUE(vm->Features().HistoryFeature().CanUndo());
    // A lower bound, because adding the layer and refreshing the composite may each raise the
    // notice.
    EXPECT_GE(Count("Title"), 1) << "an edit of the active document re-reads the title";
    EXPECT_GE(Count("CanUndo"), 1);
}

TEST_F(MainViewModelDocumentsTest, EachTabKeepsItsZoomAndAFitTabIsRefittedWhenShown) {
    auto vm = MakeViewModel();
    auto a = OpenTab(*vm, "/a.png");
    // The first tab leaves fit mode and is given a zoom that a fresh tab would not have, so that
    // restoring it can be told from a default.
    vm->Features().ViewFeature().SetCanvasZoomMode(CanvasCameraMode::Manual);
    vm->Features().ViewFeature().SetCanvasZoom(2.0);
    auto b = OpenTab(*vm, "/b.png");
    // The new tab starts in fit mode and does not inherit the manual camera of the tab shown
    // before it.
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoomMode(), CanvasCameraMode::Fit);
    // The fit request is a running number, so the test keeps the current value and looks at how
    // far it moves.
    const int fitAfterB = vm->Features().ViewFeature().CanvasFitRequest();
    vm->Tabs().ActivateEngineFromDock(a->Engine());
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoom(), 2.0);
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoomMode(), CanvasCameraMode::Manual);
    // Going back to the manual tab asks for no fit, which would have replaced the zoom of 2.0 just
    // restored.
    EXPECT_EQ(vm->Features().ViewFeature().CanvasFitRequest(), fitAfterB);
    vm->Tabs().ActivateEngineFromDock(b->Engine());
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoomMode(), CanvasCameraMode::Fit);
    // Returning to the fit tab asks for exactly one new fit.
    EXPECT_EQ(vm->Features().ViewFeature().CanvasFitRequest(), fitAfterB + 1);
    EXPECT_EQ(vm->Title(), "b.png @ 100%");
}

TEST_F(MainViewModelDocumentsTest, ClosingTheLastDocumentSwitchesToTheEmptyOneThatReplacesIt) {
    auto vm = MakeViewModel();
    // This handle is kept past the close so that the closed document can still raise an event
    // below.
    auto only = OpenTab(*vm, "/only.png");
    engines_.Close(only->Engine());
    // No tab call follows the close: the view model has to pick up the replacement by itself.
    const auto replacement = vm->ActiveEngine();
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, only->Engine());
    // The width tells the replacement from the closed document, which was 32 pixels wide.
    EXPECT_EQ(replacement->CanvasWidth(), 800u);
    EXPECT_EQ(vm->Title(), "Untitled @ 100%");
    changed_.clear();
    only->Engine()->NotifyDocumentChanged();
    EXPECT_EQ(Count("Title"), 0) << "the closed document is no longer observed";
    // Exactly one title notice shows that the replacement is observed, and not observed twice.
    replacement->NotifyDocumentChanged();
    EXPECT_EQ(Count("Title"), 1);
}

TEST_F(MainViewModelDocumentsTest, APreparedDocumentIsAdoptedAndTheActiveOneRaisesNoSwitch) {
    auto vm = MakeViewModel();
    // This engine is created outside the manager, so registering it has to add it there, make it
    // active and list its tab.
    auto prepared = std::make_shared<EngineService>(ui_, 16, 16);
    prepared->RefreshComposite();
    vm->Tabs().RegisterPreparedDocument(prepared, std::make_shared<DocumentViewModel>(prepared, "/p.png"));
    EXPECT_EQ(engines_.Active(), prepared);
    EXPECT_EQ(vm->Tabs().FindDocumentForEngine(prepared.get())->FilePath(), "/p.png");
    EXPECT_EQ(vm->Title(), "p.png @ 100%");

    changed_.clear();
    // The same engine comes back under a second tab object. The tab list grows to two while the
    // manager still holds one document, and the active engine does not change.
    vm->Tabs().RegisterPreparedDocument(prepared, std::make_shared<DocumentViewModel>(prepared, "/p.png"));
    EXPECT_EQ(Count("ActiveEngine"), 0) << "the engine was active already";
    EXPECT_EQ(vm->Tabs().OpenDocuments().size(), 2u);
    EXPECT_EQ(engines_.Documents().size(), 1u);
    // Looking up a null engine is allowed and finds no tab.
    EXPECT_EQ(vm->Tabs().FindDocumentForEngine(nullptr), nullptr);
}

TEST_F(MainViewModelDocumentsTest, AfterDetachNoEventReachesTheViewModel) {
    auto vm = MakeViewModel();
    auto tab = OpenTab(*vm, std::nullopt);
    // Detaching twice must be harmless. Afterwards an engine, the manager and a language request
    // are each tried as a source of events.
    vm->Detach();
    vm->Detach();
    changed_.clear();
    tab->Engine()->RefreshComposite();
    engines_.OpenEmpty(8, 8);
    vm->Features().Language().SwitchLanguage("de");
    // Running the queue matters: a language switch is carried out there, so without this the test
    // would pass even if the request had been queued.
    ui_.RunPending();
    EXPECT_TRUE(changed_.empty());
    EXPECT_EQ(i18n_.CurrentLanguage(), "en");
}

TEST_F(MainViewModelDocumentsTest, PreferencesAreRestoredWithoutWritingAndSavedKeepingOtherValues) {
    // The view model switches the tables itself here; they are English again after the test.
    const test::ScopedLanguage language("en", {&i18n_});
    // The theme and the stabilizer are there to be carried through a later save that concerns the
    // language alone.
    const std::string stored = R"({"Language": "de", "ThemePreset": "studio_dark", "Stabilizer": true})";
    // Stored before the view model is made, because the language is restored during construction.
    store_.Store().Write(AppPreferencesStorage::SettingsKey, stored);
    auto vm = MakeViewModel();
    EXPECT_EQ(vm->Features().Language().CurrentLanguage(), "de");
    EXPECT_TRUE(vm->Features().Language().IsLanguage("de"));
    EXPECT_EQ(vm->Features().Language().CurrentLanguageOption()->Code, "de");
    // The text is compared as a whole, so even a rewrite with equal values but other spacing would
    // show.
    EXPECT_EQ(*store_.Store().Read(AppPreferencesStorage::SettingsKey), stored) << "the restore writes nothing";

    changed_.clear();
    // Choosing the language already in use raises no notice and saves nothing.
    vm->Features().Language().SetCurrentLanguage("de");
    EXPECT_TRUE(changed_.empty());
    EXPECT_EQ(*store_.Store().Read(AppPreferencesStorage::SettingsKey), stored);

    vm->Features().Language().SwitchLanguage("fr");
    EXPECT_EQ(vm->Features().Language().CurrentLanguage(), "de") << "the switch waits for the user-interface queue";
    ui_.RunPending();
    EXPECT_EQ(vm->Features().Language().CurrentLanguage(), "fr");
    EXPECT_EQ(Count("IsLanguageFr"), 1);
    // Read back from the store and not from the view model, so this checks what was really saved.
    const auto saved = AppPreferencesStorage::Load();
    EXPECT_EQ(saved.Language, "fr");
    EXPECT_EQ(saved.ThemePreset, "studio_dark");
    EXPECT_TRUE(saved.Stabilizer) << "stored values the view model does not hold are kept";
}

TEST_F(MainViewModelDocumentsTest, AnUnreadablePreferencesFileIsReportedAndKept) {
    // This is valid JSON with a number where the language text belongs, so a value of the wrong
    // type makes the whole file count as unreadable.
    store_.Store().Write(AppPreferencesStorage::SettingsKey, R"({"Language": 7})");
    auto vm = MakeViewModel();
    EXPECT_EQ(vm->Features().Language().CurrentLanguage(), "en");
    EXPECT_TRUE(
        vm->StatusMessage().starts_with("The settings file app_preferences.json could not be read; it was "
                                        "kept as app_preferences.json.unreadable-"))
        << vm->StatusMessage();
    // The full name of the kept file is known only from the message, so it is cut out there: the
    // fixed prefix and the 15 characters after it.
    const std::string keptAs = vm->StatusMessage().substr(vm->StatusMessage().find("app_preferences.json.unreadable-"),
                                                          std::string("app_preferences.json.unreadable-").size() + 15);
    EXPECT_EQ(store_.Store().Read(keptAs), R"({"Language": 7})") << "kept as it was, " << keptAs;
    EXPECT_EQ(store_.Store().Read(AppPreferencesStorage::SettingsKey), std::nullopt) << "moved, so not found again";
}

// The status bar's document readouts follow the active document.
TEST_F(MainViewModelDocumentsTest, StatusBarDocumentReadouts) {
    auto vm = MakeViewModel();
    // Without a document the texts are empty and RGB is not marked, so no mode is claimed for an
    // image that does not exist.
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().CanvasDimensionsText(), "");
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().ActiveImageModeChipText(), "");
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().ActiveImageModeBadgeText(), "");
    EXPECT_FALSE(vm->Features().ViewFeature().Readouts().IsImageModeRgb());
    auto tab = OpenTab(*vm, "/scan.tif");
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().CanvasDimensionsText(), "32×24 px");
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().ActiveImageModeChipText(), "RGB · 8-bit");
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().ActiveImageModeBadgeText(), "RGB/8");
    EXPECT_TRUE(vm->Features().ViewFeature().Readouts().IsImageModeRgb());
    // Mode and depth are written straight into the document with no notice raised by the test, so
    // the texts that follow must be worked out from the document on each read.
    Document& doc = MutableEngine(tab->Engine()).MutableDocument();
    doc.ColorMode = ColorMode::Cmyk;
    doc.BitsPerChannel = BitsPerChannel::Sixteen;
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().ActiveImageModeChipText(), "CMYK · 16-bit");
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().ActiveImageModeBadgeText(), "CMYK/16");
    EXPECT_TRUE(vm->Features().ViewFeature().Readouts().IsImageModeCmyk());
    EXPECT_FALSE(vm->Features().ViewFeature().Readouts().IsImageModeRgb());
    // A mode value without a name of its own is shown as its number.
    doc.ColorMode = ColorMode(5);
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().ActiveImageModeText(), "5");
}

// The Image > Mode marks and the status bar's mode chip are read again
// whenever the document they describe changes: when it is opened, when
// another is shown and when an undo puts its mode back.
TEST_F(MainViewModelDocumentsTest, ModeReadoutsAreAnnouncedOnOpenSwitchAndUndo) {
    auto vm = MakeViewModel();
    // Held by reference across tabs: the same readouts object describes whichever document is
    // active.
    const auto& readouts = vm->Features().ViewFeature().Readouts();
    auto rgb = OpenTab(*vm, "/rgb.png");
    EXPECT_GE(Count("IsImageModeRgb"), 1) << "an opened document marks its mode";
    EXPECT_GE(Count("ActiveImageModeChipText"), 1);

    Layer& paper = *MutableEngine(rgb->Engine()).MutableDocument().Layers.front();
    // Room for 32 by 24 pixels of four bytes, 3072 in all, starting as opaque white.
    std::vector<uint8_t> red(size_t(32) * 24 * 4, 255);
    // Clearing the second and third byte of each pixel leaves pure red. A coloured layer gives the
    // grayscale conversion something to change, and the undo something to bring back.
    for (size_t i = 0; i < red.size(); i += 4) red[i + 1] = red[i + 2] = 0;
    paper.Pixels = std::move(red);
    changed_.clear();
    vm->Features().ImageFeature().ApplyImageMode("grayscale");
    // Asserted because the undo below would prove nothing if the mode had not changed.
    ASSERT_TRUE(readouts.IsImageModeGrayscale());
    // The conversion raises the same notices, so they are dropped before the undo is measured.
    changed_.clear();
    vm->Features().HistoryFeature().Undo();
    EXPECT_TRUE(readouts.IsImageModeRgb()) << "the undo puts the mode back with the pixels";
    EXPECT_GE(Count("IsImageModeRgb"), 1) << "and the mark follows it";
    // Both marks must be announced: the mode that was left loses its mark and the one regained
    // gets it.
    EXPECT_GE(Count("IsImageModeGrayscale"), 1);
    EXPECT_GE(Count("ActiveImageModeChipText"), 1);

    auto cmyk = OpenTab(*vm, "/cmyk.png");
    // Changed after opening, so that the two tabs differ in mode and the switch back has a mark to
    // move.
    MutableEngine(cmyk->Engine()).MutableDocument().ColorMode = ColorMode::Cmyk;
    changed_.clear();
    engines_.Activate(rgb->Engine());
    vm->Tabs().OnActiveDocumentChanged();
    EXPECT_TRUE(readouts.IsImageModeRgb());
    EXPECT_GE(Count("IsImageModeCmyk"), 1) << "showing another document moves the mark";
    EXPECT_GE(Count("ActiveImageModeBadgeText"), 1);
}

// An edit of the document and a switch to another raise their notices in one
// batch, which ends once: the views that re-read all they show on any notice
// wait for its end. An edit announces the undo state and the canvas size when
// they moved. A notice of the user's own set is told at once.
TEST_F(MainViewModelDocumentsTest, AnEditAndASwitchOfTheDocumentEachNoticeInOneBatch) {
    auto vm = MakeViewModel();
    auto first = OpenTab(*vm, "/first.png");
    auto second = OpenTab(*vm, "/second.png");
    changed_.clear();
    second->Engine()->AddLayer("Sketch");
    // The edit adds an undo step but keeps the canvas at its size, so the first is announced and
    // the second is not.
    second->Engine()->RefreshComposite();
    EXPECT_GE(Count("CanUndo"), 1);
    EXPECT_EQ(Count("CanvasDimensionsText"), 0);
    changed_.clear();
    // A notice without any real change: the document and its title are announced once each, and
    // values that did not move stay quiet.
    second->Engine()->NotifyDocumentChanged();
    for (const char* name : {"CanUndo", "CanRedo", "CanvasDimensionsText", "QuickMaskEnabled"})
        EXPECT_EQ(Count(name), 0) << name;
    EXPECT_EQ(Count("Engine"), 1);
    EXPECT_EQ(Count("Title"), 1);
    vm->Features().HistoryFeature().Undo();
    EXPECT_GE(Count("CanUndo"), 1) << "the undo took the only step";
    EXPECT_GE(Count("CanRedo"), 1);

    // Names are kept for notices outside a batch, so that a failure can say which one escaped; for
    // those inside, a number is enough.
    std::vector<std::string> outside;
    int inside = 0, ended = 0;
    // Whether the batch is open is asked at the moment of the notice, since it may be closed by
    // the time the call returns. Both subscriptions are declared after the variables they write
    // to, and so end before them.
    ScopedSubscription notices(vm->PropertyChanged, [&](std::string_view name) {
        if (vm->Notices().IsOpen())
            ++inside;
        else
            outside.emplace_back(name);
    });
    ScopedSubscription batches(vm->Notices().Ended, [&] { ++ended; });

    second->Engine()->NotifyDocumentChanged();
    EXPECT_GE(inside, 2) << "the title, the document and what the features show of it";
    // Reading the first name is fine here because the message is built only when the check fails,
    // which means the list is not empty.
    EXPECT_TRUE(outside.empty()) << outside.front();
    EXPECT_EQ(ended, 1);

    // The list of outside names needs no reset, having just been found empty.
    inside = ended = 0;
    // Activating in the manager is enough for the view model to switch, with no call on the tabs.
    engines_.Activate(first->Engine());
    EXPECT_EQ(vm->ActiveEngine(), first->Engine());
    EXPECT_GE(inside, 5);
    EXPECT_TRUE(outside.empty()) << outside.front();
    EXPECT_EQ(ended, 1);

    inside = ended = 0;
    // Picking a tool is the user's own change: its notices come without a batch, so no batch end
    // is seen either.
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    EXPECT_EQ(inside, 0);
    EXPECT_FALSE(outside.empty());
    EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace zamo
