/*
 * Checks how CanvasCamera maps between viewport and document points under zoom, pan, rotation,
 * flip and render scaling, and how CanvasZoomPresets steps between zoom levels. The usual path
 * sets a document and a viewport, changes the view, then calls PrepareFrame, where fitting and pan
 * clamping take effect. A fit is a one-time request: the frame that carries it out clears AutoFit,
 * so a later zoom or pan is not overwritten by another fit.
 */
#include "shell/canvas/CanvasCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shell/canvas/CanvasZoomPresets.h"

namespace zamo {
namespace {

// Shows a W x H document in a w x h viewport, fitted once.
void Fit(CanvasCamera& c, double W, double H, double w, double h, double renderScaling = 1.0) {
    c.SetDocument(CanvasDocumentSize{W, H}, std::nullopt);
    c.SetViewport(w, h);
    // The fit needs both sizes, so the frame comes last. It uses up the pending fit, and the
    // caller can then set its own zoom.
    c.PrepareFrame(renderScaling, true);
}

TEST(CanvasCameraTest, ZoomIsClampedToItsRange) {
    CanvasCamera c;
    c.SetZoom(0.01);
    EXPECT_EQ(c.Zoom(), 0.05);
    c.SetZoom(100);
    EXPECT_EQ(c.Zoom(), 32);
    // A negative zoom ends at the lower limit like any value that is too small, and the mode
    // passed along is still taken over.
    c.SetPhysicalZoomAt({0, 0}, -3, CanvasCameraMode::Manual);
    EXPECT_EQ(c.Zoom(), 0.05);
    EXPECT_EQ(c.ZoomMode(), CanvasCameraMode::Manual);
}

TEST(CanvasCameraTest, ZoomAboutAPointKeepsTheDocumentPointUnderIt) {
    for (double rotation : {0.0, 30.0}) {
        SCOPED_TRACE(rotation);
        CanvasCamera c;
        Fit(c, 4000, 3000, 800, 600);
        c.SetViewRotationDeg(rotation);
        c.SetPhysicalZoomAt({400, 300}, 2, CanvasCameraMode::Manual);
        // Off the viewport's centre on purpose: zooming about the centre instead of the pointer
        // would shift the point read here.
        PointD pointer{310, 220};
        // Reads pan and scale anew at each call, so the same viewport point is mapped with the
        // camera's state before and after the zoom.
        auto doc = [&] {
            return CanvasViewMath::ViewportToDocument(pointer.X, pointer.Y, c.PanX(), c.PanY(), c.LogicalScale(),
                                                      c.ViewRotationDeg(), 800, 600);
        };
        PointD before = doc();
        c.SetPhysicalZoomAt(pointer, 3, CanvasCameraMode::Manual);
        PointD after = doc();
        EXPECT_NEAR(after.X, before.X, 1e-9);
        EXPECT_NEAR(after.Y, before.Y, 1e-9);
        EXPECT_FALSE(c.AutoFit());
    }
}

TEST(CanvasCameraTest, PointerMappingStopsAtTheDocumentEdgeAndClampsOnRequest) {
    CanvasCamera c;
    Fit(c, 200, 100, 200, 100);  // zoom 1, pan (0, 0)
    ASSERT_EQ(c.Zoom(), 1);
    // The right and bottom edges are exclusive: x = 200 is already outside a document 200 wide,
    // while 199.5 still lies in its last pixel.
    EXPECT_FALSE(c.ToCanvas(200, 50));
    EXPECT_FALSE(c.ToCanvas(50, 100));
    ASSERT_TRUE(c.ToCanvas(199.5, 99.5));
    PointF clamped = c.GetClampedCanvasPoint(200, 100, 0, 0);
    EXPECT_EQ(clamped.X, 199);
    EXPECT_EQ(clamped.Y, 99);
    PointF unclamped = c.ToCanvasUnclamped(250, -20);
    EXPECT_EQ(unclamped.X, 250);
    EXPECT_EQ(unclamped.Y, -20);

    CanvasCamera noScale;
    noScale.SetDocument(CanvasDocumentSize{200, 100}, std::nullopt);
    noScale.SetZoom(std::nan(""));
    // With a NaN zoom the point (10, 10) can't be mapped, so the result comes from the last two
    // arguments, clamped as well: NaN becomes 0 and 500 becomes 99, the last row.
    PointF safe = noScale.GetClampedCanvasPoint(10, 10, std::nanf(""), 500);
    EXPECT_EQ(safe.X, 0);
    EXPECT_EQ(safe.Y, 99);
}

TEST(CanvasCameraTest, AHorizontalFlipMirrorsBothDirections) {
    CanvasCamera c;
    Fit(c, 200, 100, 400, 300);
    // The fit gives scale min(400 / 200, 300 / 100) = 2 and a top margin of 50, so document point
    // (200, 40) is at screen (400, 130). Flipped, the document's left edge must land there.
    PointD unflippedRight = *c.ToScreen(200, 40);
    c.SetViewFlipHorizontal(true);
    PointD flippedLeft = *c.ToScreen(0, 40);
    EXPECT_NEAR(flippedLeft.X, unflippedRight.X, 1e-9);
    EXPECT_NEAR(flippedLeft.Y, unflippedRight.Y, 1e-9);
    auto back = c.ToCanvasUnclamped(flippedLeft.X, flippedLeft.Y);
    EXPECT_NEAR(back.X, 0, 1e-4);
    CanvasRect mirrored = c.MirrorSourceRect({10, 5, 30, 20});
    // The mirrored left edge is 200 - 10 - 30 = 160; y and the size stay.
    EXPECT_EQ(mirrored, (CanvasRect{160, 5, 30, 20}));
}

TEST(CanvasCameraTest, ZoomPresetsStepWithinTheirToleranceAndNeverTheWrongWay) {
    struct Case {
        double current, next, previous;
    };
    // 0.99995 counts as being on the preset 1.0, so the next step is 1.5 and not a barely visible
    // move to 1.0. At 32 and at 0.125 the outward step returns the same value.
    const Case cases[] = {
        {1.0, 1.5, 2.0 / 3.0},
        {0.9, 1.0, 2.0 / 3.0},
        {0.99995, 1.5, 2.0 / 3.0},
        {32, 32, 24},
        {0.125, 0.25, 0.125},
        // Below the smallest preset a zoom-out step stays, it never zooms in.
        {0.1, 0.125, 0.1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.current);
        EXPECT_DOUBLE_EQ(CanvasZoomPresets::Next(k.current), k.next);
        EXPECT_DOUBLE_EQ(CanvasZoomPresets::Previous(k.current), k.previous);
    }
    EXPECT_DOUBLE_EQ(CanvasZoomPresets::Nearest(0.3), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(CanvasZoomPresets::Nearest(-1), 0.125);
    // By difference 4 and 6 would tie; by ratio 6 / 5 = 1.2 beats 5 / 4 = 1.25.
    EXPECT_DOUBLE_EQ(CanvasZoomPresets::Nearest(5), 6);  // nearer to 6 than to 4 by ratio
}

TEST(CanvasCameraTest, TheFirstFrameFitsAndCentresTheDocument) {
    CanvasCamera c;
    c.SetDocument(CanvasDocumentSize{400, 100}, std::nullopt);
    c.SetViewport(800, 600);
    int raised = 0;
    // Subscribed after the sizes are set, so the count covers the frames alone: the fitting one
    // raises the event, the unchanged second one does not.
    c.ViewportChanged.Subscribe([&] { ++raised; });
    CanvasFrame f = c.PrepareFrame(1.0, true);
    EXPECT_TRUE(f.DrawDocument);
    EXPECT_EQ(c.Zoom(), 2);
    // Scale min(800 / 400, 600 / 100) = 2 gives 800 x 200, which leaves (600 - 200) / 2 = 200
    // above.
    EXPECT_EQ(f.Document, (CanvasRect{0, 200, 800, 200}));
    EXPECT_FALSE(c.AutoFit());
    c.PrepareFrame(1.0, true);
    EXPECT_EQ(raised, 1);
}

TEST(CanvasCameraTest, TwoArtboardsFitTheirUnion) {
    CanvasCamera c;
    // The second argument is what gets fitted: the whole 1000 x 1000 document would give a zoom of
    // 0.4, not 2.
    c.SetDocument(CanvasDocumentSize{1000, 1000}, CanvasRect{100, 100, 400, 200});
    c.SetViewport(800, 400);
    CanvasFrame f = c.PrepareFrame(1.0, true);
    EXPECT_EQ(c.Zoom(), 2);
    // The union (100, 100, 400, 200) fills the viewport at scale 2.
    EXPECT_DOUBLE_EQ(c.PanX(), -200);
    EXPECT_DOUBLE_EQ(c.PanY(), -200);
    EXPECT_TRUE(f.DrawDocument);
}

TEST(CanvasCameraTest, AZeroSizedViewportDrawsNothingAndAnnouncesNothing) {
    CanvasCamera c;
    c.SetDocument(CanvasDocumentSize{200, 100}, std::nullopt);
    c.SetViewport(0, 0);
    int raised = 0;
    c.ViewportChanged.Subscribe([&] { ++raised; });
    CanvasFrame f = c.PrepareFrame(1.0, true);
    EXPECT_FALSE(f.DrawDocument);
    EXPECT_FALSE(f.DrawArtboardsOnly);
    EXPECT_EQ(raised, 0);
    // The fit stays pending, so it is not lost on a frame that has no room to show it.
    EXPECT_TRUE(c.AutoFit());

    CanvasCamera none;
    EXPECT_FALSE(none.PrepareFrame(1.0, true).DrawDocument);
}

TEST(CanvasCameraTest, PanIsClampedToTheWorkspaceMargin) {
    // Smaller than the viewport: centred on both axes, whatever the pan.
    CanvasCamera small;
    Fit(small, 200, 100, 800, 600);
    // Undoes the fitted zoom of 4; at 1 the margins are (800 - 200) / 2 = 300 and (600 - 100) / 2
    // = 250.
    small.SetZoom(1);
    small.PanBy(-500, 300);
    small.PrepareFrame(1.0, true);
    EXPECT_DOUBLE_EQ(small.PanX(), 300);
    EXPECT_DOUBLE_EQ(small.PanY(), 250);

    // Larger: 96 units of workspace at most, 236 while a flick runs.
    CanvasCamera large;
    Fit(large, 2000, 2000, 800, 600);
    large.SetZoom(1);
    large.PanBy(5000, 5000);
    large.PrepareFrame(1.0, true);
    EXPECT_DOUBLE_EQ(large.PanX(), 96);
    EXPECT_DOUBLE_EQ(large.PanY(), 96);
    large.PanBy(-10000, -10000);
    large.PrepareFrame(1.0, true);
    // The document's right edge stops at 800 - 96 = 704, the same margin as on the left.
    EXPECT_DOUBLE_EQ(large.PanX(), 800 - 2000 - 96);
    large.Flick().SetVelocity(1000, 0);
    large.BeginFlickPanIfEligible();
    // The flick must be running before the next pan, or the frame would clamp to 96 instead of
    // 236.
    ASSERT_TRUE(large.Flick().IsRunning());
    large.PanBy(10000, 0);
    large.PrepareFrame(1.0, true);
    EXPECT_DOUBLE_EQ(large.PanX(), 236);
}

TEST(CanvasCameraTest, AFlickDecaysPerFrameAndStopsBelowItsMinimumSpeed) {
    CanvasCamera c;
    Fit(c, 2000, 2000, 800, 600);
    int timerRequests = 0;
    c.RequestFrameTimer = [&] { ++timerRequests; };
    c.Flick().SetVelocity(100, 0);
    c.BeginFlickPanIfEligible();
    EXPECT_FALSE(c.Flick().IsRunning());  // below 140 units per second

    c.Flick().SetVelocity(200, 0);
    c.BeginFlickPanIfEligible();
    ASSERT_TRUE(c.Flick().IsRunning());
    EXPECT_EQ(timerRequests, 1);
    double pan = c.PanX();
    EXPECT_TRUE(c.AdvanceFlickPan(CanvasFlick::FrameSeconds));
    EXPECT_NEAR(c.Flick().VelocityX(), 200 * 0.93, 1e-9);
    // The speed decays first and then moves the pan: 186 / 60 = 3.1 units, not 200 / 60.
    EXPECT_NEAR(c.PanX() - pan, 200 * 0.93 / 60, 1e-9);
    // A step of no time returns false without ending the flick; the loop below goes on from the
    // same speed.
    EXPECT_FALSE(c.AdvanceFlickPan(0));
    int frames = 1;
    while (c.AdvanceFlickPan(CanvasFlick::FrameSeconds)) ++frames;
    // 200 × 0.93^n < 8 first at n = 45.
    EXPECT_EQ(frames + 1, 45);
    EXPECT_EQ(c.Flick().VelocityX(), 0);
}

TEST(CanvasCameraTest, ARenderScalingChangeKeepsTheCentrePointUnlessFitting) {
    CanvasCamera c;
    Fit(c, 4000, 3000, 800, 600, 1.0);
    c.SetPhysicalZoomAt({400, 300}, 1, CanvasCameraMode::Manual);
    c.PrepareFrame(1.0, true);
    auto centre = [&] {
        return CanvasViewMath::ViewportToDocument(400, 300, c.PanX(), c.PanY(), c.LogicalScale(), 0, 800, 600);
    };
    PointD before = centre();
    c.PrepareFrame(2.0, true);
    // Equals 1 / 2.0, the inverse of the render scaling; fitting 4000 into 800 would give 0.2.
    EXPECT_DOUBLE_EQ(c.FitScale(), 0.5);
    PointD after = centre();
    EXPECT_NEAR(after.X, before.X, 1e-9);
    EXPECT_NEAR(after.Y, before.Y, 1e-9);
}

TEST(CanvasCameraTest, SamplingAndVisibleRectFollowZoomAndRotation) {
    CanvasCamera c;
    Fit(c, 2000, 1000, 800, 600);
    c.SetPhysicalZoomAt({400, 300}, 1, CanvasCameraMode::Manual);
    EXPECT_TRUE(c.PrepareFrame(1.0, true).NearestNeighbour);
    c.SetPhysicalZoomAt({400, 300}, 0.99, CanvasCameraMode::Manual);
    CanvasFrame filtered = c.PrepareFrame(1.0, true);
    EXPECT_FALSE(filtered.NearestNeighbour);
    EXPECT_LT(c.LastVisibleSourceRect().Width, 2000);

    c.SetViewRotationDeg(90);
    CanvasFrame rotated = c.PrepareFrame(1.0, true);
    EXPECT_TRUE(rotated.Rotated);
    // A rotated view is not cut down to the visible part: the frame and the source rectangle cover
    // the whole document.
    EXPECT_EQ(rotated.Visible, rotated.Document);
    EXPECT_EQ(c.LastVisibleSourceRect(), (CanvasRect{0, 0, 2000, 1000}));
}

TEST(CanvasCameraTest, ZoomToBoundsCentresTheRectangleAndIgnoresEmptyOnes) {
    CanvasCamera c;
    Fit(c, 2000, 2000, 800, 600);
    double zoom = c.Zoom();
    c.ZoomToBounds({0, 0, 0, 10}, 1.0);
    EXPECT_EQ(c.Zoom(), zoom);
    EXPECT_FALSE(c.AutoFit());
    c.ZoomToBounds({1000, 1000, 200, 100}, 1.0);
    // The tighter axis decides, 800 / 200 = 4 against 600 / 100 = 6, and 0.85 leaves a border:
    // zoom 3.4, with the rectangle 680 wide in 800.
    EXPECT_DOUBLE_EQ(c.Zoom(), 0.85 * 800 / 200);
    EXPECT_EQ(c.ZoomMode(), CanvasCameraMode::Manual);
    PointD centre = CanvasViewMath::ViewportToDocument(400, 300, c.PanX(), c.PanY(), c.LogicalScale(), 0, 800, 600);
    EXPECT_NEAR(centre.X, 1100, 1e-9);
    EXPECT_NEAR(centre.Y, 1050, 1e-9);
}

}  // namespace
}  // namespace zamo
