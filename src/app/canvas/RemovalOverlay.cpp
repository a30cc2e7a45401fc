/*
 * Draws the path reported by the retouch controller as one wide translucent stroke, fainter while
 * it is pending.
 */
#include "app/canvas/RemovalOverlay.h"

#include <QPolygonF>

#include "shell/canvas/RetouchController.h"

namespace zamo {

void PaintRemovalOverlay(QPainter& p, const RetouchController& retouch) {
    const std::optional<RetouchController::RemovalPath> path = retouch.RemovalOverlay();
    if (!path || path->Points.empty()) return;
    QPolygonF line;
    for (const PointD& point : path->Points) line << QPointF(point.X, point.Y);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(
        QPen(QColor(235, 60, 210, path->Pending ? 85 : 120), path->Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A polyline needs two points to show anything. A single click is drawn as a point, which the
    // round cap turns into a dot of the brush's width.
    if (line.size() == 1)
        p.drawPoint(line.front());
    else
        p.drawPolyline(line);
    p.restore();
}

}  // namespace zamo
