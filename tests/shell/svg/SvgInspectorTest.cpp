// The SVG inspector over a real engine and a small SVG file: a reload fills
// every section from the selection without writing back; each field and
// command writes through into the session's scene.

#include <algorithm>

#include "engine/Engine.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgEditModeCommands.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgFilterInspectorViewModel.h"
#include "shell/svg/SvgGeometryInspectorViewModel.h"
#include "shell/svg/SvgGradientInspectorViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgMarkerInspectorViewModel.h"
#include "shell/svg/SvgPatternInspectorViewModel.h"
#include "shell/svg/SvgTextInspectorViewModel.h"
#include "shell/svg/SvgTransformDialogViewModel.h"
#include "svg/SvgPatternPaint.h"
#include "svg/SvgScene.h"

namespace zamo {
namespace {

// Drives the SVG inspector through the same named commands and properties a panel would use, then
// checks the session's scene, the status line and the inspector's fields against each other. SetUp
// opens the sample file and enters SVG edit mode, which gives the tests the active session they
// work on. A test selects objects by their SVG id, writes a property or runs a command, and reads
// the result back. Scenes are compared by pointer and sessions by revision to show that a refused
// or idle write made no edit. The plain TEST cases need no engine: they call the text and filter
// helpers and the transform dialog directly.
class SvgInspectorTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
        vm_->InstallFeature(CommandFeature::SvgEditing,
                            std::make_shared<SvgEditModeCommands>(vm_->Features().SvgEditFeature(), vm_->Context()));
        // A red box, a blue line and a two-run text; a pattern and a marker.
        Task<bool> open = vm_->Features().FilesFeature().OpenDocumentAsync(std::string(ZAMO_TEST_DATA_DIR) +
                                                                           "/shell/svg-inspector.svg");
        // The open is asynchronous, so the UI loop is pumped until the task completes; only then
        // is its result read. A fatal assertion here or below ends SetUp, and the test body is
        // then not run.
        ui_.RunUntil([&] { return open.IsCompleted(); });
        ASSERT_TRUE(open.Result()) << vm_->StatusMessage();
        vm_->FindCommand("EnterSvgEditCommand")->Execute({});
        ASSERT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
        ASSERT_TRUE(Session().Scene());
    }
    // Dereferences the active session without a check. That relies on SetUp having asserted edit
    // mode, so a test that leaves the mode must not call it.
    SvgEditSession& Session() { return *vm_->Features().SvgEditFeature().ActiveSvgSession(); }
    SvgInspectorViewModel& Inspector() { return vm_->Features().SvgInspectorFeature(); }
    // Finds a node by the id written in the file: the visit matches SvgId, then FindNode turns the
    // NodeId into a pointer that can be returned. It searches the scene current at the time of the
    // call, so tests call it again after an edit instead of keeping an old node. An unknown id is
    // reported and gives null, which most callers dereference, so ids must exist in the sample
    // file.
    svg::SvgNodePtr Node(const char* svgId) {
        svg::SvgNodePtr found;
        const svg::SvgScenePtr scene = Session().Scene();
        scene->Visit([&](const svg::SvgSceneNode& node) {
            if (node.SvgId == svgId) found = scene->FindNode(node.NodeId);
        });
        EXPECT_TRUE(found) << svgId;
        return found;
    }
    // Selects the objects and reloads the inspector as its panel button does.
    void Select(std::initializer_list<const char*> svgIds) {
        std::vector<Guid> ids;
        for (const char* id : svgIds) ids.push_back(Node(id)->NodeId);
        // An empty list clears the selection. The ids go to the session first, because the refresh
        // that follows fills the inspector from whatever is selected at that moment.
        Session().SetSelectedObjects(ids);
        vm_->FindCommand("RefreshSvgInspectorCommand")->Execute({});
    }
    void Command(const char* name) { vm_->FindCommand(name)->Execute({}); }
    template <typename T>
    void Set(const char* name, const T& value) {
        ASSERT_TRUE(vm_->SetPropertyByName(name, value)) << name;
    }
};

