#include "shell/canvas/CanvasController.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when told, or by a fixed step at every reading
// (so a timed flush takes exactly that step).
class TestClock final : public ICanvasClock {
public:
    std::chrono::steady_clock::time_point Now() const override {
        now_ += step_;
        return now_;
    }
    void SetStep(std::chrono::milliseconds step) { step_ = step; }
    void Advance(std::chrono::milliseconds by) { now_ += by; }

private:
    mutable std::chrono::steady_clock::time_point now_{};
    std::chrono::milliseconds step_{0};
};

// The workspace as the main view model keeps it: the tool, its spring-loaded
// switch, the brush size, the status coordinates and the history commands.
class TestWorkspace final : public ICanvasWorkspace {
public:
    explicit TestWorkspace(EngineService* engine) : engine_(engine) {}
    ToolKind CurrentTool() const override { return tool_; }
    void SetCurrentTool(ToolKind tool) override { tool_ = tool; }
    void BeginSpringLoadedTool(ToolKind tool) override {
        if (!remembered_) remembered_ = tool_;
        tool_ = tool;
    }
    void EndSpringLoadedTool() override {
        if (!remembered_) return;
        tool_ = *remembered_;
        remembered_.reset();
    }
    bool IsSpringLoadedToolActive() const override { return remembered_.has_value(); }
    float StrokeSize() const override { return strokeSize_; }
    void SetStrokeSize(float size) override { strokeSize_ = size; }
    void UpdateCursorCoordinates(int32_t x, int32_t y) override {
        cursorText = std::to_string(x) + ", " + std::to_string(y);
    }
    void ClearCursorCoordinates() override { cursorText = "- , -"; }
    void Undo() override { engine_->Undo(); }
    void Redo() override { engine_->Redo(); }

    std::string cursorText;

private:
    EngineService* engine_;
    ToolKind tool_ = ToolKind::Brush;
    std::optional<ToolKind> remembered_;
    float strokeSize_ = 20;
};

PointerInput Left(double x, double y, bool down = true, KeyModifiers mods = KeyModifiers::None) {
    PointerInput p;
    p.Position = {x, y};
    p.Buttons = down ? PointerButtons::Left : PointerButtons::None;
    p.ChangedButton = PointerButtons::Left;
    p.Modifiers = mods;
    return p;
}

PointerInput Buttons(double x, double y, PointerButtons held, PointerButtons changed) {
    PointerInput p;
    p.Position = {x, y};
    p.Buttons = held;
    p.ChangedButton = changed;
    return p;
}

class CanvasControllerTest : public ::testing::Test {
protected:
    // A 200 x 100 document shown at zoom 1 in a 200 x 100 control: control
    // points are document points.
    CanvasControllerTest() : service(ui, 200, 100), canvas(ui, clock), workspace(&service) {
        BrushTip tip;
        tip.Size = 6;
        service.SetBrush(tip, {255, 0, 0, 255}, false);
        service.RefreshComposite();
        canvas.SetViewport(200, 100);
        canvas.SetEngine(&service);
        canvas.Camera().PrepareFrame(1.0, true);
        canvas.RequestRedraw = [this] { ++redraws; };
    }
    void SetUp() override { StrokeRealtimePolicy::SetMode(StrokePreviewMode::Normal); }
    void TearDown() override {
        StrokeRealtimePolicy::SetMode(StrokePreviewMode::Auto);
        HoldKeyTools::ResetToDefaultBindings();
    }

    std::vector<uint8_t> Pixels() const { return *service.CompositeBytes(); }

    // A left drag from x0 to x1 along y, 8 moves per 16 ms frame.
    void Drag(float x0, float x1, float y, int moves) {
        canvas.OnPointerPressed(Left(x0, y));
        for (int i = 1; i <= moves; ++i) {
            canvas.OnPointerMoved(Left(x0 + (x1 - x0) * i / moves, y));
            if (i % 8 == 0) ui.AdvanceBy(16ms);
        }
        canvas.OnPointerReleased(Left(x1, y, false));
    }

    ManualUiDispatcher ui;
    TestClock clock;
    EngineService service;
    CanvasController canvas;
    TestWorkspace workspace;
    int redraws = 0;
};

