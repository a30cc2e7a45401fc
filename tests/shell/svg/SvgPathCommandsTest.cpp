// The flat path's commands on the main view model over a real engine: the
// sub-path and node lists with their clamped selection, the node-command
// gates, the node commands, the arrangement refusals, the number dialog's
// suggestions and refusals, and stroke to path through its pixel gate.

#include <algorithm>
#include <cmath>

#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgObjectPaintViewModel.h"
#include "shell/svg/SvgPathCommandsViewModel.h"
#include "svg/PathBooleanOps.h"
#include "svg/PathNodeOps.h"
#include "svg/PathOffsetOps.h"
#include "svg/PathTransformOps.h"
#include "svg/SvgFlatDocument.h"

namespace zamo {
namespace {

// Same nodes and closure, sub-path by sub-path (the lists themselves are
// shared by identity).
bool SameGeometry(const std::vector<svg::SvgSubPath>& a, const std::vector<svg::SvgSubPath>& b) {
    // The four-iterator form of std::equal also compares lengths, so a missing or extra sub-path
    // makes the result false. Nodes is dereferenced on both sides: two separately built lists with
    // the same nodes count as equal, which comparing the pointers would deny.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const svg::SvgSubPath& x, const svg::SvgSubPath& y) {
        return *x.Nodes == *y.Nodes && x.Closed == y.Closed;
    });
}

// Drives the commands through the main view model, as the menus and panels do, and reads results
// back from the session and the bindings. The accessors look everything up again on each call, so
// they follow the session now active. What SubPaths() returns belongs to the document of that
// moment: copy anything a test still needs after a command has replaced that document.
class SvgPathCommandsTest : public test::FileCommandsTest {
protected:
    // A flat session on a new path layer of a 100 x 100 document whose
    // path is the markup given (view box 0 0 100 100).
    void EnterWith(const std::string& d, const char* extra = "") {
        auto tab = std::make_shared<DocumentViewModel>(engines_.OpenEmpty(100, 100), std::nullopt);
        vm_->Tabs().AddOpenDocument(tab);
        vm_->Tabs().OnActiveDocumentChanged();
        vm_->FindCommand("EnterSvgEditCommand")->Execute({});
        // Fatal assertions compile only in a function returning void, which is why this helper
        // hands nothing back and the tests reach the session through Session().
        ASSERT_TRUE(Svg().IsSvgEditMode());
        ASSERT_TRUE(Session().ReplaceDocument(
            svg::SvgDocumentParser::Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
                                          R"(<path )" +
                                          std::string(extra) + R"( d=")" + d + R"("/></svg>)")));
        // The document was put into the session directly and not by a command, so the lists have
        // to be refreshed by hand. Tests that call ReplaceDocument themselves do the same before
        // reading labels or the selection.
        Paths().RefreshSvgSubPathList();
    }
    SvgEditViewModel& Svg() { return vm_->Features().SvgEditFeature(); }
    SvgPathCommandsViewModel& Paths() { return Svg().PathCommands(); }
    SvgEditSession& Session() { return *Svg().ActiveSvgSession(); }
    const std::vector<svg::SvgSubPath>& SubPaths() { return *Session().Document()->SubPaths; }
    // The sub-path goes first because the node list is the list of the selected sub-path, and a
    // node index means nothing without it. An index of -1 selects none.
    void Select(int32_t subPath, int32_t node) {
        Svg().SetSvgSelectedSubPathIndex(subPath);
        Svg().SetSvgSelectedNodeIndex(node);
    }
    // The status is cleared first, so an expected "" proves that the command said nothing, and a
    // repeated message cannot be left over from the call before. A null parameter sends an empty
    // CommandParameter, while "" is not null and is sent as a string.
    void Do(const char* command, const char* parameter = nullptr) {
        vm_->SetStatusMessage("");
        vm_->FindCommand(command)->Execute(parameter ? CommandParameter(parameter) : CommandParameter());
    }
    // Reads through the binding table by property name, so the name published to the view is
    // tested along with the value. std::get throws if the binding holds anything but a list of
    // strings.
    std::vector<std::string> Labels(const char* name) {
        return std::get<std::vector<std::string>>(*vm_->Bindings().Read(name));
    }
};

