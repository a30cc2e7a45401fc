// The SVG mode's Objects, Source and Resources panel models on the main view
// model over a real engine and small SVG files: the lazy row list, the tree
// projection, selection both ways, visibility, lock and rename, the source
// search, locate and apply, and renaming, finding users of and deleting
// gradients, patterns and markers.

#include <fstream>

#include "document/Layer.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/svg/SvgEditModeCommands.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"
#include "shell/svg/SvgPathCommandsViewModel.h"
#include "shell/svg/SvgResourceListViewModel.h"
#include "shell/svg/SvgSourceViewModel.h"
#include "svg/SvgScene.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgSceneWriter.h"

namespace zamo {
namespace {

// Wraps content in a root whose view box equals its pixel size, so one SVG unit is one pixel; the
// test that samples pixels relies on this. The content goes in as it stands, without escaping.
std::string Svg(const std::string& content) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">" + content +
           "</svg>";
}

// A named group of two shapes, a text of 30 characters and a logo.
const std::string Tree =
    Svg("<g id=\"pair\" label=\"Pair\"><rect id=\"card\" label=\"Card\" x=\"10\" y=\"10\" width=\"40\" height=\"20\"/>"
        "<circle cx=\"70\" cy=\"70\" r=\"8.5\"/></g>"
        "<text x=\"5\" y=\"95\">abcdefghijklmnopqrstuvwxyz1234</text>"
        "<path id=\"logo\" label=\"Logo\" d=\"M0 0 L20 0 L20 20 Z\"/>");

// Fixture for the panel tests. Each test passes its own markup to OpenAndEnter, and the panels are
// then driven by commands and read through their view models. The helpers fetch rows, nodes and
// the session anew on each call, since an edit rebuilds the rows and may replace the scene, so
// results are not to be kept across an edit.
class SvgPanelsTest : public test::FileCommandsTest {
protected:
    // Opens no document, so until a test calls OpenAndEnter there is no session, and Session()
    // must not be called.
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
        vm_->InstallFeature(CommandFeature::SvgEditing,
                            std::make_shared<SvgEditModeCommands>(vm_->Features().SvgEditFeature(), vm_->Context()));
    }
    // Writes the markup to a file, opens it and enters edit mode. The scene argument says whether
    // the markup should give a scene: grouped or mixed shapes do, a lone path does not, and a
    // mismatch is reported here rather than at a later null scene. A failed ASSERT returns from
    // this helper and not from the test.
    void OpenAndEnter(const std::string& markup, bool scene = true) {
        const std::string path = (folder_.Path() / "t.svg").string();
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before it is opened below. Binary mode keeps the bytes as given on
        // Windows too.
        std::ofstream(path, std::ios::binary) << markup;
        Task<bool> open = vm_->Features().FilesFeature().OpenDocumentAsync(path);
        ui_.RunUntil([&] { return open.IsCompleted(); });
        ASSERT_TRUE(open.Result()) << vm_->StatusMessage();
        Command("EnterSvgEditCommand");
        ASSERT_TRUE(vm_->Features().SvgEditFeature().ActiveSvgSession()) << vm_->StatusMessage();
        ASSERT_EQ(Session().Scene() != nullptr, scene);
    }
    void Command(const char* name, CommandParameter parameter = {}) {
        vm_->FindCommand(name)->Execute(parameter);
        // Work the command posted to the UI loop runs here, so that rows and texts read next are
        // up to date.
        ui_.RunPending();
    }
    // The row travels by value inside std::any, so the command must ask for exactly SvgObjectRow;
    // a parameter holding another type is ignored, as a test below checks.
    void RowCommand(const char* name, const SvgObjectRow& row) { Command(name, CommandParameter(std::any(row))); }
    SvgEditSession& Session() { return *vm_->Features().SvgEditFeature().ActiveSvgSession(); }
    SvgObjectTreeViewModel& TreeVm() { return vm_->Features().SvgObjectTreeFeature(); }
    SvgSourceViewModel& Source() { return vm_->Features().SvgSourceFeature(); }
    SvgResourceListViewModel& Resources() { return vm_->Features().SvgResourceListFeature(); }
    // Reads through At, which builds a row on first access, so after this call the whole
    // projection is materialized. The result holds copies, which keep their old state when the
    // projection changes.
    std::vector<SvgObjectRow> Rows() {
        std::vector<SvgObjectRow> rows;
        for (int32_t i = 0; i < TreeVm().SvgObjects().Count(); ++i) rows.push_back(TreeVm().SvgObjects().At(i));
        return rows;
    }
    // Returns the first row of that name in display order, so a row inside a collapsed group is
    // not found. A missing name records a failure and gives an empty row, and the test goes on.
    SvgObjectRow RowNamed(const std::string& name) {
        for (const SvgObjectRow& row : Rows())
            if (row.Name == name) return row;
        ADD_FAILURE() << "no row " << name;
        return {};
    }
    const svg::SvgSceneNode& Node(const SvgObjectRow& row) { return *Session().Scene()->FindNode(row.NodeId); }

