/*
 * Paints what the vector controller reports for the selection, a drag outline, connection ports
 * and a connector snap. The four are fetched first and are independent: any one alone is enough to
 * draw. Ports go down first and the snap marker last, so the marker stays visible over handles and
 * outlines at the same spot.
 */
#include "app/canvas/VectorSelectOverlay.h"

#include "shell/canvas/VectorController.h"

namespace zamo {

namespace {

QPointF ToQt(PointD p) { return {p.X, p.Y}; }

const QColor Accent(0x00, 0x78, 0xD4);

}  // namespace

void PaintVectorSelectOverlay(QPainter& p, const VectorController& vector) {
    const std::optional<VectorController::VectorSelectionGeometry> g = vector.VectorSelectionOverlay();
    const std::vector<PointD> preview = vector.VectorDragPreviewOutline();
    const std::optional<PointD> snap = vector.ConnectorSnapMarker();
    const std::vector<VectorController::PortMarker> ports = vector.ConnectionPorts();
    if (!g && preview.empty() && !snap && ports.empty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPen accentPen(Accent, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const QPen handlePen(Accent, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    for (const VectorController::PortMarker& port : ports) {
        // The snap target is a white disc of radius 7, the other ports small translucent blue dots
        // of radius 3.
        if (port.SnapTarget) {
            p.setPen(accentPen);
            p.setBrush(Qt::white);
            p.drawEllipse(ToQt(port.At), 7, 7);
        } else {
            p.setPen(QPen(QColor(255, 255, 255, 0xE6), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(QColor(0x00, 0x78, 0xD4, 0xDC));
            p.drawEllipse(ToQt(port.At), 3, 3);
        }
    }
    if (g) {
        // A line-like shape gets no frame and round handles; other shapes get the four-cornered
        // frame and square ones.
        if (!g->LineLike) {
            p.setPen(accentPen);
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygonF({ToQt(g->Frame[0]), ToQt(g->Frame[1]), ToQt(g->Frame[2]), ToQt(g->Frame[3])}));
        }
        p.setPen(handlePen);
        p.setBrush(Qt::white);
        for (const PointD& h : g->Handles) {
            if (g->LineLike)
                p.drawEllipse(ToQt(h), 7, 7);
            else
                p.drawRect(QRectF(h.X - 7, h.Y - 7, 14, 14));
        }
        p.setPen(accentPen);
        // Drawn before the rotate handle, whose white fill hides the end of the stem. The white
        // brush set for the handles is still in force there.
        p.drawLine(ToQt(g->StemStart), ToQt(g->RotateHandle));
        p.setPen(handlePen);
        p.drawEllipse(ToQt(g->RotateHandle), 7, 7);
    }
    if (!preview.empty()) {
        QPolygonF line;
        for (const PointD& q : preview) line << ToQt(q);
        p.setPen(QPen(QColor(0x00, 0x78, 0xD4, 180), 1.5, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        // An open polyline: it closes only if the last point repeats the first.
        p.drawPolyline(line);
    }
    if (snap) {
        p.setBrush(Qt::NoBrush);
        p.setPen(handlePen);
        // The hollow outer ring leaves what lies beneath visible; the white dot of half its radius
        // marks the centre.
        p.drawEllipse(ToQt(*snap), 7, 7);
        p.setBrush(Qt::white);
        p.setPen(accentPen);
        p.drawEllipse(ToQt(*snap), 3.5, 3.5);
    }
    p.restore();
}

}  // namespace zamo
