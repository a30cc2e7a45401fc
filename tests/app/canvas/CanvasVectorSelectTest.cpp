// Vector shapes selected and edited on the real canvas: clicks pick and
// cycle through the shapes under the pointer on any vector layer, handle
// drags commit one entry at the release, a connector end dropped on a port
// attaches to it, and every way out of a drag leaves the document as it was.
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "engine/Engine.h"
#include "shell/canvas/PaintingController.h"
#include "shell/canvas/VectorController.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "vector/FlowchartOps.h"

namespace zamo {
namespace {

constexpr int W = 200, H = 100;
constexpr float Pi = std::numbers::pi_v<float>;

// The canvas at zoom 1 in a 400 x 300 view: document pixel (x, y) lies
// under control point (x + 100, y + 100).
QPoint At(float x, float y) { return {static_cast<int>(x) + 100, static_cast<int>(y) + 100}; }

template <class S>
VectorShape Box(float x1, float y1, float x2, float y2) {
    S s;
    s.X1 = x1;
    s.Y1 = y1;
    s.X2 = x2;
    s.Y2 = y2;
    s.Stroke = 2;
    s.Color = {0, 0, 0, 255};
    s.FillColor = {0, 120, 0, 255};
    s.Fill = true;
    return s;
}

class CanvasVectorSelectTest : public ::testing::Test {
protected:
    CanvasVectorSelectTest() {
        QtTestApplication::Ensure();
        service = ServiceWith(ui, WhiteImage(W, H));
        view = ShowAtZoomOne(ui, clock, workspace, *service);
        C().SetTool(ToolKind::VectorSelect);
        C().Vector().VectorShapeSelectionChanged = [this](int32_t index) { announced.push_back(index); };
    }

    CanvasController& C() { return view->Controller(); }
    CanvasPointer Pointer() { return {view.get(), ui}; }
    void Click(QPoint p) {
        Pointer().Press(p);
        Pointer().Release(p);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Pointer().Press(from, m);
        Pointer().Move((from + to) / 2, m);
        Pointer().Move(to, m);
        Pointer().Release(to, m);
    }
    uint64_t AddLayer(std::vector<VectorShape> shapes) {
        const uint64_t id = service->AddVectorLayer("Shapes");
        for (const VectorShape& s : shapes) service->AddVectorShape(s);
        return id;
    }
    std::vector<VectorShape> Shapes(uint64_t layer) const {
        return MutableEngine(service).Vectors().GetLayerShapesDirect(layer).value_or(std::vector<VectorShape>{});
    }

    struct Workspace : StubWorkspace {
        void ShowShapeProperties() override { ++propertiesShown; }
        void RecordRecentTool() override { ++recorded; }
        int propertiesShown = 0;
        int recorded = 0;
    };

