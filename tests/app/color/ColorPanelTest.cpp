/*
 * Drives the colour panel through its sliders, hue bar, wheel page, presets and palette, and
 * checks the foreground and background colours in the view model. The pages are views of one brush
 * colour, so a value entered on one page must show on the others. The fixture opens a document and
 * shows the panel; PickTab changes the page through the mode button's flyout, and Type enters a
 * slider value by keyboard. Colours are compared channel by channel where rounding is expected,
 * and exactly elsewhere.
 */
#include <cmath>
#include <limits>

#include <QDialog>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/color/ColorDialogCommands.h"
#include "app/color/ColorPaletteView.h"
#include "app/color/ColorPanel.h"
#include "app/tools/ToolboxPanel.h"
#include "app/widgets/ColorWheelControl.h"
#include "app/widgets/ValueSlider.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// The shift picks the byte of an ARGB value: 16 is red, 8 green and 0 blue. For 0xFF99580D a shift
// of 16 gives 0x99, or 153.
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Allows each colour channel to differ by the given number of levels; 0 asks for equality. Alpha
// is left out of the comparison.
void ExpectWithin(uint32_t actual, uint32_t expected, int levels, const char* what) {
    for (int shift : {16, 8, 0})
        EXPECT_LE(std::abs(Channel(actual, shift) - Channel(expected, shift)), levels)
            << what << std::hex << " got " << actual << " want " << expected;
}

TEST(ColorPanelHueBar, APressPicksAHueOnlyOnABarWithWidth) {
    struct Case {
        double X, Width;
        std::optional<double> Hue;
    };
    const double nan = std::nan("");
    // The hue is the press position as a share of 360 degrees, held within the bar: 100 on a width
    // of 200 gives 180, -5 gives 0 and 500 gives 360. A width that is zero, negative, NaN or
    // infinite gives no hue at all, while a NaN position on a good width counts as the left end.
    for (const Case& c :
         {Case{0, 200, 0.0}, Case{100, 200, 180.0}, Case{200, 200, 360.0}, Case{-5, 200, 0.0}, Case{500, 200, 360.0},
          Case{10, 0, std::nullopt}, Case{10, -3, std::nullopt}, Case{10, nan, std::nullopt}, Case{nan, 200, 0.0},
          Case{10, std::numeric_limits<double>::infinity(), std::nullopt}})
        EXPECT_EQ(ColorPanel::HueAt(c.X, c.Width), c.Hue) << c.X << " on " << c.Width;
}

class ColorPanelTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        // As the application installs them, over this test's window.
        vm_->InstallFeature(CommandFeature::ColorDialogs,
                            std::make_shared<ColorDialogCommands>(vm_->Features().ColorsFeature(), *vm_, [this] {
                                // Looked up at each call, since the panel is only created further
                                // down.
                                return static_cast<QWidget*>(panel_.get());
                            }));
        engine_ = OpenDocument(*vm_);
        panel_ = std::make_unique<ColorPanel>(vm_->Features().ColorsFeature(), *vm_);
        panel_->resize(260, 600);
        panel_->show();
    }
    // Return commits the number. QString::number writes a whole value without decimals, so 153 is
    // typed as three digits.
    void Type(ValueSlider* slider, double value) {
        QTest::keyClicks(slider, QString::number(value));
        QTest::keyClick(slider, Qt::Key_Return);
    }
    void PickTab(const char* buttonId) {
        QTest::mouseClick(panel_->modeButton(), Qt::LeftButton);
        auto* button = panel_->modeFlyout()->findChild<QToolButton*>(QString::fromLatin1(buttonId));
        // An ASSERT in a helper leaves only the helper, so the test that called PickTab goes on
        // after a missing button.
        ASSERT_NE(button, nullptr);
        button->click();
    }

    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    // Declared last and so destroyed first, while the view model it was built on still exists.
    std::unique_ptr<ColorPanel> panel_;
};

