// The canvas tools in the running window on a layered document: a drag of
// each, on a painted layer and on a layer of shapes, is undone and redone
// whole; the move tool takes the whole layer when no selection lies under
// the pointer, a text and a layer of shapes included, and the held move
// with Alt a copy of it; its arrow keys nudge the selected pixels or the
// layer, and linked layers of every kind move along, as the layers of a
// moved group do.
#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/LayeredDocument.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class CanvasToolsUndoTest : public test::KeyedRuntimeCanvasTest {
protected:
    // A fresh tab of the layered document, its canvas the one the test's
    // drags go to, with the layer chosen in the layers panel.
    test::LayeredDocument OpenLayered(std::shared_ptr<DocumentViewModel>& document) {
        document = test::OpenEmptyTab(*runtime, 120, 80);
        canvas = test::CanvasOf(*runtime, *document);
        EXPECT_NE(canvas, nullptr);
        return test::LayeredDocument::Make(MutableEngine(document->Engine()));
    }
    void Choose(const std::shared_ptr<DocumentViewModel>& document, uint64_t layer) {
        MutableEngine(document->Engine()).LayerList().SetActiveLayer(layer);
        document->Engine()->RefreshComposite();
        LayersViewModel& layers = vm().Features().LayersFeature();
        layers.RefreshLayers();
        layers.SelectLayerRow(layers.BuildRowIndexMap().at(layer));
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void Command(const char* name) {
        vm().FindCommand(name)->Execute({});
        Settle();
    }
};

TEST_F(CanvasToolsUndoTest, EveryToolsDragIsUndoneAndRedoneWhole) {
    const ToolKind tools[] = {ToolKind::Brush,
                              ToolKind::Eraser,
                              ToolKind::Spray,
                              ToolKind::FloodFill,
                              ToolKind::Gradient,
                              ToolKind::Line,
                              ToolKind::Rectangle,
                              ToolKind::Ellipse,
                              ToolKind::Polygon,
                              ToolKind::Star,
                              ToolKind::Recolor,
                              ToolKind::VectorArrow,
                              ToolKind::VectorStar,
                              ToolKind::VectorPolygon,
                              ToolKind::VectorRhombus,
                              ToolKind::VectorCylinder,
                              ToolKind::VectorHeart,
                              ToolKind::VectorBubble,
                              ToolKind::VectorGear,
                              ToolKind::VectorCross,
                              ToolKind::VectorCrescent,
                              ToolKind::VectorBolt,
                              ToolKind::VectorArrow4,
                              ToolKind::Move,
                              ToolKind::Transform,
                              ToolKind::Crop,
                              ToolKind::Pen,
                              ToolKind::OrthogonalConnector,
                              ToolKind::FlowchartProcess,
                              ToolKind::CustomShape};
    int changed = 0;
    for (const bool onShapes : {false, true})
        for (const ToolKind tool : tools) {
            SCOPED_TRACE(std::to_string(static_cast<int>(tool)) + (onShapes ? " on shapes" : " on paint"));
            std::shared_ptr<DocumentViewModel> document;
            const test::LayeredDocument made = OpenLayered(document);
            Engine& e = MutableEngine(document->Engine());
            Choose(document, onShapes ? made.Shapes : made.Paint);
            vm().Features().ToolsFeature().SetCurrentTool(tool);
            FocusCanvas();
            const test::SeenDocument before = test::SeenDocument::Of(e);
            const int32_t at = e.GetDocument().History.Current();
            Drag(OnScreen(40, 30), OnScreen(70, 55));
            QCoreApplication::processEvents();
            // Enter accepts what a tool leaves open (a shape, a crop).
            QTest::keyClick(canvas, Qt::Key_Return);
            Settle();
            e.History().CommitPendingStrokeHistory();
            const test::SeenDocument after = test::SeenDocument::Of(e);
            const int32_t steps = e.GetDocument().History.Current() - at;
            if (after == before) continue;
            ++changed;
            ASSERT_GE(steps, 1) << "a change without a history step";
            for (int32_t k = 0; k < steps; ++k) Command("UndoCommand");
            EXPECT_TRUE(test::SeenDocument::Of(e) == before) << "undo";
            for (int32_t k = 0; k < steps; ++k) Command("RedoCommand");
            EXPECT_TRUE(test::SeenDocument::Of(e) == after) << "redo";
        }
    // The paint tools leave a layer of shapes alone, the shape tools draw on
    // both, and the move, transform and crop tools act on both.
    EXPECT_GE(changed, 40);
}

