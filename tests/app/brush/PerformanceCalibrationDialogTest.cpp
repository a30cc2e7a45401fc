/*
 * Runs the calibration dialog against a fake benchmark that pauses until the test lets it finish,
 * so the dialog can be inspected before, during and after a run. A click starts the benchmark, the
 * captured report callback feeds progress to the view, and pumping the dispatcher delivers the
 * result. The thresholds live in static settings of StrokeRealtimePolicy, which is why they are
 * cleared around each test.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "app/QtTestApplication.h"
#include "app/brush/PerformanceCalibrationDialog.h"
#include "shell/brush/PerformanceCalibrationDialogViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

using Result = StrokeRealtimePolicy::BenchmarkResult;

// The callbacks given to the model capture the fixture, so the model must not be used after the
// fixture is gone.
class PerformanceCalibrationDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        // Comes before the model is built, so the dialog opens on the default thresholds and not
        // on those an earlier test saved.
        Reset();
        model_ = std::make_shared<PerformanceCalibrationDialogViewModel>(
            ui_, [this] { ++applied_; },
            [this](std::function<void(double, std::string)> report) -> Task<Result> {
                // Keeps the callback beyond this call, so the test itself can report progress
                // while the run is paused.
                progress_ = std::move(report);
                // The run stays suspended here until done_ gets its result; the figures returned
                // next are what the dialog must show.
                co_await done_.GetTask();
                co_return Result{30.0, 2'500'000, 12, "Power-Constrained / Mobile", "s"};
            });
    }
    void TearDown() override {
        Reset();
        I18nService::Instance().Initialize("en");
    }
    // An empty optional removes a configured threshold, and a cost of 0 resets the measured
    // baseline.
    static void Reset() {
        StrokeRealtimePolicy::SetConfiguredLargeCanvasPixels(std::nullopt);
        StrokeRealtimePolicy::SetConfiguredLargeLayerCount(std::nullopt);
        StrokeRealtimePolicy::SetCalibratedBaselineCostMs(0);
    }
    // The child must exist under this name and type, since the tests use the returned pointer
    // unchecked.
    template <typename T>
    static T* Find(QWidget& view, const char* name) {
        return view.findChild<T*>(QString::fromLatin1(name));
    }

    ManualUiDispatcher ui_;
    std::shared_ptr<PerformanceCalibrationDialogViewModel> model_;
    std::function<void(double, std::string)> progress_;
    TaskSource<bool> done_;
    int applied_ = 0;
};

TEST_F(PerformanceCalibrationDialogTest, RunningShowsProgressAndTheResultReachesTheSpinBoxes) {
    PerformanceCalibrationDialogView view(model_);
    view.show();
    EXPECT_EQ(Find<QLabel>(view, "PixelSetPointText")->text(), "4.0 MP (4,000,000 px)");
    EXPECT_EQ(Find<QSpinBox>(view, "CustomLayerThreshold")->value(), 16);
    // isHidden() asks about the label's own state, whether or not its parents are on screen.
    EXPECT_TRUE(Find<QLabel>(view, "CalibrationPercent")->isHidden());
    QPushButton* run = Find<QPushButton>(view, "RunBenchmarkButton");
    // The click carries the benchmark up to its wait before returning, so progress_ is already set
    // when it is called below without pumping the dispatcher.
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_FALSE(run->isEnabled());
    EXPECT_FALSE(Find<QLabel>(view, "CalibrationPercent")->isHidden());
    progress_(0.35, "Measuring 1280x720 canvas...");
    EXPECT_EQ(Find<QLabel>(view, "CalibrationPercent")->text(), "35%");
    // The bar counts in thousandths, so 0.35 becomes 350 here and 35 in the percent label.
    EXPECT_EQ(Find<QProgressBar>(view, "CalibrationProgress")->value(), 350);
    EXPECT_EQ(Find<QLabel>(view, "CalibrationStatus")->text(), "Measuring 1280x720 canvas...");
    done_.SetResult(true);
    // Runs the rest of the calibration that completing the wait has queued; the checks on the
    // finished state come after it.
    ui_.RunPending();
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(Find<QLabel>(view, "CalibrationPercent")->isHidden());
    EXPECT_EQ(Find<QLabel>(view, "PerformanceTier")->text(), "Power-Constrained / Mobile");
    EXPECT_EQ(Find<QLabel>(view, "BaselineText")->text(), "30.0 ms / frame");
    EXPECT_EQ(Find<QSpinBox>(view, "CustomPixelThreshold")->value(), 2'500'000);
    // The texts the view model writes follow the language.
    const test::ScopedLanguage language("de");
    EXPECT_EQ(Find<QLabel>(view, "CalibrationStatus")->text(), "Leistungstest erfolgreich abgeschlossen!");
    EXPECT_EQ(Find<QLabel>(view, "PerformanceTier")->text(), "Energiesparend / Mobil");
}

TEST_F(PerformanceCalibrationDialogTest, ApplyAndSaveStoresWhatTheSpinBoxesHold) {
    PerformanceCalibrationDialogView view(model_);
    view.show();
    int closes = 0;
    // Declared after the counter it captures, so it unsubscribes before the counter goes out of
    // scope.
    ScopedSubscription closing(model_->RequestClose, [&] { ++closes; });
    QSpinBox* pixels = Find<QSpinBox>(view, "CustomPixelThreshold");
    // Both values differ from the defaults of 4,000,000 and 16, so finding them in the settings
    // shows they were stored.
    pixels->setValue(500'000);
    Find<QSpinBox>(view, "CustomLayerThreshold")->setValue(40);
    QTest::mouseClick(Find<QPushButton>(view, "ApplySaveButton"), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(applied_, 1);
    EXPECT_EQ(StrokeRealtimePolicy::ConfiguredLargeCanvasPixels(), 500'000);
    EXPECT_EQ(StrokeRealtimePolicy::ConfiguredLargeLayerCount(), 40);
    // The click only requests closing, so the view is still here for a second one. Cancel raises
    // the close count to 2 and leaves the apply count at 1.
    QTest::mouseClick(Find<QPushButton>(view, "CancelButton"), Qt::LeftButton);
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(applied_, 1);
}

}  // namespace
}  // namespace zamo
