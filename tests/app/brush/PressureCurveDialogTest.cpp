/*
 * Tests how the pressure curve dialog ends and what it draws. Points are chosen, added and typed
 * through the dialog's own widgets; OK must refuse to close over an invalid number and otherwise
 * hand back the edited curve, while Escape must leave no result. The drawing is checked by laying
 * out the same plot separately and looking up a pixel on its curve.
 */
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/brush/PressureCurveDialog.h"
#include "app/widgets/PressureCurveEditor.h"
#include "shell/brush/PressureCurvePlot.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

class PressureCurveDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        owned_ = std::make_unique<PressureCurveDialog>();
        // The checks on the error label use isVisible(), which needs the dialog itself to be
        // shown.
        owned_->show();
    }
    template <typename W>
    W* Find(const char* name) {
        W* widget = owned_->findChild<W*>(QString::fromLatin1(name));
        // An ASSERT cannot be used in a function that returns a value, so a wrong name is reported
        // here and the null pointer still goes back to the caller.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    std::unique_ptr<PressureCurveDialog> owned_;
};

TEST_F(PressureCurveDialogTest, OkClosesOnlyOverValidPointsAndHandsBackTheCurve) {
    PressureCurveDialog& dialog_ = *owned_;
    QSignalSpy closed(&dialog_, &PressureCurveDialog::closeRequested);
    QTest::mouseClick(Find<QPushButton>("PressureCurvePresetSoft"), Qt::LeftButton);
    EXPECT_EQ(Find<QListWidget>("PressureCurvePointList")->count(), 3);
    QTest::mouseClick(Find<QPushButton>("PressureCurveAddPoint"), Qt::LeftButton);
    // The new point goes in after the first one and becomes the selected row, so the X field now
    // edits it.
    EXPECT_EQ(Find<QListWidget>("PressureCurvePointList")->currentRow(), 1);
    auto* x = Find<QLineEdit>("PressureCurveSelectedX");
    EXPECT_EQ(x->text(), "0.25");

    x->setFocus();
    x->selectAll();
    // The field accepts the letters instead of blocking them; the error label and the refused OK
    // are what guard the curve.
    QTest::keyClicks(x, QStringLiteral("abc"));
    EXPECT_EQ(x->text(), "abc");
    auto* status = Find<QLabel>("PressureCurveError");
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), "Enter a number between 0 and 1 for the selected point.");
    QTest::mouseClick(Find<QPushButton>("PressureCurveOkButton"), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 0);

    x->selectAll();
    // The keys arrive one at a time, so the field passes through "0" and "0." first. Only the
    // state after the last key is checked.
    QTest::keyClicks(x, QStringLiteral("0.3"));
    EXPECT_FALSE(status->isVisible());
    QTest::mouseClick(Find<QPushButton>("PressureCurveOkButton"), Qt::LeftButton);
    ASSERT_EQ(closed.count(), 1);
    ASSERT_TRUE(dialog_.confirmed());
    ASSERT_TRUE(dialog_.result());
    // The preset's three points and the added one make four, and the edited point sits at index 1.
    EXPECT_EQ(dialog_.result()->Points().size(), 4u);
    EXPECT_DOUBLE_EQ(dialog_.result()->Points()[1].X, 0.3);
}

TEST_F(PressureCurveDialogTest, EscapeCancelsAndThePlotDrawsTheCurve) {
    PressureCurveDialog& dialog_ = *owned_;
    QSignalSpy closed(&dialog_, &PressureCurveDialog::closeRequested);
    QTest::mouseClick(Find<QPushButton>("PressureCurvePresetHard"), Qt::LeftButton);
    auto* editor = Find<PressureCurveEditor>("PressureCurveEditor");
    const QImage shot = editor->grab().toImage();
    ASSERT_TRUE(editor->curve());
    // Laid out for the editor's own size, so plot coordinates can serve as pixel positions in the
    // grabbed image. This holds at a device pixel ratio of 1.
    const PressureCurvePlot plot =
        PressureCurvePlot::Layout(editor->width(), editor->height(), editor->curve(), std::nullopt, -1);
    // Midway along the curve the pixel is the curve's colour, bluer than the surface.
    const auto& mid = plot.CurvePath[plot.CurvePath.size() / 3];
    const QColor onCurve = shot.pixelColor(static_cast<int>(mid.X), static_cast<int>(mid.Y));
    // The margin of 40 keeps a grey or faintly tinted background from passing as the curve.
    EXPECT_GT(onCurve.blue(), onCurve.red() + 40) << onCurve.name().toStdString();
    // The corner lies off the curve, so a pixel that is not fully transparent there shows that the
    // surface was painted too.
    EXPECT_NE(shot.pixelColor(1, 1), QColor(0, 0, 0, 0));

    QTest::keyClick(&dialog_, Qt::Key_Escape);
    // Escape asks to close just as OK does; only confirmed() and the empty result tell the two
    // apart, even though a preset had been chosen.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(dialog_.confirmed());
    EXPECT_FALSE(dialog_.result());
}

}  // namespace
}  // namespace zamo
