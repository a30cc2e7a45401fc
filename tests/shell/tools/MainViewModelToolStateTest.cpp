/*
 * Drives the editor's main view model the way the shell does, through properties, commands and
 * named bindings, and checks what comes back. Tests reach the feature view models through
 * Features(), change one of them, then read the state, the status message or the configuration of
 * the engine that OpenDocument returned. The three suites are aliases of one fixture, which
 * supplies MakeViewModel, the i18n_ tables and changed_, the list of property names announced so
 * far. View models are built inside the tests, several of them in one test where a new start or a
 * clean state per case is needed. Many checks depend on the steps before them in the same test, so
 * reordering lines changes what is being proved.
 */
#include <cmath>
#include <set>

#include "shell/brush/BrushViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/main/EditorLanguage.h"
#include "shell/tools/CustomShapeLibraryStorage.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

using MainViewModelToolStateTest = test::ToolsViewModelTest;

// Pins the starting state. The counts cover the whole catalogue, so adding or removing a tool
// means changing them here: tools and options go together at 61 each, and the 31 slots match the
// numbers 0 to 30 used in the slot tests below.
TEST_F(MainViewModelToolStateTest, StartsWithTheBrushAndItsOption) {
    auto vm = MakeViewModel();
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    ASSERT_TRUE(vm->Features().ToolsFeature().SelectedToolOption().has_value());
    EXPECT_EQ(vm->Features().ToolsFeature().SelectedToolOption()->Kind, ToolKind::Brush);
    EXPECT_EQ(vm->Features().ToolsFeature().Tools().size(), 61u);
    EXPECT_EQ(vm->Features().ToolsFeature().ToolOptions().size(), 61u);
    EXPECT_EQ(vm->Features().ToolsFeature().ToolSlots().size(), 31u);
    EXPECT_FALSE(vm->Features().ToolsFeature().IsSpringLoadedToolActive());
}

// A tool change shows the tool's label as the status, translated by its
// English text; the labels the views keep in English stay out of the tables.
TEST_F(MainViewModelToolStateTest, EveryToolChangeStatusHasATranslation) {
    // Collects the texts of the English dictionary, not its keys, because the lookup goes by the
    // English text. A label that is missing here has nothing to be translated from.
    std::set<std::string> english;
    for (const auto& [key, text] : i18n_.LoadLanguageDictionary("en")) english.insert(text);
    // Matched against the whole label. A label that stays English on purpose has to be listed
    // exactly as ToolKinds::Label returns it, or the loop below reports it as untranslated.
    const std::set<std::string> keptEnglish{"Pencil / Pen", "Start/End", "Input/Output"};
    for (ToolKind tool : ToolKinds::All()) {
        const std::string label = ToolKinds::Label(tool);
        if (keptEnglish.contains(label)) continue;
        EXPECT_TRUE(english.contains(label)) << label;
    }
    auto vm = MakeViewModel();
    // The language is set before the tool changes because the status text is read straight after
    // each change. Two tools are tried so that a status left over from the first cannot satisfy
    // the second check.
    vm->Features().Language().SetCurrentLanguage("de");
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::CloneStamp);
    EXPECT_EQ(vm->StatusMessage(), "Kopierstempel");
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::PolygonSelect);
    EXPECT_EQ(vm->StatusMessage(), "Polygonauswahl");
}

