/*
 * Drives the colour panel's view model and checks that its views of one foreground colour agree:
 * packed ARGB, HSL sliders, RGB channels, alpha percent and hex text. An edit to one of them must
 * update the others and, with a document open, the engine's current colour. The sliders hold
 * rounded or typed values, so the tests also guard against a colour being rebuilt from them when
 * another part changed. Later tests cover swapping, presets, the panel's tabs and what a new view
 * model reads back from the shared store.
 */
#include "shell/color/ColorsViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

using MainViewModelColorsTest = test::ToolsViewModelTest;

TEST_F(MainViewModelColorsTest, TheForegroundShowsAsHslAlphaHexAndChannels) {
    struct Case {
        uint32_t color;
        double hue, sat, lum, alpha;
        const char* hex;
    };
    // Values are shown to one decimal. For 0x80FF8040 the hue is 60 x (128 - 64) / (255 - 64) =
    // 20.1, the lightness (255 + 64) / 2 / 255 = 62.5 percent and the alpha 128 / 255 = 50.2
    // percent.
    const Case cases[] = {
        {0xFFFF0000u, 0, 100, 50, 100, "FF0000"},
        {0xFF0000FFu, 240, 100, 50, 100, "0000FF"},
        {0xFF808080u, 0, 0, 50.2, 100, "808080"},
        {0x80FF8040u, 20.1, 100, 62.5, 50.2, "FF8040"},
    };
    auto vm = MakeViewModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        vm->Features().ColorsFeature().SetBrushColor(c.color);
        EXPECT_EQ(vm->Features().ColorsFeature().ColorHue(), c.hue);
        EXPECT_EQ(vm->Features().ColorsFeature().ColorSat(), c.sat);
        EXPECT_EQ(vm->Features().ColorsFeature().ColorLum(), c.lum);
        EXPECT_EQ(vm->Features().ColorsFeature().ColorAlpha(), c.alpha);
        EXPECT_EQ(vm->Features().ColorsFeature().HexCode(), c.hex) << "six digits, also when translucent";
        EXPECT_EQ(vm->Features().ColorsFeature().ColorRed(), (c.color >> 16) & 0xFF);
        EXPECT_EQ(vm->Features().ColorsFeature().ColorBlue(), c.color & 0xFF);
    }
}

TEST_F(MainViewModelColorsTest, HueWrapsAndAlphaPercentRoundTrips) {
    // Hue is taken modulo 360, so -30 equals 330, and 720 is plain red.
    EXPECT_EQ(ColorsViewModel::HslToColor(-30, 100, 50, 255), ColorsViewModel::HslToColor(330, 100, 50, 255));
    EXPECT_EQ(ColorsViewModel::HslToColor(720, 100, 50, 255), 0xFFFF0000u);
    // 50 percent is 127.5 and becomes 127. The displayed 50.2 percent is 128.01 and leads back to
    // 128, so a byte shown with one decimal survives being entered again.
    EXPECT_EQ(ColorsViewModel::PercentToAlphaByte(50), 127);
    EXPECT_EQ(ColorsViewModel::PercentToAlphaByte(50.2), 128);
    // NaN compares false with both limits, so an ordinary clamp would let it through; it has to
    // come out as 0.
    EXPECT_EQ(ColorsViewModel::PercentToAlphaByte(std::nan("")), 0);
    EXPECT_EQ(ColorsViewModel::PercentToAlphaByte(400), 255);

    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    // The three sliders are set one after another, and the colour is checked once they together
    // describe pure green.
    vm->Features().ColorsFeature().SetColorHue(120);
    vm->Features().ColorsFeature().SetColorSat(100);
    vm->Features().ColorsFeature().SetColorLum(50);
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0xFF00FF00u);
    EXPECT_EQ(vm->Features().ColorsFeature().HexCode(), "00FF00");
    EXPECT_EQ(engine->CurrentColor(), (Rgba{0, 255, 0, 255}));
    vm->Features().ColorsFeature().SetColorAlpha(50);
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor() >> 24, 127u);
    // The stored byte 127 would read back as 49.8 percent; the slider must not jump to that while
    // the user is setting 50.
    EXPECT_EQ(vm->Features().ColorsFeature().ColorAlpha(), 50.0) << "the typed value stays";
    EXPECT_EQ(vm->Features().ColorsFeature().ColorHue(), 120.0);
}

