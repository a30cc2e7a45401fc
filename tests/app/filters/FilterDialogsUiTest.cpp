#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/AppTestEnvironment.h"
#include "app/MenuDialogTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/canvas/CanvasView.h"
#include "app/color/ColorSwatchButton.h"
#include "app/filters/AdjustmentLayerDialogView.h"
#include "app/filters/AdjustmentsDialogView.h"
#include "app/filters/CurvesDialogView.h"
#include "app/filters/FilterParametersDialog.h"
#include "app/filters/FiltersPanel.h"
#include "app/filters/GaussianBlurView.h"
#include "app/main/MainWindow.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/SplashScreenOverlay.h"
#include "app/widgets/ToolBalloon.h"
#include "document/Adjustment.h"
#include "engine/Engine.h"
#include "filter/FilterOps.h"
#include "io/psd/PsdAdjustments.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/filters/AdjustmentLayerDialogModel.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/filters/FilterLivePreview.h"
#include "shell/filters/FilterPreviewFrame.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/main/AiBusyState.h"
#include "shell/main/EditorLanguage.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/panels/HistoryViewModel.h"

namespace zamo {
namespace {

const bool homeIsSet = !test::AppTestHome().empty();

constexpr int W = 40, H = 30;

// Holds the live preview's frames on their worker until opened, as a slow
// filter would; a frame waits ten seconds at most, so a preview that
// rendered on the window's thread fails the test instead of hanging it.
class FrameGate {
public:
    FrameGate() {
        FilterLivePreview::SetFrameGateForTesting([this] { Hold(); });
    }
    ~FrameGate() {
        Open();
        FilterLivePreview::SetFrameGateForTesting(nullptr);
        detail::WaitForWorkers(std::chrono::seconds(20));
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    int Held() {
        const std::lock_guard lock(mutex_);
        return held_;
    }
    // Every frame was held off the window's thread.
    bool OffTheWindow() {
        const std::lock_guard lock(mutex_);
        return offTheWindow_;
    }

private:
    void Hold() {
        std::unique_lock lock(mutex_);
        ++held_;
        offTheWindow_ = offTheWindow_ && std::this_thread::get_id() != window_;
        opened_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }
    const std::thread::id window_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    bool offTheWindow_ = true;
    int held_ = 0;
};

// The tests after one that switches the language start in English, also
// when it stops early.
struct BackToEnglish {
    MainViewModel& Vm;
    ~BackToEnglish() { Vm.Features().Language().SetCurrentLanguage("en"); }
};

// The real window over one document whose only layer is dark on the left
// and light on the right, so that every blur and adjustment changes it.
class FilterDialogsUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        tab_ = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(W, H), std::nullopt);
        vm().Tabs().AddOpenDocument(tab_);
        vm().Tabs().OnActiveDocumentChanged();
        Layer& layer = Active();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                layer.SetPixel(x, y, x < W / 2 ? Rgba{30, 60, 90, 255} : Rgba{220, 200, 180, 255});
        layer.MarkContentChanged();
        tab_->Engine()->RefreshComposite();
        original_ = layer.Pixels.Bytes();
        entries_ = Engine().HistoryLen();
    }
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime_->Window() && widget->isVisible()) widget->close();
        QCoreApplication::processEvents();
        panel_.reset();
        tab_.reset();
        runtime_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    EngineService& Engine() { return *tab_->Engine(); }
    Layer& Active() { return *MutableEngine(tab_->Engine()).MutableDocument().ActiveLayerRef(); }
    const Layer* ActiveLayer() { return Engine().Engine().GetDocument().ActiveLayerRef(); }
    // What the document composites to, as the canvas shows it.
    std::vector<uint8_t> Composite() { return MutableEngine(tab_->Engine()).Rendering().GetCompositePixels(); }
    std::vector<uint8_t> Pixels() { return Active().Pixels.Bytes(); }
    // The filter's result on a copy of the original pixels.
    std::vector<uint8_t> Filtered(const std::string& id, const std::string& parameters) {
        EngineService copy(*vm().UiDispatcher, W, H);
        Layer& layer = *MutableEngine(copy).MutableDocument().ActiveLayerRef();
        std::copy(original_.begin(), original_.end(), layer.Pixels.begin());
        layer.MarkContentChanged();
        const JsonValue values = ParseJson(parameters);
        MutableEngine(copy).Filters().ApplyFilter(id, &values);
        return MutableEngine(copy).MutableDocument().ActiveLayerRef()->Pixels.Bytes();
    }
    // No key acts on the window while the start-up splash covers it.
    bool SplashGone() {
        return SpinUntil([&] {
            const auto* splash = runtime_->Window()->findChild<SplashScreenOverlay*>();
            return !splash || !splash->isVisible();
        });
    }
    // Ctrl+F typed on the canvas of the active window.
    void PressCtrlF(CanvasView& canvas) {
        runtime_->Window()->activateWindow();
        QApplication::setActiveWindow(runtime_->Window());
        canvas.setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(&canvas, Qt::Key_F, Qt::ControlModifier);
    }
    // Runs the menu item once the command may run again.
    void Trigger(const char* command, const char* parameter = nullptr) {
        QAction* action = CommandAction(runtime_->Window(), command, parameter);
        ASSERT_NE(action, nullptr) << command;
        const CommandParameter argument = parameter ? CommandParameter(std::string(parameter)) : CommandParameter();
        ASSERT_TRUE(SpinUntil([&] { return action->isEnabled() && vm().FindCommand(command)->CanExecute(argument); }))
            << command;
        action->trigger();
    }
    // The panel as the dock builds it, bound to the window's view model.
    FiltersPanel* ShowFiltersPanel() {
        panel_ = std::make_unique<FiltersPanel>(vm());
        panel_->resize(240, 600);
        panel_->show();
        return panel_.get();
    }
    QPushButton* Entry(QWidget* panel, const char* name) {
        return panel->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The Gaussian blur's dialog from the panel, once its first frame (the
    // default radius, 2) shows; null when either does not come.
    GaussianBlurView* OpenGaussianBlur(FiltersPanel* panel) {
        QTest::mouseClick(Entry(panel, "FilterEntry_gaussian_blur"), Qt::LeftButton);
        auto* view = OpenDialogView<GaussianBlurView>("GaussianBlurView");
        const std::vector<uint8_t> opened = Filtered("gaussian_blur", R"({"radius":2})");
        return view && SpinUntil([&] { return Pixels() == opened; }) ? view : nullptr;
    }

    // The canvas zoomed about its centre (`zoom` of the zoom it has) and the
    // area of the layer the blur's preview then filters; none when the
    // canvas is not shown or reports no view.
    std::optional<PreviewArea> BlurAreaZoomed(const std::function<double(double)>& zoom) {
        CanvasView* canvas = CanvasView::Shown(*runtime_->Window(), &Engine());
        if (!canvas) return std::nullopt;
        CanvasCamera& camera = canvas->Controller().Camera();
        camera.SetPhysicalZoomAt({canvas->width() / 2.0, canvas->height() / 2.0}, zoom(camera.Zoom()),
                                 CanvasCameraMode::Manual);
        canvas->repaint();
        const std::optional<PreviewView> shown = Engine().LastShownView();
        if (!shown) return std::nullopt;
        return PreviewAreaFor("gaussian_blur", *Layer::WithPixels("saved", W, H, original_, LayerType::Raster), shown);
    }

    std::unique_ptr<ApplicationRuntime> runtime_;
    std::unique_ptr<FiltersPanel> panel_;
    std::shared_ptr<DocumentViewModel> tab_;
    std::vector<uint8_t> original_;
    int32_t entries_ = 0;
};

TEST_F(FilterDialogsUiTest, ThePanelAppliesFiltersAndKeepsTheRecentOnes) {
    ASSERT_TRUE(homeIsSet);
    FiltersPanel* panel = ShowFiltersPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->RecentSection()->isVisible()) << "nothing used yet";
    EXPECT_EQ(Entry(panel, "FilterEntry_bevel_border")->text(), "3D Bevel / Button");
    EXPECT_EQ(Entry(panel, "FilterEntry_box_blur_gamma")->text(), "Gamma-aware Box Blur");

    QTest::mouseClick(Entry(panel, "FilterEntry_box_blur_gamma"), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 1; }));
    EXPECT_EQ(Pixels(), Filtered("box_blur_gamma", "{}"));
    ASSERT_TRUE(SpinUntil([&] { return panel->RecentSection()->isVisible(); }));
    QPushButton* recent = Entry(panel, "RecentFilter_box_blur_gamma");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), "Box Blur (Gamma-Aware)") << "the library's name, not the entry's";
    // The recent item applies it again.
    ASSERT_TRUE(SpinUntil([&] { return recent->isEnabled(); }));
    QTest::mouseClick(recent, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 2; }));
}

// A click on an entry leaves the keys where they were and the catalogue where
// it was: while the filter runs its entries are disabled, and an entry that
// had taken the focus passed it to the next enabled one (Melt), scrolling
// the catalogue to it, so that Space or Enter then opened Melt.
TEST_F(FilterDialogsUiTest, AnEntryClickedKeepsTheCatalogueStillAndTakesNoFocus) {
    ASSERT_TRUE(homeIsSet);
    FiltersPanel* panel = ShowFiltersPanel();
    ASSERT_NE(panel, nullptr);
    panel->resize(240, 260);
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    auto* catalogue = panel->findChild<QScrollArea*>(QStringLiteral("FiltersCatalogue"));
    ASSERT_NE(catalogue, nullptr);
    QPushButton* entry = Entry(panel, "FilterEntry_box_blur_gamma");
    catalogue->ensureWidgetVisible(entry);
    QCoreApplication::processEvents();
    const int scrolled = catalogue->verticalScrollBar()->value();
    QWidget* const focused = QApplication::focusWidget();

    QTest::mouseClick(entry, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 1; }));
    ASSERT_TRUE(SpinUntil([&] { return entry->isEnabled(); }));
    EXPECT_EQ(QApplication::focusWidget(), focused);
    EXPECT_EQ(catalogue->verticalScrollBar()->value(), scrolled);
}

