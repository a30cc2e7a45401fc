/*
 * Paints a numeric field and turns mouse, wheel, key and input method events into calls on
 * ValueSliderModel, which holds the value and the typed text. Handlers that can alter the value
 * run inside change(), which repaints and emits valueChanged only if the value really moved.
 * Typing only fills the edit buffer; the number takes effect when the edit is committed by Enter,
 * a left press, the pointer leaving or focus loss. Painting reads the model afresh each time, in
 * one of two layouts.
 */
#include "app/widgets/ValueSlider.h"

#include <cmath>

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QWheelEvent>

#include "app/widgets/ThemeLookup.h"

namespace zamo {
namespace {

QFont FieldFont(double pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Segoe UI"), QStringLiteral("sans-serif")});
    font.setPointSizeF(pixelSize * 0.75);
    font.setWeight(QFont::Normal);
    return font;
}

QColor Themed(std::string_view key, const char* fallback) {
    return ThemeLookup::Instance().color(key, QColor(fallback));
}

// Scales the alpha the colour already has instead of replacing it: a theme colour at 0.5 with
// opacity 0.55 ends at 0.275.
QColor WithOpacity(QColor color, double opacity) {
    color.setAlphaF(color.alphaF() * std::clamp(opacity, 0.0, 1.0));
    return color;
}

}  // namespace

// Returns 0 for other keys, which keyPressEvent uses directly as its "not a typed character"
// condition. The digit arithmetic relies on Qt's digit key codes being consecutive.
char ValueSliderKeyToChar(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<char>('0' + (key - Qt::Key_0));
    switch (key) {
        case Qt::Key_Minus: return '-';
        case Qt::Key_Period: return '.';
        case Qt::Key_Comma: return ',';
        default: return 0;
    }
}

ValueSlider::ValueSlider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(20);
    setMinimumHeight(18);
    setMaximumHeight(24);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_InputMethodEnabled);
    // update() is overloaded, so qOverload picks the version without arguments. Naming this as the
    // receiver ends the connection when the slider is destroyed, which matters because the
    // ThemeLookup outlives it.
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this, qOverload<>(&QWidget::update));
}

// Wraps each user action that may alter the value. The comparison is exact and spans the whole
// action, so several model calls inside one action give at most one signal, and committing an
// unchanged number gives none. The signal comes last, when the model is already in its final
// state, so a slot may read value() or call setValue().
template <typename F>
void ValueSlider::change(F&& action) {
    const double before = model_.Value();
    action();
    update();
    if (model_.Value() != before) emit valueChanged(model_.Value());
}

void ValueSlider::setValue(double value) {
    // Stops a binding that echoes the value back after valueChanged from reaching the model or
    // causing a repaint.
    if (value == model_.Value()) return;
    model_.SetBoundValue(value);
    update();
}

// Leaves the held value alone and emits nothing, even if it now lies outside the range; the
// painting code clamps the fraction it draws.
void ValueSlider::setRange(double minimum, double maximum) {
    model_.Minimum = minimum;
    model_.Maximum = maximum;
    update();
}

void ValueSlider::setLogarithmic(std::optional<bool> logarithmic) {
    model_.Logarithmic = logarithmic;
    update();
}

void ValueSlider::setLogarithmicMinimum(std::optional<double> minimum) {
    model_.LogarithmicMinimum = minimum;
    update();
}

void ValueSlider::setLabel(const QString& label) {
    label_ = label;
    update();
}

void ValueSlider::setUnit(const QString& unit) {
    unit_ = unit;
    update();
}

void ValueSlider::setFormat(const QString& format) {
    format_ = format;
    update();
}

void ValueSlider::setStyleVariant(bool styleVariant) {
    styleVariant_ = styleVariant;
    update();
}

QString ValueSlider::valueText() const {
    return QString::fromStdString(FormatNumberPattern(model_.Value(), format_.toStdString())) + unit_;
}

// ---- Input -------------------------------------------------------------------

void ValueSlider::enterEvent(QEnterEvent*) {
    hovered_ = true;
    setFocus(Qt::MouseFocusReason);  // typing edits the field under the pointer at once
    update();
}

