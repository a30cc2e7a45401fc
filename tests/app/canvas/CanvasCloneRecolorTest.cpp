// The clone stamp and the recolor brush driven on the real canvas and
// checked against the engine tools given the same points directly.
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/IVectorRasterizer.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/PaintingController.h"
#include "shell/canvas/RetouchController.h"
#include "shell/canvas/VectorController.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// In a 400 x 300 view this size leaves margins of (400 - 200) / 2 and (300 - 100) / 2, both 100,
// which is the offset that At adds.
constexpr int W = 200, H = 100;

// Opaque red with a green 60 x 40 block at (100, 30) and a blue stripe.
QImage Pattern() {
    QImage image(W, H, QImage::Format_RGBA8888);
    image.fill(QColor(255, 0, 0));
    // The block covers x 100 to 159 and y 30 to 69. The tests rely on these bounds to pick points
    // that are surely green or surely red.
    for (int y = 30; y < 70; ++y)
        for (int x = 100; x < 160; ++x) image.setPixelColor(x, y, QColor(0, 160, 0));
    for (int x = 0; x < W; ++x) image.setPixelColor(x, 12, QColor(0, 0, 255));
    return image;
}

// The panel's side of the tools: settings handed out, results kept.
class PanelWorkspace final : public StubWorkspace {
public:
    // The settings are handed out from public fields, so a test can change them between two
    // gestures without attaching the workspace again.
    std::optional<CloneConfig> CloneSettings() const override { return clone; }
    bool CloneSourceArmed() const override { return armed; }
    // An empty refusal means the source was accepted and is recorded as true. Either way the panel
    // is disarmed, so one armed click makes one choice.
    void CloneSourceChosen(std::optional<int32_t> refusal) override {
        armed = false;
        chosen.push_back(!refusal);
    }
    // Successes are kept too, as empty optionals, so the last entry tells how the latest reported
    // stroke ended.
    void ReportCloneResult(std::optional<int32_t> error) override { cloneErrors.push_back(error); }
    std::optional<RecolorConfig> RecolorSettings() const override { return recolor; }
    CanvasToolOptions ToolOptions() const override { return options; }
    void RecolorSourceSampled(Rgba colour) override { sampled = colour; }

    CloneConfig clone;
    RecolorConfig recolor;
    bool armed = false;
    std::vector<bool> chosen;
    std::vector<std::optional<int32_t>> cloneErrors;
    std::optional<Rgba> sampled;
    CanvasToolOptions options;
};

// Keeps the shape records the engine is asked to draw, and marks a pixel.
struct RecordingRasterizer : IVectorRasterizer {
    void RasterizeShape(Layer& layer, const VectorShape& shape, DrawOps::SelectionMask) const override {
        // The method is const, so the records sit behind a shared pointer and the counter is
        // mutable. The test keeps reading the same list after handing the rasterizer to the
        // engine.
        shapes->push_back(shape);
        // The counter is raised first, so the marks land at x = 1, 2 and so on in row 0 and each
        // shape touches a pixel of its own.
        layer.SetPixel(static_cast<int32_t>(++drawn), 0, {1, 2, 3, 255});
    }
    void RasterizeVectorLayer(Layer&) const override {}
    std::shared_ptr<std::vector<VectorShape>> shapes = std::make_shared<std::vector<VectorShape>>();
    mutable size_t drawn = 0;
};

// Zoom 1, centred in a 400 x 300 view: document (x, y) is control (x + 100, y + 100).
class CanvasCloneRecolorTest : public ::testing::Test {
protected:
    CanvasCloneRecolorTest() {
        QtTestApplication::Ensure();
        // The view is given a frozen clock, so the passing of real time does not enter into the
        // strokes.
        view = std::make_unique<CanvasView>(ui, nullptr, &clock);
        view->resize(400, 300);
        view->Controller().SetWorkspace(&workspace);
        // With pressure off, a stroke does not depend on the pressure a pointer event reports, and
        // it can be matched by direct tool calls.
        view->Controller().Painting().PressureSensitivity = false;
        service = ServiceWith(ui, Pattern());
        view->show();
        view->SetEngine(service.get());
        view->grab();
        // The camera is set last, after the engine is attached and a first paint forced. Tests
        // that attach the engine again repeat this call, because At is right only for this zoom
        // and centre.
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
        workspace.clone.Size = 16;
        workspace.clone.Smooth = 0.2f;
        workspace.recolor.Size = 18;
    }
    ~CanvasCloneRecolorTest() override {
        // The view was given plain pointers to the service and the workspace, so both are taken
        // back while their targets still exist.
        view->SetEngine(nullptr);
        view->Controller().SetWorkspace(nullptr);
    }