// The footer: Preview decides whether a filter's dialog previews on the layer
// as it opens, Apply runs the most recent filter again, and Reset forgets
// the recent filters and turns the preview back on.
TEST_F(FilterDialogsUiTest, TheFooterPreviewsAppliesTheRecentFilterAgainAndResets) {
    ASSERT_TRUE(homeIsSet);
    FiltersPanel* panel = ShowFiltersPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->PreviewCheck()->text(), "Preview");
    EXPECT_EQ(panel->ApplyButton()->text(), "Apply");
    EXPECT_EQ(panel->ResetButton()->text(), "Reset");
    EXPECT_TRUE(panel->PreviewCheck()->isChecked());
    EXPECT_FALSE(panel->ApplyButton()->isEnabled()) << "no filter to apply again yet";

    panel->PreviewCheck()->click();
    EXPECT_FALSE(vm().Features().FiltersFeature().FilterDialogPreview());
    QTest::mouseClick(Entry(panel, "FilterEntry_gaussian_blur"), Qt::LeftButton);
    auto* view = OpenDialogView<GaussianBlurView>("GaussianBlurView");
    ASSERT_NE(view, nullptr);
    QTest::qWait(300);
    EXPECT_EQ(Pixels(), original_) << "the dialog opened without its preview";
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("GaussianBlurView"));

    QTest::mouseClick(Entry(panel, "FilterEntry_box_blur"), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 1; }));
    const std::vector<uint8_t> once = Pixels();
    ASSERT_TRUE(SpinUntil([&] { return panel->ApplyButton()->isEnabled(); }));
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 2; }));
    EXPECT_NE(Pixels(), once) << "box blur ran a second time";

    ASSERT_TRUE(SpinUntil([&] { return panel->ResetButton()->isEnabled(); }));
    QTest::mouseClick(panel->ResetButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->PreviewCheck()->isChecked());
    EXPECT_TRUE(vm().Features().FiltersFeature().FilterDialogPreview());
    EXPECT_TRUE(SpinUntil([&] { return !panel->RecentSection()->isVisible(); }));
    EXPECT_FALSE(panel->ApplyButton()->isEnabled());
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 2) << "Reset leaves the document alone";
}

TEST_F(FilterDialogsUiTest, GaussianBlurPreviewsAndAppliesOnceAndCancelLeavesNoTrace) {
    ASSERT_TRUE(homeIsSet);
    FiltersPanel* panel = ShowFiltersPanel();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(Entry(panel, "FilterEntry_gaussian_blur"), Qt::LeftButton);
    auto* view = OpenDialogView<GaussianBlurView>("GaussianBlurView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLabel*>("RadiusValueText")->text(), "2.0");
    EXPECT_TRUE(SpinUntil([&] { return Pixels() == Filtered("gaussian_blur", R"({"radius":2})"); }))
        << "previewed at opening";
    ASSERT_TRUE(SpinUntil([&] { return Entry(panel, "RecentFilter_gaussian_blur") != nullptr; }))
        << "recent once its dialog opens";
    auto* radius = view->findChild<DoubleSlider*>("RadiusSlider");
    radius->setDoubleValue(12.34);
    EXPECT_EQ(view->findChild<QLabel*>("RadiusValueText")->text(), "12.3");
    ASSERT_TRUE(SpinUntil([&] { return Pixels() == Filtered("gaussian_blur", R"({"radius":12.34})"); }))
        << "the debounced preview";
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("GaussianBlurView"));
    ASSERT_TRUE(SpinUntil([&] { return Pixels() == original_; }));
    EXPECT_EQ(Engine().HistoryLen(), entries_);

    // A transparency-locked layer is refused in the dialog, which stays open.
    Active().LockFlags = LayerLockFlags::Transparency;
    ASSERT_TRUE(SpinUntil([&] { return Entry(panel, "FilterEntry_gaussian_blur")->isEnabled(); }));
    QTest::mouseClick(Entry(panel, "FilterEntry_gaussian_blur"), Qt::LeftButton);
    view = OpenDialogView<GaussianBlurView>("GaussianBlurView");
    ASSERT_NE(view, nullptr);
    Click(view, "ApplyButton");
    EXPECT_EQ(view->findChild<FilterBlockedBanner*>("ErrorBanner")->message(),
              "Gaussian Blur can only be applied to an unlocked raster layer.");
    EXPECT_TRUE(view->isVisible());
    Active().LockFlags = LayerLockFlags::None;
    view->findChild<DoubleSlider*>("RadiusSlider")->setDoubleValue(5);
    Click(view, "ApplyButton");
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("GaussianBlurView"));
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 1; }));
    EXPECT_EQ(Pixels(), Filtered("gaussian_blur", R"({"radius":5})"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 1) << "one entry for a double click";
}

// While a frame is slow to come the window goes on: the slider and its
// readout follow at once and the debounce keeps asking for the latest
// value. The frame under way is then stale: it never shows, and the last
// value's frame ends shown, computed next.
TEST_F(FilterDialogsUiTest, ASlowFrameLeavesTheWindowFreeAndOnlyTheLastValueEndsShown) {
    ASSERT_TRUE(homeIsSet);
    FiltersPanel* panel = ShowFiltersPanel();
    ASSERT_NE(panel, nullptr);
    GaussianBlurView* view = OpenGaussianBlur(panel);
    ASSERT_NE(view, nullptr);
    const std::vector<uint8_t> opened = Pixels();
    // Every state the layer shows from here on.
    std::vector<std::vector<uint8_t>> shown;
    const ScopedSubscription changes(Engine().Changed, [&] { shown.push_back(Pixels()); });
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(10);

    FrameGate gate;
    auto* radius = view->findChild<DoubleSlider*>("RadiusSlider");
    auto* readout = view->findChild<QLabel*>("RadiusValueText");
    radius->setDoubleValue(6);
    ASSERT_TRUE(SpinUntil([&] { return gate.Held() == 1; })) << "the frame of 6 is under way";
    for (const double value : {9.0, 12.0, 15.0}) {
        radius->setDoubleValue(value);
        EXPECT_EQ(readout->text(), GaussianBlurView::RadiusText(value));
        // Past the debounce: each value asks for its render meanwhile.
        QTest::qWait(150);
    }
    EXPECT_TRUE(gate.OffTheWindow());
    EXPECT_GT(ticks, 20) << "the window's timers ran while the frame was held";
    EXPECT_EQ(gate.Held(), 1) << "one frame under way at a time";
    EXPECT_EQ(Pixels(), opened) << "nothing landed yet";

    gate.Open();
    const std::vector<uint8_t> last = Filtered("gaussian_blur", R"({"radius":15})");
    ASSERT_TRUE(SpinUntil([&] { return Pixels() == last; }));
    QTest::qWait(200);
    EXPECT_EQ(Pixels(), last) << "no frame after the last value's";
    EXPECT_EQ(gate.Held(), 2) << "the stale frame was dropped, then the last value rendered";
    for (const double stale : {6.0, 9.0, 12.0}) {
        const std::vector<uint8_t> older = Filtered("gaussian_blur", "{\"radius\":" + std::to_string(stale) + "}");
        for (const std::vector<uint8_t>& state : shown) EXPECT_NE(state, older) << "radius " << stale << " showed";
    }
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("GaussianBlurView"));
    EXPECT_EQ(Pixels(), original_);
}

// A frame still under way when the dialog closes never reaches the
// document: Cancel leaves it as it was, OK gives exactly the filter's bytes
// as one entry, which undoes to the original.
TEST_F(FilterDialogsUiTest, AFrameUnderWayAtCloseNeverReachesTheDocument) {
    ASSERT_TRUE(homeIsSet);
    FiltersPanel* panel = ShowFiltersPanel();
    ASSERT_NE(panel, nullptr);
    // Each close holds the frame of one value, moves the slider on and
    // closes; `Result` is what the document ends filtered with (null: its
    // own pixels).
    const struct {
        const char* Button;
        double Held;
        double Last;
        const char* Result;
    } closes[] = {{"CancelButton", 10, 14, nullptr}, {"ApplyButton", 7, 9.5, R"({"radius":9.5})"}};
    for (const auto& close : closes) {
        SCOPED_TRACE(close.Button);
        GaussianBlurView* view = OpenGaussianBlur(panel);
        ASSERT_NE(view, nullptr);
        FrameGate gate;
        auto* radius = view->findChild<DoubleSlider*>("RadiusSlider");
        radius->setDoubleValue(close.Held);
        ASSERT_TRUE(SpinUntil([&] { return gate.Held() == 1; }));
        radius->setDoubleValue(close.Last);
        Click(view, close.Button);
        ASSERT_TRUE(DialogGone("GaussianBlurView"));
        const int32_t entries = entries_ + (close.Result ? 1 : 0);
        const std::vector<uint8_t> expected = close.Result ? Filtered("gaussian_blur", close.Result) : original_;
        ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries && Pixels() == expected; }));
        // The held frame comes late and finds no preview to show it.
        gate.Open();
        EXPECT_TRUE(detail::WaitForWorkers(std::chrono::seconds(20)));
        QTest::qWait(100);
        EXPECT_EQ(Pixels(), expected);
        EXPECT_EQ(Engine().HistoryLen(), entries);
    }
    Engine().Undo();
    EXPECT_EQ(Pixels(), original_);
}

// Zoomed in, the preview filters the part of the layer the canvas shows:
// there the layer holds exactly the filter's pixels, elsewhere its own, and
// the canvas shows the document's composite of that; OK still filters every
// pixel.
TEST_F(FilterDialogsUiTest, ZoomedInThePreviewFiltersTheShownPartAndOkFiltersAll) {
    ASSERT_TRUE(homeIsSet);
    FiltersPanel* panel = ShowFiltersPanel();
    ASSERT_NE(panel, nullptr);
    GaussianBlurView* view = OpenGaussianBlur(panel);
    ASSERT_NE(view, nullptr);
    const std::optional<PreviewArea> zoomed = BlurAreaZoomed([](double zoom) { return zoom * 6; });
    ASSERT_TRUE(zoomed);
    const PreviewArea& area = *zoomed;
    ASSERT_EQ(area.Step, 1);
    ASSERT_FALSE(area.Region.IsEmpty());
    ASSERT_NE(area.Region, (PixelRect{0, 0, W, H})) << "the canvas shows a part of the layer";

    view->findChild<DoubleSlider*>("RadiusSlider")->setDoubleValue(6);
    const std::vector<uint8_t> blurred = Filtered("gaussian_blur", R"({"radius":6})");
    std::vector<uint8_t> expected = original_;
    for (int32_t y = area.Region.Y0; y < area.Region.Y1; ++y)
        for (int32_t x = area.Region.X0; x < area.Region.X1; ++x)
            std::copy_n(blurred.begin() + (y * W + x) * 4, 4, expected.begin() + (y * W + x) * 4);
    ASSERT_TRUE(SpinUntil([&] { return Pixels() == expected; }));
    EXPECT_EQ(*Engine().CompositeBytes(), MutableEngine(tab_->Engine()).Rendering().GetCompositePixels());

    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("GaussianBlurView"));
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 1; }));
    EXPECT_EQ(Pixels(), blurred);
    EXPECT_EQ(*Engine().CompositeBytes(), MutableEngine(tab_->Engine()).Rendering().GetCompositePixels());
}