TEST_F(SvgPathCommandsTest, TheListsFollowTheDocumentAndKeepTheirSelectionInRange) {
    // Two sub-paths of three nodes each. A label names the segment that arrives at its node, so
    // the M, Q and C of the second give line, quad and curve; its start node, where nothing
    // arrives, reads as line.
    EnterWith("M0 0 L10 0 L10 10 Z M20 20 Q30 20 30 30 C40 40 50 40 60 30");
    EXPECT_EQ(Labels("SvgSubPaths"),
              (std::vector<std::string>{"Path 1 · 3 nodes · closed", "Path 2 · 3 nodes · open"}));
    EXPECT_TRUE(Labels("SvgNodes").empty()) << "no sub-path selected";
    EXPECT_EQ(Svg().SvgSelectedNodeIndex(), -1);
    // Index 5 lies past the last node, index 2, on purpose: the node refresh below has to bring it
    // back into range.
    Select(1, 5);
    EXPECT_EQ(Labels("SvgNodes"), (std::vector<std::string>{"Node 1 · line", "Node 2 · quad", "Node 3 · curve"}));
    Paths().RefreshSvgNodeList();
    EXPECT_EQ(Svg().SvgSelectedNodeIndex(), 2) << "clamped to the last node";

    // The selected last sub-path removed: the index moves to the new last.
    ASSERT_TRUE(Session().ReplaceDocument(svg::PathNodeOps::ReplaceSubPath(
        svg::SvgDocumentParser::Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
                                      R"(<path d="M0 0 L10 0 L10 10 Z"/></svg>)"),
        0, SubPaths()[0])));
    Paths().RefreshSvgSubPathList();
    // Index 1 was selected and one sub-path is left, so the selection is clamped to 0 and the node
    // list now shows the three nodes of that triangle.
    EXPECT_EQ(Svg().SvgSelectedSubPathIndex(), 0);
    EXPECT_EQ(Labels("SvgNodes").size(), 3u);
    ASSERT_TRUE(Session().ReplaceDocument(svg::SvgPathDocument::Empty()));
    Paths().RefreshSvgSubPathList();
    // With no entries there is no last one to clamp to, so both indices fall back to -1.
    EXPECT_EQ(Svg().SvgSelectedSubPathIndex(), -1);
    EXPECT_EQ(Svg().SvgSelectedNodeIndex(), -1);
    EXPECT_TRUE(Labels("SvgNodes").empty());
}

