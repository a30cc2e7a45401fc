// The object paint fields, the polygon and star geometry fields and the
// structure commands over a real engine and a small SVG file: each field
// change is one session edit, a reload writes nothing back, and the copies
// of the selection land in the scene.

#include <algorithm>

#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/svg/SvgEditModeCommands.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgGeometryInspectorViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgObjectPaintViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"
#include "svg/SvgScene.h"

namespace zamo {
namespace {

// Fixture that starts each test with svg-paint.svg open and in SVG edit mode. The ids plate, hex,
// star and dot and the values first read from them come from that file, so a change there shifts
// the numbers expected here. Fields are set and commands run by name, so the registered names are
// tested too.
class SvgObjectPaintTest : public test::FileCommandsTest {
protected:
    // The base set-up comes first, since the lines below use vm_. The host and the SVG editing
    // commands are in place before EnterSvgEditCommand is looked up. A failed ASSERT here makes
    // GoogleTest skip the test body, so the tests may dereference the session and the scene
    // without checking.
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
        vm_->InstallFeature(CommandFeature::SvgEditing,
                            std::make_shared<SvgEditModeCommands>(vm_->Features().SvgEditFeature(), vm_->Context()));
        Task<bool> open =
            vm_->Features().FilesFeature().OpenDocumentAsync(std::string(ZAMO_TEST_DATA_DIR) + "/shell/svg-paint.svg");
        ui_.RunUntil([&] { return open.IsCompleted(); });
        ASSERT_TRUE(open.Result()) << vm_->StatusMessage();
        vm_->FindCommand("EnterSvgEditCommand")->Execute({});
        ASSERT_TRUE(Svg().IsSvgEditMode());
        ASSERT_TRUE(Session().Scene());
    }
    SvgEditViewModel& Svg() { return vm_->Features().SvgEditFeature(); }
    SvgEditSession& Session() { return *Svg().ActiveSvgSession(); }
    SvgInspectorViewModel& Inspector() { return vm_->Features().SvgInspectorFeature(); }
    // Finds a node by its id in the scene of the moment. Visit hands out references, so the shared
    // pointer is fetched through FindNode; with two equal ids the last visited wins. Without a
    // match the result is null, which callers here dereference, so they must pass ids that exist.
    // Call it again after an edit.
    svg::SvgNodePtr Node(const char* svgId) {
        svg::SvgNodePtr found;
        const svg::SvgScenePtr scene = Session().Scene();
        scene->Visit([&](const svg::SvgSceneNode& node) {
            if (node.SvgId == svgId) found = scene->FindNode(node.NodeId);
        });
        return found;
    }
    // Selects the objects and reloads the fields, as the object tree does.
    void Select(std::initializer_list<const char*> svgIds) {
        std::vector<Guid> ids;
        for (const char* id : svgIds) ids.push_back(Node(id)->NodeId);
        Session().SetSelectedObjects(ids);
        Svg().ObjectPaint().ReloadSvgObjectPaint();
    }
    template <typename T>
    void Set(const char* name, const T& value) {
        // The value's type goes along as written, which is why callers spell out int32_t{1}, 50.0
        // or std::string. A failed ASSERT leaves just this helper, and the test goes on.
        ASSERT_TRUE(vm_->SetPropertyByName(name, value)) << name;
    }
    void Command(const char* name) {
        vm_->SetStatusMessage("");
        vm_->FindCommand(name)->Execute({});
    }
    size_t Count(svg::SvgElementKind kind) {
        size_t n = 0;
        Session().Scene()->Visit([&](const svg::SvgSceneNode& node) { n += node.Kind() == kind; });
        return n;
    }
};

// Commas, semicolons and blanks all separate. A zero or negative number is dropped and reading
// goes on, so "3 -1 0 5" gives 3 and 5, while a piece that is no number ends the list: in "4,,2 x
// 7" the 7 is lost.
TEST(SvgDashArrayTest, TextGivesPositiveLengthsUpToTheFirstPieceThatIsNoNumber) {
    const struct {
        const char* text;
        std::vector<float> expected;
    } cases[] = {
        {"", {}}, {"   ", {}}, {"4,,2 x 7", {4, 2}}, {"3 -1 0 5", {3, 5}}, {" 1e1;2\t+3 ", {10, 2, 3}}, {"6 4", {6, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(SvgObjectPaintViewModel::ParseSvgDashArray(c.text), c.expected) << c.text;
    std::string forty;
    // The numbers 1 to 40 check the cap of 32 entries. The last one kept is 32, so the surplus is
    // cut from the end.
    for (int i = 1; i <= 40; ++i) forty += std::to_string(i) + " ";
    const std::vector<float> kept = SvgObjectPaintViewModel::ParseSvgDashArray(forty);
    ASSERT_EQ(kept.size(), 32u);
    EXPECT_EQ(kept.back(), 32);
}

TEST(SvgCultureNumberTest, PanelsShowTheLanguagesDecimalMarkAndReadBothMarksBack) {
    svg::SvgRectSceneNode rect;
    rect.Width = 12.5f;
    rect.Height = 20;
    test::ScopedLanguage language("de");
    EXPECT_EQ(FormatSvgCultureNumber(12.5, 2), "12,5");
    EXPECT_EQ(FormatSvgCultureNumber(3, 2), "3");
    // 0.125 is exact in binary and lies halfway between 0.12 and 0.13, so this pins rounding away
    // from zero; rounding half to even would give 0,12.
    EXPECT_EQ(FormatSvgCultureNumber(0.125, 2), "0,13");
    // The two bytes are the UTF-8 multiplication sign. The literal is split after them because a
    // hex escape takes in all hex digits that follow, and the 2 of 20 would become part of it.
    EXPECT_EQ(SvgObjectTreeViewModel::DescribeSvgNode(&rect),
              "12,5\xC3\x97"
              "20");
    // A single comma or point is read as the decimal mark whatever the language. Text with both
    // marks is refused rather than guessed at, so "1.234,5" gives no value even in German, where
    // it would be a grouped number.
    const struct {
        const char* text;
        std::optional<double> value;
    } reads[] = {{"12,5", 12.5},
                 {"12.5", 12.5},
                 {" -3 ", -3.0},
                 {"1e2", 100.0},
                 {"1.234,5", std::nullopt},
                 {"1,234.5", std::nullopt},
                 {"", std::nullopt},
                 {"x", std::nullopt}};
    for (const auto& r : reads) EXPECT_EQ(ParseSvgCultureNumber(r.text), r.value) << r.text;
    language.Switch("en");
    EXPECT_EQ(FormatSvgCultureNumber(12.5, 2), "12.5");
    EXPECT_EQ(SvgObjectTreeViewModel::DescribeSvgNode(&rect),
              "12.5\xC3\x97"
              "20");
}

TEST_F(SvgObjectPaintTest, EachPaintFieldWritesOneEditAndAReloadWritesNothing) {
    // Kept to compare pointers later: the same scene object after the reloads shows that no edit
    // put a new one in its place.
    const svg::SvgScenePtr opened = Session().Scene();
    Select({"plate"});
    ASSERT_TRUE(Svg().ObjectPaint().CanEditSvgObjectPaint());
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectPaintExplanation(), "");
    EXPECT_TRUE(Svg().ObjectPaint().SvgObjectFill());
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectFillColor(), (Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(Svg().ObjectPaint().SvgObjectStroke());
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectStrokeWidth(), 3);
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectDashArrayText(), "6 4");
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectDashPresetIndex(), 1);
    // Reloading other objects and back wrote nothing into the session.
    Select({"hex"});
    Select({"plate"});
    EXPECT_EQ(Session().Scene(), opened);

    // One edit per field, named and reported; the node carries the value.
    const struct {
        const char* field;
        std::function<void()> set;
        std::function<bool(const svg::SvgSceneStyle&)> holds;
    } edits[] = {
        {"fill colour",
         [&] {
             Set("SvgObjectFillColor", Rgba{0, 128, 0, 255});
         },
         [](const svg::SvgSceneStyle& s) {
             return *s.Fill.Color == Rgba{0, 128, 0, 255};
         }},
        {"width beyond the range", [&] { Set("SvgObjectStrokeWidth", 350.0); },
         [](const svg::SvgSceneStyle& s) { return s.StrokeWidth == 200; }},
        {"stroke opacity", [&] { Set("SvgObjectStrokeOpacityPercent", 40.0); },
         [](const svg::SvgSceneStyle& s) { return std::abs(s.StrokeOpacity - 0.4f) < 1e-6f; }},
        {"round cap", [&] { Set("SvgObjectLineCapIndex", int32_t{1}); },
         [](const svg::SvgSceneStyle& s) { return s.LineCap == svg::SvgLineCap::Round; }},
        {"bevel join", [&] { Set("SvgObjectLineJoinIndex", int32_t{2}); },
         [](const svg::SvgSceneStyle& s) { return s.LineJoin == svg::SvgLineJoin::Bevel; }},
        {"miter limit", [&] { Set("SvgObjectMiterLimit", 50.0); },
         [](const svg::SvgSceneStyle& s) { return s.MiterLimit == 32; }},
        {"even-odd", [&] { Set("SvgObjectEvenOddFill", true); },
         [](const svg::SvgSceneStyle& s) { return s.FillRule == svg::SvgFillRule::EvenOdd; }},
        {"no fill", [&] { Set("SvgObjectFill", false); }, [](const svg::SvgSceneStyle& s) { return s.Fill.IsNone(); }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.field);
        const int32_t revision = Session().Revision();
        vm_->SetStatusMessage("");
        edit.set();
        // Exactly one step: a field that also wrote its neighbours back, or wrote twice, would
        // raise the revision further.
        EXPECT_EQ(Session().Revision(), revision + 1);
        EXPECT_EQ(Session().HistoryLabel(), "Set object paint");
        EXPECT_EQ(vm_->StatusMessage(), "Object paint updated");
        EXPECT_TRUE(edit.holds(Node("plate")->Style));
    }
    // A reload shows what the object got.
    Svg().ObjectPaint().ReloadSvgObjectPaint();
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectStrokeWidth(), 200);
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectMiterLimit(), 32);
    EXPECT_FALSE(Svg().ObjectPaint().SvgObjectFill());

    // A group or a pattern-stroked object shows why it cannot be edited,
    // and a field change then writes nothing.
    Select({"dot"});
    EXPECT_FALSE(Svg().ObjectPaint().CanEditSvgObjectPaint());
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectPaintExplanation(),
              "A gradient or pattern paint is read-only here; this panel edits solid colours.");
    const svg::SvgScenePtr before = Session().Scene();
    Set("SvgObjectStrokeWidth", 9.0);
    EXPECT_EQ(Session().Scene(), before);
}

