/*
 * Paints the picture into a premultiplied QImage with fixed pixel coordinates, converts it to
 * straight alpha, and copies the result into a tightly packed byte vector. The texts go through
 * one helper that centres each on the same vertical axis. QPainter text needs a running
 * QGuiApplication, so that must exist before the call.
 */
#include "app/documents/StarterSamplePainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstring>

#include "shell/documents/RecentFilesService.h"

namespace zamo {

namespace {

// Centred on x = 640 with its baseline at `baseline`.
void CentredLine(QPainter& painter, const QString& text, int pixelSize, int baseline, const QColor& colour) {
    // Starts from the painter's own font, so the family is kept and only the size changes. The new
    // font and pen stay set on the painter, which is why each call sets both.
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(colour);
    // Half the measured width is taken off the centre: a text 200 pixels wide starts at x = 540.
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    painter.drawText(QPointF(640 - width / 2, baseline), text);
}

}  // namespace

std::vector<uint8_t> PaintStarterSample() {
    // The image starts with undefined pixels, so the opaque gradient over the whole rectangle has
    // to be painted before anything else.
    QImage image(StarterSample::Width, StarterSample::Height, QImage::Format_RGBA8888_Premultiplied);
    {
        // The block ends the painter before the image is read below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QLinearGradient ground(0, 0, StarterSample::Width, StarterSample::Height);
        ground.setColorAt(0, QColor(0x1B, 0x1B, 0x22));
        ground.setColorAt(1, QColor(0x10, 0x10, 0x15));
        painter.fillRect(image.rect(), ground);
        painter.fillRect(QRectF(0, 0, StarterSample::Width, 6), QColor(0xFF, 0x99, 0x58, 0x0D));
        painter.setPen(QPen(QColor(0x40, 0x99, 0x58, 0x0D), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(640, 320), 160, 160);
        const QColor secondary(0xA0, 0xA0, 0xB0);
        CentredLine(painter, QStringLiteral("Zamo"), 48, 330, QColor(0xF0, 0xF0, 0xF5));
        CentredLine(painter, QStringLiteral("Professional Layered Raster & Vector Studio"), 22, 385, secondary);
        CentredLine(painter, QString::fromUtf8("SIMD Rendering \u2022 Tile Pipeline \u2022 Multi-Platform"), 22, 425,
                    secondary);
        CentredLine(painter, QStringLiteral("Paint with brushes, add layers, or use File > Open to open your images."),
                    16, 670, QColor(0x70, 0x70, 0x80));
    }
    const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<uint8_t> rgba(static_cast<size_t>(StarterSample::Width) * StarterSample::Height * 4);
    const size_t row = static_cast<size_t>(StarterSample::Width) * 4;
    // Copies through constScanLine, so the packed result does not depend on the image's own line
    // stride. At 1280 pixels a row is 5120 bytes.
    for (int y = 0; y < StarterSample::Height; ++y)
        std::memcpy(rgba.data() + row * static_cast<size_t>(y), straight.constScanLine(y), row);
    return rgba;
}

}  // namespace zamo
