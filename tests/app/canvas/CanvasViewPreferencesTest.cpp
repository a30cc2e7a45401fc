// The canvases and the main view model in step: the view preferences reach
// every open canvas at once (the wheel's direction, the backdrop, pen
// pressure, flick panning and the badges), the brush's stabiliser and speed
// dynamics reach the pointer path of every canvas, and a shape clicked on the canvas
// fills the shape inspector, whose edits change that shape.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QTabletEvent>
#include <QTest>
#include <QWheelEvent>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/canvas/DocumentCanvas.h"
#include "app/main/MainWindow.h"
#include "app/startup/ApplicationRuntime.h"
#include "engine/Engine.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/NavigationController.h"
#include "shell/canvas/PaintingController.h"
#include "shell/canvas/VectorController.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Drives a started application through its view models and then looks at the canvases: at
// controller fields, at grabbed pictures and at the pixels of the engine. Each test gets a fresh
// runtime with two documents, one opened after the other. Settings are checked on both canvases,
// while input is sent to the second one. Synthetic wheel, pen and mouse events enter through Qt,
// and processEvents runs before most results are read so that queued updates have arrived. The
// constant below calls AppTestHome during static initialisation, ahead of the test bodies here.
const bool homeIsSet = !test::AppTestHome().empty();

// Holds what the tests share. runtime_ has to outlive each use of vm() and of canvas_, a plain
// pointer looked up through the runtime, so neither may be touched once TearDown has reset it.
// hidden_ and shown_ are the documents in the order they were opened.
class CanvasViewPreferencesTest : public ::testing::Test {
protected:
    // The order of opening matters: the document opened last is the one whose canvas has to become
    // visible. A failed ASSERT here makes GoogleTest skip the test body, yet TearDown still runs.
    void SetUp() override {
        runtime_ = test::StartShownRuntime();
        hidden_ = Open(48, 32);
        shown_ = Open(200, 150);
        canvas_ = CanvasOf(*shown_);
        ASSERT_NE(canvas_, nullptr);
        ASSERT_NE(CanvasOf(*hidden_), nullptr);
        // The tests take the widget's centre, grab its picture and zoom about (100, 75), so the
        // canvas needs its real size first. The wait ends once it is visible and wider than 100
        // units.
        ASSERT_TRUE(SpinUntil([&] { return canvas_->isVisible() && canvas_->width() > 100; }));
    }
    // The settings go back through the view models while the runtime still exists, so the reset of
    // runtime_ has to stay last. Flick panning is not among them; the test that turns it off turns
    // it on again itself.
    void TearDown() override {
        // The next test starts from the stored defaults.
        vm().Features().ViewFeature().SetScrollInvert(false);
        vm().Features().ViewFeature().SetPressureSensitivity(true);
        vm().Features().ViewFeature().SetCanvasBackdrop(CanvasBackdrop::Checker);
        vm().Features().ViewFeature().SetShowLayerNames(false);
        vm().Features().ViewFeature().SetDebugOverlay(false);
        vm().Features().BrushFeature().SetStabilizer(false);
        vm().Features().BrushFeature().SetSpeedDynamics(false);
        vm().Features().ViewFeature().ResetViewRotation();
        vm().Features().ViewFeature().Aids().SetViewFlipHorizontal(false);
        vm().Features().ViewFeature().Aids().SetViewFlipVertical(false);
        runtime_.reset();
    }

    MainViewModel& vm() { return runtime_->ViewModel(); }
    std::shared_ptr<DocumentViewModel> Open(uint32_t width, uint32_t height) {
        return test::OpenEmptyTab(*runtime_, width, height);
    }
    // Gives null when the document has no canvas, which is why callers assert on the result before
    // they use it.
    DocumentCanvas* CanvasOf(const DocumentViewModel& document) { return test::CanvasOf(*runtime_, document); }
    // Every canvas of the window, the hidden tab's too.
    std::vector<DocumentCanvas*> Canvases() { return {CanvasOf(*hidden_), canvas_}; }

