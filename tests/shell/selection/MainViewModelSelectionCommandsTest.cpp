/*
 * Drives the selection commands through the main view model and reads the outcome back from the
 * engine's mask, the status message, the pointer readout and the current tool. A mask holds one
 * byte for each pixel, row by row, at index x + y * width. The selection and the quick mask belong
 * to a document, while the current tool is shared between documents, so several tests switch
 * documents to check that the view model follows the active one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class MainViewModelSelectionCommandsTest : public test::ToolsViewModelTest {};

bool AllSelected(const std::vector<uint8_t>* mask) {
    return mask && std::all_of(mask->begin(), mask->end(), [](uint8_t v) { return v == 255; });
}

TEST_F(MainViewModelSelectionCommandsTest, TheSelectMenuActsOnTheActiveDocument) {
    auto vm = MakeViewModel();
    vm->SetStatusMessage("");
    vm->Features().SelectionFeature().SelectAllCommand().Execute({});  // no document: nothing happens
    EXPECT_EQ(vm->StatusMessage(), "");
    auto engine = OpenDocument(*vm, 40, 30);

    vm->Features().SelectionFeature().SelectAllCommand().Execute({});
    EXPECT_TRUE(AllSelected(engine->GetSelectionMask()));
    EXPECT_EQ(vm->StatusMessage(), "Selected all");
    // A corner only, so the inversion and reselection show.
    std::vector<uint8_t> corner(40 * 30, 0);
    corner[0] = 255;
    engine->SetSelectionMask(corner);

    vm->Features().SelectionFeature().DeselectCommand().Execute({});
    // A cleared selection may be a null mask or one full of zeros. Both are accepted, so the
    // pointer is tested before it is followed.
    const auto* cleared = engine->GetSelectionMask();
    EXPECT_TRUE(!cleared || std::all_of(cleared->begin(), cleared->end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(vm->StatusMessage(), "Deselected");
    // Deselect again, and with a mask that selects nothing: the selection
    // kept at the first Deselect stays the one Reselect gives back.
    vm->Features().SelectionFeature().DeselectCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Nothing to deselect: nothing is selected");
    // If Deselect kept this blank mask as the last selection, Reselect would bring back nothing
    // and the comparison with corner would fail.
    engine->SetSelectionMask(std::vector<uint8_t>(40 * 30, 0));
    vm->Features().SelectionFeature().DeselectCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Nothing to deselect: nothing is selected");
    vm->Features().SelectionFeature().ReselectCommand().Execute({});
    ASSERT_TRUE(engine->GetSelectionMask());
    EXPECT_EQ(*engine->GetSelectionMask(), corner) << "the selection before Deselect comes back";

    vm->Features().SelectionFeature().InvertSelectionCommand().Execute({});
    ASSERT_TRUE(engine->GetSelectionMask());
    // Pixel 0 was 255 and becomes 0; its neighbour was 0 and becomes 255.
    EXPECT_EQ((*engine->GetSelectionMask())[0], 0);
    EXPECT_EQ((*engine->GetSelectionMask())[1], 255);
    EXPECT_EQ(vm->StatusMessage(), "Selection inverted");
}

TEST_F(MainViewModelSelectionCommandsTest, QuickMaskFollowsTheActiveDocument) {
    auto vm = MakeViewModel();
    // Switched on with no document open. The document opened next reports its own state, which is
    // off, so nothing carries over.
    vm->Features().SelectionFeature().SetQuickMaskEnabled(true);
    auto first = OpenDocument(*vm);
    EXPECT_FALSE(vm->Features().SelectionFeature().QuickMaskEnabled()) << "the opened document has no quick mask";
    EXPECT_FALSE(MutableEngine(first).Selection().QuickMaskActive());
    vm->Features().SelectionFeature().ToggleQuickMaskCommand().Execute({});
    EXPECT_TRUE(vm->Features().SelectionFeature().QuickMaskEnabled());
    EXPECT_TRUE(MutableEngine(first).Selection().QuickMaskActive());
    // Another document has its own state.
    auto second = OpenDocument(*vm);
    EXPECT_FALSE(vm->Features().SelectionFeature().QuickMaskEnabled());
    vm->Features().SelectionFeature().ToggleQuickMaskCommand().Execute({});
    EXPECT_TRUE(MutableEngine(second).Selection().QuickMaskActive());
    // Acts on the second document, the active one; the first keeps the quick mask it was given.
    vm->Features().SelectionFeature().SetQuickMaskEnabled(false);
    EXPECT_FALSE(MutableEngine(second).Selection().QuickMaskActive());
    EXPECT_TRUE(MutableEngine(first).Selection().QuickMaskActive());
}

// The status bar's pointer readout adds the size of the box around the
// selected pixels while there is a selection.
TEST_F(MainViewModelSelectionCommandsTest, TheCursorReadoutAddsTheSelectionSize) {
    auto vm = MakeViewModel();
    ViewViewModel& view = vm->Features().ViewFeature();
    // Moves the pointer and reads the text at once, so each call shows the size for the document
    // and selection of that moment.
    auto readout = [&](int32_t x, int32_t y) {
        view.Readouts().UpdateCursorCoordinates(x, y);
        return view.Readouts().CursorPositionText();
    };
    EXPECT_EQ(readout(3, 4), "3, 4 px") << "no document";
    auto engine = OpenDocument(*vm, 40, 30);
    EXPECT_EQ(readout(3, 4), "3, 4 px") << "no selection";
    // Two selected pixels far apart: the box spans both, the gap included.
    std::vector<uint8_t> mask(40 * 30, 0);
    // The pixels are (2, 5) and (11, 7), and a value of 1 counts as selected just as 255 does. The
    // box includes both ends: 11 - 2 + 1 = 10 wide and 7 - 5 + 1 = 3 high.
    mask[2 + 5 * 40] = 255;
    mask[11 + 7 * 40] = 1;
    engine->SetSelectionMask(mask);
    EXPECT_EQ(readout(3, 4), "3, 4 px   10 x 3");
    // This point is off the 40 x 30 canvas. Its coordinates are shown unclamped and the size stays
    // the same.
    EXPECT_EQ(readout(-1, 40), "-1, 40 px   10 x 3");
    vm->Features().SelectionFeature().SelectAllCommand().Execute({});
    EXPECT_EQ(readout(0, 0), "0, 0 px   40 x 30") << "a new selection is measured again";
    vm->Features().SelectionFeature().DeselectCommand().Execute({});
    EXPECT_EQ(readout(0, 0), "0, 0 px");
    vm->Features().SelectionFeature().ReselectCommand().Execute({});
    EXPECT_EQ(readout(0, 0), "0, 0 px   40 x 30");
    // Another document brings its own selection, or none.
    auto second = OpenDocument(*vm, 40, 30);
    EXPECT_EQ(readout(1, 1), "1, 1 px");
    std::vector<uint8_t> one(40 * 30, 0);
    // The last pixel, (39, 29), at index 1199 of 1200. One pixel alone measures 1 x 1, because
    // both edges of the box are counted.
    one[39 + 29 * 40] = 255;
    second->SetSelectionMask(one);
    EXPECT_EQ(readout(1, 1), "1, 1 px   1 x 1");
    engines_.Activate(engine);
    EXPECT_EQ(readout(1, 1), "1, 1 px   40 x 30");
}

// The quick mask paints with the brush: entering it from another tool picks
// the brush, and leaving it either way gives that tool back.
TEST_F(MainViewModelSelectionCommandsTest, QuickMaskPicksTheBrushAndGivesTheToolBackOnExitOrCancel) {
    enum class Way { Exit, Cancel };
    // Each row gives the tool before, the way out, the tool expected while the mode is on, and the
    // closing message. Move and Lasso give way to the brush; Eraser and Spray stay, so for them
    // there is no switch to undo.
    const struct {
        ToolKind Start;
        Way Leave;
        ToolKind WhileOn;
        const char* Left;
    } cases[] = {
        {ToolKind::Move, Way::Exit, ToolKind::Brush, "Quick Mask exited — selection updated"},
        {ToolKind::Move, Way::Cancel, ToolKind::Brush, "Quick Mask cancelled — selection unchanged"},
        {ToolKind::Lasso, Way::Exit, ToolKind::Brush, "Quick Mask exited — selection updated"},
        // The painting tools paint the mask themselves and stay.
        {ToolKind::Eraser, Way::Exit, ToolKind::Eraser, "Quick Mask exited — selection updated"},
        {ToolKind::Spray, Way::Cancel, ToolKind::Spray, "Quick Mask cancelled — selection unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToolKinds::MemberName(c.Start) + (c.Leave == Way::Exit ? " exit" : " cancel"));
        auto vm = MakeViewModel();
        auto engine = OpenDocument(*vm, 8, 4);
        std::vector<uint8_t> left(8 * 4, 0);
        left[0] = 255;
        engine->SetSelectionMask(left);
        ToolsViewModel& tools = vm->Features().ToolsFeature();
        tools.SetCurrentTool(c.Start);

        vm->Features().SelectionFeature().ToggleQuickMaskCommand().Execute({});
        EXPECT_TRUE(MutableEngine(engine).Selection().QuickMaskActive());
        EXPECT_EQ(tools.CurrentTool(), c.WhileOn);
        EXPECT_EQ(vm->StatusMessage(), "Quick Mask — paint to edit the selection (red = protected, Q to exit)");
        // Entering again changes nothing: the tool to give back stays the first.
        vm->Features().SelectionFeature().SetQuickMaskEnabled(true);
        EXPECT_EQ(tools.CurrentTool(), c.WhileOn);
        // Paints pixel (7, 3), index 7 + 3 * 8 = 31, which the starting selection left at 0. After
        // Exit it must be 255 in the selection, after Cancel still 0, while pixel 0 stays selected
        // both ways.
        MutableEngine(engine).Selection().QuickMaskPaint(7, 3, true, 1, 1);

        // Forgets the notices from entering, so a QuickMaskEnabled found below comes from leaving.
        changed_.clear();
        // Toggling while the mode is on takes the painted mask over; CancelQuickMask throws it
        // away. Both must end the mode and give the tool back.
        if (c.Leave == Way::Exit)
            vm->Features().SelectionFeature().ToggleQuickMaskCommand().Execute({});
        else
            vm->Features().SelectionFeature().CancelQuickMask();
        EXPECT_FALSE(MutableEngine(engine).Selection().QuickMaskActive());
        EXPECT_FALSE(vm->Features().SelectionFeature().QuickMaskEnabled());
        EXPECT_NE(std::find(changed_.begin(), changed_.end(), "QuickMaskEnabled"), changed_.end());
        EXPECT_EQ(tools.CurrentTool(), c.Start);
        EXPECT_EQ(vm->StatusMessage(), c.Left);
        ASSERT_TRUE(engine->GetSelectionMask());
        // Exit takes the painted mask; cancel keeps the selection as it was.
        EXPECT_EQ((*engine->GetSelectionMask())[7 + 3 * 8], c.Leave == Way::Exit ? 255 : 0);
        EXPECT_EQ((*engine->GetSelectionMask())[0], 255);
    }
}

// Entering from Move would normally give Move back on leaving, but a change of document in between
// drops that. Back on the first document the quick mask is still on, since it is the document's
// own state, yet leaving it keeps the brush instead of jumping to Move.
TEST_F(MainViewModelSelectionCommandsTest, QuickMaskGivesNoToolBackAfterAnotherDocumentCameForward) {
    auto vm = MakeViewModel();
    auto first = OpenDocument(*vm);
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    vm->Features().SelectionFeature().SetQuickMaskEnabled(true);
    ASSERT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    OpenDocument(*vm);
    engines_.Activate(first);
    ASSERT_TRUE(vm->Features().SelectionFeature().QuickMaskEnabled());
    // The switch belonged to the moment the mode began, on another screen.
    vm->Features().SelectionFeature().SetQuickMaskEnabled(false);
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    EXPECT_FALSE(MutableEngine(first).Selection().QuickMaskActive());
    // Without a document nothing is cancelled or said.
    auto bare = std::make_unique<MainViewModel>();
    bare->SetStatusMessage("");
    bare->Features().SelectionFeature().CancelQuickMask();
    EXPECT_EQ(bare->StatusMessage(), "");
}

}  // namespace
}  // namespace zamo
