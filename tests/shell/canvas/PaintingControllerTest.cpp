/*
 * Drives the canvas with synthetic pointer and key events and checks what reaches the engine:
 * pixels, undo history and whether a stroke is open. Moves queue up as pending samples, and
 * advancing the UI by 16 ms flushes them as one batch; a deferred stroke instead collects its path
 * and is painted on release. Several tests compare the result with a reference stroke, so batching
 * and deferral must not alter the picture. The later tests end a drag early and check that the
 * rest of it paints nothing.
 */
#include "shell/canvas/PaintingController.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CanvasControllerFixture.h"
#include "engine/Engine.h"
#include "shell/engine/EngineServiceTestAccess.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

// The painting strokes on the canvas: timed batches, thinning, deferral,
// the brush resize, smoothing, the erase key, the gradient and the fill.
class PaintingControllerTest : public CanvasControllerFixture {};

TEST_F(PaintingControllerTest, ABrushDragPaintsInTimedBatchesAndEndsAsOneUndoableStroke) {
    int published = 0;
    // Subscribed before the press, so the counter sees each refresh; the loop below compares only
    // the difference across one flush.
    service.Changed.Subscribe([&] { ++published; });
    int history = service.HistoryLen();
    canvas.OnPointerPressed(Left(20, 50));
    EXPECT_TRUE(service.StrokeActive());
    for (int i = 1; i <= 80; ++i) {
        canvas.OnPointerMoved(Left(20 + 2.0 * i, 50));
        ASSERT_LE(canvas.Painting().PendingStrokeSamples().size(), MaxPendingStrokeSamples);
        // Eight moves per 16 ms keep the queue under its limit, so no sample is thinned out and
        // the pixels can match the 80-step reference exactly.
        if (i % 8 == 0) {
            int before = published;
            ui.AdvanceBy(16ms);
            EXPECT_EQ(published, before + 1) << "one refresh per batch";
            EXPECT_TRUE(canvas.Painting().PendingStrokeSamples().empty());
        }
    }
    canvas.OnPointerReleased(Left(180, 50, false));
    EXPECT_FALSE(service.StrokeActive());
    // The ten batches together add a single history entry, which is what lets one undo remove the
    // whole drag.
    EXPECT_EQ(service.HistoryLen(), history + 1);
    EXPECT_TRUE(service.CanUndo());
    EXPECT_EQ(Pixels(), ReferenceStroke(20, 180, 50, 80));
    // The timer is checked only after one more interval has passed since the release.
    ui.AdvanceBy(16ms);
    EXPECT_FALSE(canvas.IsStrokeTimerActive());
}

TEST_F(PaintingControllerTest, ManySamplesInOneFrameAreThinnedToSixteen) {
    canvas.OnPointerPressed(Left(20, 50));
    // No time passes between these moves, so nothing is flushed and the queue has to thin itself.
    for (int i = 1; i <= 40; ++i) canvas.OnPointerMoved(Left(20 + i, 50));
    EXPECT_EQ(canvas.Painting().PendingStrokeSamples().size(), MaxPendingStrokeSamples);
    // Thinning must keep the newest sample, 20 + 40 = 60, or the stroke would lag behind the
    // pointer.
    EXPECT_EQ(canvas.Painting().PendingStrokeSamples().back().X, 60);
    canvas.OnPointerReleased(Left(60, 50, false));
}