TEST_F(SvgInspectorTest, AReloadFillsTheGeometryFromTheSelectionAndNeverWritesBack) {
    // Kept to compare by pointer after the three selections below: the same scene object means
    // that no reload published a new one.
    const svg::SvgScenePtr opened = Session().Scene();
    Select({"box"});
    SvgGeometryInspectorViewModel& in = Inspector().Geometry();
    EXPECT_EQ(in.SvgObjectX(), 20);
    EXPECT_EQ(in.SvgObjectY(), 20);
    EXPECT_EQ(in.SvgObjectWidth(), 80);
    EXPECT_EQ(in.SvgObjectHeight(), 60);
    // Two objects: their common box, no element fields.
    Select({"box", "wire"});
    // The box alone is 80 wide, so 160 can only come from the union with the line. Fields that
    // belong to one element fall back to neutral values: 0 for the radius, but 1 for the star's
    // inner ratio.
    EXPECT_EQ(in.SvgObjectWidth(), 160);
    EXPECT_EQ(in.SvgObjectRadiusX(), 0);
    EXPECT_EQ(in.SvgObjectStarInnerRatio(), 1);
    // Nothing selected: zeros.
    Select({});
    EXPECT_EQ(in.SvgObjectX(), 0);
    EXPECT_EQ(in.SvgObjectWidth(), 0);
    EXPECT_FALSE(Inspector().Text().IsSvgTextSelected());
    EXPECT_EQ(Session().Scene(), opened) << "a reload writes nothing into the session";

    // A corner radius beyond half the short side is clamped.
    Select({"box"});
    Set("SvgObjectRadiusX", 50.0f);
    // The raw pointer outlives the temporary that Node returned, so it is good only while the
    // session still holds this scene. It is read before the next edit.
    const auto* rect = dynamic_cast<const svg::SvgRectSceneNode*>(Node("box").get());
    ASSERT_NE(rect, nullptr);
    // The box is 80 by 60, so the limit is 60 / 2 = 30 and the typed 50 becomes 30. The field is
    // checked as well, since it must show the stored radius and not the typed one.
    EXPECT_FLOAT_EQ(rect->RadiusX, 30);
    EXPECT_EQ(Session().HistoryLabel(), "Set corner radius");
    EXPECT_FLOAT_EQ(in.SvgObjectRadiusX(), 30);

    // Typed values move and resize the selection; the fields follow.
    Set("SvgObjectX", 30.0f);
    Set("SvgObjectWidth", 40.0f);
    // Measured from the scene and not from the fields, so the edit and the refresh of the fields
    // are proved separately. The height stays at 60: typing a width does not scale the other side.
    const svg::SvgBounds box = SvgEditViewModel::SvgSelectionBounds(Session());
    EXPECT_FLOAT_EQ(box.MinX, 30);
    EXPECT_FLOAT_EQ(box.MaxX - box.MinX, 40);
    EXPECT_FLOAT_EQ(in.SvgObjectX(), 30);
    EXPECT_FLOAT_EQ(in.SvgObjectWidth(), 40);
    EXPECT_FLOAT_EQ(in.SvgObjectHeight(), 60);
}

TEST_F(SvgInspectorTest, TextRunsAreListedAndEachFieldEditsTheShownRunOnly) {
    Select({"label"});
    SvgTextInspectorViewModel& in = Inspector().Text();
    ASSERT_TRUE(in.IsSvgTextSelected());
    // The number in front of a row counts from 1, while SvgSelectedTextRunIndex counts from 0. The
    // second blank after "2:" belongs to the run's own text, which is listed untrimmed.
    EXPECT_EQ(*in.SvgSelectedTextRunOptions(),
              (std::vector<std::string>{"1: Hello", "2:  wonderful world\xE2\x80\xA6"}));
    EXPECT_EQ(in.SvgSelectedTextRunWeight(), "normal");
    EXPECT_EQ(in.SvgSelectedTextRunFont(), "DejaVu Sans");
    // Changing the index only switches which run the fields describe, here from the normal first
    // run to the bold second one.
    Set("SvgSelectedTextRunIndex", int32_t{1});
    EXPECT_EQ(in.SvgSelectedTextRunWeight(), "bold");

    // The first run's inherited weight becomes its own; the other keeps bold.
    Set("SvgSelectedTextRunIndex", int32_t{0});
    Set("SvgSelectedTextRunWeight", std::string("300"));
    // Looks the node up on each call, because an edit leaves earlier nodes behind, and returns a
    // copy of the list, so nothing refers into a node whose pointer was a temporary.
    auto runs = [&] { return *dynamic_cast<const svg::SvgTextSceneNode&>(*Node("label")).Runs; };
    EXPECT_EQ(runs()[0].FontWeight, "300");
    EXPECT_EQ(runs()[1].FontWeight, "bold");
    // The weight of the text element itself must stay "normal". Had the write gone there, the
    // first run would merely inherit 300 instead of owning it.
    EXPECT_EQ(dynamic_cast<const svg::SvgTextSceneNode&>(*Node("label")).FontWeight, "normal");
    EXPECT_EQ(Session().HistoryLabel(), "Set run weight");

    // Sizes are kept to 0.1..512, and the field shows what the run got.
    for (const auto& [typed, stored] : {std::pair{0.0f, 0.1f}, std::pair{1000.0f, 512.0f}, std::pair{24.0f, 24.0f}}) {
        Set("SvgSelectedTextRunSize", typed);
        EXPECT_FLOAT_EQ(*runs()[0].FontSize, stored) << typed;
        EXPECT_FLOAT_EQ(in.SvgSelectedTextRunSize(), stored) << typed;
    }
    // Any token but "middle" and "end" reads as start.
    for (const auto& [token, anchor] :
         {std::pair{"end", svg::SvgTextAnchor::End}, std::pair{"Middle", svg::SvgTextAnchor::Start},
          std::pair{"middle", svg::SvgTextAnchor::Middle}}) {
        Set("SvgSelectedTextAnchor", std::string(token));
        EXPECT_EQ(dynamic_cast<const svg::SvgTextSceneNode&>(*Node("label")).TextAnchor, anchor) << token;
    }
    EXPECT_EQ(in.SvgSelectedTextAnchor(), "middle");
}

