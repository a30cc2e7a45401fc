/*
 * Drives the shape inspector against a real engine document and checks both sides: what the
 * inspector shows and what the vector layer and its history hold. Selecting a shape loads its
 * values without editing, while a setter called with a fitting shape selected writes to that shape
 * as one history step. The fixture builds a layer of four shapes whose positions, 0 to 3, the
 * tests use as indexes. Reordering, accept, cancel and detach are reached as commands by name, and
 * palette changes arrive through the colours view model. Tests that count history take the number
 * after selecting and before editing.
 */
#include <variant>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class MainViewModelShapeInspectorTest : public test::ToolsViewModelTest {
protected:
    // A diagram layer: a hexagon, a five-point star, a connector and a free
    // path, in that order.
    void SetUp() override {
        vm_ = MakeViewModel();
        engine_ = OpenDocument(*vm_, 120, 80);
        engine_->AddVectorLayer("Diagram");
        // Sides is left unset, so the 6 that the tests expect is the shape's default. The colours,
        // hardness and label are set to values that can be told apart once they are loaded.
        PolygonShape hexagon;
        hexagon.Name = "Hex", hexagon.X1 = 10, hexagon.Y1 = 10, hexagon.X2 = 40, hexagon.Y2 = 30;
        hexagon.Stroke = 3, hexagon.Color = {255, 0, 0, 255}, hexagon.FillColor = {0, 0, 255, 128};
        hexagon.Hardness = 0.25f, hexagon.Label.Text = "start";
        engine_->AddVectorShape(hexagon);
        // The star has no name and no colour, which gives the tests a generated row label and an
        // all-zero colour that must stay untouched.
        StarShape star;
        star.X1 = 50, star.Y1 = 10, star.X2 = 70, star.Y2 = 30;
        engine_->AddVectorShape(star);
        ConnectorShape link;
        link.Name = "Link", link.X1 = 40, link.Y1 = 20, link.X2 = 50, link.Y2 = 20;
        link.Routing = ConnectorRoutingKind::Smooth, link.TargetMarker = ConnectorMarkerKind::Diamond;
        engine_->AddVectorShape(link);
        FreePathShape path;
        path.X1 = 5, path.Y1 = 50, path.X2 = 30, path.Y2 = 70;
        engine_->AddVectorShape(path);
        ASSERT_EQ(Shapes().size(), 4u);
    }

    // Looks up the active layer on each call and returns a reference into the live document. Copy
    // the result to compare before and after an edit. It needs an active vector layer: std::get
    // throws for another kind of layer data, so do not call it after switching to the raster
    // layer.
    const std::vector<VectorShape>& Shapes() const {
        const Document& doc = engine_->Engine().GetDocument();
        return std::get<VectorData>(doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)]->Data).Shapes;
    }
    const VectorShapeBase& Base(size_t i) const { return ShapeBase(Shapes()[i]); }
    // This is the current position in the history, so it also tells how many undo steps lead back
    // to an earlier reading.
    int32_t HistoryEntries() const { return engine_->Engine().GetDocument().History.Current(); }

    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
};