TEST_F(SvgObjectPaintTest, DashPresetsAndTypedDashesMeetInTheCustomEntry) {
    // The preset indexes used here are 0 for no dashes, 1 for 6 4, 2 for 1 2, 3 for 12 6 and 4 for
    // Custom. Reordering the presets breaks these numbers and the index read in the test above.
    Select({"plate"});
    // Choosing a preset writes its pattern; Custom leaves the text alone.
    Set("SvgObjectDashPresetIndex", int32_t{2});
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectDashArrayText(), "1 2");
    EXPECT_EQ(*Node("plate")->Style.DashArray, (std::vector<float>{1, 2}));
    Set("SvgObjectDashPresetIndex", int32_t{4});
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectDashArrayText(), "1 2");
    Set("SvgObjectDashPresetIndex", int32_t{0});
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectDashArrayText(), "");
    EXPECT_TRUE(Node("plate")->Style.DashArray->empty());
    // A preset's text typed by hand shows Custom until the next reload.
    Set("SvgObjectDashArrayText", std::string("12 6"));
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectDashPresetIndex(), 4);
    EXPECT_EQ(*Node("plate")->Style.DashArray, (std::vector<float>{12, 6}));
    Svg().ObjectPaint().ReloadSvgObjectPaint();
    EXPECT_EQ(Svg().ObjectPaint().SvgObjectDashPresetIndex(), 3);
}

