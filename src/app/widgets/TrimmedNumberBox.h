#pragma once

#include <QDoubleSpinBox>

namespace zamo {

// A number box that writes at most its decimals and no trailing zeros
// ("12.5", "0.001", "8" with three decimals).
class TrimmedNumberBox : public QDoubleSpinBox {
public:
    explicit TrimmedNumberBox(QWidget* parent = nullptr);
    QString textFromValue(double value) const override;
};

}  // namespace zamo
