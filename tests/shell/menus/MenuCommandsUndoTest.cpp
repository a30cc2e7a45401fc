#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

// The layer, edit and image commands of the menus on a layered document, as
// a user runs them: whatever a command changes, undo takes away and redo
// puts back, every layer and the composite.

namespace zamo {
namespace {

// What a step must give back.
struct Seen {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Composite;
    struct Row {
        uint64_t Id;
        std::string Name;
        std::vector<uint8_t> Pixels;
        LayerType Type;
        size_t Data;
        bool Visible, Masked, Clipped;
        float Opacity, X, Y;
        BlendMode Blend;
        uint32_t W, H;
        friend bool operator==(const Row&, const Row&) = default;
    };
    std::vector<Row> Layers;
    friend bool operator==(const Seen&, const Seen&) = default;

    static Seen Of(Engine& e) {
        Seen seen{e.GetDocument().Width, e.GetDocument().Height, e.Rendering().GetCompositePixels(), {}};
        for (const auto& l : e.GetDocument().Layers)
            seen.Layers.push_back({l->Id, l->Name, l->Pixels, l->Type, l->Data.index(), l->Visible, l->Mask.has_value(),
                                   l->ClippingMask, l->Opacity, l->OffsetX, l->OffsetY, l->BlendMode, l->Width,
                                   l->Height});
        return seen;
    }
};

// Commands that change how a layer shows without a history step, as the
// layers panel's toggles do.
const std::set<std::string> Unrecorded{"ToggleSelectedLayerClippingMaskCommand"};

class MenuCommandsUndoTest : public test::ToolsViewModelTest {};

TEST_F(MenuCommandsUndoTest, EveryLayerEditAndImageCommandUndoesAndRedoesWhole) {
    struct Run {
        const char* Command;
        const char* Parameter = nullptr;
    };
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
                const CommandParameter parameter =
                    run.Parameter ? CommandParameter(std::string(run.Parameter)) : CommandParameter();
                const std::string where = name + (run.Parameter ? std::string(" ") + run.Parameter : "") +
                                          (pick == Paint    ? " on a painted layer"
                                           : pick == Shapes ? " on shapes"
                                                            : " on the background") +
                                          (selected ? " with a selection" : "");
                SCOPED_TRACE(where);
                auto vm = MakeViewModel();
                auto service = OpenDocument(*vm, 64, 48);
                Engine& e = MutableEngine(service);
                Layer& background = *e.MutableDocument().Layers[0];
                for (size_t i = 0; i < background.Pixels.size(); ++i)
                    background.Pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>((i * 2654435761u) >> 11);
                background.MarkContentChanged();
                RectShape rect;
                rect.X1 = 6, rect.Y1 = 5, rect.X2 = 30, rect.Y2 = 22;
                rect.Stroke = 3;
                rect.Color = {0, 0, 255, 255};
                rect.FillColor = {255, 0, 0, 200};
                e.Vectors().AddVectorShape(rect);
                const uint64_t shapes = e.LayerList().ActiveLayerId();
                const uint64_t paint = e.LayerList().AddLayer("Paint");
                Layer& painted = *e.MutableDocument().GetLayerByIdMut(paint);
                for (int32_t y = 30; y < 44; ++y)
                    for (int32_t x = 36; x < 60; ++x) painted.SetPixel(x, y, {20, 200, 40, 255});
                painted.MarkContentChanged();
                if (selected) e.Selection().CreateSelectionRect(10, 10, 40, 36, SelectionMode::Replace);
                const uint64_t chosen = pick == Paint ? paint : pick == Shapes ? shapes : background.Id;
                e.LayerList().SetActiveLayer(chosen);
                service->RefreshComposite();
                LayersViewModel& layers = vm->Features().LayersFeature();
                layers.RefreshLayers();
                layers.SelectLayerRow(layers.BuildRowIndexMap().at(chosen));
                ui_.RunPending();

                ICommand* command = vm->FindCommand(name);
                ASSERT_NE(command, nullptr);
                if (!command->CanExecute(parameter)) continue;
                const Seen before = Seen::Of(e);
                const int32_t at = e.GetDocument().History.Current();
                command->Execute(parameter);
                ui_.RunPending();
                const Seen after = Seen::Of(e);
                const int32_t steps = e.GetDocument().History.Current() - at;
                if (after == before) continue;
                ++ran;
                if (Unrecorded.contains(name)) {
                    EXPECT_EQ(steps, 0);
                    continue;
                }
                ASSERT_GE(steps, 1) << "a change without a history step";
                for (int32_t k = 0; k < steps; ++k) vm->FindCommand("UndoCommand")->Execute({});
                ui_.RunPending();
                EXPECT_TRUE(Seen::Of(e) == before) << "undo";
                for (int32_t k = 0; k < steps; ++k) vm->FindCommand("RedoCommand")->Execute({});
                ui_.RunPending();
                EXPECT_TRUE(Seen::Of(e) == after) << "redo";
            }
    EXPECT_GT(ran, 100u) << "the commands ran on the document";
}

}  // namespace
}  // namespace zamo
