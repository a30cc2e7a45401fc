// A crop rectangle waiting on the canvas in the running window when the
// canvas changes size under it (image size, canvas size, a quarter turn, an
// undo): it framed part of a canvas that is gone, so it is dropped, and
// Enter then crops nothing; with a selection it starts again from the
// selection's bounds on the new canvas, as picking the tool does. The
// perspective crop's corners start afresh the same way.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "app/MenuDialogTestSupport.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "engine/SelectionOps.h"
#include "shell/canvas/CropController.h"
#include "shell/engine/EngineService.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class CropRectangleFollowsTheCanvasUiTest : public test::KeyedRuntimeCanvasTest {
protected:
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void Use(ToolKind tool) {
        vm().Features().ToolsFeature().SetCurrentTool(tool);
        Settle();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        FocusCanvas();
        QTest::keyClick(canvas, key, modifiers);
        Settle();
    }
    CropController& Crop() { return canvas->Controller().Crop(); }
    // The changes of the canvas's size, each from 120 x 80; undo takes back a
    // canvas size made before the rectangle was drawn.
    struct Change {
        const char* Name;
        std::function<void()> Before;
        std::function<void()> Run;
    };
    std::vector<Change> Changes() {
        return {
            {"image size", [] {}, [&] { engine().ResizeImage(60, 40); }},
            {"canvas size", [] {},
             [&] {
                 engine().ResizeCanvas(200, 100, CanvasAnchor{1, 1});
             }},
            {"quarter turn from the menu", [] {}, [&] { TriggerCommand(runtime->Window(), "RotateClockwiseCommand"); }},
            {"undo with the key",
             [&] {
                 engine().ResizeCanvas(60, 40, CanvasAnchor{0, 0});
             },
             [&] { Key(Qt::Key_Z, Qt::ControlModifier); }},
        };
    }
};

TEST_F(CropRectangleFollowsTheCanvasUiTest, ARectangleDrawnOnTheOldCanvasIsDroppedAndEnterCropsNothing) {
    for (const Change& change : Changes()) {
        SCOPED_TRACE(change.Name);
        change.Before();
        Settle();
        Use(ToolKind::Crop);
        Drag(OnScreen(5, 5), OnScreen(45, 30));
        Settle();
        ASSERT_TRUE(Crop().IsCropPending());
        change.Run();
        Settle();
        EXPECT_FALSE(Crop().IsCropPending());
        EXPECT_FALSE(Crop().CropPreviewGeometry());
        const uint32_t width = engine().CanvasWidth(), height = engine().CanvasHeight();
        const int32_t steps = engine().HistoryCurrent();
        Key(Qt::Key_Return);
        EXPECT_EQ(engine().CanvasWidth(), width);
        EXPECT_EQ(engine().CanvasHeight(), height);
        EXPECT_EQ(engine().HistoryCurrent(), steps);
        // The next case starts on the first canvas again.
        Use(ToolKind::Select);
        while (engine().CanvasWidth() != 120 || engine().CanvasHeight() != 80) {
            ASSERT_TRUE(engine().CanUndo());
            engine().Undo();
            Settle();
        }
    }
}

// With a selection the rectangle comes back around it, in the new canvas's
// pixels: after a quarter turn a selection at the top left lies at the top
// right.
TEST_F(CropRectangleFollowsTheCanvasUiTest, WithASelectionTheRectangleFramesItOnTheNewCanvas) {
    engine().SelectRectangle(10, 5, 40, 25, SelectionMode::Replace);
    Settle();
    Use(ToolKind::Crop);
    ASSERT_TRUE(Crop().IsCropPending());
    TriggerCommand(runtime->Window(), "RotateClockwiseCommand");
    Settle();
    ASSERT_EQ(engine().CanvasWidth(), 80u);
    const std::optional<MaskBounds> bounds = engine().SelectionBounds();
    ASSERT_TRUE(bounds);
    ASSERT_TRUE(Crop().IsCropPending());
    const std::array<float, 4> frame = Crop().CropRectangle();
    EXPECT_EQ(frame,
              (std::array<float, 4>{static_cast<float>(bounds->MinX), static_cast<float>(bounds->MinY),
                                    static_cast<float>(bounds->MaxX) + 1, static_cast<float>(bounds->MaxY) + 1}));
    EXPECT_GT(frame[0], 40.0f) << "the selection moved to the right half";
}

TEST_F(CropRectangleFollowsTheCanvasUiTest, ThePerspectiveCornersStartAgainOnTheNewCanvas) {
    Use(ToolKind::PerspectiveCrop);
    ASSERT_TRUE(Crop().IsPerspectiveCropInitialized());
    engine().ResizeImage(60, 40);
    Settle();
    const std::array<PointD, 4>& corners = Crop().PerspectiveCropCorners();
    EXPECT_EQ(corners[0], (PointD{6, 4}));
    EXPECT_EQ(corners[2], (PointD{54, 36}));
}

}  // namespace
}  // namespace zamo
