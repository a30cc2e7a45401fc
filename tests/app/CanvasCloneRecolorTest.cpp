// The clone stamp and the recolor brush driven on the real canvas and
// checked against the engine tools given the same points directly.
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "CanvasTestSupport.h"
#include "QtTestApplication.h"
#include "app/CanvasView.h"
#include "shell/ManualUiDispatcher.h"
#include "shell/canvas/ICanvasWorkspace.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr int W = 200, H = 100;

// Opaque red with a green 60 x 40 block at (100, 30) and a blue stripe.
QImage Pattern() {
    QImage image(W, H, QImage::Format_RGBA8888);
    image.fill(QColor(255, 0, 0));
    // The upper bounds are exclusive: the block covers x 100 to 159 and y 30 to 69. The source
    // points (120, 40), (110, 35) and (150, 65) used below all lie inside it.
    for (int y = 30; y < 70; ++y)
        for (int x = 100; x < 160; ++x) image.setPixelColor(x, y, QColor(0, 160, 0));
    for (int x = 0; x < W; ++x) image.setPixelColor(x, 12, QColor(0, 0, 255));
    return image;
}

// The panel's side of the tools: settings handed out, results kept.
class PanelWorkspace final : public ICanvasWorkspace {
public:
    ToolKind CurrentTool() const override { return tool; }
    void SetCurrentTool(ToolKind t) override { tool = t; }
    void BeginSpringLoadedTool(ToolKind) override {}
    void EndSpringLoadedTool() override {}
    bool IsSpringLoadedToolActive() const override { return false; }
    // Differs from the 16 and 18 the fixture gives the clone and recolor settings, so using this
    // size by mistake can be told from using the panel's.
    float StrokeSize() const override { return 20; }
    void SetStrokeSize(float) override {}
    void UpdateCursorCoordinates(int32_t, int32_t) override {}
    void ClearCursorCoordinates() override {}
    void Undo() override {}
    void Redo() override {}
    // Returned by value from the public field, so a test changes the settings by assigning to the
    // field between strokes.
    std::optional<CloneConfig> CloneSettings() const override { return clone; }
    bool CloneSourceArmed() const override { return armed; }
    // Disarms whether or not the choice succeeded, so one arming serves one click. The outcomes
    // are kept in order.
    void CloneSourceChosen(bool ok) override {
        armed = false;
        chosen.push_back(ok);
    }
    // An empty value stands for success; otherwise the number is a CloneErrorKind.
    void ReportCloneResult(std::optional<int32_t> error) override { cloneErrors.push_back(error); }
    std::optional<RecolorConfig> RecolorSettings() const override { return recolor; }
    void RecolorSourceSampled(Rgba colour) override { sampled = colour; }

    ToolKind tool = ToolKind::CloneStamp;
    CloneConfig clone;
    RecolorConfig recolor;
    // While set, a plain click chooses the clone source, with no need for Alt.
    bool armed = false;
    std::vector<bool> chosen;
    std::vector<std::optional<int32_t>> cloneErrors;
    std::optional<Rgba> sampled;
};

// Zoom 1, centred in a 400 x 300 view: document (x, y) is control (x + 100, y + 100).
class CanvasCloneRecolorTest : public ::testing::Test {
protected:
    // The view gets its size, workspace and engine and is painted once through grab() before the
    // camera is fixed, so the zoom set last is the one the tests work with. Pressure is switched
    // off to keep strokes comparable with the direct tool calls, which pass a constant 1.
    CanvasCloneRecolorTest() {
        QtTestApplication::Ensure();
        view = std::make_unique<CanvasView>(ui, nullptr, &clock);
        view->resize(400, 300);
        view->Controller().SetWorkspace(&workspace);
        view->Controller().PressureSensitivity = false;
        service = ServiceWith(ui, Pattern());
        view->show();
        view->SetEngine(service.get());
        view->grab();
        // The anchor (200, 150) is the middle of the view. At zoom 1 the margins are (400 - 200) /
        // 2 = 100 and (300 - 100) / 2 = 100, the offsets that At() adds.
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
        workspace.clone.Size = 16;
        workspace.clone.Smooth = 0.2f;
        workspace.recolor.Size = 18;
    }
    // The view lets go of the engine and the workspace while both still exist.
    ~CanvasCloneRecolorTest() override {
        view->SetEngine(nullptr);
        view->Controller().SetWorkspace(nullptr);
    }

