/*
 * Paints the text being edited in two passes: the selection quads, then the frame with its handles
 * and the caret. The geometry comes from the controller and is drawn with the painter's current
 * transform; each pass saves and restores the painter's state.
 */
#include "app/TextEditOverlay.h"

#include <QPolygonF>

#include <algorithm>

#include "shell/canvas/CanvasController.h"

namespace zamo {

namespace {

QPointF ToQt(PointD p) { return {p.X, p.Y}; }

const QColor DeepSkyBlue(0x00, 0xBF, 0xFF);

QPen DashedPen() {
    QPen pen(DeepSkyBlue, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths, so this one-unit pen draws 4 on and 3 off.
    pen.setDashPattern({4, 3});
    return pen;
}

}  // namespace

void PaintTextSelection(QPainter& p, const CanvasController& canvas) {
    const auto quads = canvas.TextSelectionOverlay();
    if (quads.empty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // An alpha of 92 out of 255 covers about 36 percent, so the text stays readable underneath.
    p.setBrush(QColor(0x00, 0x78, 0xD4, 92));
    for (const auto& q : quads) p.drawPolygon(QPolygonF({ToQt(q[0]), ToQt(q[1]), ToQt(q[2]), ToQt(q[3])}));
    p.restore();
}

void PaintTextFrameAndCaret(QPainter& p, const CanvasController& canvas, double devicePixelRatio) {
    if (!canvas.ActiveTextEdit()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<TextFrameGeometry> frame = canvas.TryGetTextFrame()) {
        const auto& c = frame->Corners;
        p.setPen(DashedPen());
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF({ToQt(c[0]), ToQt(c[1]), ToQt(c[2]), ToQt(c[3])}));
        // The rotate handle's stalk starts midway between corners 0 and 1, and so follows a
        // rotated frame.
        const QPointF topCentre = (ToQt(c[0]) + ToQt(c[1])) / 2;
        p.drawLine(topCentre, ToQt(frame->RotateHandle));
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(DeepSkyBlue);
        const double half = TextOverlayGeometry::TextHandleHalfPx;
        for (const PointD& corner : c) p.drawRect(QRectF(corner.X - half, corner.Y - half, 2 * half, 2 * half));
        p.drawEllipse(ToQt(frame->RotateHandle), 5, 5);
    }
    if (const auto caret = canvas.TextCaretOverlay()) {
        // One physical pixel of white inside a three-pixel black edge.
        const double r = std::max(0.01, devicePixelRatio);
        p.setPen(QPen(Qt::black, 3 / r, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(ToQt(caret->first), ToQt(caret->second));
        p.setPen(QPen(Qt::white, 1 / r, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(ToQt(caret->first), ToQt(caret->second));
    }
    p.restore();
}

}  // namespace zamo