    test::TempFolder folder_;
};

TEST(SvgObjectRowSourceTest, RowsAreBuiltOnFirstReadAndBadIndexesOrCountsAreRefused) {
    SvgObjectRowSource source;
    int built = 0, resets = 0;
    ScopedSubscription reset(source.Reset, [&] { ++resets; });
    // The factory is stored and not called yet: replacing 10000 rows fires one reset and builds
    // none of them.
    source.ReplaceAll(10000, [&](int32_t i) {
        ++built;
        SvgObjectRow row;
        row.Depth = i;
        return row;
    });
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(source.MaterializedRowCount(), 0);
    EXPECT_EQ(source.At(42).Depth, 42);
    EXPECT_EQ(source.At(42).Depth, 42);
    EXPECT_EQ(built, 1) << "a row is built once and kept";
    EXPECT_EQ(source.TryAt(10000), nullptr);
    struct Case {
        const char* Name;
        std::function<void()> Act;
        std::string Message;
    };
    // The messages are pinned exactly. The last case passes an empty function, which has to be
    // refused at once and not when the first row is read.
    const Case cases[] = {
        {"index at the count", [&] { source.At(10000); }, "Row index is outside the projection."},
        {"negative index", [&] { source.At(-1); }, "Row index is outside the projection."},
        {"negative count", [&] { source.ReplaceAll(-1, [](int32_t) { return SvgObjectRow(); }); },
         "Row count cannot be negative."},
        {"no factory", [&] { source.ReplaceAll(3, {}); }, "factory"},
    };
    for (const Case& c : cases) {
        try {
            c.Act();
            ADD_FAILURE() << c.Name << " did not throw";
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), c.Message) << c.Name;
        }
    }
    EXPECT_EQ(source.Count(), 10000) << "a refused replacement keeps the rows";
    source.Clear();
    EXPECT_EQ(source.Count(), 0);
    // One reset from the first replacement and one from Clear: the refused replacements fired
    // none.
    EXPECT_EQ(resets, 2);
}

TEST(SvgObjectRowTest, TextsFollowTheStoredMembers) {
    const SvgObjectRow card{.Depth = 0,
                            .Kind = "rect",
                            .Name = "Card",
                            .Detail =
                                "120\xC3\x97"
                                "80",
                            .HasScene = true,
                            .NodeId = Guid::NewGuid(),
                            .Selected = true};
    // Kind, name and detail are joined by middle dots; the group below has no detail and gets no
    // trailing dot.
    EXPECT_EQ(card.Label(),
              "rect \xC2\xB7 Card \xC2\xB7 120\xC3\x97"
              "80");
    // A visible, unlocked row without children leaves those words out; the group below is hidden,
    // locked and collapsed, and says all three.
    EXPECT_EQ(card.AccessibleDescription(),
              "rect Card, selected, 120\xC3\x97"
              "80");
    const SvgObjectRow group{.Depth = 2,
                             .Kind = "group",
                             .Name = "Pair",
                             .HasScene = true,
                             .NodeId = Guid::NewGuid(),
                             .Visible = false,
                             .Locked = true,
                             .HasChildren = true,
                             .Expanded = false};
    EXPECT_EQ(group.Label(), "group \xC2\xB7 Pair");
    // Twelve units per level, so depth 2 gives 24.
    EXPECT_EQ(group.IndentWidth(), 24.0);
    EXPECT_EQ(group.ExpansionGlyph(), "\xE2\x96\xB8");
    EXPECT_EQ(group.AccessibleDescription(), "group Pair, not selected, collapsed, hidden, locked");
    // The button names say what a press will do, not the present state: a hidden row offers Show,
    // a locked one Unlock.
    EXPECT_EQ(group.VisibilityAccessibleName(), "Show object Pair");
    EXPECT_EQ(group.LockAccessibleName(), "Unlock object Pair");
    EXPECT_EQ(group.ExpansionAccessibleName(), "Expand group Pair");
    EXPECT_FALSE((SvgObjectRow{.Kind = "open path", .Name = "Path 1"}).IsSceneRow());
}

