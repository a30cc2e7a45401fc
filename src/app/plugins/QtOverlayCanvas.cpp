/*
 * Draws plugin overlays given in document coordinates onto a painter that works in control units.
 * DrawPluginOverlays builds one canvas for a pass and lets the host run the overlays against it.
 * Each drawing method first checks and converts its arguments, then opens a Scope that saves the
 * painter, clips it and restores it on return, so pens, brushes and fonts do not carry over from
 * one call to the next.
 */
#include "app/plugins/QtOverlayCanvas.h"

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace zamo {

using OverlayCanvasChecks::Coordinate;

// Works by construction and destruction: the restore also runs when an exception leaves the
// drawing method. It must be declared before the method changes the painter, or that change would
// outlive the call.
class QtOverlayCanvas::Scope {
public:
    explicit Scope(const QtOverlayCanvas& canvas) : painter_(canvas.painter_) {
        painter_.save();
        // Intersecting keeps a clip the caller has already set; replacing it would let overlays
        // draw outside that area.
        painter_.setClipRect(
            QRectF(canvas.ToScreenX(0), canvas.ToScreenY(0), canvas.ToScreenLength(canvas.documentWidth_),
                   canvas.ToScreenLength(canvas.documentHeight_)),
            Qt::IntersectClip);
        painter_.setRenderHint(QPainter::Antialiasing, true);
    }
    ~Scope() { painter_.restore(); }

private:
    QPainter& painter_;
};

QtOverlayCanvas::QtOverlayCanvas(QPainter& painter, double fitScale, double zoom, double panX, double panY,
                                 double documentWidth, double documentHeight)
    : painter_(painter),
      fitScale_(fitScale),
      zoom_(zoom),
      panX_(panX),
      panY_(panY),
      documentWidth_(documentWidth),
      documentHeight_(documentHeight) {}

QColor QtOverlayCanvas::ColorFromRgba(std::span<const uint8_t> color) {
    const auto rgba = OverlayCanvasChecks::Rgba(color);
    return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

QPen QtOverlayCanvas::PenFromRgba(std::span<const uint8_t> color, double thickness) {
    // The thickness arrives in control units, already scaled. With fitScale 0.5 and zoom 0.25, a
    // document thickness of 4 becomes 0.5 and is raised to 1, so thin lines stay visible when
    // zoomed out.
    QPen pen(ColorFromRgba(color), std::max(1.0, thickness), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

void QtOverlayCanvas::FillRectangle(double x, double y, double width, double height, std::span<const uint8_t> color) {
    const QRectF box(ToScreenX(Coordinate(x)), ToScreenY(Coordinate(y)), ToScreenLength(Coordinate(width)),
                     ToScreenLength(Coordinate(height)));
    const QColor fill = ColorFromRgba(color);
    Scope scope(*this);
    painter_.fillRect(box, fill);
}

void QtOverlayCanvas::DrawLine(double x1, double y1, double x2, double y2, std::span<const uint8_t> color,
                               double thickness) {
    const QPointF from(ToScreenX(Coordinate(x1)), ToScreenY(Coordinate(y1)));
    const QPointF to(ToScreenX(Coordinate(x2)), ToScreenY(Coordinate(y2)));
    const QPen pen = PenFromRgba(color, ToScreenLength(Coordinate(thickness)));
    Scope scope(*this);
    painter_.setPen(pen);
    painter_.drawLine(from, to);
}

void QtOverlayCanvas::DrawEllipse(double cx, double cy, double radiusX, double radiusY, std::span<const uint8_t> color,
                                  double thickness, bool filled) {
    // The box runs from centre minus radius over twice the radius. With a total scale of 0.5 and
    // panX 10, cx 100 and radiusX 30 give a left edge of 70 * 0.5 + 10 = 45 and a width of 30.
    const QRectF box(ToScreenX(Coordinate(cx) - Coordinate(radiusX)), ToScreenY(Coordinate(cy) - Coordinate(radiusY)),
                     ToScreenLength(2 * radiusX), ToScreenLength(2 * radiusY));
    const QColor colour = ColorFromRgba(color);
    // Built for filled ellipses too, so the thickness is checked whether or not it is used.
    const QPen pen = PenFromRgba(color, ToScreenLength(Coordinate(thickness)));
    Scope scope(*this);
    // The ellipse inscribed in the box, not the box.
    if (filled) {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(colour);
    } else {
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
    }
    painter_.drawEllipse(box);
}

void QtOverlayCanvas::DrawText(double x, double y, const std::string& text, std::span<const uint8_t> color) {
    const QPointF corner(ToScreenX(Coordinate(x)), ToScreenY(Coordinate(y)));
    const QColor colour = ColorFromRgba(color);
    Scope scope(*this);
    QFont font = painter_.font();
    // Set in pixels and not passed through ToScreenLength, so only the text's position follows the
    // zoom.
    font.setPixelSize(static_cast<int>(TextSize));
    painter_.setFont(font);
    painter_.setPen(colour);
    // QPainter places text by its baseline; adding the ascent makes x and y the top left corner of
    // the text.
    painter_.drawText(corner + QPointF(0, QFontMetricsF(font).ascent()), QString::fromStdString(text));
}

}  // namespace zamo

namespace zamo {

void DrawPluginOverlays(QPainter& painter, double fitScale, double zoom, double panX, double panY,
                        int32_t documentWidth, int32_t documentHeight,
                        const std::function<void(const OverlayFailure&)>& report) {
    if (PluginOverlayHost::Overlays().empty()) return;
    painter.save();
    QtOverlayCanvas canvas(painter, fitScale, zoom, panX, panY, documentWidth, documentHeight);
    // The context refers to the local canvas, so it is usable only during this pass. Its zoom is
    // the bare value, without fitScale.
    OverlayContext context{canvas, documentWidth, documentHeight, zoom};
    const auto failures = PluginOverlayHost::DrawAll(context);
    // Restored before the reports, so the callback runs with the painter as the caller left it.
    painter.restore();
    // An empty callback is allowed; the failures are then dropped.
    if (report)
        for (const OverlayFailure& failure : failures) report(failure);
}

}  // namespace zamo
