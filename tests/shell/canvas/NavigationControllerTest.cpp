/*
 * Drives the canvas with pointer, wheel and key events and reads the outcome from its camera:
 * panning, zooming and the flick that follows a fast pan. The shared fixture supplies the canvas,
 * the engine service, a clock and a dispatcher, the last two moved forward by hand so that timing
 * is exact. The tests that pan first zoom in and prepare a frame. Pans and strokes can run
 * together, so several checks look at both states after one event.
 */
#include "shell/canvas/NavigationController.h"

#include <gtest/gtest.h>

#include <vector>

#include "CanvasControllerFixture.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

// The camera gestures on the canvas: the middle-button and space-bar pans,
// the space bar's zoom clicks, the wheel and the flick.
class NavigationControllerTest : public CanvasControllerFixture {};

TEST_F(NavigationControllerTest, AMiddleDragPansWhileTheLeftPaintsAndOutlivesTheLeftRelease) {
    canvas.Camera().SetZoom(4);  // larger than the control, so it can pan
    canvas.Camera().PrepareFrame(1.0, true);
    canvas.OnPointerPressed(Left(100, 50));
    ASSERT_TRUE(canvas.IsDrawing());
    // The third argument lists the buttons held after the event, the fourth the one that caused
    // it. Middle goes down with left still held, and the pan starts beside the stroke.
    canvas.OnPointerPressed(Buttons(100, 50, PointerButtons::Left | PointerButtons::Middle, PointerButtons::Middle));
    double pan = canvas.Camera().PanX();
    canvas.OnPointerMoved(Buttons(90, 50, PointerButtons::Left | PointerButtons::Middle, PointerButtons::None));
    EXPECT_DOUBLE_EQ(canvas.Camera().PanX(), pan - 10);
    // Releasing the left button ends the stroke alone. The pan belongs to the middle button and
    // keeps following the pointer, from 90 to 80 in the next move.
    canvas.OnPointerReleased(Buttons(90, 50, PointerButtons::Middle, PointerButtons::Left));
    EXPECT_TRUE(canvas.Navigation().IsPanning());
    EXPECT_FALSE(canvas.IsDrawing());
    canvas.OnPointerMoved(Buttons(80, 50, PointerButtons::Middle, PointerButtons::None));
    EXPECT_DOUBLE_EQ(canvas.Camera().PanX(), pan - 20);
    canvas.OnPointerReleased(Buttons(80, 50, PointerButtons::None, PointerButtons::Middle));
    EXPECT_FALSE(canvas.Navigation().IsPanning());
}

TEST_F(NavigationControllerTest, SpaceWithCtrlOrAltZoomsAtThePointerAndAloneItPans) {
    canvas.Camera().SetZoom(2);
    canvas.Camera().PrepareFrame(1.0, true);
    canvas.OnKeyDown({CanvasKey::Space});
    EXPECT_EQ(canvas.Cursor(), CanvasCursor::Hand);
    canvas.OnPointerPressed(Left(50, 40, true, KeyModifiers::Control));
    // A click zooms by a factor of 1.25: 2 * 1.25 = 2.5, and the Alt click divides by it again to
    // return to 2.
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 2.5);
    canvas.OnPointerReleased(Left(50, 40, false, KeyModifiers::Control));
    canvas.OnPointerPressed(Left(50, 40, true, KeyModifiers::Alt));
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 2);
    canvas.OnPointerReleased(Left(50, 40, false, KeyModifiers::Alt));
    // Neither click may reach the paint tool, or each zoom would leave a dab on the layer.
    EXPECT_FALSE(service.StrokeActive());

    canvas.OnPointerPressed(Left(50, 40));
    EXPECT_TRUE(canvas.Navigation().IsPanning());
    EXPECT_FALSE(canvas.IsDrawing());
    // Letting go of the space bar ends the pan even though the left button was never released.
    canvas.OnKeyUp({CanvasKey::Space});
    EXPECT_FALSE(canvas.Navigation().IsPanning());
    EXPECT_NE(canvas.Cursor(), CanvasCursor::Hand);
}

TEST_F(NavigationControllerTest, TheWheelStepsThroughPresetsAboutThePointer) {
    canvas.Camera().SetZoom(1);
    PointD pointer{60, 30};
    // Reads the document point under the pointer afresh at each call, so it can be compared before
    // and after a zoom. It is unclamped, so a point outside the document would be reported as it
    // is.
    auto docUnder = [&] { return canvas.Camera().ToCanvasUnclamped(pointer.X, pointer.Y); };
    PointF before = docUnder();
    canvas.OnPointerWheel(pointer, 120);
    // One wheel notch is 120 and moves to the next preset instead of multiplying: up from 1 is
    // 1.5, and two notches down from there pass 1 and end at 2/3.
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 1.5);
    EXPECT_NEAR(docUnder().X, before.X, 1e-3);
    canvas.OnPointerWheel(pointer, -120);
    canvas.OnPointerWheel(pointer, -120);
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 2.0 / 3.0);
    // Inverted, the same downward notch zooms in, from 2/3 back to 1.
    canvas.Navigation().ScrollInvert = true;
    canvas.OnPointerWheel(pointer, -120);
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 1);
    // A sideways scroll zooms neither way.
    EXPECT_TRUE(canvas.OnPointerWheel(pointer, 0));
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 1);
    canvas.Navigation().ScrollInvert = false;
    // 32 is the largest zoom the wheel reaches and 0.1 the smallest; a further notch at either end
    // changes nothing.
    canvas.Camera().SetZoom(32);
    canvas.OnPointerWheel(pointer, 120);
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 32);
    canvas.Camera().SetZoom(0.1);
    canvas.OnPointerWheel(pointer, -120);
    EXPECT_DOUBLE_EQ(canvas.Camera().Zoom(), 0.1);
}

TEST_F(NavigationControllerTest, AFastPanFlicksOnThroughTheFrameTimerUntilItSlowsDown) {
    canvas.Camera().SetZoom(4);
    canvas.Camera().PrepareFrame(1.0, true);
    canvas.OnPointerPressed(Buttons(100, 50, PointerButtons::Middle, PointerButtons::Middle));
    // The velocity is distance over time, so the clock has to move between press and move. Here 20
    // units in 10 ms is 2000 per second, of which the flick takes 0.4, giving -800.
    clock.Advance(10ms);
    canvas.OnPointerMoved(Buttons(80, 50, PointerButtons::Middle, PointerButtons::None));
    EXPECT_DOUBLE_EQ(canvas.Camera().Flick().VelocityX(), -20 / 0.01 * 0.4);
    canvas.OnPointerReleased(Buttons(80, 50, PointerButtons::None, PointerButtons::Middle));
    ASSERT_TRUE(canvas.Camera().Flick().IsRunning());
    EXPECT_TRUE(canvas.IsStrokeTimerActive());
    double pan = canvas.Camera().PanX();
    ui.AdvanceBy(16ms);
    // One timer tick first slows the flick by 0.93 and then moves for a sixtieth of a second: -800
    // * 0.93 / 60 = -12.4.
    EXPECT_NEAR(canvas.Camera().PanX() - pan, -800 * 0.93 / 60, 1e-9);
    ui.AdvanceBy(2000ms);
    // Two seconds of ticks slow the flick to a stop, and the timer it was using stops with it.
    EXPECT_FALSE(canvas.Camera().Flick().IsRunning());
    EXPECT_FALSE(canvas.IsStrokeTimerActive());
}

}  // namespace
}  // namespace zamo
