/*
 * Paints a hue ring around a saturation-lightness square and turns mouse positions on them into
 * colours. Press and move events go through pick, which asks a geometry built from the current
 * widget size for a colour and hands it to a setter; the setter repaints and emits. paintEvent
 * builds its geometry from the same size, so the drawn and the picked areas stay aligned. The two
 * drag flags tell move events which colour to edit.
 */
#include "app/widgets/ColorWheelControl.h"

#include <cmath>
#include <numbers>

#include <QMouseEvent>
#include <QPainter>

namespace zamo {
namespace {

WheelColor ToWheel(const QColor& c) {
    return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()),
            static_cast<uint8_t>(c.alpha())};
}

QColor ToQColor(const WheelColor& c) { return QColor(c.R, c.G, c.B, c.A); }

// Screen y grows downwards, so degrees run clockwise from the right: radius 10 at -90 gives (cx,
// cy - 10), the top.
QPointF OnCircle(double cx, double cy, double radius, double screenDegrees) {
    const double a = screenDegrees * std::numbers::pi / 180;
    return {cx + radius * std::cos(a), cy + radius * std::sin(a)};
}

}  // namespace

ColorWheelControl::ColorWheelControl(QWidget* parent) : QWidget(parent) { setMinimumSize(20, 20); }

void ColorWheelControl::setPrimaryColor(const QColor& color) {
    // An unchanged colour stops here without a signal, so a listener that sets the same colour
    // back doesn't start a loop.
    if (color == primary_) return;
    primary_ = color;
    update();
    emit primaryColorChanged(primary_);
}

void ColorWheelControl::setSecondaryColor(const QColor& color) {
    if (color == secondary_) return;
    secondary_ = color;
    update();
    emit secondaryColorChanged(secondary_);
}

bool ColorWheelControl::pick(const QPointF& position, bool primary) {
    const ColorWheelGeometry geometry(width(), height());
    const double squareHue = HslOf(ToWheel(primary_)).Hue;
    const auto picked =
        geometry.ColorAt(position.x(), position.y(), ToWheel(primary ? primary_ : secondary_), squareHue);
    // Without a colour at this position both colours stay as they are. A press is then ignored,
    // while a running drag just waits for the next usable position.
    if (!picked) return false;
    if (primary)
        setPrimaryColor(ToQColor(*picked));
    else
        setSecondaryColor(ToQColor(*picked));
    return true;
}

void ColorWheelControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pick(event->position(), true)) {
        draggingLeft_ = true;
        event->accept();
    } else if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton) &&
               pick(event->position(), false)) {
        draggingRight_ = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void ColorWheelControl::mouseMoveEvent(QMouseEvent* event) {
    // A left press during a right drag can set both flags; the left one is tested first, so the
    // primary colour wins.
    if (draggingLeft_) {
        if (pick(event->position(), true)) event->accept();
    } else if (draggingRight_) {
        if (pick(event->position(), false)) event->accept();
    }
}

void ColorWheelControl::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    draggingLeft_ = false;
    draggingRight_ = false;
}

void ColorWheelControl::paintEvent(QPaintEvent*) {
    const ColorWheelGeometry g(width(), height());
    if (!g.IsUsable()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The ring is 90 flat pieces of 4 degrees, each in the hue of its middle. Piece 0 runs from
    // -90 to -86 on screen with hue 2, which puts hue 0 at the top.
    for (int k = 0; k < 90; ++k) {
        const double a0 = 4.0 * k - 90;
        const double a1 = 4.0 * (k + 1) - 90;
        painter.setBrush(ToQColor(ColorFromHsl(4.0 * k + 2, 1, 0.5, 255)));
        painter.drawPolygon(QPolygonF(
            {OnCircle(g.CenterX, g.CenterY, g.OuterRadius, a0), OnCircle(g.CenterX, g.CenterY, g.OuterRadius, a1),
             OnCircle(g.CenterX, g.CenterY, g.InnerRadius, a1), OnCircle(g.CenterX, g.CenterY, g.InnerRadius, a0)}));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 80), 1));
    painter.drawEllipse(QPointF(g.CenterX, g.CenterY), g.OuterRadius, g.OuterRadius);
    painter.drawEllipse(QPointF(g.CenterX, g.CenterY), g.InnerRadius, g.InnerRadius);

    const HslValue primary = HslOf(ToWheel(primary_));
    // Each of the 16 by 16 cells takes the colour at its centre: the top left one has saturation
    // 0.03125 and lightness 0.96875. Cells are drawn half a pixel larger so that no seams show
    // between them.
    const double cell = g.Square / 16;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            painter.fillRect(QRectF(g.SquareLeft + j * cell, g.SquareTop + i * cell, cell + 0.5, cell + 0.5),
                             ToQColor(ColorFromHsl(primary.Hue, (j + 0.5) / 16, 1 - (i + 0.5) / 16, 255)));
    painter.setPen(QPen(QColor(0, 0, 0, 120), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(g.SquareLeft, g.SquareTop, g.Square, g.Square));

    // Marks a colour twice, on the ring and in the square. The hue gets the same -90 shift as the
    // ring pieces, so hue 90 sits at the right; lightness is flipped because 1 is at the top.
    auto markers = [&](const QColor& color, double diameter, const QColor& fill, const QColor& outline) {
        const HslValue hsl = HslOf(ToWheel(color));
        painter.setBrush(fill);
        painter.setPen(QPen(outline, 1.5));
        const double r = diameter / 2;
        painter.drawEllipse(OnCircle(g.CenterX, g.CenterY, (g.InnerRadius + g.OuterRadius) / 2, hsl.Hue - 90), r, r);
        painter.drawEllipse(
            QPointF(g.SquareLeft + hsl.Saturation * g.Square, g.SquareTop + (1 - hsl.Lightness) * g.Square), r, r);
    };
    markers(primary_, 9, Qt::white, Qt::black);
    // Drawn last and smaller, so when both colours are equal the primary marker still shows around
    // it.
    markers(secondary_, 7, QColor(40, 40, 40), Qt::white);
}

}  // namespace zamo