// The same drag painted by hand: the press, every sample, the end.
std::vector<uint8_t> ReferenceStroke(float x0, float x1, float y, int moves) {
    ManualUiDispatcher ui;
    EngineService reference(ui, 200, 100);
    BrushTip tip;
    tip.Size = 6;
    reference.SetBrush(tip, {255, 0, 0, 255}, false);
    reference.RefreshComposite();
    reference.BeginStroke(x0, y, 1);
    std::vector<EngineService::StrokeSample> samples;
    for (int i = 1; i <= moves; ++i) samples.push_back({x0 + (x1 - x0) * i / moves, y, 1});
    reference.StrokeBatch(samples);
    reference.EndStroke();
    return *reference.CompositeBytes();
}

TEST_F(CanvasControllerTest, ABrushDragPaintsInTimedBatchesAndEndsAsOneUndoableStroke) {
    int published = 0;
    service.Changed.Subscribe([&] { ++published; });
    int history = service.HistoryLen();
    canvas.OnPointerPressed(Left(20, 50));
    EXPECT_TRUE(service.StrokeActive());
    for (int i = 1; i <= 80; ++i) {
        canvas.OnPointerMoved(Left(20 + 2.0 * i, 50));
        ASSERT_LE(canvas.PendingStrokeSamples().size(), MaxPendingStrokeSamples);
        if (i % 8 == 0) {
            int before = published;
            ui.AdvanceBy(16ms);
            EXPECT_EQ(published, before + 1) << "one refresh per batch";
            EXPECT_TRUE(canvas.PendingStrokeSamples().empty());
        }
    }
    canvas.OnPointerReleased(Left(180, 50, false));
    EXPECT_FALSE(service.StrokeActive());
    EXPECT_EQ(service.HistoryLen(), history + 1);
    EXPECT_TRUE(service.CanUndo());
    EXPECT_EQ(Pixels(), ReferenceStroke(20, 180, 50, 80));
    ui.AdvanceBy(16ms);
    EXPECT_FALSE(canvas.IsStrokeTimerActive());
}

TEST_F(CanvasControllerTest, ManySamplesInOneFrameAreThinnedToSixteen) {
    canvas.OnPointerPressed(Left(20, 50));
    for (int i = 1; i <= 40; ++i) canvas.OnPointerMoved(Left(20 + i, 50));
    EXPECT_EQ(canvas.PendingStrokeSamples().size(), MaxPendingStrokeSamples);
    EXPECT_EQ(canvas.PendingStrokeSamples().back().X, 60);
    canvas.OnPointerReleased(Left(60, 50, false));
}

TEST_F(CanvasControllerTest, LinePreviewModeDefersTheWholeStrokeToTheRelease) {
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Line);
    std::vector<uint8_t> before = Pixels();
    int history = service.HistoryLen();
    canvas.OnPointerPressed(Left(20, 50));
    for (int i = 1; i <= 40; ++i) {
        canvas.OnPointerMoved(Left(20 + 4.0 * i, 50));
        if (i % 8 == 0) ui.AdvanceBy(16ms);
    }
    EXPECT_FALSE(service.StrokeActive());
    EXPECT_EQ(canvas.DeferredStrokePath().size(), 41u);
    std::vector<PointD> preview = canvas.DeferredPreviewPolyline();
    ASSERT_EQ(preview.size(), 41u);  // nothing was submitted: the press point starts it
    EXPECT_EQ(preview.front(), (PointD{20, 50}));
    EXPECT_EQ(preview.back(), (PointD{180, 50}));
    EXPECT_EQ(Pixels(), before);
    canvas.OnPointerReleased(Left(180, 50, false));
    EXPECT_TRUE(canvas.DeferredStrokePath().empty());
    EXPECT_EQ(service.HistoryLen(), history + 1);
    EXPECT_EQ(Pixels(), ReferenceStroke(20, 180, 50, 40));
}