    // The zoom after one wheel notch away from the user.
    double ZoomAfterWheelUp() {
        // Setting the zoom to exactly 1.0 first makes each call independent of the one before: a
        // result above 1 means the notch zoomed in, one below 1 that it zoomed out.
        canvas_->Controller().Camera().SetPhysicalZoomAt({100, 75}, 1.0, CanvasCameraMode::Manual);
        const QPoint centre = canvas_->rect().center();
        // The pixel delta stays empty and the angle delta is 120, which Qt counts in eighths of a
        // degree: 15 degrees, one notch of an ordinary wheel.
        QWheelEvent wheel(centre, canvas_->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas_, &wheel);
        QCoreApplication::processEvents();
        return canvas_->Controller().Camera().Zoom();
    }

    // A pen dab at the canvas centre with this pressure, as the document's
    // pixels afterwards; the dab is undone again.
    std::vector<uint8_t> PenDab(qreal pressure) {
        // Kept to the end of the process, as Qt's device registry needs.
        static auto* pen =
            new QPointingDevice("pen", 7, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                                QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
        const QPointF at = canvas_->rect().center();
        auto send = [&](QEvent::Type type, qreal p, Qt::MouseButtons buttons) {
            // The zeros are tilt, tangential pressure, rotation and height. LeftButton is the
            // button that changed, while the buttons argument is what is held after the event,
            // hence LeftButton at the press and NoButton at the release.
            QTabletEvent e(type, pen, at, canvas_->mapToGlobal(at), p, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton,
                           buttons);
            QApplication::sendEvent(canvas_, &e);
        };
        send(QEvent::TabletPress, pressure, Qt::LeftButton);
        send(QEvent::TabletRelease, 0, Qt::NoButton);
        // The stroke may still be active when the release event returns. Reading the composite
        // before it ends could catch a half-finished dab.
        EXPECT_TRUE(SpinUntil([&] { return !shown_->Engine()->StrokeActive(); }));
        // The bytes are copied before the undo, so the caller gets the picture with the dab while
        // the document goes back. The undo is unconditional and also runs when a lock refused the
        // dab.
        std::vector<uint8_t> pixels = *shown_->Engine()->CompositeBytes();
        vm().Features().HistoryFeature().Undo();
        QCoreApplication::processEvents();
        return pixels;
    }
    // The same dab drawn straight into the document.
    std::vector<uint8_t> EngineDab(float pressure) {
        // Starts from the same widget point as PenDab and converts it to document coordinates, so
        // the two dabs can be compared byte for byte. The pressure goes to the engine as given,
        // without the canvas's pointer handling, which makes this the reference.
        const QPointF at = canvas_->rect().center();
        const auto point = canvas_->Controller().Camera().ToCanvas(at.x(), at.y());
        EXPECT_TRUE(point);
        EngineService& engine = *shown_->Engine();
        engine.BeginStroke(point->X, point->Y, pressure);
        engine.EndStroke();
        std::vector<uint8_t> pixels = *engine.CompositeBytes();
        vm().Features().HistoryFeature().Undo();
        QCoreApplication::processEvents();
        return pixels;
    }

    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<DocumentViewModel> hidden_, shown_;
    DocumentCanvas* canvas_ = nullptr;
};

// The layers panel's zoom to a layer fits the canvas of that document to the layer's opaque pixels.
TEST_F(CanvasViewPreferencesTest, ZoomToALayersBoundsFitsItsOpaquePixelsOnTheShownCanvas) {
    Layer& layer = *MutableEngine(*shown_->Engine()).MutableDocument().Layers.front();
    // Only the alpha byte, offset 3 of each four-byte pixel, is set. The opaque block covers x 80
    // to 119 and y 60 to 89, so it measures 40 x 30 around (100, 75). In a layer 200 wide its
    // first byte is (60 * 200 + 80) * 4 + 3 = 48323.
    for (int y = 60; y < 90; ++y)
        for (int x = 80; x < 120; ++x) layer.Pixels[(static_cast<size_t>(y) * layer.Width + x) * 4 + 3] = 255;
    // The pixels were written directly into the layer, so the change has to be announced before
    // the zoom asks for the bounds.
    shown_->Engine()->NotifyDocumentChanged();
    QCoreApplication::processEvents();
    const double hiddenZoom = CanvasOf(*hidden_)->Controller().Camera().Zoom();
    LayersViewModel& layers = vm().Features().LayersFeature();
    layers.BoundsZoom().ZoomToLayerBounds(*layers.Layers().front());
    QCoreApplication::processEvents();
    const CanvasCamera& camera = canvas_->Controller().Camera();
    const double s = camera.LogicalScale();
    EXPECT_EQ(camera.ZoomMode(), CanvasCameraMode::Manual);
    // The block's centre at the view's centre, its longer side at 85 % of the view.
    EXPECT_NEAR(camera.PanX() + s * 100, camera.ViewportWidth() / 2, 1.0);
    EXPECT_NEAR(camera.PanY() + s * 75, camera.ViewportHeight() / 2, 1.0);
    // The larger of the two shares is the side that limits the fit. In a 400 x 400 view the scale
    // would be 8.5: 8.5 * 40 / 400 = 0.85 across and only 0.6375 down.
    EXPECT_NEAR(std::max(s * 40 / camera.ViewportWidth(), s * 30 / camera.ViewportHeight()), 0.85, 1e-6);
    EXPECT_EQ(CanvasOf(*hidden_)->Controller().Camera().Zoom(), hiddenZoom);
    EXPECT_EQ(vm().StatusMessage(), "Zoomed to bounds of '" + layer.Name + "' (40x30)");
}

// A layer locked for its transparency alone takes paint where it is opaque; the paint lock refuses the dab.
TEST_F(CanvasViewPreferencesTest, OnlyThePaintLockKeepsTheBrushOffALayer) {
    EngineService& engine = *shown_->Engine();
    Layer& layer = *MutableEngine(engine).MutableDocument().Layers.front();
    // Every byte becomes 255, an opaque white layer. The transparency lock then has opaque pixels
    // everywhere, so the dab in that case has somewhere to land.
    std::fill(layer.Pixels.begin(), layer.Pixels.end(), 255);
    const uint64_t id = layer.Id;  // an undo puts back copies of the layers
    // Direct writes to the pixel buffer need both steps: the layer is marked as changed, then the
    // composite is rebuilt from it.
    MutableEngine(engine).MutableDocument().MarkLayerPixelsChanged(layer);
    engine.RefreshComposite();
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    QCoreApplication::processEvents();
    struct Case {
        LayerLockFlags flags;
        bool paints;
    };
    for (const Case c : {Case{LayerLockFlags::Transparency, true}, Case{LayerLockFlags::Position, true},
                         Case{LayerLockFlags::Paint, false}}) {
        MutableEngine(engine).Masks().SetLayerLockFlags(id, c.flags);
        engine.NotifyDocumentChanged();
        QCoreApplication::processEvents();
        // Taken after the new lock is in force, so that the dab is the only thing that can make
        // the two composites differ.
        const std::vector<uint8_t> before = *engine.CompositeBytes();
        EXPECT_EQ(PenDab(1.0) != before, c.paints) << static_cast<int>(c.flags);
    }
}

TEST_F(CanvasViewPreferencesTest, TheWheelTurnsTheOtherWayWhileScrollingIsInverted) {
    EXPECT_GT(ZoomAfterWheelUp(), 1.0);
    vm().Features().ViewFeature().SetScrollInvert(true);
    for (DocumentCanvas* canvas : Canvases()) EXPECT_TRUE(canvas->Controller().Navigation().ScrollInvert);
    EXPECT_LT(ZoomAfterWheelUp(), 1.0);
    vm().Features().ViewFeature().SetScrollInvert(false);
    EXPECT_GT(ZoomAfterWheelUp(), 1.0);
}

TEST_F(CanvasViewPreferencesTest, WithoutPressureSensitivityAPenPaintsAtFullPressure) {
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    vm().Features().BrushFeature().SetStrokeSize(30);
    QCoreApplication::processEvents();
    // Both references come from the engine before the preference is touched. Each helper undoes
    // its own dab, so all four dabs of this test start from the same pixels.
    const std::vector<uint8_t> full = EngineDab(1.0f);
    const std::vector<uint8_t> light = EngineDab(0.2f);
    ASSERT_NE(full, light) << "the brush does not follow pressure, so this shows nothing";

    // With the preference on, the pen's 0.2 has to arrive unchanged. With it off, the same 0.2 has
    // to give the picture of a dab at 1.0.
    EXPECT_EQ(PenDab(0.2), light);
    vm().Features().ViewFeature().SetPressureSensitivity(false);
    for (DocumentCanvas* canvas : Canvases()) EXPECT_FALSE(canvas->Controller().Painting().PressureSensitivity);
    EXPECT_EQ(PenDab(0.2), full);
}

TEST_F(CanvasViewPreferencesTest, TheStabiliserAndSpeedDynamicsReachEveryCanvas) {
    BrushViewModel& brush = vm().Features().BrushFeature();
    // The starting state is checked first; otherwise a setting that was already on would make the
    // later checks pass without anything having been passed on.
    for (DocumentCanvas* canvas : Canvases()) {
        EXPECT_FALSE(canvas->Controller().Painting().Stabilizer);
        EXPECT_FALSE(canvas->Controller().Painting().SpeedDynamics);
    }
    brush.SetStabilizer(true);
    // The two amounts differ, 80 here and 60 below, so a mix-up between stabiliser and dynamics
    // would show.
    brush.SetStabilizerAmount(80);
    brush.SetSpeedDynamics(true);
    brush.SetDynamicsAmount(60);
    for (DocumentCanvas* canvas : Canvases()) {
        EXPECT_TRUE(canvas->Controller().Painting().Stabilizer);
        EXPECT_EQ(canvas->Controller().Painting().StabilizerAmount, 80);
        EXPECT_TRUE(canvas->Controller().Painting().SpeedDynamics);
        EXPECT_EQ(canvas->Controller().Painting().DynamicsAmount, 60);
    }
    // A canvas opened afterwards starts with them too.
    const auto later = Open(40, 30);
    DocumentCanvas* opened = CanvasOf(*later);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->Controller().Painting().Stabilizer);
    EXPECT_TRUE(opened->Controller().Painting().SpeedDynamics);
    brush.SetStabilizer(false);
    brush.SetSpeedDynamics(false);
    for (DocumentCanvas* canvas : {canvas_, opened}) {
        EXPECT_FALSE(canvas->Controller().Painting().Stabilizer);
        EXPECT_FALSE(canvas->Controller().Painting().SpeedDynamics);
    }
}

