/*
 * Drives a real canvas widget with synthesised tablet, mouse, wheel, key and touch events, and
 * checks the outcome in the pixels of a grabbed frame and in the composite bytes and undo history
 * of the engine service behind it. The usual path is to build a service, lend it to the view, grab
 * one frame so that the camera fits the document, then set a known zoom and read pixels at
 * positions worked out through the camera. Under the fixture, stroke batches run when a test
 * advances the manual dispatcher; one test outside it uses Qt's own event loop instead. The stroke
 * preview mode is shared by the process, so whatever a test sets has to be put back to Auto.
 */
#include "app/canvas/CanvasView.h"

#include <QBuffer>
#include <QImage>
#include <QInputDevice>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasCursors.h"
#include "app/mvvm/QtUiDispatcher.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

// One touch device serves every caller, created on first use, so all events of a touch sequence
// name the same device.
QPointingDevice* TouchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// Synthesised mouse, wheel and key events make Qt create its core pointer
// and keyboard as children of the application. The test application lives in a static that is
// destroyed after Qt's device registry, so the pointer is deleted while the
// registry still exists.
class InputDeviceCleanup final : public ::testing::Environment {
public:
    // Runs once after the last test, while the application still exists. Without an application
    // instance there are no devices to remove, so it leaves at once.
    void TearDown() override {
        if (!QCoreApplication::instance()) return;
        delete QPointingDevice::primaryPointingDevice();
        // If no test has touched the screen, this call creates the device and deletes it straight
        // away. The static inside keeps the old address afterwards, so this has to come after the
        // last use of TouchScreen().
        delete TouchScreen();
        delete QInputDevice::primaryKeyboard();
    }
};
// The initialiser is what matters here: it registers the environment before main runs the tests.
// GoogleTest takes ownership of the object and deletes it, so nothing else may.
const ::testing::Environment* const inputDeviceCleanup = ::testing::AddGlobalTestEnvironment(new InputDeviceCleanup);

// Red with blue columns at every fourth x.
QImage Striped(int w, int h) {
    // A new QImage holds uninitialised memory, so the loops write every pixel. Columns 0, 4, 8 and
    // so on come out blue and the three between them red.
    QImage image(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, x % 4 == 0 ? QColor(0, 0, 255) : QColor(255, 0, 0));
    return image;
}

// The casts drop the fraction instead of rounding, so a screen position picks the pixel that
// contains it: x = 154.9 reads column 154. Positions must lie inside the grab.
QColor At(const QImage& grab, double x, double y) { return grab.pixelColor(static_cast<int>(x), static_cast<int>(y)); }

class CanvasViewTest : public ::testing::Test {
protected:
    CanvasViewTest() {
        // A QWidget cannot be built before the application object exists, so this comes before the
        // view is made, which is also why the view is held by pointer and not as a plain member.
        QtTestApplication::Ensure();
        view = std::make_unique<CanvasView>(ui, nullptr, &clock);
        view->resize(400, 300);
    }
    // Runs even when a fatal assertion ended the test early, so a mode set by one test cannot leak
    // into the next.
    void TearDown() override { StrokeRealtimePolicy::SetMode(StrokePreviewMode::Auto); }

    // Shows the document at a fixed zoom, centred.
    QImage GrabAt(double zoom) {
        view->grab();  // the first frame fits
        // Has to follow the first grab, whose fit would otherwise replace this zoom. Anchoring at
        // (200, 150), the middle of the 400 x 300 view, keeps a fitted document centred while its
        // scale changes. The grab is then converted to an opaque format, so colours compare equal
        // without regard to alpha.
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, zoom, CanvasCameraMode::Manual);
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Members are destroyed in reverse order, so the dispatcher and the clock, which the view is
    // built on, go last.
    ManualUiDispatcher ui;
    FrozenClock clock;
    // Outlives the view, which only borrows it.
    std::unique_ptr<EngineService> service;
    std::unique_ptr<CanvasView> view;
};

