/*
 * Decides whether a brush stroke is previewed in full or in a reduced way, from the chosen mode,
 * the measured frame time, the canvas size and the layer count. ShouldStartDeferred answers before
 * a stroke and Evaluate answers again for a frame time. The settings are process-wide atomics, so
 * the benchmark can run on a worker thread while others read them. Calibration times a test stroke
 * and stores the baseline that cost estimates scale from, and the benchmark derives set-points for
 * pixels and layers from several such timings.
 */
#include "shell/canvas/StrokeRealtimePolicy.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include "core/NumberText.h"
#include "core/Numerics.h"
#include "engine/StrokeCostProbe.h"

namespace zamo {

namespace {

// Unset set-points are stored as the sentinel; the mode as its number.
constexpr int64_t Unset = std::numeric_limits<int64_t>::min();
// Each value is loaded and stored on its own; a reader may see one new setting beside an old one.
std::atomic<int64_t> configuredPixels{Unset};
std::atomic<int64_t> configuredLayers{Unset};
// Zero or less means that nothing has been measured yet, and EstimateInitialCost then gives no
// estimate.
std::atomic<double> baselineCostMs{0.0};
std::atomic<int32_t> mode{static_cast<int32_t>(StrokePreviewMode::Auto)};

// The pixels of a 1920 x 1080 canvas, where SizeFactor is 1.
constexpr double BaselinePixels = 2'073'600.0;

// The cost relative to the baseline canvas: a fixed share of 0.3 plus 0.7 per baseline area. Four
// times the pixels give 3.1, and below about 592,000 pixels the floor of 0.5 holds.
double SizeFactor(int64_t pixels) { return std::max(0.5, static_cast<double>(pixels) / BaselinePixels * 0.7 + 0.3); }

}  // namespace

std::optional<int64_t> StrokeRealtimePolicy::ConfiguredLargeCanvasPixels() {
    int64_t v = configuredPixels.load();
    return v == Unset ? std::nullopt : std::optional<int64_t>(v);
}

void StrokeRealtimePolicy::SetConfiguredLargeCanvasPixels(std::optional<int64_t> value) {
    configuredPixels.store(value.value_or(Unset));
}

std::optional<int32_t> StrokeRealtimePolicy::ConfiguredLargeLayerCount() {
    int64_t v = configuredLayers.load();
    return v == Unset ? std::nullopt : std::optional<int32_t>(static_cast<int32_t>(v));
}

void StrokeRealtimePolicy::SetConfiguredLargeLayerCount(std::optional<int32_t> value) {
    // value_or would convert the sentinel to int32_t and lose it, so the choice is made in 64
    // bits.
    configuredLayers.store(value ? *value : Unset);
}

double StrokeRealtimePolicy::CalibratedBaselineCostMs() { return baselineCostMs.load(); }
void StrokeRealtimePolicy::SetCalibratedBaselineCostMs(double value) { baselineCostMs.store(value); }
StrokePreviewMode StrokeRealtimePolicy::Mode() { return static_cast<StrokePreviewMode>(mode.load()); }
void StrokeRealtimePolicy::SetMode(StrokePreviewMode value) { mode.store(static_cast<int32_t>(value)); }

int64_t StrokeRealtimePolicy::ActiveLargeCanvasPixels() {
    return ConfiguredLargeCanvasPixels().value_or(LargeCanvasPixels);
}

int32_t StrokeRealtimePolicy::ActiveLargeLayerCount() { return ConfiguredLargeLayerCount().value_or(LargeLayerCount); }

void StrokeRealtimePolicy::ApplyPreferences(std::optional<int64_t> customPixels, std::optional<int32_t> customLayers,
                                            std::optional<double> customBaseline,
                                            std::optional<StrokePreviewMode> customMode) {
    // A missing or non-positive set-point goes back to the built-in default, whereas a missing
    // baseline or mode below leaves the current one alone.
    SetConfiguredLargeCanvasPixels(customPixels && *customPixels > 0 ? customPixels : std::nullopt);
    SetConfiguredLargeLayerCount(customLayers && *customLayers > 0 ? customLayers : std::nullopt);
    if (customBaseline && *customBaseline > 0) SetCalibratedBaselineCostMs(*customBaseline);
    if (customMode) SetMode(*customMode);
}

double StrokeRealtimePolicy::EstimateInitialCost(int64_t canvasPixels, int32_t layerCount) {
    double baseline = CalibratedBaselineCostMs();
    if (baseline <= 0) return 0;
    int64_t p = canvasPixels <= 0 ? 1 : canvasPixels;
    int32_t n = layerCount <= 0 ? 1 : layerCount;
    // Every layer after the first adds 5 percent. A baseline of 4 ms with 8,294,400 pixels and 5
    // layers gives 4 * 3.1 * 1.2 = 14.88 ms.
    return baseline * SizeFactor(p) * (1 + (n - 1) * 0.05);
}

// A forced mode settles it first, then the last measured frame, then the estimate, and at last the
// set-points. A cheap last frame does not overrule the set-points: a large canvas or many layers
// still start deferred.
bool StrokeRealtimePolicy::ShouldStartDeferred(int64_t canvasPixels, int32_t layerCount, double lastFrameCostMs) {
    StrokePreviewMode m = Mode();
    if (m == StrokePreviewMode::Normal) return false;
    if (m == StrokePreviewMode::Line || m == StrokePreviewMode::FastPreview) return true;
    if (lastFrameCostMs >= EnterMilliseconds) return true;
    // The estimate stands in only while no frame has been measured; a positive frame time takes
    // its place.
    if (lastFrameCostMs <= 0 && IsCalibrated() && EstimateInitialCost(canvasPixels, layerCount) >= EnterMilliseconds)
        return true;
    return canvasPixels >= ActiveLargeCanvasPixels() || layerCount >= ActiveLargeLayerCount();
}

bool StrokeRealtimePolicy::Evaluate(double frameMilliseconds, bool currentlyThrottled) {
    StrokePreviewMode m = Mode();
    if (m == StrokePreviewMode::Normal) return false;
    if (m == StrokePreviewMode::Line || m == StrokePreviewMode::FastPreview) return true;
    if (frameMilliseconds >= EnterMilliseconds) return true;
    if (frameMilliseconds <= ExitMilliseconds) return false;
    // Between the two limits the current state stays, so a frame time that hovers near one of them
    // does not switch the preview back and forth.
    return currentlyThrottled;
}

double StrokeRealtimePolicy::MeasureDocumentCost(uint32_t width, uint32_t height, int32_t layerCount) {
    // Widened before multiplying, because 65536 x 65536 would wrap to 0 in 32 bits.
    int64_t px = static_cast<int64_t>(width) * height;
    if (px < 1) return 0;
    // Big documents are estimated rather than timed, as the probe itself would be slow there.
    // Exactly 2,500,000 pixels with 16 layers are still timed.
    if (px > 2'500'000 || layerCount > 16) {
        double estimate = EstimateInitialCost(px, layerCount);
        if (estimate > 0) return estimate;
        // Without a calibration, 12 ms serves as the baseline: 2,073,600 pixels with 20 layers
        // give 12 * 1 * 1.95 = 23.4 ms.
        return 12.0 * SizeFactor(px) * (1 + std::max(0, layerCount - 1) * 0.05);
    }
    return StrokeCostProbe::TimeStroke("DocPerfProbe", static_cast<int32_t>(width), static_cast<int32_t>(height),
                                       layerCount, 8.0f, 3);
}

// Times a single layer and replaces the shared baseline with the result, so the last call decides
// what later estimates scale from.
double StrokeRealtimePolicy::Calibrate(uint32_t width, uint32_t height) {
    double result = StrokeCostProbe::TimeStroke("CalibrationScratch", static_cast<int32_t>(width),
                                                static_cast<int32_t>(height), 1, 10.0f, 5);
    SetCalibratedBaselineCostMs(result);
    return result;
}

std::future<double> StrokeRealtimePolicy::CalibrateAsync(uint32_t width, uint32_t height) {
    // The future of std::async waits for the task in its destructor, so a caller that drops it
    // blocks until the timing ends.
    return std::async(std::launch::async, [width, height] { return Calibrate(width, height); });
}

StrokeRealtimePolicy::BenchmarkResult StrokeRealtimePolicy::AnalyzeBenchmark(const BenchmarkMeasurements& m) {
    double t720 = m.Cost720, t1080 = m.Cost1080;
    // Milliseconds per pixel between the two canvases, which differ by 1,152,000 pixels. The floor
    // keeps the slope positive when noise makes the larger canvas look no slower, and it holds up
    // to a difference of 1.152 ms.
    double s = std::max(1e-6, std::max(0.5, t1080 - t720) / 1'152'000.0);
    int64_t pixels;
    if (t1080 < EnterMilliseconds) {
        int64_t extra = SaturateToInt64((EnterMilliseconds - t1080) / s);
        // The pixels that fit into the time left above 1080p: 4 ms at 0.000002 ms per pixel add
        // 2,000,000 and give 4,073,600. The cap is tested before the sum so that a saturated value
        // cannot overflow.
        pixels = extra > 16'000'000 ? 16'000'000 : std::clamp<int64_t>(extra + 2'073'600, 2'000'000, 16'000'000);
    } else {
        // 1080p is already too slow, so the line is followed from the 720p point. If that is too
        // slow as well, the result falls below 921,600, but not under 600,000.
        pixels = std::max<int64_t>(600'000, SaturateToInt64((EnterMilliseconds - t720) / s + 921'600));
    }
    // The 12-layer timing holds 11 layers more than the 720p one. With 3 ms and 14 ms a layer
    // costs 1 ms.
    double perLayer = std::max(1.0, m.CostLayers - t720) / 11;
    // The + 1 is the layer already contained in the 720p time: 9 ms left at 1 ms per layer allow
    // 10 layers. The result is then kept within 6 to 40.
    int32_t layers = SaturateToInt32((EnterMilliseconds - t720) / std::max(0.1, perLayer) + 1.0);
    layers = std::max(6, std::min(layers, 40));
    std::string tier = pixels >= 6'000'000   ? "High Performance Workstation"
                       : pixels >= 3'000'000 ? "Standard Desktop"
                                             : "Power-Constrained / Mobile";
    std::string summary =
        tier + ": baseline " + FormatFixed(t1080, 1) + "ms at 1080p. Switching to line preview when exceeding " +
        FormatFixed(static_cast<double>(pixels) / 1'000'000.0, 1) + " MP or " + std::to_string(layers) + " layers.";
    return {t1080, pixels, layers, tier, summary};
}