// Zoomed out on a blur many screen pixels wide, the preview runs it on
// blocks of the screen's grid: the layer holds that frame, Cancel gives back
// its own bytes, and OK filters every pixel.
TEST_F(FilterDialogsUiTest, ZoomedOutAWideBlurPreviewsOnBlocksAndOkFiltersAll) {
    ASSERT_TRUE(homeIsSet);
    FiltersPanel* panel = ShowFiltersPanel();
    ASSERT_NE(panel, nullptr);
    GaussianBlurView* view = OpenGaussianBlur(panel);
    ASSERT_NE(view, nullptr);
    const std::optional<PreviewArea> zoomed = BlurAreaZoomed([](double) { return 0.4; });
    ASSERT_TRUE(zoomed);
    const PreviewArea& area = *zoomed;
    ASSERT_GT(area.Step, 2);
    const std::shared_ptr<Layer> saved = Layer::WithPixels("saved", W, H, original_, LayerType::Raster);

    auto* radius = view->findChild<DoubleSlider*>("RadiusSlider");
    radius->setDoubleValue(24);
    const FilterPreviewFrame frame =
        RenderPreviewFrame(*saved, {}, "gaussian_blur", ParseJson(R"({"radius":24})"), area);
    ASSERT_TRUE(frame.Shrunk && frame.Shrunk->Of) << "the blur runs on blocks of the grid";
    std::vector<uint8_t> expected = original_;
    const std::vector<uint8_t> rows = frame.Pixels.Bytes();
    const PixelRect& r = frame.Region;
    for (int32_t y = r.Y0; y < r.Y1; ++y)
        std::copy_n(rows.begin() + (y - r.Y0) * r.Width() * 4, r.Width() * 4, expected.begin() + (y * W + r.X0) * 4);
    ASSERT_TRUE(SpinUntil([&] { return Pixels() == expected; }));
    EXPECT_EQ(*Engine().CompositeBytes(), MutableEngine(tab_->Engine()).Rendering().GetCompositePixels());
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("GaussianBlurView"));
    ASSERT_TRUE(SpinUntil([&] { return Pixels() == original_; }));
    EXPECT_EQ(Engine().HistoryLen(), entries_);

    // Opened again zoomed out (its first frame on the grid too), OK filters
    // every pixel.
    QTest::mouseClick(Entry(panel, "FilterEntry_gaussian_blur"), Qt::LeftButton);
    view = OpenDialogView<GaussianBlurView>("GaussianBlurView");
    ASSERT_NE(view, nullptr);
    view->findChild<DoubleSlider*>("RadiusSlider")->setDoubleValue(24);
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("GaussianBlurView"));
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 1; }));
    EXPECT_EQ(Pixels(), Filtered("gaussian_blur", R"({"radius":24})"));
    EXPECT_EQ(*Engine().CompositeBytes(), MutableEngine(tab_->Engine()).Rendering().GetCompositePixels());
}

// Gaussian Blur, Hue / Saturation and Curves put Apply (OK) and Cancel the
// same way round, the desktop's, and Enter applies even with the focus on
// Cancel.
TEST_F(FilterDialogsUiTest, TheDialogsShareOneButtonOrderAndEnterApplies) {
    ASSERT_TRUE(homeIsSet);
    // Whether the affirmative button stands left of Cancel.
    const auto affirmativeFirst = [](QWidget* view, const char* affirmative) {
        auto* yes = view->findChild<QPushButton*>(QString::fromLatin1(affirmative));
        auto* cancel = view->findChild<QPushButton*>(QStringLiteral("CancelButton"));
        EXPECT_TRUE(yes && cancel && yes->isDefault() && !cancel->isDefault()) << affirmative;
        return yes && cancel && yes->mapTo(view, QPoint()).x() < cancel->mapTo(view, QPoint()).x();
    };
    QDialogButtonBox desktop;
    QPushButton* ok = desktop.addButton(QDialogButtonBox::Ok);
    QPushButton* no = desktop.addButton(QDialogButtonBox::Cancel);
    desktop.resize(300, 40);
    desktop.show();
    QCoreApplication::processEvents();
    const bool expected = ok->x() < no->x();

    Trigger("OpenAdjustmentsDialogCommand", "hue_saturation");
    auto* hue = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
    ASSERT_NE(hue, nullptr);
    EXPECT_EQ(affirmativeFirst(hue, "ApplyButton"), expected);
    Click(hue, "CancelButton");
    ASSERT_TRUE(DialogGone("AdjustmentsDialogView"));

    Trigger("OpenCurvesDialogCommand");
    auto* curves = OpenDialogView<CurvesDialogView>("CurvesDialogView");
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(affirmativeFirst(curves, "OkButton"), expected);
    Click(curves, "CancelButton");
    ASSERT_TRUE(DialogGone("CurvesDialogView"));

    FiltersPanel* panel = ShowFiltersPanel();
    QTest::mouseClick(Entry(panel, "FilterEntry_gaussian_blur"), Qt::LeftButton);
    auto* blur = OpenDialogView<GaussianBlurView>("GaussianBlurView");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(affirmativeFirst(blur, "ApplyButton"), expected);
    auto* cancel = blur->findChild<QPushButton*>(QStringLiteral("CancelButton"));
    cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cancel, Qt::Key_Return);
    ASSERT_TRUE(DialogGone("GaussianBlurView"));
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 1; })) << "Enter applied";
    EXPECT_EQ(Pixels(), Filtered("gaussian_blur", R"({"radius":2})"));
}

TEST_F(FilterDialogsUiTest, AdjustmentsPreviewOnTheLayerAndApplyAsOneEntry) {
    ASSERT_TRUE(homeIsSet);
    Trigger("OpenAdjustmentsDialogCommand", "threshold");
    auto* view = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLabel*>("AdjustmentValue0")->text(), "128");
    // The preview frames are made on a worker and land on the window's thread.
    const std::vector<uint8_t> at128 = Filtered("threshold", R"({"threshold":128})");
    ASSERT_TRUE(SpinUntil([&] { return Pixels() == at128; }));
    view->findChild<DoubleSlider*>("AdjustmentSlider0")->setDoubleValue(20);
    EXPECT_EQ(view->findChild<QLabel*>("AdjustmentValue0")->text(), "20");
    const std::vector<uint8_t> at20 = Filtered("threshold", R"({"threshold":20})");
    ASSERT_TRUE(SpinUntil([&] { return Pixels() == at20; }));
    view->findChild<QCheckBox*>("LivePreviewCheck")->setChecked(false);
    EXPECT_EQ(Pixels(), original_);
    view->findChild<QCheckBox*>("LivePreviewCheck")->setChecked(true);
    // The window's close box puts the layer back.
    view->window()->close();
    ASSERT_TRUE(DialogGone("AdjustmentsDialogView"));
    EXPECT_EQ(Pixels(), original_);
    EXPECT_EQ(Engine().HistoryLen(), entries_);

    Trigger("OpenAdjustmentsDialogCommand", "threshold");
    view = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
    ASSERT_NE(view, nullptr);
    view->findChild<DoubleSlider*>("AdjustmentSlider0")->setDoubleValue(150);
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("AdjustmentsDialogView"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Applied: Threshold"; })) << vm().StatusMessage();
    EXPECT_EQ(Pixels(), Filtered("threshold", R"({"threshold":150})"));
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 1);
}

// An adjustment or Curves confirmed at settings that leave every pixel as it
// was records no step, and the status says it changed nothing rather than
// that it was applied.
TEST_F(FilterDialogsUiTest, AnAdjustmentOrCurvesThatChangeNoPixelSaySoAndRecordNoStep) {
    ASSERT_TRUE(homeIsSet);
    vm().SetStatusMessage("");
    Trigger("OpenAdjustmentsDialogCommand", "brightness_contrast");
    auto* view = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
    ASSERT_NE(view, nullptr);
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("AdjustmentsDialogView"));
    EXPECT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Brightness / Contrast changed no pixels"; }))
        << vm().StatusMessage();
    EXPECT_EQ(Pixels(), original_);
    EXPECT_EQ(Engine().HistoryLen(), entries_);

    vm().SetStatusMessage("");
    Trigger("OpenCurvesDialogCommand");
    auto* curves = OpenDialogView<CurvesDialogView>("CurvesDialogView");
    ASSERT_NE(curves, nullptr);
    Click(curves, "OkButton");
    ASSERT_TRUE(DialogGone("CurvesDialogView"));
    EXPECT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Curves changed no pixels"; })) << vm().StatusMessage();
    EXPECT_EQ(Pixels(), original_);
    EXPECT_EQ(Engine().HistoryLen(), entries_);
}

