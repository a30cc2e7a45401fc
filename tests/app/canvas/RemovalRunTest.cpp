// The removal tools end to end on the real window: a stroke over a blemish of
// a photograph, the fill run behind it and what reaches the document.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "app/main/MainWindow.h"
#include "core/Numerics.h"
#include "engine/Engine.h"
#include "shell/ai/AiPixelService.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/AiBusyState.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

using Points = std::vector<std::pair<uint32_t, uint32_t>>;

// rose-blemish.png: ImageMagick's built-in rose (70 x 46) with a 4 x 4 green
// blemish at (30, 20):
//   convert rose: -fill '#20ff40' -draw 'rectangle 30,20 33,23' PNG32:rose-blemish.png
constexpr Rgba Green{0x20, 0xff, 0x40, 255};

// Opens the blemished photograph as a document tab in a shown MainWindow and drives its canvas
// with simulated pointer strokes. The tests read pixels and history back from the same service
// that the window works on.
class RemovalRunTest : public ::testing::Test {
protected:
    RemovalRunTest() {
        QtTestApplication::Ensure();
        qputenv("ZAMO_NO_SPLASH", "1");
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>(engines, ui);
        service = engines.OpenFromFile(std::string(ZAMO_TEST_DATA_DIR) + "/app/rose-blemish.png");
        viewModel->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        viewModel->Tabs().OnActiveDocumentChanged();
        window = std::make_unique<MainWindow>(*viewModel);
        window->resize(1200, 800);
        window->show();
        // Lets the pending show and layout events run, so that the visibility test below finds the
        // canvas on display. If no canvas is visible the pointer stays null, which the tests
        // assert against before using it.
        QCoreApplication::processEvents();
        for (CanvasView* view : window->findChildren<CanvasView*>())
            if (view->isVisible()) canvas = view;
    }
    // The window was built on a reference to the view model, and the view model on engines and ui,
    // so they are torn down in that order while the members they refer to still exist.
    ~RemovalRunTest() override {
        window.reset();
        viewModel.reset();
    }
    // Fetches the first layer anew on each call, so it also reads the right pixels after an undo.
    const Layer& L() const { return *service->Engine().GetDocument().Layers[0]; }

    // Brushes from one document pixel to another along the row; returns the
    // points the canvas takes from the pointer.
    Points Brush(uint32_t fromX, uint32_t toX, uint32_t y) {
        // Zoom 4 gives a document pixel several screen pixels, so rounding a pixel centre down to
        // a whole screen position keeps the stroke in the intended pixel. fromX must not exceed
        // toX, because the path needs at least one point.
        CanvasCamera& camera = canvas->Controller().Camera();
        camera.SetPhysicalZoomAt({300, 200}, 4, CanvasCameraMode::Manual);
        Points taken;
        std::vector<QPoint> path;
        for (uint32_t x = fromX; x <= toX; ++x) {
            const std::optional<PointD> at = camera.ToScreen(float(x) + 0.5f, float(y) + 0.5f);
            path.emplace_back(int(std::floor(at->X)), int(std::floor(at->Y)));
            // Converts the rounded position back, because the canvas works from whole pointer
            // positions and the hole mask must be built from the same points as the stroke.
            const std::optional<PointF> back = camera.ToCanvas(path.back().x(), path.back().y());
            taken.emplace_back(SaturatingCast<uint32_t>(back->X), SaturatingCast<uint32_t>(back->Y));
        }
        CanvasPointer pointer{canvas, ui};
        // With fromX equal to toX the path has one point, and the stroke is a press and release
        // without a move.
        pointer.Press(path.front());
        for (size_t i = 1; i < path.size(); ++i) pointer.Move(path[i]);
        pointer.Release(path.back());
        return taken;
    }

    ManualUiDispatcher ui;
    // Constructed from ui, so it has to stay declared after it.
    EngineManager engines{ui};
    std::unique_ptr<MainViewModel> viewModel;
    std::shared_ptr<EngineService> service;
    std::unique_ptr<MainWindow> window;
    // Belongs to the window and dangles once the window is reset.
    CanvasView* canvas = nullptr;
};