TEST_F(SvgInspectorTest, TextToPathReplacesTheTextByItsOutlinesUnderTheSameId) {
    // With a shape selected the command still runs, but answers with a message instead of
    // converting.
    Select({"box"});
    Command("ConvertSvgTextToPathCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Select a single text object to convert");
    Select({"label"});
    // Taken before the conversion: finding the result by this id afterwards proves that the new
    // node took over the identity of the text.
    const Guid id = Node("label")->NodeId;
    EXPECT_EQ(vm_->ReadComputedProperty("CanConvertSvgTextToPath"), MainViewModel::ComputedValue(true));
    Command("ConvertSvgTextToPathCommand");
    // rfind with position 0 is a prefix test, so the message may go on after these words.
    EXPECT_EQ(vm_->StatusMessage().rfind("Text converted to paths", 0), 0u) << vm_->StatusMessage();
    const svg::SvgNodePtr converted = Session().Scene()->FindNode(id);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->Kind() == svg::SvgElementKind::Text, false);
    EXPECT_EQ(Session().HistoryLabel(), "Convert text to paths");
    // No reload is asked for here; the conversion itself must have refreshed the inspector.
    EXPECT_FALSE(Inspector().Text().IsSvgTextSelected());
}

TEST_F(SvgInspectorTest, PatternsAndMarkersAreAssignedAndTheirShapesEdited) {
    SvgPatternInspectorViewModel& in = Inspector().Pattern();
    SvgMarkerInspectorViewModel& markers = Inspector().Marker();
    Select({"box"});
    EXPECT_EQ(*in.SvgPatternOptions(), std::vector<std::string>{"dots"});
    // The list preselects its only pattern although the box does not use it yet. Being selected in
    // the list and being assigned to the object are separate states.
    EXPECT_EQ(in.SvgSelectedPatternId(), "dots");
    EXPECT_FALSE(in.HasAssignedPatternTile());
    // Tile edits wait for an assigned pattern.
    const int32_t before = Session().Revision();
    // The property write itself succeeds, as Set asserts; it just makes no edit. The width read
    // after the assignment is 10, so the 30 typed here is not carried over either.
    Set("SvgPatternTileWidth", 30.0f);
    EXPECT_EQ(Session().Revision(), before);

    Command("AssignSvgSelectedPatternCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Assigned pattern 'dots' to the fill");
    ASSERT_TRUE(in.HasAssignedPatternTile());
    // The id is read back from the fill and not assumed to be "dots"; the lookup in the resolved
    // patterns below depends on it.
    const std::string fillId = Node("box")->Style.Fill.ResourceId.value_or("");
    EXPECT_FALSE(fillId.empty());
    EXPECT_FLOAT_EQ(in.SvgPatternTileWidth(), 10);
    Set("SvgPatternTileWidth", 12.345f);
    // Only the message rounds to two decimals. The pattern keeps 12.345, as the resolved map
    // shows.
    EXPECT_EQ(vm_->StatusMessage(), "Set pattern width to 12.35");
    const svg::SvgPatternMap patterns = svg::SvgPatternResolver::ResolveAll(Session().Scene().get());
    ASSERT_TRUE(patterns.contains(fillId));
    EXPECT_FLOAT_EQ(patterns.at(fillId).Width, 12.345f);
    // The outline of the box paints no pattern.
    Set("SvgPatternAssignRoleIndex", int32_t{1});
    EXPECT_FALSE(in.HasAssignedPatternTile());

    Select({"wire"});
    EXPECT_EQ(*markers.SvgMarkerOptions(), std::vector<std::string>{"arrow"});
    EXPECT_EQ(vm_->ReadComputedProperty("CanEditSvgMarkerShape"), MainViewModel::ComputedValue(false));
    // Slot 2 is the end of the line. The start slot is checked too, so an assignment that filled
    // more than the chosen slot would fail.
    Set("SvgMarkerSlotIndex", int32_t{2});
    Command("AssignSvgSelectedMarkerCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Assigned marker 'arrow' to the end slot");
    EXPECT_TRUE(Node("wire")->MarkerEndId.has_value());
    EXPECT_FALSE(Node("wire")->MarkerStartId.has_value());
    ASSERT_TRUE(markers.HasAssignedMarker());
    EXPECT_FLOAT_EQ(markers.SvgMarkerWidth(), 6);
    Set("SvgMarkerWidth", 9.0f);
    EXPECT_EQ(vm_->StatusMessage(), "Set marker width to 9");
    EXPECT_FLOAT_EQ(markers.SvgMarkerWidth(), 9);
    // Typing an angle under automatic orientation changes nothing; a fixed
    // angle sends the angle field with it.
    const int32_t automatic = Session().Revision();
    // The angle makes no edit now, but the field keeps it: switching to the fixed orientation
    // below writes these 45 degrees into the marker.
    Set("SvgMarkerAngleDegrees", 45.0f);
    EXPECT_EQ(Session().Revision(), automatic);
    Set("SvgMarkerOrientationIndex", int32_t{2});
    EXPECT_EQ(vm_->StatusMessage(), "Set marker orientation to Fixed angle");
    EXPECT_EQ(vm_->ReadComputedProperty("IsSvgMarkerAngleVisible"), MainViewModel::ComputedValue(true));
    // Copied by value on purpose: at() returns a reference into a map that is itself a temporary,
    // and a reference kept here would dangle.
    const auto marker =
        svg::SvgPatternResolver::ResolveAllMarkers(Session().Scene().get()).at(*Node("wire")->MarkerEndId);
    EXPECT_EQ(marker.Orient, svg::SvgMarkerOrient::Angle);
    EXPECT_FLOAT_EQ(marker.AngleDegrees, 45);
    // Switched on first, so that switching it off is a real change whatever the file started with.
    Set("SvgMarkerScaleWithStroke", true);
    Set("SvgMarkerScaleWithStroke", false);
    EXPECT_EQ(vm_->StatusMessage(), "Set marker stroke scaling off");
}