    static QPoint At(int x, int y) { return {x + 100, y + 100}; }
    // Returns a copy, so a result kept from before a gesture can be compared later. Layer 0 is the
    // raster layer of the pattern, also after a shape has added a layer of its own.
    Bytes Pixels() { return service->Engine().GetDocument().Layers[0]->Pixels; }
    // A new pointer object is made for each event, so what links a press to its moves and release
    // is the state held by the view.
    CanvasPointer Pointer() { return {view.get(), ui}; }
    void Press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) { Pointer().Press(p, m); }
    void Release(QPoint p) { Pointer().Release(p); }
    void Move(QPoint p) { Pointer().Move(p); }
    // A stroke through the points, in document pixels.
    void Stroke(const std::vector<PointF>& points) {
        // The casts drop fractions, so points must be whole numbers to match a stroke given to a
        // tool directly. The list must not be empty, and the release repeats the last point.
        Press(At(int(points[0].X), int(points[0].Y)));
        for (size_t i = 1; i < points.size(); ++i) Move(At(int(points[i].X), int(points[i].Y)));
        Release(At(int(points.back().X), int(points.back().Y)));
    }

    // Members are destroyed in reverse order, so the view goes first, before the service, clock,
    // dispatcher and workspace it works with.
    PanelWorkspace workspace;
    ManualUiDispatcher ui;
    FrozenClock clock;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<CanvasView> view;
};

// At the clone size of 16 a stroke along this path stays within about x 22 to 83 and y 52 to 78,
// all plain red, so green cloned onto it is sure to show.
const std::vector<PointF> Path = {{30, 60}, {45, 62}, {60, 66}, {75, 70}};

TEST_F(CanvasCloneRecolorTest, AltClickSetsTheSourceAndADragClonesWithThePanelsSettings) {
    view->Controller().SetTool(ToolKind::CloneStamp);
    const int history = service->HistoryLen();
    const Bytes before = Pixels();
    Press(At(120, 40), Qt::AltModifier);
    Release(At(120, 40));
    const auto source = MutableEngine(service).Painting().GetCloneTool().SourceInfo();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->X, 120);
    EXPECT_EQ(source->Y, 40);
    // Exactly one choice was reported, and it was accepted.
    EXPECT_EQ(workspace.chosen, std::vector<bool>{true});
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(service->HistoryLen(), history) << "choosing a source paints nothing";

    Stroke(Path);
    EXPECT_EQ(service->CloneSettings().Size, 16);
    // The whole drag, however many moves it had, makes a single history step.
    ASSERT_EQ(service->HistoryLen(), history + 1);
    ASSERT_FALSE(workspace.cloneErrors.empty());
    // An empty error is the report of a stroke that succeeded.
    EXPECT_FALSE(workspace.cloneErrors.back());

    // A second engine with the same picture gets the same settings, source and points without a
    // canvas. Equal bytes then show that the view mapped the pointer correctly and passed on the
    // panel's settings.
    auto twin = ServiceWith(ui, Pattern());
    CloneTool& tool = MutableEngine(twin).Painting().GetCloneTool();
    tool.SetSettings(workspace.clone);
    tool.SetSource(120, 40);
    tool.BeginStroke(Path[0].X, Path[0].Y, 1);
    for (size_t i = 1; i < Path.size(); ++i) tool.StrokeTo(Path[i].X, Path[i].Y, 1);
    tool.EndStroke();
    EXPECT_EQ(Pixels(), twin->Engine().GetDocument().Layers[0]->Pixels);
    // The green block's colour now shows where the stroke went.
    EXPECT_NE(Pixels(), before);
}