TEST_F(MainViewModelShapeInspectorTest, SelectingAShapeLoadsItsValuesWithoutChangingIt) {
    const int32_t before = HistoryEntries();
    // A copy, not a reference, since comparing the live list with itself would pass whatever
    // happened.
    const std::vector<VectorShape> drawn = Shapes();
    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{0});

    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedVectorShapeIndex(), 0);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedVectorShapeName(), "Hex");
    EXPECT_TRUE(vm_->Features().ShapeInspectorFeature().IsPolygonShapeSelected());
    EXPECT_FALSE(vm_->Features().ShapeInspectorFeature().IsStarShapeSelected());
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedShapeSides(), 6);
    EXPECT_DOUBLE_EQ(vm_->Features().ToolsFeature().ShapeStrokeSize(), 3);
    // The packed value has alpha in its top byte, then red, green and blue: {255, 0, 0, 255}
    // becomes 0xFFFF0000. The fill's alpha of 128 is 0x80, so {0, 0, 255, 128} becomes 0x800000FF.
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().ShapeStrokeColor(), 0xFFFF0000u);
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().ShapeFillColor(), 0x800000FFu);
    // The inspector shows hardness in percent: the shape's 0.25 reads as 25.
    EXPECT_DOUBLE_EQ(vm_->Features().ToolSettingsFeature().ShapeHardness(), 25);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().ShapeLabelText(), "start");
    EXPECT_DOUBLE_EQ(vm_->Features().ShapeInspectorFeature().SelectedShapeX2(), 40);
    EXPECT_DOUBLE_EQ(vm_->Features().ShapeInspectorFeature().SelectedShapeY2(), 30);
    ASSERT_EQ(vm_->Features().ShapeInspectorFeature().VectorShapes().size(), 4u);
    // An unnamed shape is numbered from one, so the star at index 1 is shown as #2.
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().VectorShapes()[1].Name, "Star #2");
    EXPECT_TRUE(vm_->Features().ShapeInspectorFeature().VectorShapes()[0].IsSelected);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedVectorShapeRowIndex(), 0);

    // Loading wrote nothing back: no edit, no history entry.
    EXPECT_EQ(HistoryEntries(), before);
    EXPECT_EQ(Shapes(), drawn);

    // The connector's routing and marker come with it.
    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{2});
    // Index 1 stands for Smooth routing and marker index 3 for Diamond, the two values the set-up
    // gave the connector.
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().ConnectorRoutingIndex(), 1);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().ConnectorTargetMarkerIndex(), 3);
    EXPECT_EQ(HistoryEntries(), before);

    // Nothing selected keeps the layer's rows, none of them selected.
    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{-1});
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedVectorShapeIndex(), -1);
    ASSERT_EQ(vm_->Features().ShapeInspectorFeature().VectorShapes().size(), 4u);
    for (const VectorShapeListItem& row : vm_->Features().ShapeInspectorFeature().VectorShapes()) {
        EXPECT_FALSE(row.IsSelected);
    }
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedVectorShapeRowIndex(), -1);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedVectorShapeName(), "");
}

TEST_F(MainViewModelShapeInspectorTest, EachEditIsOneUndoableChangeOfTheSelectedShape) {
    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{0});
    const int32_t before = HistoryEntries();
    // Kept by value so that the undo at the end can be compared with the whole shape and not just
    // the edited fields.
    const VectorShape original = Shapes()[0];

    vm_->Features().ShapeInspectorFeature().SetShapeStrokeColor(0xFF00FF00u);
    EXPECT_EQ(Base(0).Color, (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(HistoryEntries(), before + 1);
    // Only the selected shape changed.
    EXPECT_EQ(Base(1).Color, (Rgba{0, 0, 0, 0}));

    vm_->Features().ShapeInspectorFeature().SetShapeLabelText("begin");
    EXPECT_EQ(Base(0).Label.Text, "begin");
    EXPECT_EQ(HistoryEntries(), before + 2);

    // The count keeps what was typed; the shape gets at most 100 sides.
    vm_->Features().ShapeInspectorFeature().SetSelectedShapeSides(200);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedShapeSides(), 200);
    EXPECT_EQ(vm_->StatusMessage(), "Polygon sides: 200");
    EXPECT_EQ(std::get<PolygonShape>(Shapes()[0]).Sides, 100u);
    EXPECT_EQ(HistoryEntries(), before + 3);

    // The set-up gave X2 as 40, so 60 is a real change and adds the fourth step.
    vm_->Features().ShapeInspectorFeature().SetSelectedShapeX2(60);
    EXPECT_EQ(vm_->StatusMessage(), "Shape X2 updated");
    EXPECT_FLOAT_EQ(Base(0).X2, 60);
    EXPECT_EQ(HistoryEntries(), before + 4);

    // Undo takes back one edit at a time, and the inspector follows.
    engine_->Undo();
    EXPECT_FLOAT_EQ(Base(0).X2, 40);
    EXPECT_DOUBLE_EQ(vm_->Features().ShapeInspectorFeature().SelectedShapeX2(), 40);
    // Three steps are left after X2: the sides, the label and the stroke colour. Undoing them must
    // bring back the entire shape, and the inspector must reload from it without a new selection.
    for (int i = 0; i < 3; ++i) engine_->Undo();
    EXPECT_EQ(Shapes()[0], original);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().ShapeStrokeColor(), 0xFFFF0000u);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedShapeSides(), 6);
}