TEST_F(CanvasToolsUndoTest, TheMoveToolTakesTheWholeLayerWithNoSelectionUnderThePointer) {
    std::shared_ptr<DocumentViewModel> document;
    const test::LayeredDocument made = OpenLayered(document);
    Engine& e = MutableEngine(document->Engine());
    const uint64_t text = test::LayeredDocument::AddText(e);
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    struct Case {
        const char* Name;
        uint64_t Layer;
    } cases[] = {{"painted", made.Paint}, {"shapes", made.Shapes}, {"text", text}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Choose(document, c.Layer);
        FocusCanvas();
        // Where the layer's pixels start: a text's layout places them too.
        const auto place = [&] {
            const Layer& layer = *e.GetDocument().GetLayerById(c.Layer);
            const auto* text = std::get_if<TextData>(&layer.Data);
            return layer.OffsetX + (text ? text->OffsetX : 0);
        };
        const float from = place();
        const test::SeenDocument before = test::SeenDocument::Of(e);
        const int32_t entries = e.GetDocument().History.EntryCount();
        Drag(OnScreen(40, 35), OnScreen(50, 41));
        Settle();
        ASSERT_EQ(e.GetDocument().History.EntryCount(), entries + 1) << vm().StatusMessage();
        EXPECT_EQ(e.GetDocument().History.EntryDescription(entries), "Move Layer");
        const test::SeenDocument moved = test::SeenDocument::Of(e);
        EXPECT_NE(moved.Composite, before.Composite);
        const Layer& layer = *e.GetDocument().GetLayerById(c.Layer);
        if (const auto* shapes = std::get_if<VectorData>(&layer.Data)) {
            // The shapes moved, and the layer kept its place.
            EXPECT_EQ(layer.OffsetX, 0);
            EXPECT_NEAR(ShapeBase(shapes->Shapes.at(0)).X1, 6 + 10, 0.5f);
        } else {
            EXPECT_NEAR(place() - from, 10, 0.5f);
        }
        if (const auto* text = std::get_if<TextData>(&layer.Data)) {
            EXPECT_NEAR(text->X, 38 + 10, 0.5f) << "the anchor moved, so a later layout keeps the place";
        }
        Command("UndoCommand");
        EXPECT_TRUE(test::SeenDocument::Of(e) == before) << "undo";
        Command("RedoCommand");
        EXPECT_TRUE(test::SeenDocument::Of(e) == moved) << "redo";
    }

    // Held Ctrl with Alt, over another tool, moves a copy of the layer made
    // first, and the layer stays.
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    Choose(document, made.Paint);
    FocusCanvas();
    const size_t layers = e.GetDocument().Layers.size();
    const float paintX = e.GetDocument().GetLayerById(made.Paint)->OffsetX;
    const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::AltModifier;
    QTest::mousePress(canvas, Qt::LeftButton, held, OnScreen(40, 35));
    QMouseEvent move(QEvent::MouseMove, QPointF(OnScreen(50, 41)), canvas->mapToGlobal(QPointF(OnScreen(40, 35))),
                     Qt::NoButton, Qt::LeftButton, held);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, held, OnScreen(50, 41));
    Settle();
    ASSERT_EQ(e.GetDocument().Layers.size(), layers + 1);
    EXPECT_EQ(e.GetDocument().GetLayerById(made.Paint)->OffsetX, paintX) << "the layer stays";
    const Layer& copy = *e.GetDocument().ActiveLayerRef();
    EXPECT_NE(copy.Id, made.Paint);
    EXPECT_NEAR(copy.OffsetX - paintX, 10, 0.5f) << "its copy moved";
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);

    // A locked position keeps the layer where it is, and says why.
    Choose(document, made.Paint);
    e.Masks().SetLayerLockFlags(made.Paint, LayerLockFlags::Position);
    const int32_t entries = e.GetDocument().History.EntryCount();
    Drag(OnScreen(40, 35), OnScreen(50, 41));
    Settle();
    EXPECT_EQ(e.GetDocument().History.EntryCount(), entries);
    EXPECT_EQ(vm().StatusMessage(), "Move Tool: Active layer is not editable.");
}

