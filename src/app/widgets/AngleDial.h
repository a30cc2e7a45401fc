#pragma once

#include <QWidget>

namespace zamo {

// A small dial that edits an angle in degrees: a needle on a ring and a
// value box. Pressing and dragging sets the angle from the direction to the
// dial's centre (0 points right, 90 up); the pointer stays captured while
// dragging. With focus, typed digits edit the value box (Enter commits,
// Escape cancels).
class AngleDial : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit AngleDial(QWidget* parent = nullptr);

    static constexpr double DialDiameter = 29;
    static constexpr double DialRadius = 14.5;
    static constexpr int TotalWidth = 61;

    double value() const { return value_; }
    // Stores the angle normalised to [0, 360).
    void setValue(double value);
    // The remainder of the angle by 360, moved into [0, 360).
    static double Normalize(double angle);
    static double AngleFromPoint(const QPointF& position);
    // The box's text: the angle rounded half to even.
    QString valueText() const;
    bool isEditing() const { return editing_; }

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setFromUser(double angle);
    void commitEdit();

    double value_ = 0;
    bool dragging_ = false;
    bool hovered_ = false;
    bool editing_ = false;
    QString buffer_;
};

}  // namespace zamo