TEST_F(SvgPanelsTest, TheTreeListsTheSceneUnderTheHiddenRootAndCollapsedGroupsHideTheirObjects) {
    OpenAndEnter(Tree);
    std::vector<std::string> labels;
    for (const SvgObjectRow& row : Rows()) labels.push_back(std::to_string(row.Depth) + " " + row.Label());
    const std::string dot = " \xC2\xB7 ";
    // The root has no row, so the depth starts at 0 with its children. The circle has neither
    // label nor id and is named after its element. The text detail keeps 24 of the 30 characters,
    // a to x, and adds an ellipsis. The closed path counts three nodes, as Z adds none.
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "0 group" + dot + "Pair",
                          "1 rect" + dot + "Card" + dot +
                              "40\xC3\x97"
                              "20",
                          "1 circle" + dot + "circle" + dot + "r 8.5",
                          "0 text" + dot + "text" + dot + "\"abcdefghijklmnopqrstuvwx\xE2\x80\xA6\"",
                          "0 path" + dot + "Logo" + dot + "3 nodes",
                      }));

    // The card is selected, then its group collapsed: the next selected
    // object in order is the current row, the hidden card is not.
    RowCommand("SelectSvgObjectRowCommand", RowNamed("Card"));
    EXPECT_EQ(vm_->StatusMessage(), "Card selected");
    EXPECT_EQ(TreeVm().SelectedSvgObjectRow()->Name, "Card");
    EXPECT_EQ(TreeVm().SvgPendingObjectName(), "Card");
    RowCommand("ToggleSvgObjectRowSelectionCommand", RowNamed("Logo"));
    EXPECT_EQ(vm_->StatusMessage(), "2 objects selected");
    RowCommand("ToggleSvgNodeExpansionCommand", RowNamed("Pair"));
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(RowNamed("Pair").ExpansionGlyph(), "\xE2\x96\xB8");
    EXPECT_EQ(TreeVm().SelectedSvgObjectRow()->Name, "Logo");
    EXPECT_LE(TreeVm().SvgObjects().MaterializedRowCount(), 3);
    RowCommand("ToggleSvgNodeExpansionCommand", RowNamed("Pair"));
    EXPECT_EQ(Rows().size(), 5u);
    // The rows' numbers follow the interface language as it changes.
    language_.Show("de");
    // The session is not edited between the two languages; the detail texts have to be made again
    // by the language change alone.
    EXPECT_EQ(RowNamed("circle").Detail, "r 8,5");
    EXPECT_EQ(RowNamed("Logo").Detail, "3 Knoten");
    EXPECT_EQ(RowNamed("Pair").LocalizedDescription(), "Gruppe Pair, nicht ausgew\xC3\xA4hlt, aufgeklappt");
    // AccessibleDescription stays in English while the interface is German; LocalizedDescription
    // above follows the language.
    EXPECT_EQ(RowNamed("Pair").AccessibleDescription(), "group Pair, not selected, expanded");
    // The labels the panel shows word the kinds; the rows keep them as element names.
    std::vector<std::string> shown;
    for (const SvgObjectRow& row : Rows()) shown.push_back(row.LocalizedLabel());
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Gruppe" + dot + "Pair",
                         "Rechteck" + dot + "Card" + dot +
                             "40\xC3\x97"
                             "20",
                         "Kreis" + dot + "circle" + dot + "r 8,5",
                         "Text" + dot + "text" + dot + "\"abcdefghijklmnopqrstuvwx\xE2\x80\xA6\"",
                         "Pfad" + dot + "Logo" + dot + "3 Knoten",
                     }));
    EXPECT_EQ(RowNamed("Card").Kind, "rect");
    language_.Show("en");
    EXPECT_EQ(RowNamed("circle").Detail, "r 8.5");

    // "Add to selection" on a selected row takes it out; a click on the
    // only selected row clears the selection.
    RowCommand("ToggleSvgObjectRowSelectionCommand", RowNamed("Card"));
    EXPECT_EQ(vm_->StatusMessage(), "1 object selected");
    RowCommand("SelectSvgObjectRowCommand", RowNamed("Logo"));
    EXPECT_TRUE(Session().SelectedObjects().empty());
    EXPECT_FALSE(TreeVm().SelectedSvgObjectRow());
    // The name box shows the current row's name; a blank one offers no
    // rename, and a parameter that is not a row does nothing.
    RowCommand("SelectSvgObjectRowCommand", RowNamed("circle"));
    EXPECT_EQ(TreeVm().SvgPendingObjectName(), "circle");
    TreeVm().SetSvgPendingObjectName("  ");
    EXPECT_FALSE(TreeVm().CanRenameSvgObject());
    // The parameter holds a string and not a row, so the circle stays the one selected object.
    Command("SelectSvgObjectRowCommand", CommandParameter(std::any(std::string("Card"))));
    EXPECT_EQ(Session().SelectedObjects().size(), 1u);
}

