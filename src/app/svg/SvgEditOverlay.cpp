/*
 * Replays a list of plain shapes, fetched anew from the vector controller at each paint, onto the
 * caller's painter, whose state is restored afterwards.
 */
#include "app/svg/SvgEditOverlay.h"

#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include "shell/canvas/VectorController.h"
#include "shell/svg/SvgEditController.h"

namespace zamo {
namespace {

QColor ToQColor(const Rgba& c) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

void PaintSvgEditOverlay(QPainter& p, VectorController& vector) {
    const std::vector<SvgOverlayItem> items = vector.SvgOverlay();
    if (items.empty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const SvgOverlayItem& item : items) {
        // Pen and brush are set for every item, even when absent, since the painter would
        // otherwise go on using those of the item before.
        if (item.PenColor) {
            QPen pen(ToQColor(*item.PenColor), item.PenWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            p.setPen(pen);
        } else {
            p.setPen(Qt::NoPen);
        }
        p.setBrush(item.Brush ? QBrush(ToQColor(*item.Brush)) : QBrush(Qt::NoBrush));
        switch (item.Kind) {
            case SvgOverlayItem::Shape::Line:
                // An item with the wrong number of points is skipped, so the indexing below stays
                // in range.
                if (item.Points.size() == 2)
                    p.drawLine(QPointF(item.Points[0].X, item.Points[0].Y),
                               QPointF(item.Points[1].X, item.Points[1].Y));
                break;
            case SvgOverlayItem::Shape::Rect:
                // The two points are opposite corners, not a corner and a size.
                if (item.Points.size() == 2)
                    p.drawRect(QRectF(QPointF(item.Points[0].X, item.Points[0].Y),
                                      QPointF(item.Points[1].X, item.Points[1].Y)));
                break;
            case SvgOverlayItem::Shape::Ellipse:
                // The first point is the centre; the radii come from the item's own fields.
                if (!item.Points.empty())
                    p.drawEllipse(QPointF(item.Points[0].X, item.Points[0].Y), item.RadiusX, item.RadiusY);
                break;
            case SvgOverlayItem::Shape::Polygon: {
                QPolygonF polygon;
                for (const PointD& pt : item.Points) polygon << QPointF(pt.X, pt.Y);
                if (!polygon.isEmpty()) p.drawPolygon(polygon);
                break;
            }
        }
    }
    p.restore();
}

}  // namespace zamo
