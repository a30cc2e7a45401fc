/*
 * Draws three aids over the canvas: the clone brush's markers, the outline of a shape being
 * dragged and the line of a gradient being dragged. Each painter asks its controller for the
 * current geometry as an optional and draws nothing when it is empty. Clone and gradient points
 * are painted as they arrive, while the shape's box first goes through the camera. Each painter
 * saves and restores the QPainter, so pens, brushes and the shape's rotation do not reach whatever
 * is painted next.
 */
#include "app/canvas/CloneOverlay.h"

#include <utility>

#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/PaintingController.h"
#include "shell/canvas/RetouchController.h"
#include "shell/canvas/VectorController.h"

namespace zamo {

namespace {

QPointF ToQt(PointD p) { return {p.X, p.Y}; }

QPen Pen(const QColor& colour, double width) { return QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

// Uses the pen the caller has set; each arm reaches 10 units from the centre.
void Cross(QPainter& p, QPointF at) {
    p.drawLine(at - QPointF(10, 0), at + QPointF(10, 0));
    p.drawLine(at - QPointF(0, 10), at + QPointF(0, 10));
}

}  // namespace

void PaintCloneOverlay(QPainter& p, const RetouchController& retouch) {
    const std::optional<CloneOverlayGeometry> g = retouch.CloneOverlay();
    if (!g) return;
    const QColor marker(0x38, 0xE6, 0xF2), sample(0xFF, 0xBF, 0x33), armed(0xFF, 0xA6, 0x26);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    if (g->Source) {
        const QPointF s = ToQt(*g->Source);
        p.setPen(Pen(marker, 1.5));
        p.drawEllipse(s, 7, 7);
        p.setPen(Pen(marker, 1.0));
        Cross(p, s);
    }
    if (g->Pointer) {
        const QPointF at = ToQt(*g->Pointer);
        if (g->Preview && g->PreviewEdge > 0) {
            p.save();
            p.setOpacity(0.5);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // The QImage borrows the preview's bytes without copying them, so the buffer must live
            // until drawImage returns. Rows are packed at four bytes a pixel: an edge of 64 needs
            // 256 bytes a row and 16384 in all.
            const QImage image(g->Preview->data(), g->PreviewEdge, g->PreviewEdge, g->PreviewEdge * 4,
                               QImage::Format_RGBA8888);
            const double side = g->PreviewSize;
            p.drawImage(QRectF(at.x() - side / 2, at.y() - side / 2, side, side), image);
            p.restore();
        }
        if (g->Sample) {
            const QPointF t = ToQt(*g->Sample);
            p.setPen(Pen(sample, 1.5));
            p.setBrush(sample);
            p.drawEllipse(t, 5, 5);
            // Without this reset the footprint and core circles below would be filled too.
            p.setBrush(Qt::NoBrush);
            if (g->Drawing) {
                p.setPen(Pen(QColor(0xFF, 0xBF, 0x33, 140), 1.0));
                p.drawLine(t, at);
            }
        }
        p.setPen(Pen(QColor(255, 255, 255, 204), 1.0));
        p.drawEllipse(at, g->FootprintRadius, g->FootprintRadius);
        p.setPen(Pen(QColor(255, 255, 255, 115), 1.0));
        p.drawEllipse(at, g->CoreRadius, g->CoreRadius);
        // The orange cross shows while armed or while no source is set; otherwise it takes the
        // source marker's colour.
        p.setPen(g->Armed || !g->HasSource ? Pen(armed, 1.0) : Pen(marker, 1.0));
        Cross(p, at);
    }
    p.restore();
}

void PaintShapeDragPreview(QPainter& p, const VectorController& vector) {
    const std::optional<ShapeDrag> drag = vector.ShapeDragBox();
    if (!drag) return;
    const CanvasContext& canvas = vector.Context();
    const auto& camera = canvas.Camera();
    const ShapeBox& box = drag->Box;
    const std::optional<PointD> a = camera.ToScreen(box.X1, box.Y1), b = camera.ToScreen(box.X2, box.Y2);
    // Returning before the save leaves no painter state to undo.
    if (!a || !b) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The shape turns about its own middle, so the origin moves there and the corners are taken
    // relative to it. Corners at (100, 100) and (300, 200) give the centre (200, 150) and a box
    // from (-100, -50) to (100, 50).
    const QPointF centre = (ToQt(*a) + ToQt(*b)) / 2;
    p.translate(centre);
    // The angle is in radians and QPainter wants degrees.
    p.rotate(drag->Angle * 180.0 / 3.14159265358979323846);
    // A drag up or to the left gives a negative width or height, which normalized() turns
    // positive.
    const QRectF r = QRectF(ToQt(*a) - centre, ToQt(*b) - centre).normalized();
    p.setPen(Pen(QColor(0x38, 0xA4, 0xF8), 1.5));
    p.setBrush(Qt::NoBrush);
    // The line tools use the raw corners, since the normalized box no longer tells which diagonal
    // was dragged.
    if (canvas.Tool() == ToolKind::Line || canvas.Tool() == ToolKind::VectorArrow)
        p.drawLine(ToQt(*a) - centre, ToQt(*b) - centre);
    else if (canvas.Tool() == ToolKind::Ellipse)
        p.drawEllipse(r);
    else
        p.drawRect(r);
    p.restore();
}

void PaintGradientDragPreview(QPainter& p, const PaintingController& painting) {
    const std::optional<PaintingController::GradientDrag> drag = painting.GradientDragPreview();
    if (!drag) return;
    const QPointF start = ToQt(drag->Start), end = ToQt(drag->End);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Black under white, so the line shows over light and dark pixels alike.
    p.setPen(Pen(Qt::black, 2.0));
    p.drawLine(start, end);
    p.setPen(Pen(Qt::white, 1.0));
    p.drawLine(start, end);
    if (drag->Radius) {
        for (const auto& [colour, width] : {std::pair{QColor(Qt::black), 2.0}, std::pair{QColor(Qt::white), 1.0}}) {
            QPen dashed = Pen(colour, width);
            dashed.setStyle(Qt::DashLine);
            p.setPen(dashed);
            p.drawEllipse(start, *drag->Radius, *drag->Radius);
        }
    }
    // Each end shows the colour it starts or ends with.
    for (const auto& [at, fill] : {std::pair{start, drag->StartColor}, std::pair{end, drag->EndColor}}) {
        p.setPen(Pen(Qt::black, 1.5));
        p.setBrush(QColor(fill[0], fill[1], fill[2], fill[3]));
        p.drawEllipse(at, 5.0, 5.0);
        p.setPen(Pen(Qt::white, 0.75));
        // The white ring is drawn unfilled, because filling a translucent end colour twice would
        // make it look more opaque.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, 5.0, 5.0);
    }
    p.restore();
}

}  // namespace zamo