TEST_F(SvgPanelsTest, VisibilityLockAndRenameChangeOneFlagEachWithTheirHistoryLabels) {
    OpenAndEnter(Tree);
    struct Case {
        const char* Command;
        const char* Row;
        const char* Label;
        const char* Status;
    };
    RowCommand("SelectSvgObjectRowCommand", RowNamed("Logo"));
    // The order counts: each step works on the state the last one left. The rename turns Logo into
    // Mark, so the fourth step looks the row up by its new name and shows again what the first one
    // hid.
    const Case cases[] = {
        {"ToggleSvgObjectVisibilityCommand", "Logo", "Hide Logo", "Logo hidden"},
        {"ToggleSvgObjectLockCommand", "Logo", "Lock Logo", "Logo locked"},
        {"RenameSvgObjectCommand", "Logo", "Rename Mark", "Renamed to Mark"},
        {"ToggleSvgObjectVisibilityCommand", "Mark", "Show Mark", "Mark shown"},
    };
    for (const Case& c : cases) {
        const SvgObjectRow row = RowNamed(c.Row);
        // Each change rebuilds the current row, which puts its name back
        // into the box; the new name is typed just before the rename.
        if (std::string_view(c.Command) == "RenameSvgObjectCommand") {
            EXPECT_EQ(TreeVm().SvgPendingObjectName(), "Logo");
            TreeVm().SetSvgPendingObjectName("Mark");
            EXPECT_TRUE(TreeVm().CanRenameSvgObject());
        }
        RowCommand(c.Command, row);
        EXPECT_EQ(Session().HistoryLabel(), c.Label) << c.Command;
        EXPECT_EQ(vm_->StatusMessage(), c.Status) << c.Command;
    }
    const svg::SvgSceneNode& mark = Node(RowNamed("Mark"));
    EXPECT_TRUE(mark.Visible);
    EXPECT_TRUE(mark.Locked) << "the rename and the eye kept the lock";
    // The rename changes the label and leaves the id alone, so references to the id still hold.
    EXPECT_EQ(mark.SvgId, "logo");

    // A row whose object is gone; and a rename to the same name changes
    // nothing and says so.
    const SvgObjectRow gone = RowNamed("Card");
    RowCommand("SelectSvgObjectRowCommand", RowNamed("Pair"));
    Command("UngroupSvgSelectionCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Group dissolved \xC2\xB7 2 objects selected");
    SvgObjectRow stale = gone;
    // Dissolving the group keeps the card in the scene, so the copied row gets a fresh id that no
    // node has, to stand for an object that is gone.
    stale.NodeId = Guid::NewGuid();
    RowCommand("ToggleSvgObjectLockCommand", stale);
    EXPECT_EQ(vm_->StatusMessage(), "That object is no longer in the document");
    // Selecting the row fills the name box with Mark, so the rename below asks for the name the
    // object already has.
    RowCommand("SelectSvgObjectRowCommand", RowNamed("Mark"));
    RowCommand("RenameSvgObjectCommand", RowNamed("Mark"));
    EXPECT_EQ(vm_->StatusMessage(), "Nothing changed");
    EXPECT_EQ(Rows().front().Depth, 0) << "the dissolved group's objects moved up";
}

// The eye hides an object wherever it is drawn, a use's copy of it
// included, and shows one the file hid; the saved file draws the same.
TEST_F(SvgPanelsTest, TheEyeHidesWhatAUseDrawsAndShowsWhatTheFileHid) {
    OpenAndEnter(
        Svg("<defs><symbol id=\"s\"><rect label=\"Part\" width=\"50\" height=\"100\" fill=\"#00FF00\"/>"
            "<g label=\"Inner\"><rect x=\"50\" width=\"50\" height=\"50\" fill=\"#00FF00\"/></g>"
            "</symbol></defs><use href=\"#s\"/>"
            "<rect label=\"Gone\" x=\"50\" y=\"50\" width=\"50\" height=\"50\" fill=\"#0000FF\" "
            "display=\"none\"/>"));
    // Draws the scene into a layer of 100 by 100 pixels and samples one point in each object's
    // area: Part fills the left half, Inner the top right quarter, Gone the bottom right. The
    // result has one character for each in that order, so "##." means Part and Inner are drawn and
    // Gone is not.
    const auto drawn = [](const svg::SvgSceneDocument& scene) {
        const auto plan = svg::SvgSceneRenderer::BuildPlan(
            &scene, svg::SvgSceneRenderer::BuildPlacementTransform(&scene, 0, 0, 100, 100, 0));
        auto layer = Layer::NewVector("t", 100, 100);
        svg::SvgSceneRasterizer::Rasterize(*layer, *plan);
        // The alpha at the three quarters the file draws into.
        std::string seen;
        // Four bytes per pixel with alpha last: the point 75, 25 has its alpha at (25 * 100 + 75)
        // * 4 + 3 = 10303. A zero alpha counts as not drawn.
        for (const auto& [x, y] : {std::pair{25, 75}, std::pair{75, 25}, std::pair{75, 75}})
            seen += layer->Pixels[(static_cast<size_t>(y) * 100 + x) * 4 + 3] ? '#' : '.';
        return seen;
    };
    // Draws the live scene and the one parsed back from its saved text. When they agree the result
    // is the short pattern; otherwise it holds both, which fails the comparison and shows where
    // they differ.
    const auto both = [&] {
        const std::string saved = svg::SvgSceneWriter::WriteCore(*Session().Scene());
        const std::string again = drawn(*svg::SvgSceneParser::Parse(saved).Scene);
        const std::string now = drawn(*Session().Scene());
        return now == again ? now : now + " but saved " + again;
    };
    EXPECT_EQ(both(), "##.");
    RowCommand("ToggleSvgObjectVisibilityCommand", RowNamed("Part"));
    RowCommand("ToggleSvgObjectVisibilityCommand", RowNamed("Inner"));
    // Both objects stand inside the symbol, which draws nothing where it is defined; the picture
    // changes because the use draws them.
    EXPECT_EQ(both(), "...");
    RowCommand("ToggleSvgObjectVisibilityCommand", RowNamed("Gone"));
    RowCommand("ToggleSvgObjectVisibilityCommand", RowNamed("Inner"));
    EXPECT_EQ(both(), ".##");
    RowCommand("ToggleSvgObjectVisibilityCommand", RowNamed("Part"));
    EXPECT_EQ(both(), "###");
    // A symbol, hidden where it stands, is shown there and hidden again;
    // its use draws it all along.
    RowCommand("ToggleSvgObjectVisibilityCommand", RowNamed("s"));
    RowCommand("ToggleSvgObjectVisibilityCommand", RowNamed("s"));
    EXPECT_EQ(both(), "###");
}

