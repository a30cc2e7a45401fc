#include <QCoreApplication>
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

}  // namespace
}  // namespace zamo
