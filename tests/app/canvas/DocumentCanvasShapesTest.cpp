// The custom-shape tool on a document's real canvas, and the one shape
// selection the canvas and the view model share.
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <QTest>

#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "shell/canvas/VectorController.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/tools/CustomShapeLibraryStorage.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Drives a document's real canvas with mouse and keys, then compares three places that must agree:
// the engine's shapes and history, the canvas controller's selected index, and the shape
// inspector's selection. Tests usually pick a tool, drag or click in document points turned into
// screen points by OnScreen, let queued events run, and then read the results. History is read
// just before the action under test, so that the difference counts that action alone. This first
// fixture works with the mouse and commands; the second one below adds keys.
class DocumentCanvasShapesTest : public test::RuntimeCanvasTest {
protected:
    // Hands out the pointer itself, so a test must check it for null before reading the shapes.
    const std::vector<VectorShape>* Shapes() { return MutableEngine(engine()).Vectors().ActiveVectorShapes(); }
};

TEST_F(DocumentCanvasShapesTest, AUserTemplateIsDrawnAsItsMarkupAndItsSelectionIsShared) {
    vm().Features().CustomShapesFeature().SetCustomShapeStorage(nullptr);
    vector::CustomShapeTemplate leaf;
    leaf.Kind = "leaf-1";
    leaf.Label = "Leaf";
    leaf.Svg = R"(<svg viewBox="0 0 1 1"><path d="M 0,0 L 1,0 L 0.5,1 Z"/></svg>)";
    // The span views the single local template as a list of one; the same local later serves as
    // the expected markup.
    ASSERT_TRUE(vm().Features().CustomShapesFeature().AddCustomShapeTemplates(std::span(&leaf, 1)));
    // What the command picks must be the template added above: the shape drawn below is checked
    // for the kind "leaf-1".
    vm().Features().ToolsFeature().SelectCustomShapeToolCommand().Execute(std::string("22"));
    QCoreApplication::processEvents();
    ASSERT_EQ(canvas->Controller().Tool(), ToolKind::CustomShape);
    // Read after the tool is chosen, so the one step expected below is the drag's alone.
    const int history = engine().HistoryLen();

    Drag(OnScreen(10, 10), OnScreen(50, 40));
    QCoreApplication::processEvents();
    ASSERT_NE(Shapes(), nullptr);
    ASSERT_EQ(Shapes()->size(), 1u);
    const auto* drawn = std::get_if<SvgShape>(&Shapes()->front());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->Kind, "leaf-1");
    EXPECT_EQ(drawn->Svg, leaf.Svg);
    EXPECT_EQ(drawn->Name, "Leaf");
    // OnScreen gives whole screen pixels, so a corner may come back slightly off the document
    // point asked for; one pixel of tolerance covers that.
    EXPECT_NEAR(drawn->X1, 10, 1.0f);
    EXPECT_NEAR(drawn->Y2, 40, 1.0f);
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    // The canvas selected the new shape, and the view model knows it.
    EXPECT_EQ(canvas->Controller().Vector().SelectedShapeIndex(), 0);
    EXPECT_EQ(vm().Features().ShapeInspectorFeature().SelectedVectorShapeRowIndex(), 0);
    ASSERT_NE(vm().Features().ShapeInspectorFeature().SelectedVectorShape(), nullptr);

    // What a command selects, the canvas shows.
    vm().Features().ShapeInspectorFeature().DuplicateWithOffsetCommand().Execute({});
    QCoreApplication::processEvents();
    // The shapes are fetched afresh: adding one can move the vector's storage, so "drawn" must not
    // be used from here on.
    ASSERT_EQ(Shapes()->size(), 2u);
    EXPECT_EQ(ShapeBase((*Shapes())[1]).Name, "Leaf copy");
    // The copy is appended, so it has index 1, and the selection moves to it from the original at
    // 0.
    EXPECT_EQ(vm().Features().ShapeInspectorFeature().SelectedVectorShapeRowIndex(), 1);
    EXPECT_EQ(canvas->Controller().Vector().SelectedShapeIndex(), 1);
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// Keys on the real window's canvas with the vector-select tool.
class DocumentCanvasShapeKeysTest : public test::KeyedRuntimeCanvasTest {
protected:
    // Dereferences without a null check: call it only while the active layer holds vector shapes.
    const std::vector<VectorShape>& Shapes() { return *MutableEngine(engine()).Vectors().ActiveVectorShapes(); }
    void Tool(const char* name) {
        vm().Features().ToolsFeature().SelectToolCommand().Execute(std::string(name));
        QCoreApplication::processEvents();
    }
    void Click(float x, float y) { QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(x, y)); }
    // The index within the active layer's shapes, or -1 when nothing is selected.
    int32_t Selected() { return canvas->Controller().Vector().SelectedShapeIndex(); }
};

