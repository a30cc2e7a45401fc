// The puppet warp driven on the real canvas: presses drop and grab pins, a
// drag bends the selected pixels live, each release commits one entry, and
// the overlay shows the mesh and the pins where the hit test finds them.
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "engine/Engine.h"
#include "shell/canvas/PuppetWarpController.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int W = 200, H = 100;

// A ramp in every channel, so any move of pixels shows.
QImage Pattern() {
    QImage image(W, H, QImage::Format_RGBA8888);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) image.setPixelColor(x, y, QColor(x, y * 2, (x + y) % 256));
    return image;
}

class StatusWorkspace final : public StubWorkspace {
public:
    void ShowStatus(std::string_view key, std::vector<std::string> arguments) override {
        Status.emplace_back(key);
        Arguments.push_back(std::move(arguments));
    }
    std::vector<std::string> Status;
    std::vector<std::vector<std::string>> Arguments;
};

// The canvas at zoom 1, centred in a 400 x 300 view: document pixel (x, y)
// lies under control point (x + 100, y + 100).
class CanvasPuppetWarpTest : public ::testing::Test {
protected:
    CanvasPuppetWarpTest() {
        QtTestApplication::Ensure();
        view = std::make_unique<CanvasView>(ui, nullptr, &clock);
        view->resize(400, 300);
        view->show();
        service = ServiceWith(ui, Pattern());
        view->SetEngine(service.get());
        view->grab();
        C().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
        C().SetWorkspace(&workspace);
    }
    ~CanvasPuppetWarpTest() override { C().SetWorkspace(nullptr); }

    CanvasController& C() { return view->Controller(); }
    PuppetWarpTool& Tool() { return MutableEngine(service).Transforms().PuppetWarp(); }
    Bytes Pixels() { return service->Engine().GetDocument().Layers[0]->Pixels; }
    static QPoint At(int x, int y) { return {x + 100, y + 100}; }
    CanvasPointer Pointer() { return {view.get(), ui}; }
    void Click(QPoint p) {
        Pointer().Press(p);
        Pointer().Release(p);
    }
    void SelectAll() { MutableEngine(service).Selection().SelectionAll(); }
    // Four pins at the corners of a box and one in its middle.
    void PinFive() {
        for (QPoint p : {At(40, 20), At(160, 20), At(160, 80), At(40, 80), At(100, 50)}) Click(p);
    }

    ManualUiDispatcher ui;
    FrozenClock clock;
    StatusWorkspace workspace;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<CanvasView> view;
};

TEST_F(CanvasPuppetWarpTest, ARefusedSessionOnlyShowsItsStatus) {
    const Bytes before = Pixels();
    C().SetTool(ToolKind::PuppetWarp);
    Click(At(50, 50));
    EXPECT_FALSE(Tool().IsActive());
    SelectAll();
    MutableEngine(service).Masks().SetLayerLockFlags(service->ActiveLayerId(), LayerLockFlags::Paint);
    Click(At(50, 50));
    EXPECT_FALSE(Tool().IsActive());
    EXPECT_EQ(workspace.Status, (std::vector<std::string>{"Code.Status.PuppetWarpRequiresAnActiveSelection",
                                                          "Code.Status.PuppetWarpCannotEditALockedLayer"}));
    EXPECT_EQ(Pixels(), before);
}