TEST_F(SvgInspectorTest, AssignedFiltersAreSummarisedAndTheirParametersWrittenBack) {
    SvgFilterInspectorViewModel& in = Inspector().Filter();
    Select({"box"});
    EXPECT_EQ(in.SvgFilterSummary(), "No filter");
    // A copy of the layer's pixels, taken before the filter exists. The later comparisons need the
    // old bytes, since the preview is drawn into this same layer.
    const std::vector<uint8_t> plain = vm_->ActiveEngine()->Engine().GetDocument().Layers.at(0)->Pixels;
    Set("SvgFilterKindIndex", int32_t{1});
    Command("AssignSvgFilterCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Assigned drop shadow filter");
    EXPECT_EQ(in.SvgFilterSummary(), "Drop shadow, dx 4 dy 4, \xCF\x83 2, opacity 50%");
    EXPECT_EQ(vm_->ReadComputedProperty("IsSvgFilterShadowParametersVisible"), MainViewModel::ComputedValue(true));
    const std::vector<uint8_t> shadowed = vm_->ActiveEngine()->Engine().GetDocument().Layers.at(0)->Pixels;
    EXPECT_NE(shadowed, plain) << "the preview draws the shadow";

    // The offset shares one edit with the other shadow values, so the summary is checked whole: dx
    // becomes 10 while dy, blur and opacity keep what the assignment gave them.
    Set("SvgFilterShadowDx", 10.0f);
    EXPECT_EQ(vm_->StatusMessage(), "Set filter shadow");
    EXPECT_EQ(in.SvgFilterSummary(), "Drop shadow, dx 10 dy 4, \xCF\x83 2, opacity 50%");
    EXPECT_NE(vm_->ActiveEngine()->Engine().GetDocument().Layers.at(0)->Pixels, shadowed);
    // The text is trimmed, its three digits are doubled to six and the letters lowered: " #ABC "
    // is shown as #aabbcc. Without the leading # the next token is refused.
    Set("SvgFilterShadowColor", std::string(" #ABC "));
    EXPECT_EQ(in.SvgFilterShadowColor(), "#aabbcc");
    Set("SvgFilterShadowColor", std::string("3366ff"));
    EXPECT_EQ(vm_->StatusMessage(), "A drop shadow colour must be a hex token such as #3366ff");
    // The blur field does nothing while the filter is a shadow.
    const int32_t revision = Session().Revision();
    Set("SvgFilterBlurRadius", 9.0f);
    EXPECT_EQ(Session().Revision(), revision);

    Command("RemoveSvgFilterCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Filter removed; the geometry is unchanged");
    EXPECT_EQ(in.SvgFilterSummary(), "No filter");
    EXPECT_FALSE(in.HasAssignedSvgFilter());

    // A blur's radius is kept to 0..64.
    Set("SvgFilterKindIndex", int32_t{0});
    Command("AssignSvgFilterCommand");
    Set("SvgFilterBlurRadius", 100.0f);
    // The typed 100 is stored as 64, and the summary is built from the stored value.
    EXPECT_EQ(in.SvgFilterBlurRadius(), 64);
    EXPECT_EQ(in.SvgFilterSummary(), "Gaussian blur, \xCF\x83 64");
}

