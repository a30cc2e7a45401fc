#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/main/WorkspaceChrome.h"
#include "app/menus/QtKeyChord.h"
#include "app/tools/QuickOptionsToolbar.h"
#include "engine/Engine.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/CropController.h"
#include "shell/canvas/TransformController.h"
#include "shell/canvas/VectorController.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// The quick options of the real window over a 120 x 80 document, without
// the start-up splash, which holds back every key while it shows.
class QuickOptionsWindowTest : public test::RuntimeCanvasTest {
protected:
    void SetUp() override {
        hadNoSplash_ = qEnvironmentVariableIsSet("ZAMO_NO_SPLASH");
        qputenv("ZAMO_NO_SPLASH", "1");
        test::RuntimeCanvasTest::SetUp();
    }
    void TearDown() override {
        test::RuntimeCanvasTest::TearDown();
        if (!hadNoSplash_) qunsetenv("ZAMO_NO_SPLASH");
    }
    template <class T>
    T* Control(const char* name) {
        return runtime->Window()->Chrome()->Toolbar()->findChild<T*>(QString::fromLatin1(name));
    }
    // The canvas point over document pixel (x, y).
    QPoint Over(float x, float y) {
        const std::optional<PointD> p = canvas->Controller().Camera().ToScreen(x, y);
        return p ? QPoint(int(std::lround(p->X)), int(std::lround(p->Y))) : QPoint();
    }
    std::pair<int32_t, int32_t> CanvasSize() { return engine().Engine().GetCanvasSize(); }
    void SelectTool(ToolKind tool) {
        vm().Features().ToolsFeature().SetCurrentTool(tool);
        QCoreApplication::processEvents();
    }
    bool hadNoSplash_ = false;
};

// `]` and `[` go through the window's key dispatch to the brush size, in
// the dispatch's steps, and the Size slider shows and sets it.
TEST_F(QuickOptionsWindowTest, TheBracketKeysAndTheSizeSliderSetTheBrushSize) {
    SelectTool(ToolKind::Brush);
    auto* size = Control<QuickSlider>("OptionsBarToolSize");
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(size->isVisible()) << "the brush has a size";
    vm().Features().BrushFeature().SetStrokeSize(30);
    // Keys typed into a text box stay there: the canvas has the focus.
    runtime->Window()->activateWindow();
    canvas->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_FALSE(QtKeyChord::IsTextInput(QApplication::focusWidget()));
    QTest::keyClick(canvas, Qt::Key_BracketRight);
    EXPECT_EQ(vm().Features().BrushFeature().StrokeSize(), 35.0f);
    EXPECT_EQ(size->value(), 35);
    QTest::keyClick(canvas, Qt::Key_BracketLeft);
    QTest::keyClick(canvas, Qt::Key_BracketLeft);
    EXPECT_EQ(vm().Features().BrushFeature().StrokeSize(), 25.0f);
    // A press at the left end of the track is the slider's minimum.
    QTest::mousePress(size, Qt::LeftButton, {}, QPoint(0, size->height() / 2));
    QTest::mouseRelease(size, Qt::LeftButton, {}, QPoint(0, size->height() / 2));
    EXPECT_EQ(vm().Features().BrushFeature().StrokeSize(), 1.0f);

    SelectTool(ToolKind::Move);
    EXPECT_FALSE(size->isVisible()) << "the move tool has no size";
    QTest::keyClick(canvas, Qt::Key_BracketRight);
    EXPECT_EQ(vm().Features().BrushFeature().StrokeSize(), 1.0f);
}

// A rectangle dragged with the crop tool shows the confirm and cancel pair;
// Cancel forgets it and Confirm crops to it as one step, as Escape and
// Enter on the canvas do, and the pair hides again.
TEST_F(QuickOptionsWindowTest, APendingCropShowsItsPairWhichCropsOrForgetsIt) {
    SelectTool(ToolKind::Crop);
    auto* confirm = Control<QToolButton>("ConfirmCropCommand");
    auto* cancel = Control<QToolButton>("CancelCropCommand");
    ASSERT_TRUE(confirm && cancel);
    EXPECT_FALSE(confirm->isVisible());
    const int history = engine().HistoryLen();

    Drag(Over(10, 10), Over(70, 50));
    ASSERT_TRUE(canvas->Controller().Crop().IsCropPending());
    EXPECT_TRUE(vm().Features().ToolsFeature().IsCropPending());
    EXPECT_TRUE(confirm->isVisible());
    EXPECT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(canvas->Controller().Crop().IsCropPending());
    EXPECT_FALSE(confirm->isVisible());
    EXPECT_EQ(CanvasSize(), (std::pair<int32_t, int32_t>{120, 80}));
    EXPECT_EQ(engine().HistoryLen(), history);

    Drag(Over(10, 10), Over(70, 50));
    // The crop is the size its label shows.
    const std::optional<CropPreview> label = canvas->Controller().Crop().CropPreviewGeometry();
    ASSERT_TRUE(label);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_FALSE(vm().Features().ToolsFeature().IsCropPending());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(CanvasSize(), (std::pair<int32_t, int32_t>{int32_t(label->Width), int32_t(label->Height)}));
    EXPECT_EQ(engine().HistoryLen(), history + 1);

    // A click is no rectangle, and another tool drops a pending one.
    Drag(Over(20, 20), Over(21, 21));
    EXPECT_FALSE(vm().Features().ToolsFeature().IsCropPending());
    Drag(Over(5, 5), Over(40, 30));
    ASSERT_TRUE(vm().Features().ToolsFeature().IsCropPending());
    SelectTool(ToolKind::Brush);
    EXPECT_FALSE(vm().Features().ToolsFeature().IsCropPending());
    EXPECT_FALSE(confirm->isVisible());
}

