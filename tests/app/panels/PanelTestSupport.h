#pragma once

#include <QDir>
#include <QTest>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

#include "app/widgets/ValueSlider.h"

namespace zamo::test {

// Types a value into a slider row as a user does, and commits it.
inline void TypeInto(ValueSlider* slider, const QString& text) {
    slider->setFocus();
    QTest::keyClicks(slider, text);
    QTest::keyClick(slider, Qt::Key_Return);
}

// Writes the widget's picture to $ZAMO_SCREENSHOT_DIR/<name>.png when that
// is set, for looking at a state a test reached.
inline void SaveScreenshot(QWidget* widget, const QString& name) {
    const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR");
    if (!folder) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(widget->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png")));
}

}  // namespace zamo::test