TEST_F(CanvasControllerTest, ASlowFlushDefersTheRestOfTheStrokeAndTheNextOne) {
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Auto);
    canvas.OnPointerPressed(Left(20, 50));
    for (int i = 1; i <= 8; ++i) canvas.OnPointerMoved(Left(20 + 2.0 * i, 50));
    clock.SetStep(50ms);  // each clock reading now moves 50 ms: the flush costs 50 ms
    ui.AdvanceBy(16ms);
    clock.SetStep(0ms);
    EXPECT_TRUE(canvas.StrokeRealtimeThrottled());
    EXPECT_TRUE(canvas.IsStrokeDeferred());
    EXPECT_DOUBLE_EQ(canvas.StrokeFrameCostMs(), 50);
    for (int i = 9; i <= 80; ++i) canvas.OnPointerMoved(Left(20 + 2.0 * i, 50));
    EXPECT_EQ(canvas.DeferredStrokePath().size(), 72u);
    int history = service.HistoryLen();
    canvas.OnPointerReleased(Left(180, 50, false));
    EXPECT_EQ(service.HistoryLen(), history + 1);
    EXPECT_EQ(Pixels(), ReferenceStroke(20, 180, 50, 80));

    canvas.OnPointerPressed(Left(30, 20));
    EXPECT_TRUE(canvas.StrokeRealtimeThrottled());
    EXPECT_EQ(canvas.DeferredStrokePath().size(), 1u);
    canvas.OnPointerReleased(Left(30, 20, false));
}

TEST_F(CanvasControllerTest, OnlyPaintToolsStartBesideTheCanvasAndForeignToolsPaintNothing) {
    canvas.OnPointerPressed(Left(-5, 50));
    EXPECT_TRUE(service.StrokeActive());
    canvas.OnPointerReleased(Left(-5, 50, false));

    std::vector<uint8_t> before = Pixels();
    int history = service.HistoryLen();
    for (ToolKind tool : {ToolKind::FloodFill, ToolKind::SvgAddAnchor, ToolKind::SvgFreeform, ToolKind::Lasso}) {
        canvas.SetTool(tool);
        bool outside = canvas.OnPointerPressed(Left(-5, 50));
        EXPECT_FALSE(outside);
        if (tool != ToolKind::FloodFill) {
            canvas.OnPointerPressed(Left(50, 50));
            for (int i = 0; i < 10; ++i) canvas.OnPointerMoved(Left(50 + i, 50));
            ui.AdvanceBy(16ms);
            canvas.OnPointerReleased(Left(60, 50, false));
            EXPECT_FALSE(service.StrokeActive()) << static_cast<int>(tool);
        }
    }
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(service.HistoryLen(), history);
    // The lasso drag selected a sliver; the fill below is for the whole layer.
    MutableEngine(service).ClearSelection();

    canvas.SetTool(ToolKind::FloodFill);
    canvas.StrokeColor = {0, 0, 255, 255};
    canvas.OnPointerPressed(Left(100, 50));
    canvas.OnPointerReleased(Left(100, 50, false));
    EXPECT_EQ(Pixels()[(50 * 200 + 100) * 4 + 2], 255);
}

TEST_F(CanvasControllerTest, AMiddleDragPansWhileTheLeftPaintsAndOutlivesTheLeftRelease) {
    canvas.Camera().SetZoom(4);  // larger than the control, so it can pan
    canvas.Camera().PrepareFrame(1.0, true);
    canvas.OnPointerPressed(Left(100, 50));
    ASSERT_TRUE(canvas.IsDrawing());
    canvas.OnPointerPressed(Buttons(100, 50, PointerButtons::Left | PointerButtons::Middle, PointerButtons::Middle));
    double pan = canvas.Camera().PanX();
    canvas.OnPointerMoved(Buttons(90, 50, PointerButtons::Left | PointerButtons::Middle, PointerButtons::None));
    EXPECT_DOUBLE_EQ(canvas.Camera().PanX(), pan - 10);
    canvas.OnPointerReleased(Buttons(90, 50, PointerButtons::Middle, PointerButtons::Left));
    EXPECT_TRUE(canvas.IsPanning());
    EXPECT_FALSE(canvas.IsDrawing());
    canvas.OnPointerMoved(Buttons(80, 50, PointerButtons::Middle, PointerButtons::None));
    EXPECT_DOUBLE_EQ(canvas.Camera().PanX(), pan - 20);
    canvas.OnPointerReleased(Buttons(80, 50, PointerButtons::None, PointerButtons::Middle));
    EXPECT_FALSE(canvas.IsPanning());
}

