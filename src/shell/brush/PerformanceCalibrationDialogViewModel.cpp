/*
 * Runs the stroke benchmark, turns its figures into display text and editable thresholds, and
 * hands the thresholds left in the fields to StrokeRealtimePolicy. The constructor fills the
 * fields from the policy's active values, a finished benchmark replaces them with measured ones,
 * and Apply reads back whatever the custom thresholds hold by then. Benchmark reports are posted
 * through the dispatcher, so the properties change there and not on the worker. A failed run
 * changes only the progress and the status message.
 */
#include "shell/brush/PerformanceCalibrationDialogViewModel.h"

#include <cmath>

#include <fmt/format.h>

#include "shell/i18n/I18nService.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace {

// "4,000,000": thousands separated by commas.
std::string Grouped(int64_t value) {
    // The sign is taken off first so that only digits are counted in threes.
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Working from the right keeps the positions still to come valid: "4000000" gets a comma at 4,
    // then at 1, giving "4,000,000". Stopping above 0 keeps "400" from starting with a comma.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

// The dispatcher is held by reference across the suspension, so it must outlive the run; the
// progress callback is taken by value and lives in the coroutine frame.
Task<StrokeRealtimePolicy::BenchmarkResult> MeasureOnWorker(IUiDispatcher& ui,
                                                            std::function<void(double, std::string)> progress) {
    // Reports cross to the user-interface thread as they come.
    auto sink = [&ui, progress](double fraction, std::string_view message) {
        // The message is copied into a string because the posted call runs later, when the text
        // behind the view may be gone.
        ui.Post([progress, fraction, text = std::string(message)] { progress(fraction, text); });
    };
    co_return co_await RunInBackground(ui, [sink] { return StrokeRealtimePolicy::RunHardwareBenchmark(sink); });
}

}  // namespace

PerformanceCalibrationDialogViewModel::PerformanceCalibrationDialogViewModel(IUiDispatcher& ui,
                                                                             std::function<void()> onApplied,
                                                                             Benchmark benchmark)
    : ui_(ui),
      onApplied_(std::move(onApplied)),
      benchmark_(std::move(benchmark)),
      run_([this] { return RunBenchmarkAsync(); }, [this] { return !IsRunning(); }),
      apply_([this] { Apply(); }),
      cancel_([this] { Cancel(); }) {
    // An empty function means no benchmark was given, so the hardware one is put in; benchmark_
    // can then be called without a check.
    if (!benchmark_)
        benchmark_ = [&ui](std::function<void(double, std::string)> progress) {
            return MeasureOnWorker(ui, std::move(progress));
        };
    // Zero, negative and not-a-number baselines all fail the comparison and become 0, which is
    // shown as a dash.
    const double baseline = StrokeRealtimePolicy::CalibratedBaselineCostMs();
    SetBaselineMs(baseline > 0 ? baseline : 0);
    SetBaselineMsText(FormatBaseline(BaselineMs()));
    ShowSetPoints(StrokeRealtimePolicy::ActiveLargeCanvasPixels(), StrokeRealtimePolicy::ActiveLargeLayerCount());
    // The editable thresholds start at the active set-points, so Apply without a benchmark run
    // writes those same numbers as configured ones.
    SetCustomPixelThreshold(PixelSetPoint());
    SetCustomLayerThreshold(LayerSetPoint());
}

std::string PerformanceCalibrationDialogViewModel::ProgressPercentText() const {
    // A value that is not finite has no integer form, so it counts as 0 before the cast. The
    // percent is cut, not rounded: 0.359 shows "35%".
    const double percent = std::isfinite(ProgressValue()) ? std::trunc(ProgressValue() * 100) : 0;
    return fmt::format("{}%", static_cast<int64_t>(percent));
}

// 12.34 gives "12.3 ms / frame"; zero or less gives a dash, meaning no baseline is known.
std::string PerformanceCalibrationDialogViewModel::FormatBaseline(double ms) {
    return ms > 0 ? fmt::format("{:.1f} ms / frame", ms) : std::string("\u2014");
}

