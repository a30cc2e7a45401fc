/*
 * Keeps a double beside QSlider's whole-number position, where position p stands for minimum + p *
 * resolution. Handle moves update it through the valueChanged connection, outside values through
 * setDoubleValue.
 */
#include "app/widgets/DoubleSlider.h"

#include <algorithm>
#include <cmath>

#include <QSignalBlocker>

namespace zamo {

DoubleSlider::DoubleSlider(double minimum, double maximum, double resolution, QWidget* parent)
    : QSlider(Qt::Horizontal, parent),
      minimum_(minimum),
      maximum_(std::max(minimum, maximum)),
      resolution_(resolution > 0 ? resolution : 1),
      value_(minimum) {
    setRange(0, ToPosition(maximum_));
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        // The last step can pass the end: 0 to 1 in steps of 0.35 has 3 positions after 0, and
        // 1.05 is cut to 1.
        const double value = std::min(maximum_, minimum_ + position * resolution_);
        if (value == value_) return;
        value_ = value;
        emit doubleValueChanged(value_);
    });
}

int DoubleSlider::ToPosition(double value) const {
    return static_cast<int>(std::lround((std::clamp(value, minimum_, maximum_) - minimum_) / resolution_));
}

void DoubleSlider::setDoubleValue(double value) {
    if (std::isnan(value)) return;
    value = std::clamp(value, minimum_, maximum_);
    {
        // Unblocked, the lambda above would swap the value for its step: 0.26 with steps of 0.1
        // would become 0.3.
        const QSignalBlocker quiet(this);
        setValue(ToPosition(value));
    }
    if (value == value_) return;
    value_ = value;
    emit doubleValueChanged(value_);
}

}  // namespace zamo