TEST_F(SvgObjectPaintTest, PointCountAndStarRatioRebuildThePolygonInItsBox) {
    // The cast to a reference throws std::bad_cast when the id names another kind of node, so a
    // wrong id fails the test instead of giving a size.
    auto points = [&](const char* id) { return dynamic_cast<const svg::SvgPolySceneNode&>(*Node(id)).Points->size(); };
    auto select = [&](const char* id) {
        Session().SetSelectedObjects({Node(id)->NodeId});
        vm_->FindCommand("RefreshSvgInspectorCommand")->Execute({});
    };
    select("hex");
    EXPECT_EQ(Inspector().Geometry().SvgObjectPointCount(), 6);
    EXPECT_EQ(Inspector().Geometry().SvgObjectStarInnerRatio(), 1);
    EXPECT_EQ(vm_->Bindings().Read("IsSvgStarSelected"), BindingValue(false));
    // Counts are held between 3 and 64: 100 becomes 64 and 2 becomes 3. The 100 comes first
    // because the box compared below is that of the original points.
    const struct {
        int32_t typed;
        size_t made;
    } counts[] = {{100, 64}, {2, 3}, {5, 5}};
    for (const auto& c : counts) {
        Set("SvgObjectPointCount", c.typed);
        EXPECT_EQ(points("hex"), c.made) << c.typed;
        EXPECT_EQ(Inspector().Geometry().SvgObjectPointCount(), static_cast<int32_t>(c.made));
        EXPECT_EQ(Session().HistoryLabel(), "Set point count");
        // Checked for 64 points alone: so many come close to all four sides of the box, 50 wide
        // and 60 high, which a triangle or a pentagon need not do.
        if (c.made == 64) {
            // The regular figure is inscribed in the box the points had.
            const svg::SvgBounds box = SvgEditViewModel::SvgSelectionBounds(Session());
            EXPECT_NEAR(box.MinY, 10, 0.01);
            EXPECT_NEAR(box.MaxY, 70, 0.01);
            EXPECT_NEAR(box.MinX, 125, 0.1);
            EXPECT_NEAR(box.MaxX, 175, 0.1);
        }
    }

    // A star keeps its arms even: 7 gives three arms, 12 six.
    select("star");
    EXPECT_EQ(vm_->Bindings().Read("IsSvgStarSelected"), BindingValue(true));
    EXPECT_EQ(Inspector().Geometry().SvgObjectPointCount(), 10);
    EXPECT_LT(Inspector().Geometry().SvgObjectStarInnerRatio(), 0.98f);
    Set("SvgObjectPointCount", int32_t{7});
    EXPECT_EQ(points("star"), 6u);
    Set("SvgObjectPointCount", int32_t{12});
    EXPECT_EQ(points("star"), 12u);
    // A rebuild that put all twelve points on one radius would give a ratio of 1 and end the star
    // state, so the change of count has to carry the inner radius over.
    EXPECT_EQ(vm_->Bindings().Read("IsSvgStarSelected"), BindingValue(true)) << "still a star";
    // The ratio is measured from the centroid, so a box that is not square
    // shows it only nearly.
    Set("SvgObjectStarInnerRatio", 0.3f);
    EXPECT_EQ(Session().HistoryLabel(), "Set star inner ratio");
    EXPECT_NEAR(Inspector().Geometry().SvgObjectStarInnerRatio(), 0.3f, 0.03);
    EXPECT_EQ(points("star"), 12u);
    // A ratio below the floor is taken as 0.05; on a plain polygon nothing.
    Set("SvgObjectStarInnerRatio", 0.0f);
    // The tolerance admits 0.03 to 0.07, so a ratio taken as typed, 0, would fail.
    EXPECT_NEAR(Inspector().Geometry().SvgObjectStarInnerRatio(), 0.05f, 0.02);
    select("hex");
    const svg::SvgScenePtr before = Session().Scene();
    Set("SvgObjectStarInnerRatio", 0.5f);
    EXPECT_EQ(Session().Scene(), before);
}

