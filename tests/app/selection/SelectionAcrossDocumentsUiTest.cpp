// The selection with several documents open in the running window:
// Ctrl+Shift+D gives each document back the selection its own Deselect
// kept, and one that kept none says so instead of reporting a reselection;
// Ctrl+Shift+V puts a copied selection where it was in another document,
// and in the middle of one it would lie wholly beside.
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class SelectionAcrossDocumentsUiTest : public test::KeyedRuntimeCanvasTest {
protected:
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        FocusCanvas();
        QTest::keyClick(canvas, key, modifiers);
        Settle();
    }
    void Show(const std::shared_ptr<DocumentViewModel>& document) {
        runtime->ViewModel().Tabs().ActivateEngineFromDock(document->Engine());
        Settle();
        canvas = test::CanvasOf(*runtime, *document);
        ASSERT_NE(canvas, nullptr);
        ASSERT_EQ(vm().Context().ActiveDocument(), document->Engine());
    }
};

TEST_F(SelectionAcrossDocumentsUiTest, EachDocumentReselectsWhatItsDeselectKept) {
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Select);
    Drag(OnScreen(10, 10), OnScreen(40, 30));
    Settle();
    ASSERT_NE(engine().GetSelectionMask(), nullptr);
    const std::vector<uint8_t> drawn = *engine().GetSelectionMask();
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(vm().StatusMessage(), "Deselected");

    const std::shared_ptr<DocumentViewModel> other = test::OpenEmptyTab(*runtime, 60, 40);
    Show(other);
    Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(other->Engine()->GetSelectionMask(), nullptr);
    EXPECT_EQ(vm().StatusMessage(), "Nothing to reselect: no selection was kept at Deselect");

    Show(tab);
    Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(engine().GetSelectionMask(), nullptr);
    EXPECT_EQ(*engine().GetSelectionMask(), drawn);
    EXPECT_EQ(vm().StatusMessage(), "Reselected");
}

TEST_F(SelectionAcrossDocumentsUiTest, PasteInPlaceKeepsThePlaceOrCentresWhatWouldLieBesideTheCanvas) {
    EditDocument(engine(), [](Engine& e) {
        Layer& layer = *e.MutableDocument().ActiveLayerRef();
        for (size_t i = 0; i < layer.Pixels.size(); i += 4) layer.Pixels[i] = 200, layer.Pixels[i + 3] = 255;
        layer.MarkContentChanged();
    });
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Select);
    Drag(OnScreen(60, 40), OnScreen(110, 70));
    Settle();
    const std::optional<MaskBounds> bounds = engine().SelectionBounds();
    ASSERT_TRUE(bounds);
    const auto width = static_cast<uint32_t>(bounds->MaxX - bounds->MinX + 1);
    const auto height = static_cast<uint32_t>(bounds->MaxY - bounds->MinY + 1);
    Key(Qt::Key_C, Qt::ControlModifier);

    struct Case {
        uint32_t Width, Height;
        float X, Y;
    };
    const auto x = static_cast<float>(bounds->MinX), y = static_cast<float>(bounds->MinY);
    // As large as the source, or overlapping the place: the same place.
    // Wholly beside the place: centred, as far as the pasted block lets it.
    const Case cases[] = {{120, 80, x, y}, {100, 50, x, y}, {40, 30, 0, 0}, {width + 6, height + 4, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        const std::shared_ptr<DocumentViewModel> target = test::OpenEmptyTab(*runtime, c.Width, c.Height);
        Show(target);
        const Document& document = target->Engine()->Document();
        const size_t layers = document.Layers.size();
        Key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(document.Layers.size(), layers + 1) << vm().StatusMessage();
        const Layer& pasted = *document.ActiveLayerRef();
        EXPECT_EQ(pasted.Width, width);
        EXPECT_EQ(pasted.Height, height);
        EXPECT_EQ(pasted.OffsetX, c.X);
        EXPECT_EQ(pasted.OffsetY, c.Y);
        EXPECT_EQ(pasted.GetPixel(static_cast<int32_t>(c.X) + 1, static_cast<int32_t>(c.Y) + 1)[0], 200);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(document.Layers.size(), layers) << "undone as one step";
    }
}

}  // namespace
}  // namespace zamo
