/*
 * Runs a table of commands against three kinds of layer, each with and without a selection, and
 * compares snapshots of the whole document. Every run builds its own view model and document, so
 * no run depends on an earlier one. A snapshot is taken before and after the command, then again
 * after undoing and redoing as many steps as the history moved. Runs that are refused or change
 * nothing are skipped, and a count at the end makes sure that enough of them did something.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/LayeredDocument.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

// The layer, edit and image commands of the menus on a layered document, as
// a user runs them: whatever a command changes, undo takes away and redo
// puts back, every layer and the composite.

namespace zamo {
namespace {

// Commands that change how a layer shows without a history step, as the
// layers panel's toggles do.
const std::set<std::string> Unrecorded{"ToggleSelectedLayerClippingMaskCommand"};

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class MenuCommandsUndoTest : public test::ToolsViewModelTest {};

TEST_F(MenuCommandsUndoTest, EveryLayerEditAndImageCommandUndoesAndRedoesWhole) {
    // A null Parameter means the command is run with an empty CommandParameter.
    struct Run {
        const char* Command;
        const char* Parameter = nullptr;
    };
    // Some commands appear several times with different parameters, so the command name alone does
    // not identify a run.
    const Run commands[] = {{"DuplicateWithOffsetCommand"},
                            {"FillSelectionCommand"},
                            {"StrokeSelectionCommand"},
                            {"ClearLayerCommand"},
                            {"CutCommand"},
                            {"AddLayerCommand"},
                            {"AddVectorLayerCommand"},
                            {"AddTextLayerCommand"},
                            {"NewLayerCommand"},
                            {"NewGroupCommand"},
                            {"GroupLayersCommand"},
                            {"DeleteLayerCommand"},
                            {"DuplicateLayerCommand"},
                            {"MoveLayerUpCommand"},
                            {"MoveLayerDownCommand"},
                            {"MoveLayerToTopCommand"},
                            {"MoveLayerToBottomCommand"},
                            {"MergeDownCommand"},
                            {"MergeVisibleCommand"},
                            {"FlattenLayersCommand"},
                            {"FlattenImageCommand"},
                            {"AddLayerMaskCommand"},
                            {"ToggleSelectedLayerClippingMaskCommand"},
                            {"ToggleSelectedLayerVisibleCommand"},
                            {"RasterizeLayerCommand"},
                            {"ConvertLayerToSmartObjectCommand"},
                            {"CropToSelectionCommand"},
                            {"RevealAllCommand"},
                            {"RotateClockwiseCommand"},
                            {"RotateCounterClockwiseCommand"},
                            {"Rotate180Command"},
                            {"FlipHorizontalCommand"},
                            {"FlipVerticalCommand"},
                            {"FrequencySeparationCommand"},
                            {"ApplySimpleImageFilterCommand", "invert"},
                            {"ApplySimpleImageFilterCommand", "auto_tone"},
                            {"ApplySimpleImageFilterCommand", "auto_contrast"},
                            {"ApplySimpleImageFilterCommand", "auto_color"},
                            {"ApplyImageModeCommand", "grayscale"},
                            {"ApplyImageModeCommand", "indexed"},
                            {"ApplyImageModeCommand", "bitmap"},
                            {"ApplyImageModeCommand", "cmyk"}};
    enum Pick { Paint, Shapes, Background };
    size_t ran = 0;
    for (const Pick pick : {Paint, Shapes, Background})
        for (const bool selected : {false, true})
            for (const Run& run : commands) {
                const std::string name = run.Command;
                // The null case needs its own branch, since a std::string must not be built from a
                // null pointer.
                const CommandParameter parameter =
                    run.Parameter ? CommandParameter(std::string(run.Parameter)) : CommandParameter();
                const std::string where = name + (run.Parameter ? std::string(" ") + run.Parameter : "") +
                                          (pick == Paint    ? " on a painted layer"
                                           : pick == Shapes ? " on shapes"
                                                            : " on the background") +
                                          (selected ? " with a selection" : "");
                // Adds the command, layer and selection to any failure in this pass, which the
                // line number alone could not tell apart.
                SCOPED_TRACE(where);
                auto vm = MakeViewModel();
                auto service = OpenDocument(*vm, 64, 48);
                Engine& e = MutableEngine(service);
                const test::LayeredDocument made = test::LayeredDocument::Make(e);
                // The rectangle lies inside the 64 by 48 canvas and leaves a margin, so a command
                // that respects the selection differs from one that works on the whole canvas.
                if (selected) e.Selection().CreateSelectionRect(10, 10, 40, 36, SelectionMode::Replace);
                const uint64_t chosen = pick == Paint ? made.Paint : pick == Shapes ? made.Shapes : made.Background;
                // The layer is chosen twice, in the engine here and as a panel row below, so that
                // both agree on the command's target.
                e.LayerList().SetActiveLayer(chosen);
                service->RefreshComposite();
                LayersViewModel& layers = vm->Features().LayersFeature();
                // Must come before the row lookup: the layers were made directly in the engine,
                // and at() throws if the chosen one has no row.
                layers.RefreshLayers();
                layers.SelectLayerRow(layers.BuildRowIndexMap().at(chosen));
                // Finishes the work queued by the setup, so that it cannot show up later as a
                // change made by the command.
                ui_.RunPending();

                ICommand* command = vm->FindCommand(name);
                // Fatal, so a missing command ends the whole test, not just this pass.
                ASSERT_NE(command, nullptr);
                if (!command->CanExecute(parameter)) continue;
                const test::SeenDocument before = test::SeenDocument::Of(e);
                // The position is noted so that only steps added from here on are counted,
                // whatever the history already holds.
                const int32_t at = e.GetDocument().History.Current();
                command->Execute(parameter);
                // Queued work has to finish before the second snapshot, or part of the command's
                // effect would be missed.
                ui_.RunPending();
                const test::SeenDocument after = test::SeenDocument::Of(e);
                const int32_t steps = e.GetDocument().History.Current() - at;
                // An unchanged document has nothing to undo, so the run is neither checked further
                // nor counted.
                if (after == before) continue;
                ++ran;
                // These commands must change the document and still leave the history where it
                // was; undoing would have nothing of theirs to take back.
                if (Unrecorded.contains(name)) {
                    EXPECT_EQ(steps, 0);
                    continue;
                }
                // Fatal because with no steps the loops below would do nothing, and the undo check
                // would fail for a misleading reason.
                ASSERT_GE(steps, 1) << "a change without a history step";
                // One command may record several steps: if the position moved from 3 to 5, two
                // undos are needed to get back to the first snapshot.
                for (int32_t k = 0; k < steps; ++k) vm->FindCommand("UndoCommand")->Execute({});
                ui_.RunPending();
                EXPECT_TRUE(test::SeenDocument::Of(e) == before) << "undo";
                // Relies on the undos just made, and repeats the same number of steps forward.
                for (int32_t k = 0; k < steps; ++k) vm->FindCommand("RedoCommand")->Execute({});
                ui_.RunPending();
                EXPECT_TRUE(test::SeenDocument::Of(e) == after) << "redo";
            }
    // The table has 42 rows, so three layers with and without a selection give at most 252 runs.
    // Without this floor the test would pass even if every command were refused or had no effect.
    EXPECT_GT(ran, 100u) << "the commands ran on the document";
}

}  // namespace
}  // namespace zamo
