/*
 * Follows one custom shape through the whole shell: a rectangle in a document is selected, defined
 * as a template, written to a file, offered to the tool, drawn, and loaded again by a second view
 * model. The inspector makes the template, the custom-shapes feature stores it and signals the
 * change, and the tool settings hand it to the drawing code. The steps build on each other, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include "shell/canvas/ShapeConstruction.h"
#include "shell/tools/CustomShapeLibraryStorage.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

class CustomShapeDefinitionTest : public test::ToolsViewModelTest {
protected:
    // Both view models open this one path, which is all that carries the template from the first
    // to the second.
    fs::path StorePath() const { return folder_.Path() / "custom-shapes.json"; }
    test::TempFolder folder_;
};

// The selected shape becomes a template of the user's: stored, offered to the
// custom-shape tool (which draws its markup in the dragged box) and there
// again after a restart.
TEST_F(CustomShapeDefinitionTest, TheSelectedShapeBecomesATemplateTheToolDrawsAndARestartKeeps) {
    auto vm = MakeViewModel();
    // Storage is attached before anything is defined, so that the new template reaches the file.
    vm->Features().CustomShapesFeature().SetCustomShapeStorage(
        std::make_unique<CustomShapeLibraryStorage>(StorePath()));
    int changes = 0;
    const ScopedSubscription counting(vm->Features().CustomShapesFeature().CustomShapesChanged, [&] { ++changes; });
    auto engine = OpenDocument(*vm, 60, 40);
    engine->AddVectorLayer("Shapes");
    RectShape plate;
    // The name has spaces around it, and two edges lie between whole pixels, for the label and
    // bounds checks below.
    plate.Name = "  Plate ", plate.X1 = 10.5f, plate.Y1 = 10, plate.X2 = 30, plate.Y2 = 19.25f;
    engine->AddVectorShape(plate);

    // The shape has been added but no selection reported to the inspector, so the command only
    // sets a message and stores nothing.
    vm->Features().ShapeInspectorFeature().DefineCustomShapeCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Select a vector shape to define a custom shape");
    EXPECT_TRUE(vm->Features().CustomShapesFeature().CustomShapes().CustomTemplates().empty());

    vm->Features().ShapeInspectorFeature().VectorShapeSelectionChanged(0);
    vm->Features().ShapeInspectorFeature().DefineCustomShapeCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Defined custom shape 'Plate'");
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(vm->Features().CustomShapesFeature().CustomShapes().CustomTemplates().size(), 1u);
    // A copy, because it is compared with the restarted library at the end.
    const vector::CustomShapeTemplate made = vm->Features().CustomShapesFeature().CustomShapes().CustomTemplates()[0];
    EXPECT_EQ(made.Label, "Plate");
    EXPECT_TRUE(made.Kind.starts_with("custom-"));
    // The prefix "custom-" has 7 characters, and 32 more make the kind distinct.
    EXPECT_EQ(made.Kind.size(), 7u + 32u);
    // The outline is scaled to the shape's own bounds, so every coordinate runs from 0 to 1
    // wherever the plate lay.
    EXPECT_EQ(made.Svg, R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><path d=")"
                        R"(M 0.000,0.000 L 1.000,0.000 L 1.000,1.000 L 0.000,1.000 Z"/></svg>)");
    // The id is read from the shape as the document holds it. std::get throws if the active layer
    // or the shape is of another type.
    const auto& stored =
        std::get<RectShape>(std::get<VectorData>(engine->Engine().GetDocument().ActiveLayerRef()->Data).Shapes[0]);
    EXPECT_EQ(made.SourceId, stored.ShapeId.ToString());
    // Bounds are whole numbers that enclose the shape: 10.5 goes down to 10 and 19.25 up to 20.
    EXPECT_EQ(std::tuple(made.Left, made.Top, made.Right, made.Bottom), std::tuple(10, 10, 30, 20));
    // The tool is set to draw it.
    EXPECT_EQ(vm->Features().ToolsFeature().SelectedCustomShapeIndex(), ToolsViewModel::BuiltInShapeTemplateCount);
    const std::optional<vector::CustomShapeTemplate> offered =
        vm->Features().ToolSettingsFeature().CurrentCanvasToolOptions().CustomShape;
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->Kind, made.Kind);

    // Drawn in a box dragged up and to the left: the markup in the normalised
    // box, named by the label, in the tool's colours.
    ShapeStyle style;
    style.Color = {1, 2, 3, 255};
    style.FillColor = {9, 8, 7, 255};
    style.Stroke = 3;
    const std::optional<VectorShape> drawn =
        CreateShapeForTool(ToolKind::CustomShape, ShapeDrag{{40, 30, 20, 5}, 0}, style, &*offered);
    ASSERT_TRUE(drawn);
    const auto* svg = std::get_if<SvgShape>(&*drawn);
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->Kind, made.Kind);
    EXPECT_EQ(svg->Svg, made.Svg);
    EXPECT_EQ(svg->Name, "Plate");
    // The drag went from (40, 30) to (20, 5), so both axes are swapped to put the smaller value
    // first.
    EXPECT_EQ(std::tuple(svg->X1, svg->Y1, svg->X2, svg->Y2), std::tuple(20.0f, 5.0f, 40.0f, 30.0f));
    EXPECT_EQ(svg->Color, style.Color);
    EXPECT_EQ(svg->FillColor, style.FillColor);
    EXPECT_EQ(svg->Stroke, 3.0f);
    // Without a template the custom-shape tool has nothing to draw and returns no shape.
    EXPECT_FALSE(CreateShapeForTool(ToolKind::CustomShape, ShapeDrag{{0, 0, 5, 5}, 0}, style, nullptr));

    // A built-in is offered by its index as well.
    vm->Features().ToolsFeature().SelectCustomShapeToolCommand().Execute(std::string("1"));
    EXPECT_EQ(vm->Features().ToolSettingsFeature().CurrentCanvasToolOptions().CustomShape->Kind, "star");

    // The first view model is still alive, so the template must have been written when it was
    // defined and not on shutdown.
    auto restarted = MakeViewModel();
    restarted->Features().CustomShapesFeature().SetCustomShapeStorage(
        std::make_unique<CustomShapeLibraryStorage>(StorePath()));
    ASSERT_EQ(restarted->Features().CustomShapesFeature().CustomShapes().CustomTemplates().size(), 1u);
    EXPECT_EQ(restarted->Features().CustomShapesFeature().CustomShapes().CustomTemplates()[0], made);
}

}  // namespace
}  // namespace zamo
