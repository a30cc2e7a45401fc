/*
 * Maps the canvas's cursor kinds to Qt cursors. Plain kinds use stock shapes, while the eyedropper
 * and the bucket are painted by functions that return an image and report its hotspot through
 * their parameter. FromImage joins the two into a cursor, which For keeps for later requests.
 */
#include "app/canvas/CanvasCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zamo::CanvasCursors {

namespace {

QImage TransparentCanvas() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before anything is painted on it.
    image.fill(Qt::transparent);
    return image;
}

QPen OutlinePen(double width, QColor color = Qt::black) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QCursor FromImage(QImage (*draw)(QPoint&)) {
    QPoint hotspot;
    QImage image = draw(hotspot);
    // A failed allocation gives a null image; the stock cross then stands in.
    if (image.isNull()) return QCursor(Qt::CrossCursor);
    return QCursor(QPixmap::fromImage(image), hotspot.x(), hotspot.y());
}

}  // namespace

QImage EyedropperImage(QPoint& hotspot) {
    // Has to match the translation below, which puts the pipette's tip on this same pixel.
    hotspot = QPoint(1, 21);
    QImage image = TransparentCanvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn along the pipette, from its tip at the origin to the bulb.
    p.translate(1, 21);
    // With y growing downwards, -45 degrees points the x axis up and to the right: the bulb's end,
    // 18.5 along it, lands near (14, 8).
    p.rotate(-45);
    QPolygonF tube({{0, 0}, {2, 0.8}, {4, 1.9}, {11, 1.9}, {11, -1.9}, {4, -1.9}, {2, -0.8}});
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(tube);
    p.setBrush(QColor(0xB4, 0xB9, 0xBE));
    p.drawRect(QRectF(QPointF(11, -2.5), QPointF(12.2, 2.5)));
    QPainterPath bulb;
    bulb.moveTo(12.2, 1.9);
    bulb.cubicTo(14, 3.2, 16.5, 3.2, 18.5, 0);
    bulb.cubicTo(16.5, -3.2, 14, -3.2, 12.2, -1.9);
    bulb.closeSubpath();
    p.setBrush(QColor(0x37, 0x37, 0x3C));
    p.drawPath(bulb);

    // One contour round all the parts, down one side and back along the other, so no inner edge is
    // stroked by accident; the two lines across are added afterwards.
    QPainterPath outline;
    outline.moveTo(0, 0);
    for (QPointF pt :
         {QPointF(2, 0.8), QPointF(4, 1.9), QPointF(11, 1.9), QPointF(11, 2.5), QPointF(12.2, 2.5), QPointF(12.2, 1.9)})
        outline.lineTo(pt);
    outline.cubicTo(14, 3.2, 16.5, 3.2, 18.5, 0);
    outline.cubicTo(16.5, -3.2, 14, -3.2, 12.2, -1.9);
    for (QPointF pt : {QPointF(12.2, -2.5), QPointF(11, -2.5), QPointF(11, -1.9), QPointF(4, -1.9), QPointF(2, -0.8)})
        outline.lineTo(pt);
    outline.closeSubpath();
    p.setBrush(Qt::NoBrush);
    p.setPen(OutlinePen(1.4));
    p.drawPath(outline);
    p.drawLine(QPointF(11, -1.9), QPointF(11, 1.9));
    p.drawLine(QPointF(12.2, -1.9), QPointF(12.2, 1.9));
    p.setPen(OutlinePen(0.8, QColor(0x73, 0x73, 0x78)));
    p.drawLine(QPointF(14, 1.4), QPointF(16.5, 1.4));
    return image;
}

QImage BucketImage(QPoint& hotspot) {
    // The lowest corner of the paint polygon below.
    hotspot = QPoint(2, 20);
    QImage image = TransparentCanvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF body({{11, 6}, {17, 12}, {12, 17}, {6, 11}});
    QPolygonF rim({{14, 3}, {20, 9}, {17, 12}, {11, 6}});
    QPolygonF paint({{7, 12}, {4, 16}, {2, 20}, {5, 19}, {8, 14}});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF0, 0xF0, 0xF5));
    p.drawPolygon(body);
    p.setBrush(QColor(0xB4, 0xB9, 0xBE));
    p.drawPolygon(rim);
    p.setBrush(QColor(0x3C, 0x3C, 0x41));
    p.drawPolygon(paint);
    QPainterPath handle;
    handle.moveTo(13, 4);
    handle.cubicTo(15, 0, 20, 2, 20, 8);
    // The outlines follow all the fills, so no fill covers half of a neighbour's line.
    p.setBrush(Qt::NoBrush);
    p.setPen(OutlinePen(1.4));
    p.drawPath(handle);
    p.drawPolygon(body);
    p.drawPolygon(rim);
    p.drawPolygon(paint);
    return image;
}

QCursor For(CanvasCursor cursor) {
    switch (cursor) {
        case CanvasCursor::Arrow: return QCursor(Qt::ArrowCursor);
        case CanvasCursor::IBeam: return QCursor(Qt::IBeamCursor);
        case CanvasCursor::Move: return QCursor(Qt::SizeAllCursor);
        case CanvasCursor::SizeNorthSouth: return QCursor(Qt::SizeVerCursor);
        case CanvasCursor::SizeWestEast: return QCursor(Qt::SizeHorCursor);
        case CanvasCursor::Forbidden: return QCursor(Qt::ForbiddenCursor);
        case CanvasCursor::Hand: return QCursor(Qt::OpenHandCursor);
        case CanvasCursor::Eyedropper: {
            // Built at the first request and not at load time, since a QPixmap needs a running
            // QGuiApplication.
            static const QCursor eyedropper = FromImage(&EyedropperImage);
            return eyedropper;
        }
        case CanvasCursor::Bucket: {
            static const QCursor bucket = FromImage(&BucketImage);
            return bucket;
        }
        // Shares the return below, which also serves a value outside the enumeration.
        case CanvasCursor::Cross: break;
    }
    return QCursor(Qt::CrossCursor);
}

}  // namespace zamo::CanvasCursors