TEST_F(CanvasViewTest, TheDocumentIsDrawnExactlyAtZoomOneWithBorderAndWorkspace) {
    QImage red(200, 100, QImage::Format_RGBA8888);
    red.fill(QColor(255, 0, 0));
    service = ServiceWith(ui, red);
    view->SetEngine(service.get());
    view->Backdrop = CanvasBackdrop::White;
    QSignalSpy viewport(view.get(), &CanvasView::ViewportChanged);
    QImage g = GrabAt(1);
    EXPECT_EQ(viewport.count(), 2);  // the fit, then the zoom to 1
    // Painting again with nothing changed must not announce another viewport change, so the count
    // stays at 2.
    view->grab();
    EXPECT_EQ(viewport.count(), 2);
    // Centred: the document spans (100, 100) … (300, 200).
    EXPECT_EQ(At(g, 150, 150), QColor(255, 0, 0));
    // The one-pixel border is drawn over the document's own corner: (100, 100) is the first pixel
    // of the red picture, yet it shows the border's grey.
    EXPECT_EQ(At(g, 100, 100), QColor(0x88, 0x88, 0x88));
    EXPECT_EQ(At(g, 5, 5), QColor(0xEC, 0xEC, 0xEC));
}

TEST_F(CanvasViewTest, MagnifiedPixelsStaySharpAndReducedOnesAreFiltered) {
    service = ServiceWith(ui, Striped(64, 32));
    view->SetEngine(service.get());
    QImage sharp = GrabAt(4);
    auto& camera = view->Controller().Camera();
    // Document pixel (8, 8) is blue, (9, 8) red: 4 x 4 blocks of exactly their colour.
    auto screen = [&](int x, int y) { return *camera.ToScreen(static_cast<float>(x), static_cast<float>(y)); };
    // At zoom 4 the 64 x 32 picture covers 256 x 128 units and starts at (72, 86). Pixel (8, 8)
    // therefore starts at (104, 118) and its red neighbour at (108, 118).
    PointD blue = screen(8, 8), redPixel = screen(9, 8);
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) {
            EXPECT_EQ(At(sharp, blue.X + dx, blue.Y + dy), QColor(0, 0, 255));
            EXPECT_EQ(At(sharp, redPixel.X + dx, redPixel.Y + dy), QColor(255, 0, 0));
        }

    QImage filtered = GrabAt(0.99 * 2);  // above 1: still sharp
    EXPECT_EQ(At(filtered, screen(9, 8).X + 1, screen(9, 8).Y + 1).green(), 0);
    filtered = GrabAt(0.99);
    bool blended = false;
    for (int x = 0; x < 64 && !blended; ++x) {
        QColor c = At(filtered, screen(x, 8).X, screen(x, 8).Y);
        blended = c.red() > 0 && c.blue() > 0;
    }
    EXPECT_TRUE(blended);
}