TEST_F(DocumentCanvasShapeKeysTest, DeleteAndBackspaceDeleteTheSelectedShapeAsOneStep) {
    FocusCanvas();
    Tool("Rectangle");
    Drag(OnScreen(10, 10), OnScreen(40, 40));
    Tool("Ellipse");
    Drag(OnScreen(60, 20), OnScreen(100, 60));
    ASSERT_EQ(Shapes().size(), 2u);
    Tool("VectorSelect");
    // Both keys run on the same two shapes: the undo that ends the first round restores the state
    // the second one starts from.
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(key);
        // The middle of the ellipse dragged from (60, 20) to (100, 60), well clear of the
        // rectangle, which ends at 40.
        Click(80, 40);
        ASSERT_EQ(Selected(), 1);
        // Undo leaves the undone entry in the length. If Delete takes it from 5 to 6, it is still
        // 6 after the undo, and Backspace ends at 6 too.
        const int history = engine().HistoryLen();
        QTest::keyClick(canvas, key);
        QCoreApplication::processEvents();
        ASSERT_EQ(Shapes().size(), 1u);
        EXPECT_TRUE(std::holds_alternative<RectShape>(Shapes().front()));
        // The second round's entry takes the place of the undone one.
        EXPECT_EQ(engine().HistoryLen(), key == Qt::Key_Delete ? history + 1 : history);
        EXPECT_EQ(Selected(), -1);
        EXPECT_EQ(vm().Features().ShapeInspectorFeature().SelectedVectorShape(), nullptr);
        // Nothing selected: the key deletes nothing more.
        QTest::keyClick(canvas, key);
        EXPECT_EQ(Shapes().size(), 1u);
        // One undo brings the ellipse back.
        engine().Undo();
        QCoreApplication::processEvents();
        ASSERT_EQ(Shapes().size(), 2u);
        // The ellipse must return to index 1, not just to the layer, as the next round expects its
        // click to select that index.
        EXPECT_TRUE(std::holds_alternative<CircleShape>(Shapes()[1]));
    }
}

TEST_F(DocumentCanvasShapeKeysTest, APaintedShapeOnTheLayerItAddsIsOneStepThatOneUndoTakesBack) {
    FocusCanvas();
    Tool("Rectangle");
    Drag(OnScreen(10, 10), OnScreen(40, 40));
    ASSERT_EQ(engine().Document().Layers.size(), 2u);
    // Painted shapes cannot go onto the vector layer: they get a layer of their own.
    vm().Features().ToolSettingsFeature().SetShapeCreateMode(ShapeCreateMode::Raster);
    // The current position, not the length: undo moves the position back but keeps the entry for
    // redo.
    const int current = engine().HistoryCurrent();
    Drag(OnScreen(60, 20), OnScreen(100, 60));
    QCoreApplication::processEvents();
    ASSERT_EQ(engine().Document().Layers.size(), 3u);
    // A reference into the layer that the undo below removes, so it is read only before that.
    const Layer& painted = *engine().Document().Layers[2];
    EXPECT_EQ(painted.Name, "Symmetric Rectangle");
    // The middle of the dragged area is opaque, so the shape was filled with pixels and not only
    // outlined.
    EXPECT_EQ(painted.GetPixel(80, 40)[3], 255);
    EXPECT_EQ(engine().HistoryCurrent(), current + 1);

    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine().Document().Layers.size(), 2u);
    EXPECT_EQ(engine().HistoryCurrent(), current);
    // Shapes() reads the active layer, so this also needs the undo to make the vector layer active
    // again.
    ASSERT_EQ(Shapes().size(), 1u);
}

TEST_F(DocumentCanvasShapeKeysTest, DeletingAShapeOnALockedLayerSaysTheLayerIsLocked) {
    FocusCanvas();
    Tool("Rectangle");
    Drag(OnScreen(10, 10), OnScreen(40, 40));
    engine().SetLayerLocked(engine().ActiveLayerId(), true);
    Tool("VectorSelect");
    // The new shape stays selected when its layer is locked.
    ASSERT_EQ(Selected(), 0);
    // A copy, since Shapes() refers to the live vector and would otherwise be compared with
    // itself.
    const std::vector<VectorShape> before = Shapes();
    const int current = engine().HistoryCurrent();
    QTest::keyClick(canvas, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "The active layer is locked");
    EXPECT_EQ(Shapes(), before);
    EXPECT_EQ(engine().HistoryCurrent(), current);
}