TEST_F(ColorPanelTest, ColoursRoundTripThroughEveryModel) {
    // Black, white and grey have no hue of their own, the pure colours sit at the ends of the
    // channels, and the rest are mixed values.
    const uint32_t colours[] = {0xFF99580Du, 0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u,
                                0xFF0000FFu, 0xFF808080u, 0xFF123456u, 0xFFEF40A9u, 0xFF01FE7Fu};
    for (uint32_t colour : colours) {
        // Typed into the RGB sliders...
        PickTab("ColorTabRgbButton");
        ASSERT_TRUE(panel_->page("RGB")->isVisible());
        // The sliders come in the order red, green, blue; the alpha test below uses the fourth,
        // index 3.
        const std::vector<ValueSlider*> rgb = panel_->sliders("RGB");
        Type(rgb[0], Channel(colour, 16));
        Type(rgb[1], Channel(colour, 8));
        Type(rgb[2], Channel(colour, 0));
        EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), colour) << std::hex << colour;

        // ...show in the HSL sliders; typing those back gives the colour
        // again, as near as whole percents allow (1 % of lightness is 2.55 levels).
        PickTab("ColorTabHslButton");
        ASSERT_TRUE(panel_->page("HSL")->isVisible());
        EXPECT_FALSE(panel_->page("RGB")->isVisible());
        const std::vector<ValueSlider*> hsl = panel_->sliders("HSL");
        // Copied before the brush is changed on the next line, because the sliders follow the
        // brush.
        const double h = hsl[0]->value(), s = hsl[1]->value(), l = hsl[2]->value();
        // A grey unlike any colour in the list, so the result has to come from the three typed
        // values and not from what was left in the brush.
        vm_->Features().ColorsFeature().SetBrushColor(0xFF5A5A5Au);
        Type(hsl[0], h);
        Type(hsl[1], s);
        Type(hsl[2], l);
        const uint32_t throughHsl = vm_->Features().ColorsFeature().BrushColor();
        ExpectWithin(throughHsl, colour, 3, "through HSL");

        // The wheel page shows the same colour on its wheel and sliders.
        PickTab("ColorTabWheelButton");
        // Compared with the colour that came back through HSL, since that is the brush now, and
        // with no tolerance: the wheel shows it without a loss of its own.
        ExpectWithin(static_cast<uint32_t>(panel_->wheel()->primaryColor().rgba()), throughHsl, 0, "on the wheel");
        EXPECT_EQ(panel_->sliders("Wheel")[0]->value(), vm_->Features().ColorsFeature().ColorHue());
        // The RGB page is hidden here, yet its sliders must have followed the brush.
        EXPECT_EQ(panel_->sliders("RGB")[0]->value(), Channel(vm_->Features().ColorsFeature().BrushColor(), 16));
    }
}

TEST_F(ColorPanelTest, AlphaIsAPercentageOfTheForeground) {
    vm_->Features().ColorsFeature().SetBrushColor(0xFF102030u);
    Type(panel_->sliders("RGB")[3], 50);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor() & 0x00FFFFFFu, 0x102030u);
    // Half of 255 is 127.5, so the tolerance of 0.5 accepts 127 and 128 alike.
    EXPECT_NEAR(static_cast<double>(vm_->Features().ColorsFeature().BrushColor() >> 24), 127.5, 0.5);
}

TEST_F(ColorPanelTest, TheHueBarSetsTheForegroundHueOrANewBackground) {
    // Pure red has hue 0 and full saturation, so a new hue alone decides which channels are
    // filled.
    vm_->Features().ColorsFeature().SetBrushColor(0xFFFF0000u);
    vm_->Features().ColorsFeature().SetSecondaryColor(0xFFFFFFFFu);
    PickTab("ColorTabWheelButton");
    QWidget* bar = panel_->hueSpectrumBar();
    const QPoint third(bar->width() / 3, bar->height() / 2);
    // Worked out from the pixel actually pressed, as the integer division may land short of a
    // third: on a bar 250 wide it gives 83, which is 119.52 degrees and not 120.
    const double hue = 360.0 * third.x() / bar->width();
    QTest::mouseClick(bar, Qt::RightButton, Qt::NoModifier, third);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFFFF0000u);
    EXPECT_EQ(vm_->Features().ColorsFeature().ColorHue(), 0.0) << "a right press leaves the foreground's hue";
    // About a third along the bar is green, at the foreground's saturation and lightness.
    const uint32_t back = vm_->Features().ColorsFeature().SecondaryColor();
    EXPECT_EQ(Channel(back, 8), 255);
    EXPECT_EQ(Channel(back, 0), 0);
    // Just short of 120 degrees a little red remains. One degree is 4.25 levels, so 8 levels allow
    // for almost two degrees.
    EXPECT_LE(Channel(back, 16), 8);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, third);
    EXPECT_NEAR(vm_->Features().ColorsFeature().ColorHue(), hue, 0.05);
    // The left press at the same point gives the foreground the very colour the right press gave
    // the background.
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), back | 0xFF000000u);
}