TEST_F(MainViewModelColorsTest, TheAlphaSliderKeepsTheColourOfTheDefaultForeground) {
    // The default sliders (hue 32, saturation 85, lightness 33) round the
    // default colour #99580D; a change of alpha alone must not repaint it
    // as their colour (#9C590D).
    auto vm = MakeViewModel();
    const uint32_t rgb = vm->Features().ColorsFeature().BrushColor() & 0xFFFFFFu;
    ASSERT_EQ(rgb, 0x99580Du);
    vm->Features().ColorsFeature().SetColorAlpha(50);
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0x7F000000u | rgb);
    EXPECT_EQ(vm->Features().ColorsFeature().HexCode(), "99580D");
    EXPECT_EQ(vm->Features().ColorsFeature().ColorRed(), 0x99);
    // Going back to full alpha must return the exact starting colour, which shows that the earlier
    // change lost nothing of the RGB part.
    vm->Features().ColorsFeature().SetColorAlpha(100);
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0xFF000000u | rgb);
}

TEST_F(MainViewModelColorsTest, ChannelsAreRoundedAndRewritten) {
    auto vm = MakeViewModel();
    // The slider is rewritten to the value really stored: 12.5 reads back as 12, and 300 is held
    // at 255. The hex text then starts with 0C and FF.
    vm->Features().ColorsFeature().SetColorRed(12.5);
    EXPECT_EQ(vm->Features().ColorsFeature().ColorRed(), 12.0);
    EXPECT_EQ((vm->Features().ColorsFeature().BrushColor() >> 16) & 0xFF, 12u);
    vm->Features().ColorsFeature().SetColorGreen(300);
    EXPECT_EQ(vm->Features().ColorsFeature().ColorGreen(), 255.0);
    EXPECT_EQ((vm->Features().ColorsFeature().BrushColor() >> 8) & 0xFF, 255u);
    EXPECT_EQ(vm->Features().ColorsFeature().HexCode().substr(0, 4), "0CFF");
}

TEST_F(MainViewModelColorsTest, HexTextOfSixOrEightDigitsSetsTheColour) {
    auto vm = MakeViewModel();
    // A half-transparent start makes the kept alpha visible, since six digits carry none. The text
    // also has a leading blank, a hash and lower-case digits, which are accepted.
    vm->Features().ColorsFeature().SetBrushColor(0x80000000u);
    vm->Features().ColorsFeature().SetHexCode(" #ff8040");
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0x80FF8040u) << "the alpha is kept";
    // Colour and alpha arrive as one change: no step with the new alpha on
    // the old colour reaches the view or the engine.
    auto engine = OpenDocument(*vm);
    // Declared before the subscription so that it is destroyed after it; the handler writes to
    // this vector by reference.
    std::vector<uint32_t> shown;
    const ScopedSubscription watch(vm->PropertyChanged, [&](std::string_view name) {
        if (name == "BrushColor") shown.push_back(vm->Features().ColorsFeature().BrushColor());
    });
    // Eight digits are read as alpha, red, green, blue: 40 is the alpha, and 64 / 255 shows as
    // 25.1 percent.
    vm->Features().ColorsFeature().SetHexCode("40102030");
    EXPECT_EQ(shown, std::vector<uint32_t>{0x40102030u});
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0x40102030u);
    EXPECT_EQ(vm->Features().ColorsFeature().ColorAlpha(), 25.1);
    EXPECT_EQ(engine->CurrentColor(), (Rgba{0x10, 0x20, 0x30, 0x40}));
    // Three digits are not expanded as CSS would do, and seven are not padded. "zzzzzz" has a
    // valid length but no hex digits, so length alone does not decide.
    for (const char* ignored : {"F80", "zzzzzz", "", "1234567"}) {
        vm->Features().ColorsFeature().SetHexCode(ignored);
        EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0x40102030u) << ignored;
    }
}