TEST_F(RemovalRunTest, ABrushedBlemishIsFilledInsideTheAreaAsOneUndoableEntry) {
    struct Case {
        ToolKind Tool;
        int32_t Method;
        const char* Entry;
    };
    // Both cases run on the same document; the undo at the end of the first restores the blemish
    // for the second.
    for (const Case& c :
         {Case{ToolKind::SmartPatch, 0, "Smart Patch"}, Case{ToolKind::SpotRemoval, 3, "Spot Removal"}}) {
        SCOPED_TRACE(c.Entry);
        ASSERT_NE(canvas, nullptr);
        viewModel->Features().AiSettings().SetSelectedInpaintMethodIndex(c.Method);
        viewModel->Features().ToolsFeature().SetCurrentTool(c.Tool);
        // Both size settings get 16, so either tool brushes with the radius of 8 that the mask
        // below assumes.
        viewModel->Features().BrushFeature().SetStrokeSize(16);
        viewModel->Features().ToolsFeature().SetSpotRemovalSize(16);
        QCoreApplication::processEvents();
        ASSERT_EQ(L().GetPixel(31, 21), Green);
        // A full copy of the bytes, since the layer is changed in place or replaced by the run and
        // is compared with this twice.
        const std::vector<uint8_t> before = L().Pixels.Bytes();
        const auto& history = service->Engine().GetDocument().History;
        const int32_t current = history.Current();

        const Points brushed = Brush(30, 33, 21);
        // The fill finishes after the stroke has ended, so the dispatcher is run until the busy
        // state clears; reading pixels earlier could see the old image.
        ASSERT_TRUE(ui.RunUntil([&] { return !viewModel->Features().AiBusy().IsAiBusy(); }));

        // Both tools fill discs of radius 8 around the brushed points.
        const AiPixelService::HoleMasks area = AiPixelService::BuildHoleMask(*service, L(), brushed, 8);
        size_t changed = 0;
        for (uint32_t y = 0; y < L().Height; ++y)
            for (uint32_t x = 0; x < L().Width; ++x) {
                // Hole has one entry per pixel and the pixel data four bytes. With a width of 70,
                // pixel (31, 21) is entry 21 * 70 + 31 = 1501 and starts at byte 6004.
                const size_t i = size_t(y) * L().Width + x;
                const bool same = std::equal(before.begin() + 4 * i, before.begin() + 4 * i + 4,
                                             std::as_const(L().Pixels).data() + 4 * i);
                if (!same) ++changed;
                if (!area.Hole[i]) {
                    ASSERT_TRUE(same) << "changed outside the area at " << x << "," << y;
                }
            }
        // The blemish itself is 4 x 4 = 16 pixels, so more than 16 changes means the fill also
        // reached pixels around it.
        EXPECT_GT(changed, 16u);
        for (uint32_t y = 20; y < 24; ++y)
            for (uint32_t x = 30; x < 34; ++x) EXPECT_NE(L().GetPixel(int32_t(x), int32_t(y)), Green) << x << "," << y;
        ASSERT_EQ(history.Current(), current + 1) << viewModel->StatusMessage();
        // Entries count from 0: with current at 0 the new entry has index 1 and the count is 2.
        // The second case gives the same count, because its entry replaces the undone one from the
        // first.
        EXPECT_EQ(history.EntryCount(), current + 2) << "the one new entry is the newest";
        EXPECT_EQ(history.EntryDescription(current + 1), c.Entry);

        viewModel->Features().HistoryFeature().Undo();
        EXPECT_EQ(L().Pixels.Bytes(), before);
        EXPECT_EQ(history.Current(), current);
    }
}

TEST_F(RemovalRunTest, RedEyeToolDarkensOnlyTheRedPupilAsOneUndoableEntry) {
    ASSERT_NE(canvas, nullptr);
    // A red pupil of radius 3 at (15, 15), one olive pixel inside it that is
    // not red enough, on the rose.
    Layer& layer = *MutableEngine(service).MutableDocument().Layers[0];
    // Fills the whole square from 12 to 18 both ways, 49 pixels. This goes straight to the layer,
    // so the snapshot is taken afterwards and undo must return to the painted pupil, not to the
    // plain rose.
    for (int32_t y = 12; y <= 18; ++y)
        for (int32_t x = 12; x <= 18; ++x) layer.SetPixel(x, y, {200, 40, 40, 255});
    layer.SetPixel(16, 15, {110, 100, 20, 255});
    viewModel->Features().ToolsFeature().SetCurrentTool(ToolKind::RedEyeRemoval);
    viewModel->Features().ToolsFeature().SetRedEyeSize(20);
    viewModel->Features().ToolsFeature().SetRedEyeOpacity(100);
    viewModel->Features().ToolsFeature().SetRedEyeTolerance(30);
    QCoreApplication::processEvents();
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    const auto& history = service->Engine().GetDocument().History;
    const int32_t current = history.Current();

    // A single dab: start and end are the same pixel.
    Brush(15, 15, 15);
    QCoreApplication::processEvents();
    ui.RunUntil([] { return true; });

    // At the dab centre the full effect: (200, 40, 40) becomes (36, 40, 40);
    // further out it fades, and what is not red stays.
    EXPECT_EQ(L().GetPixel(15, 15), (Rgba{36, 40, 40, 255}));
    // Three pixels left of the centre and painted the same red, so a value strictly between 36 and
    // 200 shows a weakened effect, neither full nor absent.
    const Rgba rim = L().GetPixel(12, 15);
    EXPECT_LT(rim[0], 200);
    EXPECT_GT(rim[0], 36);
    // Only one pixel from the centre, so it is its colour and not its distance that spares it.
    EXPECT_EQ(L().GetPixel(16, 15), (Rgba{110, 100, 20, 255}));
    // Size 20 means a radius of 10, with half a pixel of margin: (25, 15) at distance 10 is
    // skipped, (26, 15) at distance 11 must be untouched. Here i is already a byte offset.
    for (uint32_t y = 0; y < L().Height; ++y)
        for (uint32_t x = 0; x < L().Width; ++x)
            if (std::hypot(double(x) - 15, double(y) - 15) > 10.5) {
                const size_t i = (size_t(y) * L().Width + x) * 4;
                ASSERT_TRUE(std::equal(before.begin() + int64_t(i), before.begin() + int64_t(i) + 4,
                                       std::as_const(L().Pixels).data() + i))
                    << "changed beyond the dab at " << x << "," << y;
            }
    ASSERT_EQ(history.Current(), current + 1);
    EXPECT_EQ(history.EntryDescription(current + 1), "Red-eye Removal");
    viewModel->Features().HistoryFeature().Undo();
    EXPECT_EQ(L().Pixels.Bytes(), before);
}

}  // namespace
}  // namespace zamo
