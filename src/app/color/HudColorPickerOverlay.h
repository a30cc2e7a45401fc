#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;
class QToolButton;

namespace zamo {

class ColorWheelControl;
class ColorsViewModel;
class IBindingSource;

// The HUD colour picker: a small card over the canvas with the foreground
// swatch, a colour wheel (left button: foreground, right: background) and
// the hex code. It covers the whole canvas while open, so a press beside the
// card only closes it. Alt+Shift+right press on the canvas opens it at the
// pointer; Escape on the canvas closes it.
class HudColorPickerOverlay : public QWidget {
    Q_OBJECT
public:
    // Lies over `canvas` and follows its size; binds the root's names
    // through `names`.
    HudColorPickerOverlay(ColorsViewModel& colors, IBindingSource& names, QWidget* canvas);

    QWidget* card() const { return card_; }
    ColorWheelControl* wheel() const { return wheel_; }
    QLabel* hexText() const { return hex_; }
    QWidget* swatch() const { return swatch_; }
    QToolButton* closeButton() const { return close_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Keeps the card on the canvas (after opening and after a resize).
    void placeCard();
    // The gesture hint beside the hex code while both fit the card, else
    // whole on the line below; measured with the fonts the theme gives.
    void placeHint();

    ColorsViewModel& colors_;
    IBindingSource& names_;
    QWidget* canvas_;
    QWidget* card_ = nullptr;
    QWidget* swatch_ = nullptr;
    QToolButton* close_ = nullptr;
    ColorWheelControl* wheel_ = nullptr;
    QLabel* hex_ = nullptr;
    QGridLayout* footer_ = nullptr;
    QLabel* hint_ = nullptr;
};

}  // namespace zamo