TEST_F(CanvasControllerTest, HeldLetterKeysSwitchToolsUntilReleasedIgnoringRepeats) {
    canvas.SetWorkspace(&workspace);
    workspace.SetCurrentTool(ToolKind::Eraser);
    canvas.SetTool(ToolKind::Eraser);
    EXPECT_TRUE(canvas.OnKeyDown({CanvasKey::B}));
    EXPECT_EQ(canvas.Tool(), ToolKind::Brush);
    for (int i = 0; i < 3; ++i) {
        canvas.OnKeyUp({CanvasKey::B, KeyModifiers::None, true});
        canvas.OnKeyDown({CanvasKey::B, KeyModifiers::None, true});
    }
    EXPECT_EQ(canvas.Tool(), ToolKind::Brush);
    EXPECT_TRUE(canvas.OnKeyUp({CanvasKey::B}));
    EXPECT_EQ(canvas.Tool(), ToolKind::Eraser);
    EXPECT_FALSE(canvas.OnKeyDown({CanvasKey::D0, KeyModifiers::Control}));
}

TEST_F(CanvasControllerTest, SpaceWithCtrlOrAltZoomsAtThePointerAndAloneItPans) {
    canvas.Camera().SetZoom(2);
    canvas.Camera().PrepareFrame(1.0, true);
    canvas.OnKeyDown({CanvasKey::Space});
    EXPECT_EQ(canvas.Cursor(), CanvasCursor::Hand);
    canvas.OnPointerPressed(Left(50, 40, true, KeyModifiers::Control));
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 2.5);
    canvas.OnPointerReleased(Left(50, 40, false, KeyModifiers::Control));
    canvas.OnPointerPressed(Left(50, 40, true, KeyModifiers::Alt));
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 2);
    canvas.OnPointerReleased(Left(50, 40, false, KeyModifiers::Alt));
    EXPECT_FALSE(service.StrokeActive());

    canvas.OnPointerPressed(Left(50, 40));
    EXPECT_TRUE(canvas.IsPanning());
    EXPECT_FALSE(canvas.IsDrawing());
    canvas.OnKeyUp({CanvasKey::Space});
    EXPECT_FALSE(canvas.IsPanning());
    EXPECT_NE(canvas.Cursor(), CanvasCursor::Hand);
}

TEST_F(CanvasControllerTest, TheWheelStepsThroughPresetsAboutThePointer) {
    canvas.Camera().SetZoom(1);
    PointD pointer{60, 30};
    auto docUnder = [&] { return canvas.Camera().ToCanvasUnclamped(pointer.X, pointer.Y); };
    PointF before = docUnder();
    canvas.OnPointerWheel(pointer, 120);
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 1.5);
    EXPECT_NEAR(docUnder().X, before.X, 1e-3);
    canvas.OnPointerWheel(pointer, -120);
    canvas.OnPointerWheel(pointer, -120);
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 2.0 / 3.0);
    canvas.ScrollInvert = true;
    canvas.OnPointerWheel(pointer, -120);
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 1);
    // A sideways scroll zooms neither way.
    EXPECT_TRUE(canvas.OnPointerWheel(pointer, 0));
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 1);
    canvas.ScrollInvert = false;
    canvas.Camera().SetZoom(32);
    canvas.OnPointerWheel(pointer, 120);
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 32);
    canvas.Camera().SetZoom(0.1);
    canvas.OnPointerWheel(pointer, -120);
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 0.1);
}

TEST_F(CanvasControllerTest, TheCursorTellsWhetherTheToolFitsTheLayer) {
    struct Case {
        ToolKind tool;
        KeyModifiers mods;
        bool textLayer, locked;
        CanvasCursor expected;
    };
    const Case cases[] = {
        {ToolKind::Brush, KeyModifiers::None, false, false, CanvasCursor::Cross},
        {ToolKind::Brush, KeyModifiers::None, true, false, CanvasCursor::Forbidden},
        {ToolKind::Text, KeyModifiers::None, true, false, CanvasCursor::IBeam},
        {ToolKind::Brush, KeyModifiers::Alt, true, false, CanvasCursor::Eyedropper},
        {ToolKind::Lasso, KeyModifiers::Control, false, false, CanvasCursor::Move},
        {ToolKind::Lasso, KeyModifiers::Alt, false, false, CanvasCursor::Cross},
        {ToolKind::Crop, KeyModifiers::None, false, true, CanvasCursor::Forbidden},
        {ToolKind::Move, KeyModifiers::None, false, true, CanvasCursor::Move},
        {ToolKind::FloodFill, KeyModifiers::None, false, false, CanvasCursor::Bucket},
        {ToolKind::VectorSelect, KeyModifiers::None, false, false, CanvasCursor::Arrow},
    };
    uint64_t raster = service.ActiveLayerId();
    uint64_t text = service.AddTextLayer("Text");
    for (const Case& k : cases) {
        service.SetActiveLayer(k.textLayer ? text : raster);
        service.SetLayerLocked(service.ActiveLayerId(), k.locked);
        canvas.SetTool(k.tool);
        canvas.OnPointerEntered(Left(10, 10, false, k.mods));
        EXPECT_EQ(canvas.Cursor(), k.expected) << static_cast<int>(k.tool) << " " << static_cast<int>(k.mods);
        service.SetLayerLocked(service.ActiveLayerId(), false);
    }
}