// A shape drawn onto a hidden layer would not show: the tool refuses it as
// the brush does. On any other layer it gets a layer of its own, which shows.
TEST_F(DocumentCanvasShapeKeysTest, AShapeThatWouldGoOntoAHiddenLayerIsRefusedWithWhy) {
    FocusCanvas();
    Tool("Rectangle");
    Drag(OnScreen(10, 10), OnScreen(40, 40));
    // Layers are kept by id because the active layer changes with each case and the last case adds
    // one.
    const uint64_t background = engine().Document().Layers[0]->Id, shapes = engine().ActiveLayerId();
    engine().SetLayerVisible(background, false);
    engine().SetLayerVisible(shapes, false);
    struct Case {
        const char* Name;
        uint64_t Active;
        ShapeCreateMode Mode;
        bool Refused;
    };
    // The case that adds a visible layer comes last, so both refusals run with every layer hidden.
    for (const Case& c : {Case{"shape onto hidden shapes", shapes, ShapeCreateMode::Vector, true},
                          Case{"paint onto hidden pixels", background, ShapeCreateMode::Raster, true},
                          Case{"shape beside hidden pixels", background, ShapeCreateMode::Vector, false}}) {
        SCOPED_TRACE(c.Name);
        engine().SetActiveLayer(c.Active);
        vm().Features().ToolSettingsFeature().SetShapeCreateMode(c.Mode);
        // Cleared so that a refusal left over from the case before cannot pass for this one's.
        vm().SetStatusMessage(std::string());
        const size_t layers = engine().Document().Layers.size();
        const int current = engine().HistoryCurrent();
        Drag(OnScreen(60, 20), OnScreen(100, 60));
        QCoreApplication::processEvents();
        if (c.Refused) {
            EXPECT_EQ(vm().StatusMessage(), "The active layer is hidden: show it to paint on it");
            EXPECT_EQ(engine().HistoryCurrent(), current);
            EXPECT_EQ(engine().Document().Layers.size(), layers);
        } else {
            ASSERT_EQ(engine().Document().Layers.size(), layers + 1);
            EXPECT_TRUE(engine().Document().Layers.back()->Visible);
            EXPECT_EQ(engine().HistoryCurrent(), current + 1);
        }
    }
    // Looked up by id, as the active layer is another one by now. Its single shape is the first
    // rectangle: neither the refused drag nor the one that made a new layer added to it.
    EXPECT_EQ(std::get<VectorData>(engine().Document().GetLayerById(shapes)->Data).Shapes.size(), 1u);
}

TEST_F(DocumentCanvasShapeKeysTest, EscapeLetsTheSelectedShapeGoAndChangesNothing) {
    FocusCanvas();
    Tool("Rectangle");
    Drag(OnScreen(10, 10), OnScreen(40, 40));
    Tool("VectorSelect");
    Click(25, 25);
    ASSERT_EQ(Selected(), 0);
    ASSERT_NE(vm().Features().ShapeInspectorFeature().SelectedVectorShape(), nullptr);
    // Copied before the key, so a change made in place would show in the comparison.
    const std::vector<VectorShape> before = Shapes();
    const int history = engine().HistoryLen();

    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_EQ(Selected(), -1);
    EXPECT_EQ(vm().Features().ShapeInspectorFeature().SelectedVectorShape(), nullptr);
    EXPECT_FALSE(canvas->Controller().Vector().VectorSelectionOverlay());
    EXPECT_EQ(Shapes(), before);
    EXPECT_EQ(engine().HistoryLen(), history);
    // Let go, Delete has nothing to delete.
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(Shapes(), before);
}

TEST_F(DocumentCanvasShapeKeysTest, DeletingAFlowchartNodeLetsGoOfTheConnectorsAttachedToIt) {
    FocusCanvas();
    FlowchartNodeShape node;
    node.ShapeId = Guid::NewGuid();
    node.Kind = FlowchartNodeKind::Process;
    node.X1 = 10, node.Y1 = 10, node.X2 = 50, node.Y2 = 40;
    node.Stroke = 2;
    node.Color = {0, 0, 0, 255};
    ConnectorShape connector;
    connector.ShapeId = Guid::NewGuid();
    // Starts at the middle of the node's right edge: x is the node's X2, 50, and y is (10 + 40) /
    // 2 = 25. The other end is attached to nothing.
    connector.X1 = 50, connector.Y1 = 25, connector.X2 = 100, connector.Y2 = 60;
    connector.Stroke = 2;
    connector.Fill = false;
    connector.Color = {0, 0, 0, 255};
    connector.Source = ConnectorEndpoint{node.ShapeId, VectorPortKind::Right};
    // The node goes in first, so it has index 0 and the connector 1; the checks below rely on this
    // order.
    engine().AddVectorShape(node);
    engine().AddVectorShape(connector);
    ASSERT_EQ(Shapes().size(), 2u);
    Tool("VectorSelect");
    // The middle of the node, away from the connector, which begins at x 50.
    Click(30, 25);
    ASSERT_EQ(Selected(), 0);
    const int history = engine().HistoryLen();

    QTest::keyClick(canvas, Qt::Key_Delete);
    QCoreApplication::processEvents();
    ASSERT_EQ(Shapes().size(), 1u);
    const auto* left = std::get_if<ConnectorShape>(&Shapes().front());
    ASSERT_NE(left, nullptr);
    // The connector outlives its node, but must not keep the id of a shape that is gone.
    EXPECT_TRUE(left->Source.TargetShapeId.IsEmpty());
    // Removing the node and detaching the connector share one step, so a single undo restores both
    // the node and the link to it.
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    engine().Undo();
    ASSERT_EQ(Shapes().size(), 2u);
    EXPECT_EQ(std::get<ConnectorShape>(Shapes()[1]).Source.TargetShapeId, node.ShapeId);
}

}  // namespace
}  // namespace zamo