TEST_F(MainViewModelToolStateTest, AToolChangeShowsTheToolsOwnSizeAndNotifiesOnce) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    // Forgets whatever building the view model and opening the document announced, so the
    // emptiness check below covers just the one call that follows.
    changed_.clear();
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    EXPECT_TRUE(changed_.empty()) << "the current tool again changes nothing";

    // The size 40 has to arrive in three places: the stroke size on show, Recolor's own setting
    // and the tip in the engine. If the brush were pushed before the size was taken over, the tip
    // would still hold the previous tool's size.
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Recolor);
    EXPECT_EQ(vm->Features().BrushFeature().StrokeSize(), 40.0f);
    EXPECT_EQ(vm->Features().ToolsFeature().RecolorSize(), 40.0f);
    EXPECT_EQ(vm->Features().ToolsFeature().SelectedToolOption()->Kind, ToolKind::Recolor);
    EXPECT_EQ(vm->StatusMessage(), "Recolor");
    EXPECT_EQ(Tip(engine).Size, 40.0f) << "the brush is pushed after the size is shown";

    // With Recolor current, the stroke size is a view of Recolor's own size, so 25 is written to
    // both. The clone stamp then brings no size along, which leaves 25 on show, and RecolorSize
    // keeps it after the switch.
    vm->Features().BrushFeature().SetStrokeSize(25);
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::CloneStamp);
    EXPECT_EQ(vm->Features().BrushFeature().StrokeSize(), 25.0f) << "the clone stamp leaves the size as it is";
    EXPECT_EQ(vm->Features().ToolsFeature().RecolorSize(), 25.0f) << "the size written under Recolor was its own";

    // Set while the clone stamp is still current, so the value is stored for red eye removal and
    // reaches BrushOpacity when that tool is chosen. The list is cleared afterwards to leave out
    // the notifications of this setter.
    vm->Features().ToolsFeature().SetRedEyeOpacity(60);
    changed_.clear();
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::RedEyeRemoval);
    EXPECT_EQ(vm->Features().BrushFeature().StrokeSize(), 20.0f);
    EXPECT_EQ(vm->Features().BrushFeature().BrushOpacity(), 60.0f);
    // Finds the first announcement of each name; the size has to be announced ahead of the
    // opacity. The counts below then require one announcement per change, also for a flag derived
    // from the tool such as IsEraserTool, even though neither the old nor the new tool is the
    // eraser.
    const auto size = std::find(changed_.begin(), changed_.end(), "StrokeSize");
    const auto opacity = std::find(changed_.begin(), changed_.end(), "BrushOpacity");
    EXPECT_LT(size, opacity);
    EXPECT_EQ(std::count(changed_.begin(), changed_.end(), "CurrentTool"), 1);
    EXPECT_EQ(std::count(changed_.begin(), changed_.end(), "IsEraserTool"), 1);

    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::VectorStar);
    EXPECT_EQ(vm->Features().BrushFeature().StrokeSize(), 10.5f) << "a shape tool shows its stroke width";
    // A tool kind can be current without having an entry among the options, which is why
    // SelectedToolOption is optional and callers have to test it before reading Kind.
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::SvgAddAnchor);
    EXPECT_FALSE(vm->Features().ToolsFeature().SelectedToolOption().has_value())
        << "a kind outside the catalogue has no option";
}

TEST_F(MainViewModelToolStateTest, SelectingByNameTakesOnlyDefinedKinds) {
    // An empty selected means the text is refused and the tool stays as it was. An empty
    // recordedSlot means none of the checked slots may remember the choice. A row with a slot must
    // also have a selected kind, because the slot check dereferences it.
    struct Case {
        const char* text;
        std::optional<ToolKind> selected;
        std::optional<int32_t> recordedSlot;
    };
    // Names are matched with their case, so "brush" is refused. A number is accepted if it is the
    // value of a defined kind: "8" selects the eraser, while "999" and "-1" select nothing. Pen is
    // selected but leaves no trace in the checked slots.
    const Case cases[] = {
        {"Brush", ToolKind::Brush, 6},         {"Eraser", ToolKind::Eraser, 6},  {"Pen", ToolKind::Pen, std::nullopt},
        {"brush", std::nullopt, std::nullopt}, {"8", ToolKind::Eraser, 6},       {"999", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},    {"", std::nullopt, std::nullopt}, {"Symmetry", ToolKind::Symmetry, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto vm = MakeViewModel();
        // Starts from Move, which no row selects, so a refused text can be told apart from an
        // accepted one, including the row for the default Brush.
        vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
        vm->Features().ToolsFeature().SelectToolCommand().Execute(std::string(c.text));
        EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), c.selected.value_or(ToolKind::Move));
        // The second argument of GetSlotLastUsed comes back when nothing is recorded for the slot,
        // so Move here means an empty record. A slot number never equals an empty optional, so
        // rows without a recorded slot expect Move throughout and selected is not dereferenced for
        // them.
        for (int32_t slot : {1, 6, 24, 29, 30})
            EXPECT_EQ(vm->Features().ToolsFeature().Families().GetSlotLastUsed(slot, ToolKind::Move),
                      slot == c.recordedSlot ? *c.selected : ToolKind::Move);
    }
}