    static QPoint At(int x, int y) { return {x + 100, y + 100}; }
    // Returns a copy, so a snapshot taken before a stroke does not change with the document.
    Bytes Pixels() { return service->Engine().GetDocument().Layers[0]->Pixels; }
    void Press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mousePress(view.get(), Qt::LeftButton, m, p);
    }
    void Release(QPoint p) { QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, p); }
    // A move changes no button, hence NoButton, but reports the left one as held, which makes it a
    // drag. The dispatcher's time advances by hand, so 16 ms are added for work that falls due
    // after the move.
    void Move(QPoint p) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view.get(), &move);
        ui.AdvanceBy(16ms);
    }
    // A stroke through the points, in document pixels.
    void Stroke(const std::vector<PointF>& points) {
        Press(At(int(points[0].X), int(points[0].Y)));
        for (size_t i = 1; i < points.size(); ++i) Move(At(int(points[i].X), int(points[i].Y)));
        Release(At(int(points.back().X), int(points.back().Y)));
    }

    // Members are destroyed in reverse order, so the view, declared last, goes first, while the
    // service, clock, dispatcher and workspace it was given are still alive.
    PanelWorkspace workspace;
    ManualUiDispatcher ui;
    FrozenClock clock;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<CanvasView> view;
};

// Runs through plain red to the left of the green block, so pixels copied from the block stand
// out.
const std::vector<PointF> Path = {{30, 60}, {45, 62}, {60, 66}, {75, 70}};

TEST_F(CanvasCloneRecolorTest, AltClickSetsTheSourceAndADragClonesWithThePanelsSettings) {
    view->Controller().SetTool(ToolKind::CloneStamp);
    const int history = service->HistoryLen();
    const Bytes before = Pixels();
    Press(At(120, 40), Qt::AltModifier);
    Release(At(120, 40));
    const auto source = service->Engine().GetCloneTool().SourceInfo();
    // The source is kept in document pixels, (120, 40), not in the control position (220, 140)
    // that was clicked.
    ASSERT_TRUE(source);
    EXPECT_EQ(source->X, 120);
    EXPECT_EQ(source->Y, 40);
    EXPECT_EQ(workspace.chosen, std::vector<bool>{true});
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(service->HistoryLen(), history) << "choosing a source paints nothing";

    Stroke(Path);
    EXPECT_EQ(service->CloneSettings().Size, 16);
    // Press, three moves and release make a single history entry.
    ASSERT_EQ(service->HistoryLen(), history + 1);
    ASSERT_FALSE(workspace.cloneErrors.empty());
    EXPECT_FALSE(workspace.cloneErrors.back());

    // A second service with the same picture gets the same settings, source and points straight
    // through the engine tool. Settings and source go in before the stroke begins. Equal pixels
    // then show that the canvas hands the points on unchanged.
    auto twin = ServiceWith(ui, Pattern());
    CloneTool& tool = twin->Engine().GetCloneTool();
    tool.SetSettings(workspace.clone);
    tool.SetSource(120, 40);
    tool.BeginStroke(Path[0].X, Path[0].Y, 1);
    for (size_t i = 1; i < Path.size(); ++i) tool.StrokeTo(Path[i].X, Path[i].Y, 1);
    tool.EndStroke();
    EXPECT_EQ(Pixels(), twin->Engine().GetDocument().Layers[0]->Pixels);
    // The green block's colour now shows where the stroke went.
    EXPECT_NE(Pixels(), before);
}

