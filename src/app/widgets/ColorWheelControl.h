#pragma once

#include <QColor>
#include <QWidget>

#include "shell/widgets/ColorWheelModel.h"

namespace zamo {

// The HSL colour picker of the colour panel: a hue ring around a
// saturation-lightness square painted in the primary colour's hue. The left
// button picks the primary colour, the right button the secondary one; the
// square always picks with the hue it shows.
class ColorWheelControl : public QWidget {
    Q_OBJECT
public:
    explicit ColorWheelControl(QWidget* parent = nullptr);

    QColor primaryColor() const { return primary_; }
    QColor secondaryColor() const { return secondary_; }
    void setPrimaryColor(const QColor& color);
    void setSecondaryColor(const QColor& color);

signals:
    void primaryColorChanged(const QColor& color);
    void secondaryColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pick(const QPointF& position, bool primary);

    QColor primary_ = QColor(0, 0, 0);
    QColor secondary_ = QColor(255, 255, 255);
    bool draggingLeft_ = false;
    bool draggingRight_ = false;
};

}  // namespace zamo