TEST_F(PaintingControllerTest, LinePreviewModeDefersTheWholeStrokeToTheRelease) {
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Line);
    std::vector<uint8_t> before = Pixels();
    int history = service.HistoryLen();
    canvas.OnPointerPressed(Left(20, 50));
    for (int i = 1; i <= 40; ++i) {
        canvas.OnPointerMoved(Left(20 + 4.0 * i, 50));
        if (i % 8 == 0) ui.AdvanceBy(16ms);
    }
    // The timer has run five times by now, yet the engine has no open stroke: in this mode a tick
    // submits nothing.
    EXPECT_FALSE(service.StrokeActive());
    // The press point and 40 moves make 41; the deferred path is not cut to the limit that holds
    // for pending samples.
    EXPECT_EQ(canvas.Painting().DeferredStrokePath().size(), 41u);
    std::vector<PointD> preview = canvas.Painting().DeferredPreviewPolyline();
    ASSERT_EQ(preview.size(), 41u);  // nothing was submitted: the press point starts it
    EXPECT_EQ(preview.front(), (PointD{20, 50}));
    EXPECT_EQ(preview.back(), (PointD{180, 50}));
    EXPECT_EQ(Pixels(), before);
    canvas.OnPointerReleased(Left(180, 50, false));
    EXPECT_TRUE(canvas.Painting().DeferredStrokePath().empty());
    EXPECT_EQ(service.HistoryLen(), history + 1);
    // The release replays the whole path, and the result equals a stroke of 40 steps of 4 units
    // painted live.
    EXPECT_EQ(Pixels(), ReferenceStroke(20, 180, 50, 40));
}

TEST_F(PaintingControllerTest, ASlowFlushDefersTheRestOfTheStrokeAndTheNextOne) {
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Auto);
    canvas.OnPointerPressed(Left(20, 50));
    for (int i = 1; i <= 8; ++i) canvas.OnPointerMoved(Left(20 + 2.0 * i, 50));
    // The step has to be set after the moves and cleared after the flush, so that only the flush
    // looks slow and other clock readings cost nothing.
    clock.SetStep(50ms);  // each clock reading now moves 50 ms: the flush costs 50 ms
    ui.AdvanceBy(16ms);
    clock.SetStep(0ms);
    EXPECT_TRUE(canvas.Painting().StrokeRealtimeThrottled());
    EXPECT_TRUE(canvas.Painting().IsStrokeDeferred());
    EXPECT_DOUBLE_EQ(canvas.Painting().StrokeFrameCostMs(), 50);
    for (int i = 9; i <= 80; ++i) canvas.OnPointerMoved(Left(20 + 2.0 * i, 50));
    // The first 8 moves were already painted by the slow flush, so only moves 9 to 80 are held
    // back: 72 samples.
    EXPECT_EQ(canvas.Painting().DeferredStrokePath().size(), 72u);
    int history = service.HistoryLen();
    canvas.OnPointerReleased(Left(180, 50, false));
    EXPECT_EQ(service.HistoryLen(), history + 1);
    // The live part and the deferred part must join without a gap or a doubled sample, and they
    // count as one history entry.
    EXPECT_EQ(Pixels(), ReferenceStroke(20, 180, 50, 80));

    // The throttled state outlives the stroke that caused it: the next press is deferred from its
    // first point, which is the one sample in the path.
    canvas.OnPointerPressed(Left(30, 20));
    EXPECT_TRUE(canvas.Painting().StrokeRealtimeThrottled());
    EXPECT_EQ(canvas.Painting().DeferredStrokePath().size(), 1u);
    canvas.OnPointerReleased(Left(30, 20, false));
}

