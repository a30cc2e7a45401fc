#pragma once

#include <optional>

#include <QWidget>

#include "shell/widgets/ValueSliderModel.h"

namespace zamo {

// The compact numeric field used across the interface: a caption, the value
// with its unit, a thin progress bar and stepper arrows; edited by dragging,
// clicking, the wheel, the arrow keys or typing a number. The style variant
// draws a track with a knob and a value box instead.
class ValueSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit ValueSlider(QWidget* parent = nullptr);

    static constexpr int StepperWidth = 14;

    double value() const { return model_.Value(); }
    // A value from outside (a binding): stored unchanged, drawn clamped.
    void setValue(double value);
    void setRange(double minimum, double maximum);
    double minimum() const { return model_.Minimum; }
    double maximum() const { return model_.Maximum; }
    void setStep(double step) { model_.Step = step; }
    void setLogarithmic(std::optional<bool> logarithmic);
    void setLogarithmicMinimum(std::optional<double> minimum);
    void setLabel(const QString& label);
    void setUnit(const QString& unit);
    void setFormat(const QString& format);
    void setStyleVariant(bool styleVariant);
    bool isLogarithmicActive() const { return model_.IsLogarithmicActive(); }
    bool isEditing() const { return model_.IsEditing(); }
    QString editBuffer() const { return QString::fromStdString(model_.EditBuffer()); }
    // The value as the field shows it: the format and the unit.
    QString valueText() const;
    const QString& label() const { return label_; }
    // Whether the label and the value fit the field without being clipped.
    bool showsWholeText() const;
    const ValueSliderModel& model() const { return model_; }

    QSize sizeHint() const override { return {120, 20}; }

signals:
    // A change made by the user (not by setValue).
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    template <typename F>
    void change(F&& action);
    double trackWidth() const { return std::max(1, width() - StepperWidth); }
    void paintStudioField(QPainter& painter);
    void paintStyleVariant(QPainter& painter);

    ValueSliderModel model_;
    QString label_;
    QString unit_;
    QString format_ = QStringLiteral("0.0");
    bool styleVariant_ = false;
    bool dragging_ = false;
    bool hovered_ = false;
};

// The character a key contributes to typed entry, or 0.
char ValueSliderKeyToChar(int key);

}  // namespace zamo