// A one-pixel line on a large document, zoomed out: it stays on the canvas,
// faint, at every zoom and offset, where sampling the picture stepped over
// it at some of them; the paper around it stays white.
TEST_F(CanvasViewTest, AHairlineStaysVisibleWhenZoomedOut) {
    QImage paper(2400, 1800, QImage::Format_RGBA8888);
    paper.fill(Qt::white);
    // The lines cross near the middle of the sheet, at (1203.5, 901.5) against a centre of (1200,
    // 900), so the crossing stays well inside the view at each zoom tried.
    for (int y = 0; y < paper.height(); ++y) paper.setPixelColor(1203, y, Qt::black);
    for (int x = 0; x < paper.width(); ++x) paper.setPixelColor(x, 901, Qt::black);
    service = ServiceWith(ui, paper);
    view->SetEngine(service.get());
    const struct {
        double Zoom;
        PointD Anchor;
    } cases[] = {{0.22, {200, 150}},     {0.22, {201.3, 148.6}}, {0.22, {197.5, 153.2}}, {0.19, {200, 150}},
                 {0.16, {203.7, 151.1}}, {0.3, {199.2, 147.9}},  {0.12, {200, 150}},     {0.08, {202.4, 149.3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Zoom << " at " << c.Anchor.X << ", " << c.Anchor.Y);
        view->grab();
        // The fractional anchors shift where the lines fall within a screen pixel, which is what
        // decides whether a point sample would hit or miss them.
        view->Controller().Camera().SetPhysicalZoomAt(c.Anchor, c.Zoom, CanvasCameraMode::Manual);
        const QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const CanvasCamera& camera = view->Controller().Camera();
        const PointD line = *camera.ToScreen(1203.5f, 901.5f);
        // The reads below reach up to 12 units from the crossing, so a margin of 20 keeps them all
        // inside the grab.
        ASSERT_TRUE(line.X > 20 && line.X < 380 && line.Y > 20 && line.Y < 280);
        // Across each line 12 units off the other.
        int darkestAcross = 255, darkestDown = 255;
        // The line's screen position is fractional and its ink may be shared by two neighbouring
        // pixels, so the darkest of five is taken.
        for (int d = -2; d <= 2; ++d) {
            darkestAcross = std::min(darkestAcross, At(g, line.X + d, line.Y - 12).red());
            darkestDown = std::min(darkestDown, At(g, line.X - 12, line.Y + d).red());
        }
        // The limit leaves room for the faintest case. At zoom 0.08 the line covers 0.08 of a
        // pixel, so plain averaging over white gives about 235, or about 245 in each of two pixels
        // that share it evenly.
        EXPECT_LT(darkestAcross, 250) << "the vertical line";
        EXPECT_LT(darkestDown, 250) << "the horizontal line";
        EXPECT_EQ(At(g, line.X + 8, line.Y - 12), QColor(255, 255, 255));
        EXPECT_EQ(At(g, line.X - 12, line.Y - 8), QColor(255, 255, 255));
    }
}

TEST_F(CanvasViewTest, TransparencyShowsTwelveUnitCheckerCellsAtAnyZoom) {
    QImage clear(64, 64, QImage::Format_RGBA8888);
    clear.fill(Qt::transparent);
    service = ServiceWith(ui, clear);
    view->SetEngine(service.get());
    for (double zoom : {1.0, 3.0}) {
        QImage g = GrabAt(zoom);
        auto& camera = view->Controller().Camera();
        // The cells are counted from the document's top left corner on screen but measured in
        // screen units. An offset of 15 falls in the second cell at zoom 1 and at zoom 3 alike,
        // and a cell is grey when its column and row add up to an even number.
        double x = camera.PanX(), y = camera.PanY();
        EXPECT_EQ(At(g, x + 3, y + 3), QColor(0xD6, 0xD6, 0xD6)) << zoom;
        EXPECT_EQ(At(g, x + 15, y + 3), QColor(255, 255, 255)) << zoom;
        EXPECT_EQ(At(g, x + 15, y + 15), QColor(0xD6, 0xD6, 0xD6)) << zoom;
    }
}

// A pen drag through real tablet events paints one undoable stroke, the
// same as the same samples drawn whole through the engine.
TEST_F(CanvasViewTest, APenDragPaintsOneStrokeEqualToTheWholeStroke) {
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Normal);
    // Builds two services alike in size, brush and colour, so that any difference between their
    // composites can only come from how the stroke was delivered.
    auto makeService = [&] {
        auto s = std::make_unique<EngineService>(ui, 2000, 2000);
        BrushTip tip;
        tip.Size = 30;
        s->SetBrush(tip, {200, 30, 40, 255}, false);
        s->RefreshComposite();
        return s;
    };
    service = makeService();
    view->resize(500, 500);
    view->SetEngine(service.get());
    view->show();
    view->grab();
    auto& camera = view->Controller().Camera();
    // 2000 units fit 500 exactly at a quarter, so the document fills the view and screen (50, 250)
    // is document (200, 1000).
    ASSERT_DOUBLE_EQ(camera.Zoom(), 0.25);

    // Kept to the end of the process: Qt's device registry outlives every
    // test, and a device destroyed after it (or before its events are gone)
    // takes the process down at exit.
    static auto* pen =
        new QPointingDevice("pen", 1, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    auto send = [&](QEvent::Type type, QPointF pos, qreal pressure, Qt::MouseButtons buttons) {
        QTabletEvent e(type, pen, pos, view->mapToGlobal(pos), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                       type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
        QApplication::sendEvent(view.get(), &e);
        // Qt follows a tablet event that nobody accepts with a synthesised mouse event, so the
        // view has to accept each one to keep a pen stroke from arriving twice.
        EXPECT_TRUE(e.isAccepted());
    };
    std::vector<EngineService::StrokeSample> samples;
    // Maps each position through the camera the view itself uses, so the reference stroke gets the
    // same document coordinates. A failed ASSERT_TRUE leaves only this lambda, not the test.
    auto record = [&](QPointF pos, qreal pressure) {
        auto d = camera.ToCanvas(pos.x(), pos.y());
        ASSERT_TRUE(d);
        samples.push_back({d->X, d->Y, static_cast<float>(pressure)});
    };
    int history = service->HistoryLen();
    QPointF start(50, 250);
    send(QEvent::TabletPress, start, 0.5, Qt::LeftButton);
    record(start, 0.5);
    for (int i = 1; i <= 200; ++i) {
        QPointF pos(50 + 2 * i, 250 + 50 * std::sin(i / 20.0));
        qreal pressure = 0.3 + 0.6 * i / 200;
        send(QEvent::TabletMove, pos, pressure, Qt::LeftButton);
        record(pos, pressure);
        // Lets the stroke timer run after every tenth move, so the stroke is painted in batches
        // while it goes on, unlike the reference, which gets its samples in one call.
        if (i % 10 == 0) ui.AdvanceBy(16ms);
    }
    // The release is left out of the samples on purpose of the comparison below: it lies at y =
    // 250 while the last move was near y = 222.8, so the composites match only if lifting the pen
    // adds no paint of its own.
    send(QEvent::TabletRelease, QPointF(450, 250), 0, Qt::NoButton);
    EXPECT_EQ(service->HistoryLen(), history + 1);
    EXPECT_TRUE(service->CanUndo());

    auto reference = makeService();
    reference->BeginStroke(samples[0].X, samples[0].Y, samples[0].Pressure);
    reference->StrokeBatch(std::span(samples).subspan(1));
    reference->EndStroke();
    ASSERT_EQ(*service->CompositeBytes(), *reference->CompositeBytes());

    // At zoom 1 the grab shows the stroke's own pixels.
    camera.SetPhysicalZoomAt(*camera.FromCanvas(samples[100].X, samples[100].Y), 1, CanvasCameraMode::Manual);
    QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    PointD onStroke = *camera.FromCanvas(samples[100].X, samples[100].Y);
    // The composite's pixel there, over the checker cell it lies on.
    auto docX = static_cast<size_t>(samples[100].X), docY = static_cast<size_t>(samples[100].Y);
    const uint8_t* px = service->CompositeBytes()->data() + (docY * 2000 + docX) * 4;
    // With no paint here the comparison below would merely check the backdrop.
    ASSERT_GT(px[3], 0);
    auto cellIndex = [&](double v, double pan) { return static_cast<int>(std::floor((v - pan) / 12)); };
    // Finds the checker cell under the pixel. With the document's corner near (-750, -606), the
    // pixel is in column 83 and row 67; the sum of 150 is even, so the backdrop is the grey 0xD6.
    int cell =
        (cellIndex(std::floor(onStroke.X), camera.PanX()) + cellIndex(std::floor(onStroke.Y), camera.PanY())) % 2;
    int backdrop = cell == 0 ? 0xD6 : 0xFF;
    QColor shown = At(g, onStroke.X, onStroke.Y);
    for (int ch = 0; ch < 3; ++ch) {
        // Source-over blending of straight alpha, where adding 127 rounds to the nearest value.
        // Red 200 at alpha 128 over 214 gives (25600 + 27178 + 127) / 255 = 207.
        int expected = (px[ch] * px[3] + backdrop * (255 - px[3]) + 127) / 255;
        int actual = ch == 0 ? shown.red() : ch == 1 ? shown.green() : shown.blue();
        EXPECT_NEAR(actual, expected, 2) << ch;
    }
}

// A notch of the wheel is one preset step; a touchpad's swipe sends a notch
// in parts, which add up to the same step rather than one step each.
TEST_F(CanvasViewTest, TheWheelZoomsAPresetStepPerNotchAndIgnoresSidewaysScrolls) {
    service = ServiceWith(ui, Striped(64, 32));
    view->SetEngine(service.get());
    GrabAt(1);
    // The angle is in Qt's units, where 120 is one notch of a common wheel. The pointer is at
    // (120, 140), left of the small centred document, so zooming has to work off the sheet too.
    auto wheel = [&](QPoint angle) {
        QWheelEvent e(QPointF(120, 140), view->mapToGlobal(QPointF(120, 140)), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &e);
    };
    wheel({0, 120});
    EXPECT_DOUBLE_EQ(view->Controller().Camera().Zoom(), 1.5);
    wheel({120, 0});
    EXPECT_DOUBLE_EQ(view->Controller().Camera().Zoom(), 1.5);
    wheel({0, -120});
    EXPECT_DOUBLE_EQ(view->Controller().Camera().Zoom(), 1);
    // Seven parts of 15 make 105, short of the 120 a step needs; the eighth completes it.
    for (int part = 0; part < 7; ++part) wheel({0, 15});
    EXPECT_DOUBLE_EQ(view->Controller().Camera().Zoom(), 1) << "seven eighths of a notch";
    wheel({0, 15});
    EXPECT_DOUBLE_EQ(view->Controller().Camera().Zoom(), 1.5);
    // Turning back zooms out after a whole notch that way, not after what
    // was left of the last one.
    wheel({0, 60});
    wheel({0, -60});
    EXPECT_DOUBLE_EQ(view->Controller().Camera().Zoom(), 1.5);
    // Tells a dropped remainder from a plain running sum: +60, -60, -60 would sum to -60 and never
    // step, whereas starting afresh at the turn reaches -120 and goes back to 1.
    wheel({0, -60});
    EXPECT_DOUBLE_EQ(view->Controller().Camera().Zoom(), 1);
}

TEST_F(CanvasViewTest, AMouseDragPaintsAndKeysDriveCursorsAndZoom) {
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Normal);
    QImage clear(200, 100, QImage::Format_RGBA8888);
    clear.fill(Qt::transparent);
    service = ServiceWith(ui, clear);
    BrushTip tip;
    tip.Size = 8;
    service->SetBrush(tip, {0, 128, 0, 255}, false);
    view->SetEngine(service.get());
    view->show();
    GrabAt(1);
    auto& camera = view->Controller().Camera();
    int history = service->HistoryLen();
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 150));
    for (int x = 125; x <= 280; x += 5) {
        // Built by hand so that the move reports the left button as held, which is what makes it
        // part of a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 150), view->mapToGlobal(QPointF(x, 150)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &move);
        ui.AdvanceBy(16ms);
    }
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(280, 150));
    EXPECT_EQ(service->HistoryLen(), history + 1);
    auto d = *camera.ToCanvas(200, 150);
    const auto& pixels = *service->CompositeBytes();
    // The view's centre is document (100, 50), so the pixel starts at byte (50 * 200 + 100) * 4 =
    // 40400. Green is one byte further and alpha three.
    size_t i = (static_cast<size_t>(d.Y) * 200 + static_cast<size_t>(d.X)) * 4;
    EXPECT_EQ(pixels[i + 1], 128);
    EXPECT_EQ(pixels[i + 3], 255);
    QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(At(g, 200, 150), QColor(0, 128, 0));

    // As the platform sends them: a modifier key's own event carries the
    // state before it, which QKeyEvent turns into the state after.
    auto key = [&](QEvent::Type type, Qt::KeyboardModifiers before) {
        QKeyEvent e(type, Qt::Key_Alt, before);
        QApplication::sendEvent(view.get(), &e);
    };
    key(QEvent::KeyPress, Qt::NoModifier);
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);
    key(QEvent::KeyRelease, Qt::AltModifier);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    service->AddTextLayer("Caption");
    service->NotifyDocumentChanged();
    // The cursor depends on both layer and tool: the same text layer forbids the current tool but
    // gives the text tool its I-beam.
    EXPECT_EQ(view->cursor().shape(), Qt::ForbiddenCursor);
    view->Controller().SetTool(ToolKind::Text);
    EXPECT_EQ(view->cursor().shape(), Qt::IBeamCursor);

    QTest::keyClick(view.get(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_DOUBLE_EQ(camera.Zoom(), 1);
    QTest::keyClick(view.get(), Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier);
    // The key's step from 1 is finer than the wheel's, which goes from 1 to 1.5.
    EXPECT_DOUBLE_EQ(camera.Zoom(), 1.25);
    QTest::keyClick(view.get(), Qt::Key_0, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(camera.ZoomMode(), CanvasCameraMode::Fit);

    view->hide();
    // The stroke timer runs only while the view is shown, and showing it again must restart it.
    EXPECT_FALSE(view->Controller().IsStrokeTimerActive());
    view->show();
    EXPECT_TRUE(view->Controller().IsStrokeTimerActive());
}

TEST_F(CanvasViewTest, AFlippedViewMirrorsTheCompositeAboutTheDocumentCentre) {
    service = ServiceWith(ui, Striped(64, 32));
    view->SetEngine(service.get());
    GrabAt(4);
    auto& camera = view->Controller().Camera();
    // Uses the pixel's centre, not its corner, because a flip swaps a pixel's left and right
    // edges. At zoom 4 the point moves from x = 106 to x = 294, and ToCanvas has to undo the flip
    // to get back to column 8.
    PointD unflipped = *camera.ToScreen(8.5f, 8.5f);
    camera.SetViewFlipHorizontal(true);
    QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    PointD flipped = *camera.ToScreen(8.5f, 8.5f);
    EXPECT_EQ(At(g, flipped.X, flipped.Y), QColor(0, 0, 255));      // column 8 is blue
    EXPECT_EQ(At(g, unflipped.X, unflipped.Y), QColor(255, 0, 0));  // column 55 shows there
    auto back = camera.ToCanvas(flipped.X, flipped.Y);
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<int>(back->X), 8);
}

TEST_F(CanvasViewTest, TheLayerNameBadgePushesTheDebugBadgeDown) {
    service = std::make_unique<EngineService>(ui, 200, 100);
    service->RefreshComposite();
    view->SetEngine(service.get());
    // Each call grabs a new frame, so a changed option shows without asking for a repaint. The
    // limit of 0x80 is below the border's 0x88 and the paler workspace and checker greys, so only
    // something darker, such as a badge, counts.
    auto darkAt = [&](int x, int y) {
        QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return g.pixelColor(x, y).red() < 0x80;
    };
    view->DebugOverlay = true;
    EXPECT_TRUE(darkAt(12, 12));
    EXPECT_FALSE(darkAt(12, 46));
    view->ShowLayerName = true;
    EXPECT_TRUE(darkAt(12, 12));
    // Both places dark means two badges, one under the other; with the debug badge alone the lower
    // place was light.
    EXPECT_TRUE(darkAt(12, 46));
}

TEST_F(CanvasViewTest, AFingerPaintsWithThePressureOfItsContact) {
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Normal);
    QImage clear(200, 100, QImage::Format_RGBA8888);
    clear.fill(Qt::transparent);
    service = ServiceWith(ui, clear);
    view->SetEngine(service.get());
    view->show();
    GrabAt(1);
    int history = service->HistoryLen();
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // each contact reaches the view before the dispatcher advances. Id 0 throughout makes it one
    // finger.
    QTest::touchEvent(view.get(), TouchScreen()).press(0, QPoint(130, 150));
    for (int x = 135; x <= 270; x += 5) {
        QTest::touchEvent(view.get(), TouchScreen()).move(0, QPoint(x, 150));
        ui.AdvanceBy(16ms);
    }
    QTest::touchEvent(view.get(), TouchScreen()).release(0, QPoint(270, 150));
    EXPECT_EQ(service->HistoryLen(), history + 1);
    auto d = *view->Controller().Camera().ToCanvas(200, 150);
    // Checks only that some paint arrived at document (100, 50), since the contact's pressure may
    // affect how dense it is.
    EXPECT_GT((*service->CompositeBytes())[(static_cast<size_t>(d.Y) * 200 + static_cast<size_t>(d.X)) * 4 + 3], 0);
}