// An adjustment's dialog and the status after it name the adjustment in the
// language shown: Levels is the German "Tonwertkorrektur", not "Stufen",
// the German of Posterize's count of tones, which has the same English word.
TEST_F(FilterDialogsUiTest, AnAdjustmentIsNamedInTheLanguageShown) {
    ASSERT_TRUE(homeIsSet);
    struct Case {
        const char* Kind;
        const char* Title;
        const char* FirstCaption;
        // Levels and Hue / Saturation at their opening values change no pixel.
        const char* Status;
    };
    const Case cases[] = {
        {"levels", "Tonwertkorrektur", "Eingabe Schwarz", "Tonwertkorrektur hat keine Pixel verändert"},
        {"posterize", "Tontrennung", "Stufen", "Angewendet: Tontrennung"},
        {"hue_saturation", "Farbton / Sättigung", "Farbton", "Farbton / Sättigung hat keine Pixel verändert"},
    };
    // The tests after this one in the process start in English, also when
    // this one stops early.
    const BackToEnglish backToEnglish{vm()};
    vm().Features().Language().SetCurrentLanguage("de");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        Trigger("OpenAdjustmentsDialogCommand", c.Kind);
        auto* view = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->findChild<QLabel*>("AdjustmentTitle")->text().toStdString(), c.Title);
        EXPECT_EQ(view->window()->windowTitle().toStdString(), c.Title);
        EXPECT_EQ(view->findChild<QLabel*>("AdjustmentCaption0")->text().toStdString(), c.FirstCaption);
        Click(view, "ApplyButton");
        ASSERT_TRUE(DialogGone("AdjustmentsDialogView"));
        EXPECT_TRUE(SpinUntil([&] { return vm().StatusMessage() == c.Status; })) << vm().StatusMessage();
    }
}

// Reset in an adjustment layer's dialog puts the settings a new layer is
// made with back on the controls and the canvas; Apply records them, and
// Cancel after a Reset gives the layer its own settings back.
TEST_F(FilterDialogsUiTest, ResetInAnAdjustmentLayersDialogGivesTheNewLayersSettings) {
    ASSERT_TRUE(homeIsSet);
    const std::vector<uint8_t> own = Composite();
    Trigger("NewAdjustmentLayerCommand", "hue_saturation");
    auto* view = OpenDialogView<AdjustmentLayerDialogView>("AdjustmentLayerDialogView");
    ASSERT_NE(view, nullptr);
    view->findChild<QSlider*>("AdjustmentSlider0")->setValue(120);
    view->findChild<QSlider*>("AdjustmentSlider1")->setValue(-30);
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("AdjustmentLayerDialogView"));
    ASSERT_TRUE(ActiveLayer() && ActiveLayer()->Adjustment);
    const uint64_t id = ActiveLayer()->Id;
    const Adjustment turned = *ActiveLayer()->Adjustment;
    const std::vector<uint8_t> shown = Composite();
    ASSERT_NE(shown, own);
    const int32_t entries = Engine().HistoryLen();

    for (const char* close : {"CancelButton", "ApplyButton"}) {
        SCOPED_TRACE(close);
        Trigger("EditAdjustmentLayerCommand");
        view = OpenDialogView<AdjustmentLayerDialogView>("AdjustmentLayerDialogView");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->findChild<QLabel*>("AdjustmentValue0")->text(), "120");
        Click(view, "ResetButton");
        EXPECT_EQ(view->findChild<QLabel*>("AdjustmentValue0")->text(), "0");
        EXPECT_EQ(view->findChild<QSlider*>("AdjustmentSlider1")->value(), 0);
        EXPECT_EQ(Composite(), own) << "the canvas shows the reset settings";
        Click(view, close);
        ASSERT_TRUE(DialogGone("AdjustmentLayerDialogView"));
        if (std::string_view(close) == "CancelButton") {
            EXPECT_EQ(*Engine().Engine().GetDocument().GetLayerById(id)->Adjustment, turned);
            EXPECT_EQ(Composite(), shown);
        }
    }
    const Adjustment& reset = *Engine().Engine().GetDocument().GetLayerById(id)->Adjustment;
    EXPECT_EQ(reset, EngineLayerList::NeutralAdjustment(AdjustmentKind::HueSaturation));
    EXPECT_EQ(Composite(), own);
    EXPECT_EQ(Engine().HistoryLen(), entries + 1) << "Cancel recorded nothing, Apply one entry";
    Engine().Undo();
    EXPECT_EQ(*Engine().Engine().GetDocument().GetLayerById(id)->Adjustment, turned);
    EXPECT_EQ(Composite(), shown);
}

// A new adjustment layer is named after its kind and editing it names it on
// the status line in the language shown, as a new layer and editing a
// curves layer are; the second layer of a kind is numbered 2.
TEST_F(FilterDialogsUiTest, AnAdjustmentLayerEditIsNamedInTheLanguageShown) {
    ASSERT_TRUE(homeIsSet);
    const BackToEnglish backToEnglish{vm()};
    vm().Features().Language().SetCurrentLanguage("de");
    struct Case {
        const char* Kind;
        const char* Layer;
        const char* Status;
    };
    for (const Case& c : {Case{"hue_saturation", "Farbton/S\u00e4ttigung 1", "Angewendet: Farbton / S\u00e4ttigung"},
                          Case{"vibrance", "Dynamik 1", "Angewendet: Dynamik"},
                          Case{"hue_saturation", "Farbton/S\u00e4ttigung 2", "Angewendet: Farbton / S\u00e4ttigung"}}) {
        const auto& [kind, name, status] = c;
        SCOPED_TRACE(name);
        Trigger("NewAdjustmentLayerCommand", kind);
        auto* view = OpenDialogView<AdjustmentLayerDialogView>("AdjustmentLayerDialogView");
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(ActiveLayer() && ActiveLayer()->Adjustment);
        EXPECT_EQ(ActiveLayer()->Name, name);
        view->findChild<QSlider*>("AdjustmentSlider0")->setValue(40);
        Click(view, "ApplyButton");
        ASSERT_TRUE(DialogGone("AdjustmentLayerDialogView"));
        EXPECT_TRUE(SpinUntil([&] { return vm().StatusMessage() == status; })) << vm().StatusMessage();
    }
}

TEST_F(FilterDialogsUiTest, CurvesShowTheClippingWhileAltIsHeldAndApplyThePoints) {
    ASSERT_TRUE(homeIsSet);
    Trigger("OpenCurvesDialogCommand");
    auto* view = OpenDialogView<CurvesDialogView>("CurvesDialogView");
    ASSERT_NE(view, nullptr);
    for (const char* name : {"Point1InputSliderValue", "Point1OutputSliderValue"})
        EXPECT_EQ(view->findChild<QLabel*>(name)->text(), "64") << name;
    EXPECT_EQ(view->findChild<QLabel*>("Point2InputSliderValue")->text(), "192");
    // The dark half's luminance is 54 and the light half's 204: nothing clips.
    EXPECT_EQ(view->findChild<QLabel*>("CurvesClipStats")->text(), "Shadow clip 0 px  \u00B7  Highlight clip 0 px");
    auto* input1 = view->findChild<DoubleSlider*>("Point1InputSlider");
    input1->setFocus();
    QTest::keyPress(input1, Qt::Key_Alt);
    EXPECT_TRUE(view->ClippingOverlay()->showClipping());
    QTest::keyRelease(input1, Qt::Key_Alt);
    EXPECT_FALSE(view->ClippingOverlay()->showClipping());
    // Moving point 1 past point 2 pushes it along.
    input1->setDoubleValue(255);
    EXPECT_EQ(view->findChild<DoubleSlider*>("Point2InputSlider")->doubleValue(), 254);
    EXPECT_EQ(input1->doubleValue(), 253);
    input1->setDoubleValue(64);
    view->findChild<DoubleSlider*>("Point2InputSlider")->setDoubleValue(192);
    view->findChild<DoubleSlider*>("Point1OutputSlider")->setDoubleValue(120);
    Click(view, "OkButton");
    ASSERT_TRUE(DialogGone("CurvesDialogView"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Applied: Curves"; })) << vm().StatusMessage();
    EXPECT_EQ(Pixels(), Filtered("curves", R"({"points":[[0,0],[64,120],[192,192],[255,255]]})"));
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 1);

    Trigger("OpenCurvesDialogCommand");
    view = OpenDialogView<CurvesDialogView>("CurvesDialogView");
    ASSERT_NE(view, nullptr);
    const std::vector<uint8_t> applied = Pixels();
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("CurvesDialogView"));
    EXPECT_EQ(Pixels(), applied);
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 1);
}

// Edit > Fade, its dialog and its History step, and the status after
// Curves, name the filter as its menu does, in the language shown, while
// the recorded step keeps the filter's id.
TEST_F(FilterDialogsUiTest, FadeAndCurvesNameTheFilterAsItsMenuDoes) {
    ASSERT_TRUE(homeIsSet);
    const BackToEnglish backToEnglish{vm()};
    const struct {
        const char* Language;
        const char* Fade;
        const char* FadeStep;
        const char* Curves;
    } cases[] = {
        {"en", "Fade Invert Colors", "Fade Invert Colors", "Applied: Curves"},
        {"de", "Verblassen Farben umkehren", "Verblassen: Farben umkehren", "Angewendet: Gradationskurven"},
    };
    QAction* fade = CommandAction(runtime_->Window(), "OpenFadeDialogCommand");
    ASSERT_NE(fade, nullptr);
    HistoryViewModel& history = vm().Features().HistoryFeature();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        vm().Features().Language().SetCurrentLanguage(c.Language);
        const int32_t entries = Engine().HistoryLen();
        Trigger("ApplyFilterCommand", "invert");
        ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries + 1 && fade->isEnabled(); }));
        EXPECT_EQ(fade->text().section(QLatin1Char('\t'), 0, 0).toStdString(), std::string(c.Fade) + "\u2026");
        fade->trigger();
        auto* dialog = OpenDialogView<QWidget>("FadeView");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>("DialogHeading")->text().toStdString(), c.Fade);
        EXPECT_EQ(dialog->window()->windowTitle().toStdString(), c.Fade);
        dialog->findChild<DoubleSlider*>("FadeOpacitySlider")->setDoubleValue(50);
        Click(dialog, "FadeOkButton");
        ASSERT_TRUE(DialogGone("FadeView"));
        ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries + 2; }));
        EXPECT_EQ(Engine().HistoryDescription(entries + 1), "Fade invert") << "the recorded name stays";
        EXPECT_TRUE(SpinUntil([&] {
            return !history.HistorySteps().empty() &&
                   history.HistorySteps().back()->Label() == std::string("\u25CF ") + c.FadeStep;
        })) << (history.HistorySteps().empty() ? "" : history.HistorySteps().back()->Label());

        Trigger("OpenCurvesDialogCommand");
        auto* curves = OpenDialogView<CurvesDialogView>("CurvesDialogView");
        ASSERT_NE(curves, nullptr);
        curves->findChild<DoubleSlider*>("Point1OutputSlider")->setDoubleValue(100);
        Click(curves, "OkButton");
        ASSERT_TRUE(DialogGone("CurvesDialogView"));
        EXPECT_TRUE(SpinUntil([&] { return vm().StatusMessage() == c.Curves; })) << vm().StatusMessage();
        EXPECT_EQ(Engine().HistoryLen(), entries + 3);
    }
}

