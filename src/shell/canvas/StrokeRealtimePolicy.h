#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "shell/settings/StrokePreviewMode.h"

namespace zamo {

// Decides, per document and per stroke, whether brush strokes are painted
// live (every batch through the engine and the composite) or deferred (the
// canvas draws a cheap path and the engine gets the whole stroke at the
// release), and measures what a stroke frame costs on this machine.
//
// Process-wide state; measurements run on any thread, each on a scratch
// engine of its own, and publish their result with single stores.
class StrokeRealtimePolicy {
public:
    static constexpr double EnterMilliseconds = 45.0;
    static constexpr double ExitMilliseconds = 18.0;
    static constexpr int64_t LargeCanvasPixels = 4'000'000;
    static constexpr int32_t LargeLayerCount = 16;

    struct BenchmarkResult {
        double BaselineCostMs = 0;
        int64_t PixelSetPoint = 0;
        int32_t LayerSetPoint = 0;
        std::string PerformanceTier;
        std::string Summary;

        friend bool operator==(const BenchmarkResult&, const BenchmarkResult&) = default;
    };

    // The four measured costs a benchmark turns into set-points.
    struct BenchmarkMeasurements {
        double Cost720 = 0;
        double Cost1080 = 0;
        double CostLayers = 0;
    };

    using ProgressSink = std::function<void(double fraction, std::string_view message)>;

    // ---- State ----

    static std::optional<int64_t> ConfiguredLargeCanvasPixels();
    static void SetConfiguredLargeCanvasPixels(std::optional<int64_t> value);
    static std::optional<int32_t> ConfiguredLargeLayerCount();
    static void SetConfiguredLargeLayerCount(std::optional<int32_t> value);
    static double CalibratedBaselineCostMs();
    static void SetCalibratedBaselineCostMs(double value);
    static StrokePreviewMode Mode();
    static void SetMode(StrokePreviewMode mode);

    static int64_t ActiveLargeCanvasPixels();
    static int32_t ActiveLargeLayerCount();
    static bool IsCalibrated() { return CalibratedBaselineCostMs() > 0; }

    // Installs preferences: set-points of 0 or less clear the configured
    // value; a missing baseline or mode keeps what is there.
    static void ApplyPreferences(std::optional<int64_t> customPixels, std::optional<int32_t> customLayers,
                                 std::optional<double> customBaseline, std::optional<StrokePreviewMode> customMode);

    // ---- Decisions ----

    // The cost of one frame estimated from the baseline (0 uncalibrated).
    static double EstimateInitialCost(int64_t canvasPixels, int32_t layerCount);
    static bool ShouldStartDeferred(int64_t canvasPixels, int32_t layerCount, double lastFrameCostMs);
    // Whether the stroke in progress should now be deferred: hysteresis
    // between the exit and enter thresholds.
    static bool Evaluate(double frameMilliseconds, bool currentlyThrottled);

    // ---- Measurements ----

    // A timed stroke on a scratch document of that shape; large documents
    // are estimated instead. Leaves the baseline alone.
    static double MeasureDocumentCost(uint32_t width, uint32_t height, int32_t layerCount);
    // A timed stroke on a one-layer scratch document; stores the baseline.
    static double Calibrate(uint32_t width, uint32_t height);
    static std::future<double> CalibrateAsync(uint32_t width, uint32_t height);
    static BenchmarkResult RunHardwareBenchmark(const ProgressSink& progress);
    static std::future<BenchmarkResult> RunHardwareBenchmarkAsync(ProgressSink progress);
    // The set-points, tier and summary of a benchmark's measurements.
    static BenchmarkResult AnalyzeBenchmark(const BenchmarkMeasurements& measured);
};

}  // namespace zamo
