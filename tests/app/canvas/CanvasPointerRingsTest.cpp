// The rings the canvas draws about a hovering pointer: the brush footprint
// and the eyedropper's sampled square, driven by real mouse moves.
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "shell/canvas/CanvasViewMath.h"
#include "shell/canvas/PaintingController.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

class CanvasPointerRingsTest : public ::testing::Test {
protected:
    CanvasPointerRingsTest() {
        QtTestApplication::Ensure();
        QImage white(200, 100, QImage::Format_RGBA8888);
        white.fill(Qt::white);
        service = ServiceWith(ui, white);
        view = std::make_unique<CanvasView>(ui, nullptr, &clock);
        view->resize(400, 300);
        view->show();
        view->SetEngine(service.get());
        view->grab();
        C().SetWorkspace(&workspace);
    }

    CanvasController& C() { return view->Controller(); }
    // Zoom 1 centred: document pixel (x, y) lies under control (x + 100, y + 100).
    void AtZoom(double zoom) { C().Camera().SetPhysicalZoomAt({200, 150}, zoom, CanvasCameraMode::Manual); }
    void Hover(QPointF p) {
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &move);
    }

    struct Workspace : StubWorkspace {
        CanvasToolOptions ToolOptions() const override { return options; }
        CanvasToolOptions options;
    };

    ManualUiDispatcher ui;
    FrozenClock clock;
    Workspace workspace;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<CanvasView> view;
};

TEST_F(CanvasPointerRingsTest, TheBrushRingFollowsTheToolsSizeAndNeverShrinksBelowTwo) {
    workspace.options.SpotRemovalSize = 60;
    workspace.options.RecolorSize = 8;
    struct Case {
        ToolKind Tool;
        double Zoom;
        float StrokeSize;
        std::optional<double> Radius;
    };
    const Case cases[] = {
        {ToolKind::Brush, 1, 20, 10},
        {ToolKind::Eraser, 2, 20, 20},
        // A one-pixel brush far out still shows a ring.
        {ToolKind::Brush, 0.1, 1, 2},
        // The retouch tools show their own sizes.
        {ToolKind::SpotRemoval, 1, 20, 30},
        {ToolKind::Recolor, 1, 20, 4},
        {ToolKind::Rectangle, 1, 20, std::nullopt},
        {ToolKind::Select, 1, 20, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Tool));
        C().SetTool(c.Tool);
        C().Context().StrokeSize = c.StrokeSize;
        AtZoom(c.Zoom);
        Hover({150, 120});
        const std::optional<PaintingController::PointerRing> ring = C().Painting().BrushRing();
        ASSERT_EQ(ring.has_value(), c.Radius.has_value());
        if (!ring) continue;
        EXPECT_NEAR(ring->Radius, *c.Radius, 1e-9);
        EXPECT_EQ(ring->Centre, (PointD{150, 120}));
    }
    // Gone with the pointer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(C().Painting().BrushRing());
}

// The rings are drawn under the view's rotation about the control's centre;
// turned with it, the brush ring still sits under the pointer.
TEST_F(CanvasPointerRingsTest, InATurnedViewTheBrushRingStaysUnderThePointer) {
    C().SetTool(ToolKind::Brush);
    C().Context().StrokeSize = 20;
    AtZoom(1);
    for (const double degrees : {90.0, -30.0, 180.0}) {
        SCOPED_TRACE(degrees);
        C().Camera().SetViewRotationDeg(degrees);
        Hover({150, 120});
        const std::optional<PaintingController::PointerRing> ring = C().Painting().BrushRing();
        ASSERT_TRUE(ring);
        const PointD drawn = CanvasViewMath::RotateAbout(ring->Centre.X, ring->Centre.Y, 200, 150, degrees);
        EXPECT_NEAR(drawn.X, 150, 1e-9);
        EXPECT_NEAR(drawn.Y, 120, 1e-9);
        EXPECT_NEAR(ring->Radius, 10, 1e-9);
    }
}

TEST_F(CanvasPointerRingsTest, TheEyedropperSquareFramesTheSampledPixels) {
    C().SetTool(ToolKind::Eyedropper);
    AtZoom(1);
    struct Case {
        uint32_t Size;
        std::optional<CanvasRect> Square;
    };
    // Over document pixel (50, 20): size 3 spans pixels 49..51, size 4 has a
    // half of 2 and spans five.
    const Case cases[] = {
        {1, std::nullopt},
        {3, CanvasRect{149, 119, 3, 3}},
        {4, CanvasRect{148, 118, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        workspace.options.EyedropperSampleSize = c.Size;
        Hover({150.5, 120.5});
        EXPECT_EQ(C().Painting().EyedropperSquare(), c.Square);
    }
    // Beside the canvas nothing is sampled.
    Hover({20, 20});
    EXPECT_FALSE(C().Painting().EyedropperSquare());
    EXPECT_FALSE(C().Painting().BrushRing()) << "the eyedropper has no brush ring";
}

}  // namespace
}  // namespace zamo
