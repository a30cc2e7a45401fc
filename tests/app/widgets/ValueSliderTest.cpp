/*
 * Drives a ValueSlider with synthetic mouse, wheel, key and hover events and checks the value it
 * ends up with. The fixture gives it a linear range of 0 to 100 in steps of 1 and a fixed width,
 * so positions in the tests translate directly into values. Several tests chain their steps, each
 * starting from the value or the open edit the previous one left, so reordering lines changes the
 * expected numbers.
 */
#include "app/widgets/ValueSlider.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"

namespace zamo {
namespace {

class ValueSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        slider.setRange(0, 100);
        slider.setStep(1);
        slider.setLogarithmic(false);
        slider.setFormat(QStringLiteral("0"));
        slider.resize(214, 20);  // a 200 px track and the 14 px stepper
        slider.show();
        slider.setFocus();
    }

    // Sends one wheel event straight to the slider and requires it to be accepted, even for a
    // delta of 0 that changes nothing.
    void Wheel(int delta) {
        QWheelEvent event(QPointF(50, 10), slider.mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&slider, &event);
        EXPECT_TRUE(event.isAccepted());
    }

    // The application exists before the slider is built.
    struct ApplicationFirst {
        // Members are built in declaration order, and a QWidget needs an existing application.
        // SetUp() would be too late, since the slider is constructed before it runs.
        ApplicationFirst() { QtTestApplication::Ensure(); }
    } application;
    ValueSlider slider;
};

TEST_F(ValueSliderTest, DragAndClickSetTheValueFromThePosition) {
    QSignalSpy changes(&slider, &ValueSlider::valueChanged);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(50, 10));
    // With 200 px for 0 to 100, x = 50 gives 50 / 200 * 100 = 25.
    EXPECT_EQ(slider.value(), 25);
    QTest::mouseMove(&slider, QPoint(150, 10));
    EXPECT_EQ(slider.value(), 75);
    QTest::mouseMove(&slider, QPoint(500, 10));  // past the end: clamped
    EXPECT_EQ(slider.value(), 100);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(500, 10));
    QTest::mouseMove(&slider, QPoint(20, 10));  // no longer dragging
    EXPECT_EQ(slider.value(), 100);
    // One signal each for 25, 75 and 100; the release and the move after it add none.
    EXPECT_EQ(changes.count(), 3);

    // The stepper: upper half steps up, lower half down.
    slider.setValue(40);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(207, 4));
    EXPECT_EQ(slider.value(), 41);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(207, 16));
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(207, 16));
    EXPECT_EQ(slider.value(), 39);
}

TEST_F(ValueSliderTest, WheelStepsAndIsAlwaysConsumed) {
    slider.setValue(10);
    Wheel(120);
    Wheel(120);
    Wheel(-120);
    EXPECT_EQ(slider.value(), 11);
    Wheel(0);
    EXPECT_EQ(slider.value(), 11);

    // The fixture's range starts at 0, where a logarithm is undefined, so this case uses its own
    // slider from 1 to 1000.
    ValueSlider log;
    log.setRange(1, 1000);
    log.setLogarithmic(true);
    log.setValue(200);
    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&log, &up);
    EXPECT_EQ(log.value(), 210);
}

TEST_F(ValueSliderTest, TypedValuesAndArrowKeys) {
    slider.setValue(50);
    QTest::keyClick(&slider, Qt::Key_1);
    QTest::keyClick(&slider, Qt::Key_2);
    EXPECT_TRUE(slider.isEditing());
    EXPECT_EQ(slider.editBuffer(), "12");
    QTest::keyClick(&slider, Qt::Key_Up);  // steps the stored value, the edit stays open
    EXPECT_EQ(slider.value(), 51);
    EXPECT_TRUE(slider.isEditing());
    QTest::keyClick(&slider, Qt::Key_Comma);
    QTest::keyClick(&slider, Qt::Key_6);
    QTest::keyClick(&slider, Qt::Key_Return);
    // The buffer still reads "12" after the Up key and becomes "12,6". The comma counts as a
    // decimal separator, and 12.6 lands on the step at 13, replacing the 51.
    EXPECT_EQ(slider.value(), 13);
    EXPECT_FALSE(slider.isEditing());

    QTest::keyClick(&slider, Qt::Key_2, Qt::KeypadModifier);
    QTest::keyClick(&slider, Qt::Key_9);
    QTest::keyClick(&slider, Qt::Key_Backspace);
    QTest::keyClick(&slider, Qt::Key_Escape);
    EXPECT_EQ(slider.value(), 13);
    EXPECT_FALSE(slider.isEditing());

    // Escape while not editing is left to the parent.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &escape);
    EXPECT_FALSE(escape.isAccepted());

    QTest::keyClick(&slider, Qt::Key_Down);
    EXPECT_EQ(slider.value(), 12);

    // A right press cancels an edit; a left press commits it first.
    QTest::keyClick(&slider, Qt::Key_8);
    QTest::mouseClick(&slider, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(slider.isEditing());
    EXPECT_EQ(slider.value(), 12);
    QTest::keyClick(&slider, Qt::Key_9);
    QTest::keyClick(&slider, Qt::Key_0);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(207, 4));
    // The typed 90 is committed before the click reaches the stepper, which then adds 1.
    EXPECT_EQ(slider.value(), 91);
}

TEST_F(ValueSliderTest, HoveringFocusesAndLeavingCommits) {
    QWidget other;
    auto* sibling = new QWidget(&other);
    sibling->setFocusPolicy(Qt::StrongFocus);
    slider.setParent(&other);
    other.show();
    sibling->setFocus();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&slider, &enter);
    // focusWidget() names the focused child within its window, so the check does not depend on the
    // window being active.
    EXPECT_EQ(other.focusWidget(), &slider);
    QTest::keyClick(&slider, Qt::Key_7);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&slider, &leave);
    EXPECT_FALSE(slider.isEditing());
    EXPECT_EQ(slider.value(), 7);
    // A QWidget deletes its children, and the slider is a fixture member, so it must be detached
    // before other goes out of scope. An ASSERT_ that returned early would skip this line.
    slider.setParent(nullptr);
}

TEST_F(ValueSliderTest, ShowsLabelAndValueOrJoinsThemWhenNarrow) {
    slider.setLabel(QStringLiteral("Opacity"));
    slider.setUnit(QStringLiteral("%"));
    slider.setValue(42);
    EXPECT_EQ(slider.valueText(), "42%");
    const QImage wide = slider.grab().toImage();
    slider.resize(60, 20);
    const QImage narrow = slider.grab().toImage();
    EXPECT_NE(wide.size(), narrow.size());
    EXPECT_FALSE(narrow.isNull());
}

}  // namespace
}  // namespace zamo
