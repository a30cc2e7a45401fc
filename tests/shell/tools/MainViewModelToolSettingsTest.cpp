/*
 * Checks how the tool options turn what a user types, drags or has stored into values the engine
 * can take. Most tests set options on the view models and then read them back, or read the
 * configuration built from them, to see clamping, rounding and the change from percent to
 * fractions. The tests on saved options make a second view model over the fixture's shared
 * settings store. Others call the text functions directly for messages, font choice and summary
 * lines, and one watches which property names are announced.
 */
#include <cmath>
#include <limits>

#include "shell/settings/AppPreferencesStorage.h"
#include "shell/tools/CropSettingsViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

using test::ToolsViewModelTest;
namespace text = ToolSettingsText;

// Adds nothing of its own: the settings store and the list of announced names used below come from
// the base fixture.
class MainViewModelToolSettingsTest : public ToolsViewModelTest {};

TEST_F(MainViewModelToolSettingsTest, RecolorSampleSizeFromButtonsAndSlider) {
    auto vm = MakeViewModel();
    struct Case {
        const char* parameter;
        uint32_t size;
    };
    // Each parameter starts from 7, so "unchanged" shows as 7.
    const Case commands[] = {{"0", 1},    {"2", 3}, {"9", 9}, {"32", 31}, {"-3", 31},        {" 5 ", 5},
                             {"+11", 11}, {"x", 7}, {"", 7},  {"5x", 7},  {"99999999999", 7}};
    for (const Case& c : commands) {
        SCOPED_TRACE(c.parameter);
        // Set again for each case; otherwise a refused parameter would show the previous case's
        // size and not 7.
        vm->Features().ToolSettingsFeature().Recolor().SetRecolorSampleSize(7);
        vm->Features().ToolSettingsFeature().Recolor().RecolorSetSampleSizeCommand().Execute(
            CommandParameter{std::string(c.parameter)});
        EXPECT_EQ(vm->Features().ToolSettingsFeature().Recolor().RecolorSampleSize(), c.size);
    }
    // The slider gives fractions: 4 becomes 5 and 2.9 becomes 3. Values below 1 and NaN are
    // ignored and leave 7. A huge number such as 1e10 is held to 31, unlike the huge text above,
    // which is refused.
    const std::pair<double, uint32_t> display[] = {{4, 5}, {30, 31}, {1e10, 31},        {2.9, 3}, {0.5, 7},
                                                   {0, 7}, {-4, 7},  {std::nan(""), 7}, {1, 1}};
    for (const auto& [value, size] : display) {
        SCOPED_TRACE(value);
        vm->Features().ToolSettingsFeature().Recolor().SetRecolorSampleSize(7);
        vm->Features().ToolSettingsFeature().Recolor().SetRecolorSampleSizeDisplay(value);
        EXPECT_EQ(vm->Features().ToolSettingsFeature().Recolor().RecolorSampleSize(), size);
        // The slider reads back the size really in use, so after 4 is written it shows 5.
        EXPECT_EQ(vm->Features().ToolSettingsFeature().Recolor().RecolorSampleSizeDisplay(), size);
    }
}