TEST_F(CanvasViewPreferencesTest, TheBackdropShowsThroughATransparentDocumentAtOnce) {
    // Nothing visible: only the backdrop is left under the document.
    vm().Features().LayersFeature().Properties().SetSelectedLayerVisible(false);
    QCoreApplication::processEvents();
    const struct {
        CanvasBackdrop Backdrop;
        QRgb Colour;
    } cases[] = {{CanvasBackdrop::Black, qRgb(0, 0, 0)}, {CanvasBackdrop::White, qRgb(255, 255, 255)}};
    for (const auto& c : cases) {
        vm().Features().ViewFeature().SetCanvasBackdrop(c.Backdrop);
        for (DocumentCanvas* canvas : Canvases()) EXPECT_EQ(canvas->Backdrop, c.Backdrop);
        const QImage shot = canvas_->grab().toImage();
        // The grabbed image is measured in device pixels and the widget in logical units. At a
        // ratio of 2 the centre (100, 75) is read at (200, 150).
        const QPoint centre = canvas_->rect().center() * shot.devicePixelRatio();
        // The mask drops the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(shot.pixel(centre) & 0xFFFFFF, c.Colour & 0xFFFFFF) << static_cast<int>(c.Backdrop);
    }
}

// The View menu's rotation and flips turn the view of every canvas, and the
// pointer then lands on the document point drawn under it.
TEST_F(CanvasViewPreferencesTest, RotatingAndFlippingTheViewTurnEveryCanvas) {
    ViewViewModel& view = vm().Features().ViewFeature();
    const QImage upright = canvas_->grab().toImage();
    view.RotateViewRightCommand().Execute(CommandParameter{});
    view.RotateViewRightCommand().Execute(CommandParameter{});
    // Two commands add up to 30 degrees, 15 for each.
    for (DocumentCanvas* canvas : Canvases()) EXPECT_EQ(canvas->Controller().Camera().ViewRotationDeg(), 30.0);
    EXPECT_NE(canvas_->grab().toImage(), upright) << "the view was not drawn turned";
    const auto later = Open(40, 30);
    ASSERT_NE(CanvasOf(*later), nullptr);
    EXPECT_EQ(CanvasOf(*later)->Controller().Camera().ViewRotationDeg(), 30.0) << "a canvas opened afterwards";
    // The view has to be upright again before the flips, because the mirror sums below hold only
    // without rotation.
    view.ResetViewRotationCommand().Execute(CommandParameter{});
    for (DocumentCanvas* canvas : Canvases()) EXPECT_EQ(canvas->Controller().Camera().ViewRotationDeg(), 0.0);

    // A reference, not a copy, so the later conversions see each flip as soon as it is set.
    const CanvasCamera& camera = canvas_->Controller().Camera();
    // Deliberately off centre: the middle of the view is its own mirror image and would hide a
    // flip that did nothing.
    const QPointF left = canvas_->rect().center() - QPointF(40, 20);
    const auto plain = camera.ToCanvas(left.x(), left.y());
    ASSERT_TRUE(plain);
    view.Aids().ToggleViewFlipHorizontalCommand().Execute(CommandParameter{});
    for (DocumentCanvas* canvas : Canvases()) EXPECT_TRUE(canvas->Controller().Camera().ViewFlipHorizontal());
    const auto mirrored = camera.ToCanvas(left.x(), left.y());
    ASSERT_TRUE(mirrored);
    // The document is 200 wide and mirrors about x = 100, so a spot that showed x = 60 now shows
    // 140. Vertically it is 150 high, and y = 55 becomes 95.
    EXPECT_NEAR(mirrored->X, 200 - plain->X, 1e-3);
    EXPECT_NEAR(mirrored->Y, plain->Y, 1e-3);
    view.Aids().ToggleViewFlipVerticalCommand().Execute(CommandParameter{});
    const auto both = camera.ToCanvas(left.x(), left.y());
    ASSERT_TRUE(both);
    EXPECT_NEAR(both->Y, 150 - plain->Y, 1e-3);
    view.Aids().ToggleViewFlipHorizontalCommand().Execute(CommandParameter{});
    view.Aids().ToggleViewFlipVerticalCommand().Execute(CommandParameter{});
    EXPECT_FALSE(camera.IsViewFlipped());
}