TEST_F(MainViewModelToolStateTest, SubToolsRecordTheirSlotAndTheFamilyIconFollows) {
    auto vm = MakeViewModel();
    // Malformed text, a slot no flyout has, and a tool from another slot's
    // flyout are all refused without recording anything.
    for (const char* ignored : {"29", "a:b:c", "x:Brush", "29:brush", "29:Symmetry:", "99:Brush", "-1:Brush", "0:Move",
                                "6:Symmetry", "29:Brush", "1:VectorGear", "28:SmartSelect"}) {
        // The texts fail for different reasons: "29" has no separator, "29:brush" has the wrong
        // case, "29:Symmetry:" has a part too many, "99:Brush" names no slot, and "6:Symmetry"
        // pairs a real slot with a tool that belongs to slot 29. One view model serves all of
        // them, so anything recorded by mistake would also show in later rounds.
        vm->Features().ToolsFeature().Families().SelectSubTool(ignored);
        EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush) << ignored;
        // Reads the refused slot numbers -1 and 99 as well: asking for a slot that does not exist
        // gives the fallback, and a refused text must not have created an entry for it.
        for (int32_t slot : {-1, 0, 1, 6, 23, 24, 26, 27, 28, 29, 30, 99})
            EXPECT_EQ(vm->Features().ToolsFeature().Families().GetSlotLastUsed(slot, ToolKind::Move), ToolKind::Move)
                << ignored << " " << slot;
    }
    // Spaces around the slot number are tolerated, so " 29 :Symmetry" counts as slot 29.
    vm->Features().ToolsFeature().Families().SelectSubToolCommand().Execute(std::string(" 29 :Symmetry"));
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Symmetry);
    EXPECT_EQ(vm->Features().ToolsFeature().Families().GetSlotLastUsed(29, ToolKind::Move), ToolKind::Symmetry);
    // Every slot takes the tools of its own flyout.
    const std::pair<const char*, ToolKind> accepted[] = {{"23:VectorArrow", ToolKind::VectorArrow},
                                                         {"23:VectorArrow4", ToolKind::VectorArrow4},
                                                         {"26:AiObjectRemoval", ToolKind::AiObjectRemoval},
                                                         {"27:VisionSelect", ToolKind::VisionSelect},
                                                         {"28:FlowchartDelay", ToolKind::FlowchartDelay},
                                                         {"30:LensCorrection", ToolKind::LensCorrection},
                                                         {"6:Spray", ToolKind::Spray}};
    // Slot 23 appears twice, first with VectorArrow and then with VectorArrow4, so a later choice
    // has to replace the earlier one in the same slot.
    for (const auto& [text, kind] : accepted) {
        vm->Features().ToolsFeature().Families().SelectSubTool(text);
        EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), kind) << text;
        // std::stoi stops at the colon, so "23:VectorArrow4" gives slot 23 without the text being
        // split.
        EXPECT_EQ(vm->Features().ToolsFeature().Families().GetSlotLastUsed(std::stoi(text), ToolKind::Move), kind)
            << text;
    }

    // A kind recorded for a family's slot shows until a member is current.
    vm->Features().ToolsFeature().Families().SelectSubTool("1:MagicWand");
    // Brush is not a member of the selection family, so the family button falls back to what slot
    // 1 remembers, the magic wand recorded just above.
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    EXPECT_EQ(vm->Features().ToolsFeature().Families().SelectFamilyIconSource(),
              ToolKinds::IconSource(ToolKinds::IconFile(ToolKind::MagicWand)));
    // Now a member is current and takes precedence over the remembered magic wand. The family
    // button and the current tool use different icons for the same kind, vector_polygon against
    // lasso, so one cannot stand in for the other.
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::PolygonSelect);
    EXPECT_EQ(vm->Features().ToolsFeature().Families().SelectFamilyIconSource(),
              ToolKinds::IconSource("vector_polygon"));
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentToolIconSource(), ToolKinds::IconSource("lasso"));
    // Slot 29 still holds Symmetry from the start of the test; the choices made in other slots
    // since then have not touched it.
    EXPECT_EQ(vm->Features().ToolsFeature().Families().TransformFamilyIconSource(),
              ToolKinds::IconSource(ToolKinds::IconFile(ToolKind::Symmetry)));
    // Nothing in this test selects the clone stamp, so this is the icon the retouch family shows
    // by default.
    EXPECT_EQ(vm->Features().ToolsFeature().Families().RetouchFamilyIconSource(),
              ToolKinds::IconSource(ToolKinds::IconFile(ToolKind::CloneStamp)));
}

TEST_F(MainViewModelToolStateTest, TheCustomShapeToolTakesABuiltInTemplateIndex) {
    auto vm = MakeViewModel();
    // There are 22 built-in templates with the indices 0 to 21, so "22" is the first one past the
    // end. The refused texts come first, while Brush is still current, so a wrongly accepted one
    // would show as a tool change.
    for (const char* ignored : {"22", "-1", "x", ""}) {
        vm->Features().ToolsFeature().SelectCustomShapeToolCommand().Execute(std::string(ignored));
        EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush) << ignored;
    }
    vm->Features().ToolsFeature().SelectCustomShapeTool("21");
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::CustomShape);
    EXPECT_EQ(vm->Features().ToolsFeature().SelectedCustomShapeIndex(), 21);
}