TEST_F(SvgPathCommandsTest, GatesAreAnnouncedInOrderAndEnableOnlyWhatCanRun) {
    // Sub-path 0 is open with three nodes, 1 is an open curve with two nodes, and 2 is a closed
    // triangle. The rows of the table below rest on these shapes and on their order.
    EnterWith("M0 0 L10 0 L20 0 M30 0 C35 5 40 5 50 0 M60 0 L70 0 L70 10 Z");
    std::vector<std::string> announced;
    // Declared after the vector it fills, so it is destroyed before it. The prefix filter drops
    // notifications for lists and indices and leaves the gates.
    ScopedSubscription listen(Paths().PropertyChanged, [&](std::string_view name) {
        if (name.starts_with("SvgCan")) announced.emplace_back(name);
    });
    // A change of the node index alone has to announce the whole set of gates. The comparison is
    // exact, so a gate announced twice, left out or moved fails the test.
    Svg().SetSvgSelectedNodeIndex(1);
    EXPECT_EQ(announced, (std::vector<std::string>{"SvgCanScissorsNode", "SvgCanJoinSvgSubPaths", "SvgCanOpenSubPath",
                                                   "SvgCanCloseSubPath", "SvgCanReverseSubPathDirection",
                                                   "SvgCanConvertSegment", "SvgCanConvertSegmentToLine",
                                                   "SvgCanConvertSegmentToCurve", "SvgCanStrokeToPath"}));
    // Join looks at the following sub-path: 0 can join 1 because both are open, 1 cannot join 2
    // because 2 is closed. Close needs more than two nodes, which refuses sub-path 1 although it
    // is open. A segment converts only to the kind it does not have yet, so the curve at 1/1
    // offers a line and the lines offer a curve.
    const struct {
        int32_t SubPath, Node;
        bool Scissors, Join, Open, Close, ToLine, ToCurve;
    } cases[] = {
        {0, 1, true, true, false, true, false, true},     // interior node of an open line
        {0, 0, false, true, false, true, false, false},   // first node: nothing arrives
        {0, 2, false, true, false, true, false, true},    // last node of an open path
        {1, 1, false, false, false, false, true, false},  // two nodes, a curve, a closed one next
        {2, 0, true, false, true, false, false, true},    // closed: the closing segment arrives at node 0
        {-1, 0, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        Select(c.SubPath, c.Node);
        const std::string where = std::to_string(c.SubPath) + "/" + std::to_string(c.Node);
        EXPECT_EQ(Paths().SvgCanScissorsNode(), c.Scissors) << where;
        EXPECT_EQ(Paths().SvgCanOpenSubPath(), c.Open) << where;
        EXPECT_EQ(Paths().SvgCanCloseSubPath(), c.Close) << where;
        EXPECT_EQ(Paths().SvgCanConvertSegmentToLine(), c.ToLine) << where;
        EXPECT_EQ(Paths().SvgCanConvertSegmentToCurve(), c.ToCurve) << where;
        EXPECT_EQ(Paths().SvgCanJoinSvgSubPaths(), c.Join) << where;
    }
}

TEST_F(SvgPathCommandsTest, NodeCommandsReshapeTheSelectedSubPathAsOneSessionEdit) {
    // Three open sub-paths of 3, 2 and 5 nodes. The last ends 0.0005 from its own start, close
    // enough for closing to merge the two points. The steps below build on one another, so their
    // indices count the sub-paths left by the step before.
    EnterWith("M0 0 L10 0 L20 0 M30 0 L40 0 M50 50 L60 50 L60 60 L50 60 L50.0005 50");
    Select(0, 1);
    Do("ScissorsSvgPathAtNodeCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Path cut at node");
    // Fatal, because the lines after it index into the list. The cut node ends one half and starts
    // the other, so three nodes become 2 + 2 and three sub-paths become four.
    ASSERT_EQ(SubPaths().size(), 4u);
    EXPECT_EQ(SubPaths()[0].NodeCount(), 2u);
    EXPECT_EQ(SubPaths()[1].NodeCount(), 2u);
    // The index pointed into a sub-path that has been split, so the node selection is dropped
    // instead of landing on some other node.
    EXPECT_EQ(Svg().SvgSelectedNodeIndex(), -1);
    EXPECT_EQ(Session().HistoryLabel(), "Scissors at node");
    EXPECT_EQ(Labels("SvgSubPaths").size(), 4u);

    // Index 1 is the second half of the cut, from 10 to 20. It joins the sub-path after it, from
    // 30 to 40: 2 + 2 nodes less the dropped one leave 3, and the last sub-path moves from index 3
    // to 2.
    Select(1, -1);
    Do("JoinSvgSubPathsCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Subpaths joined");
    ASSERT_EQ(SubPaths().size(), 3u);
    EXPECT_EQ(SubPaths()[1].NodeCount(), 3u) << "the second one's first point is dropped";

    Select(2, -1);
    Do("CloseSvgSubPathCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Subpath closed");
    EXPECT_TRUE(SubPaths()[2].Closed);
    EXPECT_EQ(SubPaths()[2].NodeCount(), 4u) << "the end within 0.001 of the start merges";
    // Runs without selecting again, so it also shows that closing left sub-path 2 selected.
    // Opening does not bring back the merged fifth node.
    Do("OpenSvgSubPathCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Subpath opened");
    EXPECT_FALSE(SubPaths()[2].Closed);
    // A copy and not a reference, because the command below replaces the document and the expected
    // result is computed from the old geometry afterwards.
    const svg::SvgSubPath before = SubPaths()[2];
    Do("ReverseSvgSubPathDirectionCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Direction reversed");
    EXPECT_TRUE(SameGeometry({SubPaths()[2]}, {svg::SvgGeometry::Reverse(before)}));

    Select(2, 1);
    // The kind is matched without regard to case: "cubic" converts here, and "Cubic" below is
    // recognised as the same kind.
    Do("ConvertSvgSegmentCommand", "cubic");
    EXPECT_EQ(vm_->StatusMessage(), "Segment curved");
    EXPECT_EQ((*SubPaths()[2].Nodes)[1].SegmentKind, svg::SvgSegmentKind::Cubic);
    EXPECT_EQ(Labels("SvgNodes")[1], "Node 2 · curve");
    Do("ConvertSvgSegmentCommand", "Cubic");
    EXPECT_EQ(vm_->StatusMessage(), "Segment already has that kind");
    // Taken after the conversion that went through, so the check at the end covers each refusal
    // that follows: none of them may count as an edit.
    const int32_t revision = Session().Revision();
    // Quadratic is refused like an unknown word, although a node can have such a segment: the
    // command does not convert to it. These refusals leave the status empty.
    for (const char* refused : {"Quadratic", "Bezier", ""}) {
        Do("ConvertSvgSegmentCommand", refused);
        EXPECT_EQ(vm_->StatusMessage(), "") << refused;
    }
    Select(2, 0);
    Do("ConvertSvgSegmentCommand", "Cubic");
    EXPECT_EQ(vm_->StatusMessage(), "") << "nothing arrives at the first node of an open path";
    EXPECT_EQ(Session().Revision(), revision);
}

TEST_F(SvgPathCommandsTest, ArrangementCommandsReportWhatTheyDidOrWhyNot) {
    EnterWith("M0 0 L10 0 L10 10 Z M20 0 L40 0 L40 20 Z M60 0 L70 0 L70 10 Z");
    // The rows run in order on one session, so each starts from what the row before left behind.
    // The first two change nothing, which keeps the triangles in place for the align: moving the
    // right edges from 10, 40 and 70 to 100 shifts them by 90, 60 and 30. An unknown reference
    // such as "Somewhere" acts as the page and is repeated in the message.
    const struct {
        const char* Command;
        const char* Parameter;
        const char* Reference;
        const char* Status;
    } cases[] = {
        {"DistributeSvgSubPathsCommand", "Horizontal", "First",
         "Distribute uses Page or Combined; First and Last anchor an align"},
        {"AlignSvgSubPathsCommand", "Top", "Somewhere", "Nothing to align: the subpaths already sit there"},
        {"AlignSvgSubPathsCommand", "right", "Somewhere", "Aligned Right (Somewhere)"},
        {"FlipSvgSubPathCommand", "Vertical", "Page", "Flipped vertical"},
        {"ReverseSvgSubPathOrderCommand", nullptr, "Page", "Draw order reversed"},
        {"ApplySvgBooleanCommand", "Sideways", "Page", ""},
    };
    for (const auto& c : cases) {
        // Set for every row before the command reads it, so no row inherits the mode of the one
        // before.
        Svg().SetSvgArrangeReferenceMode(c.Reference);
        Do(c.Command, c.Parameter);
        EXPECT_EQ(vm_->StatusMessage(), c.Status) << c.Command << " " << (c.Parameter ? c.Parameter : "");
    }
    // The right edges of every sub-path now meet the view box's.
    for (const svg::SvgSubPath& s : SubPaths()) EXPECT_FLOAT_EQ(svg::SvgGeometry::GetBounds({s}).MaxX, 100);

    // The middle sub-path minus the other two, taken together.
    Select(1, -1);
    // The expected shape is worked out with the boolean operation itself before the command runs,
    // while this reference still names the session's current document.
    const svg::SvgPathDocument& before = *Session().Document();
    std::optional<std::string> reason;
    const auto expected =
        svg::PathBooleanOps::Apply(svg::PathTransformOps::WithSubPaths(before, {SubPaths()[1]}),
                                   svg::PathTransformOps::WithSubPaths(before, {SubPaths()[0], SubPaths()[2]}),
                                   svg::SvgBooleanOp::Subtract, reason);
    ASSERT_TRUE(expected);
    Do("ApplySvgBooleanCommand", "subtract");
    EXPECT_EQ(vm_->StatusMessage(), "Subtract applied");
    EXPECT_TRUE(SameGeometry(SubPaths(), *expected->SubPaths));
    // The result replaces the whole list, so the selection moves from index 1 to the first
    // sub-path. The history entry has a general label, although the status names the operation.
    EXPECT_EQ(Svg().SvgSelectedSubPathIndex(), 0);
    EXPECT_EQ(Session().HistoryLabel(), "Edit path");

    // Every node on one point: no extent, nothing to simplify.
    EnterWith("M5 5 L5 5 L5 5 M5 5 L5 5");
    Do("SimplifySvgPathCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Nothing to simplify: no redundant nodes found");
}

TEST_F(SvgPathCommandsTest, TheNumberDialogSuggestsFromTheExtentAndAppliesItsValue) {
    // Stands in for the real dialog host and keeps the dialog's view model, so the test can type a
    // value and apply it without a window.
    test::ScriptedApplicationDialogs dialogs;
    vm_->Context().SetApplicationDialogHost(&dialogs);
    EnterWith("M0 0 L0.1 0 L0.1 0.1 Z");
    // The product is formed in float and only then widened, as the expected value has to carry the
    // same rounding. A plain double 0.0005 would lie further off than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(Paths().SuggestedSimplifyTolerance(), static_cast<double>(0.1f * 0.005f));
    // Five times the extent of this shape, so the offset suggestion does not shrink with it the
    // way the tolerance does.
    EXPECT_DOUBLE_EQ(Paths().SuggestedOffsetDistance(), 0.5);
    // A reference to the host's own pointer, so after the offset command it names the dialog shown
    // last without being assigned again.
    std::shared_ptr<PathNumberDialogViewModel>& shown = dialogs.PathNumber;
    Do("SimplifySvgPathWithToleranceCommand");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Value(), 1.0) << "a suggestion not above 0.001 gives way to the default";
    // A tolerance of zero is stopped inside the dialog with a validation message. The offset
    // dialog below lets zero through, and the refusal comes from the command as a status message.
    shown->SetValue(0);
    shown->Apply();
    EXPECT_EQ(shown->ValidationMessage(), "The tolerance must be greater than zero.");

    Do("OffsetSvgPathCommand");
    shown->SetValue(0);
    shown->Apply();
    EXPECT_EQ(vm_->StatusMessage(), "Offset refused: it would collapse the shape");
    // Keeps its own handle on the old document, because the expected offset is computed only after
    // the command has replaced it.
    const auto before = Session().Document();
    shown->SetValue(2);
    shown->Apply();
    EXPECT_EQ(vm_->StatusMessage(), "Offset path applied");
    EXPECT_TRUE(SameGeometry(SubPaths(), *svg::PathOffsetOps::Offset(before, 2)->SubPaths));

    // An empty path has nothing to reshape.
    ASSERT_TRUE(Session().ReplaceDocument(svg::SvgPathDocument::Empty()));
    Do("FitCurvesSvgPathCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Offset and reshaping need an editable flat path");
}