TEST_F(CanvasPuppetWarpTest, DraggingAPinBendsThePixelsLiveAndTheReleaseCommitsOneEntry) {
    SelectAll();
    const Bytes before = Pixels();
    const int history = service->HistoryLen();
    C().SetTool(ToolKind::PuppetWarp);
    PinFive();
    ASSERT_TRUE(Tool().IsActive());
    ASSERT_EQ(Tool().PinCount(), 5);
    EXPECT_EQ(Pixels(), before) << "pins alone move nothing";
    EXPECT_EQ(service->HistoryLen(), history) << "and commit nothing";
    EXPECT_TRUE(workspace.Status.empty()) << "too few pins and no change are silent";

    // A press 4 pixels beside the middle pin grabs it.
    Pointer().Press(At(103, 52));
    EXPECT_TRUE(C().PuppetWarp().IsPuppetWarpDragging());
    Pointer().Move(At(107, 52));
    Pointer().Move(At(113, 52));
    EXPECT_EQ(Tool().PinCount(), 5);
    EXPECT_NE(Pixels(), before) << "previewed live";
    EXPECT_EQ(service->HistoryLen(), history);
    Pointer().Release(At(113, 52));
    EXPECT_FALSE(C().PuppetWarp().IsPuppetWarpDragging());
    ASSERT_EQ(service->HistoryLen(), history + 1);
    EXPECT_EQ(service->HistoryDescription(history), "Puppet Warp");
    EXPECT_TRUE(Tool().IsActive()) << "the session goes on";

    // The same warp given to a twin engine directly.
    auto twin = ServiceWith(ui, Pattern());
    MutableEngine(twin).Selection().SelectionAll();
    PuppetWarpTool& t = MutableEngine(twin).Transforms().PuppetWarp();
    ASSERT_EQ(t.BeginSession(twin->ActiveLayerId()), PuppetWarpStatus::Ok);
    for (auto [x, y] : std::vector<std::pair<float, float>>{{40, 20}, {160, 20}, {160, 80}, {40, 80}, {100, 50}})
        t.AddPin(x, y);
    t.MovePin(4, 113, 52);  // the pin follows the pointer itself
    ASSERT_EQ(t.Preview(), PuppetWarpStatus::Ok);
    EXPECT_EQ(Pixels(), twin->Engine().GetDocument().Layers[0]->Pixels);

    // Leaving the tool ends the session; undo brings back every byte.
    C().SetTool(ToolKind::Brush);
    EXPECT_FALSE(Tool().IsActive());
    EXPECT_EQ(service->HistoryLen(), history + 1);
    service->Undo();
    EXPECT_EQ(Pixels(), before);
}

TEST_F(CanvasPuppetWarpTest, TheOverlayDrawsTheMeshAndPinsWhereTheyAreGrabbed) {
    SelectAll();
    C().SetTool(ToolKind::PuppetWarp);
    PinFive();
    const std::optional<PuppetWarpController::PuppetWarpOverlayGeometry> g = C().PuppetWarp().PuppetWarpOverlay();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Pins, (std::vector<PointD>{{140, 120}, {260, 120}, {260, 180}, {140, 180}, {200, 150}}));
    EXPECT_EQ(g->MeshEdges.size(), 12u) << "four triangles round the middle pin";

    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixelColor(200, 150), QColor(0xFF, 0xD7, 0x00)) << "a gold pin";

    // At 50 % zoom the 6-pixel reach spans 12 document pixels.
    C().Camera().SetPhysicalZoomAt({200, 150}, 0.5, CanvasCameraMode::Manual);
    const std::optional<PointD> pin = C().Camera().FromCanvas(100, 50);
    ASSERT_TRUE(pin);
    EXPECT_EQ(C().PuppetWarp().HitTestPuppetWarpPin(111, 50), 4);
    EXPECT_EQ(C().PuppetWarp().HitTestPuppetWarpPin(113, 50), -1);

    C().SetTool(ToolKind::Brush);
    EXPECT_FALSE(C().PuppetWarp().PuppetWarpOverlay());
}

// Pins are kept in the layer's own pixels: on a layer offset by (100, 50) a
// pin dropped at document (150, 80) is stored at (50, 30) and drawn back
// there.
TEST_F(CanvasPuppetWarpTest, PinsFollowTheLayerOffset) {
    SelectAll();
    Layer& layer = *MutableEngine(service).MutableDocument().Layers[0];
    layer.OffsetX = 100;
    layer.OffsetY = 50;
    C().SetTool(ToolKind::PuppetWarp);
    Click(At(150, 80));
    ASSERT_EQ(Tool().PinCount(), 1);
    EXPECT_EQ(Tool().RestXs()[0], 50);
    EXPECT_EQ(Tool().RestYs()[0], 30);
    const std::optional<PuppetWarpController::PuppetWarpOverlayGeometry> g = C().PuppetWarp().PuppetWarpOverlay();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Pins, (std::vector<PointD>{{250, 180}}));
}

}  // namespace
}  // namespace zamo