TEST_F(CanvasViewPreferencesTest, FlickPanningBadgesAndNamesFollowTheViewModel) {
    // Each picture is compared with the one taken just before it, plain with named and named with
    // debug, so a difference belongs to the one badge switched on in between.
    const QImage plain = canvas_->grab().toImage();
    vm().Features().ViewFeature().SetFlickPanningEnabled(false);
    vm().Features().ViewFeature().SetShowLayerNames(true);
    for (DocumentCanvas* canvas : Canvases()) {
        EXPECT_FALSE(canvas->Controller().Camera().Flick().Enabled());
        EXPECT_TRUE(canvas->ShowLayerName);
    }
    const QImage named = canvas_->grab().toImage();
    EXPECT_NE(named, plain) << "no layer name badge was drawn";
    vm().Features().ViewFeature().SetDebugOverlay(true);
    for (DocumentCanvas* canvas : Canvases()) EXPECT_TRUE(canvas->DebugOverlay);
    EXPECT_NE(canvas_->grab().toImage(), named) << "no debug badge was drawn";
    vm().Features().ViewFeature().SetFlickPanningEnabled(true);
    EXPECT_TRUE(canvas_->Controller().Camera().Flick().Enabled());
}

TEST_F(CanvasViewPreferencesTest, AShapeClickedOnTheCanvasFillsTheInspectorAndItsEditsChangeIt) {
    EngineService& engine = *shown_->Engine();
    engine.AddVectorLayer("Diagram");
    RectShape box;
    // The box is centred on (100, 75), the middle of the 200 x 150 document and the point clicked
    // below. Cutting the click to whole units still leaves it well inside.
    box.Name = "Box", box.X1 = 60, box.Y1 = 40, box.X2 = 140, box.Y2 = 110, box.Stroke = 4;
    box.Color = {0, 0, 255, 255};
    engine.AddVectorShape(box);
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::VectorSelect);
    QCoreApplication::processEvents();
    const auto at = canvas_->Controller().Camera().FromCanvas(100, 75);
    ASSERT_TRUE(at);
    const QPoint click(static_cast<int>(at->X), static_cast<int>(at->Y));
    QTest::mouseClick(canvas_, Qt::LeftButton, {}, click);
    QCoreApplication::processEvents();
    ASSERT_EQ(canvas_->Controller().Vector().SelectedShapeIndex(), 0);
    EXPECT_EQ(vm().Features().ShapeInspectorFeature().SelectedVectorShapeIndex(), 0);
    EXPECT_EQ(vm().Features().ShapeInspectorFeature().SelectedVectorShapeName(), "Box");
    // The inspector packs colours as alpha, red, green, blue, while a shape stores red, green,
    // blue, alpha: 0xFF0000FF is the opaque blue {0, 0, 255, 255}.
    EXPECT_EQ(vm().Features().ShapeInspectorFeature().ShapeStrokeColor(), 0xFF0000FFu);
    EXPECT_DOUBLE_EQ(vm().Features().ToolsFeature().ShapeStrokeSize(), 4);

    const int history = engine.HistoryLen();
    vm().Features().ShapeInspectorFeature().SetShapeStrokeColor(0xFFFF0000u);
    const Document& doc = engine.Engine().GetDocument();
    // std::get throws if the active layer holds no vector data. The reference points into the
    // document itself and is used only before the next shape is added.
    const auto& shapes = std::get<VectorData>(doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)]->Data).Shapes;
    EXPECT_EQ(ShapeBase(shapes[0]).Color, (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(engine.HistoryLen(), history + 1);

    // A row of the shape list selects its shape on the canvas too.
    RectShape second;
    second.X1 = 10, second.Y1 = 10, second.X2 = 30, second.Y2 = 30;
    engine.AddVectorShape(second);
    QCoreApplication::processEvents();
    ASSERT_EQ(vm().Features().ShapeInspectorFeature().VectorShapes().size(), 2u);
    // The list has two rows and shape 0 is selected so far, so choosing row 1 is a real change
    // that has to travel from the inspector to the canvas, the opposite way to the click.
    vm().Features().ShapeInspectorFeature().SetSelectedVectorShapeRowIndex(1);
    EXPECT_EQ(vm().Features().ShapeInspectorFeature().SelectedVectorShapeIndex(), 1);
    EXPECT_EQ(canvas_->Controller().Vector().SelectedShapeIndex(), 1);

    // An empty spot clears the inspector's shape.
    QTest::mouseClick(canvas_, Qt::LeftButton, {}, QPoint(2, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().Features().ShapeInspectorFeature().SelectedVectorShapeIndex(), -1);
}

}  // namespace
}  // namespace zamo