TEST_F(MainViewModelShapeInspectorTest, FieldsThatDoNotApplyToTheShapeChangeOnlyTheProperty) {
    // Each case names the shape to select, with -1 for none, and one edit. The lambdas capture
    // nothing so that they convert to plain function pointers, which is why the view model is
    // passed in.
    const struct {
        int32_t Shape;
        void (*Edit)(MainViewModel&);
    } cases[] = {
        // A free path has no box to type.
        {3, [](MainViewModel& vm) { vm.Features().ShapeInspectorFeature().SetSelectedShapeX1(1); }},
        // Nothing selected: every field is the next shape's setting only.
        {-1, [](MainViewModel& vm) { vm.Features().ShapeInspectorFeature().SetSelectedShapeSides(9); }},
        {-1, [](MainViewModel& vm) { vm.Features().ShapeInspectorFeature().SetShapeStrokeColor(0xFF123456u); }},
        {-1, [](MainViewModel& vm) { vm.Features().ShapeInspectorFeature().SetConnectorRoutingIndex(1); }},
        // The marker and routing belong to connectors.
        {0, [](MainViewModel& vm) { vm.Features().ShapeInspectorFeature().SetConnectorTargetMarkerIndex(0); }},
    };
    for (const auto& c : cases) {
        vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(c.Shape);
        // Taken after the selection and before the edit, so a difference can only come from the
        // edit. The cases share one document, and a stray change would stay in it for the later
        // ones.
        const std::vector<VectorShape> drawn = Shapes();
        const int32_t before = HistoryEntries();
        c.Edit(*vm_);
        EXPECT_EQ(Shapes(), drawn) << c.Shape;
        EXPECT_EQ(HistoryEntries(), before) << c.Shape;
    }
}

TEST_F(MainViewModelShapeInspectorTest, ConnectorMarkerAndRoutingFollowTheirIndexes) {
    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{2});
    // Reads the shape anew on each call, because an edit may replace the stored shape and a kept
    // reference would then be stale.
    const auto marker = [&] { return std::get<ConnectorShape>(Shapes()[2]).TargetMarker; };
    // Index 7 gives FilledArrow and is not refused. Diamond is what the set-up already gave the
    // connector, so it comes last, after another marker, and has to be set again to pass.
    const struct {
        int32_t Index;
        ConnectorMarkerKind Marker;
    } cases[] = {{0, ConnectorMarkerKind::None},
                 {1, ConnectorMarkerKind::OpenArrow},
                 {7, ConnectorMarkerKind::FilledArrow},
                 {3, ConnectorMarkerKind::Diamond}};
    for (const auto& c : cases) {
        vm_->Features().ShapeInspectorFeature().SetConnectorTargetMarkerIndex(c.Index);
        EXPECT_EQ(marker(), c.Marker) << c.Index;
    }
    // The connector starts as Smooth, so Orthogonal shows that the index was written through.
    vm_->Features().ShapeInspectorFeature().SetConnectorRoutingIndex(0);
    EXPECT_EQ(std::get<ConnectorShape>(Shapes()[2]).Routing, ConnectorRoutingKind::Orthogonal);

    // Connectable belongs to the layer and not to a shape, so the result is asked of the engine by
    // the active layer's id.
    vm_->Features().ShapeInspectorFeature().SetLayerConnectable(true);
    EXPECT_TRUE(
        MutableEngine(engine_).Vectors().GetLayerConnectable(MutableEngine(engine_).LayerList().ActiveLayerId()));

    // A locked layer keeps its connectors as they are.
    const Document& doc = engine_->Engine().GetDocument();
    // The lock is set straight on the document. Routing index 1 would mean Smooth, so finding
    // Orthogonal afterwards shows that the lock held the edit back.
    MutableEngine(engine_).MutableDocument().Layers[static_cast<size_t>(doc.ActiveLayerIndex)]->Locked = true;
    vm_->Features().ShapeInspectorFeature().SetConnectorRoutingIndex(1);
    EXPECT_EQ(std::get<ConnectorShape>(Shapes()[2]).Routing, ConnectorRoutingKind::Orthogonal);
}

