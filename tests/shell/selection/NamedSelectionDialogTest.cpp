/*
 * Drives the view model behind the dialog that saves and loads named selections. A test puts a
 * mask into the engine, builds the view model in Save or Load mode, sets a name or slot and
 * applies it, then reads the stored names, the current mask or the refusal message. The current
 * mask, the named ones and the one kept at Deselect live side by side, so tests clear or replace
 * the current mask before a load to see what the load itself did.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/selection/NamedSelectionDialogViewModel.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

constexpr uint32_t W = 8, H = 6;

// Each test gets a fresh view model with one open document. The engine is shared with the dialog
// models under test, so whatever they store or load can be read back through engine_.
class NamedSelectionDialogTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        vm_ = MakeViewModel();
        engine_ = OpenDocument(*vm_, W, H);
        square_.assign(W * H, 0);
        // Nine pixels, columns 2 to 4 and rows 1 to 3. The block lies off the centre, so a turn
        // moves it and a wrong mapping shows.
        for (uint32_t y = 1; y < 4; ++y)
            for (uint32_t x = 2; x < 5; ++x) square_[y * W + x] = 255;
    }
    // Saves the square under each name; saving takes the current mask, hence SetSelectionMask
    // first. A failed ASSERT leaves this helper but not the calling test, and it needs the void
    // return type.
    void Store(std::initializer_list<const char*> names) {
        engine_->SetSelectionMask(square_);
        for (const char* name : names) ASSERT_TRUE(engine_->SaveSelectionAs(name)) << name;
    }
    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    std::vector<uint8_t> square_;
};

// The lowest unused number wins: with 1 and 3 taken, 2 is free because the lower-case "selection
// 2" is another name. Once 1 to 999 are all taken the suggestion loses its number.
TEST_F(NamedSelectionDialogTest, SuggestsTheFirstFreeNumberedName) {
    EXPECT_EQ(NamedSelectionDialogViewModel::SuggestName(*engine_), "Selection 1");
    Store({"Selection 1", "Selection 3", "selection 2"});
    EXPECT_EQ(NamedSelectionDialogViewModel::SuggestName(*engine_), "Selection 2") << "ordinal, case-sensitive";
    for (int n = 1; n <= 999; ++n) ASSERT_TRUE(engine_->SaveSelectionAs("Selection " + std::to_string(n)));
    EXPECT_EQ(NamedSelectionDialogViewModel::SuggestName(*engine_), "Selection");
    // In Save mode the model starts with the suggested name and lists no slots, although the
    // engine now holds a thousand names.
    const NamedSelectionDialogViewModel save(engine_, NamedSelectionDialogMode::Save);
    EXPECT_EQ(save.Name(), "Selection");
    EXPECT_TRUE(save.Slots().empty());
    EXPECT_EQ(save.Title(), "Save Selection");
}

TEST_F(NamedSelectionDialogTest, SaveRefusesInlineAndStoresTrimmedNames) {
    engine_->SetSelectionMask(square_);
    NamedSelectionDialogViewModel model(engine_, NamedSelectionDialogMode::Save);
    int closes = 0;
    model.RequestClose.Subscribe([&] { ++closes; });
    std::vector<std::string> notices;
    model.PropertyChanged.Subscribe([&](std::string_view name) { notices.emplace_back(name); });
    model.SetName("   ");
    model.Apply();
    EXPECT_EQ(model.ValidationMessage(), "Enter a name for the selection.");
    EXPECT_TRUE(model.HasValidationMessage());
    // The comparison is exact, so order counts: Name comes from SetName, the other two from the
    // refused Apply.
    EXPECT_EQ(notices, (std::vector<std::string>{"Name", "HasValidationMessage", "ValidationMessage"}));
    EXPECT_TRUE(engine_->NamedSelectionNames().empty());
    EXPECT_EQ(closes, 0) << "the dialog stays open";
    model.SetName("  Sky  ");
    model.ApplyCommand().Execute({});
    EXPECT_EQ(engine_->NamedSelectionNames(), (std::vector<std::string>{"Sky"}));
    EXPECT_EQ(closes, 1);

    // Saving under a stored name replaces it.
    std::vector<uint8_t> other(W * H, 0);
    other[0] = 255;
    engine_->SetSelectionMask(other);
    NamedSelectionDialogViewModel again(engine_, NamedSelectionDialogMode::Save);
    again.SetName("Sky");
    again.Apply();
    // Puts the square back first, otherwise the check below would pass even if the load did
    // nothing.
    engine_->SetSelectionMask(square_);
    ASSERT_TRUE(engine_->LoadSelection("Sky"));
    EXPECT_EQ(*engine_->GetSelectionMask(), other);
}

// Ordinal order compares character codes, so "B" (66) precedes "a" (97), and the first slot is
// preselected. No slot and an unknown slot are refused with different messages.
TEST_F(NamedSelectionDialogTest, LoadListsNamesInOrdinalOrderAndRefusesAVanishedOne) {
    Store({"a", "B"});
    std::vector<uint8_t> empty(W * H, 0);
    engine_->SetSelectionMask(empty);
    NamedSelectionDialogViewModel model(engine_, NamedSelectionDialogMode::Load);
    EXPECT_EQ(model.Slots(), (std::vector<std::string>{"B", "a"}));
    EXPECT_EQ(model.SelectedSlot(), "B");
    EXPECT_TRUE(model.IsLoadMode());
    EXPECT_EQ(model.Title(), "Load Selection");
    model.SetSelectedSlot(std::nullopt);
    model.Apply();
    EXPECT_EQ(model.ValidationMessage(), "Select a saved selection to load.");
    model.SetSelectedSlot("gone");
    model.Apply();
    EXPECT_EQ(model.ValidationMessage(), "That saved selection no longer exists.");
    bool closed = false;
    model.RequestClose.Subscribe([&] { closed = true; });
    model.SetSelectedSlot("a");
    model.Apply();
    EXPECT_TRUE(closed);
    EXPECT_EQ(*engine_->GetSelectionMask(), square_);
}

// A canvas turned by a quarter keeps its area: a selection kept at Deselect
// before the turn would be read with rows of the other length, so Reselect
// refuses it and says why. A selection saved by name turns, is cut by a
// crop and is resampled with the image; it was refused after each of them,
// and undo gives back the one that fits the canvas it brings back.
TEST_F(NamedSelectionDialogTest, ASavedSelectionFollowsTheImageWhileTheKeptOneIsRefusedWithTheReason) {
    Store({"Sky"});
    // Store left the square as the current mask, so Deselect keeps the same pixels that are saved
    // as "Sky".
    vm_->Features().SelectionFeature().DeselectCommand().Execute({});
    engine_->RotateDocument90Cw();
    ASSERT_EQ(engine_->CanvasWidth(), H);
    // Starts from no mask, so the null below shows that the refused Reselect brought nothing in.
    engine_->ClearSelection();

    vm_->Features().SelectionFeature().ReselectCommand().Execute({});
    EXPECT_EQ(engine_->GetSelectionMask(), nullptr);
    EXPECT_EQ(vm_->StatusMessage(), "The selection kept at Deselect was made on a canvas of another size");
    NamedSelectionDialogViewModel model(engine_, NamedSelectionDialogMode::Load);
    model.SetSelectedSlot("Sky");
    model.Apply();
    EXPECT_FALSE(model.HasValidationMessage()) << model.ValidationMessage().value_or("");
    // Turned clockwise: the pixel (x, y) lies at (H - 1 - y, x).
    std::vector<uint8_t> turned(W * H, 0);
    // Rows are now H long. For example (2, 1), index 10 in the square, goes to (4, 2), index 2 * 6
    // + 4 = 16.
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) turned[x * H + (H - 1 - y)] = square_[y * W + x];
    ASSERT_NE(engine_->GetSelectionMask(), nullptr);
    EXPECT_EQ(*engine_->GetSelectionMask(), turned);

    // Cropped with the image: what lies outside the new canvas goes.
    engine_->ClearSelection();
    engine_->ApplyCrop(3, 2, 3, 4);
    ASSERT_TRUE(engine_->LoadSelection("Sky"));
    std::vector<uint8_t> cropped(3 * 4, 0);
    // The turned block covers columns 2 to 4 and rows 2 to 4. A crop starting at (3, 2) cuts off
    // its first column, leaving six pixels in columns 0 to 1 and rows 0 to 2.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 3; ++x) cropped[y * 3 + x] = turned[(y + 2) * H + (x + 3)];
    EXPECT_EQ(*engine_->GetSelectionMask(), cropped);
    // Resampled with the image.
    ASSERT_TRUE(engine_->ResizeImage(6, 8));
    ASSERT_TRUE(engine_->LoadSelection("Sky"));
    EXPECT_EQ(engine_->GetSelectionMask()->size(), 48u);

    // Undone back to the turn, the saved selection is the turned one again.
    engine_->Undo();
    engine_->Undo();
    engine_->ClearSelection();
    ASSERT_TRUE(engine_->LoadSelection("Sky"));
    EXPECT_EQ(*engine_->GetSelectionMask(), turned);
    // Turned back, both fit again.
    engine_->RotateDocument90Ccw();
    // The kept selection has outlived the earlier refusal and the ClearSelection calls, and works
    // again as soon as the canvas is 8 by 6.
    vm_->Features().SelectionFeature().ReselectCommand().Execute({});
    ASSERT_NE(engine_->GetSelectionMask(), nullptr);
    EXPECT_EQ(*engine_->GetSelectionMask(), square_);
    EXPECT_EQ(vm_->StatusMessage(), "Reselected");
    engine_->ClearSelection();
    ASSERT_TRUE(engine_->LoadSelection("Sky"));
    EXPECT_EQ(*engine_->GetSelectionMask(), square_);
}

// The missing selection is reported before the missing host: no host is set during the first two
// commands either, yet their messages name the selection.
TEST_F(NamedSelectionDialogTest, TheSelectCommandsSayWhyTheyOpenNothing) {
    SelectionViewModel& selection = vm_->Features().SelectionFeature();
    selection.OpenSaveSelectionCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "No active selection to save");
    selection.OpenLoadSelectionCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "No saved selections");
    engine_->SetSelectionMask(square_);
    selection.OpenSaveSelectionCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Save Selection needs a dialog host in this environment");

    test::ScriptedApplicationDialogs dialogs;
    vm_->Context().SetApplicationDialogHost(&dialogs);
    // Answers the dialog by accepting whatever it proposes, so the name stored below is the
    // suggested one.
    dialogs.NamedSelectionAnswer = [](NamedSelectionDialogViewModel& model) { model.Apply(); };
    selection.OpenSaveSelectionCommand().Execute({});
    ASSERT_NE(dialogs.NamedSelection, nullptr);
    EXPECT_EQ(engine_->NamedSelectionNames(), (std::vector<std::string>{"Selection 1"}));
    selection.OpenLoadSelectionCommand().Execute({});
    EXPECT_TRUE(dialogs.NamedSelection->IsLoadMode());
    // The host is a local object and the view model belongs to the fixture, so the pointer is
    // withdrawn before the local goes away.
    vm_->Context().SetApplicationDialogHost(nullptr);
}

}  // namespace
}  // namespace zamo