TEST_F(MainViewModelToolSettingsTest, CloneAndRecolorConfigurationsInTheEnginesUnits) {
    auto vm = MakeViewModel();
    // Options are in percent and the engine takes fractions: 150 is cut to 1.0, and a source scale
    // of 5 is raised to 10 percent, or 0.1. A size of 0 becomes 1.
    vm->Features().ToolsFeature().SetCloneOpacity(150);
    vm->Features().ToolSettingsFeature().Clone().SetCloneSourceScale(5);
    vm->Features().ToolsFeature().SetCloneSize(0);
    vm->Features().ToolSettingsFeature().Clone().SetCloneSmooth(std::nan(""));
    vm->Features().ToolSettingsFeature().Clone().SetCloneVariationAmount(40);
    CloneConfig clone = vm->Features().ToolSettingsFeature().Clone().BuildCloneConfig();
    EXPECT_EQ(clone.Opacity, 1.0f);
    EXPECT_FLOAT_EQ(clone.SourceScale, 0.1f);
    EXPECT_EQ(clone.Size, 1.0f);
    EXPECT_EQ(clone.Smooth, 0.0f) << "NaN reaches the engine as nothing";
    EXPECT_EQ(clone.VariationAmount, 0.0f) << "no variation while Color Variation is off";
    // The amount of 40 set earlier was kept while the switch was off, so turning it on is enough
    // to send 0.4.
    vm->Features().ToolSettingsFeature().Clone().SetCloneColorVariation(true);
    // The upper end of the scale: 5000 percent would be 50, and the engine gets at most 10.
    vm->Features().ToolSettingsFeature().Clone().SetCloneSourceScale(5000);
    clone = vm->Features().ToolSettingsFeature().Clone().BuildCloneConfig();
    EXPECT_FLOAT_EQ(clone.VariationAmount, 0.4f);
    EXPECT_FLOAT_EQ(clone.SourceScale, 10.0f);

    // Recolor follows the same pattern: -20 becomes 0 and a size of -3 becomes 1. A tolerance of
    // 59.5 keeps its half and arrives as 0.595, so it is not rounded to a whole percent first.
    vm->Features().ToolsFeature().SetRecolorOpacity(-20);
    vm->Features().ToolSettingsFeature().Recolor().SetRecolorTolerance(59.5);
    vm->Features().ToolsFeature().SetRecolorSize(-3);
    vm->Features().ToolSettingsFeature().Recolor().SetRecolorFloodMode(true);
    const RecolorConfig recolor = vm->Features().ToolSettingsFeature().Recolor().BuildRecolorConfig();
    EXPECT_EQ(recolor.Opacity, 0.0f);
    EXPECT_FLOAT_EQ(recolor.Tolerance, 0.595f);
    EXPECT_EQ(recolor.Size, 1.0f);
    EXPECT_EQ(recolor.Mode, 1);
    // The modes work like a pair of radio buttons. A button being switched off writes false, and
    // that must not change the mode; the write of true on the other button does.
    vm->Features().ToolSettingsFeature().Recolor().SetRecolorFloodMode(false);
    EXPECT_EQ(vm->Features().ToolSettingsFeature().Recolor().RecolorMode(), 1)
        << "writing false to a mode does nothing";
}

// The crop ratio chosen, its custom pair and its orientation are there again
// in the next session; what a hand-edited file holds that the options box
// cannot show comes back as something it can.
TEST_F(MainViewModelToolSettingsTest, TheCropRatioIsKeptForTheNextSession) {
    {
        // The view model lives in this block only, so the first session is over before the next
        // one starts and the values must come from the store.
        auto vm = MakeViewModel();
        CropSettingsViewModel& crop = vm->Features().ToolSettingsFeature().Crop();
        crop.SetCropRatio("Custom");
        crop.SetCropRatioWidth(3);
        crop.SetCropRatioHeight(11);
        crop.SetCropRatioSwapped(true);
        vm->Detach();
    }
    auto next = MakeViewModel();
    const CropSettingsViewModel& crop = next->Features().ToolSettingsFeature().Crop();
    EXPECT_EQ(crop.CropRatio(), "Custom");
    EXPECT_EQ(crop.CropRatioWidth(), 3);
    EXPECT_EQ(crop.CropRatioHeight(), 11);
    EXPECT_TRUE(crop.CropRatioSwapped());
    // Width 3 and height 11 would give 3/11; swapped they give 11/3. The 100 by 100 passed in has
    // no part in the expected result of a custom ratio.
    EXPECT_EQ(crop.BuildCropAspect().Ratio(100, 100), 11 / 3.0);
    next->Detach();

    // Sizes are rounded and held to 1 to 9999: 0.2 becomes 1, 1E+15 becomes 9999 and 4.6 becomes
    // 5. A ratio that is not offered, such as "2:7", or a null, becomes "Free". Missing sizes take
    // the defaults, 7 wide and 5 high, as the last two cases show.
    const struct {
        const char* Stored;
        const char* Ratio;
        double Width, Height;
    } files[] = {
        {R"({"CropRatio": "16:9", "CropRatioWidth": 0.2, "CropRatioHeight": 1E+15})", "16:9", 1, 9999},
        {R"({"CropRatio": "2:7", "CropRatioWidth": 4.6})", "Free", 5, 5},
        {R"({"CropRatio": null})", "Free", 7, 5},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Stored);
        // The raw text is written before the view model is made, so that the new one starts from
        // it.
        store_.Store().Write(AppPreferencesStorage::SettingsKey, f.Stored);
        auto vm = MakeViewModel();
        const CropSettingsViewModel& restored = vm->Features().ToolSettingsFeature().Crop();
        EXPECT_EQ(restored.CropRatio(), f.Ratio);
        EXPECT_EQ(restored.CropRatioWidth(), f.Width);
        EXPECT_EQ(restored.CropRatioHeight(), f.Height);
        // None of the stored texts has an entry for the orientation, so it falls back to not
        // swapped.
        EXPECT_FALSE(restored.CropRatioSwapped());
    }
}

