// The custom-shape tool on a document's real canvas, and the one shape
// selection the canvas and the view model share.
#include <cmath>

#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "shell/canvas/VectorController.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/tools/CustomShapeLibraryStorage.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class DocumentCanvasShapesTest : public test::RuntimeCanvasTest {
protected:
    const std::vector<VectorShape>* Shapes() { return MutableEngine(engine()).Vectors().ActiveVectorShapes(); }
};

TEST_F(DocumentCanvasShapesTest, AUserTemplateIsDrawnAsItsMarkupAndItsSelectionIsShared) {
    vm().Features().CustomShapesFeature().SetCustomShapeStorage(nullptr);
    vector::CustomShapeTemplate leaf;
    leaf.Kind = "leaf-1";
    leaf.Label = "Leaf";
    leaf.Svg = R"(<svg viewBox="0 0 1 1"><path d="M 0,0 L 1,0 L 0.5,1 Z"/></svg>)";
    ASSERT_TRUE(vm().Features().CustomShapesFeature().AddCustomShapeTemplates(std::span(&leaf, 1)));
    vm().Features().ToolsFeature().SelectCustomShapeToolCommand().Execute(std::string("22"));
    QCoreApplication::processEvents();
    ASSERT_EQ(canvas->Controller().Tool(), ToolKind::CustomShape);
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
    ASSERT_EQ(Shapes()->size(), 2u);
    EXPECT_EQ(ShapeBase((*Shapes())[1]).Name, "Leaf copy");
    EXPECT_EQ(vm().Features().ShapeInspectorFeature().SelectedVectorShapeRowIndex(), 1);
    EXPECT_EQ(canvas->Controller().Vector().SelectedShapeIndex(), 1);
}

}  // namespace
}  // namespace zamo