TEST_F(SvgPathCommandsTest, StrokeToPathNeedsAStrokeAloneAndDrawingThatHolds) {
    EnterWith("M20 20 L80 20 L80 80 Z");
    // Styles are read, changed and written back whole, so the fields not touched here keep the
    // session's values. A stroke width of 0 means no outline.
    SvgShapeStyle unstroked = Session().Style();
    unstroked.Stroke = 0;
    Session().ReplaceStyle(unstroked);
    Select(0, -1);
    EXPECT_FALSE(Paths().SvgCanStrokeToPath());
    // Executed although its gate is false: the handler checks again and explains itself in the
    // status.
    Do("StrokeToPathSvgCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Stroke to path needs a stroked flat path");

    // A path that fills and strokes cannot become one filled outline.
    SvgShapeStyle stroked = Session().Style();
    stroked.Fill = true;
    stroked.Stroke = 6;
    stroked.Color = {200, 0, 0, 255};
    ASSERT_TRUE(Session().ReplaceStyle(stroked));
    // The gate asks only for a stroke. That the path also fills is found when the command runs, so
    // an enabled command can still refuse, and then must leave the revision alone.
    EXPECT_TRUE(Paths().SvgCanStrokeToPath());
    const int32_t revision = Session().Revision();
    Do("StrokeToPathSvgCommand");
    EXPECT_EQ(vm_->StatusMessage(),
              "Cannot convert stroke to path: it also fills its interior, which one filled outline cannot keep");
    EXPECT_EQ(Session().Revision(), revision);

    // The gate compares the session as drawn with the outline in the given
    // style: the same drawing passes, another one does not.
    std::string reason;
    // The session's own document and style are offered as the candidate, which has to match itself
    // and leave the reason empty.
    EXPECT_TRUE(
        SvgPathCommandsViewModel::StrokeToPathPreservesPixels(Session(), Session().Document(), stroked, reason));
    EXPECT_EQ(reason, "");
    SvgShapeStyle other = stroked;
    // Only the fill colour differs. Fill is on, so the interior of the triangle is drawn
    // differently and the comparison has to fail.
    other.FillColor = {0, 0, 200, 255};
    EXPECT_FALSE(SvgPathCommandsViewModel::StrokeToPathPreservesPixels(Session(), Session().Document(), other, reason));
    EXPECT_EQ(reason, "its stroke cannot be reproduced exactly as filled geometry");
}