TEST_F(MainViewModelToolStateTest, TheUsersShapeTemplatesFollowTheBuiltInsAndAreKeptInTheirFile) {
    i18n_.Initialize("en");
    // Declared ahead of the view models, so it is destroyed after them and the folder outlives the
    // storages that point into it.
    test::TempFolder folder;
    const std::filesystem::path path = folder.Path() / "custom-shapes.json";
    auto vm = MakeViewModel();
    vm->Features().CustomShapesFeature().SetCustomShapeStorage(std::make_unique<CustomShapeLibraryStorage>(path));
    int changes = 0;
    // Subscribed after the storage is set, so changes caused by loading are not counted. The
    // counter is declared before the subscription because the handler refers to it and must not
    // outlive it.
    const ScopedSubscription counting(vm->Features().CustomShapesFeature().CustomShapesChanged, [&] { ++changes; });
    const vector::CustomShapeTemplate tile{"tile", "Tile", "<svg/>", std::nullopt, 0, 0, 1, 1};
    EXPECT_TRUE(vm->Features().CustomShapesFeature().AddCustomShapeTemplates(std::span(&tile, 1)));
    EXPECT_EQ(changes, 1);
    // The index refused in the test above is valid now: the user's first template comes right
    // after the 22 built-ins, at 22.
    vm->Features().ToolsFeature().SelectCustomShapeTool("22");
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::CustomShape);
    EXPECT_EQ(vm->Features().ToolsFeature().SelectedCustomShapeIndex(), 22);
    // The library's refusal is the status; nothing changes.
    EXPECT_FALSE(vm->Features().CustomShapesFeature().AddCustomShapeTemplates(std::span(&tile, 1)));
    EXPECT_EQ(vm->StatusMessage(),
              "Custom shapes could not be added: Custom shape kind 'tile' already exists in the library.");
    EXPECT_EQ(changes, 1);

    // The next start finds it after the built-ins.
    auto next = MakeViewModel();
    // The first view model is still alive here, so the template must have been written to the file
    // when it was added and not at shutdown.
    next->Features().CustomShapesFeature().SetCustomShapeStorage(std::make_unique<CustomShapeLibraryStorage>(path));
    // An assertion rather than an expectation, because the next line indexes element 22 and would
    // read past the end of a shorter list.
    ASSERT_EQ(next->Features().CustomShapesFeature().CustomShapes().Templates().size(), 23u);
    EXPECT_EQ(next->Features().CustomShapesFeature().CustomShapes().Templates()[22].Label, "Tile");
    // With 23 templates the last index is 22, so 23 is refused and the new view model stays on its
    // starting tool.
    next->Features().ToolsFeature().SelectCustomShapeTool("23");
    EXPECT_EQ(next->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);

    // A damaged file: what it allows is used and the status says what was left out.
    test::WriteText(path, R"([{"Kind": "a", "Svg": "<svg/>"}, {"Kind": "a", "Svg": "<svg/>"}])");
    auto damaged = MakeViewModel();
    damaged->Features().CustomShapesFeature().SetCustomShapeStorage(std::make_unique<CustomShapeLibraryStorage>(path));
    // CustomTemplates leaves out the built-ins. Of the two entries with the kind "a" the first is
    // used and the second is dropped as a duplicate, which leaves one.
    ASSERT_EQ(damaged->Features().CustomShapesFeature().CustomShapes().CustomTemplates().size(), 1u);
    EXPECT_TRUE(damaged->StatusMessage().starts_with(
        "Some custom shapes in custom-shapes.json could not be used and were left out: Custom shape kind 'a' already "
        "exists in the library. The file as it was is kept as custom-shapes.json.unreadable-"))
        << damaged->StatusMessage();

    // A save that fails keeps the template for the session and says so.
    test::WriteText(folder.Path() / "file", "x");
    // The storage path runs through "file", which was just written as a regular file, so no folder
    // can exist at that place and the save has to fail.
    auto unsaved = MakeViewModel();
    unsaved->Features().CustomShapesFeature().SetCustomShapeStorage(
        std::make_unique<CustomShapeLibraryStorage>(folder.Path() / "file" / "shapes.json"));
    // The return value tells whether the library took the template, not whether it was saved. The
    // failed save is reported through the status alone, and the template can still be found
    // afterwards.
    EXPECT_TRUE(unsaved->Features().CustomShapesFeature().AddCustomShapeTemplates(std::span(&tile, 1)));
    EXPECT_TRUE(unsaved->StatusMessage().starts_with("Could not save the custom shapes: ")) << unsaved->StatusMessage();
    EXPECT_NE(unsaved->Features().CustomShapesFeature().CustomShapes().Find("tile"), nullptr);
}

