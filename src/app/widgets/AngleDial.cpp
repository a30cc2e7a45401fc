/*
 * Paints a small round dial with a number box beside it and lets the user set an angle in degrees
 * by dragging or typing. Both ways of input end in setFromUser, which wraps the angle into 0 up to
 * but not including 360, stores it and emits valueChanged; code that sets the angle through
 * setValue gets no signal. Typed characters collect in buffer_ while editing_ is true and reach
 * the value only through commitEdit. The painter reads this state afresh each time, so handlers
 * change fields and then call update.
 */
#include "app/widgets/AngleDial.h"

#include <cmath>
#include <numbers>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/widgets/ThemeLookup.h"
#include "core/NumberText.h"

namespace zamo {

AngleDial::AngleDial(QWidget* parent) : QWidget(parent) {
    setFixedSize(TotalWidth, static_cast<int>(DialDiameter));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeHorCursor);
    // Colours are looked up on each paint, so a repaint is enough to follow a theme change.
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this, qOverload<>(&QWidget::update));
}

// fmod keeps the sign of its input, so negatives are lifted by a full turn: -30 becomes 330, and
// 725 becomes 5. The last check catches a tiny negative whose sum rounds to exactly 360.
double AngleDial::Normalize(double angle) {
    double r = std::fmod(angle, 360.0);
    if (r < 0) r += 360;
    return r >= 360 ? 0 : r;
}

// Screen y grows downwards, so it is subtracted from the centre to make angles run
// counter-clockwise from the right. A point straight above the centre gives 90; one straight below
// gives -90, wrapped to 270. Only direction counts, so a drag may leave the dial.
double AngleDial::AngleFromPoint(const QPointF& position) {
    const double radians = std::atan2(DialRadius - position.y(), position.x() - DialRadius);
    return Normalize(radians * 180 / std::numbers::pi);
}

void AngleDial::setValue(double value) {
    const double normalized = Normalize(value);
    if (normalized == value_) return;
    value_ = normalized;
    update();
}

// An angle equal to the current one after wrapping emits nothing.
void AngleDial::setFromUser(double angle) {
    const double normalized = Normalize(angle);
    if (normalized == value_) return;
    value_ = normalized;
    update();
    emit valueChanged(value_);
}

QString AngleDial::valueText() const { return QString::number(std::nearbyint(Normalize(value_)), 'f', 0); }

void AngleDial::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A click drops half-typed text without committing it; the stale buffer is cleared when typing
    // next starts.
    editing_ = false;
    dragging_ = true;
    setFocus(Qt::MouseFocusReason);
    setFromUser(AngleFromPoint(event->position()));
    // Needed even when the angle did not change, since the typed text must give way to the value.
    update();
    event->accept();
}

void AngleDial::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    setFromUser(AngleFromPoint(event->position()));
    event->accept();
}

void AngleDial::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler ignores the event, so accept has to come after it.
    QWidget::mouseReleaseEvent(event);
    if (!dragging_) return;
    dragging_ = false;
    update();
    event->accept();
}

void AngleDial::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void AngleDial::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void AngleDial::commitEdit() {
    if (!editing_) return;
    // Cleared before the signal goes out, so a slot that moves the focus away re-enters here and
    // returns at once.
    editing_ = false;
    QString text = buffer_.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    buffer_.clear();
    // Text that does not parse leaves the angle alone; "12,5" is read as 12.5 and "-90" becomes
    // 270. Infinity must be kept out because fmod would turn it into NaN.
    if (const std::optional<double> parsed = ParseFloatInvariant(text.toStdString()); parsed && std::isfinite(*parsed))
        setFromUser(*parsed);
    update();
}

void AngleDial::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const QString text = event->text();
    if (editing_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        commitEdit();
    } else if (editing_ && key == Qt::Key_Escape) {
        editing_ = false;
        buffer_.clear();
        update();
    } else if (editing_ && key == Qt::Key_Backspace) {
        buffer_.chop(1);
        update();
    } else if (text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('-') || text[0] == QLatin1Char('.') ||
                                    text[0] == QLatin1Char(','))) {
        // The first character starts a fresh entry instead of extending the shown value.
        if (!editing_) buffer_.clear();
        editing_ = true;
        buffer_ += text;
        update();
    } else {
        // Enter and Escape outside an edit land here too, so the parent can still act on them.
        event->ignore();
        return;
    }
    event->accept();
}

void AngleDial::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    commitEdit();
}

void AngleDial::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& theme = ThemeLookup::Instance();
    const bool dark = theme.isDarkVariant();
    const QColor ring =
        dark ? theme.color("style_dial_ring", QColor("#686868")) : theme.color("style_divider", QColor("#8A8A8A"));
    const QColor needle =
        dark ? theme.color("style_dial_needle", QColor("#C3C3C3")) : theme.color("style_text", QColor("#1A1A1A"));
    const QColor tip =
        dark ? theme.color("style_dial_tip", QColor("#C3C3C3")) : theme.color("style_text", QColor("#1A1A1A"));
    const QColor box =
        dark ? theme.color("style_slider_track", QColor("#252525")) : theme.color("style_field", QColor("#FFFFFF"));
    const QColor text = theme.color("style_text", QColor(dark ? "#E8E8E8" : "#1A1A1A"));
    const QColor secondary = theme.color("style_text_secondary", QColor(dark ? "#B4B4B4" : "#4A4A4A"));
    const double w = width();

    painter.save();
    painter.translate(DialRadius, DialRadius);
    painter.rotate(-Normalize(value_));  // positive angles turn counter-clockwise on screen
    painter.setPen(QPen(needle, 1.4));
    // At angle zero the needle ends at x = 26 in widget coordinates, inside the ring.
    painter.drawLine(QPointF(0, 0), QPointF(26 - DialRadius, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tip);
    painter.drawEllipse(QPointF(26 - DialRadius, 0), 2, 2);
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 2));
    // The 2-wide pen straddles this outline, so the ring covers 0 to 29.
    painter.drawEllipse(QRectF(1, 1, 27, 27));

    const QRectF boxRect(31, 4.5, w - 31, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(box);
    painter.drawRoundedRect(boxRect, 2, 2);

    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Segoe UI"), QStringLiteral("sans-serif")});
    font.setPointSizeF(10 * 0.75);
    QFont degreeFont = font;
    degreeFont.setPointSizeF(7 * 0.75);
    const QFontMetricsF metrics(font);
    const QFontMetricsF degreeMetrics(degreeFont);
    const QString shown = editing_ ? buffer_ + QLatin1Char('|') : valueText();
    const QString degree = QStringLiteral("\u00B0");
    // Width kept free for the degree sign plus a gap of 1, so the number stays right-aligned
    // against it.
    const double d = degreeMetrics.horizontalAdvance(degree) + 1;
    const double y = DialRadius - metrics.height() / 2;
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(QPointF((w - 4) - d - metrics.horizontalAdvance(shown), y + metrics.ascent()), shown);
    painter.setFont(degreeFont);
    painter.setPen(secondary);
    painter.drawText(QPointF((w - 4) - degreeMetrics.horizontalAdvance(degree), y + 2 + degreeMetrics.ascent()),
                     degree);

    if (hovered_ || dragging_) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(secondary, 1));
        painter.drawRoundedRect(boxRect, 2, 2);
    }
}

}  // namespace zamo
