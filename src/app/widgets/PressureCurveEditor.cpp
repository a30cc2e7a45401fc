/*
 * Paints a pressure curve with its grid, axis labels and point markers. The setters only store
 * their value and ask for a repaint; paintEvent then has PressureCurvePlot::Layout turn the curve,
 * the raw points and the selected index into coordinates, so no geometry is kept between paints.
 * Drawing runs from back to front, and later steps rely on the brush left by earlier ones. Colours
 * are looked up at every paint, which is why a theme change needs nothing but an update.
 */
#include "app/widgets/PressureCurveEditor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/widgets/ThemeLookup.h"
#include "shell/brush/PressureCurvePlot.h"

namespace zamo {

namespace {

// Picks the fallback by the theme's variant. Two uses of one token, such as border and grid, can
// therefore differ only in their fallbacks.
QColor Themed(std::string_view key, const char* light, const char* dark) {
    const ThemeLookup& theme = ThemeLookup::Instance();
    return theme.color(key, QColor(QString::fromLatin1(theme.isDarkVariant() ? dark : light)));
}

QPointF ToQt(const PressureCurvePlot::PointD& p) { return {p.X, p.Y}; }

}  // namespace

PressureCurveEditor::PressureCurveEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PressureCurveEditor"));
    setFixedSize(280, 180);
    setFocusPolicy(Qt::NoFocus);
    // Having `this` as the context ends the connection with the editor; qOverload<> picks the
    // update() that takes no arguments.
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this, qOverload<>(&QWidget::update));
}

void PressureCurveEditor::setCurve(std::optional<PressureCurve> curve) {
    curve_ = std::move(curve);
    update();
}

void PressureCurveEditor::setRawPoints(std::optional<std::vector<PressureCurvePoint>> points) {
    rawPoints_ = std::move(points);
    update();
}

void PressureCurveEditor::setSelectedIndex(int index) {
    selectedIndex_ = index;
    update();
}

void PressureCurveEditor::paintEvent(QPaintEvent*) {
    const PressureCurvePlot plot = PressureCurvePlot::Layout(width(), height(), curve_, rawPoints_, selectedIndex_);
    // Leaves before a painter exists, so not even the background is drawn.
    if (!plot.Visible) return;
    const QColor surface = Themed("style_field", "#FFFFFF", "#252525");
    const QColor border = Themed("style_divider", "#C8C8C8", "#3C3C3C");
    const QColor grid = Themed("style_divider", "#D8D8D8", "#3A3A3A");
    const QColor diagonal = Themed("style_text_secondary", "#B4B4B4", "#5A5A5A");
    const QColor labels = Themed("style_text_secondary", "#4A4A4A", "#B4B4B4");
    const QColor line = Themed("accent", "#2D6CDF", "#4A9EFF");
    const QColor outline = Themed("style_text", "#1A1A1A", "#E8E8E8");
    const QColor selected = Themed("danger", "#C0392B", "#FF6B5A");

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto pen = [](const QColor& colour, double width) {
        // QPen's default square cap would lengthen each grid line by half the pen's width at both
        // ends.
        QPen p(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.setMiterLimit(10);
        return p;
    };
    painter.setPen(pen(border, 1));
    painter.setBrush(surface);
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), 4, 4);
    const QRectF area(plot.Left, plot.Top, plot.Width, plot.Height);
    painter.setPen(pen(grid, 1));
    // Five lines each way, at quarters of the area: 200 wide gives 0, 50, 100, 150 and 200. The
    // outermost ones lie under the border drawn later.
    for (int i = 0; i <= 4; ++i) {
        const double t = i * 0.25;
        painter.drawLine(QPointF(area.left() + t * area.width(), area.top()),
                         QPointF(area.left() + t * area.width(), area.bottom()));
        painter.drawLine(QPointF(area.left(), area.top() + t * area.height()),
                         QPointF(area.right(), area.top() + t * area.height()));
    }
    QPen dashed = pen(diagonal, 1);
    // Dash lengths count in pen widths, so at width 1 this is 3 on and 3 off.
    dashed.setDashPattern({3, 3});
    painter.setPen(dashed);
    painter.drawLine(ToQt(plot.DiagonalFrom), ToQt(plot.DiagonalTo));
    painter.setPen(pen(border, 1.2));
    // The surface brush is still set from the background; with it, the rectangle would cover the
    // grid and the diagonal.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    QFont font(QStringLiteral("Inter"));
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Segoe UI"), QStringLiteral("sans-serif")});
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(labels);
    const QFontMetricsF metrics(font);
    const auto label = [&](const QString& text, double x, double y) {
        // drawText places the baseline at the point it is given. Adding the ascent lets the calls
        // below pass the top of the text instead.
        painter.drawText(QPointF(x, y + metrics.ascent()), text);
    };
    const QString zero = QStringLiteral("0"), one = QStringLiteral("1");
    label(zero, area.left(), area.bottom() + 3);
    label(one, area.right() - metrics.horizontalAdvance(one), area.bottom() + 3);
    // The vertical axis labels stay within the area's height: "0" ends at its bottom edge and "1"
    // starts at its top edge.
    label(zero, area.left() - metrics.horizontalAdvance(zero) - 4, area.bottom() - metrics.height());
    label(one, area.left() - metrics.horizontalAdvance(one) - 4, area.top());

    if (!plot.CurvePath.empty()) {
        QPainterPath path(ToQt(plot.CurvePath.front()));
        for (size_t i = 1; i < plot.CurvePath.size(); ++i) path.lineTo(ToQt(plot.CurvePath[i]));
        painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // drawPath also fills with the current brush, so the open curve stays a mere line only
        // because NoBrush is still set.
        painter.drawPath(path);
    }
    for (const PressureCurvePlot::Marker& marker : plot.Markers) {
        // The selected marker swaps its parts: a surface-coloured rim around a highlighted fill.
        painter.setPen(pen(marker.Selected ? surface : outline, 1.5));
        painter.setBrush(marker.Selected ? selected : surface);
        painter.drawEllipse(ToQt(marker.Centre), marker.Radius, marker.Radius);
    }
}

}  // namespace zamo