TEST_F(MainViewModelToolStateTest, ASpringLoadedToolReturnsToTheFirstToolOnTheFirstEnd) {
    auto vm = MakeViewModel();
    // The first Begin remembers Brush as the tool to go back to. The second one switches to Move
    // but must not replace that memory with the eyedropper, so a single End leads back to Brush.
    vm->Features().ToolsFeature().BeginSpringLoadedTool(ToolKind::Eyedropper);
    vm->Features().ToolsFeature().BeginSpringLoadedTool(ToolKind::Move);
    EXPECT_TRUE(vm->Features().ToolsFeature().IsSpringLoadedToolActive());
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Move);
    vm->Features().ToolsFeature().EndSpringLoadedTool();
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    // Choosing Text after the end shows that the remembered tool is used up: if it were kept, the
    // second End would switch back to Brush.
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    vm->Features().ToolsFeature().EndSpringLoadedTool();
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Text) << "a second end does nothing";

    // While a text field has the focus, a key that would start a temporary tool belongs to the
    // text. Begin then changes neither the current tool nor the active flag, so no End is needed.
    vm->Features().ToolsFeature().IsTextInputFocused = true;
    vm->Features().ToolsFeature().BeginSpringLoadedTool(ToolKind::Eraser);
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Text);
    EXPECT_FALSE(vm->Features().ToolsFeature().IsSpringLoadedToolActive());
}

TEST_F(MainViewModelToolStateTest, TheQuickToolBarEditsTheCurrentToolsOwnSettings) {
    // sizeOwner and opacityOwner read the setting from the place that should hold it for this
    // tool, so a value written to the wrong owner fails even when the quick bar shows it
    // correctly.
    struct Case {
        ToolKind tool;
        float size;
        float opacity;
        std::function<float(const MainViewModel&)> sizeOwner;
        std::function<double(const MainViewModel&)> opacityOwner;
        float expectedSize;
        double expectedOpacity;
    };
    // Values are limited on the way in: the brush size 0.2 becomes 1, the opacity 150 becomes 100
    // and -5 becomes 0. The owners differ by tool: a star writes its shape stroke width and the
    // clone stamp its own size and opacity, whereas a flowchart shape uses the ordinary stroke
    // size.
    const Case cases[] = {
        {ToolKind::Brush, 0.2f, 150, [](auto& vm) { return vm.Features().BrushFeature().StrokeSize(); },
         [](auto& vm) { return vm.Features().BrushFeature().BrushOpacity(); }, 1, 100},
        {ToolKind::VectorStar, 7, 30,
         [](auto& vm) { return static_cast<float>(vm.Features().ToolsFeature().ShapeStrokeSize()); },
         [](auto& vm) { return vm.Features().BrushFeature().BrushOpacity(); }, 7, 30},
        {ToolKind::FlowchartProcess, 9, 30, [](auto& vm) { return vm.Features().BrushFeature().StrokeSize(); },
         [](auto& vm) { return vm.Features().BrushFeature().BrushOpacity(); }, 9, 30},
        {ToolKind::CloneStamp, 12, 150, [](auto& vm) { return vm.Features().ToolsFeature().CloneSize(); },
         [](auto& vm) { return vm.Features().ToolsFeature().CloneOpacity(); }, 12, 100},
        {ToolKind::SpotRemoval, 14, -5, [](auto& vm) { return vm.Features().ToolsFeature().SpotRemovalSize(); },
         [](auto& vm) { return vm.Features().ToolsFeature().SpotRemovalOpacity(); }, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToolKinds::MemberName(c.tool));
        // A new view model per case keeps a size or opacity written for one tool from satisfying
        // the check of the next.
        auto vm = MakeViewModel();
        // The tool has to be chosen first, because the two quick setters write to whichever tool
        // is current.
        vm->Features().ToolsFeature().SetCurrentTool(c.tool);
        vm->Features().ToolsFeature().SetQuickToolSize(c.size);
        vm->Features().ToolsFeature().SetQuickToolOpacity(c.opacity);
        EXPECT_EQ(c.sizeOwner(*vm), c.expectedSize);
        EXPECT_EQ(c.opacityOwner(*vm), c.expectedOpacity);
        EXPECT_EQ(vm->Features().ToolsFeature().QuickToolSize(), c.expectedSize);
    }
}