TEST_F(CanvasControllerTest, LeavingTheCanvasClearsTheStatusCoordinates) {
    canvas.SetWorkspace(&workspace);
    canvas.OnPointerMoved(Left(12.7, 30.2, false));
    EXPECT_EQ(workspace.cursorText, "12, 30");
    canvas.OnPointerExited();
    EXPECT_EQ(workspace.cursorText, "- , -");
    EXPECT_FALSE(canvas.CurrentPointerPosition());
}

TEST_F(CanvasControllerTest, ShiftDraggingAPaintToolResizesTheBrushInstead) {
    canvas.SetWorkspace(&workspace);
    std::vector<uint8_t> before = Pixels();
    canvas.OnPointerPressed(Left(50, 50, true, KeyModifiers::Shift));
    EXPECT_TRUE(canvas.IsResizingBrush());
    canvas.OnPointerMoved(Left(90, 50, true, KeyModifiers::Shift));
    EXPECT_FLOAT_EQ(workspace.StrokeSize(), 40);
    canvas.OnPointerMoved(Left(-5000, 50, true, KeyModifiers::Shift));  // off the canvas: no change
    EXPECT_FLOAT_EQ(workspace.StrokeSize(), 40);
    canvas.OnPointerMoved(Left(0.5, 50, true, KeyModifiers::Shift));
    EXPECT_FLOAT_EQ(workspace.StrokeSize(), 1);
    canvas.OnPointerReleased(Left(0, 50, false));
    ui.AdvanceBy(16ms);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(CanvasControllerTest, TheEngineSwapFitsTheNewDocumentAndDropsGestures) {
    canvas.OnPointerPressed(Left(20, 50));
    canvas.Camera().SetPhysicalZoomAt({10, 10}, 8, CanvasCameraMode::Manual);
    EngineService other(ui, 50, 50);
    canvas.SetEngine(&other);
    EXPECT_FALSE(canvas.IsDrawing());
    EXPECT_EQ(canvas.Camera().ZoomMode(), CanvasCameraMode::Fit);
    EXPECT_TRUE(canvas.Camera().AutoFit());
    EXPECT_EQ(canvas.Camera().PanX(), 0);
    EXPECT_EQ(canvas.Camera().PanY(), 0);
    EXPECT_FALSE(canvas.IsStrokeTimerActive());
    canvas.SetEngine(nullptr);
}

TEST_F(CanvasControllerTest, AChangeFromAWorkerIsRepaintedOnTheUserInterfaceThread) {
    std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::thread::id> repaintThreads;
    canvas.RequestRedraw = [&] { repaintThreads.push_back(std::this_thread::get_id()); };
    std::thread([&] { service.NotifyDocumentChanged(); }).join();
    EXPECT_TRUE(repaintThreads.empty());
    ui.RunPending();
    ASSERT_EQ(repaintThreads.size(), 1u);
    EXPECT_EQ(repaintThreads[0], uiThread);
}

TEST_F(CanvasControllerTest, AFastPanFlicksOnThroughTheFrameTimerUntilItSlowsDown) {
    canvas.Camera().SetZoom(4);
    canvas.Camera().PrepareFrame(1.0, true);
    canvas.OnPointerPressed(Buttons(100, 50, PointerButtons::Middle, PointerButtons::Middle));
    clock.Advance(10ms);
    canvas.OnPointerMoved(Buttons(80, 50, PointerButtons::Middle, PointerButtons::None));
    EXPECT_DOUBLE_EQ(canvas.Camera().PanVelocityX(), -20 / 0.01 * 0.4);
    canvas.OnPointerReleased(Buttons(80, 50, PointerButtons::None, PointerButtons::Middle));
    ASSERT_TRUE(canvas.Camera().IsFlickPanning());
    EXPECT_TRUE(canvas.IsStrokeTimerActive());
    double pan = canvas.Camera().PanX();
    ui.AdvanceBy(16ms);
    EXPECT_NEAR(canvas.Camera().PanX() - pan, -800 * 0.93 / 60, 1e-9);
    ui.AdvanceBy(2000ms);
    EXPECT_FALSE(canvas.Camera().IsFlickPanning());
    EXPECT_FALSE(canvas.IsStrokeTimerActive());
}

TEST_F(CanvasControllerTest, TheStabiliserAndSpeedDynamicsShapeEachSample) {
    canvas.Stabilizer = true;  // amount 50: each sample keeps 0.425 of the last
    canvas.OnPointerPressed(Left(20, 50));
    canvas.OnPointerMoved(Left(40, 50));
    ASSERT_EQ(canvas.PendingStrokeSamples().size(), 1u);
    EXPECT_FLOAT_EQ(canvas.PendingStrokeSamples()[0].X, 31.5f);
    EXPECT_EQ(canvas.PendingStrokeSamples()[0].Pressure, 1.0f);
    canvas.OnPointerReleased(Left(40, 50, false));

    canvas.Stabilizer = false;
    canvas.SpeedDynamics = true;  // amount 25: 900 units per second take 12.5 % off
    canvas.OnPointerPressed(Left(20, 50));
    clock.Advance(100ms);
    canvas.OnPointerMoved(Left(110, 50));
    ASSERT_EQ(canvas.PendingStrokeSamples().size(), 1u);
    EXPECT_FLOAT_EQ(canvas.PendingStrokeSamples()[0].Pressure, 0.875f);
    canvas.OnPointerReleased(Left(110, 50, false));
}

TEST_F(CanvasControllerTest, TheHeldEraseKeyErasesOneStrokeWithTheBrush) {
    canvas.OnKeyDown({CanvasKey::Tilde});
    canvas.OnPointerPressed(Left(20, 50));
    EXPECT_TRUE(MutableEngine(service).Eraser);
    canvas.OnKeyUp({CanvasKey::Tilde});
    canvas.OnPointerReleased(Left(20, 50, false));
    EXPECT_FALSE(MutableEngine(service).Eraser);
    canvas.OnPointerPressed(Left(30, 50));
    EXPECT_FALSE(MutableEngine(service).Eraser);
    canvas.OnPointerReleased(Left(30, 50, false));
}

TEST_F(CanvasControllerTest, AGradientDragPaintsFromThePressToTheRelease) {
    canvas.SetTool(ToolKind::Gradient);
    canvas.StrokeColor = {0, 0, 0, 255};
    canvas.SecondaryColor = {255, 255, 255, 255};
    canvas.OnPointerPressed(Left(10, 50));
    canvas.OnPointerMoved(Left(190, 50));
    ui.AdvanceBy(16ms);
    EXPECT_EQ(Pixels()[(50 * 200 + 100) * 4 + 3], 0);  // nothing before the release
    canvas.OnPointerReleased(Left(190, 50, false));
    const auto pixels = Pixels();
    auto red = [&](int x) { return pixels[(50 * 200 + x) * 4]; };
    EXPECT_EQ(red(5), 0);
    EXPECT_EQ(red(195), 255);
    EXPECT_GT(red(100), 100);
    EXPECT_LT(red(100), 155);
    EXPECT_EQ(pixels[(50 * 200 + 100) * 4 + 3], 255);
}

TEST_F(CanvasControllerTest, HidingStopsTheFrameTimerAndShowingRestartsIt) {
    EXPECT_TRUE(canvas.IsStrokeTimerActive() || !canvas.IsDrawing());
    canvas.SetViewVisible(false);
    EXPECT_FALSE(canvas.IsStrokeTimerActive());
    canvas.SetViewVisible(true);
    EXPECT_TRUE(canvas.IsStrokeTimerActive());
}

}  // namespace
}  // namespace zamo
