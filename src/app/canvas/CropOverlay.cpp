/*
 * Paints the crop aids: the straighten line, the crop rectangle with its shading and size label,
 * and the perspective quad. The straighten line and the quad's corners are mapped by the camera's
 * FromCanvas, and a point that cannot be mapped drops the whole figure. The crop rectangle comes
 * from the controller ready to draw in the control's coordinates. The straighten line is painted
 * before the crop preview is looked up, so it shows even when there is no preview.
 */
#include "app/canvas/CropOverlay.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPolygonF>

#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/CropController.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

// The horizon being drawn in straighten mode: a dark line under a light one,
// so it shows on any photograph.
void PaintStraightenLine(QPainter& p, const CropController& crop) {
    const auto line = crop.StraightenLine();
    if (!line) return;
    const CanvasCamera& camera = crop.Context().Camera();
    const std::optional<PointD> a = camera.FromCanvas(line->first.X, line->first.Y);
    const std::optional<PointD> b = camera.FromCanvas(line->second.X, line->second.Y);
    if (!a || !b) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 160), 3));
    p.drawLine(QPointF(a->X, a->Y), QPointF(b->X, b->Y));
    // The 1.5 wide line over the 3 wide one leaves a dark edge of 0.75 on each side.
    p.setPen(QPen(QColor(0x00, 0x78, 0xD4), 1.5));
    p.drawLine(QPointF(a->X, a->Y), QPointF(b->X, b->Y));
    p.restore();
}

void PaintCropOverlay(QPainter& p, const CropController& crop, const QSizeF& control) {
    PaintStraightenLine(p, crop);
    const std::optional<CropPreview> preview = crop.CropPreviewGeometry();
    if (!preview) return;
    const QRectF r(preview->Rect.X, preview->Rect.Y, preview->Rect.Width, preview->Rect.Height);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor shade(0, 0, 0, 128);
    // The top and bottom bands span the control and the side bands only the crop's height, so the
    // translucent shade never overlaps itself. In an 800 by 600 control, a 400 by 300 crop at
    // (200, 100) leaves 100 above, 200 below and 200 on either side. A crop that reaches or passes
    // an edge gives a band of zero or negative size, which is skipped.
    for (const QRectF& band :
         {QRectF(0, 0, control.width(), r.top()), QRectF(0, r.bottom(), control.width(), control.height() - r.bottom()),
          QRectF(0, r.top(), r.left(), r.height()),
          QRectF(r.right(), r.top(), control.width() - r.right(), r.height())})
        if (band.width() > 0 && band.height() > 0) p.fillRect(band, shade);

    p.setPen(QPen(QColor(255, 255, 255, 140), 1));
    for (int i = 1; i <= 2; ++i) {
        const double x = r.x() + r.width() * i / 3, y = r.y() + r.height() * i / 3;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);

    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    const QPointF centre = r.center();
    // Corners and edge midpoints, each the centre of a 10 by 10 square.
    for (const QPointF& h :
         {r.topLeft(), QPointF(centre.x(), r.top()), r.topRight(), QPointF(r.right(), centre.y()), r.bottomRight(),
          QPointF(centre.x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), centre.y())})
        p.drawRect(QRectF(h.x() - 5, h.y() - 5, 10, 10));

    QFont font;
    font.setFamilies({"Inter", "Arial"});
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    const QString label = QString::fromStdString(I18nService::Instance().GetString(
        "Ui.01Px", std::vector<std::string>{std::to_string(preview->Width), std::to_string(preview->Height)}));
    // The label sits 4 above the crop, or 4 below it when it would leave the control's top: with a
    // text height of 15 and a crop top at 10, y is -9 and the label moves below.
    double y = r.y() - metrics.height() - 4;
    if (y < 0) y = r.bottom() + 4;
    p.setFont(font);
    p.setPen(Qt::white);
    // drawText places the baseline, so the ascent is added to the label's top.
    p.drawText(QPointF(r.x(), y + metrics.ascent()), label);
    p.restore();
}

void PaintPerspectiveCropOverlay(QPainter& p, const CropController& crop) {
    const CanvasContext& canvas = crop.Context();
    if (canvas.Tool() != ToolKind::PerspectiveCrop || !crop.IsPerspectiveCropInitialized()) return;
    QPolygonF quad;
    for (const PointD& corner : crop.PerspectiveCropCorners()) {
        const std::optional<PointD> at = canvas.Camera().FromCanvas(corner.X, corner.Y);
        // One unmapped corner cancels the overlay, so a partial quad is never drawn.
        if (!at) return;
        quad << QPointF(at->X, at->Y);
    }
    const QColor accent(0x00, 0x78, 0xD4);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(accent, 1.5));
    p.drawPolygon(quad);
    p.setPen(QPen(accent, 1));
    p.setBrush(Qt::white);
    // Drawn after the outline, so the white squares cover the lines where they meet.
    for (const QPointF& corner : quad) p.drawRect(QRectF(corner.x() - 5, corner.y() - 5, 10, 10));
    p.restore();
}

}  // namespace zamo