TEST_F(FilterDialogsUiTest, FrequencySeparationFromTheMenuMakesTheTwoLayers) {
    ASSERT_TRUE(homeIsSet);
    Trigger("FrequencySeparationCommand");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Frequency Separation created (4 px)"; }))
        << vm().StatusMessage();
    const Document& document = Engine().Engine().GetDocument();
    ASSERT_EQ(document.Layers.size(), 3u);
    EXPECT_EQ(document.Layers[1]->Pixels.Bytes(), Filtered("gaussian_blur", R"({"radius":4})"));
    EXPECT_EQ(document.Layers[2]->BlendMode, BlendMode::LinearLight);
}

// On a curves adjustment layer the dialog edits the layer itself: it opens
// on the layer's points (read from its table when a file brought none),
// and OK stores the points with the table the curves filter makes of them,
// as one entry.
TEST_F(FilterDialogsUiTest, CurvesOnACurvesAdjustmentLayerKeepTheirPointsWithTheLayer) {
    ASSERT_TRUE(homeIsSet);
    std::vector<uint8_t> lifted(256);
    for (size_t v = 0; v < lifted.size(); ++v) lifted[v] = static_cast<uint8_t>(std::min<size_t>(255, v + 20));
    uint64_t id = 0;
    EditDocument(Engine(), [&](zamo::Engine& e) {
        id = e.LayerList().AddLayer("Curves 1");
        Layer& layer = *e.MutableDocument().GetLayerByIdMut(id);
        Adjustment curves;
        curves.LutR = curves.LutG = curves.LutB = lifted;
        layer.Adjustment = curves;
        e.MutableDocument().MarkStructuralChange();
    });
    entries_ = Engine().HistoryLen();
    const auto shown = [&](const char* name) {
        auto* view = OpenDialogView<CurvesDialogView>("CurvesDialogView");
        return view ? view->findChild<QLabel*>(name)->text() : QString();
    };
    Trigger("OpenCurvesDialogCommand");
    EXPECT_EQ(shown("Point1OutputSliderValue"), "84") << "the table at 64";
    EXPECT_EQ(shown("Point2OutputSliderValue"), "212");
    auto* view = OpenDialogView<CurvesDialogView>("CurvesDialogView");
    ASSERT_NE(view, nullptr);
    view->findChild<DoubleSlider*>("Point1OutputSlider")->setDoubleValue(120);
    Click(view, "OkButton");
    ASSERT_TRUE(DialogGone("CurvesDialogView"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Applied: Curves"; })) << vm().StatusMessage();
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 1);
    const Layer& layer = *Engine().Engine().GetDocument().GetLayerById(id);
    EXPECT_EQ(layer.CurvePoints,
              (std::vector<std::pair<uint16_t, uint16_t>>{{20, 0}, {120, 64}, {212, 192}, {255, 255}}))
        << "output before input, as a PSD file keeps them";
    const auto read = psd::PsdAdjustments::CubicSplineLut(layer.CurvePoints);
    EXPECT_EQ(read[64], 120) << "the PSD reader's curve through the stored points";
    EXPECT_EQ(read[192], 212);
    // The table renders what the curves filter gives for the same points.
    const std::string points = R"({"points":[[0,20],[64,120],[192,212],[255,255]]})";
    EXPECT_EQ(*Engine().CompositeBytes(), Filtered("curves", points));

    Trigger("OpenCurvesDialogCommand");
    EXPECT_EQ(shown("Point1OutputSliderValue"), "120") << "the stored points show again";
    EXPECT_EQ(shown("Point2OutputSliderValue"), "212");
    Click(OpenDialogView<CurvesDialogView>("CurvesDialogView"), "CancelButton");
    ASSERT_TRUE(DialogGone("CurvesDialogView"));
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 1);
    Engine().Undo();
    EXPECT_TRUE(Engine().Engine().GetDocument().GetLayerById(id)->CurvePoints.empty());
    EXPECT_EQ(Engine().Engine().GetDocument().GetLayerById(id)->Adjustment->LutR, lifted);

    // Points as a PSD file brings them (input 78 gives 0, input 182 gives
    // 133) show with their inputs and outputs where they belong.
    EditDocument(Engine(), [&](zamo::Engine& e) {
        e.MutableDocument().GetLayerByIdMut(id)->CurvePoints = {{0, 0}, {0, 78}, {133, 182}, {255, 255}};
        e.MutableDocument().MarkStructuralChange();
    });
    Trigger("OpenCurvesDialogCommand");
    EXPECT_EQ(shown("Point1InputSliderValue"), "78");
    EXPECT_EQ(shown("Point1OutputSliderValue"), "0");
    EXPECT_EQ(shown("Point2InputSliderValue"), "182");
    EXPECT_EQ(shown("Point2OutputSliderValue"), "133");
    Click(OpenDialogView<CurvesDialogView>("CurvesDialogView"), "CancelButton");
    ASSERT_TRUE(DialogGone("CurvesDialogView"));
}

// A curves layer follows its points on the canvas while they move, as the
// other adjustments do; Cancel gives the layer's own curve back with nothing
// recorded and the document as modified as it was, OK records the curve
// shown as one entry.
TEST_F(FilterDialogsUiTest, ACurvesLayerShowsItsPointsOnTheCanvasWhileTheyMove) {
    ASSERT_TRUE(homeIsSet);
    uint64_t id = 0;
    EditDocument(Engine(), [&](zamo::Engine& e) {
        id = e.LayerList().AddLayer("Curves 1");
        Adjustment curves;
        std::vector<uint8_t> identity(256);
        for (size_t v = 0; v < identity.size(); ++v) identity[v] = static_cast<uint8_t>(v);
        curves.LutR = curves.LutG = curves.LutB = identity;
        e.MutableDocument().GetLayerByIdMut(id)->Adjustment = curves;
        e.MutableDocument().MarkStructuralChange();
    });
    entries_ = Engine().HistoryLen();
    const std::vector<uint8_t> own = *Engine().CompositeBytes();
    const bool modified = Engine().Engine().GetDocument().Modified;
    const std::vector<uint8_t> lifted = Filtered("curves", R"({"points":[[0,0],[64,120],[192,192],[255,255]]})");
    ASSERT_NE(lifted, own);
    for (const char* button : {"CancelButton", "OkButton"}) {
        SCOPED_TRACE(button);
        Trigger("OpenCurvesDialogCommand");
        auto* view = OpenDialogView<CurvesDialogView>("CurvesDialogView");
        ASSERT_NE(view, nullptr);
        view->findChild<DoubleSlider*>("Point1OutputSlider")->setDoubleValue(120);
        EXPECT_EQ(*Engine().CompositeBytes(), lifted) << "the canvas follows the point";
        Click(view, button);
        ASSERT_TRUE(DialogGone("CurvesDialogView"));
        if (std::string_view(button) != "CancelButton") continue;
        EXPECT_EQ(*Engine().CompositeBytes(), own);
        EXPECT_EQ(Engine().HistoryLen(), entries_);
        EXPECT_EQ(Engine().Engine().GetDocument().Modified, modified);
    }
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Applied: Curves"; })) << vm().StatusMessage();
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 1);
    EXPECT_EQ(*Engine().CompositeBytes(), lifted);
    Engine().Undo();
    EXPECT_EQ(*Engine().CompositeBytes(), own);
    EXPECT_EQ(Engine().Engine().GetDocument().GetLayerById(id)->Adjustment->LutR.value_or(std::vector<uint8_t>{})[64],
              64);
}