TEST_F(CanvasToolsUndoTest, TheMoveToolsArrowKeysNudgeAndLinkedLayersOfEveryKindMoveAlong) {
    std::shared_ptr<DocumentViewModel> document;
    const test::LayeredDocument made = OpenLayered(document);
    Engine& e = MutableEngine(document->Engine());
    const uint64_t text = test::LayeredDocument::AddText(e, "Linked", 50);
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    Choose(document, made.Paint);
    FocusCanvas();
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(canvas, key, modifiers);
        Settle();
    };
    const auto paint = [&] { return e.GetDocument().GetLayerById(made.Paint); };
    // A selection: its pixels move and the layer stays.
    e.Selection().CreateSelectionRect(56, 30, 60, 34, SelectionMode::Replace);
    const Rgba green = paint()->GetPixel(56, 30);
    ASSERT_NE(paint()->GetPixel(66, 30), green);
    int32_t entries = e.GetDocument().History.EntryCount();
    press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(paint()->OffsetX, 0);
    EXPECT_EQ(e.GetDocument().History.EntryCount(), entries + 1) << vm().StatusMessage();
    EXPECT_EQ(paint()->GetPixel(66, 30), green) << "the selected pixels went ten to the right";
    EXPECT_NE(paint()->GetPixel(56, 30), green) << "and left their place";
    e.Selection().ClearSelection();

    // No selection: the layer moves, a step each.
    entries = e.GetDocument().History.EntryCount();
    press(Qt::Key_Right);
    press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(paint()->OffsetX, 1);
    EXPECT_EQ(paint()->OffsetY, 10);
    ASSERT_EQ(e.GetDocument().History.EntryCount(), entries + 2) << vm().StatusMessage();
    EXPECT_EQ(e.GetDocument().History.EntryDescription(entries + 1), "Move Layer");

    // Linked with the shapes and the text, all three move as one step; the
    // shapes and the text by their content, which a later drawing keeps.
    const uint64_t ids[] = {made.Paint, made.Shapes, text};
    ASSERT_TRUE(e.LayerList().LinkLayers(ids));
    Choose(document, made.Paint);
    FocusCanvas();
    const test::SeenDocument before = test::SeenDocument::Of(e);
    entries = e.GetDocument().History.EntryCount();
    press(Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(e.GetDocument().History.EntryCount(), entries + 1) << vm().StatusMessage();
    EXPECT_EQ(e.GetDocument().History.EntryDescription(entries), "Move Layer");
    EXPECT_EQ(paint()->OffsetX, -9);
    const Layer& shapes = *e.GetDocument().GetLayerById(made.Shapes);
    EXPECT_EQ(shapes.OffsetX, 0);
    EXPECT_NEAR(ShapeBase(std::get<VectorData>(shapes.Data).Shapes.at(0)).X1, 6 - 10, 0.01f);
    EXPECT_NEAR(std::get<TextData>(e.GetDocument().GetLayerById(text)->Data).X, 38 - 10, 0.5f);
    const test::SeenDocument moved = test::SeenDocument::Of(e);
    Command("UndoCommand");
    EXPECT_TRUE(test::SeenDocument::Of(e) == before) << "undo";
    Command("RedoCommand");
    EXPECT_TRUE(test::SeenDocument::Of(e) == moved) << "redo";
    EngineTestAccess::RedrawVectorLayer(e, made.Shapes);
    document->Engine()->RefreshComposite();
    EXPECT_TRUE(test::SeenDocument::Of(e) == moved) << "the shapes drawn again stay where they went";

    // A drag shows the linked layers going along, and Escape puts them back.
    entries = e.GetDocument().History.EntryCount();
    const float textX = e.GetDocument().GetLayerById(text)->OffsetX;
    QTest::mousePress(canvas, Qt::LeftButton, {}, OnScreen(40, 35));
    QMouseEvent drag(QEvent::MouseMove, QPointF(OnScreen(50, 41)), canvas->mapToGlobal(QPointF(OnScreen(40, 35))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &drag);
    Settle();
    EXPECT_NEAR(e.GetDocument().GetLayerById(made.Shapes)->OffsetX, 10, 0.5f);
    EXPECT_NEAR(e.GetDocument().GetLayerById(text)->OffsetX - textX, 10, 0.5f);
    QTest::keyClick(canvas, Qt::Key_Escape);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, OnScreen(50, 41));
    Settle();
    EXPECT_EQ(e.GetDocument().History.EntryCount(), entries);
    EXPECT_TRUE(test::SeenDocument::Of(e) == moved) << "Escape";
}