// With the Qt event loop's own queue and 16 ms timer, batches are painted
// while the pointer still moves.
TEST(CanvasViewQtLoopTest, StrokeBatchesFlushOnTheEventLoopsTimer) {
    QtTestApplication::Ensure();
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Normal);
    QtUiDispatcher ui;
    EngineService service(ui, 200, 100);
    BrushTip tip;
    tip.Size = 8;
    service.SetBrush(tip, {0, 0, 0, 255}, false);
    service.RefreshComposite();
    {
        // The inner block destroys the view before the service it borrows.
        CanvasView view(ui);
        view.resize(200, 100);
        view.SetEngine(&service);
        view.show();
        view.grab();
        ASSERT_DOUBLE_EQ(view.Controller().Camera().Zoom(), 1);
        auto alphaAt = [&](int x) { return (*service.CompositeBytes())[(50 * 200 + x) * 4 + 3]; };
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 50));
        for (int x = 25; x <= 100; x += 5) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 50), view.mapToGlobal(QPointF(x, 50)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &move);
        }
        // The moves were sent without running the event loop, so the timer gets its chance only in
        // this wait. Checking before the release shows that the paint came from the timer and not
        // from the end of the stroke.
        EXPECT_TRUE(QTest::qWaitFor([&] { return alphaAt(95) > 0; }, 1000));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
        EXPECT_TRUE(service.CanUndo());
    }
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Auto);
}

TEST(CanvasCursorsTest, TheDrawnCursorsHaveTheirHotspotsAndInk) {
    QtTestApplication::Ensure();
    QPoint hotspot;
    // The hotspot is an output that each image call overwrites, so it is checked before the next
    // call.
    QImage eyedropper = CanvasCursors::EyedropperImage(hotspot);
    EXPECT_EQ(hotspot, QPoint(1, 21));
    EXPECT_EQ(eyedropper.size(), QSize(32, 32));
    EXPECT_EQ(eyedropper.pixelColor(0, 0).alpha(), 0);
    EXPECT_GT(eyedropper.pixelColor(7, 15).alpha(), 0);  // along the tube, up and to the right of the tip
    QImage bucket = CanvasCursors::BucketImage(hotspot);
    EXPECT_EQ(hotspot, QPoint(2, 20));
    EXPECT_GT(bucket.pixelColor(11, 11).alpha(), 0);
    EXPECT_EQ(bucket.pixelColor(30, 30).alpha(), 0);
}

}  // namespace
}  // namespace zamo
