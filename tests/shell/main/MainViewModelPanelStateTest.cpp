/*
 * Drives the main view model's panel state through its properties and checks that the smaller view
 * models behind it agree. The tests each build their own view model with MakeViewModel, then write
 * a value, often on one side, and read it back on the other. The fixture's changed_ list collects
 * the names of raised properties, so it is cleared just before the step being measured and counted
 * or checked for emptiness afterwards.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/edit/EditCommandsViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

using MainViewModelPanelStateTest = test::ToolsViewModelTest;

// The titles overlap: "sav" matches Save and Save As but neither Open nor Zoom In, so a ranked
// result of two differs from the full list of four.
std::vector<CommandSearchEntry> PaletteIndex() {
    return {{"Open", "File", "OpenCommand", "", ""},
            {"Save", "File", "SaveCommand", "", ""},
            {"Save As", "File", "SaveAsCommand", "", ""},
            {"Zoom In", "View", "ZoomInCommand", "", ""}};
}

TEST_F(MainViewModelPanelStateTest, ThePaletteOpensRanksAndClosesThroughItsProperties) {
    auto vm = MakeViewModel();
    vm->CommandSearch().SetIndex(PaletteIndex());

    // Typing into the closed palette opens it and ranks for the text.
    vm->SetCommandSearchText("sav");
    EXPECT_TRUE(vm->IsCommandSearchOpen());
    // Asserted rather than expected because the next line indexes the first result.
    ASSERT_EQ(vm->CommandSearch().Results().size(), 2u);
    EXPECT_EQ(vm->CommandSearch().Results()[0].Title, "Save");

    // Clearing it while open ranks for the empty text and stays open.
    vm->SetCommandSearchText("");
    EXPECT_TRUE(vm->IsCommandSearchOpen());
    EXPECT_EQ(vm->CommandSearch().Results().size(), 4u);

    // Closed and empty: the text is all that changes.
    vm->SetIsCommandSearchOpen(false);
    EXPECT_FALSE(vm->CommandSearch().IsOpen());
    vm->SetCommandSearchText("zoom");
    // Reset is called on the palette itself, so the checks below show that the forwarded text,
    // open flag and selection follow it. Typing "zoom" first gives it text to clear.
    vm->CommandSearch().Reset();
    EXPECT_EQ(vm->CommandSearchText(), "");
    EXPECT_FALSE(vm->IsCommandSearchOpen());
    EXPECT_EQ(vm->SelectedCommandSearchResult(), nullptr);
}

TEST_F(MainViewModelPanelStateTest, TheSelectedResultIsAnEntryObjectThatReRankingKeeps) {
    auto vm = MakeViewModel();
    vm->CommandSearch().SetIndex(PaletteIndex());
    vm->SetCommandSearchText("s");
    vm->CommandSearch().MoveSelection(+1);
    const CommandSearchEntryRef selected = vm->SelectedCommandSearchResult();
    ASSERT_NE(selected, nullptr);
    ASSERT_TRUE(vm->CommandSearch().Selected());
    // This compares entries by value with the row at the selected index; whether the object itself
    // is kept is checked further down.
    EXPECT_EQ(*selected, vm->CommandSearch().Results()[*vm->CommandSearch().Selected()]);

    // The same row after a re-rank is the same object: nothing is raised.
    changed_.clear();
    vm->RefreshCommandSearchResults();
    EXPECT_EQ(vm->SelectedCommandSearchResult(), selected);
    EXPECT_EQ(std::count(changed_.begin(), changed_.end(), "SelectedCommandSearchResult"), 0);
    vm->SetSelectedCommandSearchResult(selected);
    EXPECT_EQ(std::count(changed_.begin(), changed_.end(), "SelectedCommandSearchResult"), 0);
    // Another object that reads the same is another selection.
    vm->SetSelectedCommandSearchResult(std::make_shared<const CommandSearchEntry>(*selected));
    // The count runs from the last clear of changed_, and the two steps before added nothing, so
    // this one notification belongs to the copy. The setter therefore compares objects, not
    // contents.
    EXPECT_EQ(std::count(changed_.begin(), changed_.end(), "SelectedCommandSearchResult"), 1);
}

TEST_F(MainViewModelPanelStateTest, TheSvgExportChoiceNamesAProfileOrFallsBackToEditable) {
    auto vm = MakeViewModel();
    // A choice matches by its leading name, whatever its case or surrounding spaces: "  flatten  "
    // and the upper-case label both give Flatten. Minified and optimized are two names for one
    // profile, while unknown or empty text gives Editable.
    const struct {
        const char* Choice;
        SvgExportProfile Profile;
    } cases[] = {
        {"Editable (indented, re-openable)", SvgExportProfile::Editable},
        {"Minified (smallest file)", SvgExportProfile::Optimized},
        {"  flatten  ", SvgExportProfile::Flatten},
        {"FLATTEN (RASTERIZE UNSUPPORTED)", SvgExportProfile::Flatten},
        {"optimized", SvgExportProfile::Optimized},
        {"tiny", SvgExportProfile::Editable},
        {"", SvgExportProfile::Editable},
    };
    for (const auto& c : cases) {
        vm->SetSvgExportProfileChoice(c.Choice);
        EXPECT_EQ(vm->ResolveSvgExportProfile(), c.Profile) << c.Choice;
    }
}

TEST_F(MainViewModelPanelStateTest, AnEqualLastTransformLeavesTheRepeatCommandsAlone) {
    auto vm = MakeViewModel();
    OpenDocument(*vm);
    // Both subscriptions share this counter, so the first transform must bring it to 2, one per
    // command. It is declared before them and so outlives the lambdas that hold it by reference.
    int reevaluated = 0;
    const ScopedSubscription again(vm->Features().EditFeature().TransformAgainCommand().CanExecuteChanged,
                                   [&] { ++reevaluated; });
    const ScopedSubscription repeat(vm->Features().EditFeature().StepAndRepeatCommand().CanExecuteChanged,
                                    [&] { ++reevaluated; });
    FreeTransformParams shift;
    shift.TranslateX = 5;
    vm->Features().EditFeature().SetLastFreeTransform(shift);
    EXPECT_EQ(reevaluated, 2);
    // A separate object with equal fields, so staying at 2 shows that transforms are compared by
    // value.
    FreeTransformParams same;
    same.TranslateX = 5;
    changed_.clear();
    vm->Features().EditFeature().SetLastFreeTransform(same);
    EXPECT_EQ(reevaluated, 2);
    EXPECT_TRUE(changed_.empty());
}

// The filter can be written through either of two view models, and both directions have to arrive
// at the other one.
TEST_F(MainViewModelPanelStateTest, TheBrushFilterIsTheBrushesPanelsOwnEitherWay) {
    auto vm = MakeViewModel();
    vm->Features().BrushFeature().SetBrushSearchText("soft");
    EXPECT_EQ(vm->Features().Brushes().BrushSearchText(), "soft");
    vm->Features().BrushFeature().SetBrushCategoryFilter("Ink");
    EXPECT_EQ(vm->Features().Brushes().BrushCategoryFilter(), "Ink");

    // The panel's own box writes the brushes view model; the copy follows.
    changed_.clear();
    vm->Features().Brushes().SetBrushSearchText("pencil");
    EXPECT_EQ(vm->Features().BrushFeature().BrushSearchText(), "pencil");
    // Exactly one notification: if the copy wrote the text back and raised it again, the count
    // would be 2.
    EXPECT_EQ(std::count(changed_.begin(), changed_.end(), "BrushSearchText"), 1);
}

}  // namespace
}  // namespace zamo
