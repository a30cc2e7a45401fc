#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QPolygonF>
#include <QWidget>

#include "io/inspection/ImageInspectionReport.h"
#include "shell/panels/HistogramPlotSeries.h"

class QPainter;

namespace zamo {

// The closed figure of one curve: from the bottom-left corner, one point
// per bin with the peak at the top edge, to the bottom-right corner. The
// bins spread over the full width (bin i at i × width ÷ (n − 1)).
QPolygonF HistogramFigure(const int32_t* bins, size_t count, double peak, double width, double height);

// The channel histograms of an inspection report: red, green and blue,
// then alpha, then luminance, each over the others, all against the one
// peak of every channel the report has (shown or not). Fixed colours: it
// does not follow the theme.
class HistogramControl final : public QWidget {
    Q_OBJECT
public:
    explicit HistogramControl(QWidget* parent = nullptr);

    void setReport(std::shared_ptr<const ImageInspectionReport> report);
    const std::shared_ptr<const ImageInspectionReport>& report() const { return report_; }
    void setShowRgb(bool on);
    void setShowAlpha(bool on);
    void setShowLuminance(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const ImageInspectionReport> report_;
    bool showRgb_ = true;
    bool showAlpha_ = true;
    bool showLuminance_ = true;
};

// Curves over a grid with the value labels 0 … 255 in a strip below, in the
// theme's "PanelBackgroundBrush" and "TextSecondaryBrush" (looked up at
// every paint, so it follows theme switches).
class HistogramPlotControl final : public QWidget {
    Q_OBJECT
public:
    static constexpr int AxisStripHeight = 16;
    static constexpr int AxisLabelSize = 9;

    explicit HistogramPlotControl(QWidget* parent = nullptr);

    void setSeries(std::shared_ptr<const std::vector<HistogramPlotSeries>> series);
    const std::shared_ptr<const std::vector<HistogramPlotSeries>>& series() const { return series_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const std::vector<HistogramPlotSeries>> series_;
};

}  // namespace zamo