// A plain stroked path (open or closed, as drawn in the shapes of an SVG
// suite) becomes its outline filled in the stroke colour, drawing the same.
TEST_F(SvgPathCommandsTest, StrokeToPathTurnsAPlainStrokedPathIntoItsFilledOutline) {
    // A line, a closed triangle, an open zigzag with sharp joins, a curve
    // and a circle of four cubic arcs.
    for (const char* d :
         {"M20 50 L80 50", "M20 20 L80 20 L80 80 Z", "M10 10 L40 60 L70 10 L90 60", "M10 80 Q50 10 90 80",
          "M50 20 C66.6 20 80 33.4 80 50 C80 66.6 66.6 80 50 80 C33.4 80 20 66.6 20 50 "
          "C20 33.4 33.4 20 50 20 Z"}) {
        SCOPED_TRACE(d);
        EnterWith(d);
        SvgShapeStyle stroked = Session().Style();
        // With the fill on, the command would refuse, as the test above shows.
        stroked.Fill = false;
        stroked.Stroke = 6;
        stroked.Color = {200, 0, 0, 255};
        // ReplaceStyle may return false when there is nothing to change, so a session that already
        // paints this way is accepted too.
        ASSERT_TRUE(Session().ReplaceStyle(stroked) || Session().Style().PaintsLike(stroked));
        // Bounds and node count are stored as values now, since the command replaces the geometry
        // they describe.
        const svg::SvgBounds before = svg::SvgGeometry::GetBounds(SubPaths());
        const size_t nodes = SubPaths().front().NodeCount();
        Select(0, -1);
        Do("StrokeToPathSvgCommand");
        EXPECT_EQ(vm_->StatusMessage(), "Stroke converted to a filled path");
        EXPECT_EQ(Session().HistoryLabel(), "Stroke to path");
        EXPECT_TRUE(Session().Style().Fill);
        // The stroke colour moves to the fill and the width drops to 0. If the stroke stayed, the
        // outline would be drawn with an outline of its own.
        EXPECT_EQ(Session().Style().FillColor, (Rgba{200, 0, 0, 255}));
        EXPECT_EQ(Session().Style().Stroke, 0);
        // The path is now the outline: more nodes, reaching beyond the
        // centre line (here 12 units wide at the half scale of the layer).
        const svg::SvgBounds after = svg::SvgGeometry::GetBounds(SubPaths());
        EXPECT_GT(SubPaths().front().NodeCount(), nodes);
        if (std::string_view(d) == "M20 50 L80 50") {
            // The width of 6 reaches 6 path units to each side of y = 50, giving 44 and 56. MinX
            // stays where it was because the ends are cut flat and add no length.
            EXPECT_FLOAT_EQ(after.MinY, 44);
            EXPECT_FLOAT_EQ(after.MaxY, 56);
            EXPECT_FLOAT_EQ(after.MinX, before.MinX);
        }
        Svg().AcceptSvgEdit();
    }
}

