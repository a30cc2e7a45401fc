/*
 * Checks the settings dialog of adjustment layers at two levels. The first tests build a model
 * with no service behind it and check how control values turn into an Adjustment and back,
 * including clamping, paging and gradient tables. The fixture tests open the dialog through the
 * view model's commands on a real document, where a scripted answer plays the user while the
 * command runs. Those compare composite pixels, layer settings and history position before, during
 * and after the dialog.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/EngineLayerList.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/filters/AdjustmentLayerDialogModel.h"
#include "shell/filters/AdjustmentLayerDialogs.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// The control of the key; fails the test when there is none.
size_t Control(const AdjustmentLayerDialogModel& model, const std::string& key) {
    const std::vector<AdjustmentControl>& controls = model.Controls();
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].Key == key) return i;
    // ADD_FAILURE is used because an ASSERT cannot leave a function that returns a value. The test
    // goes on with index 0, so a wrong key also moves the first control, and later mismatches in
    // the same case may be mere consequences.
    ADD_FAILURE() << "no control " << key;
    return 0;
}

// Keeps just the sliders, in control order. Swatches, switches and page choices are skipped, so
// the expected lists hold no entry for them.
std::vector<double> SliderValues(const AdjustmentLayerDialogModel& model) {
    std::vector<double> values;
    for (size_t i = 0; i < model.Controls().size(); ++i)
        if (model.Controls()[i].Kind == AdjustmentControlKind::Slider) values.push_back(model.Value(i));
    return values;
}

// The null service leaves the model with nothing but its settings to change. FormFor's result is
// dereferenced without a check, so the kind must have a form; Curves has none and must not be
// passed here.
AdjustmentLayerDialogModel Unattached(const Adjustment& own) {
    return AdjustmentLayerDialogModel(nullptr, 1, own, *AdjustmentLayerControls::FormFor(own.Kind));
}

// Each kind's controls open at the layer's own settings, on the scale the
// layer keeps them; the values they are moved to, in order, become those
// settings, the others of the layer kept as they were. A page choice turns
// the sliders to another row, a switch may change a slider's range.
TEST(AdjustmentLayerDialogsTest, ControlsOpenAtTheLayersSettingsAndGiveThemBack) {
    // Own edits a neutral adjustment before the model opens, and Opened is what the sliders must
    // then read. Moves are applied in order, after which Shown is what the sliders read. Expected
    // edits a copy of the opening settings, so a field it leaves out must come through unchanged.
    struct Case {
        const char* Name;
        AdjustmentKind Kind;
        std::function<void(Adjustment&)> Own;
        std::vector<double> Opened;
        std::vector<std::pair<std::string, double>> Moves;
        std::vector<double> Shown;
        std::function<void(Adjustment&)> Expected;
    };
    const std::vector<Case> cases{
        {"hue/saturation",
         AdjustmentKind::HueSaturation,
         [](Adjustment& a) {
             // Lightness is left alone, so the third slider opens at the neutral 0.
             a.Hue = -20;
             a.Saturation = 35;
         },
         {-20, 35, 0},
         {{"hue", 170}, {"saturation", -100}, {"lightness", 42}},
         {170, -100, 42},
         [](Adjustment& a) {
             a.Hue = 170;
             a.Saturation = -100;
             a.Lightness = 42;
         }},
        {"colorize: the sliders set the colour, on its ranges",
         AdjustmentKind::HueSaturation,
         [](Adjustment& a) {
             // With Colorize on, the hue slider must open at 200 from ColorizeHue and not at this
             // 10. The two hues are separate settings, and the 10 is there to show which one is
             // read.
             a.Hue = 10;
             a.Colorize = true;
             a.ColorizeHue = 200;
             a.ColorizeSaturation = 25;
         },
         {200, 25, 0},
         {{"hue", 300}, {"saturation", 150}, {"colorize", 0}, {"hue", -30}},
         {-30, 0, 0},
         [](Adjustment& a) {
             // Hue 300 arrives while Colorize is on and lands here; saturation 150 stops at 100.
             // After the switch goes off, the same hue slider writes Hue instead, so -30 leaves
             // this 300 in place.
             a.ColorizeHue = 300;
             a.ColorizeSaturation = 100;
             a.Colorize = false;
             a.Hue = -30;
         }},
        {"brightness/contrast: legacy reaches -100",
         AdjustmentKind::BrightnessContrast,
         [](Adjustment& a) { a.Brightness = 140; },
         {140, 0},
         {{"brightness", -200}, {"contrast", -100}, {"legacy", 1}, {"contrast", -100}},
         {-150, -100},
         [](Adjustment& a) {
             // The -200 sent to the slider stops at -150. Contrast is sent -100 both before and
             // after legacy is switched on, and just the end value is checked.
             a.Brightness = -150;
             a.UseLegacy = true;
             a.Contrast = -100;
         }},
        {"vibrance",
         AdjustmentKind::Vibrance,
         [](Adjustment& a) { a.VibranceSaturation = 10; },
         {0, 10},
         {{"vibrance", 60}, {"saturation", -5}},
         {60, -5},
         [](Adjustment& a) {
             // This kind has a saturation setting of its own: its "saturation" slider writes
             // VibranceSaturation and leaves Saturation alone.
             a.Vibrance = 60;
             a.VibranceSaturation = -5;
         }},
        {"black & white with its tint",
         AdjustmentKind::BlackWhite,
         [](Adjustment& a) { a.UseTint = true; },
         {40, 60, 40, 60, 20, 80},
         {{"Reds", -250}, {"Magentas", 300}, {"tint_color", 0x102030}, {"tint", 0}},
         {-200, 60, 40, 60, 20, 300},
         [](Adjustment& a) {
             // Reds asked for -250 stops at -200, while 300 is still within range for Magentas.
             // The four weights between are the neutral ones.
             a.BlackWhiteWeights = {-200, 60, 40, 60, 20, 300};
             // The swatch value 0x102030 splits into red 0x10, green 0x20 and blue 0x30. Switching
             // the tint off afterwards must not drop the colour.
             a.TintColor = {0x10, 0x20, 0x30};
             a.UseTint = false;
         }},
        {"color balance",
         AdjustmentKind::ColorBalance,
         [](Adjustment& a) {
             // The nine sliders run shadows, midtones, highlights with three each, so these values
             // must open as the fourth to sixth.
             a.MidtonesBalance = {5, -6, 7};
             a.PreserveLuminosity = true;
         },
         {0, 0, 0, 5, -6, 7, 0, 0, 0},
         {{"Shadows: Cyan – Red", 1}, {"Highlights: Yellow – Blue", -100}, {"preserve_luminosity", 0}},
         {1, 0, 0, 5, -6, 7, 0, 0, -100},
         [](Adjustment& a) {
             // One move in the first group and one in the last show that each slider writes its
             // own component; the midtones in between stay at 5, -6, 7.
             a.ShadowsBalance = {1, 0, 0};
             a.HighlightsBalance = {0, 0, -100};
             a.PreserveLuminosity = false;
         }},
        {"photo filter: the swatch and the sliders set one colour",
         AdjustmentKind::PhotoFilter,
         [](Adjustment& a) {
             a.Density = 25;
             // Just two components are stored on purpose. The sliders must open at 236, 138, 255,
             // so a missing third component reads as 255.
             a.FilterColor = std::vector<uint8_t>{236, 138};
         },
         {25, 236, 138, 255},
         {{"density", 80}, {"filter_color", 0x005AC8}, {"Green", 100}, {"preserve_luminosity", 0}},
         {80, 0, 100, 200},
         [](Adjustment& a) {
             a.Density = 80;
             // The swatch sets 0x00, 0x5A, 0xC8, which is 0, 90, 200. The Green slider then
             // replaces the 90 with 100, and the settings now hold all three components.
             a.FilterColor = std::vector<uint8_t>{0, 100, 200};
             a.PreserveLuminosity = false;
         }},
        {"channel mixer: the output channel's row, then the grey row",
         AdjustmentKind::ChannelMixer,
         [](Adjustment& a) {
             // Row 1 is changed but the dialog opens on row 0, so the sliders must first read 100,
             // 0, 0, 0 and show none of these numbers.
             a.MixerRows[1] = {10, 80, 10, 5};
         },
         {100, 0, 0, 0},
         {{"output", 1}, {"Red", 20}, {"Constant", -250}, {"monochrome", 1}, {"Red", 50}},
         {50, 40, 20, 0},
         [](Adjustment& a) {
             // After output 1 is chosen, Red goes from 10 to 20 and Constant -250 stops at -200.
             // The 80 and 10 between them are the layer's own.
             a.MixerRows[1] = {20, 80, 10, -200};
             a.Monochrome = true;
             // Once monochrome is on, Red writes the grey row, so the same key that set 20 in row
             // 1 now sets 50 here. The 40, 20 and 0 are the neutral grey row's.
             a.MixerGrayRow = {50, 40, 20, 0};
         }},
        {"selective colour: the colour range's inks and the method",
         AdjustmentKind::SelectiveColor,
         [](Adjustment& a) {
             // Row 7 starts with a Cyan of 5, so that moving Black alone can be seen to keep the
             // other inks of the row.
             a.SelectiveInks[7] = {5, 0, 0, -10};
         },
         {0, 0, 0, 0},
         {{"colors", 7}, {"Black", 30}, {"colors", 8}, {"Cyan", -150}, {"method", 1}, {"colors", 9}},
         {-100, 0, 0, 0},
         [](Adjustment& a) {
             a.SelectiveInks[7] = {5, 0, 0, 30};
             // Cyan -150 stops at -100. The last move asks for colour range 9, yet the sliders
             // still show this row's -100, 0, 0, 0, so an index beyond 8 does not turn the page.
             a.SelectiveInks[8] = {-100, 0, 0, 0};
             a.SelectiveAbsolute = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Adjustment own = EngineLayerList::NeutralAdjustment(c.Kind);
        c.Own(own);
        AdjustmentLayerDialogModel model = Unattached(own);
        EXPECT_EQ(SliderValues(model), c.Opened);
        for (const auto& [key, value] : c.Moves) model.SetValue(Control(model, key), value);
        EXPECT_EQ(SliderValues(model), c.Shown);
        // Starts from the layer's opening settings and not from neutral ones, so the comparison
        // also catches a move that resets a field no control touched.
        Adjustment expected = own;
        c.Expected(expected);
        EXPECT_EQ(model.Settings(), expected);
    }
}

// Which controls may be used follows the settings: a monochrome mixer has
// no output channel to choose, a black & white layer's tint colour needs the
// tint. A setting kept finer than its slider stays until the slider moves.
TEST(AdjustmentLayerDialogsTest, ControlsFollowTheSettingsTheyDependOn) {
    Adjustment mixer = EngineLayerList::NeutralAdjustment(AdjustmentKind::ChannelMixer);
    AdjustmentLayerDialogModel mixing = Unattached(mixer);
    // The index is looked up once and used again after the monochrome switch, which relies on the
    // control keeping its place.
    const size_t output = Control(mixing, "output");
    EXPECT_TRUE(mixing.IsEnabled(output));
    mixing.SetValue(Control(mixing, "monochrome"), 1);
    EXPECT_FALSE(mixing.IsEnabled(output));

    AdjustmentLayerDialogModel grey = Unattached(EngineLayerList::NeutralAdjustment(AdjustmentKind::BlackWhite));
    const size_t tint = Control(grey, "tint_color");
    EXPECT_FALSE(grey.IsEnabled(tint));
    // The colour can be read while the control is disabled. Color gives alpha in the top byte,
    // here fully opaque, then red, green and blue.
    EXPECT_EQ(grey.Color(tint), 0xFFE1D3B3u);
    grey.SetValue(Control(grey, "tint"), 1);
    EXPECT_TRUE(grey.IsEnabled(tint));

    Adjustment imported = EngineLayerList::NeutralAdjustment(AdjustmentKind::BrightnessContrast);
    imported.Brightness = 12.4f;
    AdjustmentLayerDialogModel fine = Unattached(imported);
    const size_t brightness = Control(fine, "brightness");
    EXPECT_EQ(fine.ValueText(brightness), "12");
    // The slider already shows 12 for the stored 12.4, so setting 12 counts as no move and the
    // fraction survives. Setting 13 is a real move and stores exactly 13.
    fine.SetValue(brightness, 12);
    EXPECT_EQ(fine.Settings(), imported);
    fine.SetValue(brightness, 13);
    EXPECT_EQ(fine.Settings().Brightness, 13);

    // Curves has its own dialog.
    EXPECT_FALSE(AdjustmentLayerControls::FormFor(AdjustmentKind::Curves));
    // Here the ids of the filter menu lead to the kind of layer; the ids are the same strings the
    // new-layer command takes below.
    EXPECT_EQ(AdjustmentLayerDialogs::KindOfFilterId("channel_mixer"), AdjustmentKind::ChannelMixer);
    EXPECT_EQ(AdjustmentLayerDialogs::KindOfFilterId("selective_color"), AdjustmentKind::SelectiveColor);
}

// A gradient map's ends are its swatches. A map read with more colours
// keeps them: untouched it stays byte for byte, an end moved moves the map
// towards it in proportion, and moved back it is the layer's own again.
TEST(AdjustmentLayerDialogsTest, AGradientMapOfMoreColoursKeepsThemWhenAnEndMoves) {
    Adjustment map = EngineLayerList::NeutralAdjustment(AdjustmentKind::GradientMap);
    // Black to red at the middle to white.
    for (size_t i = 0; i < 256; ++i) {
        // Red climbs in steps of two and is full from entry 128 on: entry 127 holds 254, entry 128
        // holds 255.
        const uint8_t up = static_cast<uint8_t>(i < 128 ? i * 2 : 255);
        // Green and blue stay 0 through entry 127 and then climb from 1 at entry 128 to 255 at
        // entry 255, so the last entry is pure white.
        const uint8_t late = static_cast<uint8_t>(i < 128 ? 0 : (i - 128) * 2 + 1);
        (*map.LutR)[i] = up;
        (*map.LutG)[i] = (*map.LutB)[i] = late;
    }
    AdjustmentLayerDialogModel model = Unattached(map);
    const size_t shadows = Control(model, "shadows"), highlights = Control(model, "highlights");
    EXPECT_EQ(model.Color(shadows), 0xFF000000u);
    EXPECT_EQ(model.Color(highlights), 0xFFFFFFFFu);
    // Entry 127 is red 254 with no green or blue, hence 0xFE0000. These colours carry no alpha
    // byte, unlike those from Color.
    EXPECT_EQ(model.GradientColors()[127], 0xFE0000u) << "the middle colour is shown";
    // Giving an end the colour it already has must not rebuild the table as a plain two-colour
    // ramp, which would lose the red middle.
    model.SetColor(shadows, 0xFF000000u);
    EXPECT_EQ(model.Settings(), map);

    model.SetColor(highlights, 0xFF0000FFu);
    const Adjustment& moved = model.Settings();
    EXPECT_EQ(model.Color(highlights), 0xFF0000FFu);
    EXPECT_EQ(model.Color(shadows), 0xFF000000u);
    // The light end's red falls by 255, from 255 to 0. Entry 127 takes 127/255 of that fall, about
    // 127, so 254 becomes 127. Blue is 255 at both the old and the new end, so it does not shift.
    EXPECT_EQ((*moved.LutR)[127], 127) << "red, half way to the new end's none";
    EXPECT_EQ((*moved.LutB)[127], 0);
    EXPECT_EQ((*moved.LutR)[0], 0);
    // Getting the exact map back needs the shift to be reckoned from the layer's own table.
    // Starting from the moved one would keep its rounding and the values cut off at 0.
    model.SetColor(highlights, 0xFFFFFFFFu);
    EXPECT_EQ(model.Settings(), map);

    // A two-colour map stays the ramp of its ends.
    Adjustment ramp = EngineLayerList::NeutralAdjustment(AdjustmentKind::GradientMap);
    const Adjustment warm = AdjustmentLayerControls::WithGradientEnds(ramp, 0x204060, 0xF0E010);
    for (size_t i = 0; i < 256; ++i) {
        // Linear mix of the two ends by table position. For red at entry 51 it is (32 * 204 + 240
        // * 51) / 255 = 73.6, rounded to 74; the check allows a difference of 1 for rounding.
        const auto expected = [i](uint32_t dark, uint32_t light) {
            return static_cast<uint8_t>(std::nearbyint((dark * (255.0 - i) + light * static_cast<double>(i)) / 255));
        };
        EXPECT_NEAR((*warm.LutR)[i], expected(0x20, 0xF0), 1) << i;
        EXPECT_NEAR((*warm.LutB)[i], expected(0x60, 0x10), 1) << i;
    }
}

// A 16 x 8 document of a dark and a light half under a new adjustment layer
// from Layer > New Adjustment Layer, whose dialog opens at once.
class AdjustmentLayerEditTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        vm_ = MakeViewModel();
        // The host must be in place before a command asks for a dialog, since the tests answer
        // through dialogs_.
        vm_->Context().SetApplicationDialogHost(&dialogs_);
        service_ = OpenDocument(*vm_, 16, 8);
        Layer& layer = *MutableEngine(service_).MutableDocument().ActiveLayerRef();
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x)
                layer.SetPixel(x, y, x < 8 ? Rgba{30, 60, 90, 255} : Rgba{220, 200, 180, 255});
        // The pixels were written straight into the layer, so the change has to be marked and the
        // composite refreshed by hand. Otherwise the first CompositePixels a test reads might not
        // show the two halves.
        layer.MarkContentChanged();
        service_->RefreshComposite();
    }
    // Takes the raw pointer to dialogs_ out of the context before the fixture's members are
    // destroyed.
    void TearDown() override { vm_->Context().SetApplicationDialogHost(nullptr); }
    FiltersViewModel& Filters() { return vm_->Features().FiltersFeature(); }
    // Dereferences the active layer's adjustment without a check, so it may be called only while
    // an adjustment layer is active.
    const Adjustment& Active() { return *service_->Document().ActiveLayerRef()->Adjustment; }

    // Declared before vm_, so it is destroyed after it; the view model's context holds a pointer
    // to this object during the test.
    test::ScriptedApplicationDialogs dialogs_;
    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> service_;
};

// For every kind the dialog opens at the layer's settings; a change shows
// on the canvas at once, Cancel gives the layer and the canvas back as they
// were with no entry, and Apply records the settings as one entry named
// after the dialog, which undo takes back.
TEST_F(AdjustmentLayerEditTest, EveryKindPreviewsAppliesAsOneEntryAndCancels) {
    // Value is what SetValue receives: a slider position, or 0xRRGGBB for the two swatch keys.
    // Title is the text expected after "Applied: " in the status message.
    const struct {
        const char* FilterId;
        const char* Key;
        double Value;
        const char* Title;
    } cases[] = {
        {"hue_saturation", "hue", 90, "Hue / Saturation"},
        {"brightness_contrast", "brightness", 80, "Brightness / Contrast"},
        {"vibrance", "saturation", -80, "Vibrance"},
        {"black_and_white", "Reds", 250, "Black & White"},
        {"color_balance", "Shadows: Cyan – Red", 60, "Color Balance"},
        {"photo_filter", "filter_color", 0x0000FF, "Photo Filter"},
        {"gradient_map", "shadows", 0xFF0000, "Gradient Map"},
        {"channel_mixer", "Green", 100, "Channel Mixer"},
        {"selective_color", "Cyan", 80, "Selective Color"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FilterId);
        // Read anew for each kind. The two undos at the end of the round return to it, so each
        // kind starts from the same picture.
        const int32_t before = service_->HistoryCurrent();
        std::vector<uint8_t> opened, previewed;
        // Makes the same move in both dialogs of a round and keeps the canvas from just before and
        // just after it. The buffers live outside the lambda because they are compared once the
        // dialog has closed.
        const auto change = [&](AdjustmentLayerDialogModel& model) {
            opened = service_->CompositePixels();
            size_t index = Control(model, c.Key);
            // Turns to colour range 7 before moving Cyan. The slider's index was taken before
            // that, so it must stay valid when the page turns.
            if (std::string(c.FilterId) == "selective_color") model.SetValue(Control(model, "colors"), 7);
            model.SetValue(index, c.Value);
            previewed = service_->CompositePixels();
        };
        // Runs inside Execute below, while the dialog counts as open. Active() is therefore the
        // layer the command has just added.
        dialogs_.AdjustmentLayerAnswer = [&](AdjustmentLayerDialogModel& model) {
            EXPECT_EQ(model.Settings(), Active()) << "opens at the layer's settings";
            change(model);
            EXPECT_NE(previewed, opened) << "the canvas follows";
            model.Cancel();
        };
        Filters().NewAdjustmentLayerCommand().Execute(std::string(c.FilterId));
        // Without this, a command that opened no dialog would skip the checks inside the answer,
        // and nothing would report it.
        ASSERT_NE(dialogs_.AdjustmentLayer, nullptr);
        // A copy, so that it still holds the settings from before the second dialog when the undo
        // is checked.
        const Adjustment made = Active();
        // Cancel takes back the settings but not the layer, so the entry that added the layer is
        // the one left.
        EXPECT_EQ(service_->HistoryCurrent(), before + 1) << "the new layer only";
        EXPECT_EQ(service_->CompositePixels(), opened);

        Adjustment chosen;
        dialogs_.AdjustmentLayerAnswer = [&](AdjustmentLayerDialogModel& model) {
            EXPECT_EQ(model.Settings(), made);
            change(model);
            // Copied before Apply, so the layer can be compared with what the user last saw in the
            // dialog.
            chosen = model.Settings();
            model.Apply();
        };
        Filters().EditAdjustmentLayerCommand().Execute({});
        EXPECT_EQ(service_->HistoryCurrent(), before + 2);
        EXPECT_EQ(Active(), chosen);
        // Guards the checks around it: if the move had changed nothing, the equalities would hold
        // without proving that Apply works.
        EXPECT_NE(chosen, made);
        EXPECT_EQ(service_->CompositePixels(), previewed);
        EXPECT_EQ(vm_->StatusMessage(), std::string("Applied: ") + c.Title);
        // The first undo takes back the applied settings, and the second one below takes back the
        // layer itself.
        service_->Undo();
        EXPECT_EQ(Active(), made);
        EXPECT_EQ(service_->CompositePixels(), opened);
        service_->Undo();
        // Fatal because a history left shifted here would make the results of the following kinds
        // meaningless.
        ASSERT_EQ(service_->HistoryCurrent(), before);
    }
}

// Apply with the settings as they opened records nothing, and a window
// closed without a button gives the layer its settings back.
TEST_F(AdjustmentLayerEditTest, UnchangedOrClosedLeavesTheLayerAndHistoryAsTheyWere) {
    dialogs_.AdjustmentLayerAnswer = [](AdjustmentLayerDialogModel& model) { model.Apply(); };
    Filters().NewAdjustmentLayerCommand().Execute(std::string("channel_mixer"));
    // Read after the first dialog, so the count includes the entry that added the layer and any
    // further entry stands out.
    const int32_t entries = service_->HistoryLen();
    const std::vector<uint8_t> own = service_->CompositePixels();
    dialogs_.AdjustmentLayerAnswer = [](AdjustmentLayerDialogModel& model) {
        // Blue goes to 50 and back to its opening 0. Apply must judge by the final settings and
        // not by whether a control was moved.
        model.SetValue(Control(model, "Blue"), 50);
        model.SetValue(Control(model, "Blue"), 0);
        model.Apply();
    };
    Filters().EditAdjustmentLayerCommand().Execute({});
    EXPECT_EQ(service_->HistoryLen(), entries);
    // Returns with neither Apply nor Cancel called, which stands for closing the window. The
    // previewed 50 must be undone all the same.
    dialogs_.AdjustmentLayerAnswer = [](AdjustmentLayerDialogModel& model) {
        model.SetValue(Control(model, "Blue"), 50);
    };
    Filters().EditAdjustmentLayerCommand().Execute({});
    EXPECT_EQ(service_->HistoryLen(), entries);
    EXPECT_EQ(service_->CompositePixels(), own);
    EXPECT_EQ(Active(), EngineLayerList::NeutralAdjustment(AdjustmentKind::ChannelMixer));
}

}  // namespace
}  // namespace zamo