// Layer > New Adjustment Layer makes the layer at once, at settings that
// leave the canvas as it was, and opens its dialog over the layer's own
// settings: the canvas follows the sliders, Cancel keeps the new layer as it
// was made, and Layer > Edit Adjustment opens the dialog again at the
// layer's settings, OK recording them as one entry that undo takes back.
TEST_F(FilterDialogsUiTest, ANewAdjustmentLayerFromTheLayerMenuEditsItsOwnSettings) {
    ASSERT_TRUE(homeIsSet);
    const std::vector<uint8_t> own = Composite();
    Trigger("NewAdjustmentLayerCommand", "hue_saturation");
    auto* view = OpenDialogView<AdjustmentLayerDialogView>("AdjustmentLayerDialogView");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ActiveLayer() && ActiveLayer()->Adjustment);
    const uint64_t id = ActiveLayer()->Id;
    EXPECT_EQ(ActiveLayer()->Name, "Hue/Saturation 1");
    EXPECT_EQ(ActiveLayer()->Adjustment->Kind, AdjustmentKind::HueSaturation);
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 1);
    EXPECT_EQ(Composite(), own) << "a new layer changes nothing";
    EXPECT_EQ(view->findChild<QLabel*>("AdjustmentValue0")->text(), "0");
    view->findChild<QSlider*>("AdjustmentSlider0")->setValue(120);
    const std::vector<uint8_t> turned = Composite();
    EXPECT_NE(turned, own) << "the canvas follows the hue";
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("AdjustmentLayerDialogView"));
    EXPECT_EQ(Composite(), own);
    EXPECT_EQ(Engine().Engine().GetDocument().GetLayerById(id)->Adjustment->Hue, 0);
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 1);

    Trigger("EditAdjustmentLayerCommand");
    view = OpenDialogView<AdjustmentLayerDialogView>("AdjustmentLayerDialogView");
    ASSERT_NE(view, nullptr);
    view->findChild<QSlider*>("AdjustmentSlider0")->setValue(120);
    view->findChild<QSlider*>("AdjustmentSlider1")->setValue(-30);
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("AdjustmentLayerDialogView"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Applied: Hue / Saturation"; })) << vm().StatusMessage();
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 2);
    const Adjustment& set = *Engine().Engine().GetDocument().GetLayerById(id)->Adjustment;
    EXPECT_EQ(set.Hue, 120);
    EXPECT_EQ(set.Saturation, -30);
    EXPECT_NE(Composite(), own);

    // Image > Adjustments > Hue / Saturation edits the layer too, opening at its settings.
    Trigger("OpenAdjustmentsDialogCommand", "hue_saturation");
    view = OpenDialogView<AdjustmentLayerDialogView>("AdjustmentLayerDialogView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLabel*>("AdjustmentValue0")->text(), "120");
    EXPECT_EQ(view->findChild<QLabel*>("AdjustmentValue1")->text(), "-30");
    view->window()->close();
    ASSERT_TRUE(DialogGone("AdjustmentLayerDialogView"));
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 2);

    Engine().Undo();
    EXPECT_EQ(Engine().Engine().GetDocument().GetLayerById(id)->Adjustment->Hue, 0);
    EXPECT_EQ(Composite(), own);
    Engine().Undo();
    EXPECT_EQ(Engine().Engine().GetDocument().GetLayerById(id), nullptr);

    // A curves layer opens the Curves dialog over its own curve.
    Trigger("NewAdjustmentLayerCommand", "curves");
    auto* curves = OpenDialogView<CurvesDialogView>("CurvesDialogView");
    ASSERT_NE(curves, nullptr);
    ASSERT_TRUE(ActiveLayer() && ActiveLayer()->Adjustment);
    EXPECT_EQ(ActiveLayer()->Adjustment->Kind, AdjustmentKind::Curves);
    Click(curves, "CancelButton");
    ASSERT_TRUE(DialogGone("CurvesDialogView"));
    EXPECT_EQ(Composite(), own);

    // The layers panel's footer offers the same kinds.
    auto* button = runtime_->Window()->findChild<QToolButton*>("NewAdjustmentLayerButton");
    ASSERT_TRUE(button && button->menu());
    Q_EMIT button->menu()->aboutToShow();
    auto* vibrance = button->menu()->findChild<QAction*>("NewAdjustmentLayer:vibrance");
    ASSERT_NE(vibrance, nullptr);
    vibrance->trigger();
    view = OpenDialogView<AdjustmentLayerDialogView>("AdjustmentLayerDialogView");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ActiveLayer() && ActiveLayer()->Adjustment);
    EXPECT_EQ(ActiveLayer()->Adjustment->Kind, AdjustmentKind::Vibrance);
    EXPECT_EQ(ActiveLayer()->Name, "Vibrance 1");
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("AdjustmentLayerDialogView"));

    // A gradient map runs from the foreground colour to the background
    // colour, its swatches showing the two.
    ColorsViewModel& colours = vm().Features().ColorsFeature();
    colours.SetBrushColor(0xFF2040A0u);
    colours.SetSecondaryColor(0xFFF0E010u);
    const int32_t entries = Engine().HistoryLen();
    Trigger("NewAdjustmentLayerCommand", "gradient_map");
    view = OpenDialogView<AdjustmentLayerDialogView>("AdjustmentLayerDialogView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Engine().HistoryLen(), entries + 1);
    ASSERT_TRUE(ActiveLayer() && ActiveLayer()->Adjustment);
    EXPECT_EQ(ActiveLayer()->Name, "Gradient Map 1");
    EXPECT_EQ(view->Model()->Color(1), 0xFF2040A0u);
    EXPECT_EQ(view->Model()->Color(2), 0xFFF0E010u);
    Click(view, "CancelButton");
    ASSERT_TRUE(DialogGone("AdjustmentLayerDialogView"));
    const Adjustment& map = *ActiveLayer()->Adjustment;
    EXPECT_EQ(map.Kind, AdjustmentKind::GradientMap);
    EXPECT_EQ(map.LutR->front(), 0x20);
    EXPECT_EQ(map.LutG->front(), 0x40);
    EXPECT_EQ(map.LutB->front(), 0xA0);
    EXPECT_EQ(map.LutR->back(), 0xF0);
    EXPECT_EQ(map.LutG->back(), 0xE0);
    EXPECT_EQ(map.LutB->back(), 0x10);
    EXPECT_EQ(Engine().HistoryLen(), entries + 1);
}

// A channel mixer from the Layer menu: its sliders show the output channel
// chosen, the canvas mixes as they move, Monochrome leaves no channel to
// choose, and Apply records the mix on the layer.
TEST_F(FilterDialogsUiTest, AChannelMixerLayerFromTheLayerMenuMixesTheChosenChannel) {
    ASSERT_TRUE(homeIsSet);
    const std::vector<uint8_t> own = Composite();
    Trigger("NewAdjustmentLayerCommand", "channel_mixer");
    auto* view = OpenDialogView<AdjustmentLayerDialogView>("AdjustmentLayerDialogView");
    ASSERT_NE(view, nullptr);
    const Layer* layer = Engine().Engine().GetDocument().ActiveLayerRef();
    ASSERT_TRUE(layer && layer->Adjustment);
    const uint64_t id = layer->Id;
    EXPECT_EQ(layer->Name, "Channel Mixer 1");
    EXPECT_EQ(Composite(), own) << "a new mixer passes every channel through";
    const auto shown = [&] {
        std::vector<QString> texts;
        for (int i = 0; i < 4; ++i)
            texts.push_back(view->findChild<QLabel*>(QStringLiteral("AdjustmentValue%1").arg(i))->text());
        return texts;
    };
    EXPECT_EQ(shown(), (std::vector<QString>{"100", "0", "0", "0"}));
    auto* output = view->findChild<QComboBox*>("AdjustmentChoice:output");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->itemText(2), "Blue");

    // Red takes the green as well: the dark half's red 30 + 60, the light
    // half's 220 + 200 held at 255.
    view->findChild<QSlider*>("AdjustmentSlider1")->setValue(100);
    std::vector<uint8_t> mixed = own;
    for (size_t p = 0; p < mixed.size(); p += 4)
        mixed[p] = static_cast<uint8_t>(std::min(255, mixed[p] + mixed[p + 1]));
    EXPECT_EQ(Composite(), mixed);
    output->setCurrentIndex(2);
    EXPECT_EQ(shown(), (std::vector<QString>{"0", "0", "100", "0"}));
    output->setCurrentIndex(0);
    EXPECT_EQ(shown(), (std::vector<QString>{"100", "100", "0", "0"}));

    auto* mono = view->findChild<QCheckBox*>("AdjustmentSwitch:monochrome");
    ASSERT_NE(mono, nullptr);
    mono->click();
    EXPECT_FALSE(output->isEnabled());
    EXPECT_EQ(shown(), (std::vector<QString>{"40", "40", "20", "0"}));
    mono->click();
    EXPECT_TRUE(output->isEnabled());
    EXPECT_EQ(Composite(), mixed);

    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("AdjustmentLayerDialogView"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Applied: Channel Mixer"; })) << vm().StatusMessage();
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 2);
    const Adjustment& set = *Engine().Engine().GetDocument().GetLayerById(id)->Adjustment;
    EXPECT_EQ(set.MixerRows[0], (std::array<int32_t, 4>{100, 100, 0, 0}));
    EXPECT_FALSE(set.Monochrome);
    EXPECT_EQ(Composite(), mixed);
    Engine().Undo();
    EXPECT_EQ(Composite(), own);
}

// Photo Filter's swatch opens the colour picker: each colour picked there
// shows on the canvas and in the colour's sliders, the picker's Cancel puts
// the colour back, and Apply records the colour picked.
TEST_F(FilterDialogsUiTest, APhotoFiltersColourIsPickedFromItsSwatch) {
    ASSERT_TRUE(homeIsSet);
    Trigger("NewAdjustmentLayerCommand", "photo_filter");
    auto* view = OpenDialogView<AdjustmentLayerDialogView>("AdjustmentLayerDialogView");
    ASSERT_NE(view, nullptr);
    const uint64_t id = Engine().Engine().GetDocument().ActiveLayerRef()->Id;
    const std::vector<uint8_t> warm = Composite();
    auto* swatch = view->findChild<ColorSwatchButton*>("AdjustmentColor:filter_color");
    ASSERT_NE(swatch, nullptr);
    const auto value = [&](int i) {
        return view->findChild<QLabel*>(QStringLiteral("AdjustmentValue%1").arg(i))->text();
    };

    QTest::mouseClick(swatch, Qt::LeftButton);
    ASSERT_NE(swatch->dialog(), nullptr);
    swatch->dialog()->setCurrentColor(QColor(10, 40, 250));
    const std::vector<uint8_t> cold = Composite();
    EXPECT_NE(cold, warm);
    EXPECT_EQ(value(1), "10");
    EXPECT_EQ(value(3), "250");
    swatch->dialog()->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(swatch->dialog(), nullptr);
    EXPECT_EQ(Composite(), warm) << "the picker's Cancel puts the colour back";
    EXPECT_EQ(value(1), "236");

    QTest::mouseClick(swatch, Qt::LeftButton);
    ASSERT_NE(swatch->dialog(), nullptr);
    swatch->dialog()->setCurrentColor(QColor(10, 40, 250));
    swatch->dialog()->accept();
    EXPECT_EQ(Composite(), cold);
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("AdjustmentLayerDialogView"));
    const Adjustment& set = *Engine().Engine().GetDocument().GetLayerById(id)->Adjustment;
    EXPECT_EQ(set.FilterColor, (std::vector<uint8_t>{10, 40, 250}));
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 2);
    EXPECT_EQ(Composite(), cold);
}