TEST_F(MainViewModelShapeInspectorTest, TheShapeRowsSelectAndALayerChangeForgetsTheShape) {
    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{0});
    // Choosing a row must do the same as the selection command: the star becomes the selected
    // shape and its point count is loaded.
    vm_->Features().ShapeInspectorFeature().SetSelectedVectorShapeRowIndex(1);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedVectorShapeIndex(), 1);
    EXPECT_TRUE(vm_->Features().ShapeInspectorFeature().IsStarShapeSelected());
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedShapeStarPoints(), 5);

    vm_->Features().ShapeInspectorFeature().SetSelectedShapeStarPoints(8);
    EXPECT_EQ(std::get<StarShape>(Shapes()[1]).Points, 8u);
    EXPECT_EQ(vm_->StatusMessage(), "Star points: 8");

    // Another layer row: the shape is no longer selected.
    const int32_t other = vm_->Features().LayersFeature().SelectedLayerIndex() == 0 ? 1 : 0;
    vm_->Features().LayersFeature().SetSelectedLayerIndex(other);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedVectorShapeIndex(), -1);
    EXPECT_FALSE(vm_->Features().ShapeInspectorFeature().IsStarShapeSelected());
    EXPECT_TRUE(vm_->Features().ShapeInspectorFeature().VectorShapes().empty());
}

TEST_F(MainViewModelShapeInspectorTest, RowsAreLabelledByNameOrKindAndRowNumber) {
    // These shapes go straight to the label function and never enter the document. A label is the
    // shape's name if it has one, otherwise its kind followed by the index plus one.
    std::vector<VectorShape> shapes{RectShape{}, CircleShape{}, Arrow4Shape{}};
    SvgShape arrow;
    // An SVG shape of a known kind gets the same wording as the built-in shape, "4-way Arrow",
    // while an unknown kind such as "blob" is shown as it stands.
    arrow.Kind = "arrow4";
    SvgShape odd;
    odd.Kind = "blob";
    FreePathShape path;
    // The number of points is part of a free path's label: 24 points at index 5 give "Path (24
    // pts) #6".
    path.Pts.resize(24);
    RectShape named;
    // A named shape gets no number, so the row at index 6 reads just "Door".
    named.Name = "Door";
    for (const VectorShape& shape : {VectorShape(arrow), VectorShape(odd), VectorShape(path), VectorShape(named)})
        shapes.push_back(shape);
    // An unnamed connector falls back to its type name, which gives "ConnectorShape #8" at index
    // 7.
    shapes.push_back(ConnectorShape{});
    const char* expected[] = {"Rect #1", "Circle #2",        "4-way Arrow #3", "4-way Arrow #4",
                              "blob #5", "Path (24 pts) #6", "Door",           "ConnectorShape #8"};
    for (size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(VectorShapeRowLabel(shapes[i], i), expected[i]) << i;
    }
    // The rows follow the active layer without a selection.
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().VectorShapes().size(), 4u);
    // Adding through the engine must refresh the rows without a call to the inspector; the new
    // rectangle at index 4 becomes "Rect #5".
    engine_->AddVectorShape(RectShape{});
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().VectorShapes().size(), 5u);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().VectorShapes()[4].Name, "Rect #5");
}