TEST_F(MainViewModelToolSettingsTest, NoticeTextsByErrorKind) {
    // Kinds 0 to 6 have a text each. 7 and -1 share the general one, so a kind the table does not
    // know still gives a readable message.
    const std::pair<int32_t, const char*> clone[] = {{0, "Select a source before painting"},
                                                     {1, "Source point is outside the canvas"},
                                                     {2, "Active layer is not an editable raster layer"},
                                                     {3, "Clone Stamp does not support editing layer masks"},
                                                     {4, "A Clone Stamp stroke is already active"},
                                                     {5, "Clone Stamp stroke is not active"},
                                                     {6, "Canvas and raster layer dimensions differ"},
                                                     {7, "Engine library failure"},
                                                     {-1, "Engine library failure"}};
    for (const auto& [kind, message] : clone) EXPECT_EQ(text::CloneErrorMessage(kind), message) << kind;
    // Recolor treats an unknown kind differently from Clone Stamp: it shows the number itself, so
    // 9 becomes "9".
    const std::pair<int32_t, const char*> recolor[] = {{0, "Recolor needs an unlocked raster layer."},
                                                       {1, "Layer size does not match the canvas."},
                                                       {2, "A recolor stroke is already in progress."},
                                                       {3, "No recolor stroke is active."},
                                                       {9, "9"}};
    for (const auto& [kind, message] : recolor) EXPECT_EQ(text::RecolorErrorMessage(kind), message) << kind;

    EXPECT_EQ(text::CloneSourceStatus(std::nullopt, false), "No source selected");
    // Coordinates are shown as whole pixels, rounded to the nearest: 7.4 gives 7, and 12.5 goes up
    // to 13.
    EXPECT_EQ(text::CloneSourceStatus(std::pair{12.5, 7.4}, false), "Source: (13, 7)");
    EXPECT_EQ(text::CloneSourceStatus(std::pair{3.0, 4.0}, true), "Source: (3, 4) \u00B7 aligned target set");
}

TEST_F(MainViewModelToolSettingsTest, RecolorSourceLockAndClear) {
    auto vm = MakeViewModel();
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().Recolor().RecolorHasSource());
    EXPECT_EQ(vm->Features().ToolSettingsFeature().Recolor().RecolorSourceLabel(), "auto (click point)");
    // A notice is put up first so that the check below can see that locking a source takes it
    // away.
    vm->Features().ToolSettingsFeature().Recolor().SetRecolorNotice("No recolor stroke is active.");
    // The colour comes in with alpha 0 and is stored opaque, 0xFF1A2B3C. The label and the status
    // line show the six colour digits without alpha.
    vm->Features().ToolSettingsFeature().Recolor().LockRecolorSource(0x001A2B3Cu);
    EXPECT_EQ(vm->Features().ToolSettingsFeature().Recolor().RecolorSourceColor(), 0xFF1A2B3Cu);
    EXPECT_EQ(vm->Features().ToolSettingsFeature().Recolor().RecolorSourceLabel(), "#1A2B3C");
    EXPECT_EQ(vm->StatusMessage(), "Recolor source set to #1A2B3C");
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().Recolor().RecolorHasNotice());
    // An opaque white source is a source: only alpha 0 with white is none.
    vm->Features().ToolSettingsFeature().Recolor().SetRecolorSourceColor(0xFFFFFFFFu);
    EXPECT_TRUE(vm->Features().ToolSettingsFeature().Recolor().RecolorHasSource());
    vm->Features().ToolSettingsFeature().Recolor().RecolorClearSourceCommand().Execute(CommandParameter{});
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().Recolor().RecolorHasSource());
    EXPECT_EQ(vm->StatusMessage(), "Recolor source cleared");
}