TEST_F(PaintingControllerTest, OnlyPaintToolsStartBesideTheCanvasAndForeignToolsPaintNothing) {
    // x = -5 lies left of the canvas; a paint tool still opens a stroke there, so a drag can enter
    // from outside.
    canvas.OnPointerPressed(Left(-5, 50));
    EXPECT_TRUE(service.StrokeActive());
    canvas.OnPointerReleased(Left(-5, 50, false));

    std::vector<uint8_t> before = Pixels();
    int history = service.HistoryLen();
    for (ToolKind tool : {ToolKind::FloodFill, ToolKind::SvgAddAnchor, ToolKind::SvgFreeform, ToolKind::Lasso}) {
        canvas.SetTool(tool);
        bool outside = canvas.OnPointerPressed(Left(-5, 50));
        EXPECT_FALSE(outside);
        // The fill is left out here because a click inside the canvas with it does paint, as the
        // end of this test shows.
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
    MutableEngine(service).Selection().ClearSelection();

    canvas.SetTool(ToolKind::FloodFill);
    canvas.Context().StrokeColor = {0, 0, 255, 255};
    canvas.OnPointerPressed(Left(100, 50));
    canvas.OnPointerReleased(Left(100, 50, false));
    // Row 50, column 100 of a canvas 200 pixels wide, 4 bytes a pixel; + 2 picks the blue channel.
    EXPECT_EQ(Pixels()[(50 * 200 + 100) * 4 + 2], 255);
}

TEST_F(PaintingControllerTest, ShiftDraggingAPaintToolResizesTheBrushInstead) {
    // The resize is read back from the workspace, so it has to be attached before the drag.
    canvas.SetWorkspace(&workspace);
    std::vector<uint8_t> before = Pixels();
    canvas.OnPointerPressed(Left(50, 50, true, KeyModifiers::Shift));
    EXPECT_TRUE(canvas.Painting().IsResizingBrush());
    canvas.OnPointerMoved(Left(90, 50, true, KeyModifiers::Shift));
    // The size follows the horizontal distance from the press: 90 - 50 = 40.
    EXPECT_FLOAT_EQ(workspace.StrokeSize(), 40);
    canvas.OnPointerMoved(Left(-5000, 50, true, KeyModifiers::Shift));  // off the canvas: no change
    EXPECT_FLOAT_EQ(workspace.StrokeSize(), 40);
    canvas.OnPointerMoved(Left(0.5, 50, true, KeyModifiers::Shift));
    // Left of the press point the distance is negative, 0.5 - 50 = -49.5, and the size stops at
    // its lower bound of 1.
    EXPECT_FLOAT_EQ(workspace.StrokeSize(), 1);
    // Shift is already up at the release, yet the drag stays a resize to its end and leaves no
    // paint.
    canvas.OnPointerReleased(Left(0, 50, false));
    ui.AdvanceBy(16ms);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(PaintingControllerTest, TheStabiliserAndSpeedDynamicsShapeEachSample) {
    canvas.Painting().Stabilizer = true;  // amount 50: each sample keeps 0.425 of the last
    canvas.OnPointerPressed(Left(20, 50));
    canvas.OnPointerMoved(Left(40, 50));
    ASSERT_EQ(canvas.Painting().PendingStrokeSamples().size(), 1u);
    // 0.425 * 20 + 0.575 * 40 = 8.5 + 23 = 31.5. The pressure is left alone by the smoothing.
    EXPECT_FLOAT_EQ(canvas.Painting().PendingStrokeSamples()[0].X, 31.5f);
    EXPECT_EQ(canvas.Painting().PendingStrokeSamples()[0].Pressure, 1.0f);
    canvas.OnPointerReleased(Left(40, 50, false));

    canvas.Painting().Stabilizer = false;
    canvas.Painting().SpeedDynamics = true;  // amount 25: 900 units per second take 12.5 % off
    canvas.OnPointerPressed(Left(20, 50));
    // Speed needs elapsed time: 90 units in 100 ms are 900 units per second, and 1 - 0.125 =
    // 0.875. Only the clock moves, not the UI timer, so the sample is still pending when it is
    // read.
    clock.Advance(100ms);
    canvas.OnPointerMoved(Left(110, 50));
    ASSERT_EQ(canvas.Painting().PendingStrokeSamples().size(), 1u);
    EXPECT_FLOAT_EQ(canvas.Painting().PendingStrokeSamples()[0].Pressure, 0.875f);
    canvas.OnPointerReleased(Left(110, 50, false));
}

TEST_F(PaintingControllerTest, TheHeldEraseKeyErasesOneStrokeWithTheBrush) {
    canvas.OnKeyDown({CanvasKey::Tilde});
    canvas.OnPointerPressed(Left(20, 50));
    EXPECT_TRUE(MutableEngine(service).Eraser);
    // The key goes up before the button, so the eraser must be gone once this stroke ends and must
    // not carry over to the next press.
    canvas.OnKeyUp({CanvasKey::Tilde});
    canvas.OnPointerReleased(Left(20, 50, false));
    EXPECT_FALSE(MutableEngine(service).Eraser);
    canvas.OnPointerPressed(Left(30, 50));
    EXPECT_FALSE(MutableEngine(service).Eraser);
    canvas.OnPointerReleased(Left(30, 50, false));
}

TEST_F(PaintingControllerTest, AGradientDragPaintsFromThePressToTheRelease) {
    canvas.SetTool(ToolKind::Gradient);
    canvas.Context().StrokeColor = {0, 0, 0, 255};
    canvas.Context().SecondaryColor = {255, 255, 255, 255};
    canvas.OnPointerPressed(Left(10, 50));
    canvas.OnPointerMoved(Left(190, 50));
    ui.AdvanceBy(16ms);
    EXPECT_EQ(Pixels()[(50 * 200 + 100) * 4 + 3], 0);  // nothing before the release
    canvas.OnPointerReleased(Left(190, 50, false));
    const auto pixels = Pixels();
    auto red = [&](int x) { return pixels[(50 * 200 + x) * 4]; };
    // Columns 5 and 195 lie outside the drag from 10 to 190 and take the plain end colours. Column
    // 100 is halfway, (100 - 10) / 180 = 0.5, so a mid grey is expected, with room for rounding.
    EXPECT_EQ(red(5), 0);
    EXPECT_EQ(red(195), 255);
    EXPECT_GT(red(100), 100);
    EXPECT_LT(red(100), 155);
    EXPECT_EQ(pixels[(50 * 200 + 100) * 4 + 3], 255);

    // Escape drops the drag: its release paints nothing.
    const int history = service.HistoryLen();
    // This drag runs the other way, so if it did paint, the black and white ends would swap and
    // the pixel comparison would fail.
    canvas.OnPointerPressed(Left(190, 50));
    canvas.OnPointerMoved(Left(10, 50));
    EXPECT_TRUE(canvas.Painting().GradientDragPreview());
    EXPECT_TRUE(canvas.OnKeyDown({CanvasKey::Escape}));
    EXPECT_FALSE(canvas.Painting().GradientDragPreview());
    canvas.OnPointerReleased(Left(10, 50, false));
    EXPECT_EQ(Pixels(), pixels);
    EXPECT_EQ(service.HistoryLen(), history);
}

// A change under the held button, or a right click that opens the canvas's
// menu, ends the stroke where it got to: what it painted is one step of its
// own document, and the rest of the drag paints nothing, neither as the next
// tool's release (a gradient over the whole layer) nor into a document no
// longer shown.
TEST_F(PaintingControllerTest, AStrokeEndsWhereItGotToWhenItsToolDocumentOrViewChanges) {
    // A second document for the case that swaps engines; it is declared before the lambdas that
    // hold its address.
    EngineService other(ui, 50, 50);
    struct Case {
        const char* name;
        std::function<void()> change, restore;
    };
    const Case cases[] = {
        {"a tool key", [&] { canvas.OnKeyDown({CanvasKey::G}); }, [&] { canvas.OnKeyUp({CanvasKey::G}); }},
        {"a tool chosen elsewhere", [&] { canvas.SetTool(ToolKind::Rectangle); },
         [&] { canvas.SetTool(ToolKind::Brush); }},
        {"another document", [&] { canvas.SetEngine(&other); }, [&] { canvas.SetEngine(&service); }},
        {"the view hidden", [&] { canvas.SetViewVisible(false); }, [&] { canvas.SetViewVisible(true); }},
        {"a right click",
         [&] {
             // The left button stays held throughout: the right one joins it and is then released
             // alone, so the drag's own release is still to come.
             const PointerButtons both = PointerButtons::Left | PointerButtons::Right;
             canvas.OnPointerPressed(Buttons(60, 50, both, PointerButtons::Right));
             canvas.OnPointerReleased(Buttons(60, 50, PointerButtons::Left, PointerButtons::Right));
         },
         [] {}},
    };
    canvas.SetWorkspace(&workspace);
    canvas.Context().StrokeColor = {0, 0, 0, 255};
    canvas.Context().SecondaryColor = {255, 255, 255, 255};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Earlier cases change the tool, so both the workspace and the canvas are put back to the
        // brush before each one.
        workspace.SetCurrentTool(ToolKind::Brush);
        canvas.SetTool(ToolKind::Brush);
        canvas.Camera().PrepareFrame(1.0, true);
        // Read afresh for each case, because the strokes of earlier cases stay on the layer after
        // the final redo.
        const std::vector<uint8_t> before = Pixels();
        const int history = service.HistoryLen();
        canvas.OnPointerPressed(Left(20, 50));
        for (int x = 25; x <= 60; x += 5) canvas.OnPointerMoved(Left(x, 50));
        ui.AdvanceBy(16ms);
        const std::vector<uint8_t> painted = Pixels();
        // Without paint before the change, the later comparisons would prove nothing.
        ASSERT_NE(painted, before);
        k.change();
        EXPECT_FALSE(service.StrokeActive());
        EXPECT_EQ(service.HistoryLen(), history + 1);
        // The button is still down for these moves, as in a real drag that goes on after the
        // change.
        for (int x = 65; x <= 150; x += 5) canvas.OnPointerMoved(Left(x, 50));
        ui.AdvanceBy(16ms);
        canvas.OnPointerReleased(Left(150, 50, false));
        k.restore();
        // A move without a button after the restore would show a stroke that had only been paused.
        canvas.OnPointerMoved(Left(100, 70, false));
        ui.AdvanceBy(16ms);
        EXPECT_EQ(Pixels(), painted);
        EXPECT_EQ(service.HistoryLen(), history + 1);
        // Undo and redo show that the one history entry holds exactly the paint laid down before
        // the change.
        service.Undo();
        EXPECT_EQ(Pixels(), before);
        service.Redo();
        EXPECT_EQ(Pixels(), painted);
    }
}

// Ctrl+Z during a clone or recolor drag undoes the stroke so far; the rest
// of the drag paints nothing and reports no stroke that is gone.
TEST_F(PaintingControllerTest, AnUndoDuringACloneOrRecolorDragEndsTheDrag) {
    canvas.SetWorkspace(&workspace);
    for (const ToolKind tool : {ToolKind::CloneStamp, ToolKind::Recolor}) {
        SCOPED_TRACE(static_cast<int>(tool));
        workspace.SetCurrentTool(tool);
        canvas.SetTool(tool);
        BrushTip tip;
        tip.Size = 6;
        service.SetBrush(tip, {0, 0, 255, 255}, false);
        // A blue line from 10 to 190 gives both tools something to work on. It is finished before
        // the snapshot, so the undo below must remove the drag and leave this line.
        service.BeginStroke(10, 30, 1);
        service.StrokeBatch(std::vector<EngineService::StrokeSample>{{190, 30, 1}});
        service.EndStroke();
        service.SetCloneSource(100, 30);
        canvas.Context().StrokeColor = {0, 255, 0, 255};
        const std::vector<uint8_t> before = Pixels();
        // Drops results from setup and from the previous tool, so the final loop judges this drag
        // alone.
        workspace.toolResults.clear();
        canvas.OnPointerPressed(Left(20, 30));
        for (int x = 25; x <= 60; x += 5) canvas.OnPointerMoved(Left(x, 30));
        ui.AdvanceBy(16ms);
        ASSERT_NE(Pixels(), before);
        EXPECT_TRUE(canvas.OnKeyDown({CanvasKey::Z, KeyModifiers::Control}));
        // Runs queued work without moving time on, so the undo is checked before another timer
        // interval passes.
        ui.RunPending();
        EXPECT_EQ(Pixels(), before);
        for (int x = 65; x <= 150; x += 5) canvas.OnPointerMoved(Left(x, 30));
        ui.AdvanceBy(16ms);
        canvas.OnPointerReleased(Left(150, 30, false));
        EXPECT_EQ(Pixels(), before);
        EXPECT_FALSE(canvas.IsDrawing());
        // An empty list passes as well; only a result that carries a value fails.
        for (const std::optional<int32_t>& result : workspace.toolResults) EXPECT_FALSE(result);
    }
}

}  // namespace
}  // namespace zamo