// Gives both forms, so the rounding of the first hides nothing: 4000000 becomes "4.0 MP (4,000,000
// px)".
std::string PerformanceCalibrationDialogViewModel::FormatPixels(int64_t pixels) {
    return fmt::format("{:.1f} MP ({} px)", static_cast<double>(pixels) / 1'000'000.0, Grouped(pixels));
}

std::string PerformanceCalibrationDialogViewModel::FormatLayers(int32_t layers) {
    return fmt::format("{} layers", layers);
}

// Sets each number together with its text, since the text is a stored property that does not
// follow the number. The custom thresholds are left to the caller.
void PerformanceCalibrationDialogViewModel::ShowSetPoints(int64_t pixels, int32_t layers) {
    SetPixelSetPoint(pixels);
    SetPixelSetPointText(FormatPixels(pixels));
    SetLayerSetPoint(layers);
    SetLayerSetPointText(FormatLayers(layers));
}

Task<> PerformanceCalibrationDialogViewModel::RunBenchmarkAsync() {
    // The command has its own check, but a direct call reaches this method without it.
    if (IsRunning()) co_return;
    SetIsRunning(true);
    SetProgressValue(0);
    // The percent text is computed from ProgressValue and has no setter to announce it, so it is
    // raised by hand after each change of progress.
    OnPropertyChanged("ProgressPercentText");
    SetStatusMessage("Starting benchmark...");
    const std::shared_ptr<bool> alive = alive_;
    auto progress = [this, alive](double fraction, std::string message) {
        if (!*alive) return;
        SetProgressValue(fraction);
        OnPropertyChanged("ProgressPercentText");
        SetStatusMessage(message);
    };
    std::optional<StrokeRealtimePolicy::BenchmarkResult> result;
    std::string failure;
    // The benchmark task is awaited outside the try block (see Task.h).
    Task<StrokeRealtimePolicy::BenchmarkResult> running = benchmark_(progress);
    // The wait is on a separate signal that is set whether the benchmark succeeded or failed, so a
    // failure does not throw here and can be examined below.
    TaskSource<bool> settled;
    running.OnCompleted([settled]() mutable { settled.SetResult(true); });
    co_await settled.GetTask();
    if (!*alive) co_return;
    if (running.IsFaulted()) {
        try {
            std::rethrow_exception(running.Error());
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown error";
        }
    } else {
        result = running.Result();
    }
    if (result) {
        SetBaselineMs(result->BaselineCostMs);
        SetBaselineMsText(FormatBaseline(result->BaselineCostMs));
        SetPerformanceTier(result->PerformanceTier);
        ShowSetPoints(result->PixelSetPoint, result->LayerSetPoint);
        // Measured set-points also replace the editable thresholds, including numbers the user
        // typed before the run.
        SetCustomPixelThreshold(result->PixelSetPoint);
        SetCustomLayerThreshold(result->LayerSetPoint);
        SetSummaryText(result->Summary);
        SetHasBenchmarkRun(true);
        SetStatusMessage("Benchmark completed successfully!");
    } else {
        SetStatusMessage(I18n::T("Code.Status.BenchmarkError0", failure));
    }
    SetIsRunning(false);
    OnPropertyChanged("ProgressPercentText");
}

void PerformanceCalibrationDialogViewModel::Apply() {
    // A threshold of zero or less is passed on as no value, not as a limit of 0.
    StrokeRealtimePolicy::SetConfiguredLargeCanvasPixels(
        CustomPixelThreshold() > 0 ? std::optional<int64_t>(CustomPixelThreshold()) : std::nullopt);
    StrokeRealtimePolicy::SetConfiguredLargeLayerCount(
        CustomLayerThreshold() > 0 ? std::optional<int32_t>(CustomLayerThreshold()) : std::nullopt);
    // With no usable baseline the policy's stored one is left as it is, rather than overwritten
    // with 0.
    if (BaselineMs() > 0) StrokeRealtimePolicy::SetCalibratedBaselineCostMs(BaselineMs());
    if (onApplied_) onApplied_();
    RequestClose.Emit();
}

}  // namespace zamo