TEST_F(MainViewModelToolSettingsTest, TextFontFollowsTheDocumentsFamilies) {
    // A preferred family wins wherever it stands in the list. With none present, as in the next
    // line, the first by alphabet ignoring case is taken: "Alpha" before "beta" and "zeta".
    EXPECT_EQ(text::ResolveDefaultTextFont({"Liberation Mono", "DejaVu Sans"}), "DejaVu Sans");
    EXPECT_EQ(text::ResolveDefaultTextFont({"zeta", "Alpha", "beta"}), "Alpha");
    EXPECT_EQ(text::ResolveDefaultTextFont({"dejavu sans", "ARIAL"}), "ARIAL") << "Arial is preferred over DejaVu";
    EXPECT_EQ(text::ResolveDefaultTextFont({}), "");
    // The empty name is dropped, "a" counts as a repeat of "A", and the order ignores case, which
    // puts "b" between "A" and "C".
    EXPECT_EQ(text::SortedFontFamilies({"b", "", "A", "a", "C"}), (std::vector<std::string>{"A", "b", "C"}));

    auto vm = MakeViewModel();
    // The list of families comes from this replaceable function, so the test does not depend on
    // the fonts installed on the machine.
    vm->Features().ToolSettingsFeature().TextFontFamilies = [] {
        return std::vector<std::string>{"Liberation Mono", "DejaVu Sans"};
    };
    vm->Features().ToolSettingsFeature().RefreshTextFontOptions();
    EXPECT_TRUE(vm->Features().ToolSettingsFeature().TextFontOptions().empty()) << "no document, no families";
    EXPECT_EQ(vm->Features().ToolSettingsFeature().TextToolFont(), "");
    // Opening the document fills the options without another refresh call: the families come
    // sorted, and the empty font setting takes the preferred one.
    auto engine = OpenDocument(*vm);
    EXPECT_EQ(vm->Features().ToolSettingsFeature().TextFontOptions(),
              (std::vector<std::string>{"DejaVu Sans", "Liberation Mono"}));
    EXPECT_EQ(vm->Features().ToolSettingsFeature().TextToolFont(), "DejaVu Sans");
    // The name differs from the listed one in case only. The refresh must recognise it and not
    // fall back to the default, "DejaVu Sans".
    vm->Features().ToolSettingsFeature().SetTextToolFont("liberation MONO");
    vm->Features().ToolSettingsFeature().RefreshTextFontOptions();
    EXPECT_EQ(vm->Features().ToolSettingsFeature().TextToolFont(), "Liberation Mono")
        << "the listed spelling, so the font box finds it";
}

TEST_F(MainViewModelToolSettingsTest, CanvasOptionsKeepToTheToolsRanges) {
    auto vm = MakeViewModel();
    // Read before anything is set, so these are the defaults a new view model hands to the canvas.
    CanvasToolOptions options = vm->Features().ToolSettingsFeature().CurrentCanvasToolOptions();
    EXPECT_EQ(options.FloodFillTolerance, 32);
    EXPECT_EQ(options.MagicWandTolerance, 32);
    EXPECT_TRUE(options.SelectionAntiAlias);
    EXPECT_FLOAT_EQ(options.RedEyeTolerance, 0.2f);
    // Each value lies outside its range: 300 is cut to 255, -5 is raised to 0, and 150 percent
    // becomes an opacity of 1.0.
    vm->Features().ToolsFeature().SetFloodFillTolerance(300);
    vm->Features().ToolsFeature().SetMagicWandTolerance(-5);
    vm->Features().ToolsFeature().SetGradientOpacity(150);
    vm->Features().ToolSettingsFeature().SetGradientKind(1);
    options = vm->Features().ToolSettingsFeature().CurrentCanvasToolOptions();
    EXPECT_EQ(options.FloodFillTolerance, 255);
    EXPECT_EQ(options.MagicWandTolerance, 0);
    EXPECT_EQ(options.GradientOpacity, 1.0f);
    EXPECT_EQ(options.GradientKind, 1);
    EXPECT_TRUE(vm->Features().ToolSettingsFeature().IsGradientRadial());
    // Writing false to the chosen kind leaves it at 1; it takes a true on the other kind to change
    // it to 0.
    vm->Features().ToolSettingsFeature().SetIsGradientRadial(false);
    EXPECT_EQ(vm->Features().ToolSettingsFeature().GradientKind(), 1);
    vm->Features().ToolSettingsFeature().SetIsGradientLinear(true);
    EXPECT_EQ(vm->Features().ToolSettingsFeature().GradientKind(), 0);
}

