/*
 * Paints check box indicators and focus frames itself and hands the other primitives to Fusion
 * through QProxyStyle. The metric overrides fix the indicator size, and the drawing then fills the
 * rectangle it is given. Colours are looked up in the current application resources during
 * painting and nothing is cached here, so a repaint is enough to pick up a changed token.
 */
#include "app/theme/ZamoStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include "app/theme/IconPath.h"
#include "shell/theme/ApplicationResources.h"
#include "shell/theme/IconGeometries.h"

namespace zamo {

namespace {

// The fallback serves both when no resources are current and when the key is missing. It is
// 0xAARRGGBB and keeps its alpha, so literals need the leading FF to be opaque.
QColor Token(std::string_view key, QRgb fallback) {
    if (const ApplicationResources* r = ApplicationResources::Current())
        if (auto c = r->Find(key)) return QColor::fromRgba(c->ToArgb());
    return QColor::fromRgba(fallback);
}

// Scales the glyph uniformly into a box of w x h centred in `area`.
void DrawGlyph(QPainter* painter, const QPainterPath& glyph, const QRectF& area, double w, double h) {
    const QRectF bounds = glyph.boundingRect();
    // The smaller ratio wins, so the glyph keeps its proportions: a 12 x 8 glyph in a 6 x 6 box
    // gets min(0.5, 0.75) = 0.5 and is drawn 6 x 4.
    const double scale = std::min(w / bounds.width(), h / bounds.height());
    painter->save();
    // Painter transforms act on the path in reverse order: the glyph's centre moves to the origin,
    // is scaled there, then moves to the centre of the area.
    painter->translate(area.center());
    painter->scale(scale, scale);
    painter->translate(-bounds.center());
    painter->fillPath(glyph, Qt::white);
    painter->restore();
}

}  // namespace

ZamoStyle::ZamoStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ZamoStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // An empty std::function throws when called, hence the test.
    if (PolishObserver) PolishObserver(widget);
}

int ZamoStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight: return 12;
        case PM_CheckBoxLabelSpacing: return 5;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void ZamoStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == PE_IndicatorCheckBox) {
        const bool checked = option->state & State_On;
        const bool partial = option->state & State_NoChange;
        const bool hover = option->state & State_MouseOver;
        const QColor accent = Token("accent", 0xFF2563D6);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (!(option->state & State_Enabled)) painter->setOpacity(0.5);
        // The half-pixel inset keeps the 1 px border inside the rectangle: 12 px wide gives an 11
        // px path whose stroke covers exactly 12.
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen(checked || partial || hover ? accent : Token("border_high", 0xFF7A7A7A), 1));
        painter->setBrush(checked || partial ? accent : Token("bg_recessed", 0xFFFFFFFF));
        painter->drawRoundedRect(box, 2, 2);
        if (checked)
            DrawGlyph(painter, ToPainterPath(IconGeometries::CheckGlyph), box, 6, 6);
        else if (partial)
            DrawGlyph(painter, ToPainterPath(IconGeometries::IndeterminateGlyph), box, 6, 2);
        painter->restore();
        return;
    }
    if (element == PE_FrameFocusRect) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        const QRectF r = QRectF(option->rect);
        painter->setPen(QPen(Token("text_primary", 0xFF1E1E1E), 2));
        painter->drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
        // The rings touch without overlapping: the outer stroke covers 0 to 2 px from the edge,
        // the inner one 2.75 ± 0.75, so 2 to 3.5 px.
        painter->setPen(QPen(Token("accent", 0xFF2563D6), 1.5));
        painter->drawRoundedRect(r.adjusted(2.75, 2.75, -2.75, -2.75), 3, 3);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

}  // namespace zamo