TEST(SvgInspectorFilterTextTest, HexTokensPresetsAndSummaries) {
    // Accepted tokens have a # with three or six hex digits, once outer blanks are gone. Five
    // digits, letters beyond f, a missing # and blank text give no value, which callers must tell
    // apart from a colour.
    const struct {
        const char* Text;
        std::optional<std::string> Normalised;
    } colours[] = {{"#ABC", "#aabbcc"},      {"  #3366FF ", "#3366ff"}, {"3366ff", std::nullopt},
                   {"#12345", std::nullopt}, {"#ggg", std::nullopt},    {"   ", std::nullopt}};
    for (const auto& c : colours)
        EXPECT_EQ(SvgFilterInspectorViewModel::NormalizeHexColor(c.Text), c.Normalised) << c.Text;

    // Index to primitive and back again. This holds only while the five presets remain
    // distinguishable, so a new preset must not equal an existing one within the tolerance tested
    // below.
    for (int32_t preset = 0; preset < 5; ++preset)
        EXPECT_EQ(SvgFilterInspectorViewModel::ColorMatrixPresetIndex(
                      SvgFilterInspectorViewModel::BuildColorMatrixPrimitive(preset)),
                  preset);
    svg::SvgFilterPrimitive half = SvgFilterInspectorViewModel::BuildColorMatrixPrimitive(0);
    // Still a colour matrix, but with a value no preset has, so the answer is -1 and not the
    // preset it was built from.
    half.ColorMatrixValues = svg::MakeList(std::vector<float>{0.5f});
    EXPECT_EQ(SvgFilterInspectorViewModel::ColorMatrixPresetIndex(half), -1);
    svg::SvgFilterPrimitive sepia = SvgFilterInspectorViewModel::BuildColorMatrixPrimitive(1);
    std::vector<float> near = **sepia.ColorMatrixValues;
    // Presets are matched with a small tolerance: a first value off by 0.00009 still reads as
    // preset 1. The list is copied, changed and wrapped anew because the primitive holds it behind
    // a pointer.
    near[0] += 0.00009f;
    sepia.ColorMatrixValues = svg::MakeList(near);
    EXPECT_EQ(SvgFilterInspectorViewModel::ColorMatrixPresetIndex(sepia), 1);

    svg::SvgFilterDefinition chain;
    // Kind -1 marks a filter the inspector can describe but not edit. More than one primitive
    // gives the count; a single one of an unsupported kind, as in the offset below, gives its
    // name.
    chain.Primitives = svg::MakeList(std::vector<svg::SvgFilterPrimitive>(2));
    const auto described = SvgFilterInspectorViewModel::DescribeAssignedFilter(chain);
    EXPECT_EQ(described.Kind, -1);
    EXPECT_EQ(described.Summary, "Filter chain with 2 primitives (view only)");
    svg::SvgFilterPrimitive offset;
    offset.Kind = svg::SvgFilterPrimitiveKind::Offset;
    chain.Primitives = svg::MakeList(std::vector<svg::SvgFilterPrimitive>{offset});
    EXPECT_EQ(SvgFilterInspectorViewModel::DescribeAssignedFilter(chain).Summary, "Offset primitive (view only)");
}

