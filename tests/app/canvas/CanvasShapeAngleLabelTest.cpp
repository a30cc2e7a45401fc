// The angle label of a Shift-snapped line drag, on the real canvas.
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "shell/canvas/VectorController.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

// A black 200 x 100 document at zoom 1, centred in a 400 x 300 view:
// document (x, y) is control (x + 100, y + 100).
class CanvasShapeAngleLabelTest : public ::testing::Test {
protected:
    CanvasShapeAngleLabelTest() {
        QtTestApplication::Ensure();
        QImage black(200, 100, QImage::Format_RGBA8888);
        black.fill(Qt::black);
        service = ServiceWith(ui, black);
        view = std::make_unique<CanvasView>(ui, nullptr, &clock);
        view->resize(400, 300);
        view->show();
        view->SetEngine(service.get());
        view->grab();
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
    }
    ~CanvasShapeAngleLabelTest() override { view->SetEngine(nullptr); }

    ManualUiDispatcher ui;
    FrozenClock clock;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<CanvasView> view;
};

TEST_F(CanvasShapeAngleLabelTest, ALineDraggedWithShiftShowsItsSnappedWholeDegreesBesideThePointer) {
    struct Case {
        ToolKind Tool;
        Qt::KeyboardModifiers Keys;
        const char* Text;
    };
    // 40 degrees, snapped to 45 by Shift; boxes and unsnapped lines show none.
    for (const Case& c :
         {Case{ToolKind::Line, Qt::ShiftModifier, "45\u00b0"},
          Case{ToolKind::VectorArrow, Qt::ShiftModifier, "45\u00b0"}, Case{ToolKind::Line, Qt::NoModifier, nullptr},
          Case{ToolKind::Rectangle, Qt::ShiftModifier, nullptr}}) {
        SCOPED_TRACE(int(c.Tool));
        view->Controller().SetTool(c.Tool);
        const CanvasPointer pointer{view.get(), ui};
        pointer.Press({150, 120}, c.Keys);
        pointer.Move({150 + 77, 120 + 64}, c.Keys);
        const auto label = view->Controller().Vector().ShapeAngleLabel();
        if (!c.Text) {
            EXPECT_FALSE(label);
        } else {
            ASSERT_TRUE(label);
            EXPECT_EQ(label->Text, c.Text);
            EXPECT_EQ(label->At, (PointD{150 + 77 + 15, 120 + 64 + 15}));
            EXPECT_EQ(label->FontSize, 14);
            // White text lands on the black canvas below and right of the pointer.
            const QImage shown = view->grab().toImage();
            bool white = false;
            for (int y = 199; y < 199 + 20 && !white; ++y)
                for (int x = 242; x < 242 + 30 && !white; ++x) white = shown.pixelColor(x, y).lightness() > 200;
            EXPECT_TRUE(white);
        }
        QTest::keyClick(view.get(), Qt::Key_Escape);
        pointer.Release({150 + 77, 120 + 64}, c.Keys);
        EXPECT_FALSE(view->Controller().Vector().ShapeAngleLabel());
    }
}

}  // namespace
}  // namespace zamo