TEST_F(MainViewModelToolSettingsTest, AntiAliasSurvivesARestartAndTheTolerancesDoNot) {
    {
        auto vm = MakeViewModel();
        vm->Features().ToolSettingsFeature().SetSelectionAntiAlias(false);
        // 90 differs from the default of 32, so finding 32 in the second view model shows that the
        // tolerance was not stored.
        vm->Features().ToolsFeature().SetMagicWandTolerance(90);
    }
    auto restarted = MakeViewModel();
    EXPECT_FALSE(restarted->Features().ToolSettingsFeature().SelectionAntiAlias());
    EXPECT_EQ(restarted->Features().ToolsFeature().MagicWandTolerance(), 32);
}

TEST_F(MainViewModelToolSettingsTest, ResetWithoutADocumentStillResetsAndKeepsTheUntouchedOptions) {
    auto vm = MakeViewModel();
    // The settings made here fall into two groups, checked in turn below. Clone alignment, the
    // recolor notice and source, and contiguous selection go back to their defaults. The sample
    // size, shape counts, custom shape, hardness and transform scope must keep what was set.
    vm->Features().ToolsFeature().Eyedropper().SetEyedropperSampleSize(5);
    vm->Features().ToolsFeature().SetPolygonSides(9);
    vm->Features().ToolsFeature().SetStarPoints(7);
    vm->Features().ToolsFeature().SetSelectedCustomShapeIndex(4);
    vm->Features().ToolSettingsFeature().SetShapeHardness(80);
    vm->Features().ToolSettingsFeature().SetTransformSelectionScope(false);
    vm->Features().ToolSettingsFeature().Clone().SetCloneAligned(false);
    vm->Features().ToolSettingsFeature().Recolor().SetRecolorNotice("x");
    vm->Features().ToolSettingsFeature().Recolor().SetRecolorSourceColor(0xFF102030u);
    vm->Features().ToolsFeature().SetSelectionContiguous(false);
    // No document has been opened in this test, so the reset has to work without an engine
    // document behind it.
    vm->ResetToolSettingsCommand().Execute(CommandParameter{});
    EXPECT_TRUE(vm->Features().ToolSettingsFeature().Clone().CloneAligned());
    EXPECT_EQ(vm->Features().ToolSettingsFeature().Recolor().RecolorNotice(), "");
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().Recolor().RecolorHasSource());
    EXPECT_TRUE(vm->Features().ToolsFeature().SelectionContiguous());
    EXPECT_EQ(vm->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 5u);
    EXPECT_EQ(vm->Features().ToolsFeature().PolygonSides(), 9);
    EXPECT_EQ(vm->Features().ToolsFeature().StarPoints(), 7);
    EXPECT_EQ(vm->Features().ToolsFeature().SelectedCustomShapeIndex(), 4);
    EXPECT_EQ(vm->Features().ToolSettingsFeature().ShapeHardness(), 80.0);
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().TransformSelectionScope());
}