// The source is picked from the image as shown, with Alt or Ctrl+Alt, also
// while the active layer would refuse the paint (hidden, or its pixels
// locked); the stroke after it is what such a layer refuses.
TEST_F(CanvasCloneRecolorTest, TheSourceIsPickedWhateverTheActiveLayerTakes) {
    view->Controller().SetTool(ToolKind::CloneStamp);
    // Refers to the live layer, so the flags set in the loop act on the next click.
    Layer& layer = *EngineTestAccess::Doc(MutableEngine(service)).Layers[0];
    const struct {
        const char* Name;
        Qt::KeyboardModifiers Modifiers;
        bool Hidden, PaintLocked;
    } cases[] = {{"Alt", Qt::AltModifier, false, false},
                 {"Ctrl+Alt", Qt::ControlModifier | Qt::AltModifier, false, false},
                 {"hidden", Qt::AltModifier, true, false},
                 {"pixels locked", Qt::ControlModifier | Qt::AltModifier, false, true}};
    int x = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // All three properties are written for every case, so a hidden or locked state does not
        // carry over into the next one.
        layer.Visible = !c.Hidden;
        layer.LockFlags = c.PaintLocked ? LayerLockFlags::Paint : LayerLockFlags::None;
        layer.Locked = c.PaintLocked;
        const Bytes before = Pixels();
        // Each case clicks 10 pixels further right, from 110 to 140. A pick that was ignored would
        // leave the earlier X in place and fail.
        x += 10;
        Press(At(x, 40), c.Modifiers);
        Release(At(x, 40));
        const auto source = MutableEngine(service).Painting().GetCloneTool().SourceInfo();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->X, x);
        EXPECT_EQ(Pixels(), before);
    }
    // One accepted choice for each case, with no refusal and no second report among them.
    EXPECT_EQ(workspace.chosen, std::vector<bool>(std::size(cases), true));
}

