/*
 * Checks when a stroke switches to a cheaper live preview, judged from measured cost, canvas size,
 * layer count and a forced mode. The policy keeps its settings in static state, so the fixture
 * resets them around each test. The calibrated baseline ties the parts together: calibration and
 * the benchmark store it, the estimate scales it, and the start decision falls back on that
 * estimate when no cost was measured. Real timings are checked against bounds or the stored value,
 * since they differ between machines.
 */
#include "shell/canvas/StrokeRealtimePolicy.h"

#include <gtest/gtest.h>

#include <vector>

namespace zamo {
namespace {

class StrokeRealtimePolicyTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // nullopt drops a configured set point and a baseline of 0 counts as uncalibrated. Without the
    // reset, a test that leaves Line mode behind would decide the results of the next one.
    static void Reset() {
        StrokeRealtimePolicy::SetConfiguredLargeCanvasPixels(std::nullopt);
        StrokeRealtimePolicy::SetConfiguredLargeLayerCount(std::nullopt);
        StrokeRealtimePolicy::SetCalibratedBaselineCostMs(0);
        StrokeRealtimePolicy::SetMode(StrokePreviewMode::Auto);
    }
};

TEST_F(StrokeRealtimePolicyTest, EvaluateHasHysteresisAndForcedModes) {
    struct Case {
        StrokePreviewMode mode;
        double ms;
        bool throttled, expected;
    };
    // At 30 ms the previous state is kept, whichever it was; 45 switches throttling on and 18
    // switches it off, so a cost wavering in between does not flip the preview. The forced modes
    // ignore the cost, even 1000 ms or 0.
    const Case cases[] = {
        {StrokePreviewMode::Auto, 30, false, false},      {StrokePreviewMode::Auto, 30, true, true},
        {StrokePreviewMode::Auto, 45.0, false, true},     {StrokePreviewMode::Auto, 18.0, true, false},
        {StrokePreviewMode::Normal, 1000, true, false},   {StrokePreviewMode::Line, 0, false, true},
        {StrokePreviewMode::FastPreview, 0, false, true},
    };
    for (const Case& k : cases) {
        StrokeRealtimePolicy::SetMode(k.mode);
        EXPECT_EQ(StrokeRealtimePolicy::Evaluate(k.ms, k.throttled), k.expected)
            << static_cast<int>(k.mode) << " " << k.ms << " " << k.throttled;
    }
}

TEST_F(StrokeRealtimePolicyTest, EstimateScalesTheBaselineBySizeAndLayers) {
    // 2,073,600 is 1920 x 1080, the size the baseline refers to. With no baseline there is nothing
    // to scale, so the estimate is 0.
    EXPECT_EQ(StrokeRealtimePolicy::EstimateInitialCost(2'073'600, 1), 0);
    StrokeRealtimePolicy::SetCalibratedBaselineCostMs(10);
    EXPECT_DOUBLE_EQ(StrokeRealtimePolicy::EstimateInitialCost(2'073'600, 1), 10);
    // The scale has a floor of one half, so a single pixel still costs 5 of the 10 ms. A second
    // layer adds 5 percent, and a negative size without layers lands on the same floor.
    EXPECT_DOUBLE_EQ(StrokeRealtimePolicy::EstimateInitialCost(1, 1), 5);
    EXPECT_DOUBLE_EQ(StrokeRealtimePolicy::EstimateInitialCost(2'073'600, 2), 10.5);
    EXPECT_DOUBLE_EQ(StrokeRealtimePolicy::EstimateInitialCost(-5, 0), 5);
}

TEST_F(StrokeRealtimePolicyTest, LargeDocumentsStartDeferredWhateverTheMeasuredCost) {
    struct Case {
        int64_t pixels;
        int32_t layers;
        double cost;
        bool expected;
    };
    // Size, layers or cost is enough alone. The layer and cost limits are inclusive: 16 layers
    // defer and 15 do not, 45 ms defers and 44.9 does not.
    const Case cases[] = {
        {4'000'000, 1, 5, true}, {100, 16, 5, true}, {100, 15, 5, false}, {100, 1, 45, true}, {100, 1, 44.9, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(StrokeRealtimePolicy::ShouldStartDeferred(k.pixels, k.layers, k.cost), k.expected)
            << k.pixels << " " << k.layers << " " << k.cost;

    // Unmeasured but calibrated: the estimate decides.
    StrokeRealtimePolicy::SetCalibratedBaselineCostMs(40);
    // 3,000,000 pixels scale 40 ms by about 1.45 x 0.7 + 0.3 = 1.31, giving some 52.5 ms, past the
    // 45 ms limit; 100 pixels stay at the floor of 20 ms.
    EXPECT_TRUE(StrokeRealtimePolicy::ShouldStartDeferred(3'000'000, 1, 0));
    EXPECT_FALSE(StrokeRealtimePolicy::ShouldStartDeferred(100, 1, 0));
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Normal);
    EXPECT_FALSE(StrokeRealtimePolicy::ShouldStartDeferred(100'000'000, 100, 1000));
}

TEST_F(StrokeRealtimePolicyTest, PreferencesClearBadSetPointsAndKeepTheCalibration) {
    StrokeRealtimePolicy::SetCalibratedBaselineCostMs(7);
    StrokeRealtimePolicy::ApplyPreferences(3'000'000, 8, std::nullopt, StrokePreviewMode::Line);
    EXPECT_EQ(StrokeRealtimePolicy::ActiveLargeCanvasPixels(), 3'000'000);
    EXPECT_EQ(StrokeRealtimePolicy::ActiveLargeLayerCount(), 8);
    EXPECT_EQ(StrokeRealtimePolicy::CalibratedBaselineCostMs(), 7);
    EXPECT_EQ(StrokeRealtimePolicy::Mode(), StrokePreviewMode::Line);

    // Zero and negative set points clear the configured values, which brings the built-in pixel
    // limit back. A negative baseline and a missing mode are ignored instead, so 7 and Line remain
    // from the first call.
    StrokeRealtimePolicy::ApplyPreferences(0, -2, -1.0, std::nullopt);
    EXPECT_FALSE(StrokeRealtimePolicy::ConfiguredLargeCanvasPixels());
    EXPECT_FALSE(StrokeRealtimePolicy::ConfiguredLargeLayerCount());
    EXPECT_EQ(StrokeRealtimePolicy::ActiveLargeCanvasPixels(), StrokeRealtimePolicy::LargeCanvasPixels);
    EXPECT_EQ(StrokeRealtimePolicy::CalibratedBaselineCostMs(), 7);
    EXPECT_EQ(StrokeRealtimePolicy::Mode(), StrokePreviewMode::Line);
}

TEST_F(StrokeRealtimePolicyTest, MeasurementsTimeSmallDocumentsAndEstimateLargeOnes) {
    EXPECT_EQ(StrokeRealtimePolicy::MeasureDocumentCost(0, 100, 1), 0);
    // 3,000,000 pixels are estimated (no scratch engine), at 12 ms uncalibrated.
    EXPECT_DOUBLE_EQ(StrokeRealtimePolicy::MeasureDocumentCost(2000, 1500, 1),
                     12 * (3'000'000.0 / 2'073'600 * 0.7 + 0.3));
    double measured = StrokeRealtimePolicy::MeasureDocumentCost(96, 64, 3);
    EXPECT_GE(measured, 0.1);
    // Has to be read before the calibration below: measuring a document returns a cost without
    // storing a baseline, while CalibrateAsync stores one.
    EXPECT_EQ(StrokeRealtimePolicy::CalibratedBaselineCostMs(), 0);

    double baseline = StrokeRealtimePolicy::CalibrateAsync(128, 96).get();
    EXPECT_GE(baseline, 0.1);
    EXPECT_EQ(StrokeRealtimePolicy::CalibratedBaselineCostMs(), baseline);
}

TEST_F(StrokeRealtimePolicyTest, BenchmarkAnalysisBoundsItsSetPoints) {
    // The middle sample becomes the baseline. At 60 ms it is already past the 45 ms limit, so the
    // layer set point sits at its minimum of 6.
    StrokeRealtimePolicy::BenchmarkResult slow = StrokeRealtimePolicy::AnalyzeBenchmark({50, 60, 70});
    EXPECT_GE(slow.PixelSetPoint, 600'000);
    EXPECT_EQ(slow.PerformanceTier, "Power-Constrained / Mobile");
    EXPECT_EQ(slow.LayerSetPoint, 6);
    EXPECT_EQ(slow.BaselineCostMs, 60);

    StrokeRealtimePolicy::BenchmarkResult fast = StrokeRealtimePolicy::AnalyzeBenchmark({2, 3, 4});
    // slope 0.5 ms per 1,152,000 pixels: 42 ms more allow far above the cap.
    EXPECT_EQ(fast.PixelSetPoint, 16'000'000);
    EXPECT_EQ(fast.LayerSetPoint, 40);
    EXPECT_EQ(fast.PerformanceTier, "High Performance Workstation");
    EXPECT_EQ(fast.Summary,
              "High Performance Workstation: baseline 3.0ms at 1080p. Switching to line preview when exceeding 16.0 "
              "MP or 40 layers.");

    StrokeRealtimePolicy::BenchmarkResult middle = StrokeRealtimePolicy::AnalyzeBenchmark({20, 40, 40});
    // (45 − 40) / (20 / 1,152,000) = 288,000 more than 1080p, raised to 2,000,000 … : 2,361,600.
    EXPECT_EQ(middle.PixelSetPoint, 2'361'600);
    EXPECT_EQ(middle.PerformanceTier, "Power-Constrained / Mobile");
    EXPECT_EQ(middle.LayerSetPoint, 14);
}

TEST_F(StrokeRealtimePolicyTest, TheBenchmarkReportsItsStepsAndStoresTheBaseline) {
    std::vector<double> fractions;
    // get() waits for the run to end, so the captured vector is complete before it is compared.
    auto result = StrokeRealtimePolicy::RunHardwareBenchmarkAsync([&](double f, std::string_view) {
                      fractions.push_back(f);
                  }).get();
    EXPECT_EQ(fractions, (std::vector<double>{0.1, 0.35, 0.6, 0.8, 0.95, 1.0}));
    EXPECT_EQ(StrokeRealtimePolicy::CalibratedBaselineCostMs(), result.BaselineCostMs);
    EXPECT_GE(result.LayerSetPoint, 6);
    EXPECT_LE(result.LayerSetPoint, 40);
}

}  // namespace
}  // namespace zamo
