/*
 * Drives the filter features through their commands and checks the layer pixels, the history, the
 * status line and the list of recent filters. A direct filter sets the busy state, computes on a
 * worker and lands its result when the test runs the dispatcher, so a test can act between start
 * and finish. Filters with parameters first go through a scripted dialog, whose answer callback
 * stands in for the user while the dialog is open. Most expected pixels come from simple
 * arithmetic on a known fill or from running the filter operation on a separate copy. Other tests
 * cover recent items, labels, value ranges and undo inside a selection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/JsonWriter.h"
#include "filter/FilterOps.h"
#include "filter/FilterRows.h"
#include "filter/Lut3D.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/documents/ScriptedFileHost.h"
#include "shell/filters/FilterLivePreview.h"
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/filters/FilterRowCommands.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/main/AiBusyState.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/plugins/PluginFolder.h"
#include "shell/plugins/PluginManager.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo::test {
namespace {

// The three colour values differ, so a filter that mixes up channels gives a visibly wrong result.
// Inverting gives 165, 135, 105, and swapping red and blue gives 150, 120, 90.
constexpr Rgba Ground{90, 120, 150, 255};

// A flat 96 x 64 document whose only layer is filled with Ground, under a
// view model with a dialog host that records its message dialogs.
class MainViewModelFiltersTest : public ToolsViewModelTest {
protected:
    // Also called by hand from a test that needs a new document for each case, so it must replace
    // the view model and the engine completely.
    void SetUp() override {
        vm_ = MakeViewModel();
        vm_->Context().SetFileCommandHost(&host_);
        service_ = OpenDocument(*vm_);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 96; ++x) L().SetPixel(x, y, Ground);
        // Opening the document may leave a status text. Clearing it lets later checks for an empty
        // status mean that the filter said nothing.
        vm_->SetStatusMessage("");
    }
    // The active layer is looked up on each call and not kept, so after a test selects or adds
    // another layer this refers to that one.
    Layer& L() const { return *service_->Engine().GetDocument().ActiveLayerRef(); }
    const auto& Hist() const { return service_->Engine().GetDocument().History; }

    // Runs the command as the menu does and waits for its end.
    void Apply(const std::string& id) {
        // Used for refused, failing and blank ids too, which therefore have to be accepted by the
        // command, end without a faulted task and leave the window idle. The ASSERT checks return
        // from this helper alone; the calling test goes on.
        ICommand& command = vm_->Features().FiltersFeature().ApplyFilterCommand();
        ASSERT_TRUE(command.CanExecute(CommandParameter(id)));
        Task<> run = vm_->Features().FiltersFeature().ApplyFilterCommand().ExecuteAsync(CommandParameter(id));
        // The worker's result comes back through the dispatcher, so the queue has to be run for
        // the task to finish.
        ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
        EXPECT_FALSE(run.IsFaulted());
        EXPECT_FALSE(vm_->Features().AiBusy().IsAiBusy());
        EXPECT_EQ(vm_->Features().AiBusy().AiBusyLabel(), "");
        EXPECT_TRUE(command.CanExecute(CommandParameter(id)));
    }

    // Declared before the view model, which holds a pointer to it, so that it is destroyed after
    // it.
    ScriptedFileHost host_;
    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> service_;
};

TEST_F(MainViewModelFiltersTest, AFilterRunsOffTheUiThreadAsOneUndoableEntry) {
    // A copy of the bytes, because the filter changes the layer they are taken from.
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    const int32_t entries = Hist().EntryCount();
    ICommand& command = vm_->Features().FiltersFeature().ApplyFilterCommand();
    // The task is started but the dispatcher is not run yet, so the checks that follow see the
    // state while the filter is under way.
    Task<> run =
        vm_->Features().FiltersFeature().ApplyFilterCommand().ExecuteAsync(CommandParameter(std::string("invert")));
    // Until the worker is back the window is busy, the command refuses a
    // second filter, and nothing is reported yet.
    EXPECT_TRUE(vm_->Features().AiBusy().IsAiBusy());
    EXPECT_FALSE(vm_->Features().AiBusy().IsBusyOperationCancellable());
    // The escaped bytes are the UTF-8 form of the ellipsis character.
    EXPECT_EQ(vm_->Features().AiBusy().AiBusyLabel(), "Applying Invert Colors\xE2\x80\xA6");
    EXPECT_FALSE(command.CanExecute(CommandParameter(std::string("grayscale"))));
    EXPECT_EQ(vm_->StatusMessage(), "");
    ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
    EXPECT_FALSE(vm_->Features().AiBusy().IsAiBusy());
    EXPECT_TRUE(command.CanExecute(CommandParameter(std::string("grayscale"))));

    EXPECT_EQ(vm_->StatusMessage(), "Applied filter: Invert Colors");
    // 255 minus 90, 120 and 150 gives 165, 135 and 105; alpha is not inverted.
    EXPECT_EQ(L().GetPixel(10, 10), (Rgba{165, 135, 105, 255}));
    ASSERT_EQ(Hist().EntryCount(), entries + 1);
    // Entries are numbered from zero, so the old count is the index of the new one. The history
    // names the filter by its id, unlike the status line.
    EXPECT_EQ(Hist().EntryDescription(entries), "Filter: invert");
    EXPECT_TRUE(host_.Messages.empty());
    vm_->Features().HistoryFeature().Undo();
    EXPECT_EQ(L().Pixels.Bytes(), before);
}

TEST_F(MainViewModelFiltersTest, AnEditWhileTheFilterRunsWinsAndTheFilterChangesNothing) {
    const int32_t entries = Hist().EntryCount();
    Task<> run =
        vm_->Features().FiltersFeature().ApplyFilterCommand().ExecuteAsync(CommandParameter(std::string("invert")));
    // Asserted because the edit below is of interest only if it falls within the run.
    ASSERT_TRUE(vm_->Features().AiBusy().IsAiBusy());
    // The worker filters its own copy; the layer is painted meanwhile.
    L().SetPixel(3, 3, Rgba{1, 2, 3, 255});
    // The edit is complete before the dispatcher runs again, so the filter's result can arrive
    // only after it.
    L().MarkContentChanged();
    ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
    EXPECT_FALSE(vm_->Features().AiBusy().IsAiBusy());
    EXPECT_EQ(vm_->StatusMessage(), "Filter failed: The layer changed while the filter ran");
    EXPECT_EQ(L().GetPixel(3, 3), (Rgba{1, 2, 3, 255}));
    // A pixel the edit did not touch is also as before: the result is dropped whole and not merged
    // around the edit.
    EXPECT_EQ(L().GetPixel(10, 10), Ground);
    EXPECT_EQ(Hist().EntryCount(), entries);
    // A run whose result was dropped does not count as a recent filter.
    EXPECT_TRUE(vm_->Features().FiltersFeature().RecentFilters().empty());
}

// A plugin's filter that never returns is stopped by the busy state's
// Cancel: the layer and its history stay as they were, and the plugin is not
// taken for a crash, so it runs (and is stopped) again.
TEST_F(MainViewModelFiltersTest, AHungPluginFilterIsStoppedByTheBusyStatesCancel) {
    PluginFolder folder;
    folder.Add("hang", "hang");
    ASSERT_EQ(PluginManager::LoadFromDirectory(folder.Text()).Filters, std::vector<std::string>{"test.filter.hang"});
    // Plugins are registered for the whole process, so they must be unloaded even when an ASSERT
    // leaves the test early. Being declared after the folder, this runs before the folder object
    // is destroyed.
    struct Unload {
        ~Unload() { PluginManager::UnloadAll(); }
    } unload;
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    const int32_t entries = Hist().EntryCount();
    AiBusyState& busy = vm_->Features().AiBusy();
    // The second round shows that a cancelled plugin is still available.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Task<> task = vm_->Features().FiltersFeature().ApplyFilterCommand().ExecuteAsync(
            CommandParameter(std::string("test.filter.hang")));
        ASSERT_TRUE(busy.IsAiBusy());
        EXPECT_TRUE(busy.IsBusyOperationCancellable());
        // The helper is running the plugin by now.
        EXPECT_FALSE(ui_.RunUntil([&] { return task.IsCompleted(); }, std::chrono::milliseconds(300)));
        // Called after the wait above has shown that the filter does not end by itself.
        busy.CancelBusyOperation();
        // The 20 seconds are an upper limit; the wait ends as soon as the task does.
        ASSERT_TRUE(ui_.RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(20)));
        EXPECT_FALSE(busy.IsAiBusy());
        EXPECT_EQ(vm_->StatusMessage(), "Hanging Filter cancelled");
        EXPECT_EQ(L().Pixels.Bytes(), before);
        EXPECT_EQ(Hist().EntryCount(), entries);
    }
    // A built-in filter offers no cancel: it ends on its own.
    Task<> invert =
        vm_->Features().FiltersFeature().ApplyFilterCommand().ExecuteAsync(CommandParameter(std::string("invert")));
    // Whether cancelling is offered depends on the filter being run, so it must not carry over
    // from the plugin runs before.
    EXPECT_FALSE(busy.IsBusyOperationCancellable());
    // Waited for so that no worker is left running when the fixture is taken down.
    ASSERT_TRUE(ui_.RunUntil([&] { return invert.IsCompleted(); }));
}

TEST_F(MainViewModelFiltersTest, RefusalsNameTheReasonAndLeaveTheLayerAlone) {
    // Each case prepares the document so that the filter is refused, and gives the exact status
    // text and message dialog expected.
    struct Case {
        const char* Name;
        std::function<void(Layer&, EngineService&)> Arrange;
        const char* Status;
        const char* Message;  // the message dialog, or none
    };
    const Case cases[] = {
        {"locked", [](Layer& layer, EngineService&) { layer.Locked = true; },
         "Cannot apply filter: Active layer is locked.",
         "Layer Locked: The active layer is locked and cannot be modified.\n"
         "Please unlock the layer before applying filters."},
        {"text layer", [](Layer&, EngineService& service) { service.SetActiveLayer(service.AddTextLayer("Caption")); },
         "Cannot apply filter: Active layer is not an editable raster layer.",
         "Invalid Layer Type: Filters can only be applied to raster pixel layers.\n"
         "Please rasterize or select a raster layer first."},
    };
    for (const Case& c : cases) {
        // A fresh document is needed per case, since the one before may have a locked layer or an
        // added text layer.
        SetUp();
        // The host is not renewed by SetUp, so messages from the previous case would still be
        // listed.
        host_.Messages.clear();
        if (c.Arrange) c.Arrange(L(), *service_);
        const std::string id = c.Arrange ? "invert" : c.Name;
        // Taken after the arranging step, because that may change the active layer and the history
        // itself. In the text layer case this reads the text layer.
        const std::vector<uint8_t> before = L().Pixels.Bytes();
        const int32_t entries = Hist().EntryCount();
        // The helper also requires the command to be enabled, so a refusal is decided inside the
        // run and not by disabling the menu item.
        Apply(id);
        EXPECT_EQ(vm_->StatusMessage(), c.Status) << c.Name;
        if (c.Message) {
            EXPECT_EQ(host_.Messages, std::vector<std::string>{c.Message}) << c.Name;
        } else {
            EXPECT_TRUE(host_.Messages.empty()) << c.Name;
        }
        EXPECT_EQ(L().Pixels.Bytes(), before) << c.Name;
        EXPECT_EQ(Hist().EntryCount(), entries) << c.Name;
        // A refused filter is not remembered.
        EXPECT_FALSE(vm_->Features().FiltersFeature().HasRecentFilters()) << c.Name;
    }
}

TEST_F(MainViewModelFiltersTest, AFailingFilterIsReportedAndNotRemembered) {
    const int32_t entries = Hist().EntryCount();
    // An unknown id gets as far as the run and is reported there, with the id repeated as it was
    // given.
    Apply("no_such_filter");
    EXPECT_EQ(vm_->StatusMessage(), "Filter failed: Unknown filter: no_such_filter");
    EXPECT_EQ(Hist().EntryCount(), entries);
    EXPECT_FALSE(vm_->Features().FiltersFeature().HasRecentFilters());
    // A blank id starts nothing and says nothing.
    Apply("  ");
    // The earlier text still stands, which shows that the blank id did not write a status of its
    // own.
    EXPECT_EQ(vm_->StatusMessage(), "Filter failed: Unknown filter: no_such_filter");
}

TEST_F(MainViewModelFiltersTest, WithoutADocumentNothingRuns) {
    // Built without an engine manager, so there is no active document at all.
    auto bare = std::make_unique<MainViewModel>(i18n_);
    Task<> run =
        bare->Features().FiltersFeature().ApplyFilterCommand().ExecuteAsync(CommandParameter(std::string("invert")));
    ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
    EXPECT_EQ(bare->StatusMessage(), "No open document");
    EXPECT_FALSE(bare->Features().AiBusy().IsAiBusy());
}

TEST_F(MainViewModelFiltersTest, StatusTextsFollowTheLanguage) {
    language_.Show("tr");
    Apply("invert");
    EXPECT_EQ(vm_->StatusMessage(), "Filtre uygulandı: Renkleri Ters Çevir")
        << "the filter's name follows the language too";
    Apply("no_such_filter");
    // The sentence around the error is translated, while the reason from the filter code stays as
    // it is.
    EXPECT_EQ(vm_->StatusMessage(), "Filtre başarısız: Unknown filter: no_such_filter");
}

TEST_F(MainViewModelFiltersTest, RecentFiltersKeepTheLastThreeWithTheirCommands) {
    // The newest comes first and a repeated id moves up instead of appearing twice. After the
    // second invert the list is invert, sepia; grayscale and emboss then go in front, which pushes
    // sepia out as the fourth.
    for (const char* id : {"invert", "sepia", "invert", "grayscale", "emboss"})
        vm_->Features().FiltersFeature().RecordRecentFilter(id);
    // A blank id is ignored and does not push out a real entry.
    vm_->Features().FiltersFeature().RecordRecentFilter(" ");
    std::vector<std::string> ids;
    for (const RecentFilterItem& item : vm_->Features().FiltersFeature().RecentFilters()) ids.push_back(item.Id);
    EXPECT_EQ(ids, (std::vector<std::string>{"emboss", "grayscale", "invert"}));
    // Named as the menus and the status line name the filter, in the user's
    // language, and again when it changes (the catalogue's English names
    // showed in every language).
    EXPECT_EQ(vm_->Features().FiltersFeature().RecentFilters()[2].DisplayName, "Invert Colors");
    language_.Show("tr");
    EXPECT_EQ(vm_->Features().FiltersFeature().RecentFilters()[2].DisplayName, "Renkleri Ters Çevir");
    language_.Show("en");
    // Addresses are compared, so the item must refer to the very command the menu uses and not to
    // one that merely behaves alike.
    EXPECT_EQ(vm_->Features().FiltersFeature().RecentFilters()[2].Command,
              &vm_->Features().FiltersFeature().ApplyFilterCommand());
    EXPECT_EQ(vm_->Features().FiltersFeature().RecentFilters()[2].CommandParameter, "invert");

    // Each id goes back to the command that opens it.
    vm_->Features().FiltersFeature().RecordRecentFilter("shear");
    // Recorded last, so the border filter is at index 0 and the distort filter at index 1.
    vm_->Features().FiltersFeature().RecordRecentFilter("wood_frame");
    EXPECT_EQ(vm_->Features().FiltersFeature().RecentFilters()[0].Command,
              &vm_->Features().FiltersFeature().OpenBorderFilterDialogCommand());
    EXPECT_EQ(vm_->Features().FiltersFeature().RecentFilters()[1].Command,
              &vm_->Features().FiltersFeature().OpenDistortFilterDialogCommand());

    // A successful run puts its filter first, once.
    Apply("grayscale");
    EXPECT_EQ(vm_->StatusMessage(), "Applied filter: Grayscale");
    ids.clear();
    for (const RecentFilterItem& item : vm_->Features().FiltersFeature().RecentFilters()) ids.push_back(item.Id);
    // The two ids recorded above had pushed grayscale out, leaving wood_frame, shear, emboss.
    // Running it brings it back to the front, and emboss drops off the end.
    EXPECT_EQ(ids, (std::vector<std::string>{"grayscale", "wood_frame", "shear"}));
    EXPECT_TRUE(vm_->Features().FiltersFeature().HasRecentFilters());
}

// While a parameter dialog is open the layer previews its values, a burst
// of changes rendering once, and nothing enters the history; Cancel gives
// the layer its own bytes back, and the preview switch shows them too.
TEST_F(MainViewModelFiltersTest, AParameterDialogPreviewsItsValuesOnTheLayerUntilItCloses) {
    ScriptedApplicationDialogs dialogs;
    vm_->Context().SetApplicationDialogHost(&dialogs);
    // The right half becomes nearly white. On a flat layer a blur would change nothing and the
    // preview could not be seen.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 48; x < 96; ++x) L().SetPixel(x, y, Rgba{250, 250, 250, 255});
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    const int32_t entries = Hist().EntryCount();
    // The reference is computed from the original pixels for every radius. A preview that blurred
    // the previous preview again, radius 6 on top of radius 2, would not match it.
    const auto blurred = [&](float radius) {
        auto expected = Layer::WithPixels("expected", 96, 64, before, LayerType::Raster);
        FilterOps::ApplyGaussianBlur(*expected, radius);
        return expected->Pixels.Bytes();
    };
    // The frames are made on a worker and land through the dispatcher.
    const auto shows = [&](const std::vector<uint8_t>& pixels) {
        return ui_.RunUntil([&] { return L().Pixels.Bytes() == pixels; });
    };
    // The callback runs while the dialog counts as open, inside the Apply call further down.
    dialogs.FilterAnswer = [&](FilterParametersDialogViewModel& dialog) {
        EXPECT_TRUE(shows(blurred(2))) << "the defaults show as the dialog opens";
        dialog.SetValue(0, 5);
        // Two changes in a row, of which the last value is the one that has to be rendered.
        dialog.SetValue(0, 6);
        // This runs work that is already due but does not move the clock, so the delayed render is
        // still waiting.
        ui_.RunPending();
        EXPECT_EQ(L().Pixels.Bytes(), blurred(2)) << "a slider's run renders after it stops";
        // Time in this dispatcher moves when told to, so the delay passes without a real wait.
        ui_.AdvanceBy(FilterLivePreview::SliderDebounce);
        EXPECT_TRUE(shows(blurred(6)));
        dialog.SetPreviewEnabled(false);
        // Checked without running the dispatcher: switching the preview off puts the original
        // bytes back at once.
        EXPECT_EQ(L().Pixels.Bytes(), before);
        dialog.SetPreviewEnabled(true);
        // Switching it on again shows radius 6, so the chosen value was kept while the preview was
        // off.
        EXPECT_TRUE(shows(blurred(6)));
        EXPECT_EQ(Hist().EntryCount(), entries);
        dialog.CancelCommand().Execute({});
    };
    Apply("gaussian_blur");
    EXPECT_EQ(L().Pixels.Bytes(), before);
    EXPECT_EQ(Hist().EntryCount(), entries);
}

// A filter whose row asks for parameters opens their dialog; OK applies the
// chosen values as one history entry, Cancel changes nothing.
TEST_F(MainViewModelFiltersTest, AParameterDialogAppliesItsValuesOnceAndCancelChangesNothing) {
    ScriptedApplicationDialogs dialogs;
    vm_->Context().SetApplicationDialogHost(&dialogs);
    // A sharp edge, so that a blur shows.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 48; x < 96; ++x) L().SetPixel(x, y, Rgba{250, 250, 250, 255});
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    const int32_t entries = Hist().EntryCount();

    // The value is changed before cancelling, so the checks below also show that a changed value
    // is thrown away.
    dialogs.FilterAnswer = [](FilterParametersDialogViewModel& dialog) {
        EXPECT_EQ(dialog.Row().Id, "gaussian_blur");
        EXPECT_EQ(dialog.Value(0), 2) << "the row's default";
        dialog.SetValue(0, 7);
        dialog.CancelCommand().Execute({});
    };
    Apply("gaussian_blur");
    // The scripted host keeps the dialog's model after closing, which allows its outcome to be
    // read here.
    ASSERT_NE(dialogs.FilterParameters, nullptr);
    EXPECT_FALSE(dialogs.FilterParameters->WasApplied());
    // Cancelling reports nothing; the status is still the empty text left by SetUp.
    EXPECT_EQ(vm_->StatusMessage(), "");
    EXPECT_EQ(L().Pixels.Bytes(), before);
    EXPECT_EQ(Hist().EntryCount(), entries);
    EXPECT_EQ(vm_->Features().FiltersFeature().RecentFilters().at(0).Id, "gaussian_blur")
        << "an opened dialog counts as recent";

    bool closed = false;
    dialogs.FilterAnswer = [&](FilterParametersDialogViewModel& dialog) {
        // Subscribed for the length of the callback, so the close request must be raised while the
        // apply command executes.
        ScopedSubscription closing(dialog.RequestClose, [&] { closed = true; });
        dialog.SetValue(0, 4);
        // The value is written as a whole number, and the object holds the radius alone.
        EXPECT_EQ(ToJsonText(dialog.Parameters()), R"({"radius":4})");
        dialog.ApplyCommand().Execute({});
    };
    Apply("gaussian_blur");
    EXPECT_TRUE(closed);
    EXPECT_EQ(vm_->StatusMessage(), "Applied filter: Gaussian Blur");
    // One entry for the whole dialog, even though previews may have been drawn on the layer
    // meanwhile.
    ASSERT_EQ(Hist().EntryCount(), entries + 1);
    EXPECT_EQ(Hist().EntryDescription(entries), "Filter: gaussian_blur");
    // The radius chosen, not the default: the same blur at radius 4.
    auto expected = Layer::WithPixels("expected", 96, 64, before, LayerType::Raster);
    // The blur starts from the original bytes, so this would fail if the filter had been run on
    // top of its own preview.
    FilterOps::ApplyGaussianBlur(*expected, 4);
    EXPECT_EQ(L().Pixels.Bytes(), expected->Pixels.Bytes());
    vm_->Features().HistoryFeature().Undo();
    EXPECT_EQ(L().Pixels.Bytes(), before);

    // Brightness & Contrast does nothing at its defaults, so it asks too: the
    // brightness chosen there lightens the layer.
    dialogs.FilterAnswer = [](FilterParametersDialogViewModel& dialog) {
        EXPECT_EQ(dialog.Row().Id, "brightness_contrast");
        dialog.SetValue(1, 60);
        dialog.ApplyCommand().Execute({});
    };
    Apply("brightness_contrast");
    EXPECT_EQ(vm_->StatusMessage(), "Applied filter: Brightness & Contrast");
    // Still one more than at the start: the blur was undone, and the new entry takes its place in
    // the history.
    ASSERT_EQ(Hist().EntryCount(), entries + 1);
    // The index is that of the red byte at x 10, y 10: ten rows of 96 pixels plus ten is pixel
    // 970, times four bytes is 3880. Its value there was 90.
    EXPECT_GT(L().GetPixel(10, 10)[0], before[4 * (10 * 96 + 10)]) << "lighter than before";
    vm_->Features().HistoryFeature().Undo();
    EXPECT_EQ(L().Pixels.Bytes(), before);

    // Without a host the dialog says what it lacks and nothing runs.
    vm_->Context().SetApplicationDialogHost(nullptr);
    Apply("oil_paint");
    EXPECT_EQ(vm_->StatusMessage(), "Oil Paint needs a dialog host in this environment");
    EXPECT_EQ(L().Pixels.Bytes(), before);
}

// The window going while a parameter dialog is open: when the dialog then
// closes, even with OK, the layer has its own bytes back and nothing runs.
TEST_F(MainViewModelFiltersTest, ADialogThatOutlivesTheWindowLeavesNoPreviewPixels) {
    ScriptedApplicationDialogs dialogs;
    // With this source set, the dialog stays open until the test sets a result, so that other
    // things can happen in between.
    dialogs.FilterClosing = std::make_shared<TaskSource<bool>>();
    vm_->Context().SetApplicationDialogHost(&dialogs);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 48; x < 96; ++x) L().SetPixel(x, y, Rgba{250, 250, 250, 255});
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    const int32_t entries = Hist().EntryCount();
    // The task is left pending on purpose: the dialog is open, and the command is waiting for it
    // to close.
    Task<> run = vm_->Features().FiltersFeature().ApplyFilterCommand().ExecuteAsync(
        CommandParameter(std::string("gaussian_blur")));
    ASSERT_NE(dialogs.FilterParameters, nullptr);
    // Makes sure that there are preview pixels on the layer to be taken back.
    ASSERT_TRUE(ui_.RunUntil([&] { return L().Pixels.Bytes() != before; })) << "the preview shows";
    vm_->Detach();
    // A new value and an OK arriving after the detach must neither draw a preview nor start the
    // filter.
    dialogs.FilterParameters->SetValue(0, 9);
    dialogs.FilterParameters->ApplyCommand().Execute({});
    // The dialog closes as accepted, the case most likely to start the filter if the detach were
    // not taken into account.
    dialogs.FilterClosing->SetResult(true);
    ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
    EXPECT_EQ(L().Pixels.Bytes(), before);
    EXPECT_EQ(Hist().EntryCount(), entries);
}

TEST_F(MainViewModelFiltersTest, DialogValuesStayInTheirRowsRange) {
    // The dialog model is built from the filter's row alone, with no document or window needed.
    FilterParametersDialogViewModel model(*FilterRows::Find("shear"));
    ASSERT_EQ(model.Count(), 2u);
    std::vector<size_t> changed;
    // Collects the index from each change event, so calls that change nothing can be told apart at
    // the end.
    ScopedSubscription follow(model.ValueChanged, [&](size_t index) { changed.push_back(index); });
    model.SetValue(0, 5000);
    // A value above the range is brought down to the highest one allowed.
    EXPECT_EQ(model.Value(0), 1000);
    model.SetValue(0, 12.6);
    // 12.6 rounds to 13 and is not cut off to 12.
    EXPECT_EQ(model.Value(0), 13) << "an integer parameter is whole";
    // Neither a value that is not a number nor one equal to the current value changes anything or
    // raises an event.
    model.SetValue(0, std::nan(""));
    model.SetValue(0, 13);
    EXPECT_EQ(model.Value(0), 13);
    model.SetValue(1, 0.2);
    // The second parameter is a yes or no held as a number, and 0.2 rounds to 0, meaning no.
    EXPECT_EQ(model.Value(1), 0);
    // Two events for the first parameter, from 5000 and 12.6, and one for the second; the other
    // two calls raised none.
    EXPECT_EQ(changed, (std::vector<size_t>{0, 0, 1}));
    EXPECT_EQ(ToJsonText(model.Parameters()), R"({"amount":13,"horizontal":false})");
}

// The border and distort commands open their own dialogs over the active
// layer, in the current colours, and remember the id as a recent filter.
TEST_F(MainViewModelFiltersTest, BorderAndDistortFiltersOpenTheirDialogFromTheirCommands) {
    ScriptedApplicationDialogs dialogs;
    vm_->Context().SetApplicationDialogHost(&dialogs);
    // The low three bytes are red, green and blue, and the border dialog is expected to open with
    // this colour.
    vm_->Features().ColorsFeature().SetBrushColor(0xFF102030u);
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    const int32_t entries = Hist().EntryCount();
    dialogs.BorderAnswer = [](BorderFilterDialogViewModel& dialog) { dialog.ApplyCommand().Execute({}); };
    FiltersViewModel& filters = vm_->Features().FiltersFeature();
    // The id is given in mixed case to show that the command finds the row whatever the case.
    filters.OpenBorderFilterDialogCommand().Execute(CommandParameter(std::string("Wood_Frame")));
    ASSERT_TRUE(dialogs.Border);
    EXPECT_EQ(dialogs.Border->SelectedType().Id, "wood_frame");
    EXPECT_EQ(dialogs.Border->PrimaryColor(), 0xFF102030u);
    EXPECT_EQ(Hist().EntryCount(), entries + 1);
    // The entry count alone would not show that the border was really drawn, so the pixels are
    // compared as well.
    EXPECT_NE(L().Pixels.Bytes(), before);
    EXPECT_EQ(filters.RecentFilters().at(0).Command, &filters.OpenBorderFilterDialogCommand());

    // Closed without Apply: the layer keeps what it had.
    const std::vector<uint8_t> bordered = L().Pixels.Bytes();
    // The amount is changed but not applied, so whatever the dialog drew for it must be gone after
    // it closes.
    dialogs.DistortAnswer = [](DistortFilterDialogViewModel& dialog) { dialog.SetAmount(20); };
    filters.OpenDistortFilterDialogCommand().Execute(CommandParameter(std::string("shear")));
    ASSERT_TRUE(dialogs.Distort);
    EXPECT_EQ(dialogs.Distort->FilterId(), "shear");
    EXPECT_EQ(L().Pixels.Bytes(), bordered);
    EXPECT_EQ(Hist().EntryCount(), entries + 1);
    EXPECT_EQ(filters.RecentFilters().at(0).Command, &filters.OpenDistortFilterDialogCommand());

    // A locked layer: the distort dialog does not open, the border one draws on a new layer.
    MutableEngine(service_).MutableDocument().ActiveLayerRef()->Locked = true;
    // The model from the shear dialog is still held here and would otherwise pass for a newly
    // opened one.
    dialogs.Distort.reset();
    filters.OpenDistortFilterDialogCommand().Execute(CommandParameter(std::string("melt")));
    EXPECT_FALSE(dialogs.Distort);
    // The notice stands while the dialog is up; after OK the status says
    // the border was applied.
    std::string shownWithTheDialog;
    // The text is captured inside the callback because applying the border replaces it.
    dialogs.BorderAnswer = [&](BorderFilterDialogViewModel& dialog) {
        shownWithTheDialog = vm_->StatusMessage();
        dialog.ApplyCommand().Execute({});
    };
    filters.OpenBorderFilterDialogCommand().Execute(CommandParameter(std::string("border")));
    EXPECT_EQ(shownWithTheDialog, "Active layer is locked; border will be created on a new layer.");
    EXPECT_EQ(vm_->StatusMessage(), "Applied filter: Solid Border");
    // The locked layer and the one new layer that received the border.
    EXPECT_EQ(service_->Engine().GetDocument().Layers.size(), 2u);
    // The scripted dialogs end with this test, before the fixture's view model does, so the
    // pointer to them is taken back first.
    vm_->Context().SetApplicationDialogHost(nullptr);
}

// Color Range starts from the foreground colour and leaves its selection on
// OK; Color Lookup runs the confirmed table as one filter entry; HDR Toning
// keeps its settings for the next opening and says that the image is as it
// was.
TEST_F(MainViewModelFiltersTest, ColorRangeLookupAndHdrToningCommandsOpenTheirDialogs) {
    ScriptedApplicationDialogs dialogs;
    vm_->Context().SetApplicationDialogHost(&dialogs);
    FiltersViewModel& filters = vm_->Features().FiltersFeature();
    // In hexadecimal 5A, 78 and 96 are 90, 120 and 150, the colour the layer is filled with, so
    // the range is centred on it.
    vm_->Features().ColorsFeature().SetBrushColor(0xFF5A7896u);
    dialogs.ColorRangeAnswer = [](ColorRangeDialogViewModel& dialog) { dialog.ApplyCommand().Execute({}); };
    filters.OpenColorRangeCommand().Execute({});
    ASSERT_TRUE(dialogs.ColorRange);
    EXPECT_EQ(dialogs.ColorRange->Hex(), "#5A7896");
    ASSERT_NE(service_->GetSelectionMask(), nullptr);
    EXPECT_EQ((*service_->GetSelectionMask())[0], 255) << "the flat layer is within the range";

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zamo-filters-test-swap.cube";
    // The stream is a temporary and closes at the end of this statement, so the table is on disk
    // before the dialog reads it. In this format red varies fastest: the second row is the output
    // for pure red and holds 0 0 1, which is blue.
    std::ofstream(file) << "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";
    // Color Range left a selection behind, and the lookup would be confined to it.
    MutableEngine(service_).Selection().ClearSelection();
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    const int32_t entries = Hist().EntryCount();
    // This lambda is a coroutine, and its capture lives in the stored function object. That object
    // must therefore stay in place until the lookup has finished.
    dialogs.ColorLookupAnswer = [&file](ColorLookupDialogModel& dialog) -> Task<> {
        dialog.SetPath(file.string());
        // The second choice in the list is the tetrahedral method, the one the expected result
        // below is built with.
        dialog.SetInterpolationIndex(1);
        co_await dialog.ConfirmAsync();
    };
    Task<> lookup = filters.OpenColorLookupDialogCommand().ExecuteAsync({});
    ASSERT_TRUE(ui_.RunUntil([&] { return lookup.IsCompleted(); }));
    // Removed after the run is complete, since the file is read during it.
    std::filesystem::remove(file);
    EXPECT_EQ(Hist().EntryCount(), entries + 1);
    const std::optional<Lut3D> table =
        Lut3D::TryParseCube("LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n");
    ASSERT_TRUE(table);
    // The same table is applied to a copy of the original pixels, so the command is held to the
    // plain filter's result byte by byte.
    auto expected = Layer::WithPixels("expected", 96, 64, before, LayerType::Raster);
    const JsonValue parameters = ParseJson(ColorLookupOps::BuildParametersJson(*table, "tetrahedral", 1.0));
    FilterOps::ApplyFilterMasked(*expected, "color_lookup", {}, &parameters);
    EXPECT_EQ(L().Pixels.Bytes(), expected->Pixels.Bytes());
    EXPECT_EQ(L().GetPixel(0, 0), (Rgba{150, 120, 90, 255})) << "red and blue swapped";

    dialogs.HdrToningAnswer = [](HdrToningDialogViewModel& dialog) {
        dialog.SetSelectedPreset("High Contrast");
        dialog.Confirm();
    };
    Task<> hdr = filters.OpenHdrToningDialogCommand().ExecuteAsync({});
    ASSERT_TRUE(ui_.RunUntil([&] { return hdr.IsCompleted(); }));
    EXPECT_EQ(vm_->StatusMessage(), "HDR toning settings kept (High Contrast); the image is not changed.");
    // No entry is added for HDR toning; the one extra entry is still the color lookup.
    EXPECT_EQ(Hist().EntryCount(), entries + 1);
    dialogs.HdrToningAnswer = [](HdrToningDialogViewModel& dialog) {
        EXPECT_EQ(dialog.SelectedPreset(), "High Contrast") << "the next opening starts from the kept settings";
        // Cancelled, as this opening serves only to look at the kept preset.
        dialog.Cancel();
    };
    hdr = filters.OpenHdrToningDialogCommand().ExecuteAsync({});
    ASSERT_TRUE(ui_.RunUntil([&] { return hdr.IsCompleted(); }));
    vm_->Context().SetApplicationDialogHost(nullptr);
}

TEST(MainViewModelFilterLabels, NamesComeFromTheCatalogueIgnoringCase) {
    // This is the short catalogue label; the status line and the menus call the same filter Invert
    // Colors.
    EXPECT_EQ(FiltersViewModel::FilterLabelFor("INVERT"), "Invert");
    // An id missing from the catalogue is returned unchanged, so there is always something to
    // show.
    EXPECT_EQ(FiltersViewModel::FilterLabelFor("made_up"), "made_up");
    EXPECT_TRUE(FiltersViewModel::IsBorderFilterId("gold_frame"));
    // Unlike the label lookup, this test depends on case, so an id has to be in lower case before
    // it is asked about.
    EXPECT_FALSE(FiltersViewModel::IsBorderFilterId("Gold_Frame"));
    // The plain vignette is an ordinary filter; the border family has vignette_border instead.
    EXPECT_FALSE(FiltersViewModel::IsBorderFilterId("vignette"));
    // Gives the name of the command that opens or runs a filter: distort filters lead to their
    // dialog, and simple ones to the general command.
    EXPECT_EQ(FilterCommandName("melt"), "OpenDistortFilterDialogCommand");
    EXPECT_EQ(FilterCommandName("sepia"), "ApplyFilterCommand");
}

// The border and frame family is exactly the simple and decorative borders.
TEST(MainViewModelFilterLabels, TheBorderFamilyIsItsThirtyFilters) {
    const std::set<std::string> borders{"border",           "frame",
                                        "round_corners",    "shadow_border",
                                        "bevel_border",     "erode_border",
                                        "fade_border",      "stitch_border",
                                        "dashed_border",    "checker_border",
                                        "art_deco_border",  "celtic_border",
                                        "filmstrip_border", "floral_border",
                                        "gold_frame",       "greek_key_border",
                                        "halftone_border",  "irregular_border",
                                        "lace_border",      "marble_border",
                                        "metallic_border",  "nature_motif_border",
                                        "neon_border",      "ornate_corner_frame",
                                        "pearl_border",     "pinstripe_border",
                                        "polka_dot_border", "vignette_border",
                                        "wave_border",      "wood_frame"};
    // A set drops duplicates, so a name listed twice above would be noticed here.
    ASSERT_EQ(borders.size(), 30u);
    std::set<std::string> found;
    // Goes through all known filters instead of the list above, so a filter wrongly counted as a
    // border is found as well as one that is missing.
    for (const FilterRow& row : FilterRows::All())
        if (FiltersViewModel::IsBorderFilterId(row.Id)) found.emplace(row.Id);
    EXPECT_EQ(found, borders);
}

// An invert inside a selection, run from the menu as the user runs it, comes
// back exactly on undo and again on redo, whatever selection is active by
// then, for a hard and for a feathered selection.
TEST_F(MainViewModelFiltersTest, AnInvertInsideASelectionUndoesAndRedoesToItsOwnPixels) {
    // Both rounds use the same document, so the history of the first is still there in the second
    // and entries are looked up from the end.
    for (const bool feathered : {false, true}) {
        SCOPED_TRACE(feathered);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 96; ++x)
                L().SetPixel(
                    x, y,
                    Rgba{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 3), 77, static_cast<uint8_t>(128 + x)});
        // The pixels were written directly, so the layer is told that its content has changed
        // before the filter reads it.
        L().MarkContentChanged();
        Engine& engine = MutableEngine(service_);
        // The two pixels checked below are chosen for this rectangle: (20, 15) lies inside and
        // (70, 50) well outside.
        engine.Selection().CreateSelectionRect(10, 8, 40, 30, SelectionMode::Replace);
        // With a feather of 4 the inner pixel, 10 from the left edge and 7 from the top, is still
        // fully selected, so both rounds expect the same values.
        if (feathered) engine.Selection().SelectionFeather(4);
        const std::vector<uint8_t> before = L().Pixels.Bytes();
        Apply("invert");
        const std::vector<uint8_t> after = L().Pixels.Bytes();
        // Asserted because the next line takes the count minus one as an index.
        ASSERT_GT(Hist().EntryCount(), 0);
        EXPECT_EQ(Hist().EntryDescription(Hist().EntryCount() - 1), "Filter: invert");
        // Inside the selection the colour is flipped and alpha kept; outside nothing moves.
        EXPECT_EQ(L().GetPixel(20, 15), (Rgba{255 - 40, 255 - 45, 255 - 77, 148}));
        // This pixel keeps its starting values: 70 times 2, 50 times 3, the constant 77 and 128
        // plus 70.
        EXPECT_EQ(L().GetPixel(70, 50), (Rgba{140, 150, 77, 198}));
        // Another selection takes over before the undo. If undo or redo used the active selection,
        // the wrong area would be restored.
        engine.Selection().CreateSelectionRect(0, 0, 5, 5, SelectionMode::Replace);
        vm_->Features().HistoryFeature().Undo();
        EXPECT_EQ(L().Pixels.Bytes(), before);
        vm_->Features().HistoryFeature().Redo();
        EXPECT_EQ(L().Pixels.Bytes(), after);
        // A second undo shows that the redo left the entry fit to be undone again.
        vm_->Features().HistoryFeature().Undo();
        EXPECT_EQ(L().Pixels.Bytes(), before);
        // The next round should start without a selection left over from this one.
        engine.Selection().ClearSelection();
    }
}

}  // namespace
}  // namespace zamo::test
