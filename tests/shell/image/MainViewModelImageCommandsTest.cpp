/*
 * Runs the image commands of a MainViewModel against an engine holding a small document, and
 * checks canvas size, pixels, layer flags and the status message. A test makes the view model,
 * opens a document, executes a command through ImageFeature and reads the outcome back from the
 * engine. Layer commands act on the layer selected in the layers panel, so those tests add a layer
 * and refresh the panel first. The fixture's language_ switches the language of the messages
 * during a test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/image/ImageViewModel.h"
#include "shell/panels/LayerItemViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

class MainViewModelImageCommandsTest : public test::ToolsViewModelTest {
protected:
    // The alpha of the bottom layer at (x, y).
    static uint8_t AlphaAt(const EngineService& engine, int x, int y) {
        // The document is read afresh on each call, so after a rotation the row length is the new
        // width. The index holds for a layer whose pixels cover the whole canvas, four bytes each
        // with alpha last.
        const Document& document = engine.Engine().GetDocument();
        const Layer& layer = *document.Layers.front();
        return layer.Pixels[(static_cast<size_t>(y) * document.Width + x) * 4 + 3];
    }
};

TEST_F(MainViewModelImageCommandsTest, RotationsAndFlipsMoveTheWholeDocument) {
    struct Case {
        // A plain function instead of a command reference, because the test makes a new view model
        // for each case and has to fetch the command from that one.
        ICommand& (*Command)(MainViewModel&);
        int Width, Height;  // after, from 4 x 2
        int X, Y;           // where the painted top-left pixel lands
        const char* Status;
    };
    // For a W x H document, clockwise sends (x, y) to (H - 1 - y, x), so (0, 0) of 4 x 2 lands on
    // (1, 0). Counter-clockwise sends it to (y, W - 1 - x), which is (0, 3).
    const Case cases[] = {
        {[](MainViewModel& vm) -> ICommand& { return vm.Features().ImageFeature().RotateClockwiseCommand(); }, 2, 4, 1,
         0, "Rotated 90° CW"},
        {[](MainViewModel& vm) -> ICommand& { return vm.Features().ImageFeature().RotateCounterClockwiseCommand(); }, 2,
         4, 0, 3, "Rotated 90° CCW"},
        {[](MainViewModel& vm) -> ICommand& { return vm.Features().ImageFeature().Rotate180Command(); }, 4, 2, 3, 1,
         "Rotated 180°"},
        {[](MainViewModel& vm) -> ICommand& { return vm.Features().ImageFeature().FlipHorizontalCommand(); }, 4, 2, 3,
         0, "Flipped horizontal"},
        {[](MainViewModel& vm) -> ICommand& { return vm.Features().ImageFeature().FlipVerticalCommand(); }, 4, 2, 0, 1,
         "Flipped vertical"},
    };
    {
        auto vm = MakeViewModel();
        // Cleared first, so a message written by any of the commands would show.
        vm->SetStatusMessage("");
        for (const Case& c : cases) c.Command(*vm).Execute({});  // no document: nothing
        EXPECT_EQ(vm->StatusMessage(), "");
    }
    for (const Case& c : cases) {
        auto vm = MakeViewModel();
        auto engine = OpenDocument(*vm, 4, 2);
        Document& document = MutableEngine(engine).MutableDocument();
        Layer& bottom = *document.Layers.front();
        // Everything else is made transparent, so an alpha of 255 at (X, Y) can only be the one
        // painted pixel after its move.
        std::fill(bottom.Pixels.begin(), bottom.Pixels.end(), uint8_t{0});
        bottom.Pixels[3] = 255;
        // The bytes were written directly and not through a drawing call, so the layer is reported
        // as changed by hand before the command runs.
        document.MarkLayerPixelsChanged(bottom);
        c.Command(*vm).Execute({});
        EXPECT_EQ(engine->CanvasWidth(), static_cast<uint32_t>(c.Width)) << c.Status;
        EXPECT_EQ(engine->CanvasHeight(), static_cast<uint32_t>(c.Height)) << c.Status;
        EXPECT_EQ(AlphaAt(*engine, c.X, c.Y), 255) << c.Status;
        EXPECT_EQ(vm->StatusMessage(), c.Status);
        // The half turn and the flips keep the width at 4, so for them it is the alpha back at (0,
        // 0) that proves the undo.
        engine->Undo();
        EXPECT_EQ(engine->CanvasWidth(), 4u) << "one undo step: " << c.Status;
        EXPECT_EQ(AlphaAt(*engine, 0, 0), 255) << c.Status;
    }
}

TEST_F(MainViewModelImageCommandsTest, CropToSelectionTakesTheSelectionsBoundsOrSaysThereIsNone) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm, 40, 30);
    vm->Features().ImageFeature().CropToSelectionCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "No selection to crop");
    // A mask that exists but is all zero is treated like no mask: same message, canvas untouched.
    std::vector<uint8_t> mask(40 * 30, 0);
    engine->SetSelectionMask(mask);
    vm->Features().ImageFeature().CropToSelectionCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "No selection to crop") << "an empty selection";
    EXPECT_EQ(engine->CanvasWidth(), 40u);

    // A soft pixel counts as selected.
    for (int y = 5; y < 12; ++y)
        for (int x = 10; x < 30; ++x) mask[y * 40 + x] = 255;
    // The block covers x 10..29 and y 5..11, which alone would give 20 x 7. The faint pixel at (3,
    // 20) widens the bounds to x 3..29 and y 5..20, hence 27 x 16.
    mask[20 * 40 + 3] = 1;
    engine->SetSelectionMask(mask);
    vm->Features().ImageFeature().CropToSelectionCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Cropped to selection");
    EXPECT_EQ(engine->CanvasWidth(), 27u);
    EXPECT_EQ(engine->CanvasHeight(), 16u);

    // The same view model is used after the switch, so the message text has to be looked up when
    // the command runs.
    language_.Show("de");
    vm->Features().ImageFeature().RotateClockwiseCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Um 90° im Uhrzeigersinn gedreht");
}

TEST_F(MainViewModelImageCommandsTest, TheSelectedLayersTogglesActOnItAndSaySo) {
    auto vm = MakeViewModel();
    // Nothing is checked here; the call just has to return when no document is open.
    vm->Features().ImageFeature().ToggleSelectedLayerClippingMaskCommand().Execute({});  // no document
    auto engine = OpenDocument(*vm, 20, 10);
    vm->Features().LayersFeature().AddLayerCommand().Execute({});
    vm->Features().LayersFeature().RefreshLayers();
    ASSERT_NE(vm->Features().LayersFeature().SelectedLayer(), nullptr);
    // The id links the panel's item to the document's layer. The later checks look the layer up by
    // this id again and so do not depend on the object staying in place.
    const uint64_t id = vm->Features().LayersFeature().SelectedLayer()->Id();
    const Layer& layer = *engine->Engine().GetDocument().GetLayerById(id);

    vm->Features().ImageFeature().ToggleSelectedLayerClippingMaskCommand().Execute({});
    EXPECT_TRUE(layer.ClippingMask);
    EXPECT_EQ(vm->StatusMessage(), "Clipping mask enabled");
    vm->Features().ImageFeature().ToggleSelectedLayerClippingMaskCommand().Execute({});
    EXPECT_FALSE(layer.ClippingMask);
    EXPECT_EQ(vm->StatusMessage(), "Clipping mask disabled");

    vm->Features().ImageFeature().ToggleSelectedLayerLockTransparencyCommand().Execute({});
    // Tests the one bit, whatever other locks are set. After the second toggle no lock at all may
    // remain.
    EXPECT_EQ(layer.EffectiveLockFlags() & LayerLockFlags::Transparency, LayerLockFlags::Transparency);
    vm->Features().ImageFeature().ToggleSelectedLayerLockTransparencyCommand().Execute({});
    EXPECT_EQ(layer.EffectiveLockFlags(), LayerLockFlags::None);

    vm->Features().ImageFeature().ToggleSelectedLayerVisibleCommand().Execute({});
    EXPECT_FALSE(engine->Engine().GetDocument().GetLayerById(id)->Visible);
    vm->Features().ImageFeature().ToggleSelectedLayerVisibleCommand().Execute({});
    EXPECT_TRUE(engine->Engine().GetDocument().GetLayerById(id)->Visible);

    vm->Features().ImageFeature().ToggleSelectedLayerEffectsCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Layer effects enabled");

    // The label's command takes a label; without one it cannot run.
    EXPECT_FALSE(vm->Features().ImageFeature().SetLayerColorLabelCommand().CanExecute({}));
    // The label travels as the command's parameter. Both the document's layer and the panel's item
    // are checked, with no RefreshLayers in between, so the panel has to pick up the change by
    // itself.
    vm->Features().ImageFeature().SetLayerColorLabelCommand().Execute(LayerColorLabel::Violet);
    EXPECT_EQ(engine->Engine().GetDocument().GetLayerById(id)->ColorLabel, LayerColorLabel::Violet);
    EXPECT_EQ(vm->Features().LayersFeature().SelectedLayer()->ColorLabel(), LayerColorLabel::Violet);
    EXPECT_EQ(vm->StatusMessage(), "Color label: Violet");
    language_.Show("fr");
    // The label's name is translated along with the sentence around it. None has a message of its
    // own instead of a label name.
    vm->Features().ImageFeature().SetLayerColorLabelCommand().Execute(LayerColorLabel::Green);
    EXPECT_EQ(vm->StatusMessage(), "Étiquette de couleur : Vert");
    vm->Features().ImageFeature().SetLayerColorLabelCommand().Execute(LayerColorLabel::None);
    EXPECT_EQ(vm->StatusMessage(), "Étiquette de couleur retirée");

    // Like the colour label, the kind filter is passed as a parameter, and the command cannot run
    // without one.
    EXPECT_FALSE(vm->Features().LayersFeature().Filter().SetLayerKindFilterCommand().CanExecute({}));
    vm->Features().LayersFeature().Filter().SetLayerKindFilterCommand().Execute(LayerKindFilter::Group);
    EXPECT_EQ(vm->Features().LayersFeature().Filter().SelectedLayerKindFilter(), LayerKindFilter::Group);
}

TEST_F(MainViewModelImageCommandsTest, SelectPixelsFromTheLayerSelectsWhatItCovers) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm, 20, 10);
    vm->Features().LayersFeature().AddLayerCommand().Execute({});
    vm->Features().LayersFeature().RefreshLayers();
    MutableEngine(engine).Painting().DrawRect(2, 2, 6, 5, {255, 0, 0, 255}, true, 1);
    vm->Features().ImageFeature().SelectPixelsFromSelectedLayerCommand().Execute({});
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(engine->GetSelectionMask(), nullptr);
    const std::vector<uint8_t>& mask = *engine->GetSelectionMask();
    // The mask has one byte per pixel, row by row over a width of 20. (3, 3) lies inside the drawn
    // rectangle; (19, 9) is the last pixel of the canvas and lies outside it.
    EXPECT_EQ(mask[3 * 20 + 3], 255);
    EXPECT_EQ(mask[9 * 20 + 19], 0);
    EXPECT_EQ(vm->StatusMessage(), "Selection created from layer pixels");
}

}  // namespace
}  // namespace zamo