TEST_F(CanvasCloneRecolorTest, TheArmedPanelPicksTheSourceAndAStrokeWithoutOneReportsIt) {
    view->Controller().SetTool(ToolKind::CloneStamp);
    const Bytes before = Pixels();
    // No source has been set yet, so this stroke must change nothing and report why.
    Stroke(Path);
    EXPECT_EQ(Pixels(), before);
    ASSERT_FALSE(workspace.cloneErrors.empty());
    EXPECT_EQ(workspace.cloneErrors.back(), static_cast<int32_t>(CloneErrorKind::SourceNotSelected));

    workspace.armed = true;
    // No modifier is held: while the panel is armed a plain click picks the source. The stub
    // clears the flag only when it is told of a choice, so the flag also shows that the report
    // arrived.
    Press(At(110, 35));
    Release(At(110, 35));
    EXPECT_FALSE(workspace.armed);
    ASSERT_TRUE(MutableEngine(service).Painting().GetCloneTool().SourceInfo());
    EXPECT_EQ(MutableEngine(service).Painting().GetCloneTool().SourceInfo()->X, 110);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(CanvasCloneRecolorTest, RecolorStrokesFloodsAndSamplesAsTheEngineToolDoes) {
    view->Controller().SetTool(ToolKind::Recolor);
    view->Controller().Context().StrokeColor = Rgba{20, 40, 220, 255};
    // The path runs inside the green block, so the stroke starts on green and has that colour to
    // replace.
    const std::vector<PointF> path = {{110, 40}, {120, 45}, {135, 50}};
    Stroke(path);
    auto twin = ServiceWith(ui, Pattern());
    RecolorTool& tool = MutableEngine(twin).Painting().GetRecolorTool();
    tool.SetConfig(workspace.recolor);
    const Rgba target{20, 40, 220, 255};
    tool.BeginStroke(target, path[0].X, path[0].Y);
    std::vector<PointF> rest(path.begin() + 1, path.end());
    // The twin takes the remaining points as one batch, while the canvas receives them as separate
    // moves. The bytes must agree all the same.
    tool.StrokeBatch(rest);
    tool.EndStroke();
    // The twin's tool is driven directly, so its pending stroke history is committed by hand
    // before the flood that follows.
    MutableEngine(twin).History().CommitPendingStrokeHistory();
    EXPECT_EQ(Pixels(), twin->Engine().GetDocument().Layers[0]->Pixels);
    // Compared with an untouched pattern, since two engines that both did nothing would agree as
    // well.
    EXPECT_NE(Pixels(), ServiceWith(ui, Pattern())->Engine().GetDocument().Layers[0]->Pixels);

    // Alt samples the block's green as the source without painting.
    const Bytes afterStroke = Pixels();
    // The stroke ended at (135, 50) with size 18, so it reached about x = 144 and y = 59. The
    // point (150, 65) is still the block's own green.
    Press(At(150, 65), Qt::AltModifier);
    Release(At(150, 65));
    ASSERT_TRUE(workspace.sampled);
    EXPECT_EQ(*workspace.sampled, (Rgba{0, 160, 0, 255}));
    EXPECT_EQ(Pixels(), afterStroke);

    // Flood mode recolours the clicked region at once.
    workspace.recolor.Mode = 1;
    Press(At(20, 80));
    Release(At(20, 80));
    MutableEngine(twin).Painting().GetRecolorTool().SetConfig(workspace.recolor);
    // The source sampled by the Alt click still applies on the canvas, so the twin has to sample
    // the same point before it floods.
    MutableEngine(twin).Painting().GetRecolorTool().SampleAndLockSource(150, 65);
    MutableEngine(twin).Painting().GetRecolorTool().FloodRecolor(target, 20, 80);
    EXPECT_EQ(Pixels(), twin->Engine().GetDocument().Layers[0]->Pixels);
}

TEST_F(CanvasCloneRecolorTest, AStrokeCancelledMidwayLeavesTheDocumentExactlyAsBefore) {
    auto other = ServiceWith(ui, Pattern());
    // Each entry pairs a name with an action that breaks off a gesture. They are tried in turn for
    // both tools, with a fresh stroke each time.
    const auto cancels = GestureCancels(*view, *other);
    for (ToolKind kind : {ToolKind::CloneStamp, ToolKind::Recolor}) {
        for (const auto& [name, cancel] : cancels) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(kind) << " " << name);
            // A cancel may leave the view on the other engine or with another camera, so engine,
            // zoom and tool are set up again on each round.
            view->SetEngine(service.get());
            view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
            view->Controller().SetTool(kind);
            view->Controller().Context().StrokeColor = Rgba{20, 40, 220, 255};
            // The source lies on red and the stroke below starts on green, so cloning must alter
            // pixels. Without a source the clone stroke would be refused and there would be
            // nothing to undo.
            service->SetCloneSource(120, 85);
            const Bytes before = Pixels();
            const int history = service->HistoryLen();
            Press(At(110, 40));
            Move(At(125, 48));
            Move(At(140, 55));
            // The paint has to be in the document before the cancel, or the comparison after it
            // would prove nothing.
            ASSERT_NE(Pixels(), before);
            cancel();
            // The button comes up after the gesture has ended; this late release must neither
            // paint nor add a history step.
            Release(At(140, 55));
            EXPECT_EQ(Pixels(), before);
            EXPECT_EQ(service->HistoryLen(), history);
            EXPECT_FALSE(MutableEngine(service).Painting().GetCloneTool().StrokeInProgress());
            EXPECT_FALSE(service->RecolorStrokeInProgress());
            EXPECT_FALSE(view->Controller().IsDrawing());
        }
    }
    // The other service is a local of this test, so the view must not be left attached to it when
    // the test returns.
    view->SetEngine(service.get());
}

