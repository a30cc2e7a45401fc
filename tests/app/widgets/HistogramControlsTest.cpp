/*
 * Checks the histogram outline as pure geometry, then the plot control by rendering it into an
 * image and reading pixels back. The image starts in a marker colour, so a pixel that still has it
 * was never painted.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/widgets/HistogramControls.h"

namespace zamo {
namespace {

TEST(HistogramFigure, SpreadsTheBinsOverTheWidthWithThePeakAtTheTop) {
    std::vector<int32_t> bins(64, 0);
    bins[10] = 50;
    bins[63] = 100;
    // The 64 bins give 66 points, because a baseline corner is added at each end and bin i sits at
    // index i + 1. Bin 10 lands at x = 10 * 630 / 63 = 100 and y = 200 - 200 * 50 / 100 = 100.
    const QPolygonF figure = HistogramFigure(bins.data(), bins.size(), 100, 630, 200);
    ASSERT_EQ(figure.size(), 66);
    EXPECT_EQ(figure.front(), QPointF(0, 200));
    EXPECT_EQ(figure.back(), QPointF(630, 200));
    EXPECT_EQ(figure[11], QPointF(100, 100));  // bin 10, W / 63 apart, half the peak
    EXPECT_EQ(figure[64], QPointF(630, 0));
    // A single bin has no spacing to spread over the width, and a peak of 0 gives no scale, so
    // both yield an empty figure.
    EXPECT_TRUE(HistogramFigure(bins.data(), 1, 100, 630, 200).isEmpty());
    EXPECT_TRUE(HistogramFigure(bins.data(), bins.size(), 0, 630, 200).isEmpty());
}

// What the plot leaves in an image filled with a marker colour.
QImage Painted(HistogramPlotControl& plot, int width, int height) {
    plot.resize(width, height);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255));
    // DrawWindowBackground is left out of the flags, so Qt does not fill the image before the plot
    // paints and the marker survives.
    plot.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(HistogramPlotControl, DrawsNothingWhenTooSmallAndItsGridAndLabelsWithoutData) {
    QtTestApplication::Ensure();
    HistogramPlotControl plot;
    plot.setAttribute(Qt::WA_OpaquePaintEvent);
    // Each size falls short in one dimension only, so each limit is tested apart from the other.
    for (auto [w, h] : {std::pair{7, 100}, std::pair{100, 23}}) {
        const QImage image = Painted(plot, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(image.pixelColor(x, y), QColor(255, 0, 255)) << w << "x" << h;
    }
    // All-zero bins: only the background (the fallback colour without a
    // theme), the grid and the labels.
    auto statistics = std::make_shared<RgbaStatistics>();
    // The resize has to come before the address of Channels[0].Histogram is taken, as a later one
    // could move the channel and leave the pointer dangling.
    statistics->Channels.resize(1);
    auto series = std::make_shared<std::vector<HistogramPlotSeries>>(
        std::vector<HistogramPlotSeries>{{statistics, &statistics->Channels[0].Histogram, HistogramPlotColors::Red}});
    plot.setSeries(series);
    const QImage image = Painted(plot, 200, 116);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0xF7, 0xF7, 0xF7));
    EXPECT_EQ(image.pixelColor(50, 10), QColor(0x88, 0x88, 0x88));  // the grid at W / 4
    int red = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) red += image.pixelColor(x, y) == QColor(0xE0, 0x40, 0x40);
    EXPECT_EQ(red, 0);
}

}  // namespace
}  // namespace zamo
