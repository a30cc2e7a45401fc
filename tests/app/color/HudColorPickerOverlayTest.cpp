/*
 * Checks the pop-up colour picker from two sides: the arithmetic that places its card, and the
 * live overlay driven by mouse and key events on a 1000 x 800 canvas. The fixture shares one view
 * model between the test and the overlay, so an event sent to a widget is checked in the colours
 * feature, and a command run on the feature is checked in the widgets. The card's position lives
 * in the view model too, which is why it survives a close and can be corrected on the next
 * opening.
 */
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/color/HudColorPickerOverlay.h"
#include "app/theme/ThemeStyler.h"
#include "app/widgets/ColorWheelControl.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

TEST(HudColorPickerPlacement, TheCardStaysOnTheCanvas) {
    struct Case {
        double PointerX, PointerY, Width, Height, X, Y;
    };
    for (const Case& c :
         {Case{300, 200, 1000, 800, 198, 98}, Case{50, 40, 1000, 800, 10, 10}, Case{999, 799, 1000, 800, 776, 550},
          Case{200, 300, 233, 800, 10, 198}, Case{100, 100, 0, 0, 10, 10}}) {
        // The card's corner sits 102 left of and above the pointer, then is held at least 10 from
        // the canvas edge. Pointer 300,200 gives 198,98 unchanged; 999,799 gives 897,697, which is
        // pulled back to 776,550. On a canvas 233 wide the right-hand limit would be 233 - 224 =
        // 9, below the left margin, and the margin wins with 10. An empty canvas gives 10,10 the
        // same way.
        const auto [x, y] = ColorsViewModel::ClampHudColorPicker(c.PointerX - 102, c.PointerY - 102, c.Width, c.Height);
        EXPECT_EQ(x, c.X) << c.PointerX << "," << c.PointerY << " on " << c.Width;
        EXPECT_EQ(y, c.Y) << c.PointerX << "," << c.PointerY << " on " << c.Height;
    }
    // A NaN coordinate falls back to the margin of 10 by itself; the other coordinate keeps its
    // valid 50.
    const auto [x, y] = ColorsViewModel::ClampHudColorPicker(std::nan(""), 50, 1000, 800);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 50);
}

class HudColorPickerOverlayTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        canvas_ = std::make_unique<QWidget>();
        canvas_->resize(1000, 800);
        // The overlay is handed both the view model and the canvas. Members are destroyed in
        // reverse order, so canvas_ goes before vm_; keep them declared that way round.
        hud_ = new HudColorPickerOverlay(vm_->Features().ColorsFeature(), *vm_, canvas_.get());
        canvas_->show();
    }
    void AltShiftRightClick(QPoint at) {
        QTest::mouseClick(canvas_.get(), Qt::RightButton, Qt::AltModifier | Qt::ShiftModifier, at);
    }

    std::unique_ptr<MainViewModel> vm_;
    std::unique_ptr<QWidget> canvas_;
    HudColorPickerOverlay* hud_ = nullptr;
};

