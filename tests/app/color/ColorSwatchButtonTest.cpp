#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <cstdlib>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/color/ColorSwatchButton.h"

namespace zamo {
namespace {

// A swatch shows its colour; disabled (a tint colour while the tint is off,
// say) it shows the colour faint, where it looked as clickable as ever.
TEST(ColorSwatchButtonTest, ADisabledSwatchShowsItsColourFaint) {
    QtTestApplication::Ensure();
    ColorSwatchButton swatch([] { return 0xFFC83214u; }, [](uint32_t) {});
    swatch.resize(60, 24);
    swatch.show();
    const auto centre = [&] { return swatch.grab().toImage().pixelColor(30, 12); };
    const QColor enabled = centre();
    EXPECT_EQ(enabled, QColor(0xC8, 0x32, 0x14));
    swatch.setEnabled(false);
    QCoreApplication::processEvents();
    const QColor disabled = centre();
    // Mostly what lies behind it shows through.
    EXPECT_GT(std::abs(disabled.red() - enabled.red()), 60) << disabled.name().toStdString();
}

// The panels refresh their swatches after every change of the document (each
// key typed into a text): a swatch whose colour stayed keeps its style, where
// each refresh restyled it and its children anew.
TEST(ColorSwatchButtonTest, ARefreshRestylesOnlyForANewColour) {
    QtTestApplication::Ensure();
    uint32_t colour = 0xFFC83214u;
    ColorSwatchButton swatch([&colour] { return colour; }, [](uint32_t) {});
    swatch.resize(60, 24);
    swatch.show();
    QCoreApplication::processEvents();
    struct StyleChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::StyleChange) ++count;
            return false;
        }
    } changes;
    swatch.installEventFilter(&changes);
    for (int i = 0; i < 3; ++i) swatch.refresh();
    EXPECT_EQ(changes.count, 0);
    colour = 0xFF1450C8u;
    swatch.refresh();
    EXPECT_GT(changes.count, 0);
    EXPECT_EQ(swatch.grab().toImage().pixelColor(30, 12), QColor(0x14, 0x50, 0xC8));
}

}  // namespace
}  // namespace zamo
