/*
 * Drives the fill, clear, stroke, fade and transform-again commands through the view model, then
 * checks layer pixels, history length and status text. A document is opened in the engine service,
 * given a tab and announced as active, so that the commands have something to act on. Set-up such
 * as a selection mask, a paint lock or a fade record is written straight into the service or its
 * document. After such a change the tests call NotifyEditCommandStates where they go on to read
 * whether a fill, clear or stroke can run.
 */
#include "document/FadeOperation.h"
#include "engine/Engine.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/edit/EditCommandsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {
namespace {

// The inherited members (vm_, engines_, host_, language_) drive the commands. The helpers here go
// past the view model to the document, so that results are read from the layer itself.
class EditCommandsTest : public test::FileCommandsTest {
protected:
    // A 4 x 2 document of one transparent raster layer, active.
    EngineService& Open() {
        auto service = engines_.OpenEmpty(4, 2);
        auto tab = std::make_shared<DocumentViewModel>(service, std::nullopt);
        vm_->Tabs().AddOpenDocument(tab);
        vm_->Tabs().OnActiveDocumentChanged();
        // The local pointer ends here, so the reference is good only while another owner holds the
        // service; a test must not close the document and go on using it.
        return *service;
    }
    // Looks the layer up afresh at each call, so it follows a change of active layer. There must
    // be an active layer: the index is not checked, and a negative one would turn into a huge
    // size_t.
    static Layer& Active(EngineService& service) {
        Document& document = MutableEngine(service).MutableDocument();
        return *document.Layers[static_cast<size_t>(document.ActiveLayerIndex)];
    }
    // Takes coordinates of the layer, not of the canvas: OffsetX and OffsetY play no part. In a
    // layer 4 wide, (3, 1) starts at byte (1 * 4 + 3) * 4 = 28.
    static std::array<uint8_t, 4> Pixel(const Layer& layer, int x, int y) {
        const uint8_t* p = layer.Pixels.data() + (static_cast<size_t>(y) * layer.Width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(EditCommandsTest, FillAndClearFollowTheSelectionAndRefuseAPaintLockedLayer) {
    EngineService& service = Open();
    // The brush color packs alpha in the top byte, then red, green and blue, while the layer
    // stores R, G, B, A. So 0xFF102030 is read back as 10 20 30 FF.
    vm_->Features().ColorsFeature().SetBrushColor(0xFF102030u);
    ASSERT_TRUE(vm_->Features().EditFeature().FillSelectionCommand().CanExecute({}));
    vm_->Features().EditFeature().FillSelectionCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Filled layer with foreground color");
    // (3, 1) is the last pixel of the 4 x 2 layer, far from where a fill would start.
    EXPECT_EQ(Pixel(Active(service), 3, 1), (std::array<uint8_t, 4>{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_TRUE(vm_->Features().HistoryFeature().CanUndo());

    // With the left half selected, Clear empties only that half.
    std::vector<uint8_t> mask(8, 0);
    // One mask byte per pixel, row by row: indices 0 and 1 are x = 0 and 1 of the first row, 4 and
    // 5 the same columns of the second.
    mask[0] = mask[1] = mask[4] = mask[5] = 255;
    service.SetSelectionMask(mask);
    vm_->Features().EditFeature().ClearLayerCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Cleared selection");
    EXPECT_EQ(Pixel(Active(service), 0, 0)[3], 0);
    EXPECT_EQ(Pixel(Active(service), 3, 0)[3], 255);
    // Again, and filled twice: nothing changes, no step is recorded, and
    // the status says so rather than that it cleared or filled.
    const int32_t entries = service.HistoryLen();
    vm_->Features().EditFeature().ClearLayerCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Nothing to clear: the area is already empty");
    EXPECT_EQ(service.HistoryLen(), entries);
    vm_->Features().EditFeature().FillSelectionCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Filled selection with foreground color");
    vm_->Features().EditFeature().FillSelectionCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Nothing to fill: the area already has that color");
    // Of the three commands run since the count was taken, just the first fill changed pixels, so
    // one step was added.
    EXPECT_EQ(service.HistoryLen(), entries + 1);

    // A paint lock disables both entries, and a direct call says why.
    Active(service).LockFlags = LayerLockFlags::Paint;
    vm_->Features().EditFeature().NotifyEditCommandStates();
    EXPECT_FALSE(vm_->Features().EditFeature().FillSelectionCommand().CanExecute({}));
    EXPECT_FALSE(vm_->Features().EditFeature().ClearLayerCommand().CanExecute({}));
    // Plain auto makes a value of its own here; a reference would compare the layer with itself
    // and pass whatever the call did.
    const auto before = Active(service).Pixels;
    // Calling the method skips CanExecute, so the refusal has to come from a check inside
    // FillSelection.
    vm_->Features().EditFeature().FillSelection();
    EXPECT_EQ(vm_->StatusMessage(), "The active layer cannot be painted: it is locked or not a raster layer");
    EXPECT_EQ(Active(service).Pixels, before);
}

TEST_F(EditCommandsTest, StrokePaintsTheInnerEdgeOfTheSelectionOnly) {
    // The 4 x 2 canvas of Open has no room for a block with an inside and an unselected margin, so
    // its steps are repeated here on 6 x 5.
    auto service = engines_.OpenEmpty(6, 5);
    auto tab = std::make_shared<DocumentViewModel>(service, std::nullopt);
    vm_->Tabs().AddOpenDocument(tab);
    vm_->Tabs().OnActiveDocumentChanged();
    EXPECT_FALSE(vm_->Features().EditFeature().StrokeSelectionCommand().CanExecute({}));  // no selection yet
    // A 4 x 3 block from (1, 1): its one-pixel border is 10 pixels, its inside 2.
    std::vector<uint8_t> mask(30, 0);
    // The mask has 6 * 5 = 30 entries; the block runs from index 1 * 6 + 1 = 7 to 3 * 6 + 4 = 22.
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x) mask[static_cast<size_t>(y * 6 + x)] = 255;
    service->SetSelectionMask(mask);
    vm_->Features().EditFeature().NotifyEditCommandStates();
    ASSERT_TRUE(vm_->Features().EditFeature().StrokeSelectionCommand().CanExecute({}));
    vm_->Features().ColorsFeature().SetBrushColor(0xFF00FF00u);
    vm_->Features().EditFeature().StrokeSelectionCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Stroked selection border");
    const Layer& layer = Active(*service);
    std::string painted;
    for (int y = 0; y < 5; ++y) {
        // Anything but full alpha counts as unpainted, so a soft or half-transparent border would
        // fail as well.
        for (int x = 0; x < 6; ++x) painted += Pixel(layer, x, y)[3] == 255 ? '#' : '.';
        painted += '/';
    }
    // Rows are parted by '/'. The middle row shows the two inside pixels, x = 2 and 3, left empty,
    // and the outer ring shows that no paint fell outside the selection.
    EXPECT_EQ(painted, "....../.####./.#..#./.####./....../");
    EXPECT_EQ(Pixel(layer, 1, 1), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_TRUE(vm_->Features().HistoryFeature().CanUndo());
}

TEST_F(EditCommandsTest, FadeHeaderNamesTheLastEditWithoutItsFilterPrefix) {
    EngineService& service = Open();
    EXPECT_EQ(vm_->Features().EditFeature().FadeMenuHeader(), "Fade\u2026");
    EXPECT_FALSE(vm_->Features().EditFeature().CanFade());
    const Layer& layer = Active(service);
    // One buffer serves as both before and after: CanFade is expected to hold even when the two
    // are the same.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(layer.Pixels);
    struct Case {
        const char* Label;
        const char* Header;
    };
    // The prefix is matched without regard to case but needs the space after its colon: "FILTER:
    // Noise" loses it, "Filter:Blur" is kept whole.
    for (const Case& c :
         {Case{"Filter: Unsharp Mask", "Fade Unsharp Mask\u2026"}, Case{"FILTER: Noise", "Fade Noise\u2026"},
          Case{"Brush", "Fade Brush\u2026"}, Case{"Filter:Blur", "Fade Filter:Blur\u2026"}}) {
        FadeOperation fade;
        fade.LayerId = layer.Id;
        fade.Before = fade.After = bytes;
        fade.Description = c.Label;
        MutableEngine(service).MutableDocument().LastFadeOperation = fade;
        EXPECT_TRUE(vm_->Features().EditFeature().CanFade()) << c.Label;
        EXPECT_EQ(vm_->Features().EditFeature().FadeMenuHeader(), c.Header) << c.Label;
    }
    // The word and the edit's name are the user's language's, as the
    // dialog's title has them.
    language_.Show("de");
    // The last case of the loop above is still the recorded edit. Its label stays as it is while
    // the word before it changes.
    EXPECT_EQ(vm_->Features().EditFeature().FadeMenuHeader(), "Verblassen Filter:Blur\u2026");
    for (const Case& c : {Case{"Filter: Unsharp Mask", "Verblassen Unscharf maskieren\u2026"},
                          Case{"Filled Rectangle", "Verblassen Gef\u00FClltes Rechteck\u2026"}}) {
        FadeOperation fade;
        fade.LayerId = layer.Id;
        fade.Before = fade.After = bytes;
        fade.Description = c.Label;
        MutableEngine(service).MutableDocument().LastFadeOperation = fade;
        EXPECT_EQ(vm_->Features().EditFeature().FadeMenuHeader(), c.Header) << c.Label;
    }
    // The status texts compared below are the English ones.
    language_.Show("en");

    // The dialog goes through the file host; without a dialog host the
    // status says so, and a dialog closed without OK reports nothing.
    vm_->Context().SetFileCommandHost(&host_);
    host_.DialogHost = false;
    vm_->Features().EditFeature().OpenFadeDialogCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Fade needs a dialog host in this environment");
    EXPECT_EQ(host_.FadeDialogs, 0);
    host_.DialogHost = true;
    // Without this the message of the refused attempt would still stand, and the check for an
    // empty status would fail.
    vm_->SetStatusMessage("");
    vm_->Features().EditFeature().OpenFadeDialogCommand().Execute({});
    EXPECT_EQ(host_.FadeDialogs, 1);
    EXPECT_EQ(vm_->StatusMessage(), "");

    // Nothing fades beneath a transform shown and not applied: its Enter
    // put the pixels it began with back over the fade, which was lost.
    ToolSettingsViewModel& tools = vm_->Features().ToolSettingsFeature();
    tools.SetIsTransformSessionActive(true);
    EXPECT_FALSE(vm_->Features().EditFeature().CanFade());
    EXPECT_FALSE(vm_->Features().EditFeature().OpenFadeDialogCommand().CanExecute({}));
    // Executing the command although CanExecute is false must open nothing, so the dialog count
    // stays at 1.
    vm_->Features().EditFeature().OpenFadeDialogCommand().Execute({});
    EXPECT_EQ(host_.FadeDialogs, 1);
    tools.SetIsTransformSessionActive(false);
    // The recorded edit outlasts the session: fading is possible again without a new edit.
    EXPECT_TRUE(vm_->Features().EditFeature().OpenFadeDialogCommand().CanExecute({}));
}

TEST_F(EditCommandsTest, TransformAgainRepeatsTheLastTransformAndStepAndRepeatOnACopy) {
    EngineService& service = Open();
    vm_->Features().ColorsFeature().SetBrushColor(0xFFFF0000u);
    vm_->Features().EditFeature().FillSelection();
    EXPECT_FALSE(vm_->Features().EditFeature().TransformAgainCommand().CanExecute({}));
    FreeTransformParams tiny;
    // Differs from 1 by 0.00005, half the threshold, so it counts as no transform.
    tiny.ScaleX = 1.00005f;
    vm_->Features().EditFeature().SetLastFreeTransform(tiny);
    EXPECT_FALSE(vm_->Features().EditFeature().TransformAgainCommand().CanExecute({}));  // no effect above 0.0001

    FreeTransformParams shift;
    shift.TranslateX = 2;
    // This just remembers the transform. The layer stays put until the command runs, which is why
    // its offset is then 2 and not 4.
    vm_->Features().EditFeature().SetLastFreeTransform(shift);
    ASSERT_TRUE(vm_->Features().EditFeature().TransformAgainCommand().CanExecute({}));
    vm_->Features().ToolSettingsFeature().SetIsTransformSessionActive(true);
    EXPECT_FALSE(vm_->Features().EditFeature().TransformAgainCommand().CanExecute({}));
    vm_->Features().ToolSettingsFeature().SetIsTransformSessionActive(false);
    vm_->Features().EditFeature().TransformAgainCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Applied Transform Again (Ctrl+Shift+T)");
    EXPECT_EQ(Active(service).OffsetX, 2);

    const size_t layers = service.Engine().GetDocument().Layers.size();
    vm_->Features().EditFeature().StepAndRepeatCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Applied Step and Repeat (Ctrl+Alt+Shift+T)");
    ASSERT_EQ(service.Engine().GetDocument().Layers.size(), layers + 1);
    // Active() now finds the copy: the 2 it took over from the original plus the repeated 2.
    EXPECT_EQ(Active(service).OffsetX, 4);
    // One step back takes the copy away with its move.
    service.Undo();
    EXPECT_EQ(service.Engine().GetDocument().Layers.size(), layers);
    // The original is active again and keeps the move of Transform Again, which is a step of its
    // own.
    EXPECT_EQ(Active(service).OffsetX, 2);
}

}  // namespace
}  // namespace zamo