TEST_F(MainViewModelToolStateTest, StyleControlsFollowTheToolAndTheStyle) {
    auto vm = MakeViewModel();
    // Mixer shows smudge without angle and roundness, while Oil shows all three. Checking both
    // styles on one view model makes sure that the flags are worked out again when the style
    // changes.
    vm->Features().BrushFeature().SetBrushStyle(BrushStyle::Mixer);
    EXPECT_TRUE(vm->Features().BrushFeature().IsSmudgeVisible());
    EXPECT_FALSE(vm->Features().BrushFeature().IsAngleVisible());
    EXPECT_FALSE(vm->Features().BrushFeature().IsRoundnessVisible());
    vm->Features().BrushFeature().SetBrushStyle(BrushStyle::Oil);
    EXPECT_TRUE(vm->Features().BrushFeature().IsSmudgeVisible() && vm->Features().BrushFeature().IsAngleVisible() &&
                vm->Features().BrushFeature().IsRoundnessVisible());
    EXPECT_TRUE(vm->Features().BrushFeature().AreStyleBrushControlsVisible());
    // The style is still Oil here, so it is the tool alone that hides the style controls.
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Spray);
    EXPECT_FALSE(vm->Features().BrushFeature().AreStyleBrushControlsVisible());
    // Symmetry is off in this test, so the section shows because Spray is current and goes away
    // with Move. With symmetry on it stays for Move too, as the next suite checks.
    EXPECT_TRUE(vm->Features().ToolSettingsFeature().ShowSymmetrySection());
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().ShowSymmetrySection());
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

using MainViewModelSymmetryTest = test::ToolsViewModelTest;

TEST_F(MainViewModelSymmetryTest, SymmetrySettingsReachTheEngineClamped) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm, 120, 80);
    vm->Features().ToolSettingsFeature().SetMirrorEnabled(true);
    // An index outside the list falls back to Vertical and is not limited to the last axis. There
    // are eight axis keys, so 9 is out of range.
    vm->Features().ToolSettingsFeature().SetMirrorAxisIndex(9);
    // The count is kept between 1 and 12: 40 becomes 12 here and 0 becomes 1 below. The engine is
    // asked and not the view model, so the limited value must also have been passed on.
    vm->Features().ToolSettingsFeature().SetMirrorCount(40);
    EXPECT_TRUE(engine->GetMirrorConfig().Enabled);
    EXPECT_EQ(engine->GetMirrorConfig().Axis, MirrorAxis::Vertical);
    EXPECT_EQ(engine->GetMirrorConfig().Count, 12);
    vm->Features().ToolSettingsFeature().SetMirrorCount(0);
    EXPECT_EQ(engine->GetMirrorConfig().Count, 1);
    // The count is offered for Kaleidoscope, index 6, and hidden for index 2, which is the dual
    // axis.
    vm->Features().ToolSettingsFeature().SetMirrorAxisIndex(6);
    EXPECT_EQ(engine->GetMirrorConfig().Axis, MirrorAxis::Kaleidoscope);
    EXPECT_TRUE(vm->Features().ToolSettingsFeature().IsMirrorCountVisible());
    vm->Features().ToolSettingsFeature().SetMirrorAxisIndex(2);
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().IsMirrorCountVisible());
    // The reset takes half of the canvas: 120 by 80 gives 60 and 40, both in the view model and in
    // the engine.
    vm->Features().ToolSettingsFeature().ResetMirrorCenterCommand().Execute(CommandParameter{});
    EXPECT_EQ(vm->Features().ToolSettingsFeature().MirrorCenterX(), 60.0f);
    EXPECT_EQ(vm->Features().ToolSettingsFeature().MirrorCenterY(), 40.0f);
    EXPECT_EQ(engine->GetMirrorConfig().CenterX, 60.0f);
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    EXPECT_TRUE(vm->Features().ToolSettingsFeature().ShowSymmetrySection())
        << "symmetry on shows its section with any tool";
    EXPECT_EQ(ToolSettingsViewModel::MirrorAxisKeys().size(), 8u);
}

// Symmetry turned on mirrors about the middle of the first document's canvas,
// not about its corner; a centre once set is kept across documents.
TEST_F(MainViewModelSymmetryTest, TheCentreStartsInTheMiddleOfTheFirstDocument) {
    auto vm = MakeViewModel();
    ToolSettingsViewModel& settings = vm->Features().ToolSettingsFeature();
    auto first = OpenDocument(*vm, 120, 80);
    // The centre is already in place before symmetry is turned on, so the first toggle can pass it
    // to the engine as it is.
    EXPECT_EQ(settings.MirrorCenterX(), 60.0f);
    EXPECT_EQ(settings.MirrorCenterY(), 40.0f);
    settings.ToggleMirror();
    EXPECT_EQ(first->GetMirrorConfig().CenterX, 60.0f);
    EXPECT_EQ(first->GetMirrorConfig().CenterY, 40.0f);

    // The middle of this canvas would be (150, 100). The engine of the new document is given the
    // centre kept from the first one instead, until the reset takes 300 / 2 = 150 from the
    // document now open.
    auto second = OpenDocument(*vm, 300, 200);
    EXPECT_EQ(second->GetMirrorConfig().CenterX, 60.0f);
    EXPECT_EQ(second->GetMirrorConfig().CenterY, 40.0f);
    settings.ResetMirrorCenter();
    EXPECT_EQ(second->GetMirrorConfig().CenterX, 150.0f);
}