TEST_F(CanvasCloneRecolorTest, AShapeDragCommitsTheRecordItsModifiersShapeAndEscapeDropsIt) {
    view->Controller().Context().StrokeColor = Rgba{10, 20, 30, 255};
    view->Controller().Context().SecondaryColor = Rgba{200, 100, 50, 255};
    workspace.options.ShapeStrokeSize = 4;
    workspace.options.PolygonSides = 7;
    // The shapes committed so far: those of the vector layer the first
    // commit made, which the later ones go on.
    const auto shapes = [&]() -> std::vector<VectorShape> {
        // A raster layer holds no VectorData, so the list is empty until the first shape has made
        // its vector layer. The shapes are returned by value, which keeps them valid after later
        // commits.
        const Layer* layer = service->Engine().GetDocument().ActiveLayerRef();
        const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
        return data ? data->Shapes : std::vector<VectorShape>{};
    };
    // From and To are control positions, already passed through At, while the expected box is in
    // document pixels and the angle in radians.
    struct Case {
        ToolKind Tool;
        QPoint From, To;
        Qt::KeyboardModifiers Keys;
        float X1, Y1, X2, Y2, Angle;
        const char* Name;
    };
    // The ellipse drag is 60 wide and 20 high, and Control takes the larger side, so its box ends
    // at (40 + 60, 30 + 60). The line drag of 77 by 64 is about 100.1 long, which gives 50.07 to
    // either side of its middle at (88.5, 52). Its own angle is 39.7 degrees, and 45 degrees is
    // 0.7853982.
    const std::vector<Case> cases = {
        // Dragged up and left: the box is normalised.
        {ToolKind::Rectangle, At(120, 70), At(40, 30), Qt::NoModifier, 40, 30, 120, 70, 0, "Rectangle"},
        // Control squares the box at its top-left corner.
        {ToolKind::Ellipse, At(40, 30), At(100, 50), Qt::ControlModifier, 40, 30, 100, 90, 0, "Ellipse"},
        // A line is a horizontal segment about the drag's middle, turned by
        // its angle, which Shift snaps to 15 degrees (40 degrees -> 45).
        {ToolKind::Line, At(50, 20), At(50 + 77, 20 + 64), Qt::ShiftModifier, 88.5f - 50.07f, 52, 88.5f + 50.07f, 52,
         0.7853982f, "Line"},
        {ToolKind::Polygon, At(10, 10), At(30, 40), Qt::NoModifier, 10, 10, 30, 40, 0, "Polygon"},
    };
    const Bytes raster = Pixels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        view->Controller().SetTool(c.Tool);
        const int history = service->HistoryLen();
        const size_t count = shapes().size();
        // The pointer is used directly because the fixture's Move and Release take no modifiers,
        // and these must stay held through the whole drag.
        Pointer().Press(c.From, c.Keys);
        Pointer().Move(c.To, c.Keys);
        ASSERT_TRUE(view->Controller().Vector().ShapeDragBox());
        EXPECT_EQ(shapes().size(), count) << "nothing is committed before the release";
        Pointer().Release(c.To, c.Keys);
        const std::vector<VectorShape> now = shapes();
        ASSERT_EQ(now.size(), count + 1);
        // A new shape is appended, so the one just committed is the last in the list.
        const VectorShapeBase& b = ShapeBase(now.back());
        EXPECT_EQ(b.Name, c.Name);
        EXPECT_NEAR(b.X1, c.X1, 0.05);
        EXPECT_NEAR(b.Y1, c.Y1, 0.05);
        EXPECT_NEAR(b.X2, c.X2, 0.05);
        EXPECT_NEAR(b.Y2, c.Y2, 0.05);
        EXPECT_NEAR(b.Angle, c.Angle, 1e-5);
        EXPECT_EQ(b.Color, (Rgba{10, 20, 30, 255}));
        EXPECT_EQ(b.FillColor, (Rgba{200, 100, 50, 255}));
        EXPECT_EQ(b.Stroke, 4);
        // A line records the fill colour like the others but is not marked as filled.
        EXPECT_EQ(b.Fill, c.Tool != ToolKind::Line);
        if (c.Tool == ToolKind::Polygon) {
            EXPECT_EQ(std::get<PolygonShape>(now.back()).Sides, 7u);
        }
        // One step for each shape, also for the first, whose commit makes the vector layer as
        // well.
        EXPECT_EQ(service->HistoryLen(), history + 1);
    }
    // The shapes are drawn on their vector layer, and the raster layer below
    // keeps its pixels.
    const Layer& vectorLayer = *service->Engine().GetDocument().ActiveLayerRef();
    // The point (80, 50) is the middle of the rectangle, which spans 40 to 120 by 30 to 70, and so
    // shows the secondary colour used as fill.
    EXPECT_EQ(vectorLayer.GetPixel(80, 50), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(Pixels(), raster);
    // A single undo takes back the polygon alone and leaves the other three shapes.
    service->Undo();
    EXPECT_EQ(shapes().size(), cases.size() - 1);

    // With mirror painting on, the shape and its copies are painted into the
    // active layer instead.
    auto rasterizer = std::make_shared<RecordingRasterizer>();
    // From here on the engine draws through the recorder, so the shapes it is asked for can be
    // counted.
    MutableEngine(service).SetVectorRasterizer(rasterizer);
    // The commits above left the vector layer active. The raster layer is chosen again so that the
    // mirrored shapes have pixels to be painted into.
    MutableEngine(service).LayerList().SetActiveLayer(service->Engine().GetDocument().Layers[0]->Id);
    MutableEngine(service).Painting().SetMirrorEnabled(true);
    view->Controller().SetTool(ToolKind::Rectangle);
    Pointer().Press(At(20, 20));
    Pointer().Move(At(60, 60));
    Pointer().Release(At(60, 60));
    // The rectangle itself and one mirrored copy.
    EXPECT_EQ(rasterizer->shapes->size(), 2u);
    MutableEngine(service).Painting().SetMirrorEnabled(false);

    // Escape and a lost grab drop the drag: nothing is drawn or recorded.
    view->Controller().SetTool(ToolKind::Rectangle);
    const Bytes before = Pixels();
    const int history = service->HistoryLen();
    // A dropped drag must not leave behind a new vector layer either, so the layer count is
    // compared as well.
    const size_t layers = service->Engine().GetDocument().Layers.size();
    // Forgets the two mirrored rectangles, so that anything recorded later comes from a drag that
    // should have been dropped.
    rasterizer->shapes->clear();
    auto other = ServiceWith(ui, Pattern());
    for (const auto& [name, cancel] : GestureCancels(*view, *other)) {
        SCOPED_TRACE(name);
        view->SetEngine(service.get());
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
        Press(At(20, 20));
        Move(At(60, 60));
        cancel();
        Release(At(60, 60));
    }
    view->SetEngine(service.get());
    EXPECT_TRUE(rasterizer->shapes->empty());
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(service->HistoryLen(), history);
    EXPECT_EQ(service->Engine().GetDocument().Layers.size(), layers);
}

