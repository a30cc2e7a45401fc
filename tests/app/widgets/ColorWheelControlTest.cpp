#include "app/widgets/ColorWheelControl.h"

#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"

namespace zamo {
namespace {

TEST(ColorWheelControl, LeftPicksPrimaryRightPicksSecondaryWithTheShownHue) {
    QtTestApplication::Ensure();
    ColorWheelControl wheel;
    wheel.resize(200, 200);
    wheel.show();
    wheel.setPrimaryColor(QColor(255, 0, 0, 128));
    wheel.setSecondaryColor(QColor(0, 0, 255));

    // Left press on the ring at the right: hue 90, the alpha kept; a drag
    // into the square goes on to change saturation and lightness.
    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(170, 100));
    EXPECT_EQ(wheel.primaryColor(), QColor(127, 255, 0, 128));
    QTest::mouseMove(&wheel, QPoint(100, 100));
    EXPECT_EQ(wheel.primaryColor().alpha(), 128);
    EXPECT_NEAR(wheel.primaryColor().hslHueF() * 360, 90, 1);
    QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(100, 100));

    // A right press in the square picks the secondary colour at the hue the
    // square shows (the primary's), not the secondary's own blue.
    QTest::mousePress(&wheel, Qt::RightButton, {}, QPoint(141, 100));
    QTest::mouseRelease(&wheel, Qt::RightButton, {}, QPoint(141, 100));
    EXPECT_NEAR(wheel.secondaryColor().hslHueF() * 360, 90, 1);

    // Presses in the gap pick nothing.
    const QColor before = wheel.primaryColor();
    QTest::mouseClick(&wheel, Qt::LeftButton, {}, QPoint(100, 55));
    EXPECT_EQ(wheel.primaryColor(), before);
}

}  // namespace
}  // namespace zamo