// Pictures of the filters panel and the filter dialogs in the light and
// dark themes, written when ZAMO_SCREENSHOT_DIR is set (scripts/screenshots).
// Filter > Repeat Last Filter and Ctrl+F run the filter last applied again
// with the settings its dialog had, without the dialog, inside the
// selection as one entry, named after the filter, that undo takes back.
TEST_F(FilterDialogsUiTest, RepeatLastFilterRunsTheDialogsSettingsAgainInsideTheSelection) {
    ASSERT_TRUE(homeIsSet);
    QAction* repeat = CommandAction(runtime_->Window(), "RepeatLastFilterCommand");
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->text(), "Repeat Last Filter\tCtrl+F");
    EXPECT_FALSE(repeat->isEnabled()) << "no filter applied yet";
    CanvasView* canvas = CanvasView::Shown(*runtime_->Window(), &Engine());
    ASSERT_NE(canvas, nullptr);
    const auto pressCtrlF = [&] { PressCtrlF(*canvas); };
    ASSERT_TRUE(SplashGone());
    pressCtrlF();
    QTest::qWait(100);
    EXPECT_EQ(Engine().HistoryLen(), entries_);

    Trigger("ApplyFilterCommand", "gaussian_blur");
    auto* view = OpenDialogView<GaussianBlurView>("GaussianBlurView");
    ASSERT_NE(view, nullptr);
    view->findChild<DoubleSlider*>("RadiusSlider")->setDoubleValue(5);
    Click(view, "ApplyButton");
    ASSERT_TRUE(DialogGone("GaussianBlurView"));
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 1 && repeat->isEnabled(); }));
    const std::vector<uint8_t> once = Pixels();
    ASSERT_EQ(once, Filtered("gaussian_blur", R"({"radius":5})"));

    // A square across the light and dark halves.
    std::vector<uint8_t> mask(static_cast<size_t>(W) * H, 0);
    for (int y = 10; y < 20; ++y)
        for (int x = 14; x < 26; ++x) mask[static_cast<size_t>(y) * W + x] = 255;
    Engine().SetSelectionMask(mask);
    const std::vector<uint8_t> blurredAgain = [&] {
        EngineService copy(*vm().UiDispatcher, W, H);
        Layer& layer = *MutableEngine(copy).MutableDocument().ActiveLayerRef();
        std::copy(once.begin(), once.end(), layer.Pixels.begin());
        layer.MarkContentChanged();
        const JsonValue values = ParseJson(R"({"radius":5})");
        MutableEngine(copy).Filters().ApplyFilter("gaussian_blur", &values);
        return MutableEngine(copy).MutableDocument().ActiveLayerRef()->Pixels.Bytes();
    }();
    ASSERT_NE(blurredAgain, once);
    // The first byte that is not the filter's inside the selection or the
    // layer's own outside it; empty when there is none.
    const auto wrongByte = [&](const std::vector<uint8_t>& shown) -> std::string {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != (mask[i / 4] ? blurredAgain[i] : once[i]))
                return "byte " + std::to_string(i) + ": " + std::to_string(once[i]) + " -> " +
                       std::to_string(shown[i]) + ", filtered " + std::to_string(blurredAgain[i]);
        return {};
    };
    const std::function<bool()> repeated = [&] { return Pixels() != once && !vm().Features().AiBusy().IsAiBusy(); };

    pressCtrlF();
    ASSERT_TRUE(SpinUntil(repeated)) << vm().StatusMessage();
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 2);
    EXPECT_TRUE(DialogGone("GaussianBlurView")) << "no dialog";
    EXPECT_EQ(wrongByte(Pixels()), "");
    HistoryViewModel& history = vm().Features().HistoryFeature();
    EXPECT_TRUE(SpinUntil([&] {
        return !history.HistorySteps().empty() &&
               history.HistorySteps().back()->Label() == "\u25CF Filter: Gaussian Blur";
    })) << "named after the filter";
    Engine().Undo();
    EXPECT_EQ(Pixels(), once) << "undo gives the exact pixels back";

    // The menu entry does the same.
    ASSERT_TRUE(SpinUntil([&] { return repeat->isEnabled(); }));
    repeat->trigger();
    ASSERT_TRUE(SpinUntil(repeated));
    EXPECT_EQ(wrongByte(Pixels()), "");
}

// A one-click adjustment from the Image menu is the last filter too: Ctrl+F
// runs it again, without a dialog, inside the selection as it is now, as one
// step of its own that one undo takes back.
TEST_F(FilterDialogsUiTest, CtrlFRepeatsAOneClickAdjustmentInsideTheSelection) {
    ASSERT_TRUE(homeIsSet);
    CanvasView* canvas = CanvasView::Shown(*runtime_->Window(), &Engine());
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(SplashGone());
    // Columns from the left for the menu's run, from the right for the repeat,
    // overlapping across both halves.
    const auto columns = [](int from, int to) {
        std::vector<uint8_t> mask(static_cast<size_t>(W) * H, 0);
        for (int y = 0; y < H; ++y)
            for (int x = from; x < to; ++x) mask[static_cast<size_t>(y) * W + x] = 255;
        return mask;
    };
    const std::vector<uint8_t> repeatIn = columns(W / 3, W);
    // The step the history stands at: an undone step stays for redo until
    // the next edit replaces it.
    const auto step = [&] { return Engine().Engine().GetDocument().History.Current(); };
    const struct {
        const char* Key;
        const char* Filter;
    } cases[] = {{"Ui.Invert", "invert"}, {"Ui.AutoContrast", "auto_contrast"}, {"Ui.AutoColor", "auto_color"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        Engine().SetSelectionMask(columns(0, 2 * W / 3));
        QAction* action = test::FindMenuAction(runtime_->Window(), c.Key);
        ASSERT_NE(action, nullptr);
        const int32_t entries = step();
        action->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(step(), entries + 1);
        const std::vector<uint8_t> once = Pixels();

        Engine().SetSelectionMask(repeatIn);
        PressCtrlF(*canvas);
        ASSERT_TRUE(SpinUntil([&] { return step() == entries + 2 && !vm().Features().AiBusy().IsAiBusy(); }))
            << vm().StatusMessage();
        auto expected = Layer::WithPixels("expected", W, H, once, LayerType::Raster);
        FilterOps::ApplyFilterMasked(*expected, c.Filter, repeatIn, nullptr);
        EXPECT_NE(expected->Pixels.Bytes(), once);
        EXPECT_EQ(Pixels(), expected->Pixels.Bytes());

        Engine().Undo();
        EXPECT_EQ(Pixels(), once) << "one undo takes the repeat back whole";
        Engine().Undo();
        ASSERT_EQ(Pixels(), original_) << "the next case starts from the original";
    }
}

// A filter that leaves every pixel as it was, from the menu or from Ctrl+F,
// says so and records no step; the same filter where it does change pixels
// is reported applied, as one step.
TEST_F(FilterDialogsUiTest, AFilterThatChangesNoPixelSaysSoAndRecordsNoStep) {
    ASSERT_TRUE(homeIsSet);
    CanvasView* canvas = CanvasView::Shown(*runtime_->Window(), &Engine());
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(SplashGone());
    const auto select = [&](int from, int to) {
        std::vector<uint8_t> mask(static_cast<size_t>(W) * H, 0);
        for (int y = 0; y < H; ++y)
            for (int x = from; x < to; ++x) mask[static_cast<size_t>(y) * W + x] = 255;
        Engine().SetSelectionMask(mask);
    };
    const auto ran = [&] {
        return SpinUntil([&] { return !vm().StatusMessage().empty() && !vm().Features().AiBusy().IsAiBusy(); });
    };
    // Inside the flat dark half, further from its edge than the blur reaches.
    select(2, 10);
    vm().SetStatusMessage("");
    Trigger("ApplyFilterCommand", "box_blur");
    ASSERT_TRUE(ran());
    EXPECT_EQ(vm().StatusMessage(), "Box Blur changed no pixels");
    EXPECT_EQ(Engine().HistoryLen(), entries_);
    EXPECT_EQ(Pixels(), original_);

    vm().SetStatusMessage("");
    PressCtrlF(*canvas);
    ASSERT_TRUE(ran());
    EXPECT_EQ(vm().StatusMessage(), "Box Blur changed no pixels") << "the repeat says so too";
    EXPECT_EQ(Engine().HistoryLen(), entries_);

    // Across the edge between the halves the blur shows.
    select(15, 25);
    vm().SetStatusMessage("");
    PressCtrlF(*canvas);
    ASSERT_TRUE(ran());
    EXPECT_EQ(vm().StatusMessage(), "Applied filter: Box Blur");
    EXPECT_EQ(Engine().HistoryLen(), entries_ + 1);
    EXPECT_NE(Pixels(), original_);
}

// A number typed past either end of a box's range ends at that end, with
// the slider beside it, and Enter applies what the box shows; Reset puts
// every control and the preview back at the defaults; Escape leaves the
// pixels, the history and the selection as they were.
TEST_F(FilterDialogsUiTest, TypedValuesStayInRangeResetGivesTheDefaultsAndEscapeLeavesNoTrace) {
    ASSERT_TRUE(homeIsSet);
    std::vector<uint8_t> selection(static_cast<size_t>(W) * H, 0);
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 30; ++x) selection[static_cast<size_t>(y) * W + x] = 255;
    Engine().SetSelectionMask(selection);
    const auto untouched = [&] {
        return Pixels() == original_ && Engine().HistoryLen() == entries_ && Engine().GetSelectionMask() &&
               *Engine().GetSelectionMask() == selection;
    };
    const auto escape = [](QWidget* view, const char* name) {
        QTest::keyClick(view->window()->focusWidget() ? view->window()->focusWidget() : view, Qt::Key_Escape);
        return DialogGone(name);
    };

    // Filter > Brightness & Contrast: boxes beside the sliders.
    Trigger("ApplyFilterCommand", "brightness_contrast");
    auto* parameters = OpenDialogView<FilterParametersView>("FilterParametersView");
    ASSERT_NE(parameters, nullptr);
    auto* brightness = parameters->findChild<QDoubleSpinBox*>("brightness");
    auto* brightnessSlider = parameters->findChild<QSlider*>("brightnessSlider");
    ASSERT_TRUE(brightness && brightnessSlider);
    ASSERT_TRUE(QTest::qWaitForWindowActive(parameters->window()));
    const struct {
        const char* Typed;
        double Value;
        int Slider;
    } typings[] = {{"500", 150, 1000}, {"-40", -40, 367}, {"-999", -150, 0}};
    for (const auto& t : typings) {
        SCOPED_TRACE(t.Typed);
        QApplication::setActiveWindow(parameters->window());
        brightness->setFocus();
        QCoreApplication::processEvents();
        brightness->selectAll();
        QTest::keyClicks(brightness, QString::fromLatin1(t.Typed));
        QTest::keyClick(brightness, Qt::Key_Tab);
        EXPECT_FALSE(brightness->hasFocus());
        EXPECT_EQ(brightness->value(), t.Value) << brightness->text().toStdString();
        EXPECT_EQ(brightnessSlider->value(), t.Slider);
    }
    Click(parameters, "ResetButton");
    EXPECT_EQ(brightness->value(), 0);
    EXPECT_EQ(brightnessSlider->value(), 500);
    ASSERT_TRUE(escape(parameters, "FilterParametersView"));
    ASSERT_TRUE(SpinUntil(untouched));

    Trigger("ApplyFilterCommand", "brightness_contrast");
    parameters = OpenDialogView<FilterParametersView>("FilterParametersView");
    ASSERT_NE(parameters, nullptr);
    brightness = parameters->findChild<QDoubleSpinBox*>("brightness");
    brightness->setFocus();
    brightness->selectAll();
    QTest::keyClicks(brightness, QStringLiteral("400"));
    QTest::keyClick(brightness, Qt::Key_Return);
    ASSERT_TRUE(DialogGone("FilterParametersView")) << "Enter applied";
    ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries_ + 1; }));
    EngineService expected(*vm().UiDispatcher, W, H);
    {
        Layer& layer = *MutableEngine(expected).MutableDocument().ActiveLayerRef();
        std::copy(original_.begin(), original_.end(), layer.Pixels.begin());
        layer.MarkContentChanged();
        expected.SetSelectionMask(selection);
        const JsonValue values = ParseJson(R"({"brightness":150,"contrast":0})");
        MutableEngine(expected).Filters().ApplyFilter("brightness_contrast", &values);
    }
    EXPECT_EQ(Pixels(), MutableEngine(expected).MutableDocument().ActiveLayerRef()->Pixels.Bytes());
    Engine().Undo();
    ASSERT_TRUE(SpinUntil([&] { return Pixels() == original_; }));
    entries_ = Engine().HistoryLen();

    // Gaussian Blur: Reset gives back the radius 2 and its preview.
    Trigger("ApplyFilterCommand", "gaussian_blur");
    auto* blur = OpenDialogView<GaussianBlurView>("GaussianBlurView");
    ASSERT_NE(blur, nullptr);
    auto* radius = blur->findChild<DoubleSlider*>("RadiusSlider");
    radius->setDoubleValue(9);
    EXPECT_EQ(blur->findChild<QLabel*>("RadiusValueText")->text(), "9.0");
    Click(blur, "ResetButton");
    EXPECT_EQ(radius->doubleValue(), 2);
    EXPECT_EQ(blur->findChild<QLabel*>("RadiusValueText")->text(), "2.0");
    ASSERT_TRUE(escape(blur, "GaussianBlurView"));
    ASSERT_TRUE(SpinUntil(untouched));

    // An adjustment: Reset gives back its sliders, readouts and preview.
    Trigger("OpenAdjustmentsDialogCommand", "threshold");
    auto* threshold = OpenDialogView<AdjustmentsDialogView>("AdjustmentsDialogView");
    ASSERT_NE(threshold, nullptr);
    auto* level = threshold->findChild<DoubleSlider*>("AdjustmentSlider0");
    level->setDoubleValue(20);
    EXPECT_EQ(threshold->findChild<QLabel*>("AdjustmentValue0")->text(), "20");
    Click(threshold, "ResetButton");
    EXPECT_EQ(level->doubleValue(), 128);
    EXPECT_EQ(threshold->findChild<QLabel*>("AdjustmentValue0")->text(), "128");
    EXPECT_EQ(threshold->Model()->Value(0), 128);
    ASSERT_TRUE(escape(threshold, "AdjustmentsDialogView"));
    ASSERT_TRUE(SpinUntil(untouched));
}

