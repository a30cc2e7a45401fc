#include <gtest/gtest.h>

#include <algorithm>

#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

class MainViewModelSelectionCommandsTest : public test::ToolsViewModelTest {};

bool AllSelected(const std::vector<uint8_t>* mask) {
    return mask && std::all_of(mask->begin(), mask->end(), [](uint8_t v) { return v == 255; });
}

TEST_F(MainViewModelSelectionCommandsTest, TheSelectMenuActsOnTheActiveDocument) {
    auto vm = MakeViewModel();
    vm->SetStatusMessage("");
    vm->SelectionFeature().SelectAllCommand().Execute({});  // no document: nothing happens
    EXPECT_EQ(vm->StatusMessage(), "");
    auto engine = OpenDocument(*vm, 40, 30);

    vm->SelectionFeature().SelectAllCommand().Execute({});
    EXPECT_TRUE(AllSelected(engine->GetSelectionMask()));
    EXPECT_EQ(vm->StatusMessage(), "Selected all");
    // A corner only, so the inversion and reselection show.
    std::vector<uint8_t> corner(40 * 30, 0);
    corner[0] = 255;
    engine->SetSelectionMask(corner);

    vm->SelectionFeature().DeselectCommand().Execute({});
    const auto* cleared = engine->GetSelectionMask();
    EXPECT_TRUE(!cleared || std::all_of(cleared->begin(), cleared->end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(vm->StatusMessage(), "Deselected");
    vm->SelectionFeature().ReselectCommand().Execute({});
    ASSERT_TRUE(engine->GetSelectionMask());
    EXPECT_EQ(*engine->GetSelectionMask(), corner) << "the selection before Deselect comes back";

    vm->SelectionFeature().InvertSelectionCommand().Execute({});
    ASSERT_TRUE(engine->GetSelectionMask());
    EXPECT_EQ((*engine->GetSelectionMask())[0], 0);
    EXPECT_EQ((*engine->GetSelectionMask())[1], 255);
    EXPECT_EQ(vm->StatusMessage(), "Selection inverted");
}

TEST_F(MainViewModelSelectionCommandsTest, QuickMaskFollowsTheActiveDocument) {
    auto vm = MakeViewModel();
    vm->SelectionFeature().SetQuickMaskEnabled(true);
    auto first = OpenDocument(*vm);
    EXPECT_FALSE(vm->SelectionFeature().QuickMaskEnabled()) << "the opened document has no quick mask";
    EXPECT_FALSE(MutableEngine(first).QuickMaskActive());
    vm->SelectionFeature().ToggleQuickMaskCommand().Execute({});
    EXPECT_TRUE(vm->SelectionFeature().QuickMaskEnabled());
    EXPECT_TRUE(MutableEngine(first).QuickMaskActive());
    // Another document has its own state.
    auto second = OpenDocument(*vm);
    EXPECT_FALSE(vm->SelectionFeature().QuickMaskEnabled());
    vm->SelectionFeature().ToggleQuickMaskCommand().Execute({});
    EXPECT_TRUE(MutableEngine(second).QuickMaskActive());
    vm->SelectionFeature().SetQuickMaskEnabled(false);
    EXPECT_FALSE(MutableEngine(second).QuickMaskActive());
    EXPECT_TRUE(MutableEngine(first).QuickMaskActive());
}

}  // namespace
}  // namespace zamo
