#pragma once

#include <QTest>

#include "app/widgets/ValueSlider.h"

namespace zamo::test {

// Types a value into a slider row as a user does, and commits it.
inline void TypeInto(ValueSlider* slider, const QString& text) {
    slider->setFocus();
    QTest::keyClicks(slider, text);
    QTest::keyClick(slider, Qt::Key_Return);
}

}  // namespace zamo::test