TEST_F(MainViewModelToolSettingsTest, DerivedMembersAnnounceWithTheirSource) {
    auto vm = MakeViewModel();
    const auto announced = [&](std::string_view name) {
        return std::find(changed_.begin(), changed_.end(), name) != changed_.end();
    };
    // Each case pairs a change with names that must be announced because of it. These names are
    // mostly values worked out from the one being set, so a view bound to them would go stale
    // without the announcement. Other names may be announced as well. The cases run in order on
    // one view model.
    const std::pair<std::function<void()>, std::vector<const char*>> cases[] = {
        {[&] { vm->Features().ToolSettingsFeature().SetIsTransformWholeLayerScope(true); },
         {"TransformSelectionScope", "IsTransformWholeLayerScope"}},
        {[&] { vm->Features().ToolSettingsFeature().Recolor().SetRecolorMode(1); },
         {"RecolorBrushMode", "RecolorFloodMode"}},
        {[&] { vm->Features().ToolSettingsFeature().Recolor().SetRecolorSampleSize(9); }, {"RecolorSampleSizeDisplay"}},
        {[&] { vm->Features().ToolSettingsFeature().Recolor().SetRecolorSourceColor(0xFF000000u); },
         {"RecolorHasSource", "RecolorSourceLabel"}},
        {[&] { vm->Features().ToolSettingsFeature().Recolor().SetRecolorNotice("n"); }, {"RecolorHasNotice"}},
        {[&] { vm->Features().ToolSettingsFeature().Clone().SetCloneNotice("n"); }, {"CloneHasNotice"}},
        {[&] { vm->Features().ToolSettingsFeature().Clone().SetCloneHasSource(true); },
         {"CloneSourceActionLabel", "CloneSourceStatus"}},
        {[&] { vm->Features().ToolSettingsFeature().Clone().SetCloneSnapshotOnCtrlAltOnly(true); },
         {"CloneSnapshotHint"}},
        {[&] { vm->Features().ToolSettingsFeature().SetGradientKind(1); }, {"IsGradientLinear", "IsGradientRadial"}},
        {[&] { vm->Features().ToolsFeature().SetCurrentTool(ToolKind::MagicWand); },
         {"IsClassicSelectTool", "IsCustomShapeTool"}},
    };
    for (const auto& [change, names] : cases) {
        // Emptied before each change; a name announced by an earlier case would otherwise count
        // for this one.
        changed_.clear();
        change();
        for (const char* name : names) EXPECT_TRUE(announced(name)) << name;
    }
    // The two scope properties are opposites: the first case set the whole-layer one to true,
    // which leaves the selection scope false, and no later case touched it.
    EXPECT_FALSE(vm->Features().ToolSettingsFeature().TransformSelectionScope());
    EXPECT_TRUE(vm->Features().ToolSettingsFeature().IsTransformWholeLayerScope());
}

TEST_F(MainViewModelToolSettingsTest, SvgPathSummaryLine) {
    // The line is built from parts joined by a middle dot: counts, curves or straight, then the
    // feature words joined by commas. Losses and skipped items are added once the summary is
    // marked as not fully supported.
    text::SvgPathSummary summary;
    summary.SubPaths = 2;
    summary.Nodes = 9;
    summary.HasCurves = true;
    summary.FeatureTokens = {"curve", "group"};
    EXPECT_EQ(text::SvgModeStatus(summary), "2 paths \u00B7 9 nodes \u00B7 curves \u00B7 curve, group");
    summary.FullySupported = false;
    summary.LossCount = 3;
    summary.SkippedCount = 1;
    EXPECT_EQ(text::SvgModeStatus(summary),
              "2 paths \u00B7 9 nodes \u00B7 curves \u00B7 curve, group \u00B7 3 losses \u00B7 1 skipped");
    // The values are given by position, so this line depends on the order of the struct's fields.
    // It shows the singular "1 path", and that an empty feature list leaves no trailing separator.
    EXPECT_EQ(text::SvgModeStatus({1, 4, false, {}, true, 0, 0}), "1 path \u00B7 4 nodes \u00B7 straight");
}

TEST_F(MainViewModelToolSettingsTest, CustomShapeNamesAreTheTemplateLibrarysOrder) {
    const auto& names = text::CustomShapeNames();
    // The list must be as long as the built-in template count, since a name is found by its
    // position. Adding a template therefore means adding a name at the same place.
    EXPECT_EQ(names.size(), static_cast<size_t>(ToolsViewModel::BuiltInShapeTemplateCount));
    EXPECT_EQ(names.front(), "arrow");
    // A name from inside the list catches an insertion or a swap that leaves the first and last
    // names in place.
    EXPECT_EQ(names[13], "right-triangle");
    EXPECT_EQ(names.back(), "ring");
}

}  // namespace
}  // namespace zamo