TEST_F(SvgInspectorTest, AGradientIsMadeFromTheSolidFillAndItsStopsEdited) {
    SvgGradientInspectorViewModel& in = Inspector().Gradient();
    Select({"box"});
    EXPECT_FALSE(in.SvgGradientAvailable());
    EXPECT_TRUE(in.SvgGradientCanCreate());
    Command("CreateSvgGradientCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Gradient applied to the selection");
    ASSERT_TRUE(in.SvgGradientAvailable());
    EXPECT_EQ(Session().HistoryLabel(), "Apply gradient");
    // A row holds the colour, the offset in percent and the opacity in percent. The solid red
    // becomes opaque red at 0 and the same red with alpha 0 at 100, so alpha 255 reads as 100 and
    // alpha 0 as 0.
    EXPECT_EQ(in.SvgGradientStops(),
              (std::vector<SvgGradientStopRow>{{Rgba{255, 0, 0, 255}, 0, 100}, {Rgba{255, 0, 0, 0}, 100, 0}}));
    Command("AddSvgGradientStopCommand");
    ASSERT_EQ(in.SvgGradientStops().size(), 3u);
    EXPECT_EQ(in.SvgGradientStops()[2].OffsetPercent, 100);

    // Offsets beyond 100 % are written as 1; stops of equal offset keep
    // their order.
    in.SetSvgGradientStopOffset(0, 150);
    ASSERT_EQ(in.SvgGradientStops().size(), 3u);
    for (const SvgGradientStopRow& row : in.SvgGradientStops()) EXPECT_EQ(row.OffsetPercent, 100);
    EXPECT_EQ(in.SvgGradientStops()[0].Color, (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(in.SvgGradientStops()[2].Color, SvgOpaqueBlack);
    in.SetSvgGradientStopOpacity(1, 50);
    // Half of 255 is 127.5, which is rounded up to 128 and not cut to 127.
    EXPECT_EQ(in.SvgGradientStops()[1].Color[3], 128);
    // The last row cannot move down; the only stop cannot go.
    const int32_t revision = Session().Revision();
    in.MoveSvgGradientStop(2, 1);
    EXPECT_EQ(Session().Revision(), revision);
    // Row indexes shift after a removal, so removing row 0 twice takes the first two of the three
    // stops. The third attempt meets the last stop and is refused.
    in.RemoveSvgGradientStop(0);
    in.RemoveSvgGradientStop(0);
    ASSERT_EQ(in.SvgGradientStops().size(), 1u);
    in.RemoveSvgGradientStop(0);
    EXPECT_EQ(vm_->StatusMessage(), "A gradient needs at least one stop");
    EXPECT_EQ(in.SvgGradientStops().size(), 1u);

    // Radial keeps the stops.
    Set("SvgGradientTypeIndex", int32_t{1});
    EXPECT_TRUE(in.SvgGradientAvailable());
    EXPECT_EQ(in.SvgGradientStops().size(), 1u);
    EXPECT_EQ(Node("box")->Style.Fill.Kind, svg::SvgPaintKind::RadialGradient);
}

TEST_F(SvgInspectorTest, CompositingNamesOnlyTheScenesDefinitionsAndAKnownBlendMode) {
    Select({"box"});
    const svg::SvgScenePtr opened = Session().Scene();
    // Goes through the binding registry, as a bound text box would. The write returns true even
    // for a refused value; the refusal shows in the status message and in the unchanged scene.
    auto write = [&](const char* name, const std::string& value) {
        ASSERT_TRUE(vm_->Bindings().Write(name, BindingValue(value))) << name;
    };
    // An id that names no clip path, or one that would break the markup.
    for (const std::string& id : {std::string("nope"), std::string("a\" onload=\"x")}) {
        write("SvgObjectClipPath", id);
        EXPECT_EQ(vm_->StatusMessage(), "No clip path named '" + id + "' in this document");
    }
    write("SvgObjectMask", "m");
    EXPECT_EQ(vm_->StatusMessage(), "No mask named 'm' in this document");
    write("SvgObjectBlendMode", "Bogus");
    EXPECT_EQ(vm_->StatusMessage(), "'Bogus' is not a supported blend mode");
    // Covers the four refused writes above at once: two clip paths, a mask and a blend mode.
    EXPECT_EQ(Session().Scene(), opened);
    // Blank text clears, and clearing what is not set changes nothing.
    write("SvgObjectClipPath", "  ");
    EXPECT_EQ(vm_->StatusMessage(), "Nothing changed");

    // Blend mode names are trimmed and matched without regard to case; the message, the history
    // label and the property use the lower-case name.
    write("SvgObjectBlendMode", " Multiply ");
    EXPECT_EQ(vm_->StatusMessage(), "Blend mode multiply");
    EXPECT_EQ(Node("box")->BlendMode, svg::SvgBlendMode::Multiply);
    EXPECT_EQ(Session().HistoryLabel(), "Set blend mode to multiply");
    EXPECT_EQ(vm_->ReadComputedProperty("SvgObjectBlendMode"), MainViewModel::ComputedValue(std::string("multiply")));
}

TEST(SvgInspectorTransformTextTest, SixNumbersOrATransformListThatIsNotTheIdentity) {
    // Commas, semicolons, tabs and blanks all separate numbers. Six bare numbers may spell the
    // identity, but a transform list that amounts to it is refused, and so is "Rotate" with a
    // capital. A refusal leaves the matrix all zeros. The last case, a quarter turn about (10,
    // 20), has E = 10 + 20 = 30 and F = 20 - 10 = 10.
    const struct {
        const char* Text;
        bool Read;
        svg::SvgMatrix Matrix;
    } cases[] = {{"1 0 0 1 0 0", true, {1, 0, 0, 1, 0, 0}},
                 {"2,0;0 2\t3 4", true, {2, 0, 0, 2, 3, 4}},
                 {"matrix(1,0,0,1,5,5)", true, {1, 0, 0, 1, 5, 5}},
                 {"matrix(1,0,0,1,0,0)", false, {0, 0, 0, 0, 0, 0}},
                 {"translate(0)", false, {0, 0, 0, 0, 0, 0}},
                 {"Rotate(45)", false, {0, 0, 0, 0, 0, 0}},
                 {"rotate(90 10 20)", true, svg::SvgMatrix::Rotation(3.14159265f / 2, 10, 20)}};
    for (const auto& c : cases) {
        svg::SvgMatrix matrix;
        EXPECT_EQ(SvgGeometryInspectorViewModel::TryParseTransformText(c.Text, matrix), c.Read) << c.Text;
        // Compared with a tolerance, because the cosine of a quarter turn is not exactly 0 in
        // floating point.
        for (const auto& [got, wanted] :
             {std::pair{matrix.A, c.Matrix.A}, std::pair{matrix.B, c.Matrix.B}, std::pair{matrix.C, c.Matrix.C},
              std::pair{matrix.D, c.Matrix.D}, std::pair{matrix.E, c.Matrix.E}, std::pair{matrix.F, c.Matrix.F}})
            EXPECT_NEAR(got, wanted, 1e-4) << c.Text;
    }
}

TEST_F(SvgInspectorTest, TheNumericTransformMovesResizesAndTurnsTheSelectionAsOneEdit) {
    SvgGeometryInspectorViewModel& in = Inspector().Geometry();
    Session().SetSelectedObjects({});
    in.ApplySvgTransform({});
    EXPECT_EQ(vm_->StatusMessage(), "Select an object to transform");
    Select({"box"});
    // The box starts at (20, 20) with 80 by 60, so this moves it and doubles its width. The pivot
    // is the centre of the old box, (60, 50), and has no effect without an angle.
    SvgTransformDialogApply apply{.X = 40, .Y = 30, .W = 160, .H = 60, .PivotX = 60, .PivotY = 50};
    in.ApplySvgTransform(apply);
    EXPECT_EQ(vm_->StatusMessage(), "Transform applied");
    svg::SvgBounds box = SvgEditViewModel::SvgSelectionBounds(Session());
    EXPECT_NEAR(box.MinX, 40, 1e-3);
    EXPECT_NEAR(box.MinY, 30, 1e-3);
    EXPECT_NEAR(box.MaxX - box.MinX, 160, 1e-3);
    EXPECT_EQ(Session().HistoryLabel(), "Edit object");
    EXPECT_FLOAT_EQ(in.SvgObjectWidth(), box.MaxX - box.MinX);

    // A quarter turn about the box's centre swaps its sides; a text the
    // reader does not take changes nothing.
    apply = {.X = box.MinX,
             .Y = box.MinY,
             .AngleDeg = 90,
             .PivotX = (box.MinX + box.MaxX) / 2,
             .PivotY = (box.MinY + box.MaxY) / 2};
    in.ApplySvgTransform(apply);
    box = SvgEditViewModel::SvgSelectionBounds(Session());
    EXPECT_NEAR(box.MaxX - box.MinX, 60, 1e-2);
    EXPECT_NEAR(box.MaxY - box.MinY, 160, 1e-2);
    const svg::SvgScenePtr turned = Session().Scene();
    // X and Y still hold the corner from before the turn, so applying them would move the box. The
    // unchanged scene shows that an unreadable text stops the whole edit, not just its matrix
    // part.
    apply.AngleDeg = 0;
    apply.MatrixText = "translate(0)";
    in.ApplySvgTransform(apply);
    EXPECT_EQ(vm_->StatusMessage(), "Transform text not understood: translate(0)");
    EXPECT_EQ(Session().Scene(), turned);
    // A turn after a move stays about the moved centre.
    apply = {.X = box.MinX + 100,
             .Y = box.MinY,
             .AngleDeg = 90,
             .PivotX = (box.MinX + box.MaxX) / 2,
             .PivotY = (box.MinY + box.MaxY) / 2};
    in.ApplySvgTransform(apply);
    const svg::SvgBounds moved = SvgEditViewModel::SvgSelectionBounds(Session());
    EXPECT_NEAR((moved.MinX + moved.MaxX) / 2, (box.MinX + box.MaxX) / 2 + 100, 1e-2);
    EXPECT_NEAR((moved.MinY + moved.MaxY) / 2, (box.MinY + box.MaxY) / 2, 1e-2);
    box = moved;
    // Six numbers replace the transform outright.
    apply.MatrixText = "1 0 0 1 0 0";
    // The angle is cleared and X and Y are set to the present corner, so that the matrix text is
    // the only change asked for.
    apply.AngleDeg = 0;
    apply.X = box.MinX, apply.Y = box.MinY;
    in.ApplySvgTransform(apply);
    EXPECT_TRUE(Node("box")->Transform.IsIdentity()) << vm_->StatusMessage();
}

TEST(SvgTransformDialogTest, UntouchedBoxesSendWhatTheyShowedAndTheLockKeepsTheRatio) {
    using Dialog = SvgTransformDialogViewModel;
    // A box of 200.004 x 100.002 at (10.004, 20.003) shows rounded.
    const svg::SvgBounds box{10.004f, 20.003f, 210.008f, 120.005f};
    // Two fallbacks differ: an unreadable size returns to the box's own, while an unreadable or
    // empty position or pivot becomes 0. With the lock on, the ratio is 200.004 / 100.002 = 2, so
    // a width of 50 gives a height of 25 and a height of 90 gives a width of 180. The untouched
    // pivot is the centre, (10.004 + 210.008) / 2 = 110.006.
    const struct {
        const char* Name;
        bool Locked;
        std::vector<std::pair<Dialog::Field, const char*>> Typed;
        float X, W, H, PivotX;
    } cases[] = {
        {"untouched: the unrounded box", true, {}, 10.004f, 200.004f, 100.002f, 110.006f},
        {"width typed, height follows", true, {{Dialog::W, "50"}}, 10.004f, 50, 50 / 2.0000f, 110.006f},
        {"height typed, width follows", true, {{Dialog::H, "30"}}, 10.004f, 60, 30, 110.006f},
        {"the last size typed drives the other",
         true,
         {{Dialog::W, "40"}, {Dialog::H, "90"}},
         10.004f,
         180,
         90,
         110.006f},
        {"unlocked sizes go as typed", false, {{Dialog::W, "40"}, {Dialog::H, "90"}}, 10.004f, 40, 90, 110.006f},
        {"not a size: the shown one", true, {{Dialog::W, "-5"}}, 10.004f, 200.004f, 100.002f, 110.006f},
        {"group separator and symbols fall back",
         false,
         {{Dialog::X, "12,5"}, {Dialog::W, "NaN"}, {Dialog::PivotX, "Infinity"}},
         0,
         200.004f,
         100.002f,
         0},
        {"exponent and blanks read", false, {{Dialog::X, " 1e2 "}, {Dialog::PivotX, ""}}, 100, 200.004f, 100.002f, 0},
    };
    for (const auto& c : cases) {
        Dialog dialog(box);
        EXPECT_EQ(dialog.Text(Dialog::X), "10") << c.Name;
        EXPECT_EQ(dialog.Text(Dialog::W), "200") << c.Name;
        // The lock has to be set before the typing, because the partner box is rewritten during
        // SetText and not when the result is read.
        dialog.SetAspectLocked(c.Locked);
        for (const auto& [field, text] : c.Typed) dialog.SetText(field, text);
        const SvgTransformDialogApply result = dialog.Result();
        EXPECT_NEAR(result.X, c.X, 1e-3) << c.Name;
        EXPECT_NEAR(result.W, c.W, 1e-3) << c.Name;
        EXPECT_NEAR(result.H, c.H, 1e-3) << c.Name;
        EXPECT_NEAR(result.PivotX, c.PivotX, 1e-3) << c.Name;
    }
    // The lock writes the partner box once, without echoing back, and not below 0.01.
    Dialog dialog(svg::SvgBounds{0, 0, 1, 1});
    std::vector<Dialog::Field> written;
    dialog.TextChanged.Subscribe([&](Dialog::Field field) { written.push_back(field); });
    // The box is 1 by 1, so the ratio gives a height of 0.001, which is raised to 0.01.
    dialog.SetText(Dialog::W, "0.001");
    EXPECT_EQ(dialog.Text(Dialog::H), "0.01");
    dialog.SetText(Dialog::W, "0");
    EXPECT_EQ(dialog.Text(Dialog::H), "0.01") << "a size that is not positive leaves the partner alone";
    // One notification in total: typing into W does not announce W, and the "0" changes no
    // partner.
    EXPECT_EQ(written, std::vector<Dialog::Field>{Dialog::H});
    // Apply hands on the trimmed matrix text once and closes; Cancel only closes.
    int closed = 0, confirmed = 0;
    dialog.RequestClose.Subscribe([&] { ++closed; });
    dialog.SetMatrixText("  ");
    // No Confirmed handler is set yet, so this Apply must cope with an empty one and still close.
    // The three closes counted below are this call, the second Apply and Cancel.
    dialog.Apply();
    dialog.Confirmed = [&](const SvgTransformDialogApply& apply) {
        ++confirmed;
        EXPECT_EQ(apply.MatrixText, "");
    };
    dialog.Apply();
    dialog.Cancel();
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(closed, 3);
}

}  // namespace
}  // namespace zamo