TEST_F(MainViewModelShapeInspectorTest, TheDrawOrderMovesTheSelectedShapeAndKeepsItSelected) {
    ShapeInspectorViewModel& inspector = vm_->Features().ShapeInspectorFeature();
    // The direction is passed as text, as a menu entry would pass it. The looked-up command is
    // dereferenced at once, so its name must be registered.
    const auto move = [&](const char* how) { vm_->FindCommand("ReorderVectorShapeZOrderCommand")->Execute(how); };
    // No selection: nothing happens, nothing is said.
    vm_->SetStatusMessage("");
    move("ToFront");
    EXPECT_EQ(vm_->StatusMessage(), "");

    inspector.VectorShapeSelectionChangedCommand().Execute(int32_t{0});
    const int32_t before = HistoryEntries();
    // A number, an unknown word and an empty text are not directions, and none of them may add a
    // history step.
    for (const char* odd : {"7", "Sideways", ""}) move(odd);
    EXPECT_EQ(HistoryEntries(), before);
    // Index 0 is the back of the draw order, so Hex cannot go further backward; the user is told
    // so.
    move("Backward");
    EXPECT_EQ(vm_->StatusMessage(), "Shape is already at that end of the draw order");
    // Lower case works as well as "ToFront". Hex goes from index 0 to 3 and the other three shapes
    // each move down by one.
    move("tofront");
    EXPECT_EQ(vm_->StatusMessage(), "Shape moved to front");
    EXPECT_EQ(HistoryEntries(), before + 1);
    EXPECT_EQ(Base(3).Name, "Hex");
    // The selection is an index, so it has to move from 0 to 3 with the shape; left at 0 it would
    // point at the star.
    EXPECT_EQ(inspector.SelectedVectorShapeIndex(), 3);
    EXPECT_EQ(inspector.SelectedVectorShapeRowIndex(), 3);
    EXPECT_EQ(inspector.SelectedVectorShapeName(), "Hex");
    EXPECT_TRUE(inspector.VectorShapes()[3].IsSelected);
    move("Forward");
    EXPECT_EQ(vm_->StatusMessage(), "Shape is already at that end of the draw order");
    // One step only: from index 3 to 2, where Hex changes places with the shape below it.
    move("Backward");
    EXPECT_EQ(vm_->StatusMessage(), "Shape moved backward");
    EXPECT_EQ(Base(2).Name, "Hex");

    // A layer with one shape cannot reorder.
    engine_->AddVectorLayer("Single");
    engine_->AddVectorShape(RectShape{});
    inspector.SelectLastVectorShape(*engine_);
    move("ToBack");
    EXPECT_EQ(vm_->StatusMessage(), "Draw order needs at least two shapes on the layer");
}

// The quick options' accept and cancel pair reads by name whether the
// active layer has shape rows, and hears when that changes.
TEST_F(MainViewModelShapeInspectorTest, TheShapePairShowsWhileTheActiveLayerHasShapes) {
    // Reads through the binding table by name, as the view does, so a missing or misnamed binding
    // fails here too.
    const auto visible = [this] { return std::get<bool>(*vm_->Bindings().Read("IsVectorShapePropertiesVisible")); };
    int announced = 0;
    // The handler adds one for a matching name and zero for others. It refers to the counter, so
    // the subscription is declared after it and ends before it goes out of scope.
    ScopedSubscription counting(vm_->PropertyChanged,
                                [&](std::string_view name) { announced += name == "IsVectorShapePropertiesVisible"; });
    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{0});
    ASSERT_EQ(vm_->Features().ShapeInspectorFeature().VectorShapes().size(), 4u);
    EXPECT_TRUE(visible());
    // Starts the count again, because selecting the shape may have announced the property already
    // and only the layer change is of interest.
    announced = 0;
    vm_->Features().LayersFeature().SetSelectedLayerIndex(
        vm_->Features().LayersFeature().SelectedLayerIndex() == 0 ? 1 : 0);
    EXPECT_FALSE(visible()) << "the raster layer has no shapes";
    // At least one announcement is needed; repeated ones are allowed.
    EXPECT_GE(announced, 1);
}

