/*
 * Drives the calibration dialog's model with a scripted benchmark, then opens the calibration and
 * pressure curve dialogs by command through a scripted host. In the first group a run parks on a
 * task source until the test completes it, and `ui_.RunPending()` then carries the outcome into
 * the model. The set points live in static `StrokeRealtimePolicy` state shared by the whole
 * process, so the first fixture resets it around each test. The command tests go through `vm_`
 * instead, and check its status message, its brush dynamics feature and the stored preferences.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/brush/PerformanceCalibrationDialogViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/startup/ScriptedApplicationDialogs.h"

namespace zamo::test {
namespace {

using Result = StrokeRealtimePolicy::BenchmarkResult;

// A benchmark the test drives: it reports through `progress` and ends when
// `finish` is given a result or `fail` a message.
struct ScriptedBenchmark {
    // Filled in when a run starts, so a test may call it only after starting the benchmark; before
    // that it is an empty function and calling it throws.
    std::function<void(double, std::string)> progress;
    // Wakes the parked run and carries no outcome: its bool is ignored. Set `result` or `failure`
    // first, because the coroutine reads them as soon as it resumes.
    TaskSource<bool> done;
    std::optional<Result> result;
    std::string failure;
    int runs = 0;

    PerformanceCalibrationDialogViewModel::Benchmark Function() {
        // The lambda is itself a coroutine and reaches `this` through its closure after the await
        // too, so both the closure and this struct must outlive a pending run.
        return [this](std::function<void(double, std::string)> report) -> Task<Result> {
            ++runs;
            progress = std::move(report);
            co_await done.GetTask();
            // Tested before `result`, so a failure wins if both are set. With neither set, the
            // line below would dereference an empty optional.
            if (!failure.empty()) throw std::runtime_error(failure);
            co_return *result;
        };
    }
};

class PerformanceCalibrationTest : public ::testing::Test {
protected:
    // Reset on both sides: SetUp guards against values left by earlier tests, TearDown keeps this
    // test's values from reaching later ones.
    void SetUp() override { ResetPolicy(); }
    void TearDown() override { ResetPolicy(); }
    static void ResetPolicy() {
        StrokeRealtimePolicy::SetConfiguredLargeCanvasPixels(std::nullopt);
        StrokeRealtimePolicy::SetConfiguredLargeLayerCount(std::nullopt);
        // Zero stands for "no baseline measured", which the dialog shows as a dash and the tier
        // "Not Profiled".
        StrokeRealtimePolicy::SetCalibratedBaselineCostMs(0);
    }

    ManualUiDispatcher ui_;
    ScriptedBenchmark bench_;
};

TEST_F(PerformanceCalibrationTest, AnUncalibratedPolicyShowsTheDefaults) {
    PerformanceCalibrationDialogViewModel model(ui_, {}, bench_.Function());
    EXPECT_EQ(model.BaselineMsText(), "\u2014");
    EXPECT_EQ(model.PerformanceTier(), "Not Profiled");
    EXPECT_EQ(model.PixelSetPointText(), "4.0 MP (4,000,000 px)");
    EXPECT_EQ(model.LayerSetPointText(), "16 layers");
    EXPECT_EQ(model.CustomPixelThreshold(), 4'000'000);
    EXPECT_EQ(model.CustomLayerThreshold(), 16);
    EXPECT_FALSE(model.IsRunning());
    // The policy is changed after the first model was built, so a second model is needed to show
    // that construction picks up the stored values. 12.345 is cut to one decimal, and 12,500,000
    // pixels become 12.5 MP.
    StrokeRealtimePolicy::SetCalibratedBaselineCostMs(12.345);
    StrokeRealtimePolicy::SetConfiguredLargeCanvasPixels(12'500'000);
    PerformanceCalibrationDialogViewModel calibrated(ui_, {}, bench_.Function());
    EXPECT_EQ(calibrated.BaselineMsText(), "12.3 ms / frame");
    EXPECT_EQ(calibrated.PixelSetPointText(), "12.5 MP (12,500,000 px)");
}

TEST_F(PerformanceCalibrationTest, ARunReportsItsProgressAndProposesTheSetPoints) {
    PerformanceCalibrationDialogViewModel model(ui_, {}, bench_.Function());
    model.RunBenchmarkCommand().Execute({});
    EXPECT_TRUE(model.IsRunning());
    EXPECT_EQ(model.ProgressPercentText(), "0%");
    EXPECT_EQ(model.StatusMessage(), "Starting benchmark...");
    // The disabled command is one guard; the direct call below goes around it and shows that the
    // model refuses a second run by itself.
    EXPECT_FALSE(model.RunBenchmarkCommand().CanExecute({}));
    model.RunBenchmarkAsync();  // a second run while one runs does nothing
    EXPECT_EQ(bench_.runs, 1);
    // Progress is a fraction, so 0.35 reads as 35%. The text is expected at once, without running
    // the dispatcher queue.
    bench_.progress(0.35, "Measuring 1280x720 canvas...");
    EXPECT_EQ(model.ProgressPercentText(), "35%");
    EXPECT_EQ(model.StatusMessage(), "Measuring 1280x720 canvas...");
    bench_.result = Result{8.25, 7'200'000, 24, "High Performance Workstation", "summary"};
    // Completing the source lets the coroutine go on; the model's final state is checked only
    // after the queue has been run.
    bench_.done.SetResult(true);
    ui_.RunPending();
    EXPECT_FALSE(model.IsRunning());
    EXPECT_TRUE(model.HasBenchmarkRun());
    EXPECT_EQ(model.StatusMessage(), "Benchmark completed successfully!");
    // 8.25 is exact in binary, so one decimal is a true tie, and it goes to the even digit: 8.2,
    // not 8.3.
    EXPECT_EQ(model.BaselineMsText(), "8.2 ms / frame");
    EXPECT_EQ(model.PerformanceTier(), "High Performance Workstation");
    EXPECT_EQ(model.PixelSetPointText(), "7.2 MP (7,200,000 px)");
    EXPECT_EQ(model.CustomPixelThreshold(), 7'200'000);
    EXPECT_EQ(model.CustomLayerThreshold(), 24);
    EXPECT_EQ(model.SummaryText(), "summary");
    // Editing the spin boxes afterwards changes only what Apply stores.
    model.SetCustomLayerThreshold(8);
    EXPECT_EQ(model.LayerSetPointText(), "24 layers");
}

TEST_F(PerformanceCalibrationTest, AFailedRunSaysWhyAndChangesNothingElse) {
    PerformanceCalibrationDialogViewModel model(ui_, {}, bench_.Function());
    model.RunBenchmarkAsync();
    bench_.failure = "no scratch engine";
    // A failing run is also released with `true`; the exception comes from the non-empty
    // `failure`, and its text ends up behind the "Benchmark error: " prefix.
    bench_.done.SetResult(true);
    ui_.RunPending();
    EXPECT_FALSE(model.IsRunning());
    EXPECT_EQ(model.StatusMessage(), "Benchmark error: no scratch engine");
    EXPECT_EQ(model.PerformanceTier(), "Not Profiled");
    EXPECT_FALSE(model.HasBenchmarkRun());
}

TEST_F(PerformanceCalibrationTest, ApplyStoresTheSetPointsAndCancelStoresNothing) {
    int applied = 0, closes = 0;
    PerformanceCalibrationDialogViewModel model(
        ui_, [&] { ++applied; }, bench_.Function());
    // Declared after the model and the counters, so it is destroyed first and unsubscribes while
    // they still exist.
    ScopedSubscription closing(model.RequestClose, [&] { ++closes; });
    model.SetCustomPixelThreshold(500'000);
    model.SetCustomLayerThreshold(0);
    // Cancel asks for closing but leaves the edited thresholds in the model, so the same model can
    // be applied next, which brings `closes` to 2 while `applied` becomes 1.
    model.CancelCommand().Execute({});
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(StrokeRealtimePolicy::ConfiguredLargeCanvasPixels(), std::nullopt);
    model.ApplyCommand().Execute({});
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(StrokeRealtimePolicy::ConfiguredLargeCanvasPixels(), 500'000);
    EXPECT_EQ(StrokeRealtimePolicy::ConfiguredLargeLayerCount(), std::nullopt);  // 0 restores the default
    // The configured count and the active one differ here: nothing is configured, so the active
    // count falls back to 16.
    EXPECT_EQ(StrokeRealtimePolicy::ActiveLargeLayerCount(), 16);
    EXPECT_EQ(StrokeRealtimePolicy::CalibratedBaselineCostMs(), 0);  // no baseline measured, none stored
}

class PerformanceCalibrationCommandTest : public FileCommandsTest {};

// Each command is tried first without a host, where it only reports a status message, and then
// with one, where the dialog is recorded.
TEST_F(PerformanceCalibrationCommandTest, TheCommandNeedsADialogHost) {
    ICommand* open = vm_->FindCommand("OpenPerformanceCalibrationDialogCommand");
    ASSERT_NE(open, nullptr);
    open->Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Performance calibration requires an active dialog host in this environment");
    ScriptedApplicationDialogs dialogs;
    // The host is handed over as a raw pointer to a local, while `vm_` belongs to the fixture and
    // outlives it. That is why the tests set it back to null before they end.
    vm_->Context().SetApplicationDialogHost(&dialogs);
    open->Execute({});
    ui_.RunPending();
    ASSERT_NE(dialogs.Shown, nullptr);
    EXPECT_EQ(dialogs.Shown->PerformanceTier(), "Not Profiled");
    vm_->Context().SetApplicationDialogHost(nullptr);
    ICommand* curve = vm_->FindCommand("OpenPressureCurveCommand");
    ASSERT_NE(curve, nullptr);
    curve->Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Pressure curve needs a dialog host in this environment.");
    vm_->Context().SetApplicationDialogHost(&dialogs);
    curve->Execute({});
    ui_.RunPending();
    EXPECT_EQ(dialogs.PressureCurves, 1);
    vm_->Context().SetApplicationDialogHost(nullptr);
}

TEST_F(PerformanceCalibrationCommandTest, AConfirmedPressureCurveIsKeptForTheNextStartAndOpensTheNextDialog) {
    ScriptedApplicationDialogs dialogs;
    vm_->Context().SetApplicationDialogHost(&dialogs);
    ICommand* open = vm_->FindCommand("OpenPressureCurveCommand");
    ASSERT_NE(open, nullptr);
    const PressureCurvePoint soft[] = {{0, 0}, {0.5, 0.2}, {1, 1}};
    // What the scripted host answers when the dialog is shown; an empty optional plays the part of
    // Cancel.
    dialogs.PressureCurveAnswer = PressureCurve::Create(soft);
    std::vector<std::string> changed;
    // The name arrives as a string_view, so it is copied into a string to stay valid after the
    // notification returns.
    const ScopedSubscription names(vm_->PropertyChanged, [&](std::string_view name) { changed.emplace_back(name); });
    open->Execute({});
    ui_.RunPending();
    EXPECT_FALSE(dialogs.PressureCurveStart) << "the first dialog starts linear";
    ASSERT_TRUE(vm_->Features().BrushDynamicsFeature().PenPressureCurve());
    EXPECT_EQ(vm_->Features().BrushDynamicsFeature().PenPressureCurve()->Points(),
              dialogs.PressureCurveAnswer->Points());
    EXPECT_NE(std::find(changed.begin(), changed.end(), "PenPressureCurve"), changed.end());
    // The preference is a flat list of x, y pairs, so three points are stored as six numbers.
    EXPECT_EQ(AppPreferencesStorage::Load().PressureCurvePoints, (std::vector<double>{0, 0, 0.5, 0.2, 1, 1}));

    // Cancelled: the curve in use stays, and the dialog started from it.
    dialogs.PressureCurveAnswer.reset();
    open->Execute({});
    ui_.RunPending();
    ASSERT_TRUE(dialogs.PressureCurveStart);
    EXPECT_EQ(dialogs.PressureCurveStart->Points(),
              vm_->Features().BrushDynamicsFeature().PenPressureCurve()->Points());
    EXPECT_EQ(dialogs.PressureCurves, 2);
    ASSERT_TRUE(vm_->Features().BrushDynamicsFeature().PenPressureCurve());

    // Points a hand edit broke are the linear response.
    AppPreferencesData broken = AppPreferencesStorage::Load();
    for (const std::vector<double>& points :
         {std::vector<double>{0, 0, 0.5}, std::vector<double>{0, 0, 2, 1}, std::vector<double>{0, 0, 1, 1}}) {
        // The lists fail in different ways: three numbers do not form pairs, and 2 lies outside
        // the 0 to 1 range. The last is well formed but is the straight line itself, which is also
        // held as no curve. In the first pass a curve is still in use, so that pass also shows
        // that restoring clears it.
        broken.PressureCurvePoints = points;
        ASSERT_TRUE(AppPreferencesStorage::Save(broken));
        vm_->PreferencesFile().RestoreAppPreferences();
        EXPECT_FALSE(vm_->Features().BrushDynamicsFeature().PenPressureCurve()) << points.size();
    }
    vm_->Context().SetApplicationDialogHost(nullptr);
}

}  // namespace
}  // namespace zamo::test