    ManualUiDispatcher ui;
    FrozenClock clock;
    Workspace workspace;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<CanvasView> view;
    std::vector<int32_t> announced;
};

TEST_F(CanvasVectorSelectTest, ClicksCycleThroughOverlappingShapesOnEveryLayerAndEmptyCanvasClears) {
    const uint64_t lower = AddLayer({Box<RectShape>(20, 20, 80, 80), Box<CircleShape>(40, 10, 120, 60)});
    const uint64_t upper = AddLayer({Box<RectShape>(50, 30, 150, 90)});
    ASSERT_EQ(service->ActiveLayerId(), upper);
    // The shape drawn over the others comes first: the upper layer's, then
    // the lower layer's from its last shape down.
    const std::vector<std::pair<uint64_t, int32_t>> hits = service->HitTestAllVectorShapes(60, 40);
    ASSERT_EQ(hits, (std::vector<std::pair<uint64_t, int32_t>>{{upper, 0}, {lower, 1}, {lower, 0}}));
    const int history = service->HistoryLen();

    // Four clicks on one spot: each shape in turn, then the first again.
    for (int click = 0; click < 4; ++click) {
        SCOPED_TRACE(click);
        announced.clear();
        Click(At(60, 40));
        const auto& [layer, index] = hits[click % 3];
        EXPECT_EQ(service->ActiveLayerId(), layer);
        EXPECT_EQ(C().Vector().SelectedShapeIndex(), index);
        ASSERT_FALSE(announced.empty());
        EXPECT_EQ(announced.back(), index);
        // Moving to another layer first drops the old selection.
        if (click > 0 && hits[(click - 1) % 3].first != layer) {
            EXPECT_EQ(announced.front(), -1);
        }
    }
    EXPECT_EQ(workspace.propertiesShown, 4);
    ASSERT_TRUE(C().Vector().VectorSelectionOverlay());
    EXPECT_EQ(C().Vector().VectorSelectionOverlay()->Handles.size(), 8u);

    announced.clear();
    Click(At(190, 5));
    EXPECT_EQ(C().Vector().SelectedShapeIndex(), -1);
    EXPECT_EQ(announced, std::vector<int32_t>{-1});
    EXPECT_FALSE(C().Vector().VectorSelectionOverlay());
    // Selecting records nothing and changes no shape.
    EXPECT_EQ(service->HistoryLen(), history);
    EXPECT_EQ(Shapes(lower).size(), 2u);
    EXPECT_EQ(Shapes(upper).size(), 1u);
}

TEST_F(CanvasVectorSelectTest, HandleDragsPreviewOnlyAndTheReleaseCommitsOneEntry) {
    struct Case {
        const char* Name;
        QPoint From, To;
        Qt::KeyboardModifiers Keys;
        float X1, Y1, X2, Y2, Angle;
    };
    // The selected box is (40, 20)-(100, 60); its painted bounds are one
    // pixel wider on each side, so the right handle sits at (101, 40) and the
    // rotate handle 24 pixels above the top centre, at (70, -5).
    const std::vector<Case> cases = {
        {"inside moves", At(60, 40), At(90, 50), Qt::NoModifier, 70, 30, 130, 70, 0},
        {"right handle widens", At(101, 40), At(131, 40), Qt::NoModifier, 40, 20, 130, 60, 0},
        // Control keeps the proportions while resizing from a corner.
        {"corner with Control keeps the aspect", At(101, 61), At(161, 61), Qt::ControlModifier, 40, 20, 160, 100, 0},
        // 40 degrees about the centre snaps to 45 with Shift.
        {"rotate with Shift snaps", At(70, -5), At(70 + 41, 40 - 49), Qt::ShiftModifier, 40, 20, 100, 60, Pi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const uint64_t layer = AddLayer({Box<RectShape>(40, 20, 100, 60)});
        Click(At(50, 30));
        ASSERT_EQ(C().Vector().SelectedShapeIndex(), 0);
        const std::vector<VectorShape> before = Shapes(layer);
        const int history = service->HistoryLen();

        Pointer().Press(c.From, c.Keys);
        ASSERT_TRUE(C().Vector().IsVectorDragging());
        Pointer().Move(c.To, c.Keys);
        EXPECT_EQ(Shapes(layer), before) << "a drag only previews";
        EXPECT_FALSE(C().Vector().VectorDragPreviewOutline().empty());
        Pointer().Release(c.To, c.Keys);

        EXPECT_FALSE(C().Vector().IsVectorDragging());
        ASSERT_EQ(service->HistoryLen(), history + 1);
        // Held, so the shape outlives the check (Shapes returns a copy).
        const std::vector<VectorShape> after = Shapes(layer);
        const VectorShapeBase& b = ShapeBase(after[0]);
        EXPECT_NEAR(std::min(b.X1, b.X2), c.X1, 0.01);
        EXPECT_NEAR(std::min(b.Y1, b.Y2), c.Y1, 0.01);
        EXPECT_NEAR(std::max(b.X1, b.X2), c.X2, 0.01);
        EXPECT_NEAR(std::max(b.Y1, b.Y2), c.Y2, 0.01);
        EXPECT_NEAR(b.Angle, c.Angle, 1e-4);
        EXPECT_EQ(C().Vector().SelectedShapeIndex(), 0);
        service->Undo();
        EXPECT_EQ(Shapes(layer), before);
        service->DeleteLayer(layer);
    }

    // A press on a handle released where it was commits and announces nothing.
    const uint64_t layer = AddLayer({Box<RectShape>(40, 20, 100, 60)});
    Click(At(50, 30));
    const int history = service->HistoryLen();
    announced.clear();
    Click(At(101, 40));
    EXPECT_EQ(service->HistoryLen(), history);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(ShapeBase(Shapes(layer)[0]).X2, 100);
}

TEST_F(CanvasVectorSelectTest, AConnectorEndDroppedNearAPortAttachesToThatNode) {
    FlowchartNodeShape node = std::get<FlowchartNodeShape>(Box<FlowchartNodeShape>(120, 30, 180, 70));
    ConnectorShape connector = std::get<ConnectorShape>(Box<ConnectorShape>(20, 50, 80, 50));
    connector.Fill = false;
    const uint64_t layer = AddLayer({node, connector});
    MutableEngine(service).Vectors().SetLayerConnectable(layer, true);
    const std::vector<VectorShape> before = Shapes(layer);
    const PointF port = vector::FlowchartOps::ResolvePort(before[0], VectorPortKind::Left);
    // The connector's line, away from the node.
    Click(At(50, 50));
    ASSERT_EQ(C().Vector().SelectedShapeIndex(), 1);
    const int history = service->HistoryLen();

    // Its end, dropped 8 screen pixels beside the port, lands on it.
    Pointer().Press(At(80, 50));
    Pointer().Move(At(port.X - 8, port.Y + 3));
    ASSERT_TRUE(C().Vector().ConnectorSnapMarker());
    // The node's four ports show, the connector has none, and the one the
    // end snaps to is marked.
    const std::vector<VectorController::PortMarker> ports = C().Vector().ConnectionPorts();
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_FALSE(ports[0].SnapTarget || ports[1].SnapTarget || ports[2].SnapTarget);
    EXPECT_TRUE(ports[3].SnapTarget) << "Top, Right, Bottom, then Left";
    EXPECT_NEAR(ports[3].At.X, port.X + 100.0, 1e-3);
    EXPECT_NEAR(ports[3].At.Y, port.Y + 100.0, 1e-3);
    Pointer().Release(At(port.X - 8, port.Y + 3));
    EXPECT_EQ(service->HistoryLen(), history + 1);
    const ConnectorShape after = std::get<ConnectorShape>(Shapes(layer)[1]);
    EXPECT_EQ(after.Target.TargetShapeId, ShapeBase(before[0]).ShapeId);
    EXPECT_EQ(after.Target.Port, VectorPortKind::Left);
    EXPECT_NEAR(after.X2, port.X, 0.01);
    EXPECT_NEAR(after.Y2, port.Y, 0.01);
    EXPECT_EQ(after.Source, ConnectorEndpoint{}) << "the other end stays free";
    EXPECT_FALSE(C().Vector().ConnectorSnapMarker());
    // A layer that is not connectable shows no ports.
    MutableEngine(service).Vectors().SetLayerConnectable(layer, false);
    EXPECT_TRUE(C().Vector().ConnectionPorts().empty());
}

TEST_F(CanvasVectorSelectTest, EscapeALostGrabOrADocumentSwitchLeaveTheShapesAsTheyWere) {
    const uint64_t layer = AddLayer({Box<RectShape>(40, 20, 100, 60)});
    QImage white(W, H, QImage::Format_RGBA8888);
    white.fill(Qt::white);
    auto other = ServiceWith(ui, white);
    for (const auto& [name, cancel] : GestureCancels(*view, *other)) {
        SCOPED_TRACE(name);
        view->SetEngine(service.get());
        C().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
        Click(At(50, 30));
        ASSERT_EQ(C().Vector().SelectedShapeIndex(), 0);
        const std::vector<VectorShape> before = Shapes(layer);
        const std::vector<uint8_t> pixels = service->Engine().GetDocument().ActiveLayerRef()->Pixels;
        const int history = service->HistoryLen();
        Pointer().Press(At(60, 40));
        Pointer().Move(At(90, 50));
        ASSERT_TRUE(C().Vector().IsVectorDragging());
        cancel();
        Pointer().Release(At(90, 50));
        EXPECT_FALSE(C().Vector().IsVectorDragging());
        EXPECT_TRUE(C().Vector().VectorDragPreviewOutline().empty());
        EXPECT_EQ(Shapes(layer), before);
        EXPECT_EQ(service->Engine().GetDocument().ActiveLayerRef()->Pixels, pixels);
        EXPECT_EQ(service->HistoryLen(), history);
    }
    view->SetEngine(service.get());
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

TEST_F(CanvasVectorSelectTest, ADrawnConnectorStartsOnTheNearbyPortAndKeepsAFreeEnd) {
    const uint64_t layer = AddLayer({Box<FlowchartNodeShape>(120, 30, 180, 70)});
    MutableEngine(service).Vectors().SetLayerConnectable(layer, true);
    const VectorShape node = Shapes(layer)[0];
    const PointF port = vector::FlowchartOps::ResolvePort(node, VectorPortKind::Left);
    C().SetTool(ToolKind::OrthogonalConnector);
    const int history = service->HistoryLen();
    // From 9 screen units beside the port to a point away from every port.
    Drag(At(port.X - 9, port.Y + 2), At(30, 80));
    EXPECT_EQ(service->HistoryLen(), history + 1);
    const std::vector<VectorShape> shapes = Shapes(layer);
    ASSERT_EQ(shapes.size(), 2u);
    const auto* connector = std::get_if<ConnectorShape>(&shapes[1]);
    ASSERT_TRUE(connector);
    EXPECT_EQ(connector->Routing, ConnectorRoutingKind::Orthogonal);
    EXPECT_EQ(connector->Source.TargetShapeId, ShapeBase(node).ShapeId);
    EXPECT_EQ(connector->Source.Port, VectorPortKind::Left);
    EXPECT_FLOAT_EQ(connector->X1, port.X);
    EXPECT_FLOAT_EQ(connector->Y1, port.Y);
    EXPECT_EQ(connector->Target, ConnectorEndpoint{});
    EXPECT_FLOAT_EQ(connector->X2, 30);
    EXPECT_FLOAT_EQ(connector->Y2, 80);
    EXPECT_EQ(workspace.recorded, 1) << "the finished shape's tool is a recent tool";

    // On a layer that is not connectable both ends stay where they were dropped.
    MutableEngine(service).Vectors().SetLayerConnectable(layer, false);
    C().SetTool(ToolKind::SmoothConnector);
    Drag(At(port.X - 9, port.Y + 2), At(30, 80));
    const ConnectorShape free = std::get<ConnectorShape>(Shapes(layer).back());
    EXPECT_EQ(free.Source, ConnectorEndpoint{});
    EXPECT_FLOAT_EQ(free.X1, static_cast<float>(static_cast<int>(port.X - 9)));
}

TEST_F(CanvasVectorSelectTest, TheEyedropperPicksThePrimaryOrWithTheRightButtonTheSecondaryColour) {
    auto coloured = ServiceWith(ui, [] {
        QImage image(W, H, QImage::Format_RGBA8888);
        image.fill(QColor(10, 20, 30));
        for (int x = 100; x < W; ++x)
            for (int y = 0; y < H; ++y) image.setPixelColor(x, y, QColor(200, 100, 50));
        return image;
    }());
    view->SetEngine(coloured.get());
    C().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
    C().SetTool(ToolKind::Eyedropper);
    std::vector<Rgba> picked;
    C().Painting().ColorPicked = [&](Rgba c) { picked.push_back(c); };
    const int history = coloured->HistoryLen();
    Click(At(20, 20));
    EXPECT_EQ(C().Context().StrokeColor, (Rgba{10, 20, 30, 255}));
    ASSERT_EQ(picked.size(), 1u);
    QTest::mouseClick(view.get(), Qt::RightButton, Qt::NoModifier, At(150, 50));
    EXPECT_EQ(C().Context().SecondaryColor, (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(C().Context().StrokeColor, (Rgba{10, 20, 30, 255})) << "a secondary pick leaves the brush colour";
    EXPECT_EQ(picked.size(), 1u);
    // Off the canvas nothing changes.
    Click(QPoint(20, 20));
    EXPECT_EQ(C().Context().StrokeColor, (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_EQ(coloured->HistoryLen(), history);
    EXPECT_EQ(workspace.recorded, 2) << "each pick records the eyedropper";
    view->SetEngine(service.get());
}

}  // namespace
}  // namespace zamo