TEST_F(MainViewModelColorsTest, SwapResetPresetsAndTabs) {
    auto vm = MakeViewModel();
    vm->Features().ColorsFeature().SetBrushColor(0xFF112233u);
    vm->Features().ColorsFeature().SetSecondaryColor(0xFF445566u);
    vm->Features().ColorsFeature().SwapColorsCommand().Execute(CommandParameter{});
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0xFF445566u);
    EXPECT_EQ(vm->Features().ColorsFeature().SecondaryColor(), 0xFF112233u);
    vm->Features().ColorsFeature().SwapColors();
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0xFF112233u);
    // Resetting gives black on white, which is not the brown foreground a new view model starts
    // with.
    vm->Features().ColorsFeature().ResetDefaultColors();
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0xFF000000u);
    EXPECT_EQ(vm->Features().ColorsFeature().SecondaryColor(), 0xFFFFFFFFu);
    vm->Features().ColorsFeature().SetPresetColor("#FF8000");
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0xFFFF8000u);
    // Text that names no colour, blanks included, leaves the previous colour in place.
    vm->Features().ColorsFeature().SetPresetColor("not a colour");
    vm->Features().ColorsFeature().SetPresetColor("  ");
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0xFFFF8000u);
    vm->Features().ColorsFeature().SetSecondaryPresetColor("navy");
    EXPECT_EQ(vm->Features().ColorsFeature().SecondaryColor(), 0xFF000080u);

    changed_.clear();
    vm->Features().ColorsFeature().SetColorTabCommand().Execute(std::string("HSL"));
    EXPECT_TRUE(vm->Features().ColorsFeature().IsHslColorTab());
    EXPECT_EQ(vm->Features().ColorsFeature().SelectedColorTabLabel(), "HSL");
    // The order is part of the check: the four page flags and the label are announced before
    // SelectedColorTab, and the flags of pages whose state did not change are announced too.
    EXPECT_EQ(changed_, (std::vector<std::string>{"IsRgbColorTab", "IsGridColorTab", "IsHslColorTab", "IsWheelColorTab",
                                                  "SelectedColorTabLabel", "SelectedColorTab"}));
    vm->Features().ColorsFeature().SetColorTab("Wheel");
    EXPECT_EQ(vm->Features().ColorsFeature().SelectedColorTabLabel(), "Wheel");
    // Only the four page names switch the page; other text leaves one showing.
    changed_.clear();
    // Names are compared exactly, with case and blanks counting, and a refused name raises no
    // notification.
    for (const char* ignored : {"wheel", "", " Grid", "Palette", "HSL "}) {
        vm->Features().ColorsFeature().SetColorTabCommand().Execute(std::string(ignored));
        EXPECT_EQ(vm->Features().ColorsFeature().SelectedColorTab(), "Wheel") << ignored;
        EXPECT_TRUE(vm->Features().ColorsFeature().IsWheelColorTab()) << ignored;
    }
    EXPECT_TRUE(changed_.empty());
    vm->Features().ColorsFeature().SetColorTabCommand().Execute(std::string("Grid"));
    EXPECT_TRUE(vm->Features().ColorsFeature().IsGridColorTab());
    vm->Features().ColorsFeature().ToggleHudColorPicker();
    EXPECT_TRUE(vm->Features().ColorsFeature().IsHudColorPickerOpen());
}

TEST_F(MainViewModelColorsTest, BothColoursAndThePaletteStateSurviveARestart) {
    // Kept outside the block because the first view model is gone by the time of the comparison.
    // The state is read after the toggle, so the test does not depend on which state is the
    // default.
    bool expanded = false;
    {
        auto vm = MakeViewModel();
        vm->Features().ColorsFeature().SetBrushColor(0xFF010203u);
        vm->Features().ColorsFeature().SetSecondaryColor(0xFF0A0B0Cu);
        vm->Features().ColorsFeature().ToggleColorPaletteExpanded();
        expanded = vm->Features().ColorsFeature().IsColorPaletteExpanded();
    }
    // Reads what the first view model left in the fixture's store; the hex text must follow from
    // the restored colour.
    auto vm = MakeViewModel();
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0xFF010203u);
    EXPECT_EQ(vm->Features().ColorsFeature().SecondaryColor(), 0xFF0A0B0Cu);
    EXPECT_EQ(vm->Features().ColorsFeature().HexCode(), "010203");
    EXPECT_EQ(vm->Features().ColorsFeature().IsColorPaletteExpanded(), expanded);
}

}  // namespace
}  // namespace zamo