TEST_F(CanvasCloneRecolorTest, TheArmedPanelPicksTheSourceAndAStrokeWithoutOneReportsIt) {
    view->Controller().SetTool(ToolKind::CloneStamp);
    const Bytes before = Pixels();
    // No source has been chosen yet, so the stroke leaves the pixels alone and reports the error.
    Stroke(Path);
    EXPECT_EQ(Pixels(), before);
    ASSERT_FALSE(workspace.cloneErrors.empty());
    EXPECT_EQ(workspace.cloneErrors.back(), static_cast<int32_t>(CloneErrorKind::SourceNotSelected));

    // With the panel armed, the same kind of click without Alt picks the source instead of
    // painting, and the workspace callback clears the flag.
    workspace.armed = true;
    Press(At(110, 35));
    Release(At(110, 35));
    EXPECT_FALSE(workspace.armed);
    ASSERT_TRUE(service->Engine().GetCloneTool().SourceInfo());
    EXPECT_EQ(service->Engine().GetCloneTool().SourceInfo()->X, 110);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(CanvasCloneRecolorTest, RecolorStrokesFloodsAndSamplesAsTheEngineToolDoes) {
    view->Controller().SetTool(ToolKind::Recolor);
    // The controller's stroke colour is the colour painted in; the twin receives it directly as
    // the target.
    view->Controller().StrokeColor = Rgba{20, 40, 220, 255};
    const std::vector<PointF> path = {{110, 40}, {120, 45}, {135, 50}};
    Stroke(path);
    auto twin = ServiceWith(ui, Pattern());
    RecolorTool& tool = twin->Engine().GetRecolorTool();
    tool.SetConfig(workspace.recolor);
    const Rgba target{20, 40, 220, 255};
    tool.BeginStroke(target, path[0].X, path[0].Y);
    // BeginStroke takes the first point and the rest go in as one batch, while the canvas received
    // them as separate moves. The pixels must come out the same.
    std::vector<PointF> rest(path.begin() + 1, path.end());
    tool.StrokeBatch(rest);
    tool.EndStroke();
    twin->Engine().CommitPendingStrokeHistory();
    EXPECT_EQ(Pixels(), twin->Engine().GetDocument().Layers[0]->Pixels);
    // Guards against a hollow match: two pictures that were both left unpainted would be equal as
    // well.
    EXPECT_NE(Pixels(), ServiceWith(ui, Pattern())->Engine().GetDocument().Layers[0]->Pixels);

    // Alt samples the block's green as the source without painting.
    const Bytes afterStroke = Pixels();
    // The stroke ended at (135, 50), about 21 pixels from here, beyond the reach of a brush of
    // size 18, so the block's green is still untouched.
    Press(At(150, 65), Qt::AltModifier);
    Release(At(150, 65));
    ASSERT_TRUE(workspace.sampled);
    EXPECT_EQ(*workspace.sampled, (Rgba{0, 160, 0, 255}));
    EXPECT_EQ(Pixels(), afterStroke);

    // Flood mode recolours the clicked region at once.
    workspace.recolor.Mode = 1;
    // A click without any movement is enough in this mode.
    Press(At(20, 80));
    Release(At(20, 80));
    twin->Engine().GetRecolorTool().SetConfig(workspace.recolor);
    // The twin never saw the Alt click, so the same source has to be sampled and locked by hand
    // before the flood.
    twin->Engine().GetRecolorTool().SampleAndLockSource(150, 65);
    twin->Engine().GetRecolorTool().FloodRecolor(target, 20, 80);
    EXPECT_EQ(Pixels(), twin->Engine().GetDocument().Layers[0]->Pixels);
}

TEST_F(CanvasCloneRecolorTest, AStrokeCancelledMidwayLeavesTheDocumentExactlyAsBefore) {
    auto other = ServiceWith(ui, Pattern());
    // Three ways a stroke can be cut short. The lambda for the document switch refers to the local
    // service above, which must therefore outlive the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> cancels = {
        {"escape", [this] { QTest::keyClick(view.get(), Qt::Key_Escape); }},
        {"lost grab",
         [this] {
             QEvent ungrab(QEvent::UngrabMouse);
             QApplication::sendEvent(view.get(), &ungrab);
         }},
        {"document switch", [this, &other] { view->SetEngine(other.get()); }},
    };
    for (ToolKind kind : {ToolKind::CloneStamp, ToolKind::Recolor}) {
        for (const auto& [name, cancel] : cancels) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(kind) << " " << name);
            // The document switch case leaves the other engine attached, so each round attaches
            // the original again and resets the camera, on which At() depends.
            view->SetEngine(service.get());
            view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
            view->Controller().SetTool(kind);
            view->Controller().StrokeColor = Rgba{20, 40, 220, 255};
            // This source lies in red below the block while the stroke starts inside the green, so
            // cloning is bound to change pixels. The recolor tool does not need it.
            service->SetCloneSource(120, 85);
            const Bytes before = Pixels();
            const int history = service->HistoryLen();
            Press(At(110, 40));
            Move(At(125, 48));
            Move(At(140, 55));
            // Without visible paint before the cancel, the comparison afterwards would prove
            // nothing.
            ASSERT_NE(Pixels(), before);
            cancel();
            // The user still lets go of the button after the cancel; that late release must
            // neither finish the stroke nor add a history entry.
            Release(At(140, 55));
            // Pixels() reads the original service, so after a document switch this still checks
            // the document that was being painted.
            EXPECT_EQ(Pixels(), before);
            EXPECT_EQ(service->HistoryLen(), history);
            EXPECT_FALSE(service->Engine().GetCloneTool().StrokeInProgress());
            EXPECT_FALSE(service->RecolorStrokeInProgress());
            EXPECT_FALSE(view->Controller().IsDrawing());
        }
    }
    // Detaches the view from the other service before that local is destroyed at the end of the
    // test.
    view->SetEngine(service.get());
}

}  // namespace
}  // namespace zamo