// Accept keeps the edits, which are already steps of their own; cancel puts
// the shape and the palette back as one more step, so undo stays in order.
TEST_F(MainViewModelShapeInspectorTest, AcceptKeepsTheEditsAndCancelPutsTheShapeAndPaletteBack) {
    ShapeInspectorViewModel& inspector = vm_->Features().ShapeInspectorFeature();
    ColorsViewModel& colors = vm_->Features().ColorsFeature();
    const auto run = [this](const char* name) { vm_->FindCommand(name)->Execute({}); };
    const VectorShape original = Shapes()[0];
    // The palette as it is before anything is selected. The cancel further down must bring back
    // exactly these two colours.
    const uint32_t foreground = colors.BrushColor(), background = colors.SecondaryColor();

    inspector.VectorShapeSelectionChangedCommand().Execute(int32_t{0});
    inspector.SetShapeStrokeColor(0xFF00FF00u);
    inspector.SetSelectedShapeX2(60);
    // Already counts the colour and X2 edits. Accept must leave this number as it is, since it
    // only ends the selection.
    const int32_t edited = HistoryEntries();
    run("AcceptVectorShapeChangesCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Shape accepted");
    EXPECT_EQ(inspector.SelectedVectorShapeIndex(), -1);
    EXPECT_EQ(HistoryEntries(), edited);
    EXPECT_FLOAT_EQ(Base(0).X2, 60);
    EXPECT_EQ(Base(0).Color, (Rgba{0, 255, 0, 255}));

    // Selected again, the accepted state is what a cancel returns to.
    inspector.VectorShapeSelectionChangedCommand().Execute(int32_t{0});
    // The state at this second selection, with the green outline and X2 at 60. Cancel must return
    // here and not to the shape as first drawn.
    const VectorShape accepted = Shapes()[0];
    inspector.SetSelectedShapeY2(50);
    // With a shape selected, a palette change also paints the shape, so cancel has both the
    // palette and the shape's colours to put back.
    colors.SetBrushColor(0xFF123456u);
    colors.SetSecondaryColor(0xFF654321u);
    ASSERT_NE(Shapes()[0], accepted);
    const int32_t beforeCancel = HistoryEntries();
    run("CancelVectorShapeChangesCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Shape edit cancelled");
    EXPECT_EQ(Shapes()[0], accepted);
    // Several edits came before, yet the cancel adds a single step on top of them instead of
    // removing them from the history.
    EXPECT_EQ(HistoryEntries(), beforeCancel + 1);
    EXPECT_EQ(colors.BrushColor(), foreground);
    EXPECT_EQ(colors.SecondaryColor(), background);
    EXPECT_EQ(inspector.SelectedVectorShapeIndex(), -1);
    // Undo takes back the cancel, then the edits it had put aside.
    engine_->Undo();
    EXPECT_FLOAT_EQ(Base(0).Y2, 50);
    // The count is read once, after the cancel has been undone, and runs down to the accepted
    // position, so each edit made since then is undone once.
    for (int32_t i = HistoryEntries(); i > edited; --i) engine_->Undo();
    EXPECT_EQ(Shapes()[0], accepted);

    // Without a selected shape both commands leave everything alone.
    const int32_t idle = HistoryEntries();
    vm_->SetStatusMessage("");
    run("AcceptVectorShapeChangesCommand");
    run("CancelVectorShapeChangesCommand");
    EXPECT_EQ(vm_->StatusMessage(), "");
    EXPECT_EQ(HistoryEntries(), idle);
    // The accepted edits are still in the shape: neither the cancel nor the undos went back past
    // the accept.
    EXPECT_NE(Shapes()[0], original);
}