TEST_F(ColorPanelTest, PresetsSetForegroundOnClickAndBackgroundOnRightPressOnly) {
    vm_->Features().ColorsFeature().SetBrushColor(0xFF102030u);
    vm_->Features().ColorsFeature().SetSecondaryColor(0xFF405060u);
    QToolButton* pink = panel_->presets()[5];
    QTest::mouseClick(pink, Qt::RightButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFFEF40A9u);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF102030u);
    QTest::mouseClick(panel_->presets()[1], Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF77FF77u);
    // A right press on another button leaves the background alone.
    auto* swap = panel_->findChild<QToolButton*>(QStringLiteral("ColorPanelSwapColorsButton"));
    QTest::mouseClick(swap, Qt::RightButton);
    // The right press on the swap button does not swap either; the left press below does.
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFFEF40A9u);
    QTest::mouseClick(swap, Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFFEF40A9u);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFF77FF77u);
    QTest::mouseClick(panel_->findChild<QToolButton*>(QStringLiteral("ColorPanelResetColorsButton")), Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF000000u);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFFFFFFFFu);
    EXPECT_EQ(panel_->findChild<QToolButton*>(QStringLiteral("ColorPanelHexButton"))->text(), QStringLiteral("000000"));
}

TEST_F(ColorPanelTest, TheGridPageShowsAFoldablePaletteAndTheFlyoutStaysOpen) {
    // Expanded beforehand, so that the palette is open when its page appears and the toggle
    // further down folds it.
    vm_->Features().ColorsFeature().SetIsColorPaletteExpanded(true);
    QTest::mouseClick(panel_->modeButton(), Qt::LeftButton);
    ASSERT_TRUE(panel_->modeFlyout()->isVisible());
    auto* grid = panel_->modeFlyout()->findChild<QToolButton*>(QStringLiteral("ColorTabGridButton"));
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(grid, Qt::LeftButton);
    EXPECT_TRUE(panel_->modeFlyout()->isVisible()) << "choosing a page leaves the flyout open";
    EXPECT_EQ(vm_->Features().ColorsFeature().SelectedColorTab(), "Grid");
    EXPECT_TRUE(grid->property("active").toBool());
    EXPECT_TRUE(panel_->modeButton()->text().startsWith(QStringLiteral("Grid")));
    for (const char* tab : {"RGB", "HSL", "Wheel"}) EXPECT_FALSE(panel_->page(tab)->isVisible()) << tab;
    ASSERT_TRUE(panel_->page("Grid")->isVisible());
    ASSERT_TRUE(panel_->palette()->isVisible());
    EXPECT_EQ(panel_->paletteToggle()->arrowType(), Qt::UpArrow);

    // The palette picks like the presets do.
    PaletteSwatch* red = panel_->palette()->swatches()[41];
    QTest::mouseClick(red, Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFFFF0040u);
    EXPECT_EQ(panel_->findChild<QToolButton*>(QStringLiteral("ColorPanelHexButton"))->text(), QStringLiteral("FF0040"));

    QTest::mouseClick(panel_->paletteToggle(), Qt::LeftButton);
    // The fold is kept in the view model, and the palette and the arrow follow it.
    EXPECT_FALSE(vm_->Features().ColorsFeature().IsColorPaletteExpanded());
    EXPECT_FALSE(panel_->palette()->isVisible());
    EXPECT_TRUE(panel_->paletteToggle()->isVisible()) << "the header stays";
    EXPECT_EQ(panel_->paletteToggle()->arrowType(), Qt::DownArrow);
}

TEST_F(ColorPanelTest, MoreHistoryOnlyReportsAndSearchOpensThePaletteDialog) {
    const uint32_t before = vm_->Features().ColorsFeature().BrushColor();
    QTest::mouseClick(panel_->findChild<QToolButton*>(QStringLiteral("ColorMoreHistoryButton")), Qt::LeftButton);
    EXPECT_EQ(vm_->StatusMessage(), "Color history expanded");
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), before);

    QTest::mouseClick(panel_->findChild<QToolButton*>(QStringLiteral("ColorPaletteSearchButton")), Qt::LeftButton);
    QDialog* dialog = nullptr;
    // Dialogs are searched under the panel because it is the owner the installed commands are
    // given.
    for (QDialog* d : panel_->findChildren<QDialog*>())
        if (d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Palette"));
    auto* palette = dialog->findChild<ColorPaletteView*>();
    ASSERT_NE(palette, nullptr);
    // A right press inside the dialog's palette sets the background of the same view model the
    // panel shows.
    QTest::mouseClick(palette->swatches()[7], Qt::RightButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFFE8D9F8u);
    dialog->close();
}

}  // namespace
}  // namespace zamo