// The shape pair and Enter on the canvas end the edit of a selected shape:
// cancel puts the shape back as it was when selected, accept keeps it.
TEST_F(QuickOptionsWindowTest, TheShapePairAndEnterCancelOrAcceptTheSelectedShapesEdits) {
    engine().AddVectorLayer("Shapes");
    RectShape rect;
    rect.X1 = 20, rect.Y1 = 20, rect.X2 = 60, rect.Y2 = 50;
    rect.Stroke = 2, rect.Color = {0, 0, 0, 255}, rect.Fill = true, rect.FillColor = {200, 0, 0, 255};
    engine().AddVectorShape(rect);
    SelectTool(ToolKind::VectorSelect);
    auto* accept = Control<QToolButton>("AcceptVectorShapeChangesCommand");
    auto* cancel = Control<QToolButton>("CancelVectorShapeChangesCommand");
    ASSERT_TRUE(accept && cancel);
    ShapeInspectorViewModel& inspector = vm().Features().ShapeInspectorFeature();
    const auto shape = [this] {
        return std::get<VectorData>(engine().Engine().GetDocument().ActiveLayerRef()->Data).Shapes.at(0);
    };
    const auto select = [&] {
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, Over(40, 35));
        QCoreApplication::processEvents();
        ASSERT_EQ(inspector.SelectedVectorShapeIndex(), 0);
        ASSERT_EQ(canvas->Controller().Vector().SelectedShapeIndex(), 0);
    };
    const VectorShape original = shape();

    select();
    EXPECT_TRUE(cancel->isVisible());
    inspector.SetShapeStrokeColor(0xFF00FF00u);
    inspector.SetSelectedShapeX2(80);
    ASSERT_NE(shape(), original);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(vm().StatusMessage(), "Shape edit cancelled");
    EXPECT_EQ(shape(), original);
    EXPECT_EQ(canvas->Controller().Vector().SelectedShapeIndex(), -1);

    select();
    inspector.SetShapeStrokeColor(0xFF0000FFu);
    const int history = engine().HistoryLen();
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Return);
    EXPECT_EQ(vm().StatusMessage(), "Shape accepted");
    EXPECT_EQ(ShapeBase(shape()).Color, (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(engine().HistoryLen(), history);
    EXPECT_EQ(canvas->Controller().Vector().SelectedShapeIndex(), -1);

    select();
    inspector.SetSelectedShapeY2(70);
    QTest::mouseClick(accept, Qt::LeftButton);
    EXPECT_EQ(vm().StatusMessage(), "Shape accepted");
    EXPECT_FLOAT_EQ(ShapeBase(shape()).Y2, 70);
    EXPECT_EQ(inspector.SelectedVectorShapeIndex(), -1);
}

// Ctrl+T after drawing a shape opens the transform with the shape's edit
// taken: the bar shows the transform's pair alone, which commits or drops
// the transform of the shape.
TEST_F(QuickOptionsWindowTest, FreeTransformAfterAShapeShowsOnlyTheTransformsPair) {
    engine().AddVectorLayer("Shapes");
    const auto shape = [this] {
        return ShapeBase(std::get<VectorData>(engine().Engine().GetDocument().ActiveLayerRef()->Data).Shapes.at(0));
    };
    SelectTool(ToolKind::Rectangle);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, Over(20, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(Over(60, 50)), canvas->mapToGlobal(QPointF(Over(60, 50))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, Over(60, 50));
    QCoreApplication::processEvents();
    const float drawnLeft = shape().X1;
    struct Case {
        const char* Button;
        bool Moves;
    };
    for (const Case& c : {Case{"CancelTransformCommand", false}, Case{"ConfirmTransformCommand", true}}) {
        const int history = engine().HistoryLen();
        runtime->Window()->activateWindow();
        canvas->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClick(canvas, Qt::Key_T, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Transform) << c.Button;
        ASSERT_TRUE(canvas->Controller().Transform().IsTransformActive()) << c.Button;
        std::vector<std::string> shown;
        for (const char* name :
             {"ConfirmCropCommand", "CancelCropCommand", "ConfirmTransformCommand", "CancelTransformCommand",
              "AcceptVectorShapeChangesCommand", "CancelVectorShapeChangesCommand"})
            if (Control<QToolButton>(name)->isVisible()) shown.push_back(name);
        EXPECT_EQ(shown, (std::vector<std::string>{"ConfirmTransformCommand", "CancelTransformCommand"})) << c.Button;
        const TransformFrame frame = *canvas->Controller().Transform().TransformedFrame();
        const QPoint centre(int(frame.Centre.X), int(frame.Centre.Y));
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, centre);
        QMouseEvent drag(QEvent::MouseMove, QPointF(centre + QPoint(20, 0)), canvas->mapToGlobal(QPointF(centre)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drag);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, centre + QPoint(20, 0));
        QCoreApplication::processEvents();

        QTest::mouseClick(Control<QToolButton>(c.Button), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(canvas->Controller().Transform().IsTransformActive()) << c.Button;
        EXPECT_EQ(engine().HistoryLen(), history + (c.Moves ? 1 : 0)) << c.Button;
        if (c.Moves)
            EXPECT_GT(shape().X1, drawnLeft + 1) << c.Button;
        else
            EXPECT_FLOAT_EQ(shape().X1, drawnLeft) << c.Button;
    }
}

}  // namespace
}  // namespace zamo