void ValueSlider::leaveEvent(QEvent*) {
    hovered_ = false;
    // Leaving ends typed entry but does not give up keyboard focus, so the arrow keys go on
    // working here.
    change([this] { model_.CommitEdit(); });
}

void ValueSlider::mousePressEvent(QMouseEvent* event) {
    // The right button abandons a typed number. With no edit in progress the event is ignored, so
    // it passes on to the parent widget.
    if (event->button() == Qt::RightButton) {
        if (model_.IsEditing()) {
            model_.CancelEdit();
            update();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF pos = event->position();
    change([&] {
        // Typed text is committed before the click acts, so a stepper click counts from the number
        // just typed. Both happen in one change(), so listeners hear only the final value.
        model_.CommitEdit();
        dragging_ = true;
        if (pos.x() >= width() - StepperWidth) {
            // The upper half steps up and the lower half down: at height 20, y = 9 gives +1 and y
            // = 10 gives -1.
            model_.StepValue(pos.y() < height() * 0.5 ? 1 : -1);
        } else {
            // At width 120 the track is 106 wide, so a press at x = 53 sets the value for fraction
            // 0.5.
            model_.SetValue(model_.ValueFromFraction(std::clamp(pos.x() / trackWidth(), 0.0, 1.0)));
        }
    });
    event->accept();
}

void ValueSlider::mouseMoveEvent(QMouseEvent* event) {
    // Keeps moves made with another button held from changing the value, since only a left press
    // starts a drag.
    if (!dragging_) return;
    const double x = event->position().x();
    // Qt goes on sending moves to the pressed widget when the pointer is outside it, so x may be
    // negative or past the track; the clamp holds the value at the end of the range.
    change([&] { model_.SetValue(model_.ValueFromFraction(std::clamp(x / trackWidth(), 0.0, 1.0))); });
    event->accept();
}

void ValueSlider::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (!dragging_) return;
    dragging_ = false;
    // Must follow the base call, because QWidget's handler ignores the event.
    event->accept();
}

void ValueSlider::wheelEvent(QWheelEvent* event) {
    // Only the sign counts, so a delta of 15 and one of 120 both move one step. A purely
    // horizontal scroll has dy 0 and changes nothing.
    const int dy = event->angleDelta().y();
    if (dy != 0) change([&] { model_.StepValue(dy > 0 ? 1 : -1); });
    event->accept();  // the panel beneath does not scroll
}

void ValueSlider::keyPressEvent(QKeyEvent* event) {
    // Select All in a field is the field's (there is one value, which the
    // next digit replaces): it must not reach the canvas's Select All.
    if (event->matches(QKeySequence::SelectAll)) {
        event->accept();
        return;
    }
    const int key = event->key();
    const bool editing = model_.IsEditing();
    // Backspace, Enter and Escape belong to the field only during an edit. Otherwise they fall
    // through to the last branch and are ignored, so a surrounding dialog can still receive Enter
    // and Escape.
    if (key == Qt::Key_Backspace && editing) {
        model_.Backspace();
        update();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editing) {
        change([this] { model_.CommitEdit(); });
    } else if (key == Qt::Key_Escape && editing) {
        model_.CancelEdit();
        update();
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        change([&] { model_.StepValue(key == Qt::Key_Up ? 1 : -1); });
    } else if (const char c = ValueSliderKeyToChar(key)) {
        // Runs outside change(), so nothing is emitted per character; listeners hear of the number
        // when it is committed.
        model_.Type(c);
        update();
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void ValueSlider::inputMethodEvent(QInputMethodEvent* event) {
    // Characters committed by an input method; keys arrive as key presses.
    bool accepted = false;
    for (QChar c : event->commitString()) {
        // The range test comes first so that the narrowing to char below loses nothing. Characters
        // outside ASCII, such as full-width digits, are skipped one by one while the rest of the
        // string is still used.
        if (c.unicode() < 0x80 && ValueSliderModel::IsTypable(c.unicode())) {
            model_.Type(static_cast<char>(c.unicode()));
            accepted = true;
        }
    }
    if (accepted) {
        update();
        event->accept();
    }
}

void ValueSlider::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Covers focus moving away by Tab or by code while the pointer stays over the field.
    change([this] { model_.CommitEdit(); });
}

// ---- Drawing -----------------------------------------------------------------

void ValueSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (styleVariant_)
        paintStyleVariant(painter);
    else
        paintStudioField(painter);
}

// Draws from back to front: field, progress bar, stepper arrows, then text under a clip that keeps
// it off the arrows. During an edit the bar is left out and the buffer replaces label and value.
void ValueSlider::paintStudioField(QPainter& painter) {
    const double w = width();
    const double h = height();
    const QColor background = Themed("bg_recessed", "#1E1E1E");
    const QColor border = Themed("border_high", "#7A7A7A");
    const QColor accent = Themed("accent", "#3884F0");
    const QColor secondary = Themed("text_secondary", "#A8A8A8");
    const QColor primary = Themed("text_primary", "#E6E6E6");
    const bool active = hovered_ || hasFocus() || model_.IsEditing();

    QPainterPath field;
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp
    // under antialiasing.
    field.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    painter.fillPath(field, background);
    painter.setPen(QPen(active ? accent : WithOpacity(border, 0.55), 1));
    painter.drawPath(field);

    // A value set from outside may lie beyond the range, so the fraction is clamped before it
    // sizes the bar. At width 120, fraction 0.5 gives a bar (106 - 1) * 0.5 = 52.5 wide.
    const double fraction = std::clamp(model_.FractionFromValue(model_.Value()), 0.0, 1.0);
    if (fraction > 0 && !model_.IsEditing()) {
        painter.save();
        // Keeps the bar inside the rounded corners; restore() then lifts this clip before the
        // arrows are drawn.
        painter.setClipPath(field);
        painter.fillRect(QRectF(1, h - 3, std::max(0.0, (trackWidth() - 1) * fraction), 2),
                         WithOpacity(accent, active ? 1.0 : 0.85));
        painter.restore();
    }

    const double cx = w - 7;
    const double cy = h / 2;
    const QColor arrows = WithOpacity(secondary, active ? 1.0 : 0.7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(arrows);
    painter.drawPolygon(QPolygonF({QPointF(cx - 2.5, cy - 1.5), QPointF(cx + 2.5, cy - 1.5), QPointF(cx, cy - 4.5)}));
    painter.drawPolygon(QPolygonF({QPointF(cx - 2.5, cy + 1.5), QPointF(cx + 2.5, cy + 1.5), QPointF(cx, cy + 4.5)}));

    painter.setClipRect(QRectF(0, 0, w - StepperWidth, h));
    painter.setFont(FieldFont(10.5));
    const QFontMetricsF metrics(painter.font());
    const double textRight = w - StepperWidth;
    auto drawText = [&](const QString& text, double x, double y, const QColor& color) {
        painter.setPen(color);
        // drawText takes the baseline, while y here is the top of the line, hence the added
        // ascent.
        painter.drawText(QPointF(x, y + metrics.ascent()), text);
    };
    if (model_.IsEditing()) {
        const QString text = editBuffer() + QLatin1Char('|');
        // The text is right-aligned with a trailing bar as the caret. Once it is too long it
        // starts at x = 6 and the clip cuts its right end.
        drawText(text, std::max(6.0, textRight - 6 - metrics.horizontalAdvance(text)), (h - metrics.height()) / 2,
                 primary);
        return;
    }
    const QString value = valueText();
    const double valueWidth = metrics.horizontalAdvance(value);
    const double y = (h - metrics.height()) / 2 - 0.5;
    if (!label_.isEmpty()) {
        const double labelWidth = metrics.horizontalAdvance(label_);
        // Label and value stand apart only if both fit with a gap of 12 and margins of 6. At width
        // 120 textRight is 106: widths 40 and 30 need 88 and fit, while 60 and 30 need 108 and are
        // joined as "label: value", centred.
        if (textRight >= labelWidth + 12 + valueWidth + 6) {
            drawText(label_, 6, y, secondary);
            drawText(value, textRight - 6 - valueWidth, y, primary);
        } else {
            const QString joined = label_ + QStringLiteral(": ") + value;
            drawText(joined, std::max(4.0, (textRight - metrics.horizontalAdvance(joined)) / 2), y, primary);
        }
        return;
    }
    drawText(value, std::max(6.0, textRight - 6 - valueWidth), y, primary);
}

// Repeats the measurements of paintStudioField, so the font size, gaps and margins must be changed
// in both places. The 8 in the last test is the joined text's smallest left margin of 4, counted
// on both sides.
bool ValueSlider::showsWholeText() const {
    if (styleVariant_) return true;
    const QFontMetricsF metrics(FieldFont(10.5));
    const double textRight = width() - StepperWidth;
    const double valueWidth = metrics.horizontalAdvance(valueText());
    if (label_.isEmpty()) return valueWidth + 6 <= textRight;
    if (textRight >= metrics.horizontalAdvance(label_) + 12 + valueWidth + 6) return true;
    return metrics.horizontalAdvance(label_ + QStringLiteral(": ") + valueText()) + 8 <= textRight;
}

// Lays out from the right edge: unit, value box of up to 34, gap of 5, then the track in what
// remains. At width 120 without a unit, a = 120, b = 86 and the track is 81 long; a unit 12 wide
// reserves 15 and leaves 66.
void ValueSlider::paintStyleVariant(QPainter& painter) {
    const bool dark = ThemeLookup::Instance().isDarkVariant();
    const QColor fill = Themed("style_slider_fill", dark ? "#808080" : "#9A9A9A");
    const QColor box = dark ? Themed("style_slider_track", "#252525") : Themed("style_field", "#FFFFFF");
    const QColor text = Themed("style_text", dark ? "#E8E8E8" : "#1A1A1A");
    const QColor secondary = Themed("style_text_secondary", dark ? "#B4B4B4" : "#4A4A4A");
    const double w = width();
    const double h = height();

    // The unit is measured with this font, so it must be drawn with the same size further down or
    // the reserved space no longer fits.
    painter.setFont(FieldFont(9));
    const QString unit =
        unit_.trimmed().isEmpty() ? QString() : QString(unit_).remove(QRegularExpression(QStringLiteral("\\s+$")));
    const double unitSpace = unit.isEmpty() ? 0 : QFontMetricsF(painter.font()).horizontalAdvance(unit) + 3;
    const double a = w - unitSpace;
    const double b = std::max(0.0, a - 34);
    const double length = std::max(0.0, b - 5);
    const double cy = h / 2;
    if (length > 0) {
        painter.setPen(QPen(fill, 2));
        painter.drawLine(QPointF(0, cy), QPointF(length, cy));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Clamped like the bar of the other layout; with no room for a track, length is 0 and the knob
    // stays at x = 0.
    const double knob = std::clamp(model_.FractionFromValue(model_.Value()) * length, 0.0, length);
    painter.drawEllipse(QPointF(knob, cy), 5.5, 5.5);
    // False only when the unit leaves no width at all. With a = 20 the box shrinks to 20 and
    // starts at the left edge.
    if (a > b) {
        const QRectF boxRect(b, cy - 10, a - b, 20);
        painter.setBrush(box);
        painter.drawRoundedRect(boxRect, 2, 2);
        painter.setFont(FieldFont(10));
        const QFontMetricsF metrics(painter.font());
        // The box shows the number without its unit, which is drawn beside it, so valueText() does
        // not serve here.
        const QString shown = model_.IsEditing()
                                  ? editBuffer() + QLatin1Char('|')
                                  : QString::fromStdString(FormatNumberPattern(model_.Value(), format_.toStdString()));
        painter.setPen(text);
        painter.drawText(
            QPointF(b + ((a - b) - metrics.horizontalAdvance(shown)) / 2, cy - metrics.height() / 2 + metrics.ascent()),
            shown);
        if (hovered_ || hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(secondary, 1));
            painter.drawRoundedRect(boxRect, 2, 2);
        }
    }
    if (!unit.isEmpty()) {
        painter.setFont(FieldFont(9));
        const QFontMetricsF metrics(painter.font());
        painter.setPen(secondary);
        painter.drawText(QPointF(a + 3, cy - metrics.height() / 2 + metrics.ascent()), unit);
    }
}

}  // namespace zamo
