/*
 * Paints histograms as translucent outlined figures over quarter lines, in two widgets. Setters
 * replace the shared data or a flag and request a repaint; each paintEvent finds the highest bin
 * in its data, has HistogramFigure scale the bins to that one peak and draws the result with
 * DrawFigure. One common peak keeps the heights comparable between figures. HistogramControl picks
 * a report's channels by fixed index, while HistogramPlotControl draws the series it is given
 * above a labelled axis.
 */
#include "app/widgets/HistogramControls.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "app/widgets/ThemeLookup.h"

namespace zamo {

namespace {

QColor Argb(uint32_t argb) { return QColor::fromRgba(argb); }

// A filled figure at alpha 48 under a 1-wide outline in the opaque colour.
void DrawFigure(QPainter& painter, const QPolygonF& figure, QColor color) {
    // Drops whatever alpha the colour came with, so the outline is opaque and the fill depends on
    // the 48 alone.
    color.setAlpha(255);
    QColor fill = color;
    fill.setAlpha(48);
    QPainterPath path;
    path.addPolygon(figure);
    path.closeSubpath();
    painter.fillPath(path, fill);
    painter.setPen(QPen(color, 1));
    painter.drawPath(path);
}

// max_element over no bins returns the end pointer, which must not be read, so an empty histogram
// counts as peak 0.
int32_t PeakOf(const int32_t* bins, size_t count) { return count == 0 ? 0 : *std::max_element(bins, bins + count); }

}  // namespace

// Runs from the bottom left corner over one point per bin to the bottom right corner. Bins 0, 5,
// 10 with peak 10 in 100 by 40 give (0,40), (0,40), (50,20), (100,0), (100,40).
QPolygonF HistogramFigure(const int32_t* bins, size_t count, double peak, double width, double height) {
    QPolygonF figure;
    // A single bin would divide by count - 1 = 0 and a zero peak by itself; both give an empty
    // figure.
    if (count < 2 || peak <= 0) return figure;
    figure.reserve(static_cast<qsizetype>(count) + 2);
    figure << QPointF(0, height);
    for (size_t i = 0; i < count; ++i)
        figure << QPointF(static_cast<double>(i) * width / static_cast<double>(count - 1),
                          (1.0 - bins[i] / peak) * height);
    figure << QPointF(width, height);
    return figure;
}

// ---- HistogramControl ----

HistogramControl::HistogramControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HistogramControl"));
}

void HistogramControl::setReport(std::shared_ptr<const ImageInspectionReport> report) {
    report_ = std::move(report);
    update();
}

void HistogramControl::setShowRgb(bool on) {
    showRgb_ = on;
    update();
}

void HistogramControl::setShowAlpha(bool on) {
    showAlpha_ = on;
    update();
}

void HistogramControl::setShowLuminance(bool on) {
    showLuminance_ = on;
    update();
}

void HistogramControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double w = width(), h = height();
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80, 20));
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80, 40), 1));
    for (int i = 1; i <= 3; ++i) painter.drawLine(QPointF(w * i / 4, 0), QPointF(w * i / 4, h));
    if (!report_ || report_->Channels.empty() || w <= 1 || h <= 1) return;
    // The peak covers every channel, also those switched off, so turning one on or off doesn't
    // rescale the others.
    int32_t peak = 0;
    for (const ChannelStatistics& c : report_->Channels)
        peak = std::max(peak, PeakOf(c.Histogram.data(), c.Histogram.size()));
    if (peak < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& channels = report_->Channels;
    auto draw = [&](size_t index, uint32_t color) {
        const auto& bins = channels[index].Histogram;
        DrawFigure(painter, HistogramFigure(bins.data(), bins.size(), peak, w, h), Argb(color));
    };
    // Channels 0 to 2 are drawn as red, green and blue, 3 as alpha and 4 as luminance. Each size
    // test guards the index used after it, so a shorter report leaves out the figures it has no
    // channel for.
    if (showRgb_ && channels.size() >= 3) {
        draw(0, HistogramPlotColors::Red);
        draw(1, HistogramPlotColors::Green);
        draw(2, HistogramPlotColors::Blue);
    }
    if (showAlpha_ && channels.size() >= 4) draw(3, 0xFFB0B0B0);
    if (showLuminance_ && channels.size() >= 5) draw(4, HistogramPlotColors::Luminance);
}

// ---- HistogramPlotControl ----

HistogramPlotControl::HistogramPlotControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HistogramPlotControl"));
    // paintEvent looks the theme colours up each time, so a repaint is enough to follow a theme
    // change.
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this, [this] { update(); });
}

void HistogramPlotControl::setSeries(std::shared_ptr<const std::vector<HistogramPlotSeries>> series) {
    series_ = std::move(series);
    update();
}

void HistogramPlotControl::paintEvent(QPaintEvent*) {
    const double w = width(), h = height();
    if (w < 8 || h < 24) return;
    const ThemeLookup& theme = ThemeLookup::Instance();
    const QColor background = theme.color("PanelBackgroundBrush", QColor(0xF7, 0xF7, 0xF7));
    const QColor lines = theme.color("TextSecondaryBrush", QColor(0x88, 0x88, 0x88));
    QPainter painter(this);
    painter.fillRect(rect(), background);
    // Grid and figures use only this height; the strip below it is kept for the axis labels.
    const double plot = h - AxisStripHeight;
    painter.setPen(QPen(lines, 1));
    for (int i = 1; i <= 3; ++i) {
        painter.drawLine(QPointF(0, plot * i / 4), QPointF(w, plot * i / 4));
        painter.drawLine(QPointF(w * i / 4, 0), QPointF(w * i / 4, plot));
    }
    int32_t peak = 0;
    if (series_)
        for (const HistogramPlotSeries& s : *series_)
            if (s.Bins) peak = std::max(peak, PeakOf(s.Bins->data(), s.Bins->size()));
    // A peak above 0 can only come from a series, so series_ is not null inside this block.
    if (peak > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        for (const HistogramPlotSeries& s : *series_)
            if (s.Bins)
                DrawFigure(painter, HistogramFigure(s.Bins->data(), s.Bins->size(), peak, w, plot), Argb(s.Color));
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    QFont font = painter.font();
    font.setPointSize(AxisLabelSize);
    painter.setFont(font);
    // DrawFigure leaves its own pen set, so the label colour has to be chosen again here.
    painter.setPen(lines);
    const double top = plot + 3;
    for (int value : {0, 64, 128, 192, 255}) {
        const QString text = QString::number(value);
        const double x = value * w / 255;
        const double textWidth = painter.fontMetrics().horizontalAdvance(text);
        // The end labels sit flush with the edges so they aren't cut off; the others are centred
        // on their value. At a width of 510, 128 lies at x 256, and a text 20 wide starts at 246.
        const double left = value == 0 ? 0 : value == 255 ? w - textWidth : x - textWidth / 2;
        painter.drawText(QRectF(left, top, textWidth + 1, AxisStripHeight), Qt::AlignLeft | Qt::AlignTop, text);
    }
}

}  // namespace zamo
