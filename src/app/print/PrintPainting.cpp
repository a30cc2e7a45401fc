/*
 * Sets a job's sheet on a printer and draws one page through a painter. Positions in a job are in
 * points, and a single scale factor turns them into device pixels, so the same page fits any
 * resolution. SetPage belongs before the painter is opened, DrawPage after.
 */
#include "app/print/PrintPainting.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "app/mvvm/ViewModelBinding.h"
#include "shell/print/PrintJob.h"

namespace zamo::PrintPainting {

namespace {

QRectF ToDevice(const PrintRect& r, double scale) {
    return QRectF(r.X * scale, r.Y * scale, r.Width * scale, r.Height * scale);
}

}  // namespace

bool SetPage(QPrinter& printer, const PrintJob& job) {
    // Full page mode with zero margins puts the origin at the sheet's corner, so the job's
    // rectangles need no offset.
    printer.setFullPage(true);
    const QPageSize size(QSizeF(job.Paper.Width, job.Paper.Height), QPageSize::Point, QString(), QPageSize::ExactMatch);
    const QPageLayout::Orientation orientation =
        job.Orientation == PrintOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    return printer.setPageLayout(QPageLayout(size, orientation, QMarginsF(), QPageLayout::Point));
}

void DrawPage(QPainter& painter, const PrintJobPage& page, double devicePerPoint) {
    for (const PrintJobImage& item : page.Images) {
        const QRectF target = ToDevice(item.Target, devicePerPoint);
        if (!item.Image) {
            painter.fillRect(target, QColor(0xC0, 0xC0, 0xC0));
            continue;
        }
        // The source rectangle below is in image pixels and is not scaled.
        const RgbaImage& image = *item.Image;
        // A view of the job's pixels: the job outlives the drawing.
        const QImage view(image.Rgba.data(), image.Width, image.Height, static_cast<qsizetype>(image.Width) * 4,
                          QImage::Format_RGBA8888);
        painter.drawImage(target, view, QRectF(item.Source.X, item.Source.Y, item.Source.Width, item.Source.Height));
    }
    painter.setPen(Qt::black);
    for (const PrintJobText& text : page.Texts) {
        QFont font = painter.font();
        // Qt rejects pixel sizes below 1, hence the floor. At 96 dpi, 9 points become 12 pixels.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(text.FontSizePt * devicePerPoint))));
        painter.setFont(font);
        const QRectF box = ToDevice(text.Box, devicePerPoint);
        // Eliding in the middle keeps both ends of a long text readable.
        const QString elided =
            QFontMetricsF(font, painter.device()).elidedText(Binding::ToQt(text.Text), Qt::ElideMiddle, box.width());
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, elided);
    }
}

}  // namespace zamo::PrintPainting