TEST_F(SvgObjectPaintTest, DuplicateCloneAndMakeUniqueCopyTheSelection) {
    SvgObjectTreeViewModel& tree = vm_->Features().SvgObjectTreeFeature();
    Session().SetSelectedObjects({});
    tree.RefreshSvgObjects();
    EXPECT_FALSE(tree.CanDuplicateSvgSelection());
    // The command is run although its gate is off, so it has to check the selection itself and say
    // why it does nothing.
    Command("DuplicateSvgSelectionCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Select an object first");

    Select({"plate"});
    tree.RefreshSvgObjects();
    EXPECT_TRUE(tree.CanDuplicateSvgSelection());
    const size_t rects = Count(svg::SvgElementKind::Rect);
    const int32_t rows = tree.SvgObjects().Count();
    Command("DuplicateSvgSelectionCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Object duplicated");
    EXPECT_EQ(Count(svg::SvgElementKind::Rect), rects + 1);
    EXPECT_EQ(tree.SvgObjects().Count(), rows + 1);
    ASSERT_EQ(Session().SelectedObjects().size(), 1u);
    // Holds as long as Node still finds the original, so the copy must not answer to the id plate.
    EXPECT_NE(Session().SelectedObjects().front(), Node("plate")->NodeId) << "the copy is selected";

    // Make unique refuses an object that is not an instance.
    Select({"hex"});
    // The refusal must leave hex selected, because the clone command further down works on that
    // selection.
    Command("MakeUniqueSvgSelectionCommand");
    EXPECT_EQ(vm_->StatusMessage(), "The selected object is not a clone instance");

    // Cloning puts the object into a definition that an instance in its
    // place and a new one draw; the new one, made unique, is a copy again.
    Command("CloneSvgSelectionCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Object cloned \xC2\xB7 edits to the definition follow every instance");
    EXPECT_EQ(Count(svg::SvgElementKind::Use), 2u);
    ASSERT_EQ(Session().SelectedObjects().size(), 1u);
    const auto* use = dynamic_cast<const svg::SvgUseSceneNode*>(
        Session().Scene()->FindNode(Session().SelectedObjects().front()).get());
    ASSERT_NE(use, nullptr) << "the instance is selected";
    const size_t polygons = Count(svg::SvgElementKind::Polygon);
    Command("MakeUniqueSvgSelectionCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Instance detached \xC2\xB7 it no longer follows the definition");
    EXPECT_EQ(Count(svg::SvgElementKind::Use), 1u);
    EXPECT_EQ(Count(svg::SvgElementKind::Polygon), polygons + 1);

    // Without a session the commands say so and the gates are off.
    Svg().AcceptSvgEdit();
    // The session has ended, so Session(), which dereferences the active one, must not be called
    // from here on; the tree and the status line can still be read.
    EXPECT_FALSE(tree.CanCloneSvgSelection());
    Command("CloneSvgSelectionCommand");
    EXPECT_EQ(vm_->StatusMessage(), "No SVG session is open");
}

}  // namespace
}  // namespace zamo