TEST_F(MainViewModelSymmetryTest, TheSymmetryToolCentresTheAxisWhereClicked) {
    auto vm = MakeViewModel();
    // Without a document the click is refused, and the status gives the reason. The return value
    // tells whether the centre was applied.
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().ApplySymmetryAt(10, 10));
    EXPECT_EQ(vm->StatusMessage(), "Symmetry: open a document first.");
    auto engine = OpenDocument(*vm, 240, 160);
    // Index 3 is not among the axes this tool can place. The refusal has to come before anything
    // is switched on, hence the check that the mirror is still off.
    vm->Features().ToolSettingsFeature().SetMirrorAxisIndex(3);
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().ApplySymmetryAt(10, 10));
    EXPECT_EQ(vm->StatusMessage(),
              "Symmetry tool supports Vertical, Horizontal, Both (Dual) and Diagonal \u2014 "
              "choose one in the symmetry settings.");
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().MirrorEnabled());

    vm->Features().ToolSettingsFeature().SetMirrorAxisIndex(2);
    // A successful click also turns symmetry on, with no separate toggle. 80.5 can be held exactly
    // as a float, so the centre can be compared for equality, and the status shows 120 without
    // decimals.
    EXPECT_TRUE(vm->Features().ToolSettingsFeature().ApplySymmetryAt(120, 80.5));
    EXPECT_EQ(vm->StatusMessage(), "Symmetry: dual axis at (120, 80.5) \u2014 paint with a brush to mirror strokes.");
    EXPECT_TRUE(engine->GetMirrorConfig().Enabled);
    EXPECT_EQ(engine->GetMirrorConfig().Axis, MirrorAxis::Both);
    EXPECT_EQ(engine->GetMirrorConfig().CenterY, 80.5f);

    // NaN is not a position, so the click is refused even though a document is open and the axis
    // is supported.
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().ApplySymmetryAt(std::nan(""), 3));
    EXPECT_TRUE(vm->StatusMessage().starts_with("Symmetry: ")) << vm->StatusMessage();
}

TEST_F(MainViewModelSymmetryTest, ToggleMirrorPicksAPaintingToolAndReports) {
    auto vm = MakeViewModel();
    // Move cannot paint, so turning symmetry on switches to Brush and brings the tool settings
    // panel to the front.
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    vm->Features().ToolSettingsFeature().ToggleMirrorCommand().Execute(CommandParameter{});
    EXPECT_TRUE(vm->Features().ToolSettingsFeature().MirrorEnabled());
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    EXPECT_EQ(vm->Features().DockFeature().Left2TopActivePanel(), "ToolSettings");
    EXPECT_EQ(vm->StatusMessage(), "Symmetry Drawing Enabled (Vertical) \u2014 Shift+M to toggle, F4 for panel");
    vm->Features().ToolSettingsFeature().ToggleMirror();
    EXPECT_EQ(vm->StatusMessage(), "Symmetry Drawing Disabled");
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Eraser);
    // This is the third toggle, so it turns symmetry on again. The eraser already paints and is
    // therefore kept, where Move was replaced.
    vm->Features().ToolSettingsFeature().ToggleMirror();
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Eraser);
}