TEST(SvgSourceSearchTest, MatchesCountWithoutCaseAndWithoutOverlap) {
    struct Case {
        const char* Text;
        const char* Query;
        int32_t Count;
    };
    // The search goes on behind each match, so aa is found twice in aaaa and not three times. An
    // empty query counts as no match.
    const Case cases[] = {{"aaaa", "AA", 2}, {"<rect/><RECT/>", "rect", 2},
                          {"abc", "x", 0},   {"", "a", 0},
                          {"abc", "", 0},    {"ab", "abc", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SvgSourceViewModel::CountSvgSourceMatches(c.Text, c.Query), c.Count) << c.Text << " / " << c.Query;
}

TEST(SvgSourceAnchorTest, AnIdIsFoundOnlyAsAWholeAttributeAndATagOnlyWhenItIsAlone) {
    svg::SvgRectSceneNode card;
    card.SvgId = "a&b";
    // The first rect is a decoy: its data-id attribute ends in the same characters as the id
    // attribute searched for, so a plain text search would stop there. The ampersand in the node's
    // id is written as an entity in the markup, so the id has to be escaped before it is compared.
    const std::string text = "<svg>\n<rect data-id=\"a&amp;b\"/>\n<rect id=\"a&amp;b\"/>\n</svg>";
    EXPECT_EQ(SvgSourceViewModel::FindSvgSourceAnchor(text, &card), static_cast<int64_t>(text.rfind("<rect")));
    card.SvgId = "other";
    // An id that is not in the text gives -1, without falling back to a search for the tag.
    EXPECT_EQ(SvgSourceViewModel::FindSvgSourceAnchor(text, &card), -1);
    card.SvgId.reset();
    EXPECT_EQ(SvgSourceViewModel::FindSvgSourceAnchor(text, &card), -1) << "two rects, no id";
    svg::SvgCircleSceneNode ring;
    // The offset 5 is the length of the opening svg tag, so it points at the angle bracket of the
    // circle.
    EXPECT_EQ(SvgSourceViewModel::FindSvgSourceAnchor("<svg><circle/></svg>", &ring), 5);
    EXPECT_EQ(SvgSourceViewModel::FindSvgSourceAnchor("", &ring), -1);
}

TEST_F(SvgPanelsTest, TheSourceShowsTheMarkupAndApplyRefusesBadTextKeepingItOrTakesTheEdit) {
    OpenAndEnter(Tree);
    EXPECT_TRUE(Source().SvgSourceAvailable());
    const std::string shown = Source().SvgSourceText();
    EXPECT_NE(shown.find("id=\"card\""), std::string::npos);
    // The query is trimmed and compared without case. The card is the one place where rect appears
    // in this markup.
    Source().SetSvgSourceSearch("  RECT ");
    EXPECT_EQ(Source().SvgSourceSearchSummary(), "1 match");
    Source().SetSvgSourceSearch("   ");
    EXPECT_EQ(Source().SvgSourceSearchSummary(), "");

    // Locate the card: the line of its element.
    RowCommand("SelectSvgObjectRowCommand", RowNamed("Card"));
    int64_t located = -1;
    int32_t line = 0;
    // The offset starts at -1, so the check below also catches a command that made no request. The
    // lambda holds references to locals, so it must not be called once these go out of scope.
    Source().SvgSourceLocateRequested = [&](int64_t offset, int32_t at) { located = offset, line = at; };
    Command("LocateSvgSourceNodeCommand");
    const std::string text = Source().SvgSourceText();
    ASSERT_GE(located, 0);
    EXPECT_EQ(text.compare(static_cast<size_t>(located), 5, "<rect"), 0);
    EXPECT_EQ(Source().SvgSourceDiagnostics(), "Located object at line " + std::to_string(line));

    // Refusals keep the typed text and the scene.
    const int revision = Session().Revision();
    struct Case {
        std::string Text;
        std::string Message;
    };
    // Emptiness, missing geometry, outside links, sameness and size each have a message of their
    // own. The last text is one byte of blanks over the limit even before its markup, so it is
    // refused for its size and not for what it holds.
    const Case cases[] = {
        {"   ", "Source is empty; the object was left unchanged"},
        {Svg("<rect x=\"5\" y=\"5\" width=\"0\" height=\"0\"/>"),
         "Source contains no drawable geometry; the object was left unchanged"},
        {Svg("<image href=\"secret.png\" width=\"10\" height=\"10\"/><rect width=\"5\" height=\"5\"/>"),
         "Source refers to 'secret.png' outside the object; only embedded data: images can be added here"},
        // Definitions the object did not have may not reach out either: a
        // filter's image, a pattern's link, a url() in a kept attribute.
        {Svg("<defs><filter id=\"x\"><feImage href=\"file:///etc/passwd\"/></filter></defs>"
             "<rect width=\"5\" height=\"5\" filter=\"url(#x)\"/>"),
         "Source refers to 'file:///etc/passwd' outside the object; only embedded data: images can be added here"},
        {Svg("<defs><pattern id=\"p\" xlink:href=\"other.svg#q\" width=\"4\" height=\"4\"/></defs>"
             "<rect width=\"5\" height=\"5\" fill=\"url(#p)\"/>"),
         "Source refers to 'other.svg#q' outside the object; only embedded data: images can be added here"},
        {Svg("<defs><mask id=\"k\"><image href=\'http://example.org/a.png\' width=\"5\" height=\"5\"/></mask></defs>"
             "<rect width=\"5\" height=\"5\" mask=\"url(#k)\"/>"),
         "Source refers to 'http://example.org/a.png' outside the object; only embedded data: images can be added "
         "here"},
        {text, "Source is unchanged"},
        {std::string(SvgSourceMaxBytes + 1, ' ') + "<svg/>",
         "Source is larger than 12 MiB; the object was left unchanged"},
    };
    Command("ToggleSvgSourceEditingCommand");
    EXPECT_TRUE(Source().SvgSourceEditing());
    for (const Case& c : cases) {
        Source().SetSvgSourceText(c.Text);
        Command("ApplySvgSourceCommand");
        // The failure text is cut to 60 characters because one case is over 12 MiB long.
        EXPECT_EQ(Source().SvgSourceDiagnostics(), c.Message) << c.Text.substr(0, 60);
        EXPECT_EQ(Source().SvgSourceText(), c.Text);
        EXPECT_EQ(Session().Revision(), revision);
    }

    // The card made wider: the same object (same id, still selected) in
    // the scene, the text as typed.
    std::string wider = text;
    // Ten is the length of width="40". The root is 100 wide, so the first hit is the card's
    // attribute.
    wider.replace(wider.find("width=\"40\""), 10, "width=\"60\"");
    Source().SetSvgSourceText(wider);
    // Read before the edit: finding the same id afterwards shows that applying kept the object
    // instead of making a new one.
    const Guid card = RowNamed("Card").NodeId;
    Command("ApplySvgSourceCommand");
    EXPECT_EQ(Source().SvgSourceDiagnostics(), "Applied");
    EXPECT_EQ(Session().HistoryLabel(), "Edit SVG source");
    EXPECT_EQ(Source().SvgSourceText(), wider);
    const auto* rect = dynamic_cast<const svg::SvgRectSceneNode*>(Session().Scene()->FindNode(card).get());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->Width, 60.0f);
    EXPECT_EQ(Session().SelectedObjects(), std::vector<Guid>{card});
    EXPECT_EQ(RowNamed("Card").Detail,
              "60\xC3\x97"
              "20");

    // An embedded image inside a definition is taken.
    std::string embedded = wider;
    // Put just before the last closing tag, so the definition becomes a child of the root.
    embedded.insert(embedded.rfind("</svg>"),
                    "<defs><filter id=\"pic\"><feImage href=\"data:image/png;base64,iVBORw0KGgo=\"/></filter></defs>");
    Source().SetSvgSourceText(embedded);
    Command("ApplySvgSourceCommand");
    // Tests for a beginning: the message may go on after Applied.
    EXPECT_EQ(Source().SvgSourceDiagnostics().rfind("Applied", 0), 0u) << Source().SvgSourceDiagnostics();

    // Reset puts the session's markup back.
    Source().SetSvgSourceText("garbage");
    Command("ResetSvgSourceCommand");
    EXPECT_EQ(Source().SvgSourceText(), Session().BuildSvg());
}