TEST_F(CanvasCloneRecolorTest, TheSourcePreviewShowsHalfTransparentUnderThePointerUnlessArmed) {
    view->Controller().SetTool(ToolKind::CloneStamp);
    Press(At(130, 50), Qt::AltModifier);
    Release(At(130, 50));
    // Over the red, the preview of the green source shows at half opacity.
    QMouseEvent hover(QEvent::MouseMove, QPointF(At(40, 80)), view->mapToGlobal(QPointF(At(40, 80))), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // Delivered at once and with no button down, so the pointer only hovers over the red area and
    // no stroke starts.
    QApplication::sendEvent(view.get(), &hover);
    std::optional<CloneOverlayGeometry> g = view->Controller().Retouch().CloneOverlay();
    ASSERT_TRUE(g && g->Preview);
    EXPECT_EQ(g->PreviewEdge, 16);
    EXPECT_DOUBLE_EQ(g->PreviewSize, 16);
    // Read before the repaint, so that a preview built anew by the grab would show as a different
    // number.
    const uint64_t generation = g->PreviewGeneration;
    const QImage shown = view->grab().toImage();
    // Off the cross and inside the core ring.
    const QColor probe = shown.pixelColor(At(40, 80) + QPoint(3, 3));
    // Half of the red ground and half of the green source: 255 / 2 is about 128 and 160 / 2 is 80.
    // The tolerance of 8 leaves room for rounding and smoothing.
    EXPECT_NEAR(probe.red(), 128, 8);
    EXPECT_NEAR(probe.green(), 80, 8);
    EXPECT_EQ(view->Controller().Retouch().CloneOverlay()->PreviewGeneration, generation)
        << "a repaint reuses the preview";

    workspace.armed = true;
    // The geometry is asked for again after arming, as g is a copy taken earlier. The overlay
    // itself remains, without its preview.
    g = view->Controller().Retouch().CloneOverlay();
    EXPECT_FALSE(g->Preview);
    EXPECT_TRUE(g->Armed);
    const QColor plain = view->grab().toImage().pixelColor(At(40, 80) + QPoint(3, 3));
    // Without the preview the same pixel is the bare red of the document, which shows that the mix
    // above came from the overlay and not from paint.
    EXPECT_EQ(plain, QColor(255, 0, 0));
}

}  // namespace
}  // namespace zamo