// On a flat path the object paint fields write the session's one style; an
// outline switched off keeps its last width for when it comes back.
TEST_F(SvgPathCommandsTest, TheObjectPaintFieldsWriteAFlatPathsStyle) {
    EnterWith("M20 20 L80 20 L80 80 Z");
    SvgShapeStyle plain = Session().Style();
    // The test is about remembering a positive width, so it means nothing unless the session
    // starts with one.
    ASSERT_GT(plain.Stroke, 0);
    const float had = plain.Stroke;
    plain.Fill = true;
    plain.Stroke = 0;
    Session().ReplaceStyle(plain);
    // The style was changed behind the view model's back, so the fields have to be reloaded from
    // the session.
    Svg().ObjectPaint().ReloadSvgObjectPaint();
    ASSERT_TRUE(Svg().ObjectPaint().CanEditSvgObjectPaint());
    EXPECT_FALSE(Svg().ObjectPaint().SvgObjectStroke());
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectStrokeWidth(), had) << "the last positive width seen";

    vm_->SetStatusMessage("");
    // Switching the outline on has no width of its own to write, so it writes the remembered one
    // to the style.
    Svg().ObjectPaint().SetSvgObjectStroke(true);
    EXPECT_EQ(Session().Style().Stroke, had);
    EXPECT_EQ(vm_->StatusMessage(), "Object paint updated");
    Svg().ObjectPaint().SetSvgObjectStrokeWidth(4);
    EXPECT_EQ(Session().Style().Stroke, 4);
    Svg().ObjectPaint().SetSvgObjectStroke(false);
    EXPECT_EQ(Session().Style().Stroke, 0);
    // The reload reads a width of 0 and must not overwrite the remembered 4 with it: the checkbox
    // goes off, the width field stays.
    Svg().ObjectPaint().ReloadSvgObjectPaint();
    EXPECT_FALSE(Svg().ObjectPaint().SvgObjectStroke());
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectStrokeWidth(), 4);
    Svg().ObjectPaint().SetSvgObjectFillColor(Rgba{10, 20, 30, 255});
    EXPECT_EQ(Session().Style().FillColor, (Rgba{10, 20, 30, 255}));
    // Dashes and opacities belong to scene objects: the flat style has none.
    const SvgShapeStyle before = Session().Style();
    Svg().ObjectPaint().SetSvgObjectDashArrayText("4 2");
    // Compares the whole style, so a dash text that leaked into any of its fields would show.
    EXPECT_EQ(Session().Style(), before);
}

}  // namespace
}  // namespace zamo
