#pragma once

#include <QSlider>

namespace zamo {

// A horizontal slider over a continuous range: the track moves in steps of
// `resolution`, and the value it reports is the step's value (a value set
// from outside is kept exactly until the user moves the handle).
class DoubleSlider final : public QSlider {
    Q_OBJECT
public:
    DoubleSlider(double minimum, double maximum, double resolution, QWidget* parent = nullptr);

    double doubleValue() const { return value_; }
    double doubleMinimum() const { return minimum_; }
    double doubleMaximum() const { return maximum_; }
    // Clamped to the range; emits doubleValueChanged when it changed.
    void setDoubleValue(double value);

signals:
    void doubleValueChanged(double value);

private:
    int ToPosition(double value) const;

    double minimum_;
    double maximum_;
    double resolution_;
    double value_;
};

}  // namespace zamo