TEST_F(MainViewModelSymmetryTest, TheEyedropperAveragesAnOddSquareUpTo31) {
    auto vm = MakeViewModel();
    struct Case {
        uint32_t set;
        uint32_t size;
    };
    // An even size goes up to the next odd one so that the square has a centre pixel: 2 becomes 3.
    // Sizes below 1 become 1 and large ones stop at 31.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 3}, Case{7, 7}, Case{100, 31}}) {
        vm->Features().ToolsFeature().Eyedropper().SetEyedropperSampleSize(c.set);
        EXPECT_EQ(vm->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), c.size) << c.set;
    }
    vm->Features().ToolsFeature().Eyedropper().SetEyedropperSampleSize(7);
    EXPECT_EQ(vm->Features().ToolsFeature().Eyedropper().SelectedEyedropperSampleSizeOption(), "7\u00D77 Average");
    EXPECT_EQ(vm->Features().ToolsFeature().Eyedropper().EyedropperSampleInfoText(),
              "Average Sample: Computes the mean color across a 7\u00D77 area (49 pixels).");
    // The option text works in both directions: choosing "11×11 Average" sets the size 11, just as
    // the size 7 above produced its text.
    vm->Features().ToolsFeature().Eyedropper().SetSelectedEyedropperSampleSizeOption(std::string("11\u00D711 Average"));
    EXPECT_EQ(vm->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 11u);
    // NaN gives the smallest size, 1, which has a text of its own instead of "Average".
    vm->Features().ToolsFeature().Eyedropper().SetEyedropperSampleSizeDisplay(std::nan(""));
    EXPECT_EQ(vm->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 1u);
    EXPECT_EQ(vm->Features().ToolsFeature().Eyedropper().SelectedEyedropperSampleSizeOption(), "1\u00D71 (Point)");
    // The command takes text and follows the same rounding, so "4" becomes 5. Text that is no
    // number, or a negative one, is then ignored and leaves 5 in place instead of being limited to
    // 1.
    vm->Features().ToolsFeature().Eyedropper().EyedropperSetSampleSizeCommand().Execute(std::string("4"));
    EXPECT_EQ(vm->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 5u);
    vm->Features().ToolsFeature().Eyedropper().EyedropperSetSampleSize("x");
    vm->Features().ToolsFeature().Eyedropper().EyedropperSetSampleSize("-3");
    EXPECT_EQ(vm->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 5u);
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

using ToolOptionPredicatesTest = test::ToolsViewModelTest;

// Every view shows the same option groups for a tool: the predicates by name.
TEST_F(ToolOptionPredicatesTest, EachToolShowsItsOwnOptionGroups) {
    auto vm = MakeViewModel();
    // Reads a flag by its name, as the views do. A name that is not bound, or is not a bool, is
    // reported with ADD_FAILURE, because the returned false alone would let a misspelt name in an
    // Off list pass. The fatal assertions cannot be used here, since they need a function that
    // returns nothing.
    const auto flag = [&](const char* name) {
        const std::optional<BindingValue> value = vm->Bindings().Read(name);
        if (!value || !std::holds_alternative<bool>(*value)) {
            ADD_FAILURE() << name << " is not a bound flag";
            return false;
        }
        return std::get<bool>(*value);
    };
    struct Case {
        ToolKind Tool;
        std::vector<const char*> On, Off;
    };
    // The lists name selected flags and are not complete. SmartSelect and VisionSelect share one
    // option group, and Off holds groups that are easily confused, such as the polygon options for
    // a star.
    const Case cases[] = {
        {ToolKind::Spray, {"IsSprayTool", "IsBrushSettingsVisible"}, {}},
        {ToolKind::EllipseSelect, {"IsClassicSelectTool"}, {"IsVectorDrawingTool", "IsSmartSelectTool"}},
        {ToolKind::SmartSelect, {"IsSmartSelectTool"}, {}},
        {ToolKind::VisionSelect, {"IsSmartSelectTool"}, {}},
        {ToolKind::VectorStar, {"IsStarTool", "IsVectorDrawingTool"}, {"IsPolygonTool"}},
        {ToolKind::Symmetry, {"IsSymmetryTool"}, {"IsTransformTool"}},
        {ToolKind::SpotRemoval, {"IsSpotRemovalTool"}, {"IsRedEyeTool", "ShowLegacyPropertiesToolSettings"}},
    };
    for (const Case& c : cases) {
        // One view model goes through all the rows, so a flag that is not updated on a tool change
        // shows up in a later row.
        vm->Features().ToolsFeature().SetCurrentTool(c.Tool);
        for (const char* name : c.On) EXPECT_TRUE(flag(name)) << ToolKinds::Label(c.Tool) << " " << name;
        for (const char* name : c.Off) EXPECT_FALSE(flag(name)) << ToolKinds::Label(c.Tool) << " " << name;
    }
    // SpotRemoval from the last row is still current here, so these three flags follow the brush
    // style even when the tool is not the brush.
    vm->Features().BrushFeature().SetBrushStyle(BrushStyle::Bristle);
    EXPECT_TRUE(vm->Features().BrushFeature().IsSmudgeVisible() && vm->Features().BrushFeature().IsAngleVisible());
    vm->Features().BrushFeature().SetBrushStyle(BrushStyle::Smudge);
    EXPECT_TRUE(vm->Features().BrushFeature().IsSmudgeVisible());
    EXPECT_FALSE(vm->Features().BrushFeature().IsAngleVisible() || vm->Features().BrushFeature().IsRoundnessVisible());
}

}  // namespace
}  // namespace zamo