// Two gradients (one taking its stops from the other), a marker on a line,
// a filter, and a text whose run outlines with the gradient.
const std::string Defs =
    Svg("<defs><linearGradient id=\"g2\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient>"
        "<linearGradient id=\"G1\" href=\"#g2\"/>"
        "<marker id=\"m\" markerWidth=\"4\" markerHeight=\"4\"><path d=\"M0 0 L4 2 L0 4 Z\"/></marker>"
        "<filter id=\"f\"><feGaussianBlur stdDeviation=\"2\"/></filter></defs>"
        "<rect id=\"sky\" x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"url(#g2)\"/>"
        "<text x=\"5\" y=\"90\"><tspan stroke=\"url(#g2)\">Hi</tspan></text>"
        "<line id=\"arrow\" x1=\"10\" y1=\"60\" x2=\"90\" y2=\"60\" stroke=\"black\" marker-end=\"url(#m)\"/>");

TEST_F(SvgPanelsTest, ResourcesAreListedByIdAndRenameDeleteAndFindUsersKeepReferencesSound) {
    OpenAndEnter(Defs);
    std::vector<std::string> ids;
    for (const SvgResourceRow& row : Resources().SvgResources()) ids.push_back(row.Kind + " " + row.Id);
    EXPECT_EQ(ids, (std::vector<std::string>{"gradient G1", "gradient g2", "marker m"}));

    struct Refusal {
        const char* Id;
        const char* NewId;
        const char* Status;
    };
    // Ids are one space for the whole document, so sky is taken although it belongs to a
    // rectangle. A quote would end the attribute that holds the id, and a closing bracket would
    // end the url() that refers to it, so neither can be part of an id.
    const Refusal refusals[] = {
        {"g2", "  ", "Resource id cannot be empty"},
        {"nope", "x", "No resource 'nope' in this document"},
        {"g2", "G1", "A resource 'G1' already exists"},
        {"g2", "sky", "A resource 'sky' already exists"},
        {"g2", "a\"b",
         "'a\"b' is not a valid id: use letters, digits, '-', '_' and '.', starting with a letter or "
         "'_'"},
        {"g2", "x)", "'x)' is not a valid id: use letters, digits, '-', '_' and '.', starting with a letter or '_'"},
    };
    const int revision = Session().Revision();
    for (const Refusal& r : refusals) {
        EXPECT_FALSE(Resources().RenameSvgResource(r.Id, r.NewId)) << r.NewId;
        EXPECT_EQ(vm_->StatusMessage(), r.Status);
    }
    vm_->SetStatusMessage("");
    // The new id is trimmed before it is compared, so this asks for g2 again.
    EXPECT_TRUE(Resources().RenameSvgResource("g2", " g2 "));
    EXPECT_EQ(vm_->StatusMessage(), "") << "the same id is a silent success";
    // The revision was read before the refusals, so this covers them as well as the rename to the
    // same id.
    EXPECT_EQ(Session().Revision(), revision);

    // Renamed from the panel's fields: the fill, the run's outline and the
    // inheriting gradient follow.
    Resources().SetSelectedSvgResource(SvgResourceRow{"gradient", "g2", ""});
    Resources().SetSvgResourceNewId(" sunset ");
    Command("RenameSelectedSvgResourceCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Renamed resource 'g2' to 'sunset'");
    EXPECT_EQ(Resources().SelectedSvgResource(), (SvgResourceRow{"gradient", "sunset", ""}));
    const std::string markup = Session().BuildSvg();
    // One search covers the fill, the run's stroke and the inherited link, since g2 occurs nowhere
    // else in the markup.
    EXPECT_EQ(markup.find("g2"), std::string::npos) << markup;
    EXPECT_NE(markup.find("url(#sunset)"), std::string::npos);
    EXPECT_NE(markup.find("href=\"#sunset\""), std::string::npos) << markup;
    EXPECT_EQ(Session().HistoryLabel(), "Rename resource to 'sunset'");
    Command("FindSelectedSvgResourceUsersCommand");
    // Counts as users the objects that draw with the gradient: the text is listed for the stroke
    // of its run, while G1, which takes its stops from the gradient, is not listed.
    EXPECT_EQ(*Resources().SvgResourceUsers(), (std::vector<std::string>{"Rect #sky", "Text \"text\""}));
    EXPECT_EQ(vm_->StatusMessage(), "Resource 'sunset' is used by 2 objects: Rect #sky, Text \"text\"");

    // A used marker stays; an unused gradient goes; a filter is not managed here.
    EXPECT_FALSE(Resources().DeleteSvgResource("m"));
    EXPECT_EQ(vm_->StatusMessage(), "Cannot delete 'm' \xE2\x80\x94 used by 1 object: Line #arrow");
    // The filter exists in the document, so the refusal is about its kind and not about a missing
    // id.
    EXPECT_FALSE(Resources().DeleteSvgResource("f"));
    EXPECT_EQ(vm_->StatusMessage(), "No managed resource 'f' in this document");
    Resources().SetSelectedSvgResource(SvgResourceRow{"gradient", "G1", ""});
    Command("DeleteSelectedSvgResourceCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Deleted unused resource 'G1'");
    EXPECT_EQ(Resources().SvgResources().size(), 2u);
    Resources().SetSelectedSvgResource(std::nullopt);
    Command("DeleteSelectedSvgResourceCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Select a resource to delete");
}

// The rows, the sub-path and node lists and the mode line are worded in the
// interface's language, a count in the form its number takes.
TEST_F(SvgPanelsTest, TheSummariesOfAPathAreWordedInTheInterfaceLanguage) {
    // A file with one path has no scene, hence false: its rows are sub-paths and not objects. The
    // first has three nodes and is closed, the second has two joined by a curve, which gives the 5
    // nodes of the mode line.
    OpenAndEnter(Svg("<path d=\"M0 0 L10 0 L10 10 Z M20 20 C30 20 30 30 20 30\"/>"), false);
    SvgEditViewModel& svg = vm_->Features().SvgEditFeature();
    const std::string dot = " \xC2\xB7 ";
    const struct {
        const char* Language;
        std::vector<std::string> Rows;
        std::string FirstSubPath;
        std::string LastNode;
        std::string ModeLine;
    } cases[] = {
        {"de",
         {"geschlossener Pfad" + dot + "Pfad 1" + dot + "3 Knoten",
          "offener Pfad" + dot + "Pfad 2" + dot + "2 Knoten, Kurven"},
         "Pfad 1" + dot + "3 Knoten" + dot + "geschlossen",
         "Knoten 3" + dot + "Linie",
         "2 Pfade" + dot + "5 Knoten" + dot + "Kurven"},
        {"fr",
         {"tracé fermé" + dot + "Tracé 1" + dot + "3 nœuds",
          "tracé ouvert" + dot + "Tracé 2" + dot + "2 nœuds, courbes"},
         "Tracé 1" + dot + "3 nœuds" + dot + "fermé",
         "Nœud 3" + dot + "ligne",
         "2 tracés" + dot + "5 nœuds" + dot + "courbes"},
        {"en",
         {"closed path" + dot + "Path 1" + dot + "3 nodes", "open path" + dot + "Path 2" + dot + "2 nodes, curves"},
         "Path 1" + dot + "3 nodes" + dot + "closed",
         "Node 3" + dot + "line",
         "2 paths" + dot + "5 nodes" + dot + "curves"},
    };
    for (const auto& c : cases) {
        // The same session is shown in one language after another, so the lists must be worded
        // anew without an edit or a reopening.
        language_.Show(c.Language);
        std::vector<std::string> labels;
        for (const SvgObjectRow& row : Rows()) labels.push_back(row.Label());
        EXPECT_EQ(labels, c.Rows) << c.Language;
        ASSERT_FALSE(svg.PathCommands().SvgSubPaths().empty());
        EXPECT_EQ(svg.PathCommands().SvgSubPaths().front().Label(), c.FirstSubPath) << c.Language;
        ASSERT_FALSE(svg.PathCommands().SvgNodes().empty());
        // The node list covers one sub-path, here the first, so its last entry is node 3 and not
        // node 5.
        EXPECT_EQ(svg.PathCommands().SvgNodes().back().Label(), c.LastNode) << c.Language;
        // Compared by its beginning: the status line may go on after these words.
        EXPECT_EQ(svg.SvgModeStatusText().substr(0, c.ModeLine.size()), c.ModeLine) << c.Language;
    }
}

TEST_F(SvgPanelsTest, AFlatPathListsItsSubPathsAndItsSourceIsNotApplied) {
    OpenAndEnter(Svg("<path d=\"M0 0 L10 0 L10 10 Z M20 20 C30 20 30 30 20 30 M50 50 L60 60\"/>"), false);
    std::vector<std::string> labels;
    // The suffix would show up in the comparison if a row claimed to stand for a scene object; the
    // expected rows have none.
    for (const SvgObjectRow& row : Rows()) labels.push_back(row.Label() + (row.IsSceneRow() ? " scene" : ""));
    const std::string dot = " \xC2\xB7 ";
    EXPECT_EQ(labels, (std::vector<std::string>{"closed path" + dot + "Path 1" + dot + "3 nodes",
                                                "open path" + dot + "Path 2" + dot + "2 nodes, curves",
                                                "open path" + dot + "Path 3" + dot + "2 nodes"}));
    RowCommand("SelectSvgObjectRowCommand", RowNamed("Path 2"));
    EXPECT_EQ(vm_->StatusMessage(), "Path 2 selected");
    // Sub-path indexes start at 0, while the names shown start at 1.
    EXPECT_EQ(vm_->Features().SvgEditFeature().SvgSelectedSubPathIndex(), 1);
    // The markup has a drawable shape and no outside link; it is refused because of the kind of
    // object that is open.
    Source().SetSvgSourceText(Svg("<rect width=\"5\" height=\"5\"/>"));
    Command("ApplySvgSourceCommand");
    EXPECT_EQ(Source().SvgSourceDiagnostics(),
              "This object is a single path, which the path tools edit directly; the source editor applies to "
              "grouped or multi-element objects");
}

}  // namespace
}  // namespace zamo
