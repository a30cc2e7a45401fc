/*
 * Checks the dialog that grows, shrinks, borders, feathers or smooths a selection with a live
 * preview. Building the view model takes the engine's current mask as the opening selection and
 * previews on it at once; each change of amount is computed from that opening mask again. Apply
 * keeps the result, while Cancel, or closing without an answer, puts the opening mask back. The
 * mask must therefore be set before the model is built.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/SelectionOps.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/selection/SelectionModifierDialogViewModel.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

constexpr uint32_t W = 40, H = 30;

class SelectionModifierDialogTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        vm_ = MakeViewModel();
        engine_ = OpenDocument(*vm_, W, H);
        square_.assign(W * H, 0);
        // A block of 10 by 10 pixels with at least 10 free pixels on every side, so growing by the
        // default 5 stays clear of the canvas edge.
        for (uint32_t y = 10; y < 20; ++y)
            for (uint32_t x = 15; x < 25; ++x) square_[y * W + x] = 255;
    }
    // Returns a copy, so a result can be held as a snapshot while the engine's mask changes; no
    // mask reads as an empty vector.
    std::vector<uint8_t> Selection() const {
        const auto* mask = engine_->GetSelectionMask();
        return mask ? *mask : std::vector<uint8_t>();
    }
    // The expected mask comes straight from SelectionOps, so the tests check which mask and amount
    // the dialog uses, not the shape that growing yields.
    std::vector<uint8_t> Grown(uint32_t pixels) const {
        std::vector<uint8_t> mask = square_;
        SelectionOps::GrowMask(mask, W, H, pixels);
        return mask;
    }

    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    std::vector<uint8_t> square_;
};

TEST_F(SelectionModifierDialogTest, ThePreviewStartsFromTheOpeningSelectionAndApplyKeepsIt) {
    engine_->SetSelectionMask(square_);
    SelectionModifierDialogViewModel model(engine_, SelectionModifierType::Grow);
    EXPECT_EQ(model.Title(), "Grow Selection");
    EXPECT_EQ(model.AmountLabel(), "Amount (px):");
    EXPECT_EQ(Selection(), Grown(5)) << "the default amount is previewed at once";
    // Had the model worked on the previewed mask, this would be the square grown by 5 and then by
    // 2 more.
    model.SetAmount(2);
    EXPECT_EQ(Selection(), Grown(2)) << "amounts do not accumulate";
    model.SetAmount(0);
    EXPECT_EQ(Selection(), square_);

    model.SetAmount(3);
    model.SetIsPreviewEnabled(false);
    EXPECT_EQ(Selection(), square_) << "without the preview the canvas shows the opening selection";
    int closes = 0;
    ScopedSubscription closed(model.RequestClose, [&] { ++closes; });
    // The preview is off and the canvas shows the square, so Apply has to compute the growth by 3
    // itself.
    model.ApplyCommand().Execute({});
    EXPECT_EQ(Selection(), Grown(3)) << "Apply computes the change once";
    EXPECT_EQ(closes, 1);
}

// Without a selection the dialog has nothing to change, but it must still close: Apply and Cancel
// each raise RequestClose, which makes two.
TEST_F(SelectionModifierDialogTest, CancelRestoresAndNoSelectionChangesNothing) {
    engine_->SetSelectionMask(square_);
    {
        SelectionModifierDialogViewModel model(engine_, SelectionModifierType::Shrink);
        model.SetAmount(4);
        // Proves that the preview changed the mask, without which the restore after Cancel would
        // show nothing.
        EXPECT_NE(Selection(), square_);
        model.CancelCommand().Execute({});
        EXPECT_EQ(Selection(), square_);
    }
    MutableEngine(engine_).Selection().ClearSelection();
    SelectionModifierDialogViewModel none(engine_, SelectionModifierType::Border);
    int closes = 0;
    ScopedSubscription closed(none.RequestClose, [&] { ++closes; });
    none.SetAmount(9);
    none.Apply();
    none.Cancel();
    EXPECT_TRUE(Selection().empty() ||
                std::all_of(Selection().begin(), Selection().end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(closes, 2);
}

// Feather and Smooth are both expected to give exactly what SmoothMask gives for the same radius.
TEST_F(SelectionModifierDialogTest, FeatherAndSmoothRoundTheOutlineAlike) {
    std::vector<uint8_t> expected = square_;
    SelectionOps::SmoothMask(expected, W, H, 3);
    // If smoothing left the square as it is, a dialog that did nothing would pass the loop below.
    ASSERT_NE(expected, square_) << "the fixture's corners must round";
    for (const SelectionModifierType type : {SelectionModifierType::Feather, SelectionModifierType::Smooth}) {
        // The previous round ended with Apply, so the square has to be set again before the next
        // model takes its opening selection.
        engine_->SetSelectionMask(square_);
        SelectionModifierDialogViewModel model(engine_, type);
        EXPECT_EQ(model.AmountLabel(), "Radius (px):");
        model.SetAmount(3);
        EXPECT_EQ(Selection(), expected) << static_cast<int>(type);
        model.SetIsPreviewEnabled(false);
        model.Apply();
        EXPECT_EQ(Selection(), expected) << "Apply without the preview computes the same";
    }
}

// Closed stands for the window going away. It acts as a cancel only while no answer was given;
// after Apply it must leave the grown mask alone.
TEST_F(SelectionModifierDialogTest, ClosingTheWindowPutsTheSelectionBackButNotAfterAnAnswer) {
    engine_->SetSelectionMask(square_);
    SelectionModifierDialogViewModel closed(engine_, SelectionModifierType::Grow);
    ASSERT_NE(Selection(), square_) << "previewed";
    closed.Closed();
    EXPECT_EQ(Selection(), square_);
    SelectionModifierDialogViewModel applied(engine_, SelectionModifierType::Grow);
    const std::vector<uint8_t> grown = Selection();
    applied.Apply();
    applied.Closed();
    EXPECT_EQ(Selection(), grown);
}

TEST_F(SelectionModifierDialogTest, TheModifyCommandsOpenTheDialogOrSayWhyNot) {
    engine_->SetSelectionMask(square_);
    vm_->Features().SelectionFeature().OpenGrowSelectionCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Grow Selection needs a dialog host in this environment");
    EXPECT_EQ(Selection(), square_) << "nothing previewed without a dialog";

    test::ScriptedApplicationDialogs dialogs;
    vm_->Context().SetApplicationDialogHost(&dialogs);
    // Pairs each command with the modifier its dialog must carry. The lambdas capture nothing and
    // so convert to function pointers; the spelled-out return type keeps the reference, which
    // plain deduction would drop.
    const std::pair<ICommand& (*)(MainViewModel&), SelectionModifierType> commands[] = {
        {[](MainViewModel& vm) -> ICommand& { return vm.Features().SelectionFeature().OpenGrowSelectionCommand(); },
         SelectionModifierType::Grow},
        {[](MainViewModel& vm) -> ICommand& { return vm.Features().SelectionFeature().OpenShrinkSelectionCommand(); },
         SelectionModifierType::Shrink},
        {[](MainViewModel& vm) -> ICommand& { return vm.Features().SelectionFeature().OpenFeatherSelectionCommand(); },
         SelectionModifierType::Feather},
        {[](MainViewModel& vm) -> ICommand& { return vm.Features().SelectionFeature().OpenBorderSelectionCommand(); },
         SelectionModifierType::Border},
        {[](MainViewModel& vm) -> ICommand& { return vm.Features().SelectionFeature().OpenSmoothSelectionCommand(); },
         SelectionModifierType::Smooth},
    };
    for (const auto& [command, type] : commands) {
        command(*vm_).Execute({});
        ASSERT_NE(dialogs.Modifier, nullptr);
        EXPECT_EQ(dialogs.Modifier->ModifierType(), type);
        // Cancelling takes the preview back, so every round opens on the same square.
        dialogs.Modifier->Cancel();
        EXPECT_EQ(Selection(), square_);
        // Emptied so that the null check in the next round passes only if that command opened a
        // dialog of its own.
        dialogs.Modifier.reset();
    }
    vm_->Context().SetApplicationDialogHost(nullptr);
}

}  // namespace
}  // namespace zamo