// A layer the dialog's filter cannot take is refused in the user's language,
// the filter named as the menu names it, and keeps its pixels and history;
// the step applied then is named so in the History panel too.
TEST_F(FilterDialogsUiTest, ALockedLayerIsRefusedAndTheStepNamedInTheLanguageShown) {
    ASSERT_TRUE(homeIsSet);
    const BackToEnglish backToEnglish{vm()};
    const struct {
        const char* Language;
        const char* Refusal;
        const char* Step;
    } cases[] = {
        {"de", "Gaußscher Weichzeichner kann nur auf eine nicht gesperrte Rasterebene angewendet werden.",
         "Filter: Gaußscher Weichzeichner"},
        {"tr", "Gauss Bulanıklığı yalnızca kilitli olmayan bir raster katmanına uygulanabilir.",
         "Filtre: Gauss Bulanıklığı"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        vm().Features().Language().SetCurrentLanguage(c.Language);
        const int32_t entries = Engine().HistoryLen();
        const std::vector<uint8_t> before = Pixels();
        Active().LockFlags = LayerLockFlags::Transparency;
        Trigger("ApplyFilterCommand", "gaussian_blur");
        auto* view = OpenDialogView<GaussianBlurView>("GaussianBlurView");
        ASSERT_NE(view, nullptr);
        Click(view, "ApplyButton");
        EXPECT_EQ(view->findChild<FilterBlockedBanner*>("ErrorBanner")->message().toStdString(), c.Refusal);
        EXPECT_TRUE(view->isVisible());
        Click(view, "CancelButton");
        ASSERT_TRUE(DialogGone("GaussianBlurView"));
        ASSERT_TRUE(SpinUntil([&] { return Pixels() == before; }));
        EXPECT_EQ(Engine().HistoryLen(), entries);

        Active().LockFlags = LayerLockFlags::None;
        Trigger("ApplyFilterCommand", "gaussian_blur");
        view = OpenDialogView<GaussianBlurView>("GaussianBlurView");
        ASSERT_NE(view, nullptr);
        Click(view, "ApplyButton");
        ASSERT_TRUE(DialogGone("GaussianBlurView"));
        ASSERT_TRUE(SpinUntil([&] { return Engine().HistoryLen() == entries + 1; }));
        HistoryViewModel& history = vm().Features().HistoryFeature();
        const std::string step = std::string("\u25CF ") + c.Step;
        EXPECT_TRUE(SpinUntil([&] {
            return !history.HistorySteps().empty() && history.HistorySteps().back()->Label() == step;
        })) << (history.HistorySteps().empty() ? std::string() : history.HistorySteps().back()->Label());
    }
}

TEST_F(FilterDialogsUiTest, DialogScreenshots) {
    ASSERT_TRUE(homeIsSet);
    const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR");
    if (folder) std::filesystem::create_directories(folder);
    FiltersPanel* panel = ShowFiltersPanel();
    ASSERT_NE(panel, nullptr);
    auto save = [&](QWidget* widget, const std::string& name) {
        QCoreApplication::processEvents();
        const QImage shot = widget->window()->grab().toImage();
        EXPECT_GT(shot.width(), 100) << name;
        if (folder) {
            EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) + ".png"));
        }
    };
    // Fade needs an edit to fade.
    MutableEngine(tab_->Engine()).Filters().ApplyFilter("invert", nullptr);
    Engine().NotifyDocumentChanged();
    const struct {
        const char* Command;
        const char* Parameter;
        const char* View;
        const char* Name;
    } dialogs[] = {
        {"OpenAdjustmentsDialogCommand", "hue_saturation", "AdjustmentsDialogView", "adjustments"},
        {"ApplyFilterCommand", "gaussian_blur", "GaussianBlurView", "gaussian-blur"},
        {"OpenFadeDialogCommand", nullptr, "FadeView", "fade"},
        {"OpenApplyImageDialogCommand", nullptr, "ApplyImageView", "apply-image"},
        {"OpenCalculationsDialogCommand", nullptr, "ChannelOperationsView", "calculations"},
        {"OpenCurvesDialogCommand", nullptr, "CurvesDialogView", "curves"},
        {"NewAdjustmentLayerCommand", "hue_saturation", "AdjustmentLayerDialogView", "layer-hue-saturation"},
        {"NewAdjustmentLayerCommand", "brightness_contrast", "AdjustmentLayerDialogView", "layer-brightness-contrast"},
        {"NewAdjustmentLayerCommand", "black_and_white", "AdjustmentLayerDialogView", "layer-black-white"},
        {"NewAdjustmentLayerCommand", "color_balance", "AdjustmentLayerDialogView", "layer-color-balance"},
        {"NewAdjustmentLayerCommand", "photo_filter", "AdjustmentLayerDialogView", "layer-photo-filter"},
        {"NewAdjustmentLayerCommand", "gradient_map", "AdjustmentLayerDialogView", "layer-gradient-map"},
        {"NewAdjustmentLayerCommand", "channel_mixer", "AdjustmentLayerDialogView", "layer-channel-mixer"},
        {"NewAdjustmentLayerCommand", "selective_color", "AdjustmentLayerDialogView", "layer-selective-color"},
    };
    for (const char* theme : {"studio_light", "studio_dark"}) {
        vm().Features().ViewFeature().SetTheme(theme);
        const std::string suffix = std::string("-") + (std::string(theme) == "studio_light" ? "light" : "dark");
        save(panel, "filters-panel" + suffix);
        for (const auto& d : dialogs) {
            ICommand* command = vm().FindCommand(d.Command);
            ASSERT_NE(command, nullptr) << d.Command;
            const CommandParameter parameter =
                d.Parameter ? CommandParameter(std::string(d.Parameter)) : CommandParameter();
            ASSERT_TRUE(SpinUntil([&] { return command->CanExecute(parameter); })) << d.Command;
            command->Execute(parameter);
            QWidget* view = OpenDialogView(d.View);
            ASSERT_NE(view, nullptr) << d.View;
            save(view, std::string("dialog-") + d.Name + suffix);
            view->window()->close();
            ASSERT_TRUE(DialogGone(d.View)) << d.View;
            // The new adjustment layer goes again, so the next dialog opens
            // on the image, with an edit for Fade to fade.
            if (std::string_view(d.Command) == "NewAdjustmentLayerCommand") {
                Engine().Undo();
                MutableEngine(tab_->Engine()).Filters().ApplyFilter("invert", nullptr);
                Engine().NotifyDocumentChanged();
            }
        }
    }
}

}  // namespace
}  // namespace zamo
