// Edits of the selected pixels in the running window on a layer smaller
// than the canvas and moved into it: where the selection covers part of the
// layer, fill, stroke, delete, cut, a filter and copy reach that part and undo as one
// step; where it lies beside the layer, each says that nothing was changed
// and leaves the layer, the history and the clipboard as they were.
#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/AiBusyState.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

constexpr const char* OutsideLayer = "No selected pixel lies on the active layer: nothing was changed";

class SelectionOnSmallLayerUiTest : public test::KeyedRuntimeCanvasTest {
protected:
    void SetUp() override {
        test::KeyedRuntimeCanvasTest::SetUp();
        if (IsSkipped()) return;
        // A 40 x 30 opaque red layer at (50, 20) of the 120 x 80 canvas.
        layer_ = engine().AddLayer("small");
        EditDocument(engine(), [&](Engine& e) {
            Layer& l = *EngineTestAccess::Doc(e).GetLayerByIdMut(layer_);
            l.Width = 40, l.Height = 30, l.OffsetX = 50, l.OffsetY = 20;
            l.Pixels.assign(40 * 30 * 4, 0);
            for (size_t i = 0; i < l.Pixels.size(); i += 4) l.Pixels[i] = 255, l.Pixels[i + 3] = 255;
            l.MarkContentChanged();
        });
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Select);
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    const Document& Doc() { return engine().Document(); }
    const Layer& Small() { return *Doc().GetLayerById(layer_); }
    // A rectangle drawn with the tool, in canvas pixels.
    void Marquee(float x1, float y1, float x2, float y2) {
        Drag(OnScreen(x1, y1), OnScreen(x2, y2));
        Settle();
        ASSERT_NE(engine().GetSelectionMask(), nullptr);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        FocusCanvas();
        QTest::keyClick(canvas, key, modifiers);
        Settle();
    }
    void Menu(const char* key) {
        QAction* action = test::FindMenuAction(runtime->Window(), key);
        ASSERT_NE(action, nullptr) << key;
        ASSERT_TRUE(action->isEnabled()) << key;
        action->trigger();
        Settle();
    }
    struct Edit {
        const char* Name;
        std::function<void()> Run;
        // What the status says when the selection lies beside the layer.
        std::string Refusal;
        bool ChangesPixels;
        bool Copies;
    };
    std::vector<Edit> Edits() {
        return {
            {"fill", [this] { Key(Qt::Key_F5, Qt::ShiftModifier); }, OutsideLayer, true, false},
            {"stroke", [this] { Menu("Ui.StrokeSelection"); }, OutsideLayer, true, false},
            {"delete", [this] { Key(Qt::Key_Delete); }, OutsideLayer, true, false},
            {"cut", [this] { Key(Qt::Key_X, Qt::ControlModifier); },
             "Nothing to cut (no active layer or empty selection).", true, true},
            {"filter",
             [this] {
                 Menu("Ui.InvertColors");
                 ASSERT_TRUE(SpinUntil([this] { return !vm().Features().AiBusy().IsAiBusy(); }));
                 Settle();
             },
             OutsideLayer, true, false},
            {"copy", [this] { Key(Qt::Key_C, Qt::ControlModifier); },
             "Nothing to copy (no active layer or empty selection).", false, true},
        };
    }

    uint64_t layer_ = 0;
};

TEST_F(SelectionOnSmallLayerUiTest, EditsReachThePartOfTheLayerSelectedAndRefuseASelectionBesideIt) {
    for (const Edit& edit : Edits()) {
        SCOPED_TRACE(edit.Name);
        // A block that stays on the clipboard unless something is copied.
        ClipboardViewModel::Clipboard().StoreRaster(std::vector<uint8_t>(4 * 4 * 4, 9), 4, 4, 0, 0, Guid::NewGuid());
        const std::vector<uint8_t> kept = ClipboardViewModel::Clipboard().Pixels();
        const std::vector<uint8_t> before = Small().Pixels;
        const int32_t current = Doc().History.Current();

        // Left of the layer, over the canvas.
        Marquee(2, 2, 30, 60);
        edit.Run();
        EXPECT_EQ(vm().StatusMessage(), edit.Refusal);
        EXPECT_EQ(Small().Pixels, before);
        EXPECT_EQ(Doc().History.Current(), current);
        EXPECT_EQ(ClipboardViewModel::Clipboard().Pixels(), kept);

        // Canvas (40, 10)-(70, 40) covers the layer's (0, 0)-(20, 20).
        Marquee(40, 10, 70, 40);
        edit.Run();
        EXPECT_NE(vm().StatusMessage(), edit.Refusal);
        EXPECT_EQ(Small().GetPixel(80, 45), (Rgba{255, 0, 0, 255})) << "outside the selection";
        EXPECT_EQ(ClipboardViewModel::Clipboard().Pixels() != kept, edit.Copies);
        if (!edit.ChangesPixels) {
            EXPECT_EQ(Doc().History.Current(), current);
            continue;
        }
        EXPECT_NE(Small().Pixels, before);
        ASSERT_EQ(Doc().History.Current(), current + 1);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Small().Pixels, before);
    }
}

}  // namespace
}  // namespace zamo
