#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "brush/PressureCurve.h"

namespace zamo {

// The plot of the pressure curve dialog: grid, identity diagonal, axis end
// labels, the curve and a marker per point (the selected one highlighted),
// in theme colours with fixed light and dark fallbacks. It takes no input.
class PressureCurveEditor : public QWidget {
    Q_OBJECT
public:
    explicit PressureCurveEditor(QWidget* parent = nullptr);

    void setCurve(std::optional<PressureCurve> curve);
    void setRawPoints(std::optional<std::vector<PressureCurvePoint>> points);
    void setSelectedIndex(int index);
    const std::optional<PressureCurve>& curve() const { return curve_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<PressureCurve> curve_;
    std::optional<std::vector<PressureCurvePoint>> rawPoints_;
    int selectedIndex_ = -1;
};

}  // namespace zamo
