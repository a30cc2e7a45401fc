/*
 * Declares the state and commands that a calibration dialog binds to. A macro list expands into
 * the observable properties, and three commands wrap the run, apply and cancel methods. Numbers
 * and their display texts are separate stored properties, so code that changes one must set the
 * other; only the progress percent is computed on demand. Apply and Cancel both end by emitting
 * RequestClose, which is how the dialog learns that it should go away.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"

namespace zamo {

// A forward declaration is enough because this header only names the type by reference.
class IUiDispatcher;

// Each entry gives type, name, starting value and two hooks, none of which is used here. A
// property added to the list needs no other declaration.
#define ZAMO_PERFORMANCE_CALIBRATION_PROPERTIES(P)                                                                \
    P(bool, IsRunning, false, NoHook, NoAction)                                                                   \
    P(double, ProgressValue, 0.0, NoHook, NoAction)                                                               \
    P(std::string, StatusMessage,                                                                                 \
      std::string("Click 'Run Benchmark' to profile device rendering and calculate optimal set-points."), NoHook, \
      NoAction)                                                                                                   \
    P(std::string, PerformanceTier, std::string("Not Profiled"), NoHook, NoAction)                                \
    P(double, BaselineMs, 0.0, NoHook, NoAction)                                                                  \
    P(std::string, BaselineMsText, std::string(), NoHook, NoAction)                                               \
    P(int64_t, PixelSetPoint, 0, NoHook, NoAction)                                                                \
    P(std::string, PixelSetPointText, std::string(), NoHook, NoAction)                                            \
    P(int32_t, LayerSetPoint, 0, NoHook, NoAction)                                                                \
    P(std::string, LayerSetPointText, std::string(), NoHook, NoAction)                                            \
    P(int64_t, CustomPixelThreshold, 0, NoHook, NoAction)                                                         \
    P(int32_t, CustomLayerThreshold, 0, NoHook, NoAction)                                                         \
    P(bool, HasBenchmarkRun, false, NoHook, NoAction)                                                             \
    P(std::string, SummaryText, std::string(), NoHook, NoAction)

// The stroke-performance calibration dialog: runs the hardware benchmark,
// shows the baseline, tier and proposed set-points, and on Apply writes the
// set-points the user left into the stroke policy and the preferences.
class PerformanceCalibrationDialogViewModel : public ObservableObject {
public:
    using Benchmark = std::function<Task<StrokeRealtimePolicy::BenchmarkResult>(
        std::function<void(double fraction, std::string message)> progress)>;

    // The benchmark runs on a worker through `ui`; tests give their own.
    // onApplied runs after Apply has set the policy (the main view model
    // saves the preferences there).
    explicit PerformanceCalibrationDialogViewModel(IUiDispatcher& ui, std::function<void()> onApplied = {},
                                                   Benchmark benchmark = {});

    // The access label after this makes the members below public, whatever access the expansion
    // leaves in force.
    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_PERFORMANCE_CALIBRATION_PROPERTIES)

public:
    // The integer percent of the progress, "35%".
    std::string ProgressPercentText() const;
    static std::string FormatBaseline(double ms);
    static std::string FormatPixels(int64_t pixels);
    static std::string FormatLayers(int32_t layers);

    // Returns at once while a run is in progress, so two runs never write the same properties.
    Task<> RunBenchmarkAsync();
    void Apply();
    // Leaves the policy untouched; edited thresholds stay in the properties but go nowhere.
    void Cancel() { RequestClose.Emit(); }

    // The commands are handed out by reference and live only as long as this object.
    AsyncRelayCommand<>& RunBenchmarkCommand() { return run_; }
    RelayCommand<>& ApplyCommand() { return apply_; }
    RelayCommand<>& CancelCommand() { return cancel_; }

    // Apply emits this last, after the policy is written and onApplied has returned.
    Event<> RequestClose;

private:
    void ShowSetPoints(int64_t pixels, int32_t layers);

    // Not owned; it must outlive this object and any benchmark started through it.
    IUiDispatcher& ui_;
    std::function<void()> onApplied_;
    // Never empty once the constructor is done, since an empty argument is replaced by the
    // hardware benchmark.
    Benchmark benchmark_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The commands hold functions that capture this object's address, so it must stay where it was
    // constructed.
    AsyncRelayCommand<> run_;
    RelayCommand<> apply_;
    RelayCommand<> cancel_;
};

}  // namespace zamo