TEST_F(HudColorPickerOverlayTest, OpensAtThePointerAndClosesOnTheBackdropOrEscape) {
    EXPECT_FALSE(hud_->isVisible());
    QTest::mouseClick(canvas_.get(), Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_FALSE(vm_->Features().ColorsFeature().IsHudColorPickerOpen()) << "a plain right press is the canvas's";
    AltShiftRightClick(QPoint(300, 200));
    // An assertion that stops the test, since the geometry checks below mean nothing for a hidden
    // overlay.
    ASSERT_TRUE(hud_->isVisible());
    EXPECT_EQ(hud_->geometry(), canvas_->rect());
    EXPECT_EQ(hud_->card()->pos(), QPoint(198, 98));

    // A press on the card keeps it; a press beside it closes it.
    QTest::mouseClick(hud_->card(), Qt::LeftButton, Qt::NoModifier, QPoint(5, hud_->card()->height() - 3));
    EXPECT_TRUE(vm_->Features().ColorsFeature().IsHudColorPickerOpen());
    // Sent to the overlay itself, which covers the whole canvas. The card's corner is at 198,98,
    // so 900,700 lands well beside it.
    QTest::mouseClick(hud_, Qt::LeftButton, Qt::NoModifier, QPoint(900, 700));
    EXPECT_FALSE(vm_->Features().ColorsFeature().IsHudColorPickerOpen());
    EXPECT_FALSE(hud_->isVisible());

    // The command reopens it where it was; Escape on the canvas closes it.
    QTest::mouseClick(canvas_.get(), Qt::LeftButton);
    vm_->Features().ColorsFeature().OpenHudColorPickerCommand().Execute({});
    EXPECT_EQ(hud_->card()->pos(), QPoint(198, 98));
    QTest::keyClick(canvas_.get(), Qt::Key_Escape);
    EXPECT_FALSE(vm_->Features().ColorsFeature().IsHudColorPickerOpen());
    vm_->Features().ColorsFeature().OpenHudColorPickerCommand().Execute({});
    QTest::mouseClick(hud_->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(vm_->Features().ColorsFeature().IsHudColorPickerOpen());
}

// The mouse gesture that opens the card is named whole in every language,
// under the theme's style sheet: the hint keeps its own small size, so even
// German's long name stays beside the hex code. German's was cut.
TEST_F(HudColorPickerOverlayTest, TheGestureHintShowsWholeInEveryLanguage) {
    const ApplicationResources resources;
    canvas_->setStyleSheet(ThemeStyler::StyleSheet(resources));
    vm_->Features().ColorsFeature().OpenHudColorPickerCommand().Execute({});
    ASSERT_TRUE(hud_->isVisible());
    auto* hint = hud_->card()->findChild<QLabel*>(QStringLiteral("HudGestureHint"));
    auto* hex = hud_->card()->findChild<QLabel*>(QStringLiteral("HudHexCode"));
    ASSERT_TRUE(hint && hex);
    test::ScopedLanguage shown("en");
    for (const char* language : {"en", "tr", "es", "de", "fr", "it"}) {
        SCOPED_TRACE(language);
        shown.Switch(language);
        // Closing first makes the command a real opening in the new language, so the hint is
        // measured with the text and layout the user would get.
        vm_->Features().ColorsFeature().SetIsHudColorPickerOpen(false);
        vm_->Features().ColorsFeature().OpenHudColorPickerCommand().Execute({});
        QCoreApplication::processEvents();
        // A label narrower than its text's advance would cut it, so the width is compared with the
        // font's own measure of the text shown.
        EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(hint->text()));
        EXPECT_TRUE(hud_->card()->rect().contains(hint->geometry()));
        EXPECT_FALSE(hint->geometry().intersects(hex->geometry()));
        EXPECT_EQ(hint->font().pixelSize(), 9);
        EXPECT_LE(std::abs(hint->y() - hex->y()), 3) << "beside the code";
    }
}

TEST_F(HudColorPickerOverlayTest, AShrunkCanvasBringsTheCardBack) {
    AltShiftRightClick(QPoint(999, 799));
    EXPECT_EQ(hud_->card()->pos(), QPoint(776, 550));
    // Nothing reopens the card here; the resize alone must move it. The canvas loses 500 and 400,
    // and so do the limits: 776 - 500 = 276 and 550 - 400 = 150.
    canvas_->resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(hud_->card()->pos(), QPoint(276, 150));
    vm_->Features().ColorsFeature().SetIsHudColorPickerOpen(false);
    // While the card is closed the stored position can be out of range. Opening clamps it and
    // writes the result back, so the view model ends with 276 and not 5000.
    vm_->Features().ColorsFeature().SetHudColorPickerX(5000);
    vm_->Features().ColorsFeature().OpenHudColorPickerCommand().Execute({});
    EXPECT_EQ(hud_->card()->pos().x(), 276);
    EXPECT_EQ(vm_->Features().ColorsFeature().HudColorPickerX(), 276);
}

TEST_F(HudColorPickerOverlayTest, TheWheelPicksForegroundWithLeftAndBackgroundWithRight) {
    vm_->Features().ColorsFeature().SetBrushColor(0xFF99580Du);
    vm_->Features().ColorsFeature().SetSecondaryColor(0xFFFFFFFFu);
    AltShiftRightClick(QPoint(300, 300));
    // The text leaves out the alpha byte: 0xFF99580D reads #99580D.
    EXPECT_EQ(hud_->hexText()->text(), QStringLiteral("#99580D"));
    ColorWheelControl* wheel = hud_->wheel();
    EXPECT_EQ(wheel->primaryColor(), QColor(0x99, 0x58, 0x0D));
    // Inside the lightness square, below and left of the centre.
    const QPoint inSquare(wheel->width() / 2 - 10, wheel->height() / 2 + 15);
    // The right button must change the secondary colour alone. The brush, the hex text and the
    // open state are checked afterwards because the same point is used for the left button below.
    QTest::mousePress(wheel, Qt::RightButton, Qt::NoModifier, inSquare);
    QTest::mouseRelease(wheel, Qt::RightButton, Qt::NoModifier, inSquare);
    EXPECT_NE(vm_->Features().ColorsFeature().SecondaryColor(), 0xFFFFFFFFu);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF99580Du);
    EXPECT_EQ(hud_->hexText()->text(), QStringLiteral("#99580D"));
    EXPECT_TRUE(vm_->Features().ColorsFeature().IsHudColorPickerOpen());

    QTest::mousePress(wheel, Qt::LeftButton, Qt::NoModifier, inSquare);
    QTest::mouseRelease(wheel, Qt::LeftButton, Qt::NoModifier, inSquare);
    EXPECT_NE(vm_->Features().ColorsFeature().BrushColor(), 0xFF99580Du);
    // The picked colour depends on the wheel's geometry, so the text is compared with the model's
    // code, which carries no leading #, rather than with a fixed value.
    EXPECT_EQ(hud_->hexText()->text(),
              QLatin1Char('#') + QString::fromStdString(vm_->Features().ColorsFeature().HexCode()));
    EXPECT_EQ(QColor::fromRgba(vm_->Features().ColorsFeature().BrushColor()), wheel->primaryColor());
}

}  // namespace
}  // namespace zamo