// Outside the SVG edit mode Ctrl+G groups the chosen layers and
// Ctrl+Shift+G dissolves the chosen group, from the canvas.
TEST_F(CanvasToolsUndoTest, TheGroupKeysGroupTheChosenLayersAndDissolveAGroup) {
    std::shared_ptr<DocumentViewModel> document;
    const test::LayeredDocument made = OpenLayered(document);
    Engine& e = MutableEngine(document->Engine());
    Choose(document, made.Paint);
    LayersViewModel& layers = vm().Features().LayersFeature();
    layers.ToggleLayerInSelection(layers.BuildRowIndexMap().at(made.Shapes));
    FocusCanvas();
    const test::SeenDocument before = test::SeenDocument::Of(e);
    QTest::keyClick(canvas, Qt::Key_G, Qt::ControlModifier);
    Settle();
    const Layer* group = e.GetDocument().ActiveLayerRef();
    ASSERT_TRUE(group && group->Type == LayerType::Group) << vm().StatusMessage();
    const uint64_t groupId = group->Id;
    EXPECT_EQ(e.GetDocument().GetLayerById(made.Paint)->ParentId, groupId);
    EXPECT_EQ(e.GetDocument().GetLayerById(made.Shapes)->ParentId, groupId);
    EXPECT_EQ(test::SeenDocument::Of(e).Composite, before.Composite) << "a plain group shows the same";
    FocusCanvas();
    QTest::keyClick(canvas, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_FALSE(e.GetDocument().GetLayerById(groupId)) << vm().StatusMessage();
    EXPECT_TRUE(test::SeenDocument::Of(e) == before);
}

// The move tool on a group moves every layer in it as one step, a drag and
// an arrow key alike, also with a selection (a group's pixels cannot be
// lifted); a layer in it whose position is locked stays.
TEST_F(CanvasToolsUndoTest, TheMoveToolMovesAGroupWithEveryLayerInIt) {
    std::shared_ptr<DocumentViewModel> document;
    const test::LayeredDocument made = OpenLayered(document);
    Engine& e = MutableEngine(document->Engine());
    const uint64_t text = test::LayeredDocument::AddText(e, "Grouped", 50);
    Choose(document, made.Paint);
    LayersViewModel& layers = vm().Features().LayersFeature();
    layers.ToggleLayerInSelection(layers.BuildRowIndexMap().at(made.Shapes));
    layers.ToggleLayerInSelection(layers.BuildRowIndexMap().at(text));
    Command("GroupLayersCommand");
    const Layer* group = e.GetDocument().ActiveLayerRef();
    ASSERT_TRUE(group && group->IsGroup) << vm().StatusMessage();
    const uint64_t groupId = group->Id;
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    Choose(document, groupId);
    FocusCanvas();
    const auto layer = [&](uint64_t id) { return e.GetDocument().GetLayerById(id); };
    const auto shapeX = [&] { return ShapeBase(std::get<VectorData>(layer(made.Shapes)->Data).Shapes.at(0)).X1; };
    const auto textX = [&] { return std::get<TextData>(layer(text)->Data).X; };
    const float paintX = layer(made.Paint)->OffsetX, shapesX = shapeX(), anchorX = textX();

    const test::SeenDocument before = test::SeenDocument::Of(e);
    int32_t entries = e.GetDocument().History.EntryCount();
    Drag(OnScreen(40, 35), OnScreen(50, 41));
    Settle();
    ASSERT_EQ(e.GetDocument().History.EntryCount(), entries + 1) << vm().StatusMessage();
    EXPECT_EQ(e.GetDocument().History.EntryDescription(entries), "Move Layer");
    EXPECT_NEAR(layer(made.Paint)->OffsetX - paintX, 10, 0.5f);
    EXPECT_NEAR(shapeX() - shapesX, 10, 0.5f);
    EXPECT_NEAR(textX() - anchorX, 10, 0.5f);
    const test::SeenDocument moved = test::SeenDocument::Of(e);
    EXPECT_NE(moved.Composite, before.Composite);
    Command("UndoCommand");
    EXPECT_TRUE(test::SeenDocument::Of(e) == before) << "undo";
    Command("RedoCommand");
    EXPECT_TRUE(test::SeenDocument::Of(e) == moved) << "redo";

    // With a selection an arrow key moves the group too; the locked layer
    // in it stays where it is.
    e.Masks().SetLayerLockFlags(made.Paint, LayerLockFlags::Position);
    e.Selection().CreateSelectionRect(56, 30, 60, 34, SelectionMode::Replace);
    Choose(document, groupId);
    FocusCanvas();
    entries = e.GetDocument().History.EntryCount();
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
    Settle();
    ASSERT_EQ(e.GetDocument().History.EntryCount(), entries + 1) << vm().StatusMessage();
    EXPECT_NEAR(layer(made.Paint)->OffsetX - paintX, 10, 0.5f) << "locked";
    EXPECT_NEAR(shapeX() - shapesX, 20, 0.5f);
    EXPECT_NEAR(textX() - anchorX, 20, 0.5f);
}

}  // namespace
}  // namespace zamo