TEST_F(MainViewModelShapeInspectorTest, ThePalettePaintsTheSelectedShapeOutlineAndFill) {
    ColorsViewModel& colors = vm_->Features().ColorsFeature();
    // No shape selected: the colour is the brush's only.
    const VectorShape untouched = Shapes()[0];
    colors.SetBrushColor(0xFF0000FFu);
    EXPECT_EQ(Shapes()[0], untouched);

    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{0});
    const int32_t before = HistoryEntries();
    // 0xFF102030 splits into red 0x10, green 0x20, blue 0x30 and alpha 255. Setting the foreground
    // also fills the shape, with the palette's background colour as it stands, here an opaque
    // 0x333333.
    colors.SetBrushColor(0xFF102030u);
    EXPECT_EQ(Base(0).Color, (Rgba{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(Base(0).FillColor, (Rgba{0x33, 0x33, 0x33, 255})) << "the background colour fills it";
    EXPECT_EQ(vm_->StatusMessage(), "Shape colour updated");
    EXPECT_EQ(HistoryEntries(), before + 1) << "outline and fill change in one step";
    // Alpha leads in the packed value but comes last in Rgba, so 0x80FFEE00 becomes {0xFF, 0xEE,
    // 0x00, 0x80}. Changing the background is a step of its own.
    colors.SetSecondaryColor(0x80FFEE00u);
    EXPECT_EQ(Base(0).FillColor, (Rgba{0xFF, 0xEE, 0x00, 0x80}));
    EXPECT_EQ(HistoryEntries(), before + 2);
    EXPECT_EQ(Base(1).Color, (Rgba{0, 0, 0, 0})) << "only the selected shape";
}

TEST_F(MainViewModelShapeInspectorTest, DetachFreesOneEndOfTheSelectedConnector) {
    // The connector's ends are written straight into the live document, which adds no history
    // step. The diagram layer was added last, hence back().
    auto& live = std::get<VectorData>(MutableEngine(engine_).MutableDocument().Layers.back()->Data).Shapes;
    auto& link = std::get<ConnectorShape>(live[2]);
    const ConnectorEndpoint hex{Base(0).ShapeId, VectorPortKind::Right};
    const ConnectorEndpoint star{Base(1).ShapeId, VectorPortKind::Left};
    link.Source = hex, link.Target = star;
    // Returns a copy looked up on each call, so the checks do not rely on the link reference
    // staying valid once commands have edited the layer.
    const auto connector = [this] { return std::get<ConnectorShape>(Shapes()[2]); };
    const auto run = [this](const char* name) { vm_->FindCommand(name)->Execute({}); };

    // Not a connector: nothing to detach.
    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{0});
    const int32_t before = HistoryEntries();
    run("DetachConnectorSourceCommand");
    EXPECT_EQ(HistoryEntries(), before);

    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChangedCommand().Execute(int32_t{2});
    run("DetachConnectorSourceCommand");
    // A default endpoint is one attached to nothing. The other end must stay attached to the star.
    EXPECT_EQ(connector().Source, ConnectorEndpoint{});
    EXPECT_EQ(connector().Target, star);
    EXPECT_EQ(HistoryEntries(), before + 1);
    EXPECT_FLOAT_EQ(connector().X1, 40) << "the connector keeps its geometry";

    const Document& doc = engine_->Engine().GetDocument();
    MutableEngine(engine_).MutableDocument().Layers[static_cast<size_t>(doc.ActiveLayerIndex)]->Locked = true;
    run("DetachConnectorTargetCommand");
    EXPECT_EQ(connector().Target, star) << "a locked layer keeps its connectors";
    // The same command works as soon as the lock is off, which shows that the lock alone had
    // stopped it.
    MutableEngine(engine_).MutableDocument().Layers[static_cast<size_t>(doc.ActiveLayerIndex)]->Locked = false;
    run("DetachConnectorTargetCommand");
    EXPECT_EQ(connector().Target, ConnectorEndpoint{});
    // Undo attaches the end again, shape and port included.
    engine_->Undo();
    EXPECT_EQ(connector().Target, star);
}

}  // namespace
}  // namespace zamo
