/*
 * Paints the frame of the active transform from geometry the controller computes, keeping no
 * state. PaintTransformOverlay leaves early without the Transform tool or a frame; a mode overlay,
 * when present, replaces the free-mode frame entirely. Later shapes cover earlier ones, so lines
 * come before handles.
 */
#include "app/canvas/TransformOverlay.h"

#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/TransformController.h"

namespace zamo {

namespace {

QPointF ToQt(PointD p) { return {p.X, p.Y}; }

const QColor Accent(0x38, 0xA4, 0xF8);

// The perspective quad with its thirds, the grids, or the liquify frame and
// its stamps' rings.
void PaintModeOverlay(QPainter& p, const TransformModeOverlay& o) {
    const QPen accentPen(Accent, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    QColor faint = Accent;
    faint.setAlpha(120);
    const QPen gridPen(faint, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setBrush(Qt::NoBrush);
    // The pen is chosen per line, so outer edges and inner grid lines may come in any order.
    for (const TransformModeOverlay::Line& line : o.Lines) {
        p.setPen(line.Outer ? accentPen : gridPen);
        p.drawLine(ToQt(line.From), ToQt(line.To));
    }
    p.setPen(gridPen);
    for (const TransformModeOverlay::Ring& ring : o.Rings) p.drawEllipse(ToQt(ring.Centre), ring.Radius, ring.Radius);
    p.setPen(QPen(Qt::black, 1));
    for (const TransformModeOverlay::Handle& handle : o.Handles) {
        p.setBrush(handle.Corner ? QBrush(Accent) : QBrush(Qt::white));
        // The box is 14 units wide and centred on the point: a handle at (100, 50) covers 93 to
        // 107 by 43 to 57.
        p.drawRect(QRectF(handle.At.X - 7, handle.At.Y - 7, 14, 14));
    }
}

}  // namespace

void PaintTransformOverlay(QPainter& p, const TransformController& transform) {
    if (transform.Context().Tool() != ToolKind::Transform) return;
    const std::optional<TransformFrame> frame = transform.TransformedFrame();
    if (!frame) return;
    const TransformFrame& f = *frame;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // This branch needs its own restore to balance the save above.
    if (const std::optional<TransformModeOverlay> mode = transform.TransformModeOverlayGeometry()) {
        PaintModeOverlay(p, *mode);
        p.restore();
        return;
    }
    const QPen accentPen(Accent, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const QPointF tl = ToQt(f.TopLeft), tr = ToQt(f.TopRight), br = ToQt(f.BottomRight), bl = ToQt(f.BottomLeft);
    p.setPen(accentPen);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({tl, tr, br, bl}));
    const QPointF handle = ToQt(f.RotateHandle);
    // The stalk starts at the middle of the top edge; the white disc and the scale handle drawn
    // afterwards cover its two ends.
    p.drawLine((tl + tr) / 2, handle);
    p.setBrush(Qt::white);
    p.drawEllipse(handle, 7, 7);

    p.setPen(QPen(Qt::black, 1));
    // Corners and edge midpoints in turn round the quad. Midpoints are averaged from the
    // transformed corners, so they stay on the edges under rotation or skew.
    for (const QPointF& at : {tl, (tl + tr) / 2, tr, (tr + br) / 2, br, (br + bl) / 2, bl, (bl + tl) / 2})
        p.drawRect(QRectF(at.x() - 7, at.y() - 7, 14, 14));

    const QPointF c = ToQt(f.Centre);
    p.setPen(QPen(QColor(0xFF, 0x3B, 0x30), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 5, 5);
    p.drawLine(c - QPointF(7, 0), c + QPointF(7, 0));
    p.drawLine(c - QPointF(0, 7), c + QPointF(0, 7));
    p.restore();
}

}  // namespace zamo
