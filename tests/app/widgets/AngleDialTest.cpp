/*
 * Checks an angle dial in three ways: static conversions to degrees, a mouse drag with its change
 * signals, and angles typed on the keyboard. Angles grow counterclockwise from the right and wrap
 * into the range from 0 up to but not including 360. The conversions run without an application,
 * while the tests that build the widget call Ensure first, because a QWidget needs a QApplication.
 */
#include "app/widgets/AngleDial.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"

namespace zamo {
namespace {

TEST(AngleDial, NormalizesAndReadsDirections) {
    const std::pair<double, double> normalized[] = {{-90, 270}, {360, 0}, {725, 5}, {-30, 330}, {-720, 0}};
    for (const auto& [in, out] : normalized) EXPECT_EQ(AngleDial::Normalize(in), out) << in;
    EXPECT_EQ(AngleDial::AngleFromPoint({14.5, 14.5}), 0);
    EXPECT_DOUBLE_EQ(AngleDial::AngleFromPoint({20, 14.5}), 0);
    EXPECT_DOUBLE_EQ(AngleDial::AngleFromPoint({14.5, 5}), 90);
    EXPECT_DOUBLE_EQ(AngleDial::AngleFromPoint({5, 14.5}), 180);
    EXPECT_DOUBLE_EQ(AngleDial::AngleFromPoint({14.5, 25}), 270);
}

TEST(AngleDial, DragTracksTheDirectionEvenOutsideTheControl) {
    QtTestApplication::Ensure();
    AngleDial dial;
    dial.show();
    QSignalSpy changes(&dial, &AngleDial::valueChanged);
    // From the centre (14.5, 14.5) this point lies 0.5 left and 12.5 up, which gives about 92.3
    // degrees.
    QTest::mousePress(&dial, Qt::LeftButton, {}, QPoint(14, 2));
    EXPECT_NEAR(dial.value(), 92.3, 0.1);
    EXPECT_EQ(dial.focusWidget(), &dial);
    QTest::mouseMove(&dial, QPoint(-200, 15));  // far left of the control, still captured
    EXPECT_NEAR(dial.value(), 180, 0.2);
    QTest::mouseRelease(&dial, Qt::LeftButton, {}, QPoint(-200, 15));
    // After the release a move must not track: this point would read near 270. The two signals
    // come from the press and the captured move.
    QTest::mouseMove(&dial, QPoint(14, 28));
    EXPECT_NEAR(dial.value(), 180, 0.2);
    EXPECT_EQ(changes.count(), 2);

    dial.setValue(-90);
    EXPECT_EQ(dial.value(), 270);
    // The text is rounded but not wrapped again, so 359.6 reads 360 although 360 itself normalizes
    // to 0.
    dial.setValue(359.6);
    EXPECT_EQ(dial.valueText(), "360");
    dial.setValue(2.5);
    EXPECT_EQ(dial.valueText(), "2");
}

TEST(AngleDial, TypedAngleCommitsOnEnter) {
    QtTestApplication::Ensure();
    AngleDial dial;
    dial.show();
    dial.setFocus();
    QTest::keyClicks(&dial, QStringLiteral("-45"));
    EXPECT_TRUE(dial.isEditing());
    QTest::keyClick(&dial, Qt::Key_Return);
    EXPECT_EQ(dial.value(), 315);
    QTest::keyClicks(&dial, QStringLiteral("12,5"));
    QTest::keyClick(&dial, Qt::Key_Escape);
    EXPECT_EQ(dial.value(), 315);
    QTest::keyClicks(&dial, QStringLiteral("x"));
    EXPECT_FALSE(dial.isEditing());
}

}  // namespace
}  // namespace zamo
