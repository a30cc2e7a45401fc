// Edits in the running window that would change nothing: a crop of the whole
// canvas, a paint bucket or a gradient that lays the colours the pixels
// already have, Rasterize of a plain raster layer. Each leaves the document
// unmodified and the history as it was, and where the command reports, the
// status says that nothing was done; the same edits that do change something
// still record their step.
#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/MenuDialogTestSupport.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "shell/canvas/CropController.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

constexpr Rgba Red{255, 0, 0, 255};
constexpr uint32_t RedArgb = 0xFFFF0000u, BlueArgb = 0xFF0000FFu;
constexpr const char* NothingToCrop = "Nothing to crop: the area is the whole canvas";

class CanvasEditsThatChangeNothingUiTest : public test::KeyedRuntimeCanvasTest {
protected:
    void SetUp() override {
        test::KeyedRuntimeCanvasTest::SetUp();
        if (IsSkipped()) return;
        // The only layer opaque red all over, the document as if just saved.
        EditDocument(engine(), [](Engine& e) {
            Document& doc = EngineTestAccess::Doc(e);
            Layer& layer = *doc.ActiveLayerRef();
            for (uint32_t y = 0; y < layer.Height; ++y)
                for (uint32_t x = 0; x < layer.Width; ++x)
                    layer.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), Red);
            layer.MarkContentChanged();
            doc.Modified = false;
        });
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void Use(ToolKind tool) {
        vm().Features().ToolsFeature().SetCurrentTool(tool);
        Settle();
    }
    void Key(Qt::Key key) {
        FocusCanvas();
        QTest::keyClick(canvas, key);
        Settle();
    }
    void Command(const char* command) {
        TriggerCommand(runtime->Window(), command);
        Settle();
    }
    void Click(QPoint at) {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }
    const Document& Doc() { return engine().Document(); }
    // The history, the modified flag and the layer's pixels, to compare.
    struct State {
        int32_t Steps;
        bool Modified;
        uint32_t Width, Height;
        std::vector<uint8_t> Pixels;
        bool operator==(const State&) const = default;
    };
    State Now() {
        const Layer& layer = *Doc().ActiveLayerRef();
        return {engine().HistoryCurrent(), Doc().Modified, engine().CanvasWidth(), engine().CanvasHeight(),
                layer.Pixels.Bytes()};
    }
};

TEST_F(CanvasEditsThatChangeNothingUiTest, ACropOfTheWholeCanvasRecordsNothingAndSaysSo) {
    const struct {
        const char* Name;
        std::function<void()> Crop;
    } cases[] = {
        // The crop tool starts from the selection's bounds: the whole canvas.
        {"crop tool and Enter",
         [&] {
             Use(ToolKind::Crop);
             ASSERT_TRUE(canvas->Controller().Crop().IsCropPending());
             Key(Qt::Key_Return);
         }},
        {"Image > Crop to Selection", [&] { Command("CropToSelectionCommand"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(ToolKind::Select);
        Command("SelectAllCommand");
        const State before = Now();
        c.Crop();
        EXPECT_TRUE(Now() == before);
        EXPECT_EQ(vm().StatusMessage(), NothingToCrop);
    }
}

// A layer that hangs over the canvas's edge is cut by the same crop: that
// still is one step, which undo takes back.
TEST_F(CanvasEditsThatChangeNothingUiTest, AWholeCanvasCropStillCutsALayerOverTheEdge) {
    const uint64_t wide = engine().AddLayer("wide");
    EditDocument(engine(), [&](Engine& e) {
        Layer& layer = *EngineTestAccess::Doc(e).GetLayerByIdMut(wide);
        layer.Width = 160, layer.Height = 80;
        layer.Pixels.assign(size_t{160} * 80 * 4, 255);
        layer.MarkContentChanged();
    });
    Settle();
    Command("SelectAllCommand");
    Use(ToolKind::Crop);
    const int32_t steps = engine().HistoryLen();
    Key(Qt::Key_Return);
    EXPECT_EQ(engine().HistoryLen(), steps + 1);
    EXPECT_EQ(Doc().GetLayerById(wide)->Width, 120u);
    EXPECT_NE(vm().StatusMessage(), NothingToCrop);
    engine().Undo();
    Settle();
    EXPECT_EQ(Doc().GetLayerById(wide)->Width, 160u);
}

TEST_F(CanvasEditsThatChangeNothingUiTest, ABucketOrGradientThatChangesNoPixelRecordsNothing) {
    const struct {
        const char* Name;
        ToolKind Tool;
        uint32_t Colour;
        bool Changes;
    } cases[] = {
        {"bucket in the pixels' own colour", ToolKind::FloodFill, RedArgb, false},
        {"gradient from and to the pixels' own colour", ToolKind::Gradient, RedArgb, false},
        {"bucket in another colour", ToolKind::FloodFill, BlueArgb, true},
        {"gradient in another colour", ToolKind::Gradient, BlueArgb, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        vm().Features().ColorsFeature().SetBrushColor(c.Colour);
        vm().Features().ColorsFeature().SetSecondaryColor(c.Colour);
        Use(c.Tool);
        const State before = Now();
        if (c.Tool == ToolKind::FloodFill)
            Click(OnScreen(30, 40));
        else
            Drag(OnScreen(10, 40), OnScreen(110, 40));
        Settle();
        if (!c.Changes) {
            EXPECT_TRUE(Now() == before);
            continue;
        }
        EXPECT_EQ(engine().HistoryCurrent(), before.Steps + 1);
        EXPECT_TRUE(Doc().Modified);
        EXPECT_NE(Now().Pixels, before.Pixels);
        engine().Undo();
        Settle();
        EXPECT_EQ(Now().Pixels, before.Pixels);
        EditDocument(engine(), [](Engine& e) { EngineTestAccess::Doc(e).Modified = false; });
    }
}

TEST_F(CanvasEditsThatChangeNothingUiTest, RasterizeOfAPlainRasterLayerSaysThereWasNothingToDo) {
    vm().SetStatusMessage("Selected all");
    const State before = Now();
    Command("RasterizeLayerCommand");
    EXPECT_TRUE(Now() == before);
    EXPECT_EQ(vm().StatusMessage(), "Nothing to rasterize: the layer already holds plain pixels");
}

}  // namespace
}  // namespace zamo