StrokeRealtimePolicy::BenchmarkResult StrokeRealtimePolicy::RunHardwareBenchmark(const ProgressSink& progress) {
    auto report = [&](double fraction, std::string_view message) {
        if (progress) progress(fraction, message);
    };
    report(0.1, "Measuring 800x600 baseline...");
    // The result is not used for the set-points, and the baseline it stores is replaced by the
    // next calls.
    Calibrate(800, 600);
    BenchmarkMeasurements m;
    report(0.35, "Measuring 1280x720 canvas...");
    m.Cost720 = Calibrate(1280, 720);
    report(0.6, "Measuring 1920x1080 canvas...");
    // The last of the three calibrations, so the baseline that remains is the one for 1080p, the
    // size that SizeFactor is relative to. Another Calibrate after it would skew the estimates.
    m.Cost1080 = Calibrate(1920, 1080);
    report(0.8, "Measuring multi-layer composite...");
    // 921,600 pixels and 12 layers stay under both limits of MeasureDocumentCost, so this is a
    // real timing and not an estimate.
    m.CostLayers = MeasureDocumentCost(1280, 720, 12);
    report(0.95, "Analyzing set-points...");
    // The set-points are only returned; storing them is left to the caller, while the baseline is
    // already in effect.
    BenchmarkResult result = AnalyzeBenchmark(m);
    report(1.0, "Benchmark completed.");
    return result;
}

std::future<StrokeRealtimePolicy::BenchmarkResult> StrokeRealtimePolicy::RunHardwareBenchmarkAsync(
    ProgressSink progress) {
    // The sink is moved into the task and called on the worker thread, so it must not assume the
    // caller's thread.
    return std::async(std::launch::async, [progress = std::move(progress)] { return RunHardwareBenchmark(progress); });
}

}  // namespace zamo
