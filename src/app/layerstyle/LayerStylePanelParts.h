#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "io/RgbaImage.h"

class QLabel;
class QLineEdit;

namespace zamo {

struct ContourCurve;

// The palette flyout of a colour swatch: a title, a hex box that applies
// every keystroke that parses, and eight colour buttons. It closes on a
// click outside it; choosing a colour leaves it open.
class StylePaletteFlyout final : public QFrame {
    Q_OBJECT
public:
    struct Binding {
        // "#RRGGBB" of the colour now held.
        std::function<QString()> Hex;
        // Applies a colour text; false when it does not parse.
        std::function<bool(const QString&)> Apply;
    };
    StylePaletteFlyout(const QString& name, const std::string& titleKey, std::span<const std::string_view> palette,
                       Binding binding, QWidget* parent);

    // Shows the held colour, unless the box is being typed into.
    void refresh();
    // Opens left of `anchor`, kept on its screen.
    void popupBeside(QWidget* anchor);
    QLineEdit* hexBox() const { return hex_; }

private:
    Binding binding_;
    QLineEdit* hex_ = nullptr;
    bool typing_ = false;
};

// The label of an effect row, a flat button that selects the row: a name
// longer than the row (German, French, Italian) is cut with an ellipsis
// rather than at the row's edge, and shown whole in the tooltip; the button
// never grows the row.
class EffectRowLabel final : public QPushButton {
    Q_OBJECT
public:
    explicit EffectRowLabel(QWidget* parent);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // Wide enough for the whole name in the interface's language, so that the
    // list grows with its longest name instead of cutting it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refit();
    QString full_;
};

// A 26 x 22 swatch of a colour (alpha included) that opens its flyout.
class StyleSwatchButton final : public QToolButton {
    Q_OBJECT
public:
    StyleSwatchButton(std::function<QColor()> color, StylePaletteFlyout* flyout, QWidget* parent);
    void refresh();
    StylePaletteFlyout* flyout() const { return flyout_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> color_;
    StylePaletteFlyout* flyout_;
};

// A 26 x 22 picture of an effect's contour curve (input across, output
// up); the straight diagonal without one.
class ContourThumb final : public QWidget {
    Q_OBJECT
public:
    explicit ContourThumb(std::function<const ContourCurve*()> curve, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<const ContourCurve*()> curve_;
};

// A framed square that shows a picture scaled to cover it, aspect kept and
// the overflow cut off; empty without a picture.
class StylePictureFrame final : public QWidget {
    Q_OBJECT
public:
    StylePictureFrame(int side, QWidget* parent);
    void setPicture(const std::optional<RgbaImage>& picture);
    // The picture as shown, for checks: null when empty.
    const QImage& picture() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace zamo
